/*
 * Checks the status icon, the meaning of a click on it, and how the app delegate shows, hides and
 * places the main window. Tests without a fixture call plain functions with chosen inputs; the
 * Delegate tests run a whole delegate with a window. There a launch sets up the status item and,
 * where there is a tray, hides the window one event loop turn later, so a test that needs the
 * settled state lets that turn pass first. Undo and redo take another path: the menu reads their
 * labels from the journal and passes a choice on as an event.
 */
#include "tests/host/hostfixture.h"

#include "app/history/journal.h"
#include "engine/services.h"
#include "tests/support/temphome.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTimer>

using baylo::host::AppDelegate;
using baylo::test::HostFixture;

namespace {

// Tests the flag because a window can be in several states at once; isVisible cannot tell, as it
// stays true here.
bool minimised(const QWindow& w) { return w.windowStates().testFlag(Qt::WindowMinimized); }

} // namespace

TEST(StatusIcon, IsAnEighteenPointMaskWithARoundedRectangleAndThreeDots)
{
    const QIcon icon = AppDelegate::makeStatusBarIcon();
    EXPECT_TRUE(icon.isMask());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(18, 18)));

    // Drawn at a device pixel ratio of 1.0, so one pixel is one point and the coordinates below
    // can be used as they are.
    const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(18, 18));
    // Top-left coordinates: the rectangle spans y 4.5 … 13.5, the dots sit at y 8.2 … 10.
    const QPoint inked[] = {{9, 4}, {9, 13}, {2, 9}, {15, 9}, {6, 9}, {9, 9}, {12, 9}};
    // The points (7, 6) and (10, 11) lie inside the rectangle, between its edge and the dots: they
    // prove an outline and not a filled shape.
    const QPoint clear[] = {{0, 0}, {17, 17}, {9, 1}, {9, 16}, {7, 6}, {10, 11}};
    for (const QPoint p : inked) {
        EXPECT_GT(qAlpha(image.pixel(p)), 100) << p.x() << "," << p.y();
        EXPECT_EQ(qGray(image.pixel(p)), 0) << p.x() << "," << p.y();
    }
    for (const QPoint p : clear)
        EXPECT_LT(qAlpha(image.pixel(p)), 40) << p.x() << "," << p.y();
}

TEST(StatusIcon, ADarkOrALightDrawingByThePanelBehindIt)
{
    using baylo::host::StatusIconTone;
    // The darkest panel here that still takes the dark drawing is grey 214 (0xd6). The blue one
    // takes the light drawing although its blue part is 140: by qGray's weights it comes to (48 *
    // 11 + 79 * 16 + 140 * 5) / 32, about 78. The table sets no limit between the two.
    const struct {
        QColor panel;
        StatusIconTone tone;
    } cases[] = {
        {QColor(Qt::white), StatusIconTone::Dark},         {QColor(0xec, 0xec, 0xec), StatusIconTone::Dark},
        {QColor(0xd6, 0xd6, 0xd6), StatusIconTone::Dark},  {QColor(Qt::black), StatusIconTone::Light},
        {QColor(0x2b, 0x2b, 0x2b), StatusIconTone::Light}, {QColor(0x3c, 0x3f, 0x41), StatusIconTone::Light},
        {QColor(0x30, 0x4f, 0x8c), StatusIconTone::Light}, // a saturated blue panel
    };
    for (const auto& c : cases)
        EXPECT_EQ(baylo::host::statusIconToneFor(c.panel), c.tone) << c.panel.name().toStdString();

    // Not masks: they are shown as drawn, white or near-black where the template is black.
    for (const auto& [tone, grey] : {std::pair{StatusIconTone::Light, 255}, std::pair{StatusIconTone::Dark, 0x1c}}) {
        const QIcon icon = AppDelegate::makeStatusBarIcon(tone);
        EXPECT_FALSE(icon.isMask());
        const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(qAlpha(image.pixel(9, 9)), 100);
        // (9, 9) lies in the middle dot, which shows the drawing's own colour: 255 for Light, 28
        // (0x1c) for Dark, give or take 2 for rounding.
        EXPECT_NEAR(qGray(image.pixel(9, 9)), grey, 2);
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 40) << "clear corners let the panel show";
    }
}

class Delegate : public HostFixture {};

// On macOS the menu bar tints a template whatever the scheme; elsewhere the drawing follows it.
TEST_F(Delegate, TheStatusIconFollowsTheSystemScheme)
{
    using baylo::host::StatusIconTone;
#ifdef Q_OS_MACOS
    const StatusIconTone onLight = StatusIconTone::Template;
    const StatusIconTone onDark = StatusIconTone::Template;
    const int inkOnDark = 0;
#else
    const StatusIconTone onLight = StatusIconTone::Dark;
    const StatusIconTone onDark = StatusIconTone::Light;
    const int inkOnDark = 255;
#endif
    // The palette belongs to the whole process, so it is put back at the end; tests that follow
    // would otherwise run with the dark one.
    const QPalette original = QGuiApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    QGuiApplication::setPalette(light);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(delegate->currentIconTone(), onLight);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x23, 0x23, 0x26));
    QGuiApplication::setPalette(dark);
    // Nothing is called on the delegate after setPalette, and no event loop turn passes: the
    // change of palette alone must have been dealt with by now.
    EXPECT_EQ(delegate->currentIconTone(), onDark);
    const QImage shown =
        delegate->statusItem()->icon().pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qGray(shown.pixel(9, 9)), inkOnDark) << "the icon itself was redrawn, not only the tone noted";
    EXPECT_EQ(delegate->statusItem()->icon().isMask(), onDark == StatusIconTone::Template);
    QGuiApplication::setPalette(original);
}

