#include "app/runner/log.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baylo {

namespace {

struct LogData {
    QStringList lines;
    QString path;
    LogSignals notifier;
};

LogData& data()
{
    static LogData d;
    static const bool pathSet = [] {
        const QByteArray env = qgetenv("BAYLO_LOG_FILE");
        d.path = env.isEmpty() ? QStringLiteral("/tmp/baylo.log") : QString::fromLocal8Bit(env);
        return true;
    }();
    Q_UNUSED(pathSet);
    return d;
}

// /tmp is shared: never follow a planted link, never use a file someone else owns,
// and create ours readable by us alone.
int openOwnLogFile(int flags)
{
    const QByteArray path = QFile::encodeName(data().path);
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

void trimFront(QStringList& lines)
{
    if (lines.size() > ActivityLog::kMaxLines)
        lines.remove(0, lines.size() - ActivityLog::kMaxLines);
}

} // namespace

const QStringList& ActivityLog::lines() { return data().lines; }
LogSignals* ActivityLog::notifier() { return &data().notifier; }
QString ActivityLog::filePath() { return data().path; }
void ActivityLog::setFilePath(const QString& path) { data().path = path; }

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
    const QString line = stamp(message);
    auto& d = data();
    d.lines.append(line);
    trimFront(d.lines);
    emit d.notifier.changed();

    // Each write goes straight to the kernel, so the file is complete up to the last call.
    const int fd = openOwnLogFile(O_WRONLY | O_APPEND | O_CREAT);
    if (fd >= 0) {
        writeAll(fd, (line + QLatin1Char('\n')).toUtf8());
        ::close(fd);
    }
    co_return;
}

QCoro::Task<> ActivityLog::load()
{
    const int fd = openOwnLogFile(O_RDONLY);
    if (fd < 0)
        co_return;
    QByteArray bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                co_return;
            break;
        }
        bytes.append(buf, n);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        co_return;
    auto& d = data();
    const auto pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    d.lines.append(pieces);
    trimFront(d.lines);
    emit d.notifier.changed();
    co_return;
}

QCoro::Task<> ActivityLog::clear()
{
    auto& d = data();
    d.lines.clear();
    emit d.notifier.changed();
    const int fd = openOwnLogFile(O_WRONLY | O_CREAT);
    if (fd >= 0) {
        [[maybe_unused]] const int rc = ::ftruncate(fd, 0);
        ::close(fd);
    }
    co_return;
}

} // namespace baylo
