#include "app/dock/homestate.h"
#include "app/dock/startup.h"
#include "app/presets/preset.h"
#include "app/presets/presetindex.h"
#include "app/runner/debugprint.h"
#include "app/runner/log.h"
#include "engine/engine.h"
#include "engine/methodchannel.h"
#include "engine/services.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakewindow.h"
#include "tests/support/statusreply.h"
#include "tests/support/temphome.h"

#include <QCborMap>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::engine::MethodCall;
using baylo::engine::MethodReply;
using baylo::test::await;
using baylo::test::FakeWindow;
using baylo::test::spin;

namespace {

struct Line {
    QString text;
    qint64 at;
};

// The engine, the window and the developer output, as the host leaves them before the app starts.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.start();
        setDebugPrintSink([this](const QString& line) { lines.push_back({line, clock.elapsed()}); });
        engine::Services::instance().setWindowManager(window);
    }
    void TearDown() override
    {
        setDebugPrintSink({});
        engine::Services::instance().setWindowManager(nullptr);
    }

    void answerWith(std::function<void(const MethodReply&)> answer)
    {
        channel.setMethodCallHandler([this, answer](const MethodCall& call, const MethodReply& reply) {
            calls.push_back(call.method);
            answer(reply);
        });
    }

    [[nodiscard]] QStringList texts() const
    {
        QStringList all;
        for (const Line& l : lines)
            all.append(l.text);
        return all;
    }

    void expectSixFailures(const QString& why)
    {
        ASSERT_EQ(lines.size(), 6u) << texts().join('\n').toStdString();
        for (int i = 0; i < 6; ++i) {
            const QString prefix = QStringLiteral("Baylo status item attempt %1 failed: ").arg(i + 1);
            EXPECT_TRUE(lines[i].text.startsWith(prefix)) << lines[i].text.toStdString();
            EXPECT_TRUE(lines[i].text.contains(why)) << lines[i].text.toStdString();
            if (i > 0) { // about 350 ms apart: never sooner
                EXPECT_GE(lines[i].at - lines[i - 1].at, 349) << i;
            }
        }
    }

    QElapsedTimer clock;
    std::vector<Line> lines;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    engine::Engine engine;
    engine::MethodChannel channel{engine::kStatusItemChannel, engine.messenger()};
    QStringList calls;
};

// The start-up chain ends with the sync's summary line; a test waits for it so that no sync of its
// own runs on into the next test.
bool waitForSync()
{
    const auto synced = [] {
        return std::any_of(ActivityLog::lines().begin(), ActivityLog::lines().end(), [](const QString& l) {
            return l.startsWith(QLatin1Char('[')) && l.contains(QStringLiteral("]   mode:"));
        });
    };
    for (int i = 0; i < 300 && !synced(); ++i)
        spin(50ms);
    return synced();
}

} // namespace

TEST_F(Startup, AGoodReplyIsPrintedOnceAndHidesTheWindow)
{
    answerWith([](const MethodReply& r) { r.success(QCborValue(test::statusItemReply())); });
    await(ensureStatusItemVisible());
    spin(400ms); // no retry follows
    EXPECT_EQ(texts(), QStringList{QStringLiteral(
                           "Baylo status item result: {\"visible\": true, \"length\": -2.0, \"hasImage\": true}")});
    EXPECT_EQ(calls, QStringList{QStringLiteral("ensureVisible")});
    EXPECT_EQ(window->hides, 1);
    EXPECT_FALSE(window->visible);
}

TEST_F(Startup, WithoutAHandlerSixAttemptsThenTheWindowStays)
{
    await(ensureStatusItemVisible());
    expectSixFailures(QStringLiteral("ensureVisible"));
    EXPECT_GE(clock.elapsed(), 6 * 349);
    spin(400ms);
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(window->hides, 0);
    EXPECT_TRUE(window->visible);
}

TEST_F(Startup, NoAppDelegateCountsAsAFailedAttempt)
{
    answerWith([](const MethodReply& r) {
        r.error(QStringLiteral("NO_APP_DELEGATE"), QStringLiteral("Baylo app delegate is unavailable"));
    });
    await(ensureStatusItemVisible());
    expectSixFailures(QStringLiteral("NO_APP_DELEGATE, Baylo app delegate is unavailable"));
    EXPECT_EQ(calls.size(), 6);
    EXPECT_EQ(window->hides, 0);
}

TEST_F(Startup, WrongRepliesAndAFailedHideAreRetriedUntilOneWorks)
{
    int n = 0;
    answerWith([&](const MethodReply& r) {
        ++n;
        if (n == 1)
            r.success(QCborValue(QStringLiteral("yes"))); // not a map
        else if (n == 2)
            r.notImplemented();
        else
            r.success(); // no value is fine
    });
    window->hideWorks = false;
    QTimer::singleShot(1000, [this] { window->hideWorks = true; }); // fails on attempt 3, works on 4
    await(ensureStatusItemVisible());
    const QStringList t = texts();
    ASSERT_EQ(t.size(), 5) << t.join('\n').toStdString();
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("Baylo status item attempt 1 failed: unexpected reply")));
    EXPECT_TRUE(t[1].startsWith(QStringLiteral("Baylo status item attempt 2 failed: MissingPluginException")));
    EXPECT_EQ(t[2], QStringLiteral("Baylo status item result: null"));
    EXPECT_EQ(t[3], QStringLiteral("Baylo status item attempt 3 failed: the window could not be hidden"));
    EXPECT_EQ(t[4], QStringLiteral("Baylo status item result: null"));
    EXPECT_EQ(window->hides, 2);
    EXPECT_FALSE(window->visible);
}

