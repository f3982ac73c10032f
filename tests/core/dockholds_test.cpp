// Every operation that changes the Dock's tiles, on Macs that differ in how soon the Dock writes its own
// tiles back and in which ends launchd restarts it after: the tiles survive byte for byte, a Dock runs
// after each step, and what the step says is true.
#include "app/core/appcore.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"
#include "tests/support/scripteddialogs.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <tuple>

using namespace baylo;
using baylo::test::await;

namespace {

const QString kCameBack = QStringLiteral("  ⚠️  Dock did not come back — started it again");

int loggedCount(const QString& text)
{
    int n = 0;
    for (const QString& line : ActivityLog::lines())
        n += line.mid(15) == text ? 1 : 0;
    return n;
}

// Set while the home's supervisor starts, which hands them to every Dock it runs.
class DockEnvironment {
public:
    DockEnvironment(const char* relaunch, const char* writeBack)
    {
        qputenv("DOCKSIM_RELAUNCH", relaunch);
        qputenv("DOCKSIM_WRITEBACK_MS", writeBack);
    }
    ~DockEnvironment()
    {
        qunsetenv("DOCKSIM_RELAUNCH");
        qunsetenv("DOCKSIM_WRITEBACK_MS");
    }
    DockEnvironment(const DockEnvironment&) = delete;
    DockEnvironment& operator=(const DockEnvironment&) = delete;
};

class DockRig {
public:
    DockRig(const char* relaunch, const char* writeBack)
        : env(relaunch, writeBack)
    {
        core.setDialogs(&dialogs);
    }

    // The tiles the running Dock shows, once a Dock runs.
    [[nodiscard]] QJsonArray shown() const
    {
        if (home.waitForDock() == 0)
            return {};
        // Without the ids the Dock gives tiles that come without one, anew as each Dock starts.
        QJsonArray tiles = home.state().value(QStringLiteral("tiles")).toArray();
        for (auto tile : tiles) {
            QJsonObject t = tile.toObject();
            t.remove(QStringLiteral("guid"));
            tile = t;
        }
        return tiles;
    }

    DockEnvironment env;
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    AppCore core;
};

using Profile = std::tuple<const char*, const char*>; // relaunch profile, write-back delay

class DockHolds : public ::testing::TestWithParam<Profile> {
protected:
    DockRig rig{std::get<0>(GetParam()), std::get<1>(GetParam())};
    DockController& dock = rig.core.dock();
};

} // namespace

