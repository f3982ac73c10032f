#include "tests/host/hostfixture.h"

#include "app/dock/history.h"
#include "engine/methodchannel.h"
#include "tests/support/temphome.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTimer>

using baylo::host::AppDelegate;
using baylo::test::HostFixture;

namespace {

bool minimised(const QWindow& w) { return w.windowStates().testFlag(Qt::WindowMinimized); }

} // namespace

TEST(StatusIcon, IsAnEighteenPointMaskWithARoundedRectangleAndThreeDots)
{
    const QIcon icon = AppDelegate::makeStatusBarIcon();
    EXPECT_TRUE(icon.isMask());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(18, 18)));

    const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(18, 18));
    // Top-left coordinates: the rectangle spans y 4.5 … 13.5, the dots sit at y 8.2 … 10.
    const QPoint inked[] = {{9, 4}, {9, 13}, {2, 9}, {15, 9}, {6, 9}, {9, 9}, {12, 9}};
    const QPoint clear[] = {{0, 0}, {17, 17}, {9, 1}, {9, 16}, {7, 6}, {10, 11}};
    for (const QPoint p : inked) {
        EXPECT_GT(qAlpha(image.pixel(p)), 100) << p.x() << "," << p.y();
        EXPECT_EQ(qGray(image.pixel(p)), 0) << p.x() << "," << p.y();
    }
    for (const QPoint p : clear)
        EXPECT_LT(qAlpha(image.pixel(p)), 40) << p.x() << "," << p.y();
}

class Delegate : public HostFixture {};

TEST_F(Delegate, LaunchConfiguresTheStatusItemAndHidesTheWindowAfterTheCurrentEvent)
{
    window->show();
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Baylo"));
    EXPECT_FALSE(delegate->statusItem()->icon().isNull());
    EXPECT_TRUE(window->isVisible()); // not yet: deferred to the next turn
    QTest::qWait(10);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(Delegate, WithoutATrayLaunchShowsTheWindowAndHidingMinimisesIt)
{
    baylo::host::overrideStatusItemsAvailable(false);
    delegate->applicationDidFinishLaunching();
    QTest::qWait(10);
    EXPECT_TRUE(window->isVisible());
    AppDelegate::hideWindow(window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(minimised(*window));
}

TEST_F(Delegate, OpeningFitsTheWindowToAShortScreenAndARoomyOneBringsItBack)
{
    window->setWantedSizes(QSize(400, 860), QSize(380, 760));
    const QRect screen = window->screen()->availableGeometry();
    ASSERT_LT(screen.height(), 860 + 16) << "the test screen is meant to be shorter than the window";

    delegate->showAnchored(window.get());
    EXPECT_EQ(window->size(), QSize(400, screen.height() - 16));
    EXPECT_EQ(window->minimumSize(), QSize(380, std::min(760, screen.height() - 16)));

    // Shorter than the least size the app asked for: that gives way too.
    window->fitInto(QRect(0, 28, 1366, 740));
    EXPECT_EQ(window->size(), QSize(400, 724));
    EXPECT_EQ(window->minimumSize(), QSize(380, 724));

    window->fitInto(QRect(0, 24, 1440, 876));
    EXPECT_EQ(window->size(), QSize(400, 860));
    EXPECT_EQ(window->minimumSize(), QSize(380, 760));
}

TEST_F(Delegate, LeftClickTogglesFromEveryWindowState)
{
    delegate->applicationDidFinishLaunching();
    QTest::qWait(10);

    // Hidden → shown and focused.
    ASSERT_FALSE(window->isVisible());
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Shown and focused → hidden.
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());

    // Shown behind another program's window → brought forwards, not hidden.
    showActive();
    QWindow other;
    other.resize(200, 200);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window->isActive());
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // … and a second click hides it.
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());

    // Minimised → restored and focused.
    showActive();
    window->showMinimized();
    ASSERT_TRUE(minimised(*window));
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(minimised(*window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

TEST_F(Delegate, RightClickOpensTheMenuAndLeavesTheWindowAlone)
{
    delegate->applicationDidFinishLaunching();
    QTest::qWait(10);
    delegate->statusItemClicked(QSystemTrayIcon::Context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->statusMenu()->isVisible(); }));
    EXPECT_FALSE(window->isVisible());
    delegate->statusMenu()->close();
}

TEST_F(Delegate, MenuHasUndoRedoAndFourEntriesThatShowHideAndQuit)
{
    QMenu* menu = delegate->statusMenu();
    EXPECT_EQ(delegate->statusMenu(), menu); // built once
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_EQ(menu->actions()[0]->objectName(), "undoChange");
    EXPECT_EQ(menu->actions()[1]->objectName(), "redoChange");
    EXPECT_TRUE(menu->actions()[2]->isSeparator());
    const QList<QAction*> actions = menu->actions().mid(3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show Baylo"));
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Hide Window"));
    EXPECT_TRUE(actions[1]->shortcut().isEmpty());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Quit Baylo"));
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    delegate->applicationDidFinishLaunching();
    QTest::qWait(10);
    actions[0]->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    actions[1]->trigger();
    EXPECT_FALSE(window->isVisible());
    // After the menu, a left click goes to the toggle again.
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());

    // Quit ends the main loop.
    QTimer::singleShot(0, actions[3], &QAction::trigger);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST_F(Delegate, ReopenHidesTheWindowAndDoesNothingElse)
{
    delegate->applicationDidFinishLaunching();
    showActive();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_FALSE(delegate->applicationSupportsSecureRestorableState());
}

TEST_F(Delegate, WithoutAWindowClicksAndMenuDoNothing)
{
    window.reset();
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    delegate->statusItemClicked(QSystemTrayIcon::Trigger);
    delegate->showWindowFromMenu();
    delegate->hideWindowFromMenu();
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        EXPECT_FALSE(w->isVisible());
}

// The journal is the window's and every command line's: the menu reads it as it opens.
TEST_F(Delegate, UndoAndRedoNameTheirChangeAndAskTheAppLibrary)
{
    const baylo::test::TempHome home;
    QMenu* menu = delegate->statusMenu();
    QAction* undo = menu->findChild<QAction*>("undoChange");
    QAction* redo = menu->findChild<QAction*>("redoChange");
    ASSERT_TRUE(undo && redo);
    emit menu->aboutToShow();
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    baylo::makePrivateFolder(baylo::historyFolder());
    baylo::writeJournal(baylo::historyFolder(), {{{"2026-01-01T10:00:00", "Spacer", "a.plist"},
                                                  {"2026-01-01T10:01:00", "Icon size 48 → 64", "b.plist"}},
                                                 {{"2026-01-01T10:02:00", "Minimal mode", "c.plist"}}});
    emit menu->aboutToShow();
    EXPECT_EQ(undo->text(), "Undo Icon size 48 → 64");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "Redo Minimal mode");
    EXPECT_TRUE(redo->isEnabled());

    QStringList asked;
    const baylo::engine::MethodChannel channel(baylo::engine::kHistoryChannel,
                                               baylo::engine::Services::instance().messenger());
    channel.setMethodCallHandler([&](const baylo::engine::MethodCall& call, const baylo::engine::MethodReply& reply) {
        asked << call.method;
        reply.success();
    });
    undo->trigger();
    redo->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked, QStringList({"undo", "redo"}));
}
