#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"

#include <exception>
#include <stdexcept>

namespace baylo {

QCoro::Task<Outcome> DockController::addSpacer()
{
    // It stops and restarts the Dock: never in the middle of another operation, here or in another Baylo.
    if (auto refused = m_gate.enter())
        co_return *refused;
    QPointer<OperationGate> gate(&m_gate);
    auto snapshot = this->snapshot(QStringLiteral("Spacer"));
    const bool undoable = co_await snapshot;
    const QString tag = QStringLiteral("spc");
    const QString command = addSpacerCommand();
    auto adding = changeWithDockStopped(tag, command, DockRestart::spacer);
    const StoppedDockChange added = co_await adding;
    if (gate)
        gate->leave();
    if (!added.dockBack)
        co_return Outcome::failure(kDockDownToast);
    // A Dock that did not take the spacer must not be told it did.
    co_return added.result.ok ? Outcome::done(QStringLiteral("Spacer added"), undoable)
                              : Outcome::failure(QStringLiteral("Spacer failed"));
}

QCoro::Task<Outcome> DockController::factoryReset()
{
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
    const QString body = QStringLiteral("Restores factory macOS defaults. All customisations will be lost.");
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

    Outcome outcome;
    std::exception_ptr failure;
    try {
        auto snapshot = self->snapshot(QStringLiteral("Reset Dock to defaults"));
        const bool undoable = co_await snapshot;
        const QString resetTag = QStringLiteral("rst");
        const QString resetCmd = factoryResetCommand();
        // Should the delete fail, the domain is still there: the backup is still the way back to the pinned apps.
        auto resetting = requireStoppedDockChange(resetTag, resetCmd, DockRestart::factoryReset,
                                                  "the Dock's settings could not be deleted");
        co_await resetting;
        const QString rmTag = QStringLiteral("rm-bk");
        const QString rmCmd = removeBackupCommand();
        co_await runCommand(rmTag, rmCmd);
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
        failure = std::current_exception();
    }
    if (failure) {
        const QString line = QStringLiteral("  ❌ reset: ") + failureText(failure);
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("Reset failed")));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