TEST_F(Startup, InitStateListensHidesOnCloseAndPausesThePulseOffScreen)
{
    answerWith([](const MethodReply& r) { r.success(QCborValue(test::statusItemReply())); });
    {
        test::TempHome home;
        HomeState state;
        state.initState();
        state.initState(); // once only
        ASSERT_EQ(window->listeners.size(), 1u);
        EXPECT_FALSE(state.pulsePaused()); // the window is on screen

        spin(100ms); // the status item is confirmed: the window goes
        EXPECT_FALSE(window->visible);
        EXPECT_TRUE(state.pulsePaused());

        window->show();
        EXPECT_FALSE(state.pulsePaused());
        window->requestClose();
        EXPECT_FALSE(window->visible);
        EXPECT_TRUE(state.pulsePaused());
        EXPECT_EQ(window->hides, 2);

        ASSERT_TRUE(waitForSync());
        state.dispose();
        EXPECT_TRUE(window->listeners.empty());
        EXPECT_FALSE(state.pulseAnimation().isAnimating());
        window->show();
        window->requestClose();
        EXPECT_TRUE(window->visible); // no longer listening
        state.dispose();
    }
    {
        // Torn down without dispose: the window stops calling it all the same. Hidden, so that the
        // sync starts at once rather than after a frame.
        test::TempHome home;
        window->visible = false;
        auto* state = new HomeState;
        state->initState();
        ASSERT_EQ(window->listeners.size(), 1u);
        delete state;
        EXPECT_TRUE(window->listeners.empty());
        EXPECT_TRUE(waitForSync()); // the sync it started runs to its end without it
    }
}

TEST_F(Startup, ShowsDefaultsAtOnceThenLoadsTheLogThenSyncsThenLoadsPresets)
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
    answerWith([](const MethodReply& r) { r.success(QCborValue(test::statusItemReply())); });
    window->visible = false;

    HomeState state;
    state.setSize(12.0); // a value the sync replaces
    state.initState();
    // Nothing has been waited for: the first build sees what was there before.
    EXPECT_EQ(state.size(), 12.0);
    EXPECT_TRUE(state.presets().isEmpty());
    EXPECT_TRUE(state.pulsePaused());

    ASSERT_TRUE(waitForSync());
    const QStringList log = ActivityLog::lines();
    EXPECT_EQ(log.first(), QStringLiteral("[09:00:00.000] from the last run"));
    const auto header =
        std::find_if(log.begin(), log.end(), [](const QString& l) { return l.contains("════ SYNC ════"); });
    ASSERT_NE(header, log.end());
    EXPECT_NE(state.size(), 12.0);
    // The presets come last, after the sync.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.presets().isEmpty(); }, 5000));
    EXPECT_EQ(state.presets().first().name(), QStringLiteral("Work"));
}

bool syncStarted()
{
    return std::any_of(ActivityLog::lines().begin(), ActivityLog::lines().end(),
                       [](const QString& l) { return l.contains(QStringLiteral("════ SYNC ════")); });
}

TEST_F(Startup, OnScreenTheSyncWaitsForTheFirstFrameOrOneSecond)
{
    {
        test::TempHome home;
        HomeState state; // no status-item handler: the window stays on screen
        state.initState();
        spin(300ms);
        EXPECT_EQ(window->frameRequests, 1);
        EXPECT_FALSE(syncStarted());
        window->frame();
        for (int i = 0; i < 40 && !syncStarted(); ++i)
            spin(50ms);
        EXPECT_TRUE(syncStarted());
        ASSERT_TRUE(waitForSync());
    }
    {
        // A frame that never comes holds the sync back for a second only. A new HOME, so the log
        // file holds no sync header from the run above.
        test::TempHome home;
        ActivityLog::resetMemory();
        window->framed = false;
        HomeState state;
        state.initState();
        spin(700ms);
        EXPECT_FALSE(syncStarted());
        spin(600ms);
        EXPECT_TRUE(syncStarted());
        ASSERT_TRUE(waitForSync());
    }
}

TEST_F(Startup, AHiddenWindowHasNoFrameToWaitFor)
{
    test::TempHome home;
    window->visible = false;
    HomeState state;
    state.initState();
    EXPECT_TRUE(syncStarted()); // at once, before initState returns
    EXPECT_EQ(window->frameRequests, 0);
    ASSERT_TRUE(waitForSync());
}

// A Baylo that died while its Dock was stopped leaves it so: the next start lets it run again, and
// says so in the log once.
TEST_F(Startup, AStoppedDockRunsAgainAtStart)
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
    window->visible = false;
    {
        HomeState state;
        state.initState();
        ASSERT_TRUE(waitForSync());
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::DockSimHome::processState(dock) != 'T'; }, 5000));
        EXPECT_EQ(home.dockPid(), dock) << "the same Dock runs on";
        EXPECT_TRUE(QTest::qWaitFor([&] { return resumedLines() == 1; }, 5000));
    }
    // A Dock that runs is left alone, and nothing is said of it.
    ActivityLog::resetMemory();
    HomeState again;
    again.initState();
    ASSERT_TRUE(waitForSync());
    spin(500ms);
    EXPECT_EQ(resumedLines(), 1) << "only the line of the first start, read back from the file";
    EXPECT_EQ(home.dockPid(), dock);
}
