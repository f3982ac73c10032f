/*
 * Turns the list of presets into index bytes and back, and looks after the files beside the index.
 * The strict decoder fails at the first bad element; the record-by-record one sets bad elements
 * apart, so that they can be written to a file of their own before the index is replaced. On the
 * way out the size is checked against the limit the reader is given. The functions keep no state
 * and take no lock, so a caller that reads, changes and writes the index holds the folder lock
 * around them.
 */
#include "app/presets/presetindex.h"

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

QByteArray encodeIndex(const QList<Preset>& presets)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Preset& preset : presets)
        array.push_back(preset.toJson());
    return encodeJson(array);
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

IndexRecords decodeIndexRecords(const QByteArray& bytes)
{
    const auto document = parseJsonDocument(bytes, "the index");
    if (!document.is_array())
        throw PresetFormatError(std::string("the index must hold an array, not ") + document.type_name());
    IndexRecords records;
    for (const auto& element : document) {
        try {
            records.presets.append(Preset::fromJson(element));
        } catch (const PresetFormatError& e) {
            records.rejected.push_back(element);
            records.reasons.append(QString::fromUtf8(e.what()));
            // An element that is not an object has no members to search, so is_object() is tested
            // before the iterator is used. A missing id, or one that is not text, adds nothing:
            // rejectedIds may be shorter than reasons.
            if (const auto id = element.is_object() ? element.find("id") : element.end();
                element.is_object() && id != element.end() && id->is_string())
                records.rejectedIds.append(QString::fromStdString(id->get<std::string>()));
        }
    }
    return records;
}

QString keepRejectedRecords(const QString& indexPath, const nlohmann::ordered_json& rejected, const QString& stamp)
{
    QString path = indexPath + QStringLiteral(".rejected-") + stamp;
    // Two calls with the same stamp get names of their own: the second finds the first one's file
    // and takes "-2", the third "-3".
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = indexPath + QStringLiteral(".rejected-") + stamp + QStringLiteral("-%1").arg(n);
    replaceFileAtomically(path, encodeJson(rejected));
    return path;
}

QByteArray encodeIndexWithinLimit(const QList<Preset>& presets)
{
    QByteArray bytes = encodeIndex(presets);
    // The limit itself is allowed: 2097152 bytes pass, 2097153 throw.
    if (bytes.size() > kMaxIndexBytes)
        throw PresetFormatError("the preset list would be larger than " +
                                std::to_string(kMaxIndexBytes / (1024 * 1024)) + " MiB");
    return bytes;
}

QByteArray readIndexFile(const QString& path) { return readLimitedFile(path, kMaxIndexBytes, "the index"); }

QString reservePresetFile(const QString& folder, qint64 firstId)
{
    for (qint64 id = firstId; id < firstId + 1000; ++id) {
        const QString path = folder + QLatin1Char('/') + QString::number(id) + QStringLiteral(".plist");
        // O_EXCL makes the check and the creation one step, so two processes cannot both get the
        // same id. With 1700000000000.plist present, the next try is 1700000000001.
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
    // With the default age of ten minutes, a scan at 12:10 takes files last written at 12:00 or
    // before and skips one from 12:01.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-qint64(age.count()));
    QStringList found;
    // The files of keepRejectedRecords ("index.json.rejected-<stamp>") fit none of these patterns,
    // so they stay beside the index.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        // Beside the temporary files of older versions (".<pid>.<n>.tmp"), QSaveFile's (".XXXXXX"), which exist
        // only where the file system has no unnamed temporary files.
        {QStringLiteral("index.json.*.tmp"), QStringLiteral("index.json.??????"), QStringLiteral("*.plist"),
         QStringLiteral("*.plist.*.tmp"), QStringLiteral("*.plist.??????")},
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
    return moveFilesAside(folder, files, stamp);
}

void sortNewestFirst(QList<Preset>& presets)
{
    std::stable_sort(presets.begin(), presets.end(),
                     [](const Preset& a, const Preset& b) { return b.date() < a.date(); });
}

} // namespace baylo
