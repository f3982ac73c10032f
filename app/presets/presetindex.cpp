#include "app/presets/presetindex.h"

#include "app/runner/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baylo {

namespace {

void encodeInto(const nlohmann::ordered_json& value, std::string& out)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += nlohmann::ordered_json(key).dump();
            out += ':';
            encodeInto(item, out);
        }
        out += '}';
        break;
    }
    case nlohmann::ordered_json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            encodeInto(item, out);
        }
        out += ']';
        break;
    }
    case nlohmann::ordered_json::value_t::number_float: {
        const double real = value.get<double>();
        // JSON has no NaN or infinity; nlohmann writes null for them as well.
        out += std::isfinite(real) ? numText(real).toStdString() : std::string("null");
        break;
    }
    default:
        out += value.dump();
        break;
    }
}

std::string errnoText(const char* what, const QString& path)
{
    return std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno);
}

} // namespace

QByteArray encodeJson(const nlohmann::ordered_json& value)
{
    std::string out;
    encodeInto(value, out);
    return QByteArray::fromStdString(out);
}

QByteArray encodeIndex(const QList<Preset>& presets)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Preset& preset : presets)
        array.push_back(preset.toJson());
    return encodeJson(array);
}

nlohmann::ordered_json parseJsonDocument(const QByteArray& bytes, const char* what)
{
    // The parser checks UTF-8 inside strings and throws parse_error with a position. Depth is checked as each
    // array or object opens, before anything below it is built.
    const auto limitDepth = [what](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
        if ((event == nlohmann::ordered_json::parse_event_t::array_start ||
             event == nlohmann::ordered_json::parse_event_t::object_start) &&
            depth >= kMaxIndexDepth)
            throw PresetFormatError(std::string(what) + " nests deeper than " + std::to_string(kMaxIndexDepth) +
                                    " levels");
        return true;
    };
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), limitDepth);
}

QList<Preset> decodeIndex(const QByteArray& bytes)
{
    const auto document = parseJsonDocument(bytes, "the index");
    if (!document.is_array())
        throw PresetFormatError(std::string("the index must hold an array, not ") + document.type_name());
    QList<Preset> presets;
    presets.reserve(qsizetype(document.size()));
    for (const auto& element : document)
        presets.append(Preset::fromJson(element));
    return presets;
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
        throw PresetFormatError(std::string(what) + " is larger than " + std::to_string(maxBytes / (1024 * 1024)) +
                                " MiB");
    return bytes;
}

QByteArray readIndexFile(const QString& path) { return readLimitedFile(path, kMaxIndexBytes, "the index"); }

IndexLock::IndexLock(const QString& folder, std::chrono::milliseconds patience)
{
    // The folder itself is locked: no lock file of its own to leave behind or to be replaced.
    const QString& path = folder;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw FileError(errnoText("cannot open", path));
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            const std::string message =
                errno == EWOULDBLOCK ? "the preset index is held by another program" : errnoText("cannot lock", path);
            ::close(m_fd);
            throw FileError(message);
        }
        ::usleep(20'000);
    }
}

IndexLock::~IndexLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString reservePresetFile(const QString& folder, qint64 firstId)
{
    for (qint64 id = firstId; id < firstId + 1000; ++id) {
        const QString path = folder + QLatin1Char('/') + QString::number(id) + QStringLiteral(".plist");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return QString::number(id);
        }
        if (errno != EEXIST)
            throw FileError(errnoText("cannot create", path));
    }
    throw FileError("no free preset file name in " + QFile::encodeName(folder).toStdString());
}

QStringList presetLeftovers(const QString& folder, const QList<Preset>& presets, std::chrono::seconds age)
{
    QSet<QString> named;
    for (const Preset& preset : presets)
        if (preset.namesFile())
            named.insert(preset.id() + QStringLiteral(".plist"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-qint64(age.count()));
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("index.json.*.tmp"), QStringLiteral("*.plist"), QStringLiteral("*.plist.*.tmp")},
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (named.contains(name) || entry.lastModified() > before)
            continue;
        found.append(name);
    }
    return found;
}

QString moveLeftoversAside(const QString& folder, const QStringList& files, const QString& stamp)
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

void sortNewestFirst(QList<Preset>& presets)
{
    std::stable_sort(presets.begin(), presets.end(),
                     [](const Preset& a, const Preset& b) { return b.date() < a.date(); });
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
