/*
 * Runs one shell command that lets a stopped Dock run again, and writes a log line only when its
 * output is exactly "resumed".
 */
#include "app/dock/startup.h"

#include "app/dock/dockcommands.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

namespace baylo {

QCoro::Task<> resumeStoppedDock()
{
    const QString tag = QStringLiteral("cont");
    const QString command = resumeStoppedDockCommand();
    const CommandResult result = co_await runCommand(tag, command);
    if (result.out == QLatin1String("resumed")) {
        const QString line = QStringLiteral("  ⚠️  Dock was left stopped — resumed");
        co_await ActivityLog::write(line);
    }
}

} // namespace baylo
