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

    // All sixteen reads run at once: a sync costs about one `defaults` call.
    std::vector<QCoro::Task<CommandResult>> reads;
    const std::span<const DockKey> keys = dockKeys();
    reads.reserve(keys.size());
    for (const DockKey& k : keys) {
        const QString tag = QLatin1String(k.syncTag);
        const QString command = readCommand(k);
        reads.push_back(runCommand(tag, command));
    }
    std::vector<QString> outs;
    outs.reserve(reads.size());
    for (auto& read : reads) {
        const CommandResult r = co_await read;
        outs.push_back(r.out);
    }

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
