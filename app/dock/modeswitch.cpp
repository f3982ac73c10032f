/*
 * Runs the controller's two mode switches as coroutines with the same order of steps: enter the
 * gate, start the animation, take an undo snapshot, let the backend switch, store the mode, then
 * update the controller. A throw from the backend or the store is caught, logged and turned into a
 * failed outcome, and the animation is run the other way. Since the controller can be destroyed
 * during an await, the steps after the backend's switch reach it through a QPointer.
 */
#include "app/dock/dockcontroller.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/waiting.h"
#include "engine/services.h"

#include <exception>
#include <stdexcept>

namespace baylo {

QCoro::Task<> DockController::storeMode(Mode mode)
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        throw std::runtime_error("no key-value preference store");
    if (!prefs->setString(QStringLiteral("mode"), modeText(mode)))
        throw std::runtime_error("the preference store could not save the mode");
    // Makes this a coroutine, so the throws above surface where the caller awaits it, inside the
    // switch's try block.
    co_return;
}

QCoro::Task<Outcome> DockController::switchToMinimal()
{
    // A refusal returns without leave(), which would release the lock and clear the hold of an
    // operation already running.
    if (auto refused = m_gate.enter())
        co_return *refused;
    QPointer<DockController> self(this);
    // Left even when this object is gone mid-operation (the gate may outlive it), unless the gate went too.
    QPointer<OperationGate> gate(&m_gate);
    // The shared pointer keeps this backend alive through the awaits, even if the controller goes.
    const std::shared_ptr<DockBackend> backend = m_backend;
    Outcome outcome;
    const QDateTime lastRestore = m_lastRestore;
    switchAnimation().forward();
    const QString header = QStringLiteral("════ → MINIMAL ════");
    co_await ActivityLog::write(header);
    auto snapshot = this->snapshot(QStringLiteral("Minimal mode"));
    const bool undoable = co_await snapshot;

    // A handler may not contain co_await, so the exception is kept here and logged after the
    // catch.
    std::exception_ptr failure;
    try {
        auto switching = backend->switchToMinimal(lastRestore);
        co_await switching;
        co_await storeMode(Mode::minimal);
        const QString done = QStringLiteral("  ✅ MINIMAL");
        co_await ActivityLog::write(done);
        if (self) {
            self->setMode(Mode::minimal);
            self->startStabilizing();
        }
        outcome = Outcome::done(QStringLiteral("Minimal mode active"), undoable);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString line = QStringLiteral("  ❌ toMin: ") + failureText(failure);
        co_await ActivityLog::write(line);
        if (self)
            self->switchAnimation().reverse();
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("Switch failed")));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

QCoro::Task<Outcome> DockController::switchToNormal()
{
    if (auto refused = m_gate.enter())
        co_return *refused;
    QPointer<DockController> self(this);
    // Left even when this object is gone mid-operation (the gate may outlive it), unless the gate went too.
    QPointer<OperationGate> gate(&m_gate);
    const std::shared_ptr<DockBackend> backend = m_backend;
    Outcome outcome;
    switchAnimation().reverse();
    const QString header = QStringLiteral("════ → NORMAL ════");
    co_await ActivityLog::write(header);
    auto snapshot = this->snapshot(QStringLiteral("Normal mode"));
    const bool undoable = co_await snapshot;

    std::exception_ptr failure;
    try {
        auto switching = backend->switchToNormal();
        const ModeSwitchEnd end = co_await switching;
        co_await storeMode(Mode::normal);
        // The backend can report a failure without throwing: the mode then counts as Normal, in
        // the store and in the controller, but the outcome fails and the restore time, stabilizing
        // and sync are skipped. The animation is not turned back, since failure stays null.
        if (end.earlyFailure) {
            if (self)
                self->setMode(Mode::normal);
            outcome = Outcome::failure(*end.earlyFailure);
        } else {
            const QString done = QStringLiteral("  ✅ NORMAL");
            co_await ActivityLog::write(done);
            if (self) {
                // The next switch to Minimal hands this time to the backend.
                if (end.restored)
                    self->setLastRestore(QDateTime::currentDateTime());
                self->setMode(Mode::normal);
                self->startStabilizing();
            }
            outcome = Outcome::done(QStringLiteral("Normal mode restored"), undoable);
            // The backup brought back settings of its own; what was changed while Minimal is gone.
            // `busy` stays set through the sync, so the controls come back with the Dock's values.
            auto sync = syncInto(self);
            co_await sync;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString line = QStringLiteral("  ❌ toNrm: ") + failureText(failure);
        co_await ActivityLog::write(line);
        if (self)
            self->switchAnimation().forward();
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("Switch failed")));
    }
    // leave() can emit idle(), which lets held writes run, so it comes after the mode and the
    // outcome are settled.
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
