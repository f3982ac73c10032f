#include "app/dock/dockcontroller.h"
#include "app/dock/dockreturn.h"

namespace baylo {

std::optional<Outcome> DockController::beginWriteOrHold(const DockKey& k, std::optional<QVariant> value)
{
    // A `killall Dock` during an operation would land in the middle of an import or a restart. Another Baylo's
    // operation holds the write the same way: it goes out after it.
    if (!m_gate.busy()) {
        auto refused = m_gate.beginWrite();
        if (!refused)
            return std::nullopt;
        if (!refused->cancelled())
            return refused;
    }
    if (value)
        setSetting(k, *value);
    m_heldWrites[k.id] = std::move(value);
    return Outcome::done();
}

// Optimistic: the screen shows the new value before the command starts, and nothing is read back.
QCoro::Task<Outcome> DockController::writeSetting(const DockKey& k, QVariant value)
{
    if (!m_backend->has(k.id))
        co_return Outcome::failure(m_backend->unavailableText());
    QPointer<DockController> self(this);
    const QVariant written = writtenValue(k, value);
    if (k.writerSetsField)
        setSetting(k, written);
    if (auto held = beginWriteOrHold(k, written))
        co_return *held;
    QPointer<OperationGate> gate(&m_gate);
    const auto i = std::size_t(k.id);
    ++m_writesRunning[i];
    const std::shared_ptr<DockBackend> backend = m_backend;
    DockSettings settings = m_settings;
    setSettingValue(settings, k, written);
    auto snapshot = this->snapshot(changeLabel(k, m_dockValues[i], written));
    const bool undoable = co_await snapshot;
    // An operation began during the export: the write waits for it like any other.
    if (self && self->m_gate.busy()) {
        --self->m_writesRunning[i];
        self->m_heldWrites[k.id] = written;
        self->m_gate.endWrite();
        co_return Outcome::done();
    }
    auto writing = backend->write(k, written, settings);
    const DockStep result = co_await writing;
    if (gate)
        gate->endWrite();
    if (self) {
        --self->m_writesRunning[i];
        self->noteChange(k);
        if (result.ok)
            self->m_dockValues[i] = written;
    }
    // Nobody is left to hear of a Dock that is slow to come back once the controller has gone.
    if (!self)
        co_return result.ok ? Outcome::done() : Outcome::failure({});
    auto back = backend->cameBack(DockRestart::settingWrite);
    if (!co_await back)
        co_return Outcome::failure(kDockDownToast);
    // A write says nothing on screen of its own.
    co_return result.ok ? Outcome::done({}, undoable) : Outcome::failure(result.problem);
}

// The key is deleted rather than written, so the Dock falls back to its own default, which the state
// then shows.
QCoro::Task<Outcome> DockController::resetSetting(const DockKey& k)
{
    if (!m_backend->has(k.id))
        co_return Outcome::failure(m_backend->unavailableText());
    QPointer<DockController> self(this);
    setSetting(k, fieldValue(k, QString::fromLatin1(k.defaultText)));
    if (auto held = beginWriteOrHold(k, std::nullopt))
        co_return *held;
    QPointer<OperationGate> gate(&m_gate);
    const auto i = std::size_t(k.id);
    ++m_writesRunning[i];
    const QString toast = QString::fromUtf8(k.resetToast);
    const QVariant fallback = setting(k);
    const std::shared_ptr<DockBackend> backend = m_backend;
    auto snapshot = this->snapshot(changeLabel(k, m_dockValues[i], fallback));
    const bool undoable = co_await snapshot;
    if (self && self->m_gate.busy()) {
        --self->m_writesRunning[i];
        self->m_heldWrites[k.id] = std::nullopt;
        self->m_gate.endWrite();
        co_return Outcome::done();
    }
    auto resetting = backend->reset(k);
    const DockStep result = co_await resetting;
    if (gate)
        gate->endWrite();
    if (self) {
        --self->m_writesRunning[i];
        self->noteChange(k);
        if (result.ok)
            self->m_dockValues[i] = fallback;
    }
    // Nobody is left to hear of a Dock that is slow to come back once the controller has gone.
    if (!self)
        co_return result.ok ? Outcome::done() : Outcome::failure({});
    auto back = backend->cameBack(DockRestart::settingReset);
    if (!co_await back)
        co_return Outcome::failure(kDockDownToast);
    if (!result.problem.isEmpty())
        co_return Outcome::failure(result.problem);
    // A key that was not set fails to delete, and the Dock shows its default all the same.
    co_return Outcome::done(toast, undoable && result.ok);
}

// One at a time, in table order; an operation that starts meanwhile holds the rest again.
QCoro::Task<> DockController::writeHeld(QPointer<DockController> self)
{
    // A write that finds another Baylo holding the Dock is held again: it waits for the next end of an operation
    // rather than being tried again and again now.
    std::size_t left = self ? self->m_heldWrites.size() : 0;
    while (self && !self->m_gate.busy() && !self->m_heldWrites.empty() && left-- > 0) {
        const auto next = self->m_heldWrites.begin();
        const DockKey& k = dockKey(next->first);
        const std::optional<QVariant> value = next->second;
        self->m_heldWrites.erase(next);
        if (value) {
            // The operation may have shown its own value since; the user's came later.
            self->setSetting(k, *value);
            auto write = self->writeSetting(k, *value);
            co_await write;
        } else {
            auto reset = self->resetSetting(k);
            const Outcome outcome = co_await reset;
            // Whoever asked for the reset has long had its answer; the window still shows what it did.
            if (self && !outcome.message.isEmpty())
                emit self->heldWriteFinished(outcome);
        }
    }
}

} // namespace baylo
