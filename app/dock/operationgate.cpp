#include "app/dock/operationgate.h"

namespace baylo {

OperationGate::OperationGate(QObject* parent)
    : QObject(parent)
{
}

void OperationGate::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    if (!m_busy)
        emit idle();
}

std::optional<Outcome> OperationGate::enter()
{
    if (m_busy)
        return Outcome::nothing();
    // A lock file that cannot be opened (or none: no private runtime folder) must not stop the user's own
    // changes; only another holder does.
    if (m_lock.tryAcquire() == FileLock::Status::Busy)
        return Outcome::failure(QStringLiteral("Busy — another Baylo is changing the Dock"));
    setBusy(true);
    return std::nullopt;
}

void OperationGate::leave()
{
    setBusy(false);
    m_lock.release();
}

void OperationGate::setOutsideOperation(bool running)
{
    if (m_outside == running)
        return;
    m_outside = running;
    // The lock keeps our own operations out meanwhile; `busy` holds the controls and the writes.
    setBusy(running);
}

} // namespace baylo
