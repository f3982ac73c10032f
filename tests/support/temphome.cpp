#include "tests/support/temphome.h"

#include "app/runner/log.h"

#include <QDir>

#include <stdexcept>

namespace baylo::test {

TempHome::TempHome(const QString& dirName)
{
#ifdef Q_OS_MACOS
    // The preferences daemon ignores HOME: a test "in its own HOME" would still write the real Dock.
    throw std::runtime_error("TempHome refuses to run on macOS: a temporary HOME does not isolate the Dock");
#endif
    m_home = dirName.isEmpty() ? m_dir.path() + QStringLiteral("/home") : m_dir.path() + QLatin1Char('/') + dirName;
    QDir().mkpath(m_home);
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home));
    m_oldLog = ActivityLog::filePath();
    ActivityLog::setFilePath(logFile());
    ActivityLog::resetMemory();
}

TempHome::~TempHome()
{
    ActivityLog::setFilePath(m_oldLog);
    ActivityLog::resetMemory();
    if (m_hadHome)
        qputenv("HOME", m_oldHome);
    else
        qunsetenv("HOME");
}

} // namespace baylo::test
