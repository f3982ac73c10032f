// The undo history against the Dock stand-in: every kind of change, undone, gives back the exact domain.
#include "app/core/appcore.h"
#include "app/dock/dockcommands.h"
#include "app/history/journal.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace baylo;
using baylo::test::await;

namespace {

QStringList loggedTags()
{
    QStringList out;
    for (const QString& line : ActivityLog::lines()) {
        const QString m = line.mid(15);
        if (m.startsWith(QLatin1String("  CMD[")))
            out << m.mid(6, m.indexOf(QLatin1Char(']')) - 6);
    }
    return out;
}

bool loggedContaining(const QString& text)
{
    for (const QString& line : ActivityLog::lines())
        if (line.contains(text))
            return true;
    return false;
}

class Undo : public ::testing::Test {
protected:
    Undo() { core.setDialogs(&dialogs); }

    // The whole domain as `defaults export` gives it: what an undo must bring back byte for byte.
    // The whole domain, but for the ids the Dock gives its tiles (whether it has written them back yet
    // depends on the moment).
    [[nodiscard]] QByteArray domain() const
    {
        const QByteArray exported = home.exported();
        return exported.isEmpty() ? QByteArray("<export failed>") : test::withoutTileIds(exported);
    }
    [[nodiscard]] static Journal journal() { return readJournal(historyFolder()); }
    // A write, then the Dock it restarted: a second `killall Dock` in between finds none and fails.
    bool written(QCoro::Task<Outcome>&& write) const
    {
        const qint64 before = home.dockPid();
        const bool ok = await(std::move(write)).ok();
        home.waitForNewDock(before);
        return ok;
    }
    [[nodiscard]] static std::string log() { return ActivityLog::lines().join('\n').toStdString(); }

    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    AppCore core;
    DockController& dock = core.dock();
    UndoHistory& history = core.history();
    PresetLibrary& presets = core.presets();
};

} // namespace

TEST_F(Undo, EachKindOfChangeIsTakenBackToTheExactDomainAndCanBeRedone)
{
    // A preset to load, saved from a Dock that differs from the one it is loaded into.
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    await(dock.sync()); // the preset's tweaks come from the screen
    dialogs.names = {QStringLiteral("Studio")};
    ASSERT_TRUE(await(presets.save()).ok());
    ASSERT_EQ(presets.presets().size(), 1);
    ASSERT_TRUE(home.write("tilesize", "-int", "40"));
    ASSERT_TRUE(home.write("autohide-time-modifier", "-float", "2"));
    await(dock.sync());

    Outcome said;
    const struct {
        const char* label;
        bool toasts; // a setting write shows no toast, so none offers its undo
        std::function<void()> change;
    } changes[] = {
        {"Icon size 40 → 64", false,
         [&] {
             const qint64 before = home.dockPid();
             said = await(dock.writeSetting(dockKey(DockSetting::size), 64));
             home.waitForNewDock(before);
         }},
        {"Animation speed 2.0 → 1.0", true, [&] { said = await(dock.resetSetting(dockKey(DockSetting::ahSpeed))); }},
        {"Minimal mode", true, [&] { said = await(dock.switchToMinimal()); }},
        {"Spacer", true,
         [&] {
             const qint64 before = home.dockPid();
             said = await(dock.addSpacer());
             home.waitForNewDock(before);
         }},
        {"Reset Dock to defaults", true,
         [&] {
             dialogs.confirmAnswers = {true};
             said = await(dock.factoryReset());
             // Its factory domain exists once the new Dock has written it, a moment after the reset.
             ASSERT_TRUE(
                 test::eventually([] { return test::bash("defaults read com.apple.dock persistent-apps").ok(); }));
         }},
        {"Load preset \"Studio\"", true,
         [&] {
             dialogs.confirmAnswers = {true};
             said = await(presets.load(presets.presets().first()));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        const QByteArray before = domain();
        c.change();
        const QByteArray after = domain();
        ASSERT_TRUE(said.ok()) << said.message.toStdString();
        ASSERT_NE(after, before) << "the change did nothing to undo";
        EXPECT_EQ(history.undoLabel(), QString::fromUtf8(c.label));
        // Its snapshot was taken: the toast, where there is one, offers "Undo".
        EXPECT_TRUE(said.undoable);
        EXPECT_EQ(!said.message.isEmpty(), c.toasts) << said.message.toStdString();

        const Outcome undone = await(history.undo());
        ASSERT_TRUE(undone.ok()) << log();
        EXPECT_EQ(domain(), before);
        EXPECT_EQ(history.redoLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(undone.message, QStringLiteral("Undone: ") + QString::fromUtf8(c.label));
        EXPECT_FALSE(undone.undoable) << "an undo is taken back by redo, not by another undo";
        EXPECT_FALSE(core.gate().busy());

        ASSERT_TRUE(await(history.redo()).ok()) << log();
        EXPECT_EQ(domain(), after);
        EXPECT_EQ(history.undoLabel(), QString::fromUtf8(c.label));
        EXPECT_TRUE(history.redoLabel().isEmpty());
    }
    // The screen follows the Dock: the last redo brought the preset's size back.
    EXPECT_EQ(dock.settings().size, 30);

    // Undo, then a new change: what was undone is gone for good, with its file.
    ASSERT_TRUE(await(history.undo()).ok());
    const QString redoFile = journal().redo.last().file;
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 50)));
    EXPECT_TRUE(journal().redo.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(historyFolder() + "/" + redoFile));
    const Outcome nothing = await(history.redo());
    EXPECT_TRUE(nothing.failed());
    EXPECT_EQ(nothing.message, "Nothing to redo");
}

