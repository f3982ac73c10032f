#include "app/dock/macbackend.h"

#include "app/dock/dockcommands.h"
#include "app/dock/startup.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/text.h"

#include <stdexcept>
#include <vector>

namespace baylo {

namespace {

constexpr qint64 kNeverRestored = 999999;
constexpr qint64 kRecentRestoreMs = 12000;
constexpr std::chrono::milliseconds kRestoreSettle{800};

} // namespace

QCoro::Task<DockReading> MacDockBackend::read()
{
    // The sixteen reads and one export of the whole domain for the rest run at once: a sync costs about one
    // `defaults` call.
    const std::span<const DockKey> keys = dockKeys();
    const std::vector<SyncRead> lines = syncReads();
    std::vector<QCoro::Task<CommandResult>> reads;
    reads.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) // the last is the export, kept as the data it printed
        reads.push_back(i + 1 == lines.size() ? runCommandForData(lines[i].tag, lines[i].command)
                                              : runCommand(lines[i].tag, lines[i].command));
    std::vector<QString> outs;
    outs.reserve(keys.size());
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
        const CommandResult r = co_await reads[i];
        outs.push_back(r.out);
    }
    const CommandResult exported = co_await reads.back();
    for (QString& out : readsFromExport(keys.subspan(kKeyReadSettingCount), exported.ok ? exported.data : QByteArray()))
        outs.push_back(std::move(out));

    DockReading reading;
    reading.appCount = co_await countLaunchTiles();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].rule == ReadRule::mode)
            reading.mode = fieldValue(keys[i], outs[i]).value<Mode>();
        else
            reading.values[keys[i].id] = fieldValue(keys[i], outs[i]);
    }
    co_return reading;
}

QCoro::Task<DockStep> MacDockBackend::write(const DockKey& k, QVariant value, DockSettings)
{
    const QString tag = QLatin1String(k.writerTag);
    const QString args = writeArgs(k, value);
    const QString command = settingWriteCommand(args);
    CommandResult result = co_await runCommand(tag, command);
    if (!result.ok) {
        // `killall Dock` fails when it meets no Dock (one still restarting after another change): the value may
        // be written all the same, and a Dock that starts reads it. What the domain holds is the result.
        const QString checkTag = QLatin1String(k.syncTag);
        const QString checkCmd = readCommand(k);
        const CommandResult held = co_await runCommand(checkTag, checkCmd);
        result.ok = held.ok && writeArgs(k, fieldValue(k, held.out)) == args;
    }
    co_return DockStep{.ok = result.ok};
}

QCoro::Task<DockStep> MacDockBackend::reset(const DockKey& k)
{
    const QString tag = QLatin1String(k.resetTag);
    const QString command = settingResetCommand(QLatin1String(k.key));
    const CommandResult result = co_await runCommand(tag, command);
    co_return DockStep{.ok = result.ok};
}

QCoro::Task<ModeSwitchEnd> MacDockBackend::switchToMinimal(QDateTime lastRestore)
{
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
            const QString done = QStringLiteral("  ✅ Backup: ") + QString::number(backedUp) + QStringLiteral(" apps");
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
    co_return ModeSwitchEnd{};
}

QCoro::Task<ModeSwitchEnd> MacDockBackend::switchToNormal()
{
    const QString checkTag = QStringLiteral("chk-bk");
    const QString checkCmd = checkBackupCommand();
    const CommandResult check = co_await runCommand(checkTag, checkCmd);
    if (check.out != QLatin1String("ok")) {
        const QString tag = QStringLiteral("fl");
        const QString command = deleteMinimalFlagAndKillDockCommand();
        co_await runCommand(tag, command);
        auto back = requireDockBack(DockRestart::flagRemoval);
        co_await back;
        co_return ModeSwitchEnd{.earlyFailure = QStringLiteral("No backup — flag removed")};
    }
    const QString countTag = QStringLiteral("bk-f");
    const int tiles = co_await countFileTiles(kDockBackupFile, countTag);
    if (tiles == 0) {
        const QString tag = QStringLiteral("fl2");
        const QString command = deleteMinimalFlagAndKillDockCommand();
        co_await runCommand(tag, command);
        auto back = requireDockBack(DockRestart::flagRemoval);
        co_await back;
        co_return ModeSwitchEnd{.earlyFailure = QStringLiteral("Backup empty — try Reset")};
    }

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
    co_return ModeSwitchEnd{.restored = true};
}

