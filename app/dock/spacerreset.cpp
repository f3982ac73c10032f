/*
 * Adds a spacer to the Dock and resets the Dock to its defaults, each as one operation that holds
 * the gate from enter() to leave(). Both ask for a snapshot before the backend changes anything,
 * and its answer becomes the outcome's undoable flag. A reset passes from factoryReset(), which
 * asks the user, to resetToFactory(), which does the work and turns an exception into a failed
 * outcome.
 */
#include "app/dock/dockcontroller.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/waiting.h"

#include <exception>
#include <stdexcept>

namespace baylo {

QCoro::Task<Outcome> DockController::addSpacer()
{
    if (!m_backend->hasSpacers())
        co_return Outcome::failure(QStringLiteral("Spacers are not available with ") + m_backend->name());
    // It stops and restarts the Dock: never in the middle of another operation, here or in another Baylo.
    if (auto refused = m_gate.enter())
        co_return *refused;
    // The controller may go away during a wait below, so the rest uses only this guarded pointer
    // and its own share of the backend.
    QPointer<OperationGate> gate(&m_gate);
    const std::shared_ptr<DockBackend> backend = m_backend;
    auto snapshot = this->snapshot(QStringLiteral("Spacer"));
    const bool undoable = co_await snapshot;
    auto adding = backend->addSpacer();
    const DockStep added = co_await adding;
    if (gate)
        gate->leave();
    if (!added.dockBack)
        co_return Outcome::failure(kDockDownToast);
    // A Dock that did not take the spacer must not be told it did.
    if (!added.ok)
        co_return Outcome::failure(added.problem.isEmpty() ? QStringLiteral("Spacer failed") : added.problem);
    co_return Outcome::done(QStringLiteral("Spacer added"), undoable);
}

QCoro::Task<Outcome> DockController::factoryReset()
{
    // The gate is only looked at here, not entered: resetToFactory() enters it after the answer,
    // so an operation begun while the dialog was open can still refuse the reset.
    if (m_gate.busy() || !m_dialogs)
        co_return Outcome::nothing();
    QPointer<DockController> self(this);
    auto question = confirmFactoryReset();
    if (!co_await question || !self)
        co_return Outcome::nothing();
    auto reset = self->resetToFactory();
    co_return co_await reset;
}

QCoro::Task<bool> DockController::confirmFactoryReset()
{
    if (!m_dialogs)
        co_return false;
    const QString title = QStringLiteral("Reset Dock?");
    const QString body = m_backend->factoryResetQuestion();
    const QString label = QStringLiteral("Reset");
    auto question = m_dialogs->confirm(title, body, label, ConfirmRole::Destructive);
    co_return co_await question;
}

QCoro::Task<Outcome> DockController::resetToFactory()
{
    QPointer<DockController> self(this);
    if (auto refused = self->m_gate.enter())
        co_return *refused;
    QPointer<OperationGate> gate(&self->m_gate);
    const std::shared_ptr<DockBackend> backend = m_backend;

    Outcome outcome;
    std::exception_ptr failure;
    try {
        auto snapshot = self->snapshot(QStringLiteral("Reset Dock to defaults"));
        const bool undoable = co_await snapshot;
        auto resetting = backend->resetToFactory();
        co_await resetting;
        co_await storeMode(Mode::normal);
        if (self)
            self->switchAnimation().reverse();
        const QString done = QStringLiteral("  ✅ RESET");
        co_await ActivityLog::write(done);
        if (self)
            self->setMode(Mode::normal);
        outcome = Outcome::done(QStringLiteral("Dock reset to defaults"), undoable);
        // `busy` stays set through the sync, so the factory values arrive before the controls come back.
        co_await syncInto(self);
    } catch (...) {
        // A catch handler cannot contain co_await, so the exception is kept and logged after the
        // block.
        failure = std::current_exception();
    }
    // An exception from the final sync ends here too and replaces the success already stored in
    // `outcome`.
    if (failure) {
        const QString line = QStringLiteral("  ❌ reset: ") + failureText(failure);
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("Reset failed")));
    }
    // Success and failure both pass here, so the gate does not stay entered.
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
