#include "host/testable/testhooks.h"

#include "app/runner/log.h"

#include <QFile>

namespace baylo::host {

void useLogFileFromEnvironment()
{
    const QByteArray env = qgetenv("BAYLO_LOG_FILE");
    if (!env.isEmpty())
        ActivityLog::setFilePath(QFile::decodeName(env));
}

} // namespace baylo::host
