// The journal's format and limits, and the labels a change is listed under.
#include "app/history/journal.h"
#include "app/storage/files.h"
#include "app/storage/json.h"
#include "tests/support/helpers.h"
#include "tests/support/printers.h"
#include "tests/support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace baylo;

namespace {

// The file name doubles as the label, so an entry that ends up in the wrong list or order shows in
// a comparison of whole entries as well as of files.
HistoryEntry entry(const QString& file) { return {QStringLiteral("2026-01-01T10:00:00"), file, file}; }

// The order given is the order of age, oldest first: pruning takes from the front, and a finished
// step appends at the back.
QList<HistoryEntry> entries(std::initializer_list<const char*> files)
{
    QList<HistoryEntry> list;
    for (const char* f : files)
        list.append(entry(QString::fromLatin1(f)));
    return list;
}

} // namespace

// Count and bytes are limits on undo and redo together, yet only undo entries are given up for
// them, from the oldest on. The last undo entry is kept even when a limit is still exceeded.
TEST(History, PruningDropsTheOldestUndoEntriesPastEitherLimit)
{
    // Sizes come from the name's first letter, so no files are needed: b1, b2 and a1 weigh 10 + 10
    // + 1 = 21. Against a limit of 10, dropping b1 leaves 11, still too many, and dropping b2
    // leaves 1.
    const auto sizes = [](const QString& file) { return file.startsWith(QLatin1Char('b')) ? 10 : 1; };
    const struct {
        const char* what;
        Journal journal;
        int maxCount;
        qint64 maxBytes;
        // Compared in order, oldest first. In the last case three entries stand against a limit of
        // one: b1 goes, and b2 stays although b2 and b3 still make two entries and 20 bytes
        // against 5.
        QStringList dropped;
    } cases[] = {
        {"within both", {entries({"a1", "a2"}), entries({"a3"}), std::nullopt}, 3, 100, {}},
        {"one too many, redo counts", {entries({"a1", "a2", "a3"}), entries({"a4"}), std::nullopt}, 3, 100, {"a1"}},
        {"too many bytes", {entries({"b1", "b2", "a1"}), {}, std::nullopt}, 50, 10, {"b1", "b2"}},
        {"the newest undo always stays", {entries({"b1", "b2"}), entries({"b3"}), std::nullopt}, 1, 5, {"b1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pruning changes the journal in place; the copy leaves the case's own journal as the
        // measure for the two checks after it.
        Journal j = c.journal;
        EXPECT_EQ(pruneJournal(j, c.maxCount, c.maxBytes, sizes), c.dropped);
        EXPECT_EQ(j.redo, c.journal.redo);
        EXPECT_EQ(j.undo.size(), c.journal.undo.size() - c.dropped.size());
    }
}

TEST(History, TheJournalReadsBackAndRefusesFilesOutsideItsFolder)
{
    const QString a = "20260101-100000-000-42-0.plist";
    const QString b = "20260101-100001-000-42-1.plist";
    // The quotes and the umlaut in the label must survive JSON escaping and UTF-8 encoding, and a
    // journal without a pending step must read back without one.
    Journal j{{HistoryEntry{"2026-01-01T10:00:00", "Load preset \"Ü\"", a}}, {entry(b)}, std::nullopt};
    EXPECT_EQ(decodeJournal(encodeJournal(j)), j);
    j.pending = PendingStep{"undo", a, b, "Icon size 48 → 64", "20260101-100002-000-42-2.step", 42};
    EXPECT_EQ(decodeJournal(encodeJournal(j)), j);
    // Apart from names that lead out of the folder or lack the snapshot form, these cover a
    // missing file field, an undo that is no list, a top level that is no object and text cut
    // short. The \n in the fifth stands in a raw string, so it is a JSON escape: the decoded name
    // ends in a real line break, which a pattern ending in $ could let through.
    for (const char* bad : {R"({"undo":[{"time":"t","label":"l","file":"../x"}]})",
                            R"({"undo":[{"time":"t","label":"l","file":"/etc/passwd"}]})",
                            // Only snapshot names of Baylo's own form: never the journal itself.
                            R"({"undo":[{"time":"t","label":"l","file":"journal.json"}]})",
                            R"({"redo":[{"time":"t","label":"l","file":"notes.plist"}]})",
                            R"({"undo":[{"time":"t","label":"l","file":"20260101-100000-000-42-0.plist\n"}]})",
                            R"({"pending":{"kind":"undo","file":"journal.json","back":"","label":"l",)"
                            R"("marker":"20260101-100002-000-42-2.step","owner":1}})",
                            R"({"pending":{"kind":"undo","file":"20260101-100000-000-42-0.plist","back":"",)"
                            R"("label":"l","marker":"../x.step","owner":1}})",
                            R"({"undo":[{"time":"t","label":"l"}]})", R"({"undo":{}})", R"([])", R"({"undo":[)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)decodeJournal(bad), FormatError);
    }
}

// The way a step is settled after a kill: finished when its import worked, taken back when it did not.
TEST(History, APendingStepIsFinishedOrTakenBack)
{
    const QString u1 = "20260101-100000-000-42-1.plist", u2 = "20260101-100000-000-42-2.plist",
                  u3 = "20260101-100000-000-42-3.plist", r1 = "20260101-100000-000-42-4.plist",
                  back = "20260101-100000-000-42-5.plist", marker = "20260101-100000-000-42-6.step";
    const Journal before{{entry(u1), entry(u2), entry(u3)}, {entry(r1)}, std::nullopt};
    // Each case starts from the same three undo entries and one redo entry; only the kind of step
    // and the snapshot it imports differ. The back file holds the way back from the step.
    const auto pending = [&](const char* kind, const QString& file) {
        Journal j = before;
        j.pending = PendingStep{kind, file, back, "the label", marker, 42};
        return j;
    };
    // A step that worked gives up both marks. One that did not lists only the .done mark and the
    // back file for removal, so its .run claim stays in place.
    const QStringList markers{marker + ".run", marker + ".done"};
    const struct {
        const char* what;
        Journal journal;
        StepState state;
        QStringList undo;
        QStringList redo;
        // The files the caller is to delete, in the order settleStep returns them. Going back to
        // u2 uses up u2 and also drops the newer u3, while redo gains just the one back file.
        QStringList removed;
    } cases[] = {
        {"an undo that worked",
         pending("undo", u3),
         StepState::worked,
         {u1, u2},
         {r1, back},
         markers + QStringList{u3}},
        {"an undo that did not",
         pending("undo", u3),
         StepState::notWorked,
         {u1, u2, u3},
         {r1},
         QStringList{marker + ".done", back}},
        {"a redo that worked",
         pending("redo", r1),
         StepState::worked,
         {u1, u2, u3, back},
         {},
         markers + QStringList{r1}},
        {"a go-back that worked",
         pending("restore", u2),
         StepState::worked,
         {u1},
         {r1, back},
         markers + QStringList{u2, u3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal j = c.journal;
        EXPECT_EQ(settleStep(j, c.state), c.removed);
        EXPECT_FALSE(j.pending.has_value());
        QStringList undo, redo;
        for (const HistoryEntry& e : j.undo)
            undo << e.file;
        for (const HistoryEntry& e : j.redo)
            redo << e.file;
        EXPECT_EQ(undo, c.undo);
        EXPECT_EQ(redo, c.redo);
        // Where the back file became the newest redo entry, it must carry the step's label. The
        // test for an empty list comes first because last() must not be called on one, as after
        // the redo case.
        if (c.state == StepState::worked && !c.redo.isEmpty() && c.redo.last() == back) {
            EXPECT_EQ(j.redo.last().label, "the label");
        }
    }
    // While the import runs its outcome is open: nothing may be deleted and the step must stay
    // pending, or a later settling would have nothing to work from.
    Journal running = pending("undo", u3);
    EXPECT_TRUE(settleStep(running, StepState::running).isEmpty());
    EXPECT_TRUE(running.pending.has_value()) << "a running import is left to end";
}

// What the import's shell leaves tells how far it got, and a reader that finds nothing claims the step so
// that a shell still on its way can no longer import; files the journal does not name are the left-overs.
TEST(History, MarkersTellTheStepsStateAndLeftoversAreWhatNoEntryNames)
{
    test::TempHome home;
    const QString folder = historyFolder();
    makePrivateFolder(folder);
    const QString kept = "20260101-100000-000-42-1.plist", back = "20260101-100000-000-42-2.plist",
                  orphan = "20260101-100000-000-42-3.plist", marker = "20260101-100000-000-42-4.step";
    // The claim is a symbolic link whose target text is the shell's process number, not a path to
    // a file.
    const QString run = folder + "/" + marker + ".run";
    Journal j{{entry(kept)}, {}, PendingStep{"undo", kept, back, "l", marker, 42}};
    for (const QString& f : {kept, back, orphan, orphan + ".export.tmp", QString("20260101-0-0-1-1.step.done")})
        test::writeAll(folder + "/" + f, "x");

    // The test's own process number is sure to belong to a running process.
    ASSERT_TRUE(QFile::link(QString::number(::getpid()), run));
    EXPECT_EQ(stepState(folder, *j.pending), StepState::running) << "its shell still runs";
    // A link cannot be made over an existing name, so the old claim has to go before the next one.
    ASSERT_TRUE(QFile::remove(run));
    // A number above what the system hands out stands for a shell that has ended.
    ASSERT_TRUE(QFile::link("999999999", run));
    EXPECT_EQ(stepState(folder, *j.pending), StepState::notWorked) << "its shell ended without the mark";
    // The done mark outweighs the dead process in the .run link, which is still there.
    test::writeAll(folder + "/" + marker + ".done", "");
    EXPECT_EQ(stepState(folder, *j.pending), StepState::worked);

    // The journal's entry and its pending step cover kept, back and both marks, which leaves three
    // files, listed by name.
    EXPECT_EQ(historyLeftovers(folder, j), (QStringList{"20260101-0-0-1-1.step.done", orphan, orphan + ".export.tmp"}));
    j.pending.reset();
    // The three from before plus back and the .done mark make five; the .run link is also unnamed
    // now but too recent to count.
    EXPECT_EQ(historyLeftovers(folder, j).size(), 5) << "the way back and the done mark once nothing names them";

    // Never started: the reader's claim comes first, and a shell that starts after it imports nothing. The
    // claim outlives the settling and is a left-over only once no shell could still be on its way.
    const PendingStep fresh{"undo", kept, back, "l", "20260101-100000-000-42-5.step", 42};
    // This call is not a mere query: finding no mark, it creates the .run link itself, which is
    // why the link attempted next fails.
    EXPECT_EQ(stepState(folder, fresh), StepState::notWorked);
    EXPECT_FALSE(QFile::link("12345", folder + "/" + fresh.marker + ".run")) << "the shell's claim fails";
    EXPECT_EQ(historyLeftovers(folder, j).size(), 5) << "a claim of the last hour stays";
    const QByteArray claim = QFile::encodeName(folder + "/" + fresh.marker + ".run");
    // The first slot, the access time, is left alone; the second sets the modification time two
    // hours back, past the hour a claim is kept.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 7200, 0}};
    // AT_SYMLINK_NOFOLLOW dates the link itself; without it the call would go to whatever the link
    // points at.
    ASSERT_EQ(::utimensat(AT_FDCWD, claim.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    // Only the aged claim joins the five; the first step's .run link still has its recent time.
    EXPECT_EQ(historyLeftovers(folder, j).size(), 6);
}

// A history folder that is a link is refused: making it private would change its target's permissions.
TEST(History, ASymlinkedFolderIsRefusedAndItsTargetLeftAsItWas)
{
    test::TempHome home;
    const QString target = home.file("shared");
    ASSERT_TRUE(QDir().mkpath(target));
    // Others may read and enter the target, so making it private would visibly change these
    // permissions.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    // Read back rather than compared with the flags set above, since Qt also reports the current
    // user's own flags.
    const QFile::Permissions before = QFile::permissions(target);
    const QString folder = historyFolder();
    // Only the parent is created, because the history folder's own name must be free for the link.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(QFile::link(target, folder));
    EXPECT_THROW(makePrivateFolder(folder), FileError);
    EXPECT_EQ(QFile::permissions(target), before);
}

TEST(History, ChangeLabelsUseTheScreenLabelAndTheValuesAsShown)
{
    // The values check the rounding for each setting: 64.4 shows as 64, 1.0 keeps its decimal, and
    // 0.456 becomes 0.46 while 0.2 gets no padding zero. Switches and choices show their screen
    // words instead of the stored values.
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
