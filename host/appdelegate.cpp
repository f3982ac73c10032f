#include "host/appdelegate.h"

#include "host/anchoring.h"
#include "host/application.h"
#include "host/logging.h"
#include "host/mainhostwindow.h"

#include "app/history/journal.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace baylo::host {

namespace {

// The entry the keyboard starts on: the first that can be chosen (Undo and Redo are greyed out when empty).
QAction* firstChoice(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->isSeparator() && action->isVisible())
            return action;
    return nullptr;
}

} // namespace

namespace {

constexpr int kIconPoints = 18;
constexpr int kPanelLookDelay = 1000; // ms

// Drawn in the icon's own coordinates: origin at the bottom left, y upwards.
void drawStatusBarIcon(QPainter& p, const QColor& ink)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, kIconPoints);
    p.scale(1, -1);

    QPen pen(ink);
    pen.setWidthF(1.7);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 4.5, 13, 9), 2, 2);

    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (const double x : {5.5, 8.6, 11.7})
        p.drawEllipse(QRectF(x, 8, 1.8, 1.8));
}

} // namespace

StatusIconTone statusIconToneFor(const QColor& panel)
{
    // Relative luminance of the panel: a dark drawing needs a panel brighter than mid-grey.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double y = 0.2126 * linear(panel.redF()) + 0.7152 * linear(panel.greenF()) + 0.0722 * linear(panel.blueF());
    // Where white and near-black contrast equally with the panel.
    return y > 0.18 ? StatusIconTone::Dark : StatusIconTone::Light;
}

StatusClick statusClickAction(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers, bool macOS)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return StatusClick::OpenMenu;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: // the second click of a pair still counts as a click
        return macOS && modifiers.testFlag(Qt::MetaModifier) ? StatusClick::OpenMenu : StatusClick::ToggleWindow;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return StatusClick::Nothing;
}

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    useAccessoryActivationPolicy();
    configureStatusItem();
    // After the current event: the window may still be settling from its own set-up.
    QTimer::singleShot(0, this, [this] {
        QWindow* window = mainWindow();
        if (!window)
            return;
        if (statusItemsAvailable())
            window->hide();
        else
            showAnchored(window); // nothing else would ever bring it on screen
    });
    // Qt sends it to the system log (the unified log on macOS) when no terminal shows standard error.
    qCInfo(lcHost, "Baylo status item configured");
}

bool AppDelegate::applicationShouldHandleReopen()
{
    if (QWindow* window = mainWindow())
        hideWindow(window);
    return false;
}

void AppDelegate::configureStatusItem()
{
    if (!m_statusItem) {
        m_statusItem = new QSystemTrayIcon(this);
        connect(m_statusItem, &QSystemTrayIcon::activated, this, &AppDelegate::statusItemClicked);
    }
    m_statusItem->setToolTip(QStringLiteral("Baylo"));
    updateStatusIcon();
#ifndef Q_OS_MACOS
    // Exported as the platform's own menu where the tray takes one (a StatusNotifierItem's menu over
    // D-Bus, which the panel draws and its screen reader reads); the X11 tray pops it up itself. On
    // macOS a menu given to the item would open on every click, not on the right one only.
    m_statusItem->setContextMenu(statusMenu());
#endif
    m_statusItem->setVisible(true);
    // The tray knows where the item is only once it has taken it in: look at the panel again then.
    QTimer::singleShot(kPanelLookDelay, this, &AppDelegate::updateStatusIcon);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        updateStatusIcon();
    return QObject::eventFilter(watched, event);
}

StatusIconTone AppDelegate::statusIconTone() const
{
#ifdef Q_OS_MACOS
    return StatusIconTone::Template;
#else
    // An X11 tray shows the panel through the icon's clear corners; the desktop's palette is only a
    // guess at the panel (many desktops pair a light palette with a dark panel).
    if (m_statusItem && QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect item = m_statusItem->geometry();
        QScreen* screen = item.isEmpty() ? nullptr : QGuiApplication::screenAt(item.center());
        if (screen) {
            const QImage shot = screen->grabWindow(0, item.x(), item.y(), item.width(), item.height()).toImage();
            if (shot.width() >= 2 && shot.height() >= 2) {
                const int r = shot.width() - 1;
                const int b = shot.height() - 1;
                int red = 0;
                int green = 0;
                int blue = 0;
                for (const QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
                    const QColor c = shot.pixelColor(p);
                    red += c.red();
                    green += c.green();
                    blue += c.blue();
                }
                return statusIconToneFor(QColor(red / 4, green / 4, blue / 4));
            }
        }
    }
    return statusIconToneFor(QGuiApplication::palette().color(QPalette::Window));
#endif
}

