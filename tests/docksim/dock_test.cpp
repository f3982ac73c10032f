// The Dock process and its supervisor: factory Dock, restarts, frozen Docks, what the Dock shows,
// the write-back of its tiles, the relaunch profiles and launchctl.

#include "tests/docksim/docksimtest.h"
#include "tests/support/docksimhome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using baylo::test::bash;
using baylo::test::BashRun;
using baylo::test::DockSimHome;
using docksim::test::eventually;
using docksim::test::restartPrefs;
using docksim::test::ScopedEnv;

namespace {

// The factory test expects none of these keys in a freshly written domain, although the Dock's
// state still reports values for several of them, such as tilesize 48, from its own defaults.
const QStringList sixteenKeys = {"static-only",
                                 "showhidden",
                                 "autohide",
                                 "autohide-time-modifier",
                                 "mineffect",
                                 "orientation",
                                 "show-recents",
                                 "show-process-indicators",
                                 "minimize-to-application",
                                 "tilesize",
                                 "magnification",
                                 "largesize",
                                 "autohide-delay",
                                 "scroll-to-open",
                                 "enable-spring-load-actions-on-all-items",
                                 "expose-group-apps"};

// Keeps the order of the tiles in the state. With no section it takes every tile, Finder included.
// A tile without a string label is listed by its type, so a spacer still counts and the size of
// the list equals the number of tiles.
QStringList labels(const QJsonObject& state, const QString& section = QString())
{
    QStringList out;
    for (const QJsonValue& t : state.value("tiles").toArray())
        if (section.isEmpty() || t["section"].toString() == section)
            out << (t["label"].isString() ? t["label"].toString() : t["type"].toString());
    return out;
}

// Reads the one-letter state that Linux reports for a process, such as T for stopped. The result
// is 0 when the stat file cannot be opened, which the tests take to mean that the process is gone.
// A process that has ended but is not yet reaped still has its file and gives Z, not 0.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the search runs from the end. In "42 (Dock) T 1" the last parenthesis is at index 8 and
    // the state letter at index 10.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

// Runs a line that ends in killall Dock with this HOME's Dock running; whether it did its work.
bool runRestartingLine(const DockSimHome& home, const QString& line)
{
    // The pid has to be taken before the line runs, because killallMissedKilledDock judges a
    // failed run by the Dock that was there beforehand.
    const qint64 before = home.waitForDock();
    const BashRun run = bash(line);
    // The expectation records the error output of the line, and the return value repeats the same
    // test so that a caller can stop with ASSERT_TRUE.
    EXPECT_TRUE(run.ok() || DockSimHome::killallMissedKilledDock(run, before)) << run.err.toStdString();
    return run.ok() || DockSimHome::killallMissedKilledDock(run, before);
}

} // namespace

