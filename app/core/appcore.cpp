#include "app/core/appcore.h"

#include "app/dock/dockchoice.h"
#include "app/dock/dockreturn.h"
#include "app/dock/missingdock.h"
#include "app/runner/log.h"

#include <QPointer>

#include <utility>

namespace baylo {

AppCore::AppCore(QObject* parent)
    : QObject(parent)
    , m_gate(this)
    , m_dock(m_gate, this)
    , m_items(m_gate, this)
    , m_history(m_dock, this)
    , m_presets(m_dock, this)
    , m_transfer(m_presets, this)
{
    const DockChoice& chosen = chosenDock();
    m_dock.setBackend(chosen.kind ? makeDockBackend(*chosen.kind)
                                  : std::make_shared<MissingDockBackend>(chosen.problem));
    m_dock.setJournal(&m_history);
    m_items.setJournal(&m_history);
    m_presets.setJournal(&m_history);
    // After the controller's own: held writes go out before the re-read shows the Dock.
    connect(&m_gate, &OperationGate::idle, this, [this] {
        if (!m_refreshing && std::exchange(m_refreshOwed, false))
            refreshWhenIdle();
    });
}

AppCore::~AppCore() = default;

void AppCore::setDialogs(PresetDialogs* dialogs)
{
    m_dock.setDialogs(dialogs);
    m_history.setDialogs(dialogs);
    m_presets.setDialogs(dialogs);
}

QCoro::Task<> AppCore::startUp(std::function<QCoro::Task<>()> beforeSync)
{
    QPointer<AppCore> self(this);
    auto load = ActivityLog::load();
    co_await load;
    if (!self)
        co_return;
    if (beforeSync) {
        auto before = beforeSync();
        co_await before;
        if (!self)
            co_return;
    }
    // Beside the sync, not before it: its reads need no running Dock. Start-up ends once both have.
    auto woken = wakeDock(self);
    self->m_dock.setFirstSyncRunning(true);
    auto sync = self->m_dock.sync();
    co_await sync;
    co_await woken;
    if (!self)
        co_return;
    self->m_dock.setFirstSyncRunning(false);
    auto presets = self->m_presets.loadList(true);
    co_await presets;
    if (!self)
        co_return;
    auto history = self->m_history.tidy();
    co_await history;
}

QCoro::Task<> AppCore::wakeDock(QPointer<AppCore> self)
{
    if (!self)
        co_return;
    const std::shared_ptr<DockBackend> backend = self->m_dock.sharedBackend();
    auto woken = backend->wakeAtStart();
    const bool running = co_await woken;
    if (!running && self)
        emit self->dockDown(Outcome::failure(kDockDownToast));
}

void AppCore::refreshWhenIdle()
{
    // A sync in the middle of our own operation would show values it is about to replace. However many
    // changes are announced, one re-read runs at a time and at most one more is owed after it: it reads
    // whatever they all did.
    if (m_gate.busy() || m_refreshing) {
        m_refreshOwed = true;
        return;
    }
    refreshFromOutside();
}

QCoro::Task<> AppCore::refreshFromOutside()
{
    QPointer<AppCore> self(this);
    m_refreshing = true;
    auto log = ActivityLog::reload();
    co_await log;
    if (!self)
        co_return;
    auto sync = self->m_dock.sync();
    co_await sync;
    if (!self)
        co_return;
    auto presets = self->m_presets.loadList();
    co_await presets;
    if (!self)
        co_return;
    self->m_history.reload();
    self->m_refreshing = false;
    if (std::exchange(self->m_refreshOwed, false))
        self->refreshWhenIdle();
}

} // namespace baylo
