// The home screen's start: the status item, the window it listens to, the pulse, and the first frame the
// sync waits for. Start-up's reads themselves are the core's (tests/core).

#include "app/runner/log.h"
#include "app/screens/models/homescreen.h"
#include "engine/engine.h"
#include "engine/methodchannel.h"
#include "engine/services.h"
#include "tests/support/async.h"
#include "tests/support/fakewindow.h"
#include "tests/support/helpers.h"
#include "tests/support/messages.h"
#include "tests/support/statusreply.h"
#include "tests/support/temphome.h"

#include <QCborMap>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::engine::MethodCall;
using baylo::engine::MethodReply;
using baylo::test::await;
using baylo::test::FakeWindow;
using baylo::test::spin;
using baylo::test::waitForSync;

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
        engine::Services::instance().setWindowManager(window);
    }
    void TearDown() override { engine::Services::instance().setWindowManager(nullptr); }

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
    test::MessageCapture developerOutput{"baylo.screens", [this](const QString& line) {
                                             lines.push_back({line, clock.elapsed()});
                                         }};
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    engine::Engine engine;
    engine::MethodChannel channel{engine::kStatusItemChannel, engine.messenger()};
    QStringList calls;
};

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

TEST_F(Startup, StartListensHidesOnCloseAndPausesThePulseOffScreen)
{
    answerWith([](const MethodReply& r) { r.success(QCborValue(test::statusItemReply())); });
    {
        test::TempHome home;
        HomeScreen screen;
        screen.start();
        screen.start(); // once only
        ASSERT_EQ(window->listeners.size(), 1u);
        EXPECT_FALSE(screen.pulseAnimation().paused()); // the window is on screen

        spin(100ms); // the status item is confirmed: the window goes
        EXPECT_FALSE(window->visible);
        EXPECT_TRUE(screen.pulseAnimation().paused());

        window->show();
        EXPECT_FALSE(screen.pulseAnimation().paused());
        window->requestClose();
        EXPECT_FALSE(window->visible);
        EXPECT_TRUE(screen.pulseAnimation().paused());
        EXPECT_EQ(window->hides, 2);

        ASSERT_TRUE(waitForSync());
        screen.dispose();
        EXPECT_TRUE(window->listeners.empty());
        EXPECT_FALSE(screen.pulseAnimation().isAnimating());
        window->show();
        window->requestClose();
        EXPECT_TRUE(window->visible); // no longer listening
        screen.dispose();
    }
    {
        // Torn down without dispose: the window stops calling it all the same. Hidden, so that the
        // sync starts at once rather than after a frame.
        test::TempHome home;
        window->visible = false;
        auto* screen = new HomeScreen;
        screen->start();
        ASSERT_EQ(window->listeners.size(), 1u);
        delete screen;
        EXPECT_TRUE(window->listeners.empty());
        EXPECT_TRUE(waitForSync()); // the sync it started runs to its end without it
    }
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
        HomeScreen screen; // no status-item handler: the window stays on screen
        screen.start();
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
        HomeScreen screen;
        screen.start();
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
    HomeScreen screen;
    screen.start();
    EXPECT_TRUE(syncStarted()); // at once, before start returns
    EXPECT_EQ(window->frameRequests, 0);
    EXPECT_TRUE(screen.pulseAnimation().paused()); // off screen from the start
    ASSERT_TRUE(waitForSync());
}
