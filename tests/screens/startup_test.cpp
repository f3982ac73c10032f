// The home screen's start: the status item, the window it listens to, the pulse, and the first frame the
// sync waits for. Start-up's reads themselves are the core's (tests/core).

#include "app/runner/log.h"
#include "app/screens/models/homescreen.h"
#include "engine/services.h"
#include "tests/support/async.h"
#include "tests/support/fakewindow.h"
#include "tests/support/helpers.h"
#include "tests/support/messages.h"
#include "tests/support/temphome.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::engine::StatusItem;
using baylo::test::await;
using baylo::test::FakeWindow;
using baylo::test::spin;
using baylo::test::waitForSync;

namespace {

struct Line {
    QString text;
    qint64 at;
};

// The host's status item as a test scripts it: every call takes the next answer.
struct ScriptedStatusItem : StatusItem {
    std::function<Answer()> answer;
    int calls = 0;
    Answer ensureVisible() override
    {
        ++calls;
        return answer();
    }
};

// What the host shows when its status item is up: visible, square, with its icon.
const StatusItem::Answer kShown{{true, -2.0, true}, {}};

// The services, the window and the developer output, as the host leaves them before the app starts.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.start();
        engine::Services::instance().setWindowManager(window);
    }
    void TearDown() override
    {
        engine::Services::instance().setWindowManager(nullptr);
        engine::Services::instance().setStatusItem(nullptr);
    }

    void answerWith(std::function<StatusItem::Answer()> answer)
    {
        statusItem->answer = std::move(answer);
        engine::Services::instance().setStatusItem(statusItem);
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
    std::shared_ptr<ScriptedStatusItem> statusItem = std::make_shared<ScriptedStatusItem>();
};

} // namespace

TEST_F(Startup, AGoodReplyIsPrintedOnceAndHidesTheWindow)
{
    answerWith([] { return kShown; });
    await(ensureStatusItemVisible());
    spin(400ms); // no retry follows
    EXPECT_EQ(texts(), QStringList{QStringLiteral(
                           "Baylo status item result: {\"visible\": true, \"length\": -2.0, \"hasImage\": true}")});
    EXPECT_EQ(statusItem->calls, 1);
    EXPECT_EQ(window->hides, 1);
    EXPECT_FALSE(window->visible);
}

TEST_F(Startup, WithoutAStatusItemSixAttemptsThenTheWindowStays)
{
    await(ensureStatusItemVisible());
    expectSixFailures(QStringLiteral("the host has no status item"));
    EXPECT_GE(clock.elapsed(), 6 * 349);
    spin(400ms);
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(window->hides, 0);
    EXPECT_TRUE(window->visible);
}

TEST_F(Startup, AnItemThatCannotBeSeenCountsAsAFailedAttempt)
{
    answerWith([] { return StatusItem::Answer{{}, QStringLiteral("The desktop has no system tray")}; });
    await(ensureStatusItemVisible());
    expectSixFailures(QStringLiteral("The desktop has no system tray"));
    EXPECT_EQ(statusItem->calls, 6);
    EXPECT_EQ(window->hides, 0);
}

TEST_F(Startup, AFailedItemAndAFailedHideAreRetriedUntilOneWorks)
{
    answerWith([this] {
        // The first attempt finds no tray; the second shows an item without its icon but cannot hide the window.
        window->hideWorks = statusItem->calls >= 3;
        if (statusItem->calls == 1)
            return StatusItem::Answer{{}, QStringLiteral("The desktop has no system tray")};
        return statusItem->calls == 2 ? StatusItem::Answer{{true, -2.0, false}, {}} : kShown;
    });
    await(ensureStatusItemVisible());
    EXPECT_EQ(
        texts(),
        (QStringList{
            QStringLiteral("Baylo status item attempt 1 failed: The desktop has no system tray"),
            QStringLiteral("Baylo status item result: {\"visible\": true, \"length\": -2.0, \"hasImage\": false}"),
            QStringLiteral("Baylo status item attempt 2 failed: the window could not be hidden"),
            QStringLiteral("Baylo status item result: {\"visible\": true, \"length\": -2.0, \"hasImage\": true}"),
        }));
    EXPECT_EQ(statusItem->calls, 3);
    EXPECT_EQ(window->hides, 2);
    EXPECT_FALSE(window->visible);
}

TEST_F(Startup, StartListensHidesOnCloseAndPausesThePulseOffScreen)
{
    answerWith([] { return kShown; });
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
        HomeScreen screen; // no status item: the window stays on screen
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
