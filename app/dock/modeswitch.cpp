#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/dock/dockreturn.h"
#include "app/dock/startup.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "engine/services.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace baylo {

namespace {

constexpr qint64 kNeverRestored = 999999;
constexpr qint64 kRecentRestoreMs = 12000;
constexpr std::chrono::milliseconds kRestoreSettle{800};

} // namespace

QCoro::Task<> DockController::storeMode(Mode mode)
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        throw std::runtime_error("no key-value preference store");
    if (!prefs->setString(QStringLiteral("mode"), modeText(mode)))
        throw std::runtime_error("the preference store could not save the mode");
    co_return;
}

QCoro::Task<Outcome> DockController::switchToMinimal()
{
    if (auto refused = m_gate.enter())
        co_return *refused;
    QPointer<DockController> self(this);
    // Left even when this object is gone mid-operation (the gate may outlive it), unless the gate went too.
    QPointer<OperationGate> gate(&m_gate);
    Outcome outcome;
    const QDateTime lastRestore = m_lastRestore;
    switchAnimation().forward();
    const QString header = QStringLiteral("════ → MINIMAL ════");
    co_await ActivityLog::write(header);
    auto snapshot = this->snapshot(QStringLiteral("Minimal mode"));
    const bool undoable = co_await snapshot;

    std::exception_ptr failure;
    try {
        const qint64 ms = lastRestore.isValid() ? lastRestore.msecsTo(QDateTime::currentDateTime()) : kNeverRestored;
        const QString checkTag = QStringLiteral("chk-bk");
        const QString checkCmd = checkBackupCommand();
        const CommandResult check = co_await runCommand(checkTag, checkCmd);
        const bool hasBackup = check.out == QLatin1String("ok");
        const bool recent = ms < kRecentRestoreMs && hasBackup;
        const QString msLine = QStringLiteral("  msSinceRestore=") + QString::number(ms) +
                               QStringLiteral(" recentRestore=") +
                               (recent ? QStringLiteral("true") : QStringLiteral("false"));
        co_await ActivityLog::write(msLine);

        if (recent) {
            // Going back to Minimal right after a restore: the Dock may not have written its pinned apps
            // back yet, so the copy just restored from is the better one.
            const QString keep = QStringLiteral("  ✅ Keeping existing backup (just restored ") + QString::number(ms) +
                                 QStringLiteral(" ms ago)");
            co_await ActivityLog::write(keep);
        } else {
            const QString countTag = QStringLiteral("bk-file-cnt");
            const QString countCmd = countDomainTilesCommand();
            const CommandResult counted = co_await runCommand(countTag, countCmd);
            bool ok = false;
            int tiles = counted.out.trimmed().toInt(&ok);
            if (!ok)
                tiles = 0;
            const QString countLine = QStringLiteral("  📊 plist-file-apps=") + QString::number(tiles);
            co_await ActivityLog::write(countLine);

            if (tiles <= 0) {
                // An empty live file must never replace a good backup.
                const QString warn =
                    QStringLiteral("  ⚠️  plist empty — ") +
                    (hasBackup ? QStringLiteral("keeping existing backup") : QStringLiteral("NO backup! DANGER"));
                co_await ActivityLog::write(warn);
            } else {
                const QString copyTag = QStringLiteral("bk");
                const QString copyCmd = exportSettingsToBackupCommand();
                const CommandResult copied = co_await runCommand(copyTag, copyCmd);
                // Going on would leave an older backup for the way back: the pinned apps changed since
                // would be lost with the next switch to Normal.
                if (!copied.ok)
                    throw std::runtime_error("the backup could not be written");
                const QString cleanTag = QStringLiteral("bk-c");
                const QString cleanCmd = stripMinimalFlagCommand(kDockBackupFile);
                co_await runCommand(cleanTag, cleanCmd);
                const int backedUp = co_await countFileTiles(kDockBackupFile, copyTag);
                const QString done =
                    QStringLiteral("  ✅ Backup: ") + QString::number(backedUp) + QStringLiteral(" apps");
                co_await ActivityLog::write(done);
            }
        }

        // A stopped Dock takes the restart's signal only once it runs again: Minimal would never show.
        auto resumed = resumeStoppedDock();
        co_await resumed;
        const QString applyTag = QStringLiteral("apply");
        const QString applyCmd = setMinimalFlagAndRestartCommand();
        const CommandResult applied = co_await runCommand(applyTag, applyCmd);
        auto back = requireDockBack(DockRestart::minimal);
        co_await back;
        if (!applied.ok)
            throw std::runtime_error("the Minimal flag could not be written");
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
    Outcome outcome;
    switchAnimation().reverse();
    const QString header = QStringLiteral("════ → NORMAL ════");
    co_await ActivityLog::write(header);
    auto snapshot = this->snapshot(QStringLiteral("Normal mode"));
    const bool undoable = co_await snapshot;

    std::exception_ptr failure;
    try {
        const QString checkTag = QStringLiteral("chk-bk");
        const QString checkCmd = checkBackupCommand();
        const CommandResult check = co_await runCommand(checkTag, checkCmd);
        std::optional<QString> earlyEnd; // the error toast of a switch that had no usable backup
        if (check.out != QLatin1String("ok")) {
            const QString tag = QStringLiteral("fl");
            const QString command = deleteMinimalFlagAndKillDockCommand();
            co_await runCommand(tag, command);
            auto back = requireDockBack(DockRestart::flagRemoval);
            co_await back;
            earlyEnd = QStringLiteral("No backup — flag removed");
        } else {
            const QString countTag = QStringLiteral("bk-f");
            const int tiles = co_await countFileTiles(kDockBackupFile, countTag);
            if (tiles == 0) {
                const QString tag = QStringLiteral("fl2");
                const QString command = deleteMinimalFlagAndKillDockCommand();
                co_await runCommand(tag, command);
                auto back = requireDockBack(DockRestart::flagRemoval);
                co_await back;
                earlyEnd = QStringLiteral("Backup empty — try Reset");
            }
        }

        if (earlyEnd) {
            co_await storeMode(Mode::normal);
            if (self)
                self->setMode(Mode::normal);
            outcome = Outcome::failure(*earlyEnd);
        } else {
            const QString importTag = QStringLiteral("import");
            const QString importCmd = restoreBackupCommand();
            // Should the import fail, the Dock restarted on the domain as it was, Minimal still set: the backup
            // stays for another try.
            auto importing =
                requireStoppedDockChange(importTag, importCmd, DockRestart::normal, "the backup could not be imported");
            co_await importing;
            co_await pause(kRestoreSettle);

            const QString verifyTag = QStringLiteral("vfy");
            const QString verifyCmd = readMinimalFlagCommand();
            const CommandResult verify = co_await runCommand(verifyTag, verifyCmd);
            if (verify.out == QLatin1String("1")) {
                // A Dock that wrote its old settings back as it died can bring the flag back; one forced
                // removal is enough in practice, and there is no second check.
                const QString warn = QStringLiteral("  ⚠️  static-only still set — force remove");
                co_await ActivityLog::write(warn);
                const QString forceTag = QStringLiteral("frc");
                const QString forceCmd = deleteMinimalFlagAndKillDockCommand();
                co_await runCommand(forceTag, forceCmd);
                auto again = requireDockBack(DockRestart::flagRemoval);
                co_await again;
                co_await pause(kRestoreSettle);
            }

            co_await storeMode(Mode::normal);
            const QString done = QStringLiteral("  ✅ NORMAL");
            co_await ActivityLog::write(done);
            if (self) {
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
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
