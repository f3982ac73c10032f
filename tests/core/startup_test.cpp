// Start-up's reads in their order (the log, the Dock, the preset list) and what runs beside them.

#include "app/core/appcore.h"
#include "app/presets/preset.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/temphome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/types.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::spin;
using baylo::test::waitForSync;

TEST(StartUp, ShowsWhatWasThereAtOnceThenLoadsTheLogThenSyncsThenLoadsPresets)
{
    test::TempHome home;
    {
        QFile log(home.logFile());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("[09:00:00.000] from the last run\n");
    }
    {
        ASSERT_TRUE(QDir().mkpath(presetFolder()));
        QFile index(presetIndexFile());
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(encodeIndex({Preset("1", "Work", "2024-01-01T00:00:00.000", 3, Tweaks::object())}));
    }

    AppCore core;
    core.dock().setSetting(dockKey(DockSetting::size), 12.0); // a value the sync replaces
    auto start = core.startUp();
    // Nothing has been waited for: the first build sees what was there before.
    EXPECT_EQ(core.dock().settings().size, 12.0);
    EXPECT_TRUE(core.presets().presets().isEmpty());

    ASSERT_TRUE(waitForSync());
    const QStringList log = ActivityLog::lines();
    EXPECT_EQ(log.first(), QStringLiteral("[09:00:00.000] from the last run"));
    const auto header =
        std::find_if(log.begin(), log.end(), [](const QString& l) { return l.contains("════ SYNC ════"); });
    ASSERT_NE(header, log.end());
    EXPECT_NE(core.dock().settings().size, 12.0);
    // The presets come last, after the sync.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.presets().presets().isEmpty(); }, 5000));
    EXPECT_EQ(core.presets().presets().first().name(), QStringLiteral("Work"));
    await(std::move(start));
}

TEST(StartUp, TheSyncRunsToItsEndWithoutTheCoreItStartedFor)
{
    test::TempHome home;
    auto* core = new AppCore;
    auto start = core->startUp();
    delete core;
    EXPECT_TRUE(waitForSync());
    await(std::move(start));
}

// The tweaks of a save are read from the screen, which shows the defaults until the first sync ends.
TEST(StartUp, ASaveDuringTheFirstSyncStoresTheDocksSettingsNotTheDefaults)
{
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(home.write("magnification", "-bool", "true"));
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    // A slow `defaults read`: start-up's sync is still reading when the save has its file.
    std::optional<test::SlowDefaults> slowReads;
    slowReads.emplace(QStringLiteral("read"), std::chrono::milliseconds(1500));
    dialogs.names = {QString("Early")};
    AppCore core;
    core.setDialogs(&dialogs);

    auto start = core.startUp();
    EXPECT_TRUE(await(core.presets().save()).ok());
    slowReads.reset();
    await(std::move(start));

    ASSERT_EQ(core.presets().presets().size(), 1);
    EXPECT_EQ(core.presets().presets().front().tweaks()["magnification"], true);
    EXPECT_EQ(core.presets().presets().front().tweaks()["size"], 64);
}

// A Baylo that died while its Dock was stopped leaves it so: the next start lets it run again, and
// says so in the log once.
TEST(StartUp, AStoppedDockRunsAgainAtStart)
{
    const QString resumed = QStringLiteral("  ⚠️  Dock was left stopped — resumed");
    const auto resumedLines = [&] {
        return std::count_if(ActivityLog::lines().begin(), ActivityLog::lines().end(),
                             [&](const QString& l) { return l.mid(15) == resumed; });
    };
    test::DockSimHome home;
    const qint64 dock = home.waitForDock();
    ASSERT_NE(dock, 0);
    ASSERT_EQ(::kill(pid_t(dock), SIGSTOP), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::DockSimHome::processState(dock) == 'T'; }, 2000));
    {
        AppCore core;
        auto start = core.startUp();
        ASSERT_TRUE(waitForSync());
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::DockSimHome::processState(dock) != 'T'; }, 5000));
        EXPECT_EQ(home.dockPid(), dock) << "the same Dock runs on";
        EXPECT_TRUE(QTest::qWaitFor([&] { return resumedLines() == 1; }, 5000));
        await(std::move(start));
    }
    // A Dock that runs is left alone, and nothing is said of it.
    ActivityLog::resetMemory();
    AppCore again;
    auto start = again.startUp();
    ASSERT_TRUE(waitForSync());
    await(std::move(start));
    spin(500ms);
    EXPECT_EQ(resumedLines(), 1) << "only the line of the first start, read back from the file";
    EXPECT_EQ(home.dockPid(), dock);
}