QCoro::Task<DockStep> MacDockBackend::addSpacer()
{
    const QString tag = QStringLiteral("spc");
    const QString command = addSpacerCommand();
    auto adding = changeWithDockStopped(tag, command, DockRestart::spacer);
    const StoppedDockChange added = co_await adding;
    co_return DockStep{.ok = added.result.ok, .dockBack = added.dockBack};
}

QCoro::Task<> MacDockBackend::resetToFactory()
{
    const QString resetTag = QStringLiteral("rst");
    const QString resetCmd = factoryResetCommand();
    // Should the delete fail, the domain is still there: the backup is still the way back to the pinned apps.
    auto resetting = requireStoppedDockChange(resetTag, resetCmd, DockRestart::factoryReset,
                                              "the Dock's settings could not be deleted");
    co_await resetting;
    const QString rmTag = QStringLiteral("rm-bk");
    const QString rmCmd = removeBackupCommand();
    co_await runCommand(rmTag, rmCmd);
}

QString MacDockBackend::factoryResetQuestion() const
{
    return QStringLiteral("Restores factory macOS defaults. All customisations will be lost.");
}

QString MacDockBackend::exportSnapshotCommand(const QString& path) const { return exportSettingsCommand(path); }

QString MacDockBackend::restoreSnapshotCommand(const QString& path) const
{
    return baylo::restoreSnapshotCommand(path);
}

QString MacDockBackend::checkSnapshotCommand(const QString& path) const { return checkPropertyListCommand(path); }

QString MacDockBackend::snapshotAppCountCommand(const QString& path) const
{
    return QStringLiteral("plutil -p ") + shellQuote(path) + QStringLiteral(" 2>/dev/null|grep -c 'tile-type'||echo 0");
}

QString MacDockBackend::presetCleanCommand(const QString& path) const { return stripMinimalFlagCommand(path); }

QString MacDockBackend::afterLoadCommand(const QString& path) const { return copyIntoBackupCommand(path); }

QCoro::Task<StoppedDockChange> MacDockBackend::runChange(QString tag, QString command, DockRestart step)
{
    auto change = changeWithDockStopped(tag, command, step);
    co_return co_await change;
}

QCoro::Task<bool> MacDockBackend::cameBack(DockRestart step)
{
    auto back = dockCameBack(step);
    co_return co_await back;
}

QCoro::Task<bool> MacDockBackend::wakeAtStart()
{
    // Both at once: each line is logged as it starts, with start-up's first lines.
    auto resumed = resumeStoppedDock();
    auto started = startDockIfDown();
    co_await resumed;
    co_return co_await started;
}

QString MacDockBackend::loadCommand(const QString& snapshotPath, const TweakValues& values) const
{
    if (!snapshotPath.isEmpty())
        return baylo::loadCommand(snapshotPath, values);
    // Another dock's preset brings no tiles: its settings go into the domain as it is.
    const QStringList writes = settingWriteCommands(values);
    return freezeDockLine() + QStringLiteral("; s=0; ") + deleteMinimalFlagLine() +
           (writes.isEmpty() ? QString()
                             : QStringLiteral("; ") + writes.join(QStringLiteral(" && ")) + QStringLiteral(" || s=2")) +
           QStringLiteral("; ") + killDockLine() + QStringLiteral("; exit $s");
}

} // namespace baylo
