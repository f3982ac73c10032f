#include "app/runner/log.h"

#include "app/storage/text.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace baylo {

namespace {

struct LogData {
    QStringList lines;
    QString path;
    LogSignals notifier;
    // Set once the file has failed us: from then on the log lives in memory alone.
    bool memoryOnly = false;
    // Set once the shared path turned out to be another user's: the log moved to one of this user's own.
    bool movedToOwn = false;
};

LogData& data()
{
    static LogData d;
    static const bool started = [] {
        d.path = QStringLiteral("/tmp/baylo.log");
        // Past a file-size limit the kernel's default answer is to kill the writer; a write that fails with
        // EFBIG is enough. Process-wide, so the preset index's writes are covered too.
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    Q_UNUSED(started);
    return d;
}

void remember(const QString& line)
{
    auto& d = data();
    d.lines.append(line);
    if (d.lines.size() > ActivityLog::kMaxLines)
        d.lines.remove(0, d.lines.size() - ActivityLog::kMaxLines);
    emit d.notifier.changed();
}

// Said once, where the user can see it: in the pane and on standard error.
void keepInMemoryOnly(const QString& reason)
{
    auto& d = data();
    if (d.memoryOnly)
        return;
    d.memoryOnly = true;
    const QString text = escapeControls(d.path + QStringLiteral(" is not used (") + reason +
                                        QStringLiteral("); the log is kept in memory only"));
    std::fprintf(stderr, "baylo: %s\n", text.toLocal8Bit().constData());
    remember(ActivityLog::stamp(QStringLiteral("  ⚠️  log: ") + text));
}

// A log path no other user can take first: macOS gives each user a $TMPDIR of their own, Linux a private
// $XDG_RUNTIME_DIR; failing both, the user's own cache folder.
QString ownLogPath()
{
    const auto privateFolder = [](const QByteArray& path) {
        struct stat st {};
        return !path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    };
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        QByteArray folder = qgetenv(name);
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        if (privateFolder(folder))
            return QFile::decodeName(folder) + QStringLiteral("/baylo.log");
    }
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return {};
    const QByteArray folder = home + "/.cache/Baylo";
    ::mkdir((home + "/.cache").constData(), 0700);
    ::mkdir(folder.constData(), 0700);
    return privateFolder(folder) ? QFile::decodeName(folder) + QStringLiteral("/baylo.log") : QString();
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct LogFile {
    int fd = -1;
    qint64 size = 0;
    int error = 0;        // errno of a failed open
    QString problem;      // why it cannot be used; empty when fd is ours
    bool foreign = false; // another user's file
};

// /tmp is shared: never follow a planted link, never use a file someone else owns or one that is also
// another file of the user's (a hard link), and create ours readable by us alone.
LogFile openLogFile(int flags);

// Another user's file at the shared path says nothing about ours: the log moves to a path of this user's
// own, once, and says where.
LogFile openOwnLogFile(int flags)
{
    LogFile file = openLogFile(flags);
    auto& d = data();
    if (file.fd >= 0 || !file.foreign || d.movedToOwn)
        return file;
    const QString own = ownLogPath();
    if (own.isEmpty() || own == d.path)
        return file;
    const QString was = d.path;
    d.path = own;
    d.movedToOwn = true;
    const QString text = escapeControls(was + QStringLiteral(" belongs to another user; the log is kept in ") + own);
    std::fprintf(stderr, "baylo: %s\n", text.toLocal8Bit().constData());
    remember(ActivityLog::stamp(QStringLiteral("  ⚠️  log: ") + text));
    return openLogFile(flags);
}

LogFile openLogFile(int flags)
{
    const QByteArray path = QFile::encodeName(data().path);
    // Without O_NONBLOCK a FIFO at the name would hold the open, and Baylo, until someone opened its other end.
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return {.error = error, .problem = QStringLiteral("it is a symbolic link")};
        if (error == ENXIO) // a FIFO opened for writing with nobody reading
            return {.error = error, .problem = QStringLiteral("it is not a regular file")};
        return {.error = error, .problem = errnoText(error)};
    }
    struct stat st {};
    QString problem;
    bool foreign = false;
    if (::fstat(fd, &st) != 0)
        problem = errnoText(errno);
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("it is not a regular file");
    else if (st.st_nlink != 1)
        problem = QStringLiteral("it has more than one name");
    else if (st.st_uid != ::geteuid()) {
        problem = QStringLiteral("it belongs to another user");
        foreign = true;
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        return {.problem = problem, .foreign = foreign};
    }
    return {.fd = fd, .size = qint64(st.st_size), .error = 0, .problem = {}};
}

// 0 when every byte went out, else the errno of the failure.
int writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

bool readAt(int fd, char* to, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= n;
        offset += n;
    }
    return true;
}

constexpr qint64 kFirstTailBlock = 16 * 1024;
// Entries carry whole command outputs, but 400 of them never come near this; a file of one endless line
// stops here instead of being read whole.
constexpr qint64 kMaxTailBytes = 8 * 1024 * 1024;

