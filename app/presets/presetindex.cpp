#include "app/presets/presetindex.h"

#include "app/runner/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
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

QList<Preset> decodeIndex(const QByteArray& bytes)
{
    // The parser checks UTF-8 inside strings and throws parse_error with a position.
    const auto document = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    if (!document.is_array())
        throw PresetFormatError(std::string("the index must hold an array, not ") + document.type_name());
    QList<Preset> presets;
    presets.reserve(qsizetype(document.size()));
    for (const auto& element : document)
        presets.append(Preset::fromJson(element));
    return presets;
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
