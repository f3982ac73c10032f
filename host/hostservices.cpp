/*
 * Implements the platform services of the app library over Qt and one main window, and hands them
 * to the shared engine::Services registry. Registration builds the services and wires display
 * changes to the registry's event object; unregistration takes back those that hold the given
 * window. Requests to the window go through a guarded pointer and answer false once it is gone.
 * News runs the other way: the window's signals are checked against a remembered on-screen state,
 * and listeners hear of real changes only.
 */
#include "host/hostservices.h"

#include "host/appdelegate.h"
#include "host/application.h"
#include "host/globalshortcuts.h"
#include "host/loginitem.h"
#include "host/mainhostwindow.h"
#include "host/preferences.h"

#include <QColor>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace baylo::host {

WindowService::WindowService(MainHostWindow* window, std::shared_ptr<engine::ScreenInfo> screens)
    : m_window(window)
    , m_screens(std::move(screens))
{
    if (!window)
        return;
    connect(window, &MainHostWindow::closeRequested, this,
            [this] { notify([](engine::WindowListener* l) { l->onWindowClose(); }); });
    // Minimizing leaves a window visible in Qt's terms, so the state signal is needed beside the
    // visibility one.
    connect(window, &QWindow::visibleChanged, this, &WindowService::notifyOnScreen);
    connect(window, &QWindow::windowStateChanged, this, &WindowService::notifyOnScreen);
    // The starting state is recorded without telling anyone; the first notice is for a later
    // change.
    m_onScreen = onScreen();
}

bool WindowService::onScreen() const
{
    return m_window && m_window->isVisible() && !m_window->windowStates().testFlag(Qt::WindowMinimized);
}

bool WindowService::isVisible() const { return onScreen(); }

bool WindowService::toggleShown()
{
    // The cast gives null for a missing delegate or one of another class; false then means nothing
    // was toggled.
    auto* delegate = qobject_cast<AppDelegate*>(applicationDelegate());
    if (!delegate || !m_window)
        return false;
    delegate->toggleMainWindow();
    return true;
}

template <typename Event>
void WindowService::notify(Event event)
{
    // A copy: a listener may unsubscribe while it is told.
    const auto listeners = m_listeners;
    // The live list is looked up before each call: if listener A removes B while being told, B is
    // still in the copy but is skipped, as it may already be destroyed. One added meanwhile waits
    // for the next event.
    for (engine::WindowListener* l : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            event(l);
    }
}

void WindowService::notifyOnScreen()
{
    const bool now = onScreen();
    // Several signals can describe one change, and some change nothing here: hiding a window that
    // is already minimized goes from false to false and sends no second onWindowHide.
    if (now == m_onScreen)
        return;
    // Stored before the listeners run, so that a listener which shows or hides the window is
    // compared with the new state.
    m_onScreen = now;
    if (now)
        notify([](engine::WindowListener* l) { l->onWindowShow(); });
    else
        notify([](engine::WindowListener* l) { l->onWindowHide(); });
}

