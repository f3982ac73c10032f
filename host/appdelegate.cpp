#include "host/appdelegate.h"

#include "host/anchoring.h"
#include "host/application.h"
#include "host/mainhostwindow.h"

#include "app/dock/history.h"
#include "engine/methodchannel.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <syslog.h>
#endif

namespace baylo::host {

namespace {

constexpr int kIconPoints = 18;

// Drawn in the icon's own coordinates: origin at the bottom left, y upwards.
void drawStatusBarIcon(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, kIconPoints);
    p.scale(1, -1);

    QPen pen(Qt::black);
    pen.setWidthF(1.7);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 4.5, 13, 9), 2, 2);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const double x : {5.5, 8.6, 11.7})
        p.drawEllipse(QRectF(x, 8, 1.8, 1.8));
}

void writeSystemLog(const char* line)
{
#ifdef Q_OS_UNIX
    syslog(LOG_NOTICE, "%s", line);
#endif
    std::fprintf(stderr, "%s\n", line);
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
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
    writeSystemLog("Baylo status item configured");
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
    m_statusItem->setIcon(makeStatusBarIcon());
    m_statusItem->setVisible(true);
}

QCborMap AppDelegate::ensureStatusItemVisible()
{
    configureStatusItem();
    QCborMap reply;
    reply.insert(QStringLiteral("visible"), m_statusItem && m_statusItem->isVisible());
    if (m_statusItem)
        reply.insert(QStringLiteral("length"), kSquareLength);
    else
        reply.insert(QStringLiteral("length"), 0);
    reply.insert(QStringLiteral("hasImage"), m_statusItem && !m_statusItem->icon().isNull());
    return reply;
}

void AppDelegate::statusItemClicked(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        showStatusMenu();
        return;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: // the second click of a pair still counts as a click
        toggleMainWindow();
        return;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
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

void AppDelegate::showStatusMenu()
{
    QMenu* menu = statusMenu();
    QPoint at = QCursor::pos();
    if (m_statusItem) {
        const QRect item = m_statusItem->geometry();
        if (!item.isEmpty())
            at = QPoint(item.left(), item.bottom() + 1);
    }
    menu->popup(at);
}

QMenu* AppDelegate::statusMenu()
{
    if (m_statusMenu)
        return m_statusMenu.get();
    m_statusMenu = std::make_unique<QMenu>();
    m_statusMenu->setObjectName(QStringLiteral("statusMenu"));
    m_statusMenu->setAccessibleName(QStringLiteral("Baylo"));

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
    const auto send = [](const QString& method) {
        const engine::MethodChannel channel(engine::kHistoryChannel, engine::Services::instance().messenger());
        (void)channel.invokeMethod(method);
    };
    connect(undo, &QAction::triggered, this, [send] { send(QStringLiteral("undo")); });
    connect(redo, &QAction::triggered, this, [send] { send(QStringLiteral("redo")); });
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
    positionWindowUnderStatusItem(window);
    showOnActiveSpace(window);
    window->show();
    window->raise();
    window->requestActivate();
    activateIgnoringOtherApps();
}

void AppDelegate::positionWindowUnderStatusItem(QWindow* window) const
{
    if (!window)
        return;
    const QRectF item = m_statusItem ? QRectF(m_statusItem->geometry()) : QRectF();

    std::optional<QRectF> visible;
    if (!item.isEmpty()) {
        QList<ScreenFrames> screens;
        for (const QScreen* s : QGuiApplication::screens())
            screens.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
        std::optional<QRectF> primary;
        if (const QScreen* s = QGuiApplication::primaryScreen())
            primary = QRectF(s->availableGeometry());
        visible = visibleFrameForStatusItem(item, screens, primary);
    } else if (const QScreen* s = window->screen()) {
        visible = QRectF(s->availableGeometry());
    }
    if (!visible)
        return;
    // A screen shorter than the window (a 13-inch Mac with its Dock, a 768-pixel laptop) would leave
    // its footer out of reach: the frameless window cannot be resized by hand.
    if (auto* host = qobject_cast<MainHostWindow*>(window))
        host->fitInto(visible->toRect());
    if (item.isEmpty()) // the platform does not say where the item is
        return;

    const QPointF origin = anchoredWindowOrigin(item, *visible, QSizeF(window->frameGeometry().size()));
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

QIcon AppDelegate::makeStatusBarIcon()
{
    QIcon icon;
    for (const int scale : {1, 2, 3}) {
        QPixmap pixmap(kIconPoints * scale, kIconPoints * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawStatusBarIcon(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    // A template image: macOS tints it for the menu bar's appearance.
    icon.setIsMask(true);
    return icon;
}

} // namespace baylo::host
