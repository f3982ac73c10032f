/*
 * Turns two environment variables into settings of the activity log and the command runner, and
 * leaves a setting alone when its variable is unset, empty or not a positive number.
 */
#include "host/testable/testhooks.h"

#include "app/runner/log.h"
#include "app/runner/runner.h"

#include <QFile>

namespace baylo::host {

void useLogFileFromEnvironment()
{
    const QByteArray env = qgetenv("BAYLO_LOG_FILE");
    if (!env.isEmpty())
        ActivityLog::setFilePath(QFile::decodeName(env));
}

void useCommandTimeLimitFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("BAYLO_COMMAND_TIME_LIMIT_MS", &ok);
    if (ok && ms > 0)
        setCommandTimeLimit(std::chrono::milliseconds(ms));
}

} // namespace baylo::host
