#include "app/history/journal.h"

#include "app/storage/files.h"
#include "app/storage/json.h"
#include "app/storage/text.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace baylo {

namespace {

using Json = nlohmann::ordered_json;

QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw FormatError(std::string("a history entry needs the text \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

QList<HistoryEntry> entries(const Json& object, const char* key)
{
    QList<HistoryEntry> list;
    const auto it = object.find(key);
    if (it == object.end())
        return list;
    if (!it->is_array())
        throw FormatError(std::string("the history's \"") + key + "\" must be an array");
    for (const Json& e : *it) {
        if (!e.is_object())
            throw FormatError("a history entry must be an object");
        HistoryEntry entry{text(e, "time"), text(e, "label"), text(e, "file")};
        if (!isBareName(entry.file))
            throw FormatError("a history entry names a file outside the history folder");
        list.append(entry);
    }
    return list;
}

Json toJson(const QList<HistoryEntry>& list)
{
    Json array = Json::array();
    for (const HistoryEntry& e : list)
        array.push_back(
            Json{{"time", e.time.toStdString()}, {"label", e.label.toStdString()}, {"file", e.file.toStdString()}});
    return array;
}

} // namespace

QString historyFolder()
{
    // Not AppDataLocation, which doubles the name ("Baylo/Baylo") since organisation and program share it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Baylo/history");
}

QString journalFile(const QString& folder) { return folder + QStringLiteral("/journal.json"); }

void makePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw FileError("cannot create the folder " + QFile::encodeName(folder).toStdString());
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw FileError("cannot make the folder private: " + QFile::encodeName(folder).toStdString());
}

QByteArray encodeJournal(const Journal& journal)
{
    return encodeJson(Json{{"undo", toJson(journal.undo)}, {"redo", toJson(journal.redo)}});
}

Journal decodeJournal(const QByteArray& bytes)
{
    Json object;
    try {
        object = parseJsonDocument(bytes, "history journal");
    } catch (const Json::exception& e) {
        throw FormatError(std::string("the history journal is not JSON: ") + e.what());
    }
    if (!object.is_object())
        throw FormatError("the history journal must be an object");
    return Journal{entries(object, "undo"), entries(object, "redo")};
}

Journal readJournal(const QString& folder)
{
    const QString path = journalFile(folder);
    if (!QFileInfo::exists(path))
        return {};
    return decodeJournal(readLimitedFile(path, kMaxJournalBytes, "history journal"));
}

void writeJournal(const QString& folder, const Journal& journal)
{
    const QString path = journalFile(folder);
    replaceFileAtomically(path, encodeJournal(journal));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QStringList pruneJournal(Journal& journal, int maxCount, qint64 maxBytes,
                         const std::function<qint64(const QString&)>& sizeOf)
{
    qint64 bytes = 0;
    for (const QList<HistoryEntry>* list : {&journal.undo, &journal.redo})
        for (const HistoryEntry& e : *list)
            bytes += sizeOf(e.file);
    QStringList dropped;
    while (journal.undo.size() > 1 && (journal.undo.size() + journal.redo.size() > maxCount || bytes > maxBytes)) {
        const HistoryEntry oldest = journal.undo.takeFirst();
        bytes -= sizeOf(oldest.file);
        dropped.append(oldest.file);
    }
    return dropped;
}

QString newSnapshotName(const QString& folder)
{
    static std::atomic<unsigned> serial{0};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (;;) {
        const QString name =
            stamp + QStringLiteral("-%1-%2.plist").arg(QCoreApplication::applicationPid()).arg(serial++);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            return name;
    }
}

bool undoHistoryEnabled()
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        return true;
    return prefs->string(QLatin1String(kUndoHistoryPreference)) != QLatin1String("false");
}

bool setUndoHistoryEnabled(bool on)
{
    const auto prefs = engine::Services::instance().preferences();
    return prefs && prefs->setString(QLatin1String(kUndoHistoryPreference),
                                     on ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace baylo
