#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>

namespace baylo {

// Waits at least `duration` without blocking the event loop. A precise timer, because Qt's coarse
// timers may fire up to 5 % early and the settle waits are minimums.
QCoro::Task<> pause(std::chrono::milliseconds duration);

// The text an operation logs for a failure it caught: what() of a std::exception, else "unknown error".
[[nodiscard]] QString failureText(std::exception_ptr failure);
[[nodiscard]] QString failureText(const std::exception& failure);

} // namespace baylo
