#pragma once

#include "tests/support/docksimhome.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <chrono>

namespace docksim::test {

// An environment variable of this process (and so of the tools and daemons it starts from now on)
// while this lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Polls `done` until it holds; whether it did within `limit`.
template <typename F>
bool eventually(F&& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(limit);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

// Ends the preferences daemon of HOME (it writes what it holds first) and waits until it has gone,
// so the next tool starts a new one that reads the files afresh.
inline bool restartPrefs(const QString& home = QString())
{
    const QString env = home.isEmpty() ? QString() : "HOME=" + home + " ";
    (void)baylo::test::bash(env + "killall cfprefsd 2>/dev/null");
    return eventually([&] { return baylo::test::bash(env + "pgrep -x cfprefsd").exitCode == 1; });
}

} // namespace docksim::test
