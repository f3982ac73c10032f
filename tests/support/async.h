#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace baylo::test {

// Runs a task to its end on a nested event loop. A task that hangs aborts the test binary after
// `limit` rather than stalling the whole suite.
template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [limit] {
        std::fprintf(stderr, "watchdog: an awaited task ran past %lld ms\n", static_cast<long long>(limit.count()));
        std::abort();
    });
    watchdog.start(limit);
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(std::move(task));
        watchdog.stop();
    } else {
        T result = QCoro::waitFor(std::move(task));
        watchdog.stop();
        return result;
    }
}

// Spins the event loop for a while (timers and child processes keep running).
inline void spin(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    QCoro::waitFor(qCoro(timer).waitForTimeout());
}

} // namespace baylo::test