void AppDelegate::updateStatusIcon()
{
    if (!m_statusItem)
        return;
    const StatusIconTone tone = statusIconTone();
    if (tone == m_iconTone && !m_statusItem->icon().isNull())
        return;
    m_iconTone = tone;
    m_statusItem->setIcon(makeStatusBarIcon(tone));
}

engine::StatusItemState AppDelegate::ensureStatusItemVisible()
{
    configureStatusItem();
    engine::StatusItemState state;
    state.visible = m_statusItem && m_statusItem->isVisible();
    state.length = m_statusItem ? kSquareLength : 0.0;
    state.hasImage = m_statusItem && !m_statusItem->icon().isNull();
    return state;
}

void AppDelegate::statusItemClicked(QSystemTrayIcon::ActivationReason reason)
{
#ifdef Q_OS_MACOS
    constexpr bool macOS = true;
#else
    constexpr bool macOS = false;
#endif
    // The keys as they are now: the program is not active and saw no key event of the click.
    const Qt::KeyboardModifiers modifiers = macOS ? QGuiApplication::queryKeyboardModifiers() : Qt::KeyboardModifiers();
    switch (statusClickAction(reason, modifiers, macOS)) {
    case StatusClick::OpenMenu:
        // The X11 tray has already popped up the item's own menu; its first entry takes the focus as
        // when it opens from here, so that a screen reader announces it.
        if (statusMenu()->isVisible())
            statusMenu()->setActiveAction(firstChoice(statusMenu()));
        else
            openStatusMenu();
        return;
    case StatusClick::ToggleWindow:
        toggleMainWindow();
        return;
    case StatusClick::Nothing:
        return;
    }
}

void AppDelegate::toggleMainWindow()
{
    QWindow* window = mainWindow();
    if (!window)
        return;
    const bool minimised = window->windowStates().testFlag(Qt::WindowMinimized);
    if (window->isVisible() && !minimised && window->isActive())
        hideWindow(window);
    else
        showAnchored(window);
}

void AppDelegate::openStatusMenu(std::optional<QPoint> at)
{
    QMenu* menu = statusMenu();
    if (!at) {
        at = QCursor::pos();
        if (m_statusItem) {
            const QRect item = m_statusItem->geometry();
            if (!item.isEmpty())
                at = QPoint(item.left(), item.bottom() + 1);
        }
    }
    // The keys go to the active program: without this they would reach the one in front (macOS).
    activateIgnoringOtherApps();
    menu->popup(*at);
    // Arrow keys and Return work at once, as in a menu opened from the keyboard.
    menu->setActiveAction(firstChoice(menu));
}

QMenu* AppDelegate::statusMenu()
{
    if (m_statusMenu)
        return m_statusMenu.get();
    m_statusMenu = std::make_unique<QMenu>();
    m_statusMenu->setObjectName(QStringLiteral("statusMenu"));
    m_statusMenu->setAccessibleName(QStringLiteral("Baylo"));
    // An entry chosen through its accessibility action is triggered without the menu closing, which
    // would leave it holding the pointer and the keyboard.
    connect(m_statusMenu.get(), &QMenu::triggered, m_statusMenu.get(), &QMenu::close);

    addHistoryActions(m_statusMenu.get());
    QAction* show = m_statusMenu->addAction(QStringLiteral("Show Baylo"), this, &AppDelegate::showWindowFromMenu);
    show->setObjectName(QStringLiteral("showBaylo"));
    QAction* hide = m_statusMenu->addAction(QStringLiteral("Hide Window"), this, &AppDelegate::hideWindowFromMenu);
    hide->setObjectName(QStringLiteral("hideWindow"));
    m_statusMenu->addSeparator();
    // Ctrl is the Command key on macOS.
    QAction* quit = m_statusMenu->addAction(QStringLiteral("Quit Baylo"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                                            &AppDelegate::quitFromMenu);
    quit->setObjectName(QStringLiteral("quitBaylo"));
    quit->setMenuRole(QAction::NoRole);
    return m_statusMenu.get();
}

// The window and any command line write the journal: it is read as the menu opens, not followed.
void AppDelegate::addHistoryActions(QMenu* menu)
{
    QAction* undo = menu->addAction(QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("undoChange"));
    QAction* redo = menu->addAction(QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("redoChange"));
    menu->addSeparator();
    engine::HostEvents* events = engine::Services::instance().events();
    connect(undo, &QAction::triggered, events, &engine::HostEvents::undoRequested);
    connect(redo, &QAction::triggered, events, &engine::HostEvents::redoRequested);
    const auto refresh = [undo, redo] {
        Journal journal;
        try {
            journal = readJournal(historyFolder());
        } catch (const std::exception&) {
            // Unreadable: nothing to offer; the next snapshot sets it aside.
        }
        undo->setText(journal.undo.isEmpty() ? QStringLiteral("Undo")
                                             : QStringLiteral("Undo ") + journal.undo.last().label);
        undo->setEnabled(!journal.undo.isEmpty());
        redo->setText(journal.redo.isEmpty() ? QStringLiteral("Redo")
                                             : QStringLiteral("Redo ") + journal.redo.last().label);
        redo->setEnabled(!journal.redo.isEmpty());
    };
    connect(menu, &QMenu::aboutToShow, this, refresh);
    refresh();
}

void AppDelegate::showWindowFromMenu()
{
    if (QWindow* window = mainWindow())
        showAnchored(window);
}

void AppDelegate::hideWindowFromMenu()
{
    if (QWindow* window = mainWindow())
        hideWindow(window);
}

void AppDelegate::quitFromMenu() { QCoreApplication::quit(); }

QWindow* AppDelegate::mainWindow() const
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        if (qobject_cast<MainHostWindow*>(w))
            return w;
    }
    // Widgets' own windows (the menu, the tray icon on X11) are not the program's window.
    for (QWindow* w : windows) {
        if (!w->inherits("QWidgetWindow"))
            return w;
    }
    return nullptr;
}