TEST_P(DockHolds, TilesSurviveEveryOperationAndTheDockRunsAfterEach)
{
    const QByteArray factoryTiles = rig.home.tiles();
    const QJsonArray factoryShown = rig.shown();
    ASSERT_FALSE(factoryTiles.isEmpty());
    ASSERT_FALSE(factoryShown.isEmpty());
    QByteArray withSpacer;
    QJsonArray withSpacerShown;

    struct Step {
        const char* name;
        std::function<Outcome()> run;
        QString said;
        std::function<QByteArray()> tiles; // what the domain must hold after it
        std::function<QJsonArray()> shown; // what the new Dock must show; none: not compared
    };
    const auto factory = [&] { return factoryTiles; };
    const auto spaced = [&] { return withSpacer; };
    const std::vector<Step> steps = {
        {"spacer", [&] { return await(dock.addSpacer()); }, "Spacer added", {}, {}},
        {"save",
         [&] {
             rig.dialogs.names = {QStringLiteral("Spaced")};
             return await(rig.core.presets().save());
         },
         "\"Spaced\" saved — 14 apps", spaced, [&] { return withSpacerShown; }},
        {"factory reset",
         [&] {
             rig.dialogs.confirmAnswers = {true};
             return await(dock.factoryReset());
         },
         "Dock reset to defaults", factory, [&] { return factoryShown; }},
        {"undo", [&] { return await(rig.core.history().undo()); }, "Undone: Reset Dock to defaults", spaced,
         [&] { return withSpacerShown; }},
        {"redo", [&] { return await(rig.core.history().redo()); }, "Redone: Reset Dock to defaults", factory,
         [&] { return factoryShown; }},
        {"preset load",
         [&] {
             rig.dialogs.confirmAnswers = {true};
             return await(rig.core.presets().load(rig.core.presets().presets().first()));
         },
         "\"Spaced\" loaded (14 apps)", spaced, [&] { return withSpacerShown; }},
        {"Minimal", [&] { return await(dock.switchToMinimal()); }, "Minimal mode active", spaced, {}},
        {"Normal", [&] { return await(dock.switchToNormal()); }, "Normal mode restored", spaced,
         [&] { return withSpacerShown; }},
    };

    int docksDown = 0;
    int tilesLost = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ActivityLog::resetMemory();
        const Outcome said = step.run();
        EXPECT_TRUE(said.ok()) << said.message.toStdString();
        EXPECT_EQ(said.message, step.said);
        // The operation waited for the Dock's process itself; its state follows within moments.
        const bool running = rig.home.waitForDock(std::chrono::seconds(2)) != 0;
        docksDown += running ? 0 : 1;
        EXPECT_TRUE(running) << "no Dock runs after the " << step.name;
        if (std::string(step.name) == "spacer") {
            withSpacer = rig.home.tiles();
            withSpacerShown = rig.shown();
            EXPECT_EQ(withSpacer.count("<string>spacer-tile</string>"), 1);
            ASSERT_EQ(withSpacerShown.size(), factoryShown.size() + 1) << "the new Dock does not show the spacer";
            tilesLost += withSpacer.contains("spacer-tile") ? 0 : 1;
        }
        if (step.tiles) {
            const bool same = rig.home.tiles() == step.tiles();
            tilesLost += same ? 0 : 1;
            EXPECT_TRUE(same) << rig.home.tiles().toStdString();
        }
        if (step.shown) {
            EXPECT_EQ(rig.shown(), step.shown());
        }
        // Where launchd leaves the Dock down after the step's quit or kill, Baylo starts it, once; where
        // launchd restarts it, Baylo has nothing to say.
        const std::string name = step.name;
        const std::string relaunch = std::get<0>(GetParam());
        const bool leftDown =
            name != "save" && (relaunch == "never" || (relaunch == "crash-only" && name == "Minimal"));
        EXPECT_EQ(loggedCount(kCameBack), leftDown ? 1 : 0);
    }
    std::cout << "dock holds: relaunch=" << std::get<0>(GetParam()) << " write-back=" << std::get<1>(GetParam())
              << " operations=" << steps.size() << " docks-down=" << docksDown << " tiles-lost=" << tilesLost << '\n';
}

