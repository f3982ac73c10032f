#pragma once

#include "app/runner/log.h"
#include "tests/support/async.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace baylo::test {

// The log's entries without their "[HH:MM:SS.mmm] " stamp.
inline QStringList logMessages()
{
    QStringList entries;
    for (const QString& line : ActivityLog::lines())
        entries << line.mid(15);
    return entries;
}

// Start-up's sync ends with its summary line; a test waits for it (up to 15 s) so that no sync of its own
// runs on into the next test. Whether it came.
inline bool waitForSync()
{
    const auto synced = [] {
        return std::any_of(ActivityLog::lines().begin(), ActivityLog::lines().end(), [](const QString& l) {
            return l.startsWith(QLatin1Char('[')) && l.contains(QStringLiteral("]   mode:"));
        });
    };
    for (int i = 0; i < 300 && !synced(); ++i)
        spin(std::chrono::milliseconds(50));
    return synced();
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces a file's bytes, creating its folder first.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Local time is the given zone's while this lives, so date texts are predictable.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace baylo::test
