// Dock operations against the Dock stand-in, each in its own HOME with its own Dock.
#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/support/async.h"
#include "tests/support/confirmations.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

#include <functional>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::eventually;
using baylo::test::spin;

namespace {

using Commands = QList<std::pair<QString, QString>>;

// The time takes twelve characters, the brackets two and the space one. A shorter line gives an
// empty string.
QString message(const QString& line) { return line.mid(15); } // after "[HH:MM:SS.mmm] "

// The (tag, echo) of every CMD line since the log was last emptied, in order.
Commands commands()
{
    // The dot has to match line breaks too, or a command of more than one line would not match to
    // its end.
    static const QRegularExpression cmd(QStringLiteral("^  CMD\\[([^\\]]*)\\]: (.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // A Mac that keeps the Dock down after a quit adds launchd's kickstart and a second wait to a step: the
    // steps' own commands are the same on every Mac.
    static const QRegularExpression recovery(QStringLiteral("^(kick|.*up2)$"));
    // Leaves out the tag "kick" and tags ending in "up2", such as a second wait after min-up.
    Commands out;
    for (const QString& line : ActivityLog::lines()) {
        const auto m = cmd.match(message(line));
        if (m.hasMatch() && !recovery.match(m.captured(1)).hasMatch())
            out.append({m.captured(1), m.captured(2)});
    }
    return out;
}

QStringList tags()
{
    QStringList out;
    for (const auto& c : commands())
        out << c.first;
    return out;
}

// The command line run under `tag` (the first one), as its CMD line shows it.
QString commandOf(const QString& tag)
{
    // A later command under the same tag is not seen, so tests that repeat an operation empty the
    // log in between.
    for (const auto& c : commands())
        if (c.first == tag)
            return c.second;
    // Returning this text instead of an empty string makes a failed comparison say which tag was
    // missing.
    return QStringLiteral("<no command under %1>").arg(tag);
}

// The text must be the whole line after its time, with the leading spaces and symbols.
bool logged(const QString& text)
{
    for (const QString& line : ActivityLog::lines())
        if (message(line) == text)
            return true;
    return false;
}

// Gives the first match in full, or an empty string when there is none, so isEmpty() tells whether
// such a line was logged.
QString loggedStartingWith(const QString& prefix)
{
    for (const QString& line : ActivityLog::lines())
        if (message(line).startsWith(prefix))
            return message(line);
    return {};
}

QStringList syncTags()
{
    // A read per key for the sixteen, then one export of the whole domain for the rest.
    QStringList out;
    // The row just after the key reads carries the tag of the export, so taking one more row adds
    // the export to the list. The other rows after it are served by that same export and add no
    // command.
    for (const DockKey& k : dockKeys().first(kKeyReadSettingCount + 1))
        out << QString::fromLatin1(k.syncTag);
    // The tile count comes last, after the reads have ended.
    return out << QStringLiteral("cnt-launch");
}

QStringList shownApps(const QJsonObject& dockState)
{
    QStringList labels;
    for (const auto& t : dockState.value("tiles").toArray())
        if (t.toObject().value("section").toString() == "apps")
            labels << t.toObject().value("label").toString();
    return labels;
}

// A missing file and an empty one both give an empty array, so a test that needs the file checks
// that the result is not empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own home, preference store, dialogs and controller. Members are built in the
// order they are declared and destroyed in reverse, so the controller goes first and the gate and
// dialogs it refers to are still there until then. The home is declared first and so outlasts the
// rest.
class DockOps : public ::testing::Test {
protected:
    DockOps()
    {
        // No journal: these pin each operation's own command lines; the snapshot before them is undo_test's.
        dock.setDialogs(&dialogs);
    }

    [[nodiscard]] QString backup() const { return home.file("dock_settings_backup.plist"); }
    // Uses the same export as the switch to Minimal, but without its later step that drops
    // static-only. An ASSERT here leaves this function, not the test that called it.
    void takeBackupByHand() const
    {
        ASSERT_TRUE(test::bash("defaults export com.apple.dock ~/dock_settings_backup.plist").ok());
    }
    // A restarted Dock needs a moment to show its new state, so this waits for it instead of
    // reading once. A state without the entry counts as false.
    [[nodiscard]] QJsonObject dockWith(bool staticOnly) const
    {
        return home.waitForState(
            [staticOnly](const QJsonObject& s) { return s.value("staticOnly").toBool() == staticOnly; });
    }

    test::DockSimHome home;
    // Stands in for the stored preferences: tests read the saved mode from its values and set
    // failing to make the store fail.
    test::ScopedPreferences prefs;
    // Answers are queued in confirmAnswers before an operation that asks, such as the factory
    // reset.
    test::Confirmations dialogs;
    OperationGate gate;
    DockController dock{gate};
    Outcome last; // what the last operation said
};

} // namespace

TEST_F(DockOps, SyncReadsEveryKeyAndAppliesTheFieldRules)
{
    await(dock.sync());
    EXPECT_EQ(tags(), syncTags());
    for (const DockKey& k : dockKeys().first(kKeyReadSettingCount))
        EXPECT_EQ(commandOf(QString::fromLatin1(k.syncTag)), readCommand(k));
    EXPECT_EQ(commandOf(QString::fromLatin1(dockKey(DockSetting::mruSpaces).syncTag)), exportDomainCommand());
    // The comparison is with a controller that never synced, so reading a factory Dock must give
    // the same values as the built-in defaults.
    EXPECT_EQ(dock.snapshotTweaks(), DockController(gate).snapshotTweaks()) << "a factory Dock sets none of the keys";
    EXPECT_TRUE(logged("  mode:NRM apps:12"));

    // These writes go straight to the domain and the controller does not hear of them, so the
    // state can change through the next sync alone.
    ASSERT_TRUE(home.write("static-only", "-bool", "true"));
    ASSERT_TRUE(home.write("mineffect", "-string", "wobble"));
    ASSERT_TRUE(home.write("orientation", "-string", "top"));
    ASSERT_TRUE(home.write("tilesize", "-float", "36.5"));
    ASSERT_TRUE(home.write("largesize", "-float", "35.5"));
    ASSERT_TRUE(home.write("show-recents", "-bool", "false"));
    ASSERT_TRUE(home.write("autohide", "-bool", "true"));
    ASSERT_TRUE(home.write("autohide-delay", "-float", "0.5"));
    // Those from the export take the same rules: a text where a number goes reads as the default.
    ASSERT_TRUE(home.write("wvous-tl-corner", "-int", "13"));
    ASSERT_TRUE(home.write("wvous-tr-corner", "-string", "soon"));
    ASSERT_TRUE(home.write("contents-immutable", "-bool", "true"));
    ASSERT_TRUE(home.write("mru-spaces", "-int", "0"));
    // Emptied so that the mode line found below comes from the second sync.
    ActivityLog::resetMemory();
    // The state is moved off the defaults first. Otherwise "genie" and "bottom" could be mere
    // leftovers rather than the result of reading "wobble" and "top".
    dock.setSetting(dockKey(DockSetting::effect), "scale");
    dock.setSetting(dockKey(DockSetting::pos), "left");
    await(dock.sync());
    EXPECT_EQ(dock.mode(), Mode::minimal);
    EXPECT_EQ(dock.switchAnimation().value(), 1.0) << "set at once, not animated";
    EXPECT_TRUE(logged("  mode:MIN apps:12"));
    EXPECT_EQ(dock.settings().effect, "genie");
    EXPECT_EQ(dock.settings().pos, "bottom");
    // The state keeps the half that the Dock has; rounding comes with the snapshot, where 36.5 is
    // saved as 37.
    EXPECT_EQ(dock.settings().size, 36.5);
    EXPECT_FALSE(dock.settings().showRecents);
    EXPECT_TRUE(dock.settings().autohideOn);
    EXPECT_EQ(dock.settings().ahDelay, 0.5);
    EXPECT_EQ(dock.settings().cornerTopLeft, 13);
    EXPECT_EQ(dock.settings().cornerTopRight, 1);
    EXPECT_TRUE(dock.settings().lockContents);
    // This setting starts on, so the 0 in the domain has to turn it off.
    EXPECT_FALSE(dock.settings().mruSpaces);
    const Tweaks t = dock.snapshotTweaks();
    EXPECT_EQ(t["size"], 37);
    EXPECT_EQ(t["magSize"], 36);
    EXPECT_FALSE(gate.busy());
    EXPECT_FALSE(dock.stabilizing());
}

// A sync that waited for its commands in place would freeze the window for its whole length: the call
// must hand control back at once, and the loop must get to other work before the sync ends.
TEST_F(DockOps, TheEventLoopKeepsTurningDuringASync)
{
    auto sync = dock.sync();
    // Had the commands been waited for inside the call, the future would already be ready here.
    EXPECT_FALSE(sync.isReady()) << "the sync ran to its end before handing control back";
    // Starts false, so the test also fails if the timer never fires before the sync ends.
    bool turnedMidSync = false;
    // The tile count runs only once every read has ended.
    QTimer::singleShot(0, [&] { turnedMidSync = !tags().contains(QStringLiteral("cnt-launch")); });
    // Waiting runs the event loop, which lets the timer above fire.
    await(std::move(sync));

    EXPECT_EQ(tags(), syncTags()) << "the whole sync ran";
    EXPECT_TRUE(turnedMidSync) << "no other event was handled while the sync ran";
}

TEST_F(DockOps, WritersChangeTheStateFirstAndRunTheirExactCommandLines)
{
    const struct {
        DockSetting setting;
        const char* tag;
        const char* key;
    } toggles[] = {
        {DockSetting::showHidden, "hid", "showhidden"},
        {DockSetting::autohideOn, "ah", "autohide"},
        {DockSetting::magnification, "mag", "magnification"},
        {DockSetting::showRecents, "rec", "show-recents"},
        {DockSetting::showIndicators, "ind", "show-process-indicators"},
        {DockSetting::minimizeToApp, "mapp", "minimize-to-application"},
        {DockSetting::scrollToOpen, "s2o", "scroll-to-open"},
        {DockSetting::springLoad, "spld", "enable-spring-load-actions-on-all-items"},
        {DockSetting::groupWindows, "grpw", "expose-group-apps"},
    };
    for (const auto& w : toggles) {
        const DockKey& k = dockKey(w.setting);
        // The opposite of the current value, so that every write is a real change whatever the
        // default is.
        const bool value = !dock.setting(k).toBool();
        // The task is kept and not awaited yet, because the next check looks at the state while
        // the command is still to finish.
        auto task = dock.writeSetting(k, value);
        EXPECT_EQ(dock.setting(k).toBool(), value) << w.tag << ": the state moves before the command ends";
        await(std::move(task));
        EXPECT_EQ(commandOf(w.tag), QStringLiteral("defaults write com.apple.dock %1 -bool %2 && killall Dock")
                                        .arg(w.key, value ? "true" : "false"));
        // defaults prints a boolean as 1 or 0, though it was written as true or false.
        EXPECT_EQ(home.read(w.key), value ? "1" : "0") << w.tag;
    }

    await(dock.writeSetting(dockKey(DockSetting::size), 64.0));
    await(dock.writeSetting(dockKey(DockSetting::magSize), 35.5));
    await(dock.writeSetting(dockKey(DockSetting::ahSpeed), 0.0));
    await(dock.writeSetting(dockKey(DockSetting::ahDelay), 0.35000000000000003));
    await(dock.writeSetting(dockKey(DockSetting::pos), QStringLiteral("left")));
    last = await(dock.writeSetting(dockKey(DockSetting::effect), QStringLiteral("suck")));
    EXPECT_EQ(commandOf("sz"), "defaults write com.apple.dock tilesize -int 64 && killall Dock");
    EXPECT_EQ(commandOf("mgsz"), "defaults write com.apple.dock largesize -int 36 && killall Dock");
    EXPECT_EQ(commandOf("ahs"), "defaults write com.apple.dock autohide-time-modifier -float 0.0 && killall Dock");
    EXPECT_EQ(commandOf("ahd"), "defaults write com.apple.dock autohide-delay -float 0.35 && killall Dock");
    EXPECT_EQ(commandOf("pos"), "defaults write com.apple.dock orientation -string left && killall Dock");
    EXPECT_EQ(commandOf("eff"), "defaults write com.apple.dock mineffect -string suck && killall Dock");
    // The size sliders moved the state themselves; their writers only send.
    EXPECT_EQ(dock.settings().size, 48.0);
    EXPECT_EQ(dock.settings().magSize, 128.0);
    EXPECT_EQ(dock.settings().ahSpeed, 1.0);
    // The delay's writer does set the state, to the rounded value it sent and not to the
    // 0.35000000000000003 it was given.
    EXPECT_EQ(dock.settings().ahDelay, 0.35);
    EXPECT_EQ(dock.settings().pos, "left");
    EXPECT_EQ(dock.settings().effect, "suck");
    EXPECT_EQ(home.read("tilesize"), "64");
    EXPECT_EQ(home.read("largesize"), "36");
    EXPECT_EQ(home.read("autohide-delay"), "0.35");
    EXPECT_EQ(home.read("orientation"), "left");
    EXPECT_TRUE(last.message.isEmpty()) << "writers show no toast";

    last = await(dock.resetSetting(dockKey(DockSetting::ahSpeed)));
    EXPECT_EQ(commandOf("rAHS"), "defaults delete com.apple.dock autohide-time-modifier && killall Dock");
    EXPECT_EQ(last.message, "Speed reset");
    EXPECT_FALSE(last.failed());
    // No value means that the key is gone from the domain, not that it holds the default.
    EXPECT_EQ(home.read("autohide-time-modifier"), std::nullopt);
    last = await(dock.resetSetting(dockKey(DockSetting::ahDelay)));
    EXPECT_EQ(last.message, "Delay reset");
    EXPECT_EQ(dock.settings().ahDelay, 0.2);
    EXPECT_EQ(home.read("autohide-delay"), std::nullopt);

    // Deleting a key that is not set fails, and the toast still comes.
    dock.setSetting(dockKey(DockSetting::ahSpeed), 2.0);
    // commandOf() and the prefix search take the first match, so the earlier, successful reset
    // must be out of the log.
    ActivityLog::resetMemory();
    last = await(dock.resetSetting(dockKey(DockSetting::ahSpeed)));
    EXPECT_EQ(dock.settings().ahSpeed, 1.0);
    EXPECT_EQ(last.message, "Speed reset");
    EXPECT_TRUE(loggedStartingWith("  OUT[rAHS]: exit=").size() > 0);
    // This is the line a command with no output and exit 0 would leave. Together with the check
    // above it shows that the command ran and failed, without fixing the exit code or the error
    // text.
    EXPECT_FALSE(logged("  OUT[rAHS]: exit=0 | \"∅\" | err=\"—\""));
}

// A Dock left stopped would hold the restart's signal and never show Minimal: it runs again first.
TEST_F(DockOps, MinimalWithAStoppedDockResumesItAndReallyRestartsIt)
{
    await(dock.sync());
    const qint64 pid = home.waitForDock();
    // Must stop the test here: kill() with a pid of 0 would send the signal to the test's own
    // process group.
    ASSERT_NE(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    ActivityLog::resetMemory();
    last = await(dock.switchToMinimal());
    EXPECT_TRUE(logged("  ⚠️  Dock was left stopped — resumed"));
    EXPECT_EQ(message(ActivityLog::lines().last()), "  ✅ MINIMAL");
    // A new pid is asked for, since a Dock that had merely been resumed would still be the old
    // process.
    EXPECT_NE(home.waitForNewDock(pid), 0) << "the stopped Dock was never restarted";
    EXPECT_EQ(home.read("static-only"), "1");
}

TEST_F(DockOps, RoundTripKeepsThePinnedAppsAndTheBackup)
{
    await(dock.sync());
    // Kept to compare with the Dock after the round trip. Waiting for the state also makes sure
    // that the Dock is up before the switch.
    const QStringList pinned = shownApps(dockWith(false));
    ASSERT_EQ(pinned.size(), 12);

    ActivityLog::resetMemory();
    last = await(dock.switchToMinimal());
    // The order matters: the domain is counted before the export overwrites any backup, and
    // static-only is deleted from the copy so that restoring it does not bring Minimal back. A
    // stopped Dock is resumed before the restart. In "apply" the braces end in true, so a killall
    // that finds no Dock does not fail a write that worked.
    const Commands toMin{
        {"chk-bk", "test -s ~/dock_settings_backup.plist && echo ok"},
        {"bk-file-cnt",
         echoOf("defaults export com.apple.dock - 2>/dev/null | grep -o '<key>tile-type</key>' | wc -l | "
                "tr -d \" \"")},
        {"bk", "defaults export com.apple.dock ~/dock_settings_backup.plist"},
        {"bk-c", "/usr/libexec/PlistBuddy -c \"Delete :static-only\" ~/dock_settings_backup.plist 2>/dev/null; true"},
        {"cnt-bk", "plutil -p ~/dock_settings_backup.plist 2>/dev/null|grep -c 'tile-type'||echo 0"},
        {"cont", echoOf(resumeStoppedDockCommand())},
        {"apply", "defaults write com.apple.dock static-only -bool true && { killall Dock; true; }"},
        {"min-up", echoOf(waitForDockCommand())},
    };
    EXPECT_EQ(commands(), toMin);
    EXPECT_EQ(message(ActivityLog::lines().first()), "════ → MINIMAL ════");
    // With no restore on record the time is logged as 999999, which is well past the limit for a
    // recent one.
    EXPECT_TRUE(logged("  msSinceRestore=999999 recentRestore=false"));
    // The count takes in each tile-type key of the domain, so it is 13 where the apps section
    // shows 12.
    EXPECT_TRUE(logged("  📊 plist-file-apps=13"));
    EXPECT_TRUE(logged("  ✅ Backup: 13 apps"));
    EXPECT_EQ(message(ActivityLog::lines().last()), "  ✅ MINIMAL");
    EXPECT_EQ(dock.mode(), Mode::minimal);
    EXPECT_FALSE(gate.busy());
    // The gate is free again, but the controller still reports that it is settling when a switch
    // has succeeded.
    EXPECT_TRUE(dock.stabilizing());
    EXPECT_EQ(last.message, "Minimal mode active");
    EXPECT_FALSE(last.failed());
    EXPECT_EQ(prefs->values.value("mode"), "minimal");
    EXPECT_FALSE(contents(backup()).contains("static-only"));
    EXPECT_TRUE(shownApps(dockWith(true)).isEmpty());

    ActivityLog::resetMemory();
    last = await(dock.switchToNormal());
    // The Dock is stopped before the import so that it cannot write its old settings over it, and
    // is ended with kill -9, which gives it no chance to save on the way out. The status of the
    // import is kept in s, because the kill would replace it. The last step reads the flag back to
    // see whether it is really gone.
    const Commands toNrm{
        {"chk-bk", "test -s ~/dock_settings_backup.plist && echo ok"},
        {"cnt-bk-f", "plutil -p ~/dock_settings_backup.plist 2>/dev/null|grep -c 'tile-type'||echo 0"},
        {"import", echoOf("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; defaults import com.apple.dock "
                          "~/dock_settings_backup.plist && { defaults delete com.apple.dock static-only 2>/dev/null; "
                          "true; }; s=$?; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; exit $s")},
        {"dock-up", "for i in $(seq 1 30); do sleep 0.2; pgrep -x -u \"$(id -u)\" Dock > /dev/null && break; done"},
        {"vfy", "defaults read com.apple.dock static-only 2>/dev/null||echo 'NOT_SET'"},
    };
    // Compares just the switch's own steps; the commands after them belong to the sync and are
    // checked on the next line.
    EXPECT_EQ(commands().mid(0, toNrm.size()), toNrm);
    EXPECT_EQ(tags().mid(toNrm.size()), syncTags()) << "a sync ends the switch";
    EXPECT_EQ(message(ActivityLog::lines().first()), "════ → NORMAL ════");
    EXPECT_TRUE(logged("  ✅ NORMAL"));
    EXPECT_EQ(message(ActivityLog::lines().last()), "  mode:NRM apps:12");
    EXPECT_EQ(dock.mode(), Mode::normal);
    EXPECT_FALSE(gate.busy());
    EXPECT_TRUE(dock.stabilizing());
    EXPECT_EQ(last.message, "Normal mode restored");
    ASSERT_TRUE(dock.lastRestore().isValid());
    // The time is taken from the clock, so the check allows two seconds between the restore and
    // this line.
    EXPECT_LT(dock.lastRestore().msecsTo(QDateTime::currentDateTime()), 2000);
    EXPECT_EQ(prefs->values.value("mode"), "normal");
    EXPECT_TRUE(QFile::exists(backup())) << "restoring keeps the backup";
    // The same labels in the same order as before the switch, as the lists are compared entry by
    // entry.
    EXPECT_EQ(shownApps(dockWith(false)), pinned);
    EXPECT_TRUE(eventually([&] { return dock.switchAnimation().value() == 0.0; })) << dock.switchAnimation().value();
}

// A Dock that writes its old settings back as it dies brings the flag back after the import.
TEST_F(DockOps, AFlagThatSurvivesTheRestoreIsRemovedByForceOnce)
{
    last = await(dock.switchToMinimal());
    // The log's signal is used as a hook into the running switch. When the dock-up command is
    // logged the import is over and the check of the flag is still to come, so the flag set here
    // is found by "vfy".
    const auto revive = QObject::connect(ActivityLog::notifier(), &LogSignals::changed, [this] {
        // The signal can come while the log is empty, as after it is cleared, and last() on an
        // empty list is not allowed.
        if (!ActivityLog::lines().isEmpty() && message(ActivityLog::lines().last()).startsWith("  CMD[dock-up]: "))
            home.write("static-only", "-bool", "true");
    });
    ActivityLog::resetMemory();
    last = await(dock.switchToNormal());
    // Disconnected before the checks, so nothing logged later can set the flag again.
    QObject::disconnect(revive);
    // The part before "vfy" is the ordinary restore. After it come one forced removal, its wait
    // and the closing sync.
    EXPECT_EQ(tags().mid(tags().indexOf("vfy")), QStringList({"vfy", "frc", "fl-up"}) + syncTags())
        << "no second check";
    EXPECT_EQ(commandOf("frc"), echoOf("defaults delete com.apple.dock static-only 2>/dev/null; kill -9 $(pgrep -x -u "
                                       "\"$(id -u)\" Dock) 2>/dev/null; true"));
    EXPECT_TRUE(logged("  ⚠️  static-only still set — force remove"));
    EXPECT_TRUE(logged("  ✅ NORMAL"));
    EXPECT_EQ(home.read("static-only"), std::nullopt);
    EXPECT_EQ(dock.mode(), Mode::normal);
    EXPECT_EQ(shownApps(dockWith(false)).size(), 12);
}

TEST_F(DockOps, RecentRestoreKeepsTheBackupOnlyWhenOneExistsAndForTwelveSeconds)
{
    static const QRegularExpression msLine(QStringLiteral("^  msSinceRestore=(\\d+) recentRestore=(true|false)$"));
    // Takes the time and the verdict from the first matching line. Without one it gives -1, which
    // the checks for a minimum time then reject.
    const auto since = [] {
        for (const QString& line : ActivityLog::lines()) {
            const auto m = msLine.match(message(line));
            if (m.hasMatch())
                return std::make_pair(m.captured(1).toLongLong(), m.captured(2) == "true");
        }
        return std::make_pair(-1LL, false);
    };

    // Recent, but there is no backup to keep.
    dock.setLastRestore(QDateTime::currentDateTime().addMSecs(-5000));
    last = await(dock.switchToMinimal());
    EXPECT_FALSE(since().second);
    EXPECT_TRUE(tags().contains("bk"));
    const QByteArray taken = contents(backup());
    ASSERT_FALSE(taken.isEmpty());

    // Five seconds after a restore, with the backup there: it stays untouched.
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    ActivityLog::resetMemory();
    dock.setLastRestore(QDateTime::currentDateTime().addMSecs(-5000));
    last = await(dock.switchToMinimal());
    const auto [ms, recent] = since();
    EXPECT_TRUE(recent);
    // At least the 5000 ms set above, with up to two seconds more for the steps that run before
    // the time is measured.
    EXPECT_GE(ms, 5000);
    EXPECT_LT(ms, 7000);
    EXPECT_TRUE(logged(QStringLiteral("  ✅ Keeping existing backup (just restored %1 ms ago)").arg(ms)));
    // No count, export or clean-up of a backup: the switch goes from the check of the file
    // straight to the Dock.
    EXPECT_EQ(tags(), QStringList({"chk-bk", "cont", "apply", "min-up"}));
    EXPECT_EQ(contents(backup()), taken);
    EXPECT_EQ(dock.mode(), Mode::minimal);

    // Twelve seconds is no longer recent: a new backup is taken.
    ActivityLog::resetMemory();
    // The boundary itself: time has moved on by at least 0 ms when it is measured, so the result
    // is 12000 or more and counts as no longer recent.
    dock.setLastRestore(QDateTime::currentDateTime().addMSecs(-12000));
    last = await(dock.switchToMinimal());
    EXPECT_FALSE(since().second);
    EXPECT_GE(since().first, 12000);
    EXPECT_TRUE(tags().contains("bk"));
}

TEST_F(DockOps, AnEmptyDomainNeverReplacesTheBackup)
{
    // Stopped, the Dock cannot write its tiles back into the emptied domain before the count.
    const auto emptyDomain = [this] {
        ASSERT_EQ(::kill(pid_t(home.waitForDock()), SIGSTOP), 0);
        ASSERT_TRUE(test::bash("defaults delete com.apple.dock").ok());
    };
    takeBackupByHand();
    const QByteArray kept = contents(backup());
    emptyDomain();
    last = await(dock.switchToMinimal());
    EXPECT_TRUE(logged("  📊 plist-file-apps=0"));
    EXPECT_TRUE(logged("  ⚠️  plist empty — keeping existing backup"));
    EXPECT_FALSE(tags().contains("bk"));
    // Compared byte for byte, so an export of the emptied domain over the good copy would show.
    EXPECT_EQ(contents(backup()), kept);
    EXPECT_EQ(dock.mode(), Mode::minimal) << "the switch goes on";
    EXPECT_EQ(last.message, "Minimal mode active");

    ASSERT_TRUE(QFile::remove(backup()));
    // The switch before has started a new Dock, so it has to be stopped and the domain emptied
    // once more.
    emptyDomain();
    ActivityLog::resetMemory();
    last = await(dock.switchToMinimal());
    EXPECT_TRUE(logged("  ⚠️  plist empty — NO backup! DANGER"));
    // With nothing worth saving no file is made, so a later switch back finds no backup instead of
    // an empty one.
    EXPECT_FALSE(QFile::exists(backup()));
}

TEST_F(DockOps, ToNormalWithoutAUsableBackupRemovesTheFlag)
{
    const QString dropFlag = echoOf(
        "defaults delete com.apple.dock static-only 2>/dev/null; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; "
        "true");
    // The second file holds one byte, so it passes the test -s check, which asks just for a size
    // above zero, and then fails on its tile count of 0. That is why its steps include the count
    // and the first case's do not.
    const struct {
        const char* setup;
        QStringList tags;
        const char* toast;
    } cases[] = {
        {"rm -f ~/dock_settings_backup.plist", {"chk-bk", "fl", "fl-up"}, "No backup — flag removed"},
        {"printf 'x' > ~/dock_settings_backup.plist",
         {"chk-bk", "cnt-bk-f", "fl2", "fl-up"},
         "Backup empty — try Reset"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(test::bash(c.setup).ok());
        ASSERT_TRUE(home.write("static-only", "-bool", "true"));
        // Minimal is set up by hand, in the domain, the state and the animation, because a real
        // switch would make a backup.
        dock.setMode(Mode::minimal);
        dock.switchAnimation().setValue(1.0);
        // Removed so that the "normal" found below was stored by this run and not by the case
        // before.
        prefs->values.remove("mode");
        ActivityLog::resetMemory();
        last = await(dock.switchToNormal());
        EXPECT_EQ(tags(), c.tags) << c.toast;
        // The removal is the last step but one in both cases, under the tag fl or fl2, and is
        // followed by the wait fl-up.
        EXPECT_EQ(commandOf(c.tags.at(c.tags.size() - 2)), dropFlag);
        EXPECT_EQ(dock.mode(), Mode::normal);
        EXPECT_EQ(last.message, c.toast);
        // Reported as failed although the mode is normal again, since the user's settings were not
        // brought back.
        EXPECT_TRUE(last.failed());
        EXPECT_FALSE(gate.busy());
        EXPECT_FALSE(dock.stabilizing());
        // No restore took place, so the next switch to Minimal must not take the backup for a
        // recent one.
        EXPECT_FALSE(dock.lastRestore().isValid());
        EXPECT_EQ(prefs->values.value("mode"), "normal");
        EXPECT_EQ(home.read("static-only"), std::nullopt);
        EXPECT_FALSE(logged("  ✅ NORMAL"));
    }
    EXPECT_FALSE(dockWith(false).isEmpty());
    // Gives the switch animation time to run to its end before its value is read.
    spin(600ms);
    EXPECT_EQ(dock.switchAnimation().value(), 0.0);
}

TEST_F(DockOps, ResetRemovesTheBackupAndStaysBusyThroughItsSync)
{
    // A backup, a changed size and the flag are put in place first, so that each has something to
    // lose in the reset.
    takeBackupByHand();
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    ASSERT_TRUE(home.write("static-only", "-bool", "true"));
    await(dock.sync());
    ASSERT_EQ(dock.settings().size, 64.0);
    ASSERT_EQ(dock.mode(), Mode::minimal);

    bool busyInSync = false;
    // The line that starts with "  mode:" comes at the end of the sync, so the gate is looked at
    // while the sync is part of the reset.
    const auto watch = QObject::connect(ActivityLog::notifier(), &LogSignals::changed, [&] {
        if (!ActivityLog::lines().isEmpty() && message(ActivityLog::lines().last()).startsWith("  mode:"))
            busyInSync = gate.busy();
    });
    // The reset asks before it runs, so the answer has to be queued beforehand.
    dialogs.confirmAnswers = {true};
    ActivityLog::resetMemory();
    last = await(dock.factoryReset());
    QObject::disconnect(watch);

    EXPECT_EQ(tags(), QStringList({"rst", "rst-up", "rm-bk"}) + syncTags());
    // Deleting a domain that does not exist fails, so a failed delete is followed by a read: if
    // that fails too, the domain is gone and the step counts as done. If the domain can still be
    // read, the step fails. The result is kept in s past the kill.
    EXPECT_EQ(commandOf("rst"), echoOf("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; { defaults delete "
                                       "com.apple.dock 2>/dev/null || ! defaults read com.apple.dock > /dev/null 2>&1; "
                                       "}; s=$?; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; exit $s"));
    EXPECT_EQ(commandOf("rm-bk"), "rm -f ~/dock_settings_backup.plist");
    EXPECT_TRUE(logged("  ✅ RESET"));
    EXPECT_EQ(message(ActivityLog::lines().first()), "  CMD[rst]: " + commandOf("rst")) << "a reset has no header line";
    EXPECT_TRUE(busyInSync);
    EXPECT_FALSE(gate.busy());
    EXPECT_EQ(dock.mode(), Mode::normal);
    EXPECT_EQ(dock.settings().size, 48.0);
    EXPECT_EQ(last.message, "Dock reset to defaults");
    EXPECT_FALSE(last.failed());
    EXPECT_FALSE(dock.stabilizing());
    EXPECT_FALSE(QFile::exists(backup()));
    EXPECT_EQ(prefs->values.value("mode"), "normal");
    EXPECT_EQ(shownApps(dockWith(false)).size(), 12);

    // With the backup removed, a switch to Normal has nothing to restore and takes the short way.
    last = await(dock.switchToNormal());
    EXPECT_EQ(last.message, "No backup — flag removed");
}

TEST_F(DockOps, AFailingPreferenceStoreFailsTheOperationAndTurnsTheSwitchBack)
{
    // From here on the store fails, so each of the three operations below must end with a failure
    // and free the gate.
    prefs->failing = true;
    last = await(dock.switchToMinimal());
    EXPECT_FALSE(loggedStartingWith("  ❌ toMin: ").isEmpty());
    EXPECT_FALSE(logged("  ✅ MINIMAL"));
    EXPECT_EQ(last.message, "Switch failed");
    EXPECT_TRUE(last.failed());
    // The state goes back to the mode from before the switch, and the animation follows it.
    EXPECT_EQ(dock.mode(), Mode::normal);
    EXPECT_FALSE(gate.busy());
    EXPECT_FALSE(dock.stabilizing());
    spin(600ms);
    EXPECT_EQ(dock.switchAnimation().value(), 0.0);

    dock.setMode(Mode::minimal);
    dock.switchAnimation().setValue(1.0);
    // Without a backup the switch takes its shortest way to the point where the mode is stored.
    ASSERT_TRUE(test::bash("rm -f ~/dock_settings_backup.plist").ok());
    ActivityLog::resetMemory();
    last = await(dock.switchToNormal());
    EXPECT_FALSE(loggedStartingWith("  ❌ toNrm: ").isEmpty());
    EXPECT_EQ(last.message, "Switch failed");
    // Turned back to Minimal, the mode set by hand above, which shows that the way back depends on
    // the starting mode and is not fixed to Normal.
    EXPECT_EQ(dock.mode(), Mode::minimal);
    EXPECT_FALSE(gate.busy());
    spin(600ms);
    EXPECT_EQ(dock.switchAnimation().value(), 1.0);

    dialogs.confirmAnswers = {true};
    ActivityLog::resetMemory();
    last = await(dock.factoryReset());
    EXPECT_EQ(last.message, "Reset failed");
    EXPECT_TRUE(last.failed());
    EXPECT_FALSE(gate.busy());
    EXPECT_FALSE(tags().contains("static")) << "no sync after a failed reset";
    EXPECT_FALSE(loggedStartingWith("  ❌ reset: ").isEmpty());
}

TEST_F(DockOps, SpacerAddsOneTile)
{
    const int before = await(countLaunchTiles());
    last = await(dock.addSpacer());
    // The Dock is stopped while the tile is appended, so it cannot save its own list over the new
    // one, and then killed to start again from the domain. The outer single quotes pass the
    // dictionary to defaults as one argument with its double quotes intact.
    EXPECT_EQ(commandOf("spc"), echoOf("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; defaults write "
                                       "com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'; "
                                       "s=$?; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; exit $s"));
    EXPECT_EQ(last.message, "Spacer added");
    EXPECT_FALSE(last.failed());
    EXPECT_EQ(await(countLaunchTiles()), before + 1);
}

// The operations go on without the state: commands still run and log, nothing touches the dead object.
TEST_F(DockOps, DestroyingTheStateMidOperation)
{
    // Made with new so that the test decides when it dies. The gate belongs to the fixture and
    // outlives each of these objects.
    auto* gone = new DockController(gate);
    auto toMin = gone->switchToMinimal();
    // Lets the switch get under way, so that the object dies between its steps and not before the
    // first.
    spin(50ms);
    delete gone;
    // The task must stay usable after its controller is gone and still run to its end.
    await(std::move(toMin));
    EXPECT_TRUE(logged("  ✅ MINIMAL"));

    gone = new DockController(gate);
    // The switch above left a backup, so this one goes through the full restore and not the short
    // way.
    auto toNrm = gone->switchToNormal();
    spin(300ms);
    delete gone;
    await(std::move(toNrm));
    EXPECT_TRUE(logged("  ✅ NORMAL"));

    gone = new DockController(gate);
    auto sync = gone->sync();
    delete gone;
    // Emptied after the object has died, so the mode line found below was logged without it.
    ActivityLog::resetMemory();
    await(std::move(sync));
    EXPECT_TRUE(logged("  mode:NRM apps:12"));

    // Each on its own: a write made while the spacer runs would wait for it, and go with the object.
    gone = new DockController(gate);
    auto spacer = gone->addSpacer();
    delete gone;
    await(std::move(spacer));
    // The wait comes after the tile was added, so this line shows that the operation carried on
    // past its first command.
    EXPECT_TRUE(logged("  CMD[spc-up]: " + waitForDockCommand()));
    // The gate has to be freed by the operation itself, as the controller that started it no
    // longer exists.
    EXPECT_FALSE(gate.busy());
    gone = new DockController(gate);
    auto writer = gone->writeSetting(dockKey(DockSetting::magnification), true);
    delete gone;
    await(std::move(writer));
    EXPECT_EQ(home.read("magnification"), "1");
}

// What was changed while Minimal is not in the backup: after the restore the screen shows the Dock it
// brought back, and a preset saved next would describe that Dock.
TEST_F(DockOps, ToNormalShowsTheSettingsTheRestoredDockHas)
{
    await(dock.sync());
    last = await(dock.switchToMinimal());
    await(dock.writeSetting(dockKey(DockSetting::magnification), true));
    // The state is set first and the write sent after it, as the size writer does not change the
    // state.
    dock.setSetting(dockKey(DockSetting::size), 30);
    await(dock.writeSetting(dockKey(DockSetting::size), 30));
    // Makes sure the change reached the domain; otherwise the default size after the restore would
    // show nothing.
    ASSERT_EQ(home.read("tilesize"), "30");

    ActivityLog::resetMemory();
    last = await(dock.switchToNormal());
    EXPECT_EQ(dock.mode(), Mode::normal);
    EXPECT_FALSE(dock.settings().magnification);
    EXPECT_EQ(dock.settings().size, 48.0);
    // A second controller that has read the Dock afresh tells what the Dock now holds, whatever
    // the first one may have kept in memory.
    DockController fresh(gate);
    await(fresh.sync());
    EXPECT_EQ(dock.snapshotTweaks(), fresh.snapshotTweaks());
    EXPECT_EQ(dock.switchAnimation().value(), 0.0);
}

// A sync reports the Dock as its reads found it; whatever an operation changed since they began is newer.
TEST_F(DockOps, ASyncNeverUndoesWhatChangedWhileItRead)
{
    {
        SCOPED_TRACE("a switch and a write that land while the reads wait");
        // Holds back reads alone for as long as the object lives, so the sync is still waiting
        // while the switch and the write finish.
        const test::SlowDefaults slowReads(QStringLiteral("read"), 2500ms);
        auto sync = dock.sync();
        last = await(dock.switchToMinimal());
        // The reads may have found this key unset, but the write is newer and its value must stay.
        await(dock.writeSetting(dockKey(DockSetting::showHidden), true));
        // Awaited last, so the sync has its results in hand when the state already holds the newer
        // changes.
        await(std::move(sync));
        EXPECT_EQ(dock.mode(), Mode::minimal);
        EXPECT_TRUE(dock.settings().showHidden);
        EXPECT_TRUE(eventually([&] { return dock.switchAnimation().value() == 1.0; }))
            << dock.switchAnimation().value();
    }
    {
        SCOPED_TRACE("a write started before the sync that lands after its reads");
        const test::SlowDefaults slowWrites(QStringLiteral("write"), 2500ms);
        auto write = dock.writeSetting(dockKey(DockSetting::magnification), true);
        await(dock.sync());
        // The domain did not hold the new value when the sync read it, so taking that reading
        // would have turned the switch off on the screen.
        EXPECT_TRUE(dock.settings().magnification);
        await(std::move(write));
        EXPECT_EQ(home.read("magnification"), "1");
    }
    // A sync that begins after every change has landed takes what it reads.
    ASSERT_TRUE(home.write("magnification", "-bool", "false"));
    ASSERT_TRUE(home.write("showhidden", "-bool", "false"));
    await(dock.sync());
    EXPECT_FALSE(dock.settings().magnification);
    EXPECT_FALSE(dock.settings().showHidden);
    // The flag from the first part is still set in the domain, so the sync reads Minimal again.
    EXPECT_EQ(dock.mode(), Mode::minimal);
}

// While an operation runs nothing is written to the Dock: the screen keeps the new values, and each
// is written once, the last one only, when the operation ends.
TEST_F(DockOps, WritesMadeWhileBusyWaitForTheOperationToEnd)
{
    // Moved off its default, so that the reset below can be seen to take effect on the screen at
    // once.
    dock.setSetting(dockKey(DockSetting::ahDelay), 0.5);
    // Makes the gate busy without running an operation, so the test decides when the writes may
    // go.
    gate.setOutsideOperation(true);
    dock.setSetting(dockKey(DockSetting::size), 40);
    await(dock.writeSetting(dockKey(DockSetting::size), 40));
    dock.setSetting(dockKey(DockSetting::size), 44);
    // Two writes of one key: 40 is dropped and 44 is sent, once. Awaiting a held write does not
    // wait for the gate, or the test would hang here.
    await(dock.writeSetting(dockKey(DockSetting::size), 44));
    await(dock.writeSetting(dockKey(DockSetting::magnification), true));
    last = await(dock.resetSetting(dockKey(DockSetting::ahDelay)));
    // Gives a write that was not held back the time to show up in the log.
    spin(300ms);
    EXPECT_TRUE(commands().isEmpty()) << ActivityLog::lines().join('\n').toStdString();
    EXPECT_EQ(dock.settings().size, 44.0);
    EXPECT_TRUE(dock.settings().magnification);
    EXPECT_EQ(dock.settings().ahDelay, 0.2);

    // Each write waits for the Dock it restarted under a tag of its own.
    const auto writeTags = [] { return tags().filter(QRegularExpression(QStringLiteral("^(?!.*-up$)"))); };
    // Connected before the gate opens, so that no signal can be missed.
    QSignalSpy held(&dock, &DockController::heldWriteFinished);
    gate.setOutsideOperation(false);
    // One after another, each waiting for its Dock: on a Mac that keeps the Dock down after a quit, each also
    // waits out the kickstart.
    ASSERT_TRUE(eventually([&] { return writeTags().size() == 3; }, 60s)) << tags().join(' ').toStdString();
    EXPECT_EQ(commandOf("sz"), "defaults write com.apple.dock tilesize -int 44 && killall Dock");
    EXPECT_EQ(commandOf("mag"), "defaults write com.apple.dock magnification -bool true && killall Dock");
    EXPECT_EQ(commandOf("rAHD"), "defaults delete com.apple.dock autohide-delay && killall Dock");
    // The held reset's message reaches the window once it has run.
    ASSERT_TRUE(eventually([&] { return held.count() == 1; }, 60s));
    // The first signal is the reset's, though two writes were held as well: those have no message
    // to show.
    EXPECT_EQ(held.at(0).at(0).value<Outcome>().message, "Delay reset");
    EXPECT_EQ(home.read("tilesize"), "44");
    EXPECT_EQ(home.read("magnification"), "1");
    spin(300ms);
    EXPECT_EQ(writeTags().size(), 3) << "each held write runs once";
    // Two waits under w-up for the writes and one under r-up for the reset.
    EXPECT_EQ(tags().count(QStringLiteral("w-up")) + tags().count(QStringLiteral("r-up")), 3);
}
