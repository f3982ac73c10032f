#pragma once

#include "tests/support/docksimhome.h"
#include "tests/support/scopedenv.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <chrono>

namespace docksim::test {

using baylo::test::ScopedEnv;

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
