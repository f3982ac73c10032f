#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

namespace baylo {

QCoro::Task<bool> HomeState::addSpacer()
{
    QPointer<HomeState> self(this);
    auto snapshot = takeSnapshot(QStringLiteral("Spacer"));
    co_await snapshot;
    const QString tag = QStringLiteral("spc");
    const QString command = addSpacerCommand();
    const CommandResult result = co_await runCommand(tag, command);
    // A Dock that did not take the spacer must not be told it did.
    if (self)
        self->showToast(result.ok ? QStringLiteral("Spacer added") : QStringLiteral("Spacer failed"), !result.ok);
    co_return result.ok;
}

QCoro::Task<> HomeState::factoryReset()
{
    if (m_busy)
        co_return;
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Reset Dock?");
    const QString body = QStringLiteral("Restores factory macOS defaults. All customisations will be lost.");
    const QString label = QStringLiteral("Reset");
    const bool confirmed = co_await confirm(title, body, label, ConfirmRole::Destructive);
    if (!confirmed || !self)
        co_return;
    if (!self->beginOperation())
        co_return;

    bool failed = false;
    try {
        auto snapshot = self->takeSnapshot(QStringLiteral("Reset Dock to defaults"));
        co_await snapshot;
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
        if (self) {
            self->setMode(Mode::normal);
            self->showToast(QStringLiteral("Dock reset to defaults"));
        }
        // `busy` stays set through the sync, so the factory values arrive before the controls come back.
        co_await syncInto(self);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        self->showToast(QStringLiteral("Reset failed"), true);
    if (self)
        self->endOperation();
}

} // namespace baylo
