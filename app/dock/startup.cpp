#include "app/dock/startup.h"

#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/runner/debugprint.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "engine/methodchannel.h"

#include <QCborMap>

namespace baylo {

namespace {

// One attempt: empty when it worked, else what went wrong.
QCoro::Task<QString> ensureVisibleOnce()
{
    const engine::MethodChannel channel(engine::kStatusItemChannel, engine::Services::instance().messenger());
    auto call = channel.invokeMethod(QStringLiteral("ensureVisible"));
    const engine::MethodResult reply = co_await call;
    if (!reply.isSuccess())
        co_return reply.toString();
    if (!reply.value.isMap() && !reply.value.isNull() && !reply.value.isUndefined())
        co_return QStringLiteral("unexpected reply ") + reply.toString();

    debugPrint(QStringLiteral("Baylo status item result: ") + reply.toString());
    const auto window = engine::Services::instance().windowManager();
    if (!window)
        co_return QStringLiteral("no window manager to hide the window");
    auto hide = window->hide();
    const bool hidden = co_await hide;
    if (!hidden)
        co_return QStringLiteral("the window could not be hidden");
    co_return QString();
}

// However the frame fares, the sync starts by then.
constexpr std::chrono::milliseconds kFirstFrameWait{1000};

} // namespace

QCoro::Task<> ensureStatusItemVisible()
{
    for (int attempt = 1; attempt <= kStatusItemAttempts; ++attempt) {
        auto once = ensureVisibleOnce();
        const QString failure = co_await once;
        if (failure.isEmpty())
            co_return;
        debugPrint(QStringLiteral("Baylo status item attempt %1 failed: %2").arg(attempt).arg(failure));
        auto wait = pause(kStatusItemRetryDelay);
        co_await wait;
    }
}

QCoro::Task<> resumeStoppedDock()
{
    const QString tag = QStringLiteral("cont");
    const QString command = resumeStoppedDockCommand();
    const CommandResult result = co_await runCommand(tag, command);
    if (result.out == QLatin1String("resumed")) {
        const QString line = QStringLiteral("  ⚠️  Dock was left stopped — resumed");
        co_await ActivityLog::write(line);
    }
}

void HomeState::initState()
{
    if (m_initialised)
        return;
    m_initialised = true;

    if (const auto window = engine::Services::instance().windowManager()) {
        window->addListener(this);
        m_window = window;
        // Destroyed without dispose (the root torn down some other way): the window must not keep
        // calling a listener that is gone.
        connect(this, &QObject::destroyed, [weak = m_window, listener = static_cast<engine::WindowListener*>(this)] {
            if (const auto w = weak.lock())
                w->removeListener(listener);
        });
        setPulsePaused(!window->isVisible());
    }

    listenToOutsideChanges();
    listenToHistoryMenu();
    ensureStatusItemVisible();
    startUp(QPointer<HomeState>(this));
}

QCoro::Task<> HomeState::startUp(QPointer<HomeState> self)
{
    auto load = ActivityLog::load();
    co_await load;
    if (!self)
        co_return;
    // On screen, the first frame goes first: the sync's sixteen child processes started beside it would
    // hold it back by about half a second on two cores. A window that is hidden has no frame to wait for.
    if (const auto window = self->m_window.lock(); window && window->isVisible()) {
        auto frame = window->nextFrame(kFirstFrameWait);
        co_await frame;
        if (!self)
            co_return;
    }
    // Beside the sync, not before it: its reads need no running Dock.
    resumeStoppedDock();
    self->m_firstSyncRunning = true;
    auto sync = self->syncFromDock();
    co_await sync;
    if (!self)
        co_return;
    self->m_firstSyncRunning = false;
    emit self->firstSyncEnded();
    auto presets = self->loadPresetList(true);
    co_await presets;
    if (self)
        self->reloadHistory();
}

void HomeState::listenToOutsideChanges()
{
    const engine::MethodChannel channel(engine::kOutsideChangesChannel, engine::Services::instance().messenger());
    QPointer<HomeState> self(this);
    channel.setMethodCallHandler([self](const engine::MethodCall& call, const engine::MethodReply& reply) {
        if (!self) {
            reply.notImplemented();
            return;
        }
        if (call.method == QLatin1String("operationStarted")) {
            self->setOutsideOperation(true);
        } else if (call.method == QLatin1String("operationEnded")) {
            self->setOutsideOperation(false);
            if (call.arguments.toMap().value(QStringLiteral("changed")).toBool())
                self->refreshWhenIdle();
        } else {
            reply.notImplemented();
            return;
        }
        reply.success();
    });
}

void HomeState::listenToHistoryMenu()
{
    const engine::MethodChannel channel(engine::kHistoryChannel, engine::Services::instance().messenger());
    QPointer<HomeState> self(this);
    channel.setMethodCallHandler([self](const engine::MethodCall& call, const engine::MethodReply& reply) {
        if (self && call.method == QLatin1String("undo"))
            self->startUndo();
        else if (self && call.method == QLatin1String("redo"))
            self->startRedo();
        else
            return reply.notImplemented();
        reply.success();
    });
}

void HomeState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (const auto window = m_window.lock())
        window->removeListener(this);
    m_window.reset();
    m_pulse->stop();
    m_switch->stop();
}

void HomeState::onWindowClose()
{
    if (const auto window = m_window.lock())
        window->hide();
}

void HomeState::onWindowShow() { setPulsePaused(false); }

void HomeState::onWindowHide() { setPulsePaused(true); }

} // namespace baylo
