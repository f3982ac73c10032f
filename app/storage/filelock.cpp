/*
 * Takes an flock on a file or folder and counts nested holds on top of it. tryAcquire() opens the
 * path when needed and asks the kernel once; acquire() repeats that on a timer until its patience
 * runs out. Only the first hold and the last release() reach the kernel, and the descriptor stays
 * open between holds until close(). A holder can leave a note in the lock file with
 * describeHolder(), which holderOf() reads without taking the lock.
 */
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

#ifdef __APPLE__
#include <sys/sysctl.h>
#endif
#include <utility>

namespace baylo {

namespace {

bool processIsStopped(qint64 pid)
{
#ifdef __APPLE__
    int mib[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    kinfo_proc info{};
    size_t size = sizeof info;
    // sysctl also succeeds for a process that does not exist, but then returns no data, so the
    // size is tested as well.
    return ::sysctl(mib, 4, &info, &size, nullptr, 0) == 0 && size > 0 && info.kp_proc.p_stat == SSTOP;
#else
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S …": the name may hold anything, the state follows its last parenthesis.
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    // For "12 (a) b) T 1" the last parenthesis is the one after b, and the state stands two
    // characters on. T is stopped by a signal, t by a tracer.
    return close >= 0 && line.size() > close + 2 && (line[close + 2] == 'T' || line[close + 2] == 't');
#endif
}

} // namespace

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
    // Moving onto itself would otherwise close its own descriptor. A lock held here is let go
    // before the other is taken over.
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
    // The same path and kind keep the open descriptor.
    if (m_count > 0 || (path == m_path && kind == m_kind))
        return;
    close();
    m_path = path;
    m_kind = kind;
}

FileLock::Status FileLock::tryAcquire()
{
    // A nested hold makes no system call, but needs a release() of its own.
    if (m_count > 0) {
        ++m_count;
        return Status::Held;
    }
    // Reads errno, so it has to follow the failed call directly.
    const auto fail = [this](const char* what) {
        m_error = QString::fromLatin1(what) + QLatin1Char(' ') + m_path + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        return Status::Failed;
    };
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_path);
        // Close-on-exec matters for the lock itself: a started program that inherited the
        // descriptor would share the lock and could keep it taken after this process ends.
        m_fd = m_kind == Kind::Folder ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return fail("cannot open");
    }
    int locked;
    // A signal may interrupt the call; that says nothing about the lock, so it is asked again.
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

void FileLock::describeHolder(const QString& what)
{
    if (m_count == 0 || m_fd < 0 || m_kind != Kind::File)
        return;
    QString line = what;
    // holderOf() reads only the first line, so a line break would cut the text short.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray note = QByteArray::number(qint64(::getpid())) + ' ' + line.left(200).toUtf8() + '\n';
    // Emptied first, so that a shorter note leaves no tail of a longer one. A failed write is
    // ignored: the note only informs and the lock does not depend on it.
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::pwrite(m_fd, note.constData(), size_t(note.size()), 0);
}

// release() leaves the note in place, so it tells about a current holder only while the lock is
// known to be busy.
std::optional<FileLock::Holder> FileLock::holderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(buffer, int(n)).section(QLatin1Char('\n'), 0, 0);
    bool ok = false;
    const qint64 pid = text.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    // "412 saving presets" gives pid 412 and the text "saving presets".
    return Holder{pid, text.section(QLatin1Char(' '), 1), processIsStopped(pid)};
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
        // The last wait is cut to the time left: with a patience of 250 ms and a retry of 100, the
        // tries come at about 0, 100, 200 and 250 ms. A patience of zero means a single try.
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
    // Unlocks but keeps the file open, so the next tryAcquire() goes straight to flock.
    if (--m_count == 0 && m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

} // namespace baylo