QCoro::Task<bool> WindowService::nextFrame(std::chrono::milliseconds limit)
{
    if (!onScreen())
        co_return false;
    QTimer wait;
    wait.setSingleShot(true);
    bool shown = false;
    // The render thread swaps; one queued call brings the news here and ends the wait early. Once the
    // timer is gone, a late call is dropped with it.
    connect(
        m_window, &QQuickWindow::frameSwapped, &wait,
        [&wait, &shown] {
            shown = true;
            // Restarting with 0 makes the timeout fire on the next pass of the event loop, so both
            // outcomes resume the coroutine the same way. With a limit of 100 ms, a swap at 16 ms
            // ends the wait then with true; no swap ends it at 100 ms with false.
            wait.start(0);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    wait.start(limit);
    co_await qCoro(wait).waitForTimeout();
    co_return shown;
}

QCoro::Task<bool> WindowService::ensureInitialized() { co_return !m_window.isNull(); }

void WindowService::applyOptions(const engine::WindowOptions& o)
{
    if (!m_window)
        return;
    if (o.titleBarStyle == engine::TitleBarStyle::Hidden && !o.windowButtonVisibility)
        m_window->setFlag(Qt::FramelessWindowHint, true);
    m_window->setWantedSizes(o.size, o.minimumSize);
    if (o.backgroundArgb)
        m_window->setColor(QColor::fromRgba(*o.backgroundArgb));
    if (o.title)
        m_window->setTitle(*o.title);
    if (o.skipTaskbar)
        applySkipTaskbar(*o.skipTaskbar);
    // Centering reads the window's size, so it follows setWantedSizes. For an area of 1920x1080 at
    // 0,0 the centre is 959,539; a window of 800x600 then goes to 559,239.
    if (o.center && m_screens) {
        if (const auto screen = m_screens->primaryScreen()) {
            const QRect area = screen->visibleFrame;
            const QSize size = m_window->size();
            m_window->setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
}

QCoro::Task<bool> WindowService::waitUntilReadyToShow(engine::WindowOptions options, std::function<void()> ready)
{
    if (!m_window)
        co_return false;
    // Nothing here suspends: the options are in place when the callback runs, and both are done
    // before the caller has its answer.
    applyOptions(options);
    if (ready)
        ready();
    co_return true;
}

bool WindowService::applySkipTaskbar(bool skip)
{
    if (!m_window)
        return false;
#ifdef Q_OS_MACOS
    Q_UNUSED(skip); // the accessory activation policy keeps the program out of the Dock and the switcher
#else
    // Without a status item the task-bar entry is the only way back to a hidden window.
    const bool tool = skip && statusItemsAvailable();
    // The type bits are cleared first because Qt::Tool contains the bit of Qt::Window: adding
    // Window to a tool window would leave it a tool. Other flags, such as the frameless hint, are
    // kept.
    const Qt::WindowFlags others = m_window->flags() & ~Qt::WindowType_Mask;
    m_window->setFlags(others | (tool ? Qt::Tool : Qt::Window));
#endif
    return true;
}

QCoro::Task<bool> WindowService::setSkipTaskbar(bool skip) { co_return applySkipTaskbar(skip); }

QCoro::Task<bool> WindowService::setPreventClose(bool prevent)
{
    if (!m_window)
        co_return false;
    m_window->setPreventClose(prevent);
    co_return true;
}

QCoro::Task<bool> WindowService::hide()
{
    if (!m_window)
        co_return false;
    AppDelegate::hideWindow(m_window);
    co_return true;
}

QCoro::Task<bool> WindowService::minimize()
{
    if (!m_window)
        co_return false;
    // True says only that the request was made; listeners hear of it once the window reports its
    // new state.
    m_window->showMinimized();
    co_return true;
}

QCoro::Task<bool> WindowService::close()
{
    if (!m_window)
        co_return false;
    co_return m_window->close();
}

QCoro::Task<bool> WindowService::startDragging()
{
    if (!m_window)
        co_return false;
    co_return m_window->startSystemMove();
}

void WindowService::addListener(engine::WindowListener* listener)
{
    // Null and repeated listeners are ignored, so each is told once per event. The pointers are
    // not owned: a listener must be removed before it is destroyed.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void WindowService::removeListener(engine::WindowListener* listener) { std::erase(m_listeners, listener); }

QString StandardFileLocations::applicationCacheDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

namespace {

engine::ScreenDescription describe(const QScreen* s)
{
    // The values are matched by position, so their order must follow ScreenDescription.
    return {s->geometry(), s->availableGeometry(), s->devicePixelRatio(), s->name()};
}

} // namespace

QList<engine::ScreenDescription> DesktopScreenInfo::screens() const
{
    QList<engine::ScreenDescription> all;
    for (const QScreen* s : QGuiApplication::screens())
        all.append(describe(s));
    return all;
}

std::optional<engine::ScreenDescription> DesktopScreenInfo::primaryScreen() const
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return describe(s);
    return std::nullopt;
}

bool ViewSurface::runApp(const QUrl& root)
{
    if (!m_window)
        return false;
    m_window->setSource(root);
    // The status is read straight after setSource, so the root must be a URL that loads at once,
    // such as a local file or resource; one still loading counts as a failure.
    if (m_window->status() != QQuickView::Ready) {
        for (const QQmlError& e : m_window->errors())
            qWarning().noquote() << e.toString();
        return false;
    }
    return true;
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::chooseFile(engine::FileChoice choice)
{
    // The dialog deletes itself on close, hence the guarded pointer, which is tested again after
    // the wait.
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, choice.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(choice.save     ? QFileDialog::AnyFile
                        : choice.folder ? QFileDialog::Directory
                                        : QFileDialog::ExistingFile);
    dialog->setNameFilters(choice.nameFilters);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!choice.suggestedName.isEmpty())
        dialog->selectFile(choice.suggestedName);
    // A save names its form by the filter as much as by the name typed: the filter's suffix is added to a
    // name without one.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [d = dialog.data()](const QString& filter) {
        // The first pattern decides: "Images (*.png *.jpg)" gives "png", while "All files (*)" has
        // no match and clears the suffix.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        d->setDefaultSuffix(m.hasMatch() ? m.captured(1) : QString());
    });
    // Qt sends this signal when the user picks a filter, so it is sent by hand for the one
    // preselected, after the connection above exists.
    if (choice.save && !choice.nameFilters.isEmpty())
        emit dialog->filterSelected(choice.nameFilters.first());
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

HostStatusItem::Answer HostStatusItem::ensureVisible()
{
    auto* delegate = qobject_cast<AppDelegate*>(applicationDelegate());
    if (!delegate)
        return {{}, QStringLiteral("Baylo app delegate is unavailable")};
    Answer answer{delegate->ensureStatusItemVisible(), {}};
    // Without a tray the item can never be seen; the caller must keep the window on screen.
    if (!statusItemsAvailable())
        answer.failure = QStringLiteral("The desktop has no system tray");
    return answer;
}

void registerPlatformServices(MainHostWindow* window)
{
    auto& services = engine::Services::instance();
    services.setFileLocations(std::make_shared<StandardFileLocations>());
    // Shared between the registry and the window service, which centers the window with it.
    auto screens = std::make_shared<DesktopScreenInfo>();
    services.setScreenInfo(screens);
    // Every display the desktop adds, removes or resizes reaches the rules as one kind of news.
    engine::HostEvents* events = services.events();
    // With the event object as receiver, a connection ends when either it or the screen is
    // destroyed.
    const auto follow = [events](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, events, &engine::HostEvents::screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, events, [events, follow](QScreen* screen) {
        follow(screen);
        emit events->screensChanged();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, events, &engine::HostEvents::screensChanged);
    services.setPreferences(std::make_shared<SettingsPreferences>());
    services.setWindowManager(std::make_shared<WindowService>(window, screens));
    services.setLoginItem(loginItemForThisProgram());
    services.setFileDialogs(std::make_shared<DesktopFileDialogs>());
#ifdef Q_OS_MACOS
    services.setFileIcons(finderIcons());
#endif
    services.setStatusItem(std::make_shared<HostStatusItem>());
    services.setGlobalShortcuts(desktopGlobalShortcuts());
    services.setSurface(std::make_shared<ViewSurface>(window));
}

void unregisterPlatformServices(MainHostWindow* window)
{
    auto& services = engine::Services::instance();
    // Comparing windows spares services since registered for another one. The guarded pointer
    // becomes null with its window, so this must run while the window still exists.
    if (auto* wm = dynamic_cast<WindowService*>(services.windowManager().get()); wm && wm->window() == window)
        services.setWindowManager(nullptr);
    if (auto* surface = dynamic_cast<ViewSurface*>(services.surface().get()); surface && surface->window() == window)
        services.setSurface(nullptr);
}

} // namespace baylo::host