// The file's last kMaxLines non-empty lines (or all it has), read backwards from its end so that a large
// file costs no more than a small one. Null when it cannot be read.
std::optional<QByteArray> readTail(const LogFile& file)
{
    QByteArray tail;
    qint64 start = file.size;
    int lines = 0; // non-empty lines that begin inside `tail` after a newline
    qint64 block = kFirstTailBlock;
    while (start > 0 && lines < ActivityLog::kMaxLines && tail.size() < kMaxTailBytes) {
        // Doubling the block keeps the copying of prepend in proportion to what is read.
        const qint64 n = std::min({block, start, kMaxTailBytes - tail.size()});
        block *= 2;
        QByteArray piece(n, Qt::Uninitialized);
        if (!readAt(file.fd, piece.data(), n, start - n))
            return std::nullopt;
        start -= n;
        tail.prepend(piece);
        const char* bytes = tail.constData();
        for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\n', bytes + n - at)));) {
            ++at;
            if (at < bytes + tail.size() && *at != '\n')
                ++lines;
        }
    }
    // Only whole lines, and no more than are kept: where the reading stopped inside the file, the first piece
    // is the end of a line cut in two. Cutting before decoding keeps the cost that of 400 entries.
    int kept = 0;
    const char* bytes = tail.constData();
    for (qsizetype i = tail.size() - 1; i >= 0; --i) {
        const bool startsLine = i > 0 ? bytes[i - 1] == '\n' : start == 0;
        if (startsLine && bytes[i] != '\n' && ++kept == ActivityLog::kMaxLines)
            return tail.mid(i);
    }
    const qsizetype firstBreak = start == 0 ? -1 : tail.indexOf('\n');
    return start == 0 ? tail : firstBreak < 0 ? QByteArray() : tail.mid(firstBreak + 1);
}

} // namespace

const QStringList& ActivityLog::lines() { return data().lines; }
LogSignals* ActivityLog::notifier() { return &data().notifier; }
QString ActivityLog::filePath() { return data().path; }

void ActivityLog::setFilePath(const QString& path)
{
    auto& d = data();
    d.path = path;
    d.memoryOnly = false;
    d.movedToOwn = false;
}

void ActivityLog::resetMemory()
{
    data().lines.clear();
    emit data().notifier.changed();
}

QString ActivityLog::stamp(const QString& message)
{
    return QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("] ") +
           message;
}

QCoro::Task<> ActivityLog::write(QString message)
{
    const QString line = stamp(escapeControls(message));
    remember(line);
    if (data().memoryOnly)
        co_return;

    // Each write goes straight to the kernel, so the file is complete up to the last call.
    const LogFile file = openOwnLogFile(O_WRONLY | O_APPEND | O_CREAT);
    if (file.fd < 0) {
        keepInMemoryOnly(file.problem);
        co_return;
    }
    const int error = writeAll(file.fd, (line + QLatin1Char('\n')).toUtf8());
    ::close(file.fd);
    if (error != 0)
        keepInMemoryOnly(errnoText(error));
    co_return;
}

namespace {

// The file's last lines, or nothing when it cannot be read (which may switch the log to memory alone).
std::optional<QStringList> readFileTail()
{
    const LogFile file = openOwnLogFile(O_RDONLY);
    if (file.fd < 0) {
        // No file yet is the first run, not a fault.
        if (file.error != ENOENT)
            keepInMemoryOnly(file.problem);
        else
            return QStringList();
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readTail(file);
    ::close(file.fd);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QCoro::Task<> ActivityLog::load()
{
    if (data().memoryOnly)
        co_return;
    const std::optional<QStringList> pieces = readFileTail();
    if (!pieces || pieces->isEmpty())
        co_return;
    auto& d = data();
    d.lines.append(*pieces);
    if (d.lines.size() > kMaxLines)
        d.lines.remove(0, d.lines.size() - kMaxLines);
    emit d.notifier.changed();
    co_return;
}

QCoro::Task<> ActivityLog::reload()
{
    if (data().memoryOnly)
        co_return;
    std::optional<QStringList> pieces = readFileTail();
    if (!pieces)
        co_return;
    auto& d = data();
    if (pieces->size() > kMaxLines)
        pieces->remove(0, pieces->size() - kMaxLines);
    if (d.lines == *pieces)
        co_return;
    d.lines = std::move(*pieces);
    emit d.notifier.changed();
    co_return;
}

QCoro::Task<> ActivityLog::clear()
{
    auto& d = data();
    d.lines.clear();
    emit d.notifier.changed();
    if (d.memoryOnly)
        co_return;
    const LogFile file = openOwnLogFile(O_WRONLY | O_CREAT);
    if (file.fd < 0) {
        keepInMemoryOnly(file.problem);
        co_return;
    }
    const int rc = ::ftruncate(file.fd, 0);
    const int error = rc == 0 ? 0 : errno;
    ::close(file.fd);
    if (error != 0)
        keepInMemoryOnly(errnoText(error));
    co_return;
}

} // namespace baylo
