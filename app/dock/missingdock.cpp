/*
 * Answers dock calls with the stored problem alone: methods that yield a reading or a step put
 * m_problem in the result, while the mode switches and the factory reset throw it as a
 * DockProblemError.
 */
#include "app/dock/missingdock.h"

#include "app/storage/text.h"

namespace baylo {

QString MissingDockBackend::refusal() const
{
    return QStringLiteral("echo ") + shellQuote(m_problem) + QStringLiteral(" >&2; exit 1");
}

QCoro::Task<DockReading> MissingDockBackend::read() { co_return DockReading{.problem = m_problem}; }

QCoro::Task<DockStep> MissingDockBackend::write(const DockKey&, QVariant, DockSettings)
{
    co_return DockStep{.ok = false, .problem = m_problem};
}

QCoro::Task<DockStep> MissingDockBackend::reset(const DockKey&)
{
    co_return DockStep{.ok = false, .problem = m_problem};
}

// Coroutines, so that the refusal reaches the awaiting operation rather than its caller.
QCoro::Task<ModeSwitchEnd> MissingDockBackend::switchToMinimal(QDateTime)
{
    throw DockProblemError(m_problem.toStdString());
    // Never reached, but it makes the function a coroutine; without it the throw would leave the
    // call itself instead of the await.
    co_return {};
}

QCoro::Task<ModeSwitchEnd> MissingDockBackend::switchToNormal()
{
    throw DockProblemError(m_problem.toStdString());
    co_return {};
}

QCoro::Task<DockStep> MissingDockBackend::addSpacer() { co_return DockStep{.ok = false, .problem = m_problem}; }

QCoro::Task<> MissingDockBackend::resetToFactory()
{
    throw DockProblemError(m_problem.toStdString());
    co_return;
}

} // namespace baylo