INSTANTIATE_TEST_SUITE_P(Profiles, DockHolds,
                         ::testing::Combine(::testing::Values("always", "crash-only", "never"),
                                            ::testing::Values("0", "500", "2000", "off")),
                         [](const ::testing::TestParamInfo<Profile>& info) {
                             return std::string(std::get<0>(info.param)) == "crash-only"
                                        ? "crashOnly_" + std::string(std::get<1>(info.param))
                                        : std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

namespace {

// A launchd that says it has the Dock's service but never starts it.
class DeafLaunchd {
public:
    DeafLaunchd()
        : m_shim(QStringLiteral("launchctl"), QStringLiteral("[ \"$1\" = print ] && exec \"$REAL\" \"$@\"; exit 0"))
    {
    }

private:
    test::ToolShim m_shim;
};

const QString kStillDown = QStringLiteral("  ❌ Dock is not running: launchctl kickstart did not bring it back");

bool logged(const QString& text) { return loggedCount(text) > 0; }

// Up to 30 s: a Dock that stays down costs two full waits before anyone hears of it.
bool eventuallyLong(const std::function<bool()>& done)
{
    for (int i = 0; i < 3; ++i)
        if (test::eventually(done))
            return true;
    return false;
}

void killDock(const test::DockSimHome& home)
{
    const qint64 pid = home.waitForDock();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(test::bash(QStringLiteral("kill -9 %1").arg(pid)).ok());
    ASSERT_TRUE(test::eventually([&] { return home.dockPid() == 0; }));
}

} // namespace

TEST(DockDown, StartUpStartsAMissingDockOrSaysItCouldNot)
{
    DockRig rig("never", "500");
    bool down = false;
    QObject::connect(&rig.core, &AppCore::dockDown, [&](const Outcome& o) {
        down = true;
        EXPECT_EQ(o.message, kDockDownToast);
        EXPECT_TRUE(o.failed());
    });

    killDock(rig.home);
    await(rig.core.startUp());
    ASSERT_TRUE(eventuallyLong([&] { return rig.home.dockPid() != 0; })) << "start-up left the Dock down";
    EXPECT_TRUE(eventuallyLong([] { return logged(kCameBack); }));
    EXPECT_FALSE(down);

    // With the Dock running, start-up leaves it alone.
    ActivityLog::resetMemory();
    const qint64 running = rig.home.dockPid();
    AppCore again;
    await(again.startUp());
    const QString found = QStringLiteral("  OUT[dock-chk]: exit=0 | \"running\" | err=\"—\"");
    ASSERT_TRUE(test::eventually([&] { return logged(found); }));
    EXPECT_EQ(rig.home.dockPid(), running);
    // Start-up read the log file back, lines of the first start included: only what follows the check counts.
    const QStringList lines = ActivityLog::lines();
    qsizetype at = lines.size();
    while (at > 0 && lines[at - 1].mid(15) != found)
        --at;
    for (qsizetype i = at; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].contains(QStringLiteral("CMD[kick]"))) << lines[i].toStdString();

    killDock(rig.home);
    ActivityLog::resetMemory();
    const DeafLaunchd deaf;
    AppCore third;
    QObject::connect(&third, &AppCore::dockDown, [&](const Outcome&) { down = true; });
    await(third.startUp());
    EXPECT_TRUE(eventuallyLong([&] { return down; }));
    EXPECT_TRUE(logged(kCameBack));
    EXPECT_TRUE(logged(kStillDown));
}

TEST(DockDown, AnOperationWhoseDockStaysDownFailsAndSaysSo)
{
    DockRig rig("never", "500");
    DockController& dock = rig.core.dock();
    const struct {
        const char* name;
        std::function<Outcome()> run;
    } operations[] = {
        {"spacer", [&] { return await(dock.addSpacer()); }},
        {"Minimal", [&] { return await(dock.switchToMinimal()); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        ASSERT_TRUE(test::bash("launchctl kickstart gui/$(id -u)/com.apple.Dock.agent").ok());
        ASSERT_NE(rig.home.waitForDock(), 0);
        const DeafLaunchd deaf;
        ActivityLog::resetMemory();
        const Outcome said = op.run();
        EXPECT_TRUE(said.failed());
        EXPECT_EQ(said.message, kDockDownToast);
        EXPECT_EQ(loggedCount(kCameBack), 1);
        EXPECT_TRUE(logged(kStillDown));
        EXPECT_EQ(rig.home.dockPid(), 0);
        EXPECT_FALSE(rig.core.gate().busy());
    }
    EXPECT_EQ(dock.mode(), Mode::normal) << "a switch whose Dock stayed down did not happen";
}

// `killall Dock` that meets no Dock (one still restarting, or one launchd keeps down) fails, though the value was
// written: the write is judged by what the Dock holds, and the Dock is waited for rather than given up on.
TEST(TrueResults, AWriteWhoseRestartMetNoDockIsWhatTheDockHolds)
{
    DockRig rig("never", "500");
    DockController& dock = rig.core.dock();
    killDock(rig.home);
    ActivityLog::resetMemory();
    const Outcome written = await(dock.writeSetting(dockKey(DockSetting::size), 72.0));
    EXPECT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(rig.home.read("tilesize").value_or("none"), "72");
    EXPECT_NE(rig.home.dockPid(), 0) << "started again";
    EXPECT_TRUE(logged(kCameBack));
}

// A step whose command failed says so, and leaves what it would have replaced: the Dock's tiles and
// settings, the backup for the way back to Normal, the mode and the undo history.
TEST(TrueResults, AFailedCommandFailsItsOperationAndChangesNothingElse)
{
    DockRig rig("always", "500");
    DockController& dock = rig.core.dock();
    PresetLibrary& presets = rig.core.presets();
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "30"));
    rig.dialogs.names = {QStringLiteral("Thirty")};
    ASSERT_TRUE(await(presets.save()).ok());
    ASSERT_TRUE(await(dock.addSpacer()).ok());
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "40"));
    await(dock.sync());
    const QString backupFile = rig.home.file("dock_settings_backup.plist");
    ASSERT_TRUE(test::bash("defaults export com.apple.dock ~/dock_settings_backup.plist").ok());

    const auto loadThirty = [&] {
        rig.dialogs.confirmAnswers = {true};
        return await(presets.load(presets.presets().first()));
    };
    const struct {
        const char* name;
        const char* defaultsFails; // the shell test that picks the `defaults` call that fails
        std::function<Outcome()> run;
        QString said;
        bool changesDomain;
    } cases[] = {
        {"a load whose import fails", "[ \"$1\" = import ]", loadThirty, "Load failed", false},
        {"a load whose setting fails", "[ \"$1\" = write ] && [ \"$3\" = tilesize ]", loadThirty,
         "\"Thirty\" loaded, but not all of its settings", true},
        {"an undo whose import fails", "[ \"$1\" = import ]", [&] { return await(rig.core.history().undo()); },
         "Undo failed", false},
        {"Minimal whose flag is not written", "[ \"$1\" = write ] && [ \"$3\" = static-only ]",
         [&] { return await(dock.switchToMinimal()); }, "Switch failed", false},
        {"a reset whose delete fails", "[ \"$1\" = delete ] && [ $# -eq 2 ]",
         [&] {
             rig.dialogs.confirmAnswers = {true};
             return await(dock.factoryReset());
         },
         "Reset failed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::bash("defaults export com.apple.dock ~/dock_settings_backup.plist").ok());
        const QByteArray backup = test::bash("cat ~/dock_settings_backup.plist | base64").out.toUtf8();
        const QByteArray tiles = rig.home.tiles();
        const int undoSteps = rig.core.history().items().size();
        const Mode mode = dock.mode();
        const std::optional<QString> size = rig.home.read("tilesize");
        Outcome said;
        {
            const test::ToolShim failing(QStringLiteral("defaults"),
                                         QString::fromLatin1(c.defaultsFails) + " && exit 1; exec \"$REAL\" \"$@\"");
            said = c.run();
        }
        EXPECT_TRUE(said.failed());
        EXPECT_EQ(said.message, c.said);
        EXPECT_NE(rig.home.waitForDock(std::chrono::seconds(2)), 0) << "the Dock was left down";
        EXPECT_EQ(dock.mode(), mode);
        if (!c.changesDomain) {
            EXPECT_EQ(test::bash("cat ~/dock_settings_backup.plist | base64").out.toUtf8(), backup)
                << "the way back to Normal changed";
            EXPECT_EQ(rig.home.tiles(), tiles);
            EXPECT_EQ(rig.home.read("tilesize"), size);
            EXPECT_FALSE(rig.home.read("static-only").has_value());
            // A snapshot taken before the failed step may stay; none was consumed.
            EXPECT_GE(rig.core.history().items().size(), undoSteps);
        }
    }
    EXPECT_TRUE(QFile::exists(backupFile));
}
