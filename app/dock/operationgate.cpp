#include "app/dock/operationgate.h"

#include <utility>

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

void OperationGate::update()
{
    const bool held = m_outside && !m_own;
    const bool heldChanged = std::exchange(m_heldByAnother, held) != held;
    const bool busy = m_own || m_outside;
    if (busy != m_busy)
        setBusy(busy);
    else if (heldChanged)
        emit busyChanged();
}

std::optional<Outcome> OperationGate::enter()
{
    if (m_busy)
        return Outcome::nothing();
    // Without a lock file this program shares the Dock with nobody (a test). One that cannot be locked would
    // let another Baylo change the Dock at the same time.
    if (!m_lock.path().isEmpty()) {
        switch (m_lock.tryAcquire()) {
        case FileLock::Status::Held:
            break;
        case FileLock::Status::Busy:
            return Outcome::failure(QStringLiteral("Busy — another Baylo is changing the Dock"));
        case FileLock::Status::Failed:
            return Outcome::failure(QStringLiteral("Cannot keep other Baylo programs from changing the Dock: ") +
                                    m_lock.errorString());
        }
    }
    m_own = true;
    if (!m_holderName.isEmpty())
        m_lock.describeHolder(m_holderName);
    update();
    return std::nullopt;
}

void OperationGate::leave()
{
    m_lock.release();
    m_own = false;
    // A command that announced its operation while ours ran (it waited for the lock) keeps the controls still.
    update();
}

std::optional<Outcome> OperationGate::beginWrite()
{
    if (m_lock.path().isEmpty())
        return std::nullopt;
    switch (m_lock.tryAcquire()) {
    case FileLock::Status::Held:
        return std::nullopt;
    case FileLock::Status::Busy:
        return Outcome::nothing();
    case FileLock::Status::Failed:
        break;
    }
    return Outcome::failure(QStringLiteral("Cannot keep other Baylo programs from changing the Dock: ") +
                            m_lock.errorString());
}

void OperationGate::endWrite()
{
    if (!m_lock.path().isEmpty())
        m_lock.release();
}

void OperationGate::setOutsideOperation(bool running)
{
    if (m_outside == running)
        return;
    m_outside = running;
    // The lock keeps our own operations out meanwhile; `busy` holds the controls and the writes.
    update();
}

} // namespace baylo
