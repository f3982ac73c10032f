#include "app/storage/files.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baylo {

std::string errnoText(const char* what, const QString& path)
{
    return std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno);
}

QByteArray readLimitedFile(const QString& path, qint64 maxBytes, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("cannot read " + QFile::encodeName(path).toStdString() + ": " +
                        file.errorString().toStdString());
    // One byte past the limit tells a file that is too large without reading the rest of it.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError("cannot read " + QFile::encodeName(path).toStdString() + ": " +
                        file.errorString().toStdString());
    if (bytes.size() > maxBytes)
        throw FormatError(std::string(what) + " is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB");
    return bytes;
}

void replaceFileAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeRename)
{
    static std::atomic<unsigned> serial{0};
    const QString temp = path + QStringLiteral(".%1.%2.tmp").arg(::getpid()).arg(serial++);
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray finalName = QFile::encodeName(path);

    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileError(errnoText("cannot create", temp));
    const auto fail = [&](const char* what) {
        const std::string message = errnoText(what, temp);
        ::close(fd);
        ::unlink(tempName.constData());
        throw FileError(message);
    };

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0)
        fail("cannot flush");
    if (::close(fd) != 0) {
        const std::string message = errnoText("cannot close", temp);
        ::unlink(tempName.constData());
        throw FileError(message);
    }

    try {
        if (beforeRename)
            beforeRename();
    } catch (...) {
        ::unlink(tempName.constData());
        throw;
    }

    if (::rename(tempName.constData(), finalName.constData()) != 0) {
        const std::string message = errnoText("cannot replace", path);
        ::unlink(tempName.constData());
        throw FileError(message);
    }
    // Make the rename itself durable; a folder that cannot be synced costs nothing but that guarantee.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

QString setAside(const QString& path, const QString& stamp)
{
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        // QFile::rename never replaces an existing file.
        if (!file.rename(target))
            throw FileError("cannot move aside " + QFile::encodeName(path).toStdString() + ": " +
                            file.errorString().toStdString());
        return target;
    }
    throw FileError("cannot move aside " + QFile::encodeName(path).toStdString() + ": no free name");
}

} // namespace baylo