// A click's meaning on either platform: on macOS a Control-click is the right click (the Control key
// is Qt's Meta there; Qt's Control is the Command key).
TEST(StatusClick, TheRightButtonOrAMacControlClickOpensTheMenu)
{
    using baylo::host::StatusClick;
    // On a Mac, Meta turns a single or double click into the right click, with or without Shift; a
    // middle click stays without meaning even then.
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        Qt::KeyboardModifiers modifiers;
        StatusClick onMac;
        StatusClick elsewhere;
    } cases[] = {
        {QSystemTrayIcon::Trigger, Qt::NoModifier, StatusClick::ToggleWindow, StatusClick::ToggleWindow},
        {QSystemTrayIcon::Trigger, Qt::MetaModifier, StatusClick::OpenMenu, StatusClick::ToggleWindow},
        {QSystemTrayIcon::Trigger, Qt::MetaModifier | Qt::ShiftModifier, StatusClick::OpenMenu,
         StatusClick::ToggleWindow},
        {QSystemTrayIcon::Trigger, Qt::ControlModifier, StatusClick::ToggleWindow, StatusClick::ToggleWindow},
        {QSystemTrayIcon::DoubleClick, Qt::NoModifier, StatusClick::ToggleWindow, StatusClick::ToggleWindow},
        {QSystemTrayIcon::DoubleClick, Qt::MetaModifier, StatusClick::OpenMenu, StatusClick::ToggleWindow},
        {QSystemTrayIcon::Context, Qt::NoModifier, StatusClick::OpenMenu, StatusClick::OpenMenu},
        {QSystemTrayIcon::MiddleClick, Qt::MetaModifier, StatusClick::Nothing, StatusClick::Nothing},
        {QSystemTrayIcon::Unknown, Qt::NoModifier, StatusClick::Nothing, StatusClick::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason << ", modifiers " << c.modifiers.toInt());
        // The platform is an argument, so both columns are checked whatever system the tests run
        // on.
        EXPECT_EQ(baylo::host::statusClickAction(c.reason, c.modifiers, true), c.onMac);
        EXPECT_EQ(baylo::host::statusClickAction(c.reason, c.modifiers, false), c.elsewhere);
    }
}

// A window's id is an NSView only under Qt's Cocoa platform; the tests run offscreen on a Mac too,
// where the id is a counter that AppKit must never be handed.
TEST(NativeWindows, AreAppKitsOnlyUnderTheCocoaPlatform)
{
    for (const char* name : {"offscreen", "minimal", "xcb", "wayland", "vnc", ""})
        EXPECT_FALSE(baylo::host::windowsAreAppKits(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(baylo::host::windowsAreAppKits(QStringLiteral("cocoa")));
}

TEST_F(Delegate, WithoutTrayGeometryTheWindowOpensUnderThePointerAndWithoutATrayCentred)
{
    window->setWantedSizes(QSize(400, 500), QSize(380, 400));
    const QRect screen = window->screen()->availableGeometry();
    ASSERT_TRUE(delegate->statusItem() == nullptr || delegate->statusItem()->geometry().isEmpty());
    // 300 from the left edge leaves 300 - 200 = 100 beside half of the 400 wide window, so the
    // left margin does not shift it and x must be exactly the pointer's less 200.
    const QPoint pointer(screen.left() + 300, screen.top() + 40);
    QCursor::setPos(pointer);
    ASSERT_EQ(QCursor::pos(), pointer);
    delegate->showAnchored(window.get());
    EXPECT_EQ(window->x(), pointer.x() - 200);
    EXPECT_GE(window->y(), pointer.y());
    EXPECT_TRUE(screen.contains(window->geometry())) << "whole inside the screen";
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << "opened with the keyboard focus";

    baylo::host::AppDelegate::hideWindow(window.get());
    // From here on no tray is reported, so the same call centres the window instead. It was hidden
    // first so that showAnchored opens it afresh.
    baylo::host::overrideStatusItemsAvailable(false);
    delegate->showAnchored(window.get());
    EXPECT_EQ(window->geometry().center().x(), screen.center().x());
    EXPECT_TRUE(screen.contains(window->geometry()));
}

TEST_F(Delegate, TheMenuKeyInTheWindowOpensTheStatusMenuReadyForTheKeyboard)
{
    delegate->applicationDidFinishLaunching();
    // Lets the hide that launch put off run now; later it would hide the window just shown.
    QTest::qWait(10);
    delegate->showAnchored(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->statusMenu()->isVisible(); }));
    ASSERT_NE(delegate->statusMenu()->activeAction(), nullptr);
    // Undo and Redo stand above this entry, yet the menu starts on Show Baylo.
    EXPECT_EQ(delegate->statusMenu()->activeAction()->text(), QStringLiteral("Show Baylo"));
    // The menu is in the accessibility tree with its three entries.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(delegate->statusMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        if (menu->child(i)->role() == QAccessible::MenuItem)
            items.append(menu->child(i)->text(QAccessible::Name));
    }
    EXPECT_EQ(items, (QStringList{"Undo", "Redo", "Show Baylo", "Hide Window", "Quit Baylo"}));
    // Down and Return choose "Hide Window".
    QTest::keyClick(delegate->statusMenu(), Qt::Key_Down);
    QTest::keyClick(delegate->statusMenu(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
}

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
    // Set before launch, which decides by it whether the window ends up shown or hidden.
    baylo::host::overrideStatusItemsAvailable(false);
    delegate->applicationDidFinishLaunching();
    QTest::qWait(10);
    EXPECT_TRUE(window->isVisible());
    AppDelegate::hideWindow(window.get());
    EXPECT_TRUE(window->isVisible());
    // With no icon to click, a hidden window could not be called back that way, so hideWindow
    // leaves it visible and minimised.
    EXPECT_TRUE(minimised(*window));
}