TEST_F(Undo, TheFiftyFirstSnapshotDropsTheFirstAndAllStaysPrivate)
{
    for (int i = 1; i <= kHistoryMaxSnapshots + 1; ++i)
        await(history.takeSnapshot(QString::number(i)));
    const Journal j = journal();
    ASSERT_EQ(j.undo.size(), kHistoryMaxSnapshots);
    EXPECT_EQ(j.undo.first().label, "2");
    EXPECT_EQ(j.undo.last().label, "51");
    QStringList onDisk = QDir(historyFolder()).entryList({"*.plist"}, QDir::Files);
    EXPECT_EQ(onDisk.size(), kHistoryMaxSnapshots) << "the dropped snapshot's file stays behind";
    // Owner, group and others; Qt's "user" bits repeat whichever of those applies to us.
    const auto modeOf = [](const QString& path) {
        return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
    };
    EXPECT_EQ(modeOf(historyFolder()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& f : onDisk << "journal.json")
        EXPECT_EQ(modeOf(historyFolder() + "/" + f), QFile::ReadOwner | QFile::WriteOwner) << f.toStdString();
}

TEST_F(Undo, ASnapshotThatCannotBeWrittenNeverStopsTheChange)
{
    // A file where the folder belongs: no folder can be made (a read-only folder stops no root).
    ASSERT_TRUE(QDir().mkpath(QFileInfo(historyFolder()).path()));
    QFile blocker(historyFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 70)));
    EXPECT_EQ(home.read("tilesize"), "70");
    EXPECT_TRUE(loggedContaining("⚠️  snap: no undo for Icon size 48 → 70"));
    EXPECT_TRUE(history.undoLabel().isEmpty());
}

TEST_F(Undo, ADamagedSnapshotIsRefusedBeforeTheDockIsTouched)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    const Journal kept = journal();
    QFile snapshot(historyFolder() + "/" + kept.undo.last().file);
    ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly | QIODevice::Truncate));
    snapshot.write("<?xml version=\"1.0\"?><plist><dict><key>tilesize</key>");
    snapshot.close();
    const QByteArray before = domain();
    const qint64 pid = home.dockPid();
    ActivityLog::resetMemory();

    const Outcome refused = await(history.undo());
    EXPECT_EQ(domain(), before);
    EXPECT_EQ(home.dockPid(), pid) << "the Dock was stopped or restarted";
    EXPECT_EQ(journal(), kept);
    EXPECT_FALSE(loggedTags().contains("u-imp"));
    EXPECT_EQ(refused.message, "Undo failed");
    EXPECT_TRUE(refused.failed());
    EXPECT_FALSE(core.gate().busy());
}

TEST_F(Undo, UndoWhileBusyDoesNothing)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    const Journal kept = journal();
    ActivityLog::resetMemory();
    core.gate().setOutsideOperation(true);
    EXPECT_TRUE(await(history.undo()).cancelled());
    EXPECT_TRUE(loggedTags().isEmpty());
    EXPECT_EQ(journal(), kept);
    EXPECT_EQ(home.read("tilesize"), "60");
}