TEST(Dock, WritesTheFactoryDockWhenTheDomainIsAbsent)
{
    DockSimHome home;
    const QJsonObject state = home.state();
    // "ok" when another run's killall restarted this Dock since it wrote the factory domain.
    EXPECT_EQ(state["domain"].toString(), "factory");
    // The preferences daemon writes the new domain a moment later.
    EXPECT_TRUE(eventually([&] { return QFile::exists(home.preferencesFile()); }));

    // The apps alone hold twelve tiles. The whole file holds thirteen, because the Downloads stack
    // in persistent-others has a tile-type too.
    EXPECT_EQ(bash("defaults read com.apple.dock persistent-apps | grep -c tile-type").out, "12\n");
    EXPECT_EQ(bash("plutil -p ~/Library/Preferences/com.apple.dock.plist | grep -c tile-type").out, "13\n");
    const QString apps = bash("defaults read com.apple.dock persistent-apps").out;
    EXPECT_EQ(apps.count("GUID = "), 12);
    EXPECT_EQ(apps.count("\"tile-data\" =         {"), 12);
    EXPECT_TRUE(apps.contains("\"file-label\" = Safari;"));
    const QString others = bash("defaults read com.apple.dock persistent-others").out;
    EXPECT_TRUE(others.contains("\"file-label\" = Downloads;"));
    EXPECT_TRUE(others.contains("\"tile-type\" = \"directory-tile\";"));
    for (const QString& key : sixteenKeys)
        EXPECT_FALSE(home.read(key).has_value()) << key.toStdString();

    // What it shows: Finder, the twelve apps, the Downloads stack, with its own defaults.
    EXPECT_EQ(labels(state, "apps").size(), 12);
    EXPECT_EQ(labels(state).first(), "Finder");
    EXPECT_EQ(labels(state, "others"), QStringList{"Downloads"});
    const QJsonObject settings = state["settings"].toObject();
    EXPECT_EQ(settings.keys().size(), 41);
    EXPECT_EQ(settings["wvous-br-corner"].toInt(), 14);
    EXPECT_EQ(settings["mru-spaces"].toBool(), true);
    EXPECT_EQ(settings["contents-immutable"].toBool(), false);
    EXPECT_EQ(settings["tilesize"].toInt(), 48);
    EXPECT_EQ(settings["largesize"].toInt(), 128);
    EXPECT_DOUBLE_EQ(settings["autohide-delay"].toDouble(), 0.2);
    EXPECT_EQ(settings["show-recents"].toBool(), true);
    EXPECT_EQ(settings["mineffect"].toString(), "genie");
    EXPECT_FALSE(state["staticOnly"].toBool());

    // A Dock that finds the domain leaves it alone.
    const qint64 pid = home.waitForDock();
    ASSERT_NE(pid, 0);
    // The bytes are taken while the first Dock still runs and compared after its replacement has
    // started, so even a rewrite with equal values in another layout would show.
    const QByteArray before = [&] {
        QFile f(home.preferencesFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ::kill(pid_t(pid), SIGKILL);
    // A new pid has to be seen before the state is read, or the state could still be that of the
    // killed Dock.
    ASSERT_NE(home.waitForNewDock(pid), 0);
    EXPECT_EQ(home.state()["domain"].toString(), "ok");
    QFile after(home.preferencesFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(Dock, ComesBackAfterKillallAndReadsTheNewValues)
{
    DockSimHome home;
    // Noted before the restart, so that waitForNewDock can tell the replacement from the Dock that
    // is about to end.
    const qint64 first = home.dockPid();
    ASSERT_TRUE(runRestartingLine(home, "defaults write com.apple.dock tilesize -int 64 && "
                                        "defaults write com.apple.dock orientation -string left && killall Dock"));
    const qint64 second = home.waitForNewDock(first);
    ASSERT_NE(second, 0);
    const QJsonObject settings = home.state()["settings"].toObject();
    EXPECT_EQ(settings["tilesize"].toInt(), 64);
    EXPECT_EQ(settings["orientation"].toString(), "left");
    const qint64 now = home.waitForDock();
    // Another run's killall may end this Dock between the two calls. A pid missing from the pgrep
    // output is therefore accepted if it no longer belongs to a Dock.
    EXPECT_TRUE(bash("pgrep -x Dock").out.split('\n').contains(QString::number(now)) || !DockSimHome::isDock(now));

    // Values the Dock cannot use fall back to its own.
    ASSERT_EQ(bash("defaults write com.apple.dock mineffect -string wobble && "
                   "defaults write com.apple.dock largesize -string huge; kill -9 " +
                   QString::number(second) + " 2>/dev/null; true")
                  .exitCode,
              0);
    ASSERT_NE(home.waitForNewDock(second), 0);
    EXPECT_EQ(home.state()["settings"].toObject()["mineffect"].toString(), "genie");
    EXPECT_EQ(home.state()["settings"].toObject()["largesize"].toInt(), 128);
}

TEST(Dock, StoppedDockIsLeftAloneUntilItIsKilled)
{
    DockSimHome home;
    // Another run's `kill -9 $(pgrep -x Dock)` could end the frozen Dock early; then try again.
    bool checked = false;
    // An attempt counts only if the Dock stayed frozen through the whole watch. One that is cut
    // short goes round again, at most three times in all, and the test fails at the end if no
    // attempt was completed.
    for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
        const qint64 pid = home.waitForDock();
        ASSERT_NE(pid, 0);
        if (::kill(pid_t(pid), SIGSTOP) != 0)
            continue;
        // SIGSTOP takes effect a moment after kill returns. This waits up to about a second (100
        // times 10 ms) for state T and gives up early when the process is gone.
        for (int i = 0; i < 100 && processState(pid) != 'T' && processState(pid) != 0; ++i)
            QThread::msleep(10);
        bool stayedAlone = true;
        // Watches for about a second, 40 times 25 ms, and remembers in stayedAlone if the home
        // ever names another Dock while this one is still stopped.
        for (int i = 0; i < 40 && processState(pid) == 'T'; ++i) {
            stayedAlone = stayedAlone && home.dockPid() == pid;
            QThread::msleep(25);
        }
        // A Dock that was ended during the watch may rightly have been replaced, so whatever
        // stayedAlone says is dropped with this attempt.
        if (processState(pid) != 'T')
            continue;
        checked = true;
        EXPECT_TRUE(stayedAlone) << "a second Dock was started beside the frozen one";
        EXPECT_TRUE(bash("docksim status").out.contains(QStringLiteral("Dock %1 stopped").arg(pid)));
        ::kill(pid_t(pid), SIGKILL);
        // SIGKILL also ends a stopped process, without a SIGCONT first, and only then is a
        // replacement expected.
        EXPECT_NE(home.waitForNewDock(pid), 0);
    }
    EXPECT_TRUE(checked);
}

TEST(Dock, StaticOnlyShowsOnlyTheRunningApps)
{
    DockSimHome home;
    // Safari is among the twelve factory apps while the Editor is not, so in Normal mode only the
    // Editor appears in the running section.
    ASSERT_TRUE(home.setRunningApps({"com.apple.Safari", "com.example.Editor"}));
    // Normal mode: every pinned app, plus the running app that is not pinned.
    QJsonObject state = home.state();
    EXPECT_EQ(labels(state, "apps").size(), 12);
    EXPECT_EQ(labels(state, "running"), QStringList{"Editor"});

    const qint64 pid = home.dockPid();
    ASSERT_TRUE(runRestartingLine(home, "defaults write com.apple.dock static-only -bool true && killall Dock"));
    ASSERT_NE(home.waitForNewDock(pid), 0);
    state = home.state();
    EXPECT_TRUE(state["staticOnly"].toBool());
    EXPECT_TRUE(state["settings"].toObject()["static-only"].toBool());
    // The eleven pinned apps that are not running disappear, and the two running ones follow
    // Finder in the order they were given. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(labels(state), (QStringList{"Finder", "Safari", "Editor"}));

    // The running apps change while the Dock runs.
    ASSERT_TRUE(home.setRunningApps({"com.apple.Music"}));
    // No restart comes between the two calls, so the same Dock has to pick up the new list by
    // itself.
    EXPECT_EQ(labels(home.state()), (QStringList{"Finder", "Music"}));
    ASSERT_TRUE(home.setRunningApps({}));
    EXPECT_EQ(labels(home.state()), QStringList{"Finder"});

    // Back to Normal: the pinned apps return; the domain kept them all along.
    const qint64 minimal = home.dockPid();
    ASSERT_TRUE(runRestartingLine(home, "defaults delete com.apple.dock static-only && killall Dock"));
    ASSERT_NE(home.waitForNewDock(minimal), 0);
    EXPECT_EQ(labels(home.state(), "apps").size(), 12);
}

TEST(Dock, ReplacesADomainItCannotUseWithTheFactoryDock)
{
    // Without the write-back, so that only the start of a new Dock changes the tiles.
    const ScopedEnv noWriteBack("DOCKSIM_WRITEBACK_MS", "off");
    // Constructed after noWriteBack, so the setting is in place before this home starts anything.
    // Locals are destroyed in reverse order, so it also outlives the home.
    DockSimHome home;
    struct Case {
        const char* name;
        QString change;  // run with the daemon holding the domain
        QByteArray file; // or else written to the file for a new daemon
        // True means the new Dock must throw the domain away, which leaves twelve apps and no
        // tilesize. False means it must keep the single spacer and the tilesize of 30.
        bool reset;
    };
    // The first case is the control: its shell command true changes nothing. The string case shows
    // that the type of the version counts and not just its text, as a string "1" leads to a reset.
    const Case cases[] = {
        {"version 1 is kept", "true", {}, false},
        {"no version", "defaults delete com.apple.dock version", {}, true},
        {"version 2", "defaults write com.apple.dock version -int 2", {}, true},
        {"version as a string", "defaults write com.apple.dock version -string 1", {}, true},
        {"a damaged file", {}, "bplist00 this file was cut short", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts every case on the same usable domain of version 1, tilesize 30 and one spacer, so
        // that the factory domain left by the case before cannot pass for a new reset.
        ASSERT_EQ(
            bash("defaults write com.apple.dock version -int 1 && defaults write com.apple.dock tilesize -int 30 && "
                 "defaults write com.apple.dock persistent-apps -array '{\"tile-type\"=\"spacer-tile\";}'")
                .exitCode,
            0);
        if (c.file.isEmpty()) {
            ASSERT_EQ(bash(c.change).exitCode, 0);
        } else {
            // A daemon that still held the domain would answer from what it knows and not from the
            // damaged file, so it is restarted before the file is replaced.
            ASSERT_TRUE(restartPrefs());
            QFile f(home.preferencesFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file object is closed at the end of this block, which flushes the bytes to disk
            // before the Dock is killed below.
            f.write(c.file);
        }
        const qint64 pid = home.waitForDock();
        ASSERT_NE(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_NE(home.waitForNewDock(pid), 0);
        const QJsonObject state = home.state();
        EXPECT_EQ(state["domain"].toString(), c.reset ? "factory" : "ok");
        EXPECT_EQ(labels(state, "apps").size(), c.reset ? 12 : 1);
        // The tilesize of 30 acts as a marker: the factory domain holds no such key, so it
        // survives only where the domain was kept.
        EXPECT_EQ(home.read("tilesize").has_value(), !c.reset);
        // Holds for both outcomes, since the kept domain and the factory domain both have version
        // 1.
        EXPECT_EQ(home.read("version"), std::optional<QString>("1"));
        EXPECT_EQ(bash("defaults read com.apple.dock persistent-apps | grep -c tile-type").out,
                  c.reset ? "12\n" : "1\n");
    }
    // The reset reaches the file too.
    EXPECT_TRUE(
        eventually([&] { return bash("plutil -p " + home.preferencesFile() + " | grep -c tile-type").out == "13\n"; }));
}

TEST(Dock, WritesItsTilesBackWhenTheyChangeBehindItsBack)
{
    // Wait leaves the Dock running until it has written back. The other two end it first, either
    // frozen before the change or killed straight after it.
    enum class Then { Wait, FreezeThenKill, Kill };
    struct Case {
        const char* name;
        QByteArray delay;
        Then then;
        bool writesBack;
    };
    // The delay of 60000 ms is far longer than the step from the change to the kill, so that Dock
    // ends with its write-back still pending. The empty string selects the default delay.
    const Case cases[] = {
        {"a running Dock after the default delay", "", Then::Wait, true},
        {"a running Dock at once", "0", Then::Wait, true},
        {"a stopped Dock writes nothing", "", Then::FreezeThenKill, false},
        {"a Dock killed before the delay writes nothing", "60000", Then::Kill, false},
        {"no write-back when it is off", "off", Then::Kill, false},
    };
    const QString tileCount = QStringLiteral("defaults read com.apple.dock persistent-apps | grep -c tile-type");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before its home, so that the Dock of this case starts with
        // this delay.
        const ScopedEnv delay("DOCKSIM_WRITEBACK_MS", c.delay);
        DockSimHome home;
        const qint64 pid = home.waitForDock();
        ASSERT_NE(pid, 0);
        if (c.then == Then::FreezeThenKill) {
            ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
            // The change may only be written once the Dock has really stopped, as a Dock still
            // running for a moment could notice it.
            ASSERT_TRUE(eventually([&] { return processState(pid) == 'T'; }));
        }
        ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 30 && defaults write com.apple.dock "
                       "persistent-apps -array '{\"tile-type\"=\"spacer-tile\";}'")
                      .exitCode,
                  0);
        if (c.then == Then::Wait) {
            // Its own twelve apps come back; the setting written beside them stays.
            EXPECT_TRUE(eventually([&] { return bash(tileCount).out == "12\n"; }));
            EXPECT_EQ(home.read("tilesize"), std::optional<QString>("30"));
            // The unchanged pid shows that the running Dock restored its tiles, and that they did
            // not come from a restart.
            EXPECT_EQ(home.dockPid(), pid);
            continue;
        }
        ::kill(pid_t(pid), SIGKILL);
        // Once the new Dock is up the old one can no longer write, so a count of one spacer is
        // final and needs no further waiting.
        ASSERT_NE(home.waitForNewDock(pid), 0);
        // The next Dock starts from the changed domain, so nothing was written back.
        EXPECT_EQ(bash(tileCount).out, "1\n");
        EXPECT_EQ(labels(home.state(), "apps").size(), 1);
    }
}

TEST(Supervisor, TheRelaunchProfileDecidesWhetherTheDockComesBack)
{
    struct Case {
        const char* profile;
        const char* signal;
        bool comesBack;
    };
    // Under crash-only, TERM counts as an ordinary end and leaves the Dock down, while KILL and
    // SEGV count as crashes and bring it back. The other two profiles treat the signals tested
    // alike.
    const Case cases[] = {
        {"always", "TERM", true},     {"always", "KILL", true},     {"crash-only", "TERM", false},
        {"crash-only", "KILL", true}, {"crash-only", "SEGV", true}, {"never", "KILL", false},
        {"never", "TERM", false},
    };
    // The user id is left for the shell to fill in, so the text must reach bash unquoted by single
    // quotes.
    const QString service = QStringLiteral("gui/$(id -u)/com.apple.Dock.agent");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.signal);
        const ScopedEnv relaunch("DOCKSIM_RELAUNCH", c.profile);
        DockSimHome home;
        const qint64 pid = home.waitForDock();
        ASSERT_NE(pid, 0);
        ASSERT_EQ(bash(QStringLiteral("killall -%1 Dock").arg(c.signal)).exitCode, 0);
        // Profiles that restart the Dock are done here. The rest of the loop body needs a Dock
        // that stays down.
        if (c.comesBack) {
            EXPECT_NE(home.waitForNewDock(pid), 0);
            continue;
        }
        EXPECT_TRUE(eventually([] { return bash("docksim status").out.contains("Dock not running"); }));
        EXPECT_EQ(bash("pgrep -x Dock").exitCode, 1);
        const BashRun down = bash("launchctl print " + service);
        EXPECT_TRUE(down.out.contains("\tstate = not running\n")) << down.out.toStdString();
        EXPECT_FALSE(down.out.contains("\tpid = "));
        // launchctl brings it back in every profile; -k replaces a running one.
        ASSERT_EQ(bash("launchctl kickstart " + service).exitCode, 0);
        // Read without waiting, so kickstart has to have the Dock running by the time it returns.
        const qint64 started = home.dockPid();
        EXPECT_NE(started, 0);
        const BashRun up = bash("launchctl print " + service);
        EXPECT_TRUE(up.out.contains("\tstate = running\n")) << up.out.toStdString();
        EXPECT_TRUE(up.out.contains(QStringLiteral("\tpid = %1\n").arg(started)));
        ASSERT_EQ(bash("launchctl kickstart -k " + service).exitCode, 0);
        EXPECT_NE(home.dockPid(), started);
        EXPECT_NE(home.dockPid(), 0);
    }
    DockSimHome home;
    // An unknown profile name makes docksim start fail with exit code 1, where the loop above used
    // only the three known ones.
    EXPECT_EQ(bash("DOCKSIM_RELAUNCH=sometimes docksim start").exitCode, 1);
    const BashRun other = bash("launchctl print gui/$(id -u)/com.apple.Finder");
    EXPECT_EQ(other.exitCode, 113);
    EXPECT_TRUE(other.err.startsWith("Could not find service \"com.apple.Finder\"")) << other.err.toStdString();
}

TEST(Supervisor, EachHomeHasItsOwnDockAndStopsOnlyIt)
{
    DockSimHome a;
    DockSimHome b;
    const qint64 dockA = a.dockPid();
    const qint64 dockB = b.dockPid();
    ASSERT_NE(dockA, 0);
    ASSERT_NE(dockB, 0);
    EXPECT_NE(dockA, dockB);

    ::kill(pid_t(dockA), SIGKILL);
    const qint64 newA = a.waitForNewDock(dockA);
    EXPECT_NE(newA, 0);
    EXPECT_NE(b.dockPid(), newA);

    // Setting HOME for the single command aims docksim at one home, which matters here because two
    // of them are alive at the same time.
    const auto statusOf = [](const DockSimHome& h) { return bash("HOME=" + h.path() + " docksim status"); };
    EXPECT_EQ(statusOf(a).exitCode, 0);
    EXPECT_EQ(bash("HOME=" + a.path() + " docksim stop").exitCode, 0);
    const BashRun stopped = statusOf(a);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.out.contains("not running"));
    // The letter is 0 only when the process has no stat file left, so a Dock that ended but was
    // not reaped would fail this too.
    EXPECT_EQ(processState(newA), 0) << "the stopped supervisor's Dock is still there";
    // The Dock of b has to outlive the stop of a, which shows that stop is bound to its home and
    // not to the process name.
    EXPECT_NE(b.waitForDock(), 0);
    EXPECT_EQ(statusOf(b).exitCode, 0);
    // Stopping twice and starting again are fine.
    EXPECT_EQ(bash("HOME=" + a.path() + " docksim stop").exitCode, 0);
    EXPECT_EQ(bash("HOME=" + a.path() + " docksim start").exitCode, 0);
    EXPECT_NE(a.waitForDock(), 0);
    EXPECT_EQ(bash("HOME=" + a.path() + " docksim start").exitCode, 0);
}

