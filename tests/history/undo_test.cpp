// The undo history against the Dock stand-in: every kind of change, undone, gives back the exact domain.
#include "app/dock/dockcommands.h"
#include "app/history/journal.h"
#include "app/dock/homestate.h"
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

// Collects the tags of the logged commands, in log order. The first 15 characters of a line are
// cut off; the rest must begin with the six characters "  CMD[", and the text from there up to the
// next "]" is the tag. A rest of "  CMD[snap] ..." thus gives "snap".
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
    Undo() { state.setDialogs(&dialogs); }

    // The whole domain as `defaults export` gives it: what an undo must bring back byte for byte.
    [[nodiscard]] QByteArray domain() const
    {
        const QString file = home.file("export.plist");
        // A failed export gives a text that no plist can equal. If it fails on both sides of a
        // change the two texts match, which the first test's ASSERT_NE reports.
        if (!test::bash("defaults export com.apple.dock " + file).ok())
            return "<export failed>";
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    [[nodiscard]] static Journal journal() { return readJournal(historyFolder()); }
    // A write, then the Dock it restarted: a second `killall Dock` in between finds none and fails.
    bool written(QCoro::Task<bool>&& write) const
    {
        // Taken before the wait, because waitForNewDock needs the old process id to tell the
        // restarted Dock from it.
        const qint64 before = home.dockPid();
        const bool ok = await(std::move(write));
        home.waitForNewDock(before);
        return ok;
    }
    [[nodiscard]] static std::string log() { return ActivityLog::lines().join('\n').toStdString(); }

    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    // Declared last, so it is built after the other members and destroyed before them: the dialogs
    // pointer it gets in the constructor stays valid as long as it lives.
    HomeState state;
};

} // namespace

// The changes run one after another on the same Dock. Each is made, undone and redone, so it ends
// in its changed state and the next one starts from there; the order of the table therefore
// matters.
TEST_F(Undo, EachKindOfChangeIsTakenBackToTheExactDomainAndCanBeRedone)
{
    // A preset to load, saved from a Dock that differs from the one it is loaded into.
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    await(state.syncFromDock()); // the preset's tweaks come from the screen
    dialogs.names = {QStringLiteral("Studio")};
    await(state.savePreset());
    ASSERT_EQ(state.presets().size(), 1);
    // Size 40 and speed 2 are the old values that the first two labels below quote, while the
    // preset keeps size 30. Both writes go past state, so it needs the sync after them.
    ASSERT_TRUE(home.write("tilesize", "-int", "40"));
    ASSERT_TRUE(home.write("autohide-time-modifier", "-float", "2"));
    await(state.syncFromDock());

    const struct {
        const char* label;
        bool toasts; // a setting write shows no toast, so none offers its undo
        // Returns void so that a change may use ASSERT_TRUE, which on failure leaves that function
        // and not the whole test.
        std::function<void()> change;
    } changes[] = {
        {"Icon size 40 → 64", false, [&] { EXPECT_TRUE(written(state.writeIconSize(64))); }},
        {"Animation speed 2.0 → 1.0", true, [&] { await(state.resetAutoHideSpeed()); }},
        {"Minimal mode", true, [&] { await(state.switchToMinimal()); }},
        {"Spacer", true, [&] { EXPECT_TRUE(written(state.addSpacer())); }},
        {"Reset Dock to defaults", true,
         [&] {
             dialogs.confirmAnswers = {true};
             await(state.factoryReset());
             // Its factory domain exists once the new Dock has written it, a moment after the reset.
             ASSERT_TRUE(
                 test::eventually([] { return test::bash("defaults read com.apple.dock persistent-apps").ok(); }));
         }},
        {"Load preset \"Studio\"", true,
         [&] {
             dialogs.confirmAnswers = {true};
             await(state.loadPreset(state.presets().first()));
         }},
    };
    // Each toast with its action as it appears: a toast's clear timer empties whatever shows 4 s later.
    QList<std::pair<QString, QString>> toasts;
    QObject::connect(&state, &HomeState::toastMsgChanged, [&] {
        if (!state.toastMsg().isEmpty())
            toasts.append({state.toastMsg(), state.toastAction()});
    });
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        // Cleared for each change, so the count of one below belongs to this change alone, not to
        // the undo and redo before it.
        toasts.clear();
        const QByteArray before = domain();
        c.change();
        const QByteArray after = domain();
        ASSERT_NE(after, before) << "the change did nothing to undo";
        EXPECT_EQ(state.undoLabel(), QString::fromUtf8(c.label));
        if (c.toasts) {
            ASSERT_EQ(toasts.size(), 1);
            EXPECT_EQ(toasts.last().second, "Undo") << toasts.last().first.toStdString();
        } else {
            EXPECT_TRUE(toasts.isEmpty());
        }

        ASSERT_TRUE(await(state.undo())) << log();
        EXPECT_EQ(domain(), before);
        EXPECT_EQ(state.redoLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(toasts.last().first, QStringLiteral("Undone: ") + QString::fromUtf8(c.label));
        EXPECT_FALSE(state.busy());

        ASSERT_TRUE(await(state.redo())) << log();
        EXPECT_EQ(domain(), after);
        EXPECT_EQ(state.undoLabel(), QString::fromUtf8(c.label));
        EXPECT_TRUE(state.redoLabel().isEmpty());
    }
    // The screen follows the Dock: the last redo brought the preset's size back.
    EXPECT_EQ(state.size(), 30);

    // Undo, then a new change: what was undone is gone for good, with its file.
    ASSERT_TRUE(await(state.undo()));
    const QString redoFile = journal().redo.last().file;
    ASSERT_TRUE(written(state.writeIconSize(50)));
    EXPECT_TRUE(journal().redo.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(historyFolder() + "/" + redoFile));
    EXPECT_FALSE(await(state.redo()));
    EXPECT_EQ(state.toastMsg(), "Nothing to redo");
}