TEST_F(Undo, TheHistoryOutlivesTheStateThatWroteIt)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    AppCore later;
    later.history().reload();
    EXPECT_EQ(later.history().undoLabel(), "Icon size 48 → 60");
    ASSERT_EQ(later.history().items().size(), 1);
    ASSERT_TRUE(await(later.history().undo()).ok());
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
    EXPECT_EQ(later.dock().settings().size, 48);
}

TEST_F(Undo, TurnedOffTakesNoSnapshotButUndoesWhatIsThere)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    ASSERT_TRUE(setUndoHistoryEnabled(false));
    EXPECT_FALSE(undoHistoryEnabled());
    ActivityLog::resetMemory();
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 70)));
    EXPECT_FALSE(loggedTags().contains("snap"));
    EXPECT_EQ(journal().undo.size(), 1);
    ASSERT_TRUE(await(history.undo()).ok());
    EXPECT_EQ(home.read("tilesize"), std::nullopt) << "back to before the first change";
}

TEST_F(Undo, AHistoryChoiceGoesBackPastEveryLaterChangeAfterAsking)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::magnification), true)));
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 70)));
    const QVariantList items = history.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.first().toMap().value("label"), "Icon size 60 → 70") << "newest first";
    const QString first = items.last().toMap().value("file").toString();

    dialogs.confirmAnswers = {false};
    EXPECT_TRUE(await(history.chooseEntry(first)).cancelled());
    EXPECT_EQ(home.read("tilesize"), "70");

    dialogs.confirmAnswers = {true};
    const Outcome back = await(history.chooseEntry(first));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.message, "Undone: Icon size 48 → 60") << "the change gone back before names the step";
    EXPECT_EQ(journal().redo.last().label, "Icon size 48 → 60");
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
    EXPECT_EQ(home.read("magnification"), std::nullopt);
    EXPECT_TRUE(journal().undo.isEmpty());
    ASSERT_TRUE(await(history.redo()).ok());
    EXPECT_EQ(home.read("tilesize"), "70");
    EXPECT_EQ(home.read("magnification"), "1");
}

// A journal whose entries name the journal itself: the next change sets it aside whole (kept, not obeyed)
// and the history starts again, instead of removing the journal as a dropped redo snapshot.
TEST_F(Undo, AJournalNamingItselfIsKeptAsideNotDeleted)
{
    ASSERT_TRUE(QDir().mkpath(historyFolder()));
    const QByteArray hostile = R"({"undo":[{"time":"2026-01-01T10:00:00","label":"a","file":"journal.json"}],)"
                               R"("redo":[{"time":"2026-01-01T10:00:00","label":"b","file":"journal.json"}]})";
    QFile file(journalFile(historyFolder()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(hostile);
    file.close();

    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    const Journal now = journal();
    ASSERT_EQ(now.undo.size(), 1);
    EXPECT_EQ(now.undo.front().label, "Icon size 48 → 60");
    const QStringList aside = QDir(historyFolder()).entryList({"journal.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(historyFolder() + "/" + aside.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), hostile);
}

// Start-up moves aside what the journal does not name (a kill between an export and its journal entry),
// never deleting it, and leaves every named snapshot in place.
TEST_F(Undo, StartUpMovesOrphanedSnapshotsAside)
{
    ASSERT_TRUE(written(dock.writeSetting(dockKey(DockSetting::size), 60)));
    const QString orphan = historyFolder() + "/" + newSnapshotName(historyFolder());
    ASSERT_TRUE(test::bash("defaults export com.apple.dock " + orphan).ok());
    const Journal kept = journal();

    AppCore later;
    await(later.history().tidy());
    EXPECT_EQ(journal(), kept);
    EXPECT_FALSE(QFileInfo::exists(orphan));
    const QStringList aside = QDir(historyFolder()).entryList({"leftovers-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(historyFolder() + "/" + aside.front() + "/" + QFileInfo(orphan).fileName()));
    EXPECT_TRUE(QFileInfo::exists(historyFolder() + "/" + kept.undo.front().file));
    EXPECT_EQ(later.history().undoLabel(), "Icon size 48 → 60");
}
