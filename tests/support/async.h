#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace baylo::test {

// Thrown by await when its watchdog fires; the test framework reports it as a failure of the running
// test and goes on with the next one.
class WatchdogExpired : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct AwaitState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    bool finished = false;
    std::exception_ptr failure;
    QPointer<QEventLoop> loop;
};

// Holds the state shared, so a task that outlives a fired watchdog finishes into it harmlessly.
template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T result = co_await std::move(task);
            state->value.emplace(std::move(result));
        }
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// Runs a task to its end on a nested event loop. A task still running after `limit` throws
// WatchdogExpired, which fails the current test instead of stalling the whole suite.
template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto runner = detail::finishInto<T>(std::move(task), state);
    if (!state->finished) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(limit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->finished)
        throw WatchdogExpired("watchdog: an awaited task ran past " + std::to_string(limit.count()) + " ms");
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Spins the event loop for a while (timers and child processes keep running).
inline void spin(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    QCoro::waitFor(qCoro(timer).waitForTimeout());
}

// Spins until `done` holds or about `limit` has passed (ten seconds unless told); whether it holds.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    for (qint64 i = 0; i < limit.count() / 50 && !done(); ++i)
        spin(std::chrono::milliseconds(50));
    return done();
}

} // namespace baylo::test
