#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

namespace baylo {

QCoro::Task<Outcome> DockController::addSpacer()
{
    auto snapshot = this->snapshot(QStringLiteral("Spacer"));
    const bool undoable = co_await snapshot;
    const QString tag = QStringLiteral("spc");
    const QString command = addSpacerCommand();
    const CommandResult result = co_await runCommand(tag, command);
    // A Dock that did not take the spacer must not be told it did.
    co_return result.ok ? Outcome::done(QStringLiteral("Spacer added"), undoable)
                        : Outcome::failure(QStringLiteral("Spacer failed"));
}

QCoro::Task<Outcome> DockController::factoryReset()
{
    if (m_gate.busy() || !m_dialogs)
        co_return Outcome::nothing();
    QPointer<DockController> self(this);
    const QString title = QStringLiteral("Reset Dock?");
    const QString body = QStringLiteral("Restores factory macOS defaults. All customisations will be lost.");
    const QString label = QStringLiteral("Reset");
    auto question = m_dialogs->confirm(title, body, label, ConfirmRole::Destructive);
    const bool confirmed = co_await question;
    if (!confirmed || !self)
        co_return Outcome::nothing();
    if (auto refused = self->m_gate.enter())
        co_return *refused;
    QPointer<OperationGate> gate(&self->m_gate);

    Outcome outcome;
    try {
        auto snapshot = self->snapshot(QStringLiteral("Reset Dock to defaults"));
        const bool undoable = co_await snapshot;
        const QString resetTag = QStringLiteral("rst");
        const QString resetCmd = factoryResetCommand();
        co_await runCommand(resetTag, resetCmd);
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
        outcome = Outcome::failure(QStringLiteral("Reset failed"));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
