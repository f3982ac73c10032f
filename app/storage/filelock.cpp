#include "app/storage/filelock.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace baylo {

FileLock::FileLock(QString path, Kind kind)
    : m_path(std::move(path))
    , m_kind(kind)
{
}

FileLock::~FileLock() { close(); }

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_kind(other.m_kind)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_count(std::exchange(other.m_count, 0))
    , m_error(std::move(other.m_error))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_kind = other.m_kind;
        m_fd = std::exchange(other.m_fd, -1);
        m_count = std::exchange(other.m_count, 0);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void FileLock::close()
{
    // Closing the last descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_count = 0;
}

void FileLock::setPath(const QString& path, Kind kind)
{
    if (m_count > 0 || (path == m_path && kind == m_kind))
        return;
    close();
    m_path = path;
    m_kind = kind;
}

FileLock::Status FileLock::tryAcquire()
{
    if (m_count > 0) {
        ++m_count;
        return Status::Held;
    }
    const auto fail = [this](const char* what) {
        m_error = QString::fromLatin1(what) + QLatin1Char(' ') + m_path + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        return Status::Failed;
    };
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = m_kind == Kind::Folder ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return fail("cannot open");
    }
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_count = 1;
        m_error.clear();
        return Status::Held;
    }
    return errno == EWOULDBLOCK ? Status::Busy : fail("cannot lock");
}

QCoro::Task<FileLock::Status> FileLock::acquire(std::chrono::milliseconds patience, std::function<void()> waiting,
                                                std::chrono::milliseconds retry)
{
    const QDeadlineTimer deadline(patience);
    Status status = tryAcquire();
    if (status == Status::Busy && waiting)
        waiting();
    while (status == Status::Busy && !deadline.hasExpired()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::min(retry, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0))));
        co_await qCoro(timer).waitForTimeout();
        status = tryAcquire();
    }
    co_return status;
}

void FileLock::release()
{
    if (m_count == 0)
        return;
    if (--m_count == 0 && m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

} // namespace baylo
