#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

#include <vector>

namespace baylo {

QCoro::Task<> DockController::sync() { return syncInto(QPointer<DockController>(this)); }

QCoro::Task<> DockController::syncInto(QPointer<DockController> self)
{
    // Whatever changes from here on is newer than what the reads below will find.
    const quint64 start = self ? ++self->m_changeClock : 0;
    const QString header = QStringLiteral("════ SYNC ════");
    co_await ActivityLog::write(header);

    // The sixteen reads and one export of the whole domain for the rest run at once: a sync costs about one
    // `defaults` call.
    std::vector<QCoro::Task<CommandResult>> reads;
    const std::span<const DockKey> keys = dockKeys();
    const std::span<const DockKey> keyReads = keys.first(kKeyReadSettingCount);
    reads.reserve(keyReads.size());
    for (const DockKey& k : keyReads) {
        const QString tag = QLatin1String(k.syncTag);
        const QString command = readCommand(k);
        reads.push_back(runCommand(tag, command));
    }
    const QString restTag = QLatin1String(keys[kKeyReadSettingCount].syncTag);
    const QString restCommand = exportDomainCommand();
    auto rest = runCommandForData(restTag, restCommand);
    std::vector<QString> outs;
    outs.reserve(keys.size());
    for (auto& read : reads) {
        const CommandResult r = co_await read;
        outs.push_back(r.out);
    }
    const CommandResult exported = co_await rest;
    for (QString& out : readsFromExport(keys.subspan(kKeyReadSettingCount), exported.ok ? exported.data : QByteArray()))
        outs.push_back(std::move(out));

    const int apps = co_await countLaunchTiles();

    const bool minimal = outs[0] == QLatin1String("1");
    if (self) {
        self->m_appCount = apps;
        bool modeTaken = false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool taken = self->takeSynced(keys[i], fieldValue(keys[i], outs[i]), start);
            if (taken && keys[i].rule == ReadRule::mode)
                modeTaken = true;
        }
        if (modeTaken)
            self->switchAnimation().setValue(minimal ? 1.0 : 0.0);
    }

    const QString summary = QStringLiteral("  mode:") + (minimal ? QStringLiteral("MIN") : QStringLiteral("NRM")) +
                            QStringLiteral(" apps:") + QString::number(apps);
    co_await ActivityLog::write(summary);
}

} // namespace baylo
