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