void AppDelegate::showAnchored(QWindow* window)
{
    if (!window)
        return;
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    const bool wasShown = window->isVisible();
    positionWindowUnderStatusItem(window);
    showOnActiveSpace(window);
    window->show();
    window->raise();
    // Wayland focuses a window as it maps it; asking as well only logs a warning where the compositor
    // has no activation protocol.
    if (windowsCanBePositioned() || wasShown)
        window->requestActivate();
    activateIgnoringOtherApps();
}

void AppDelegate::positionWindowUnderStatusItem(QWindow* window) const
{
    if (!window)
        return;
    const QRectF item = m_statusItem ? QRectF(m_statusItem->geometry()) : QRectF();
    const WindowPlacement placement =
        windowPlacement(!item.isEmpty(), statusItemsAvailable(), windowsCanBePositioned());
    // A point where the tray gives no geometry: the click on the item was where the pointer is.
    const QRectF anchor = placement == WindowPlacement::UnderPointer ? QRectF(QCursor::pos(), QSizeF(0, 0)) : item;

    std::optional<QRectF> visible;
    if (placement == WindowPlacement::UnderItem || placement == WindowPlacement::UnderPointer) {
        QList<ScreenFrames> screens;
        for (const QScreen* s : QGuiApplication::screens())
            screens.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
        std::optional<QRectF> primary;
        if (const QScreen* s = QGuiApplication::primaryScreen())
            primary = QRectF(s->availableGeometry());
        visible = visibleFrameForStatusItem(anchor, screens, primary);
    } else if (const QScreen* s = window->screen()) {
        visible = QRectF(s->availableGeometry());
    }
    if (!visible)
        return;
    // A screen shorter than the window (a 13-inch Mac with its Dock, a 768-pixel laptop) would leave
    // its footer out of reach: the frameless window cannot be resized by hand.
    if (auto* host = qobject_cast<MainHostWindow*>(window))
        host->fitInto(visible->toRect());
    if (placement == WindowPlacement::ByWindowSystem)
        return; // Wayland opens it centred on its own; asking would only log a warning

    const QSizeF size(window->frameGeometry().size());
    const QPointF origin = placement == WindowPlacement::Centred ? centredWindowOrigin(*visible, size)
                                                                 : anchoredWindowOrigin(anchor, *visible, size);
    // The frame's origin, so that the window's top edge (decorations included) is where it belongs.
    const QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    window->setPosition(origin.toPoint() + offset);
}

void AppDelegate::hideWindow(QWindow* window)
{
    if (!window)
        return;
    if (statusItemsAvailable())
        window->hide();
    else
        window->showMinimized();
}

QIcon AppDelegate::makeStatusBarIcon(StatusIconTone tone)
{
    QColor ink(Qt::black);
    if (tone == StatusIconTone::Dark)
        ink = QColor(0x1c, 0x1c, 0x1e);
    else if (tone == StatusIconTone::Light)
        ink = QColor(Qt::white);
    QIcon icon;
    for (const int scale : {1, 2, 3}) {
        QPixmap pixmap(kIconPoints * scale, kIconPoints * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawStatusBarIcon(painter, ink);
        painter.end();
        icon.addPixmap(pixmap);
    }
    // A template image: macOS tints it for the menu bar's appearance. Elsewhere a mask would be
    // drawn as it is, black on whatever panel.
    icon.setIsMask(tone == StatusIconTone::Template);
    return icon;
}

} // namespace baylo::host
