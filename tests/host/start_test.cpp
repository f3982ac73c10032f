#include "app/runner/log.h"
#include "app/screens/entry.h"
#include "app/screens/models/homescreen.h"
#include "host/appdelegate.h"
#include "host/application.h"
#include "host/mainhostwindow.h"
#include "tests/support/messages.h"
#include "tests/support/temphome.h"

#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace baylo;

namespace {

bool logHas(const QString& piece)
{
    return std::any_of(ActivityLog::lines().begin(), ActivityLog::lines().end(),
                       [&](const QString& l) { return l.contains(piece); });
}

} // namespace

// The whole program as its entry starts it, with the app library inside.
TEST(Program, StartsBehindItsStatusItemAndOnlyHidesOnClose)
{
    test::TempHome home;
    QStringList debug;
    test::MessageCapture capture("baylo.screens", [&](const QString& line) { debug.append(line); });
    host::overrideStatusItemsAvailable(true);

    host::AppDelegate delegate;
    host::setApplicationDelegate(&delegate);
    {
        host::MainHostWindow window;
        window.setFontReleaseDelay(std::chrono::milliseconds(200));
        window.startServices();
        delegate.applicationDidFinishLaunching();
        QTimer::singleShot(0, &window, [] { appMain(); });

        ASSERT_TRUE(QTest::qWaitFor([&] { return !debug.isEmpty(); }, 5000));
        EXPECT_EQ(debug, QStringList{QStringLiteral(
                             "Baylo status item result: {\"visible\": true, \"length\": -2.0, \"hasImage\": true}")});
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(window.size(), QSize(400, 860));
        EXPECT_EQ(window.minimumSize(), QSize(380, 760));
        EXPECT_EQ(window.title(), QStringLiteral("Baylo"));
        EXPECT_TRUE(window.preventClose());
        ASSERT_NE(window.rootObject(), nullptr);
        EXPECT_EQ(window.rootObject()->objectName(), QStringLiteral("app"));
        auto* screen = window.rootObject()->findChild<HomeScreen*>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->pulseAnimation().paused()); // hidden: no animation ticks
        // Hidden, the fonts start-up laid out are let go, so Qt's font cache has no timer to wake for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.fontReleases() == 1; }, 5000));

        // Opened from the status item, closed from the window: hidden, the same screen, still running.
        delegate.statusItemClicked(QSystemTrayIcon::Trigger);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_FALSE(screen->pulseAnimation().paused());
        EXPECT_FALSE(window.close());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(screen->pulseAnimation().paused());
        EXPECT_TRUE(window.fontReleasePending());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.fontReleases() == 2; }, 5000));
        delegate.statusItemClicked(QSystemTrayIcon::Trigger);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_FALSE(window.fontReleasePending());
        EXPECT_EQ(window.rootObject()->findChild<HomeScreen*>(), screen);
        // Shown again after the release, the text is drawn: the header's title has ink in it.
        auto* title = window.rootObject()->findChild<QQuickItem*>(QStringLiteral("appTitle"));
        ASSERT_NE(title, nullptr);
        const QImage shot = window.grabWindow();
        const QRectF box = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        const QImage part = shot.copy(box.toAlignedRect());
        ASSERT_FALSE(part.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                colours.insert(part.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << "the title drew as a flat box";

        // The chain that started with the screen: the log, then the Dock's settings.
        EXPECT_TRUE(QTest::qWaitFor([] { return logHas(QStringLiteral("]   mode:")); }, 20000));
        EXPECT_TRUE(logHas(QStringLiteral("════ SYNC ════")));
        EXPECT_EQ(debug.size(), 1);
    }
    host::setApplicationDelegate(nullptr);
    host::overrideStatusItemsAvailable(std::nullopt);
}
