/*
 * Keeps the undo history on disk: an undo list, a redo list and at most one pending step, stored
 * together in journal.json beside the snapshots they name. readJournal() checks the whole file and
 * rejects a malformed one with FormatError; the other functions change a Journal in memory, which
 * writeJournal() then stores in one piece. For a pending step, stepState() finds out from marker
 * files whether its import took effect, and settleStep() updates the lists to match. Functions
 * that drop entries return file names and delete nothing themselves, so the caller can remove the
 * files afterwards.
 */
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
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace baylo {

namespace {

using Json = nlohmann::ordered_json;

// An empty text is accepted; pendingStep() relies on that for `back`. A missing key or a value of
// another kind throws.
QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw FormatError(std::string("a history entry needs the text \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

// Matches the names freshName() builds: date, time, milliseconds, process id and serial. It is
// anchored at both ends and has no place for a slash, so a name read from the journal cannot lead
// out of the history folder.
const QRegularExpression& stemPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{8}-\\d{6}-\\d{3}-\\d{1,10}-\\d{1,10}\\.(plist|step)")));
    return pattern;
}

// A missing list is an empty one, but a list that is present must be an array, and null is not.
// One bad entry rejects the whole journal rather than being skipped.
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
        if (!isSnapshotName(entry.file))
            throw FormatError("a history entry names a file that is no snapshot of Baylo's");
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

std::optional<PendingStep> pendingStep(const Json& object)
{
    const auto it = object.find("pending");
    // Unlike the two lists, a pending step may also be null, which means there is none.
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_object())
        throw FormatError("the history's \"pending\" must be an object");
    PendingStep step{text(*it, "kind"),  text(*it, "file"),   text(*it, "back"),
                     text(*it, "label"), text(*it, "marker"), 0};
    const auto owner = it->find("owner");
    if (owner == it->end() || !owner->is_number_integer())
        throw FormatError("a pending step needs its owner");
    step.owner = owner->get<qint64>();
    if (step.kind != QLatin1String("undo") && step.kind != QLatin1String("redo") &&
        step.kind != QLatin1String("restore"))
        throw FormatError("a pending step is an undo, a redo or a restore");
    // Only `back` may be empty: the step then has no snapshot to add to the opposite list, and
    // applyStep() adds none.
    if (!isSnapshotName(step.file) || (!step.back.isEmpty() && !isSnapshotName(step.back)) ||
        !isStepMarker(step.marker))
        throw FormatError("a pending step names a file that is no snapshot of Baylo's");
    return step;
}

QString pathIn(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// Signal 0 delivers nothing and only tests whether the process exists. Zero and negative numbers
// are ruled out first, because kill() takes them as process groups.
bool processRuns(qint64 pid)
{
    // EPERM: it runs, as another user (the pid was reused).
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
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
    // mkpath() is content with a link to an existing folder, and setPermissions() would follow it,
    // so a link is refused before the permissions change.
    if (QFileInfo(folder).isSymLink())
        throw FileError("the folder " + QFile::encodeName(folder).toStdString() + " is a symbolic link");
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw FileError("cannot make the folder private: " + QFile::encodeName(folder).toStdString());
}

QByteArray encodeJournal(const Journal& journal)
{
    Json object{{"undo", toJson(journal.undo)}, {"redo", toJson(journal.redo)}};
    if (const auto& p = journal.pending)
        object["pending"] = Json{{"kind", p->kind.toStdString()},     {"file", p->file.toStdString()},
                                 {"back", p->back.toStdString()},     {"label", p->label.toStdString()},
                                 {"marker", p->marker.toStdString()}, {"owner", p->owner}};
    return encodeJson(object);
}

Journal decodeJournal(const QByteArray& bytes)
{
    Json object;
    try {
        object = parseJsonDocument(bytes, "history journal");
    } catch (const Json::exception& e) {
        // Parser errors become FormatError, so bad JSON and a bad structure reach the caller as
        // the same type.
        throw FormatError(std::string("the history journal is not JSON: ") + e.what());
    }
    if (!object.is_object())
        throw FormatError("the history journal must be an object");
    return Journal{entries(object, "undo"), entries(object, "redo"), pendingStep(object)};
}

Journal readJournal(const QString& folder)
{
    const QString path = journalFile(folder);
    // No file yet means an empty history, not an error.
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

// Drops the oldest undo entries until both limits hold. Redo entries count toward the limits but
// are not dropped, and the last undo entry stays, so the result can still exceed a limit. With
// maxCount 3, four undo entries and one redo entry, the two oldest undo entries go. `sizeOf` is
// asked again for each dropped file and must answer as it did for the sum.
QStringList pruneJournal(Journal& journal, int maxCount, qint64 maxBytes,
                         const std::function<qint64(const QString&)>& sizeOf)
{
    qint64 bytes = 0;
    for (const QList<HistoryEntry>* list : {&journal.undo, &journal.redo})
        for (const HistoryEntry& e : *list)
            bytes += sizeOf(e.file);
    QStringList dropped;
    while (journal.undo.size() > 1 && (journal.undo.size() + journal.redo.size() > maxCount || bytes > maxBytes)) {
        // applyStep() appends new entries at the end, so the first is the oldest.
        const HistoryEntry oldest = journal.undo.takeFirst();
        bytes -= sizeOf(oldest.file);
        dropped.append(oldest.file);
    }
    return dropped;
}

namespace {

// The process id keeps two running programs apart, and the serial two names made in the same
// millisecond. The serial grows on each try, so a name already in use leads to another one. The
// file itself is not created here.
QString freshName(const QString& folder, const char* suffix)
{
    static std::atomic<unsigned> serial{0};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (;;) {
        const QString name = stamp + QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid()).arg(serial++) +
                             QLatin1String(suffix);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            return name;
    }
}

} // namespace

QString newSnapshotName(const QString& folder) { return freshName(folder, ".plist"); }

bool isSnapshotName(const QString& name)
{
    // The pattern accepts both suffixes, so the suffix test is what keeps a step marker from
    // passing as a snapshot.
    return name.endsWith(QLatin1String(".plist")) && stemPattern().match(name).hasMatch();
}

QString newStepMarker(const QString& folder) { return freshName(folder, ".step"); }

bool isStepMarker(const QString& name)
{
    return name.endsWith(QLatin1String(".step")) && stemPattern().match(name).hasMatch();
}

// Takes the step's entry and all later ones off its list, and returns their files. With undo
// entries A, B, C and an undo to B, both B and C go, A stays, and the snapshot in `back` becomes
// one new redo entry. A restore works on the undo list in the same way.
QStringList applyStep(Journal& journal, const PendingStep& step)
{
    const bool forward = step.kind == QLatin1String("redo");
    QList<HistoryEntry>& taken = forward ? journal.redo : journal.undo;
    QList<HistoryEntry>& other = forward ? journal.undo : journal.redo;
    QStringList consumed;
    const auto it =
        std::find_if(taken.begin(), taken.end(), [&](const HistoryEntry& e) { return e.file == step.file; });
    // A file that is not in the list gives an index equal to the size: nothing is consumed, but
    // `back` is still added below.
    const qsizetype index = it - taken.begin();
    for (qsizetype i = index; i < taken.size(); ++i)
        consumed.append(taken[i].file);
    if (index < taken.size())
        taken.remove(index, taken.size() - index);
    if (!step.back.isEmpty())
        other.append(HistoryEntry{QDateTime::currentDateTime().toString(Qt::ISODate), step.label, step.back});
    return consumed;
}

// Asking can decide the matter: if the shell has not claimed the step yet, this call claims it and
// the step counts as not worked from then on. A second call finds the link, reads "settled", gets
// no number from it and again answers notWorked.
StepState stepState(const QString& folder, const PendingStep& step)
{
    const QString done = pathIn(folder, step.marker + QStringLiteral(".done"));
    if (QFileInfo::exists(done))
        return StepState::worked;
    // The import's shell claims the step by making <marker>.run a link to its pid before it imports; a
    // reader that makes the link first has claimed it instead, and the shell, finding it taken, imports
    // nothing. One atomic call decides between the two, whatever moment the program was killed at.
    const QByteArray run = QFile::encodeName(pathIn(folder, step.marker + QStringLiteral(".run")));
    if (::symlink("settled", run.constData()) == 0)
        return StepState::notWorked;
    char target[32] = {};
    // readlink() writes no terminating zero, so the text is taken by its length n.
    const ssize_t n = ::readlink(run.constData(), target, sizeof target - 1);
    bool ok = false;
    const qint64 pid = n > 0 ? QByteArray(target, int(n)).toLongLong(&ok) : 0;
    if (ok && processRuns(pid))
        return StepState::running;
    // Read again: the shell may have ended between the two looks.
    return QFileInfo::exists(done) ? StepState::worked : StepState::notWorked;
}

// Only the number is compared, so a process that has since been given the same id also counts as
// the owner.
bool stepOwnerRuns(const PendingStep& step)
{
    return step.owner == QCoreApplication::applicationPid() || processRuns(step.owner);
}

// Clears the pending step and returns the files no longer needed. While the shell still runs, the
// journal stays untouched. A step that worked moves the entries and gives up its markers and
// consumed snapshots; one that did not leaves both lists alone and gives up only its done marker
// and the `back` snapshot.
QStringList settleStep(Journal& journal, StepState state)
{
    if (!journal.pending || state == StepState::running)
        return {};
    // A copy, because the reset on the next line destroys the original.
    const PendingStep step = *journal.pending;
    journal.pending.reset();
    if (state == StepState::worked)
        return QStringList{step.marker + QStringLiteral(".run"), step.marker + QStringLiteral(".done")} +
               applyStep(journal, step);
    // The claim stays: a shell still on its way must find it taken (it goes with the left-overs later).
    QStringList files{step.marker + QStringLiteral(".done")};
    if (!step.back.isEmpty())
        files.append(step.back);
    return files;
}

// Lists files of the history's own kinds that neither the lists nor the pending step name. Call it
// with the current journal: against an older one, a snapshot added since would count as left over.
QStringList historyLeftovers(const QString& folder, const Journal& journal)
{
    QSet<QString> named;
    for (const QList<HistoryEntry>* list : {&journal.undo, &journal.redo})
        for (const HistoryEntry& e : *list)
            named.insert(e.file);
    if (const auto& p = journal.pending) {
        named.insert(p->file);
        named.insert(p->back);
        named.insert(p->marker + QStringLiteral(".run"));
        named.insert(p->marker + QStringLiteral(".done"));
    }
    QStringList found;
    // The .step.run files are links whose target, a process id or "settled", is not a real file.
    // Qt lists such broken links only with QDir::System.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.plist"), QStringLiteral("*.plist.export.tmp"),
                                                      QStringLiteral("*.step.run"), QStringLiteral("*.step.done"),
                                                      QStringLiteral("journal.json.??????")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const qint64 claimAge = QDateTime::currentSecsSinceEpoch() - 3600;
    for (const QString& name : names) {
        if (named.contains(name))
            continue;
        // A reader's claim on a step is kept for an hour: long past any shell that could still start.
        struct stat st {};
        // lstat() reads the age of the link itself; stat() would follow it to a target that does
        // not exist and fail. A claim 59 minutes old is kept, one 61 minutes old is listed.
        if (name.endsWith(QLatin1String(".step.run")) &&
            ::lstat(QFile::encodeName(pathIn(folder, name)).constData(), &st) == 0 && st.st_mtime > claimAge)
            continue;
        found.append(name);
    }
    return found;
}

// History is on unless the preference holds exactly "false"; with no preference store it is on as
// well.
bool undoHistoryEnabled()
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        return true;
    return prefs->string(QLatin1String(kUndoHistoryPreference)) != QLatin1String("false");
}

// Returns false when there is no preference store, since the choice was then not stored.
bool setUndoHistoryEnabled(bool on)
{
    const auto prefs = engine::Services::instance().preferences();
    return prefs && prefs->setString(QLatin1String(kUndoHistoryPreference),
                                     on ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace baylo
