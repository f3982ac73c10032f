/*
 * Guards operations with one flock shared by the holds on this object: the first hold takes it,
 * further ones only raise m_count, and it is unlocked when the count is back at zero.
 */
#include "app/dock/operationlock.h"

#include "app/runner/waiting.h"

#include <QDeadlineTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace baylo {

namespace {
constexpr std::chrono::milliseconds kRetry{100};
}

OperationLock::~OperationLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OperationLock::setFile(const QString& path)
{
    // Closing the descriptor would drop a lock still held, so the path stays until the last hold
    // is given back.
    if (m_count > 0 || path == m_path)
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path = path;
}

bool OperationLock::tryAcquire()
{
    if (m_count > 0 || m_path.isEmpty()) {
        ++m_count;
        return true;
    }
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file that cannot be opened must not stop the user's own changes.
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        ++m_count;
        return true;
    }
    return false;
}

QCoro::Task<bool> OperationLock::acquire(std::chrono::milliseconds patience, std::function<void()> waiting)
{
    const QDeadlineTimer deadline(patience);
    bool told = false;
    while (!tryAcquire()) {
        // Checked after an attempt, so zero patience still tries once. With 250 ms the tries fall
        // at about 0, 100, 200 and 300 ms, and the last one gives up.
        if (deadline.hasExpired())
            co_return false;
        if (!told && waiting)
            waiting();
        told = true;
        auto wait = pause(kRetry);
        co_await wait;
    }
    co_return true;
}

void OperationLock::release()
{
    if (m_count == 0)
        return;
    if (--m_count == 0 && m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

} // namespace baylo
