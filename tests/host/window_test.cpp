/*
 * Drives the host window through the services it registers and checks the effect on the real
 * window. Requests go in through the window manager or the surface, and events come back to
 * listeners registered by pointer. Close, hide and minimise are told apart by counting those
 * events. Each test gets a fresh window from the fixture, already holding its services and still
 * hidden.
 */
#include "tests/host/hostfixture.h"
#include "tests/support/async.h"

#include <QQuickItem>
#include <QTemporaryDir>

using baylo::engine::Services;
using baylo::engine::WindowListener;
using baylo::test::await;
using baylo::test::HostFixture;

namespace {

// Counts events instead of storing flags, so a notification sent twice shows up as well as one
// that is missing.
struct Recorder : WindowListener {
    int closes = 0;
    int shows = 0;
    int hides = 0;
    void onWindowClose() override { ++closes; }
    void onWindowShow() override { ++shows; }
    void onWindowHide() override { ++hides; }
};

} // namespace

class Window : public HostFixture {};

TEST_F(Window, HandsOverEveryServiceAndTakesItsOwnAlongWhenItGoes)
{
    // A reference to the shared instance, so the checks after the reset see its current content.
    const Services& services = Services::instance();
    EXPECT_NE(services.fileLocations(), nullptr);
    EXPECT_NE(services.screenInfo(), nullptr);
    EXPECT_NE(services.preferences(), nullptr);
    EXPECT_NE(services.windowManager(), nullptr);
    EXPECT_NE(services.loginItem(), nullptr);
    EXPECT_NE(services.fileDialogs(), nullptr);
    EXPECT_NE(services.statusItem(), nullptr);
    EXPECT_NE(services.surface(), nullptr);
    EXPECT_FALSE(window->isVisible()); // set-up ends hidden

    // The window takes the services that reach it with it.
    window.reset();
    EXPECT_EQ(services.windowManager(), nullptr);
    EXPECT_EQ(services.surface(), nullptr);
    // Preferences do not depend on the window and stay registered after it is gone.
    EXPECT_NE(services.preferences(), nullptr);
}

TEST_F(Window, ReadyToShowAppliesTheOptionsThenRunsTheCallbackOnce)
{
    baylo::engine::WindowOptions o;
    o.titleBarStyle = baylo::engine::TitleBarStyle::Hidden;
    o.windowButtonVisibility = false;
    o.size = QSize(400, 860);
    o.minimumSize = QSize(380, 760);
    o.center = true;
    o.backgroundArgb = 0x00000000;
    o.skipTaskbar = true;
    o.title = QStringLiteral("Baylo");
    int ready = 0;
    auto wm = Services::instance().windowManager();
    EXPECT_TRUE(await(wm->ensureInitialized()));
    EXPECT_TRUE(await(wm->waitUntilReadyToShow(o, [&] { ++ready; })));
    // The callback has already run by the time the wait ends, so no further event processing is
    // needed.
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(400, 860));
    EXPECT_EQ(window->minimumSize(), QSize(380, 760));
    EXPECT_EQ(window->color().alpha(), 0);
    EXPECT_EQ(window->title(), QStringLiteral("Baylo"));
#ifdef Q_OS_MACOS
    // The accessory activation policy keeps it out of the Dock and the switcher; the flags stay.
    EXPECT_EQ(window->flags() & Qt::WindowType_Mask, Qt::Window);
#else
    EXPECT_EQ(window->flags() & Qt::WindowType_Mask, Qt::Tool); // no task-bar entry
#endif
    const QRect area = Services::instance().screenInfo()->primaryScreen()->visibleFrame;
    // Integer centres can differ by one. In an area 1921 wide from 0, the centre is 960, while a
    // 400-wide window placed at 760 has its centre at 959.
    EXPECT_LE(std::abs(window->geometry().center().x() - area.center().x()), 1);

    // Without a tray the task-bar entry stays: it is the only way back to the window.
    baylo::host::overrideStatusItemsAvailable(false);
    // The request still reports success, though the window keeps its ordinary type.
    EXPECT_TRUE(await(wm->setSkipTaskbar(true)));
    EXPECT_EQ(window->flags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(Window, PreventedCloseReachesTheListenersAndLeavesTheWindowOpen)
{
    auto wm = Services::instance().windowManager();
    Recorder recorder;
    wm->addListener(&recorder);
    showActive();
    EXPECT_EQ(recorder.shows, 1);

    EXPECT_TRUE(await(wm->setPreventClose(true)));
    // close returns false because the event was refused; the listener has been told by then.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_TRUE(window->isVisible());

    // What the app library does with the event: hide. The window object and its services live on.
    EXPECT_TRUE(await(wm->hide()));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(recorder.hides, 1);
    EXPECT_EQ(Services::instance().windowManager(), wm);

    // Without its listener the window still refuses to close, so the prevention belongs to the
    // window. The counts stay at 1 although it was shown and closed again.
    wm->removeListener(&recorder);
    showActive();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_EQ(recorder.shows, 1);
}

TEST_F(Window, MinimiseCountsAsLeavingTheScreen)
{
    auto wm = Services::instance().windowManager();
    Recorder recorder;
    wm->addListener(&recorder);
    showActive();
    EXPECT_TRUE(await(wm->minimize()));
    EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMinimized));
    // Minimising is reported as a hide, so listeners need no separate event for it.
    EXPECT_EQ(recorder.hides, 1);
    // The recorder lives on this function's stack and the window lasts until TearDown, so the
    // pointer must be taken back before returning.
    wm->removeListener(&recorder);
}

TEST_F(Window, SurfaceLoadsARootAndReportsOneThatFails)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Good.qml"));
    const QString bad = dir.filePath(QStringLiteral("Bad.qml"));
    {
        // The block closes the file at its end, which flushes the text before the surface reads
        // it.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nRectangle { objectName: \"root\"; color: \"transparent\" }\n");
    }
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Rectangle has no such property, so the text parses but the component cannot be created.
        f.write("import QtQuick\nRectangle { nonsense: 1 }\n");
    }
    auto surface = Services::instance().surface();
    EXPECT_TRUE(surface->runApp(QUrl::fromLocalFile(good)));
    ASSERT_NE(window->rootObject(), nullptr);
    EXPECT_EQ(window->rootObject()->objectName(), QStringLiteral("root"));
    EXPECT_FALSE(surface->runApp(QUrl::fromLocalFile(bad)));
}