TEST_F(Delegate, OpeningFitsTheWindowToAShortScreenAndARoomyOneBringsItBack)
{
    window->setWantedSizes(QSize(400, 860), QSize(380, 760));
    const QRect screen = window->screen()->availableGeometry();
    // 16 is a margin of 8 above and 8 below. On a screen with room for 876 the window would keep
    // its 860 and nothing would be fitted.
    ASSERT_LT(screen.height(), 860 + 16) << "the test screen is meant to be shorter than the window";

    delegate->showAnchored(window.get());
    EXPECT_EQ(window->size(), QSize(400, screen.height() - 16));
    EXPECT_EQ(window->minimumSize(), QSize(380, std::min(760, screen.height() - 16)));

    // Shorter than the least size the app asked for: that gives way too.
    window->fitInto(QRect(0, 28, 1366, 740));
    // 740 - 16 = 724, which is below both the wanted 860 and the least 760, so height and minimum
    // height meet there.
    EXPECT_EQ(window->size(), QSize(400, 724));
    EXPECT_EQ(window->minimumSize(), QSize(380, 724));

    window->fitInto(QRect(0, 24, 1440, 876));
    // 876 - 16 = 860 is just enough. That the first sizes return shows that fitting works from the
    // wanted sizes, not from the last fitted ones.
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
    // A window of this same process plays the other program: activating it takes the focus from
    // the main window, which stays visible.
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
    // The minimised window can still count as visible, so a toggle going by visibility alone would
    // hide it here instead of restoring it.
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
    // Undo, redo, separator, show, hide, separator, quit. The first three are cut off by mid(3)
    // below, so from there on index 0 is Show Baylo and 3 is Quit Baylo.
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
    // Quit acts on a running loop, so the trigger above is queued until exec has started. If it
    // has no effect, the watchdog ends the loop after 5 s with code 2, and the test fails instead
    // of hanging.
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
    // Destroys the window while the delegate still lives; from then on mainWindow must give null,
    // not a dangling pointer.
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
    // Emitted by hand: this signal is what makes the menu reread the journal, so the menu need not
    // really open.
    emit menu->aboutToShow();
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    baylo::makePrivateFolder(baylo::historyFolder());
    // Two undo entries and one redo entry. The last of a list is the next to be taken, so Undo
    // names the icon size and not the spacer. The snapshot files named here are not created: the
    // labels need the journal alone.
    baylo::writeJournal(baylo::historyFolder(),
                        {{{"2026-01-01T10:00:00", "Spacer", "20260101-100000-000-1-1.plist"},
                          {"2026-01-01T10:01:00", "Icon size 48 → 64", "20260101-100100-000-1-2.plist"}},
                         {{"2026-01-01T10:02:00", "Minimal mode", "20260101-100200-000-1-3.plist"}},
                         std::nullopt});
    emit menu->aboutToShow();
    EXPECT_EQ(undo->text(), "Undo Icon size 48 → 64");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "Redo Minimal mode");
    EXPECT_TRUE(redo->isEnabled());

    QStringList asked;
    const baylo::engine::HostEvents* events = baylo::engine::Services::instance().events();
    // The context of both connections. The events object outlives this test, so without a context
    // the lambdas would stay connected and hold a reference to a dead list.
    QObject listener;
    QObject::connect(events, &baylo::engine::HostEvents::undoRequested, &listener, [&] { asked << "undo"; });
    QObject::connect(events, &baylo::engine::HostEvents::redoRequested, &listener, [&] { asked << "redo"; });
    undo->trigger();
    redo->trigger();
    // The menu asks for the undo or redo through these events, one for each trigger, in the order
    // of the triggers.
    EXPECT_EQ(asked, QStringList({"undo", "redo"}));
}
