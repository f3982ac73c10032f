// The journal's format and limits, and the labels a change is listed under.
#include "app/history/journal.h"
#include "app/storage/json.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace baylo;

namespace {

HistoryEntry entry(const QString& file) { return {QStringLiteral("2026-01-01T10:00:00"), file, file}; }

QList<HistoryEntry> entries(std::initializer_list<const char*> files)
{
    QList<HistoryEntry> list;
    for (const char* f : files)
        list.append(entry(QString::fromLatin1(f)));
    return list;
}

} // namespace

TEST(History, PruningDropsTheOldestUndoEntriesPastEitherLimit)
{
    const auto sizes = [](const QString& file) { return file.startsWith(QLatin1Char('b')) ? 10 : 1; };
    const struct {
        const char* what;
        Journal journal;
        int maxCount;
        qint64 maxBytes;
        QStringList dropped;
    } cases[] = {
        {"within both", {entries({"a1", "a2"}), entries({"a3"})}, 3, 100, {}},
        {"one too many, redo counts", {entries({"a1", "a2", "a3"}), entries({"a4"})}, 3, 100, {"a1"}},
        {"too many bytes", {entries({"b1", "b2", "a1"}), {}}, 50, 10, {"b1", "b2"}},
        {"the newest undo always stays", {entries({"b1", "b2"}), entries({"b3"})}, 1, 5, {"b1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal j = c.journal;
        EXPECT_EQ(pruneJournal(j, c.maxCount, c.maxBytes, sizes), c.dropped);
        EXPECT_EQ(j.redo, c.journal.redo);
        EXPECT_EQ(j.undo.size(), c.journal.undo.size() - c.dropped.size());
    }
}

TEST(History, TheJournalReadsBackAndRefusesFilesOutsideItsFolder)
{
    const Journal j{{HistoryEntry{"2026-01-01T10:00:00", "Load preset \"Ü\"", "a.plist"}}, entries({"b.plist"})};
    EXPECT_EQ(decodeJournal(encodeJournal(j)), j);
    for (const char* bad : {R"({"undo":[{"time":"t","label":"l","file":"../x"}]})",
                            R"({"undo":[{"time":"t","label":"l","file":"/etc/passwd"}]})",
                            R"({"undo":[{"time":"t","label":"l"}]})", R"({"undo":{}})", R"([])", R"({"undo":[)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)decodeJournal(bad), FormatError);
    }
}

TEST(History, ChangeLabelsUseTheScreenLabelAndTheValuesAsShown)
{
    const struct {
        DockSetting id;
        QVariant before;
        QVariant after;
        const char* label;
    } cases[] = {
        {DockSetting::size, 48.0, 64.4, "Icon size 48 → 64"},
        {DockSetting::ahSpeed, 1.0, 1.5, "Animation speed 1.0 → 1.5"},
        {DockSetting::ahDelay, 0.2, 0.456, "Show delay 0.2 → 0.46"},
        {DockSetting::magnification, false, true, "Magnification Off → On"},
        {DockSetting::pos, QStringLiteral("bottom"), QStringLiteral("left"), "Position on screen Bottom → Left"},
        {DockSetting::effect, QStringLiteral("genie"), QStringLiteral("suck"), "Minimize effect Genie → Suck"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeLabel(dockKey(c.id), c.before, c.after), QString::fromUtf8(c.label));
}
