#include "app/storage/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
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
    const auto failure = [&path](const char* what, const QFileDevice& file) {
        return FileError(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " +
                         file.errorString().toStdString());
    };
    // QSaveFile writes through a symbolic link into the file it names, which may be anywhere (a link
    // planted in a shared folder); the name itself gets the new file instead, as a rename over it would.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        throw FileError("cannot replace the link " + QFile::encodeName(path).toStdString());
    // A temporary file beside `path`, flushed to disk and renamed over it on commit, removed when
    // anything fails first.
    // Unbuffered: a write the file system refuses (a full disk, a size limit) must fail here, where
    // QSaveFile records it; a buffered write would only fail in the flush at commit, which it misses.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure("cannot create", file);
    if (file.write(bytes) != bytes.size())
        throw failure("cannot write", file);
    if (beforeRename)
        beforeRename();
    if (!file.commit())
        throw failure("cannot replace", file);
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

QString moveFilesAside(const QString& folder, const QStringList& files, const QString& stamp)
{
    QString target = folder + QStringLiteral("/leftovers-") + stamp;
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = folder + QStringLiteral("/leftovers-") + stamp + QStringLiteral("-%1").arg(n);
    if (!QDir().mkpath(target))
        throw FileError("cannot create the folder " + QFile::encodeName(target).toStdString());
    for (const QString& name : files) {
        const QByteArray from = QFile::encodeName(folder + QLatin1Char('/') + name);
        const QByteArray to = QFile::encodeName(target + QLatin1Char('/') + name);
        if (::rename(from.constData(), to.constData()) != 0 && errno != ENOENT)
            throw FileError(errnoText("cannot move", folder + QLatin1Char('/') + name));
    }
    return target;
}

} // namespace baylo