TEST(Supervisor, EndsWithItsOwnerProcess)
{
    DockSimHome home;
    QDir().mkpath(home.file("other"));
    const QString other = home.file("other");
    // The background sleep serves as the owner, and $! is its pid. The pid file is read while the
    // sleep should still be running, and the closing wait holds bash back until it has ended, so
    // the owner is already gone when this call returns. The path is quoted because it contains
    // spaces.
    const BashRun start = bash("sleep 1 & owner=$!; HOME=" + other +
                               " docksim start --owner $owner && "
                               "cat \"" +
                               other + "/Library/Application Support/docksim/dock.pid\"; wait");
    ASSERT_EQ(start.exitCode, 0) << start.err.toStdString();
    // The pid comes from cat and is therefore the last line, after anything docksim start may have
    // printed.
    const qint64 dock = start.out.split('\n', Qt::SkipEmptyParts).last().toLongLong();
    ASSERT_NE(dock, 0);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        // Both halves are needed: exit code 1 tells that docksim reports nothing running for that
        // home, and state 0 that the Dock process itself has gone.
        gone = bash("HOME=" + other + " docksim status").exitCode == 1 && processState(dock) == 0;
        QThread::msleep(20);
    }
    EXPECT_TRUE(gone);
}

TEST(Dock, KeepsEveryKindOfTileAndGivesEachTileAGuid)
{
    using docksim::test::everyKindOfTile;
    using docksim::test::importWhileStopped;
    // What the Dock shows of each tile after Finder: the fields given must match; a tile without a
    // label in the table must have none.
    const QList<QJsonObject> expected{
        {{"section", "apps"}, {"kind", "app"}, {"label", "Safari"}, {"guid", 4242}},
        {{"section", "apps"}, {"kind", "spacer"}, {"type", "spacer-tile"}},
        {{"section", "apps"}, {"kind", "small-spacer"}, {"type", "small-spacer-tile"}},
        {{"section", "apps"}, {"kind", "flex-spacer"}, {"type", "flex-spacer-tile"}},
        {{"section", "others"}, {"kind", "file"}, {"label", "Report"}},
        {{"section", "others"},
         {"kind", "folder"},
         {"label", "Projects"},
         {"display", "folder"},
         {"view", "grid"},
         {"sort", "date-modified"}},
        {{"section", "others"},
         {"kind", "folder"},
         {"label", "Downloads"},
         {"display", "stack"},
         {"view", "list"},
         {"sort", "kind"}},
        {{"section", "others"}, {"kind", "url"}, {"label", "Docs"}, {"url", "https://example.com/docs"}},
        {{"section", "others"}, {"kind", "url"}, {"label", "https://example.org/"}},
        {{"section", "others"}, {"kind", "file"}, {"label", "Gadget"}, {"type", "widget-tile"}},
        {{"section", "others"}, {"kind", "file"}, {"type", "file-tile"}},
        {{"section", "others"}, {"kind", "file"}, {"label", "Loose Notes.txt"}},
    };
    // The tiles that are dictionaries, and so get a GUID: all but the string.
    const QStringList dictTiles{":persistent-apps:0",   ":persistent-apps:1",   ":persistent-apps:2",
                                ":persistent-apps:3",   ":persistent-others:0", ":persistent-others:1",
                                ":persistent-others:2", ":persistent-others:3", ":persistent-others:4",
                                ":persistent-others:5", ":persistent-others:7"};
    // Plists are compared as the text plutil prints, so how the two files are encoded does not
    // matter.
    const auto printed = [](const QString& file) { return bash("plutil -p " + file).out; };

    struct Case {
        const char* name;
        QByteArray delay;
        bool writesBack;
    };
    const Case cases[] = {{"written back", "", true}, {"write-back off", "off", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv delay("DOCKSIM_WRITEBACK_MS", c.delay);
        DockSimHome home;
        ASSERT_NE(importWhileStopped(home, everyKindOfTile), 0);

        const QJsonArray tiles = home.state()["tiles"].toArray();
        // The Dock adds Finder in front of the tiles of the domain, so expected[i] is found at
        // tiles[i + 1] throughout this test.
        ASSERT_EQ(tiles.size(), expected.size() + 1);
        EXPECT_EQ(tiles[0]["label"].toString(), "Finder");
        QSet<qint64> guids;
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject shown = tiles[i + 1].toObject();
            for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
                EXPECT_EQ(shown[it.key()], it.value()) << it.key().toStdString();
            if (!expected[i].contains("label")) {
                EXPECT_FALSE(shown.contains("label"));
            }
            // Every tile but the string has a GUID in the Dock's own picture, each its own.
            EXPECT_EQ(shown["guid"].isDouble(), i != 10);
            // Index 10 is :persistent-others:6, after four apps and six others. That is the
            // string, which has no dictionary to hold a GUID.
            if (shown["guid"].isDouble()) {
                guids.insert(shown["guid"].toInteger());
            }
        }
        // A set drops duplicates, so its size reaches the number of dictionary tiles only if no
        // two of them share a GUID.
        EXPECT_EQ(guids.size(), dictTiles.size());

        const QString out = home.file("out.plist");
        if (c.writesBack) {
            // The export is taken only after every dictionary tile has its GUID in the domain,
            // since an earlier one could still be the plain import.
            ASSERT_TRUE(eventually([&] { return home.exported().count("<key>GUID</key>") == dictTiles.size(); }));
        }
        ASSERT_TRUE(bash("defaults export com.apple.dock " + out).ok());
        if (c.writesBack) {
            // The domain holds the Dock's own GUIDs; without the new ones it is the import, key for key.
            QString deletions;
            // Maps each path to its place in the state. Up to i = 9 the offset is 1 for Finder. At
            // i = 10, :persistent-others:7 is tiles[12], because the string at tiles[11] has no
            // entry in dictTiles.
            for (int i = 0; i < dictTiles.size(); ++i) {
                const QString guid = bash("/usr/libexec/PlistBuddy -c 'Print " + dictTiles[i] + ":GUID' " + out).out;
                EXPECT_EQ(guid.trimmed(), QString::number(tiles[i < 10 ? i + 1 : i + 2]["guid"].toInteger()))
                    << dictTiles[i].toStdString();
                // The first tile keeps its GUID, 4242, which belongs to the import. Deleting a key
                // inside a tile does not move the tiles, so the later paths stay valid.
                if (i > 0)
                    deletions += " -c 'Delete " + dictTiles[i] + ":GUID'";
            }
            ASSERT_TRUE(bash("/usr/libexec/PlistBuddy" + deletions + " " + out).ok());
        }
        // With write-back off nothing was deleted from the export, so this shows that the GUIDs
        // stayed in the Dock's own picture and the domain is still the import.
        EXPECT_EQ(printed(out), printed(home.file("imported.plist")));
    }
}