TEST_F(Undo, TheFiftyFirstSnapshotDropsTheFirstAndAllStaysPrivate)
{
    // One more than the limit: the labels run from 1 to 51 and the limit is 50, so entry 1 falls
    // out and 2 becomes the oldest.
    for (int i = 1; i <= kHistoryMaxSnapshots + 1; ++i)
        await(state.takeSnapshot(QString::number(i)));
    const Journal j = journal();
    ASSERT_EQ(j.undo.size(), kHistoryMaxSnapshots);
    EXPECT_EQ(j.undo.first().label, "2");
    EXPECT_EQ(j.undo.last().label, "51");
    QStringList onDisk = QDir(historyFolder()).entryList({"*.plist"}, QDir::Files);
    EXPECT_EQ(onDisk.size(), kHistoryMaxSnapshots) << "the dropped snapshot's file stays behind";
    // Owner, group and others; Qt's "user" bits repeat whichever of those applies to us.
    const auto modeOf = [](const QString& path) {
        // The mask keeps owner (0x7000), group (0x0070) and others (0x0007) and drops the user
        // bits (0x0700). A file that its owner alone may read and write, 0x6600 when we are that
        // owner, becomes 0x6000.
        return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
    };
    EXPECT_EQ(modeOf(historyFolder()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Adding the journal changes onDisk, so this comes after the count of snapshots.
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

    EXPECT_TRUE(written(state.writeIconSize(70)));
    EXPECT_EQ(home.read("tilesize"), "70");
    // 48 is the size state reports while the domain has no tilesize, as no sync or write came
    // before.
    EXPECT_TRUE(loggedContaining("⚠️  snap: no undo for Icon size 48 → 70"));
    EXPECT_TRUE(state.undoLabel().isEmpty());
}

TEST_F(Undo, ADamagedSnapshotIsRefusedBeforeTheDockIsTouched)
{
    ASSERT_TRUE(written(state.writeIconSize(60)));
    const Journal kept = journal();
    QFile snapshot(historyFolder() + "/" + kept.undo.last().file);
    ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off inside the dict: the elements stay unclosed, so it cannot be parsed as a plist,
    // though the file exists and is not empty.
    snapshot.write("<?xml version=\"1.0\"?><plist><dict><key>tilesize</key>");
    snapshot.close();
    const QByteArray before = domain();
    const qint64 pid = home.dockPid();
    // Emptied so that the tags checked below come from the undo alone and not from the write that
    // set the scene.
    ActivityLog::resetMemory();

    EXPECT_FALSE(await(state.undo()));
    EXPECT_EQ(domain(), before);
    EXPECT_EQ(home.dockPid(), pid) << "the Dock was stopped or restarted";
    // A refused undo leaves its entry in place, neither dropped nor moved to redo.
    EXPECT_EQ(journal(), kept);
    EXPECT_FALSE(loggedTags().contains("u-imp"));
    EXPECT_EQ(state.toastMsg(), "Undo failed");
    EXPECT_TRUE(state.toastErr());
    EXPECT_FALSE(state.busy());
}

TEST_F(Undo, UndoWhileBusyDoesNothing)
{
    ASSERT_TRUE(written(state.writeIconSize(60)));
    const Journal kept = journal();
    ActivityLog::resetMemory();
    state.setBusy(true);
    EXPECT_FALSE(await(state.undo()));
    // Not a single command may be logged: undo has to give up before it runs anything.
    EXPECT_TRUE(loggedTags().isEmpty());
    EXPECT_EQ(journal(), kept);
    EXPECT_EQ(home.read("tilesize"), "60");
}

TEST_F(Undo, TheHistoryOutlivesTheStateThatWroteIt)
{
    ASSERT_TRUE(written(state.writeIconSize(60)));
    HomeState later;
    later.reloadHistory();
    EXPECT_EQ(later.undoLabel(), "Icon size 48 → 60");
    ASSERT_EQ(later.historyItems().size(), 1);
    ASSERT_TRUE(await(later.undo()));
    // The key was absent before the first write, so undo has to remove it rather than write 48;
    // the state then reports 48 for the missing key.
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
    EXPECT_EQ(later.size(), 48);
}

TEST_F(Undo, TurnedOffTakesNoSnapshotButUndoesWhatIsThere)
{
    ASSERT_TRUE(written(state.writeIconSize(60)));
    ASSERT_TRUE(setUndoHistoryEnabled(false));
    EXPECT_FALSE(undoHistoryEnabled());
    ActivityLog::resetMemory();
    ASSERT_TRUE(written(state.writeIconSize(70)));
    EXPECT_FALSE(loggedTags().contains("snap"));
    EXPECT_EQ(journal().undo.size(), 1);
    // The one snapshot dates from before 60 was written, and the change to 70 added none, so a
    // single undo skips back over both sizes.
    ASSERT_TRUE(await(state.undo()));
    EXPECT_EQ(home.read("tilesize"), std::nullopt) << "back to before the first change";
}

TEST_F(Undo, AHistoryChoiceGoesBackPastEveryLaterChangeAfterAsking)
{
    ASSERT_TRUE(written(state.writeIconSize(60)));
    ASSERT_TRUE(written(state.toggleMagnification(true)));
    ASSERT_TRUE(written(state.writeIconSize(70)));
    const QVariantList items = state.historyItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.first().toMap().value("label"), "Icon size 60 → 70") << "newest first";
    // The oldest entry, whose snapshot was taken before any of the three changes.
    const QString first = items.last().toMap().value("file").toString();

    dialogs.confirmAnswers = {false};
    EXPECT_FALSE(await(state.chooseHistoryEntry(first)));
    EXPECT_EQ(home.read("tilesize"), "70");

    dialogs.confirmAnswers = {true};
    ASSERT_TRUE(await(state.chooseHistoryEntry(first)));
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
    EXPECT_EQ(home.read("magnification"), std::nullopt);
    EXPECT_TRUE(journal().undo.isEmpty());
    // The jump back over three changes counts as one step for redo: a single call brings back size
    // 70 and magnification together.
    ASSERT_TRUE(await(state.redo()));
    EXPECT_EQ(home.read("tilesize"), "70");
    EXPECT_EQ(home.read("magnification"), "1");
}
