/*
 * Waits by suspending the coroutine on a timer, and turns a caught exception into log text.
 */
#include "app/runner/waiting.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace baylo {

QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    // The timer lives in the coroutine frame, so it outlasts the suspension.
    co_await qCoro(timer).waitForTimeout();
}

QString failureText(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the held type is recovered; `failure` must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString failureText(const std::exception& failure) { return QString::fromUtf8(failure.what()); }

} // namespace baylo
