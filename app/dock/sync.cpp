#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"

#include <vector>

namespace baylo {

QCoro::Task<> DockController::sync() { return syncInto(QPointer<DockController>(this)); }

QCoro::Task<> DockController::syncInto(QPointer<DockController> self)
{
    if (!self)
        co_return;
    // Whatever changes from here on is newer than what the reads below will find.
    const quint64 start = ++self->m_changeClock;
    const std::shared_ptr<DockBackend> backend = self->m_backend;
    const QString header = QStringLiteral("════ SYNC ════");
    co_await ActivityLog::write(header);
    auto reading = backend->read();
    const DockReading read = co_await reading;
    // A controller gone meanwhile takes nothing, but the reads it started still end in the log.
    if (self && self->m_dockProblem != read.problem) {
        self->m_dockProblem = read.problem;
        emit self->dockProblemChanged();
    }
    if (!read.problem.isEmpty()) {
        const QString line = QStringLiteral("  ❌ ") + read.problem;
        co_await ActivityLog::write(line);
        co_return;
    }
    if (self) {
        self->m_appCount = read.appCount;
        if (self->takeSynced(dockKey(DockSetting::mode), QVariant::fromValue(read.mode), start))
            self->switchAnimation().setValue(read.mode == Mode::minimal ? 1.0 : 0.0);
        for (const auto& [setting, value] : read.values)
            self->takeSynced(dockKey(setting), value, start);
    }

    const QString summary = QStringLiteral("  mode:") +
                            (read.mode == Mode::minimal ? QStringLiteral("MIN") : QStringLiteral("NRM")) +
                            QStringLiteral(" apps:") + QString::number(read.appCount);
    co_await ActivityLog::write(summary);
}

} // namespace baylo