TEST(Dock, StartsAndWritesBackADockOfSixtyTilesAndAnEmptyOne)
{
    using docksim::test::domainWithApps;
    using docksim::test::importWhileStopped;
    const QString tileCount = QStringLiteral("defaults read com.apple.dock persistent-apps | grep -c tile-type");
    // Sixty tiles go far beyond the factory twelve. Zero checks that an empty list is kept as it
    // is and not filled with the factory apps.
    for (const int count : {60, 0}) {
        SCOPED_TRACE(count);
        DockSimHome home;
        ASSERT_NE(importWhileStopped(home, domainWithApps(count)), 0);
        const QJsonObject state = home.state();
        EXPECT_EQ(labels(state, "apps").size(), count);
        EXPECT_EQ(labels(state).size(), count + 1);
        if (count > 0) {
            EXPECT_EQ(labels(state, "apps").last(), QStringLiteral("App %1").arg(count - 1));
        }
        // With sixty tiles this waits for the write-back of the GUIDs. With none, the count is 0
        // from the start and the wait ends at once.
        ASSERT_TRUE(eventually([&] { return home.exported().count("<key>GUID</key>") == count; }));
        // Taken only after the GUIDs are in the domain. An earlier copy would lack them and never
        // match what the Dock restores below.
        const QByteArray written = home.tiles();

        // Changed behind its back, the Dock puts its own tiles back, GUIDs and all.
        ASSERT_EQ(
            bash("defaults write com.apple.dock persistent-apps -array '{\"tile-type\"=\"spacer-tile\";}'").exitCode,
            0);
        EXPECT_TRUE(eventually([&] { return home.tiles() == written; }));
        // For the empty Dock grep -c prints 0 but exits with 1, so only the output is compared.
        EXPECT_EQ(bash(tileCount).out, QStringLiteral("%1\n").arg(count));
    }
}
