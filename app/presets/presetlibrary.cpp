/*
 * Keeps the list of presets in step with the index file and carries out the user's operations on
 * presets. The list in memory is a copy for display: save, remove, rename and edit hand
 * updateIndex a function that changes the list just read from disk under the folder lock, and the
 * written result becomes the new list. Save and load also run Dock commands, so they enter the
 * controller's operation gate first and leave it at their end. Questions to the user come before
 * the gate and the first change. Since objects may go away while a coroutine waits, QPointers are
 * tested after awaits, and results travel back as an Outcome.
 */
#include "app/presets/presetlibrary.h"

#include "app/dock/dockcommands.h"
#include "app/dock/dockreturn.h"
#include "app/dock/tweaks.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetname.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/text.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace baylo {

namespace {

// How long load waits after the Dock took a preset before it updates the screen and stores the
// mode.
constexpr std::chrono::milliseconds kLoadSettle{600};

void makeFolder(const QString& dir)
{
    // mkpath also succeeds when the folder is there already, so this can run before each write.
    if (!QDir().mkpath(dir))
        throw FileError("cannot create the folder " + QFile::encodeName(dir).toStdString());
}

// Goes into the names of files and folders set aside, to the second: 5 March 2024, 14:07:09 gives
// "20240305-140709".
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); }

} // namespace

// Gives nothing when the name may be used, and otherwise the failure the caller returns as its own
// result, already logged. The strings are taken by value because the coroutine may suspend while
// it writes the log.
QCoro::Task<std::optional<Outcome>> refusedName(QString operation, QString name)
{
    const QString problem = presetNameProblem(name);
    if (problem.isEmpty())
        co_return std::nullopt;
    const QString line = QStringLiteral("  ❌ ") + operation + QStringLiteral(": ") + problem;
    co_await ActivityLog::write(line);
    co_return Outcome::failure(problem);
}

QString inQuotes(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A record whose id cannot name a file stays listed, but no operation touches a file for it.
QCoro::Task<std::optional<Outcome>> refusedForItsId(const Preset& preset, QString operation)
{
    // The preset is taken by reference, so it must outlive the await; the callers pass the copy
    // held in their own coroutine frame.
    if (preset.namesFile())
        co_return std::nullopt;
    const QString line = QStringLiteral("  ❌ ") + operation + QStringLiteral(": the preset id ") +
                         inQuotes(preset.id()) + QStringLiteral(" does not name a file in the preset folder");
    co_await ActivityLog::write(line);
    co_return Outcome::failure(QStringLiteral("Invalid preset id"));
}

PresetLibrary::PresetLibrary(DockController& dock, QObject* parent)
    : QObject(parent)
    , m_dock(dock)
{
}

QVariantList PresetLibrary::items() const
{
    QVariantList items;
    items.reserve(m_presets.size());
    for (const Preset& preset : m_presets)
        items.append(QVariant::fromValue(preset));
    return items;
}

void PresetLibrary::setPresets(QList<Preset> presets)
{
    // The comparison covers all fields, tweaks included, so reading an unchanged index again emits
    // no signal.
    if (m_presets == presets)
        return;
    m_presets = std::move(presets);
    emit presetsChanged();
}

std::optional<Preset> PresetLibrary::presetById(const QString& id) const
{
    for (const Preset& preset : m_presets)
        if (preset.id() == id)
            return preset;
    return std::nullopt;
}

// Shows what the index holds, then with `tidy` moves abandoned files aside. The first read takes
// no lock, as it changes nothing on disk. Bad records are only reported here; updateIndex is what
// writes them to a file of their own.
QCoro::Task<> PresetLibrary::loadList(bool tidy)
{
    const QString path = presetIndexFile();
    // Without an index the method ends before the tidying, which would otherwise take the preset
    // files for left-overs, as no record names them.
    if (!QFileInfo::exists(path)) {
        setPresets({});
        co_return;
    }
    // co_await is not allowed inside a catch block, so the handler only notes the text and the log
    // line is written after it. The other methods here do the same.
    QString failure;
    QList<Preset> presets;
    QStringList rejected;
    try {
        IndexRecords records = decodeIndexRecords(readIndexFile(path));
        presets = std::move(records.presets);
        rejected = std::move(records.reasons);
        sortNewestFirst(presets);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!rejected.isEmpty()) {
        const QString line =
            QStringLiteral("  ⚠️  load: %1 unreadable preset records (kept aside at the next change): ")
                .arg(rejected.size()) +
            rejected.first();
        co_await ActivityLog::write(line);
    }
    if (!failure.isEmpty()) {
        // The file stays as it is; the first write of the index moves it aside instead of overwriting it.
        setPresets({});
        const QString line = QStringLiteral("  ⚠️  load: ") + failure;
        co_await ActivityLog::write(line);
        // An index that could not be read names no files, so tidying must not go on from here.
        co_return;
    }
    setPresets(presets);
    if (!tidy)
        co_return;

    // Files a save, an edit or an index write that was cut short left behind: moved aside, never deleted.
    QString tidied;
    try {
        const QString folder = presetFolder();
        auto locking = lockIndexFolder(folder);
        const FileLock lock = co_await locking;
        // The index is read again under the lock: another process may have saved a preset since
        // the first read, and its file would look like a left-over when judged by the older list.
        // If this read throws, nothing is moved.
        const IndexRecords records = decodeIndexRecords(readIndexFile(path));
        QList<Preset> named = records.presets;
        for (const QString& id : records.rejectedIds)
            named.append(Preset(id, {}, {}, 0, Tweaks::object()));
        const QStringList leftovers = presetLeftovers(folder, named);
        if (!leftovers.isEmpty())
            tidied = QStringLiteral("  ⚠️  load: %1 left-over files moved to ").arg(leftovers.size()) +
                     moveLeftoversAside(folder, leftovers, nowStamp());
    } catch (const std::exception& e) {
        tidied = QStringLiteral("  ⚠️  load: left-over files stay: ") + failureText(e);
    }
    if (!tidied.isEmpty())
        co_await ActivityLog::write(tidied);
}

// The one path by which the index is written: lock, read the current list from disk, apply
// `change`, sort, replace the file, then show the result. Because `change` gets the list on disk
// and not the one on screen, a preset saved by another process meanwhile is kept. It should look
// presets up by id, since positions may differ from m_presets. Returns false when nothing was
// written, and the list on screen then stays as it was.
QCoro::Task<bool> PresetLibrary::updateIndex(std::function<void(QList<Preset>&)> change)
{
    QPointer<PresetLibrary> self(this);
    QString asideLine;
    QString failure;
    QList<Preset> presets;
    try {
        const QString folder = presetFolder();
        makeFolder(folder);
        auto locking = lockIndexFolder(folder);
        const FileLock lock = co_await locking;
        // The wait for the lock may outlast this object. From here to setPresets there is no
        // further await, so one test covers the uses of its members in between.
        if (!self)
            co_return false;
        const QString path = presetIndexFile();
        // Without an index on disk the list is all there is (a file removed behind Baylo's back).
        presets = m_presets;
        if (QFileInfo::exists(path)) {
            try {
                IndexRecords records = decodeIndexRecords(readIndexFile(path));
                presets = std::move(records.presets);
                // Bad records are stored in their own file before the index is replaced. If that
                // fails, the exception skips the replacement and the index still holds them.
                if (!records.rejected.empty())
                    asideLine = QStringLiteral("  ⚠️  idx: %1 unreadable preset records were kept in ")
                                    .arg(records.rejected.size()) +
                                keepRejectedRecords(path, records.rejected, nowStamp());
            } catch (const FileError&) {
                throw; // not read at all: nothing to set aside, and nothing may be written over it
            } catch (const std::exception&) {
                // The bytes were read but are no index at all. The file is moved aside and the
                // change is applied to an empty list, so a save then yields an index with one
                // preset.
                presets.clear();
                asideLine =
                    QStringLiteral("  ⚠️  idx: the unreadable index was kept as ") + setAside(path, nowStamp());
            }
        }
        change(presets);
        sortNewestFirst(presets);
        // An index over the size limit throws before the file is touched, so the old one remains.
        replaceFileAtomically(path, encodeIndexWithinLimit(presets));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // The screen follows the disk: only a list that was written is shown. The lock object is gone
    // by now, so others do not wait for the log lines below.
    if (failure.isEmpty())
        setPresets(presets);
    if (!asideLine.isEmpty())
        co_await ActivityLog::write(asideLine);
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ idx: ") + failure;
        co_await ActivityLog::write(line);
    }
    co_return failure.isEmpty();
}

QCoro::Task<bool> PresetLibrary::writeIndex()
{
    // Puts this object's list, copied at the time of the call, in place of the one on disk. Unlike
    // the other changes it drops records that another process added and this list does not have.
    auto update = updateIndex([list = m_presets](QList<Preset>& presets) { presets = list; });
    const bool written = co_await update;
    co_return written;
}

// Asks for a name, reserves a file, exports the Dock into it and only then adds the record, so the
// index does not name a file whose export has yet to succeed. A cancelled or blank name ends it
// without a message. After the gate is entered, failures in the steps are gathered in `outcome`,
// so that the one exit at the end can leave the gate.
QCoro::Task<Outcome> PresetLibrary::save()
{
    if (!m_dialogs)
        co_return Outcome::nothing();
    QPointer<PresetLibrary> self(this);
    QPointer<DockController> dock(&m_dock);
    // The gate may outlive this object (it ends the operation either way), or go with the whole app.
    QPointer<OperationGate> gate(&m_dock.gate());
    // The shared pointer keeps this backend alive through the awaits, and all commands of this
    // save go to the same one.
    const std::shared_ptr<DockBackend> backend = m_dock.sharedBackend();
    auto asked = m_dialogs->askName();
    const std::optional<QString> typed = co_await asked;
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return Outcome::nothing();
    const QString name = *typed;
    const QString trimmed = name.trimmed();
    auto named = refusedName(QStringLiteral("save"), trimmed);
    if (auto refused = co_await named)
        co_return *refused;

    // The dialog may have been open for long, so the gate is tested again before use. It is
    // entered only now, which leaves other operations free to run while the user types.
    if (!gate)
        co_return Outcome::nothing();
    if (auto refused = gate->enter())
        co_return *refused;
    const QString header = QStringLiteral("════ SAVE: ") + name + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    Outcome outcome;
    try {
        const QString dir = presetFolder();
        makeFolder(dir);
        // Milliseconds since 1970 have 13 digits today, well within the 19 an id may have. The
        // date in the record is taken later, after the export, so id and date need not agree.
        const auto savedAt = std::chrono::system_clock::now();
        const QString id = reservePresetFile(
            dir, std::chrono::duration_cast<std::chrono::milliseconds>(savedAt.time_since_epoch()).count());
        const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".plist");

        const QString exportTag = QStringLiteral("p-exp");
        const QString exportCmd = backend->exportSnapshotCommand(path);
        const CommandResult exported = co_await runCommand(exportTag, exportCmd);
        if (!exported.ok) {
            // The file is this save's own (reserved above): nothing will point at a half-written copy.
            QFile::remove(path);
            outcome = Outcome::failure(QStringLiteral("Export failed"));
        } else {
            const QString cleanTag = QStringLiteral("p-cln");
            const QString cleanCmd = backend->presetCleanCommand(path);
            // An empty command means this backend has nothing to clean. The result of the cleaning
            // is not looked at, so a failure there does not stop the save.
            if (!cleanCmd.isEmpty())
                co_await runCommand(cleanTag, cleanCmd);
            const QString countTag = QStringLiteral("p-sv");
            const QString countCmd = backend->snapshotAppCountCommand(path);
            const int count = co_await countFromCommand(countTag, countCmd);
            // The tweaks are read from the screen: before start-up's first sync ends it shows the defaults.
            while (dock && dock->firstSyncRunning())
                co_await qCoro(dock.data(), &DockController::firstSyncEnded);
            // The waits above may have outlived either object. Throwing, rather than returning,
            // leads through the handler to the end, where the gate is left.
            if (!self || !dock)
                throw std::runtime_error("Baylo is closing");

            // The record gets the trimmed name, while the log lines show it as typed: " Work " is
            // stored as "Work".
            const Preset preset(id, trimmed, presetDate(std::chrono::system_clock::now()), count,
                                dock->snapshotTweaks());
            auto written = self->updateIndex([&preset](QList<Preset>& presets) { presets.prepend(preset); });
            if (co_await written) {
                const QString done = QStringLiteral("  ✅ ") + inQuotes(name) + QStringLiteral(" (") +
                                     QString::number(count) + QStringLiteral(" apps)");
                co_await ActivityLog::write(done);
                outcome = Outcome::done(inQuotes(trimmed) + QStringLiteral(" saved — ") + QString::number(count) +
                                        QStringLiteral(" apps"));
            } else {
                // No record names the file after a failed index write, so the copy is removed at
                // once instead of waiting for a later tidying.
                QFile::remove(path);
                outcome = Outcome::failure(QStringLiteral("Save failed"));
            }
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // The log gets the exact cause, the user the short text.
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ save: ") + failure;
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(QStringLiteral("Save failed"));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

// Checks all it can first, then changes the Dock, and last brings the screen, the stored mode and
// the backup into line with it. The preset is taken by value, so it stays valid when the list is
// replaced during a wait. With `askFirst` false no dialog is needed, and so none has to be set.
QCoro::Task<Outcome> PresetLibrary::load(Preset preset, bool askFirst)
{
    if (askFirst && !m_dialogs)
        co_return Outcome::nothing();
    QPointer<PresetLibrary> self(this);
    QPointer<DockController> dock(&m_dock);
    // The gate may outlive this object (it ends the operation either way), or go with the whole app.
    QPointer<OperationGate> gate(&m_dock.gate());
    const std::shared_ptr<DockBackend> backend = m_dock.sharedBackend();
    // Items travel only between docks of one kind: another dock's preset brings its settings that this dock has.
    const DockKind presetDock = tweaksDock(preset.tweaks());
    const bool sameDock = presetDock == backend->kind();
    if (askFirst) {
        const QString title = QStringLiteral("Load ") + inQuotes(preset.name()) + QStringLiteral("?");
        const QString body =
            sameDock ? QStringLiteral("Replaces your Dock with ") + QString::number(preset.appCount()) +
                           QStringLiteral(" saved apps and all tweaks.")
                     : QStringLiteral("It was saved from ") + QString::fromUtf8(dockKindInfo(presetDock).name) +
                           QStringLiteral(": its settings that ") + backend->name() +
                           QStringLiteral(" has are applied, and your pinned apps stay.");
        auto question = m_dialogs->confirm(title, body, QStringLiteral("Load"), ConfirmRole::Accent);
        const bool yes = co_await question;
        if (!yes || !self)
            co_return Outcome::nothing();
    }
    // Tested before the gate is entered, so a refusal has no gate to leave.
    auto badId = refusedForItsId(preset, QStringLiteral("load"));
    if (auto refused = co_await badId)
        co_return *refused;

    if (!gate)
        co_return Outcome::nothing();
    if (auto refused = gate->enter())
        co_return *refused;
    const QString header = QStringLiteral("════ LOAD: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    Outcome outcome;
    try {
        const QString plist = preset.plist();
        // Another dock's preset brings only settings, so its snapshot file is not needed and may
        // be missing.
        if (sameDock && !QFileInfo::exists(plist)) {
            outcome = Outcome::failure(QStringLiteral("Preset file missing"));
        } else {
            // Every value is checked before the first command: a bad preset leaves the Dock alone.
            TweakValues values = readTweaks(preset.tweaks(), WrongKind::Fail);
            QStringList leftOut;
            if (!sameDock) {
                // Sorts out what another dock's preset cannot set here. A key the preset lacks is
                // marked absent and not mentioned; a key it has but this dock does not is marked
                // absent and listed for the user; a key both have keeps its value and is applied.
                for (const DockKey& k : dockKeys()) {
                    if (k.rule == ReadRule::mode)
                        continue;
                    // What the other dock never had stays as this one has it.
                    if (!preset.tweaks().contains(k.tweakKey))
                        values.absent.insert(k.id);
                    else if (!backend->has(k.id)) {
                        values.absent.insert(k.id);
                        leftOut.append(QString::fromUtf8(k.label));
                    }
                }
            }
            // The command is built in full before anything runs. For another dock's preset the
            // path is empty, as there are no items to import.
            const QString setup = backend->loadCommand(sameDock ? plist : QString(), values);

            int count = 0;
            // Neither the count nor the check touches the Dock. A preset that fails the check
            // throws here, before the undo snapshot is taken and the Dock is changed.
            if (sameDock) {
                const QString countTag = QStringLiteral("p-ld");
                const QString countCmd = backend->snapshotAppCountCommand(plist);
                count = co_await countFromCommand(countTag, countCmd);
                // An import of a file that is not a snapshot fails with the Dock already stopped.
                const QString checkTag = QStringLiteral("p-chk");
                const QString checkCmd = backend->checkSnapshotCommand(plist);
                const CommandResult checked = co_await runCommand(checkTag, checkCmd);
                if (!checked.ok)
                    throw PresetFormatError(backend->kind() == DockKind::mac
                                                ? std::string("the preset file is not a property list")
                                                : "the preset file is not a snapshot of " +
                                                      backend->name().toStdString());
            }
            bool undoable = false;
            // The snapshot has to come before the change, as it records the state to go back to.
            // Without a journal the load goes on, and its result offers no undo.
            if (self && self->m_journal) {
                auto snapshot = self->m_journal->takeSnapshot(QStringLiteral("Load preset ") + inQuotes(preset.name()));
                undoable = co_await snapshot;
            }
            const QString setupTag = QStringLiteral("p-setup");
            auto setupRun = backend->runChange(setupTag, setup, DockRestart::presetLoad);
            const StoppedDockChange change = co_await setupRun;
            // Tested before the command's own result: a Dock that did not come back matters more
            // to the user than a setting that failed, and gets its own message below.
            if (!change.dockBack)
                throw DockDownError();
            const CommandResult& setUp = change.result;
            // Without the import nothing else ran: the Dock, the screen, the mode and the backup stay as they were.
            const bool partly = setUp.exitCode == int(LoadExit::settingsFailed);
            // Two results let the load go on: full success, and the exit code that says only
            // settings failed after the import. For any other code the screen, mode and backup
            // steps are skipped.
            if (!setUp.ok && !partly)
                throw std::runtime_error("the Dock did not take the preset: its import failed");
            auto settle = pause(kLoadSettle);
            co_await settle;

            if (dock) {
                // When all values of this dock's own preset were written, `values` already is what
                // the Dock has and the screen takes it without another read.
                if (partly || !sameDock || backend->kind() != DockKind::mac) {
                    // Which setting failed is in the log; the screen shows what the Dock now has (another dock's
                    // preset left some settings as they were, which only a read tells).
                    auto sync = DockController::syncInto(dock);
                    co_await sync;
                } else {
                    dock->applyTweaks(values);
                }
            }
            if (dock)
                dock->startStabilizing();
            // This comes after the import is known to have worked; after a failed one the stored
            // mode still describes the Dock.
            auto stored = DockController::storeMode(Mode::normal);
            co_await stored;

            // A switch to Minimal soon after keeps the backup rather than export a Dock that may still be
            // restarting, so the backup must be this preset from now on. Should the copy fail, no restore
            // time is kept either, and that switch exports a new backup instead of keeping the old one.
            const QString backupTag = QStringLiteral("p-bk");
            const QString backupCmd = sameDock ? backend->afterLoadCommand(plist) : QString();
            bool backedUp = false;
            // With another dock's preset there is no command, so the backup is not replaced and
            // the restore time below is cleared, just as after a failed copy.
            if (!backupCmd.isEmpty()) {
                const CommandResult copied = co_await runCommand(backupTag, backupCmd);
                backedUp = copied.ok;
            }
            if (dock)
                dock->setLastRestore(backedUp ? QDateTime::currentDateTime() : QDateTime());

            const QString done = QStringLiteral("  ✅ Loaded ") + inQuotes(preset.name()) + QStringLiteral(" | apps=") +
                                 QString::number(count);
            co_await ActivityLog::write(done);
            // A partial load is reported as a failure although the preset is in effect, so the
            // user learns that some settings are not.
            if (partly) {
                const QString warn = QStringLiteral("  ⚠️  load: a setting of the preset could not be written");
                co_await ActivityLog::write(warn);
                outcome =
                    Outcome::failure(inQuotes(preset.name()) + QStringLiteral(" loaded, but not all of its settings"));
            } else if (!sameDock) {
                QString message = inQuotes(preset.name()) + QStringLiteral(" loaded from ") +
                                  QString::fromUtf8(dockKindInfo(presetDock).name) +
                                  QStringLiteral("'s settings; pinned apps kept");
                // The log lists every setting left out; the toast the first few.
                constexpr qsizetype kNamed = 3;
                const QString line =
                    QStringLiteral("  ℹ️  left out: ") +
                    (leftOut.isEmpty() ? QStringLiteral("nothing") : leftOut.join(QStringLiteral(", ")));
                co_await ActivityLog::write(line);
                // With five settings left out, the message ends in "; left out: A, B, C and 2
                // more"; with three, it names them all and adds nothing.
                if (!leftOut.isEmpty())
                    message +=
                        QStringLiteral("; left out: ") + leftOut.mid(0, kNamed).join(QStringLiteral(", ")) +
                        (leftOut.size() > kNamed ? QStringLiteral(" and ") + QString::number(leftOut.size() - kNamed) +
                                                       QStringLiteral(" more")
                                                 : QString());
                outcome = Outcome::done(message, undoable);
            } else {
                outcome = Outcome::done(inQuotes(preset.name()) + QStringLiteral(" loaded (") + QString::number(count) +
                                            QStringLiteral(" apps)"),
                                        undoable);
            }
        }
    } catch (const DockDownError& e) {
        failure = failureText(e);
        outcome = Outcome::failure(kDockDownToast);
    } catch (const std::exception& e) {
        failure = failureText(e);
        outcome = Outcome::failure(QStringLiteral("Load failed"));
    }
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ load error: ") + failure;
        co_await ActivityLog::write(line);
    }
    // Reached from success and from both handlers alike. The pointer is tested because the gate
    // may have gone during the waits.
    if (gate)
        gate->leave();
    co_return outcome;
}

// Takes the preset out of the index, then deletes its file. It needs no gate, since it runs no
// Dock command; the folder lock inside updateIndex guards the index.
QCoro::Task<Outcome> PresetLibrary::remove(Preset preset)
{
    if (!m_dialogs)
        co_return Outcome::nothing();
    QPointer<PresetLibrary> self(this);
    const QString title = QStringLiteral("Delete ") + inQuotes(preset.name()) + QStringLiteral("?");
    auto question = m_dialogs->confirm(title, QStringLiteral("This preset will be permanently removed."),
                                       QStringLiteral("Delete"), ConfirmRole::Destructive);
    const bool yes = co_await question;
    if (!yes || !self)
        co_return Outcome::nothing();
    auto badId = refusedForItsId(preset, QStringLiteral("delete"));
    if (auto refused = co_await badId)
        co_return *refused;

    const QString header = QStringLiteral("════ DELETE: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    // The record goes first: a file without a record is tidied away later, a record without its file is a
    // preset that cannot load.
    auto written = self->updateIndex([id = preset.id()](QList<Preset>& presets) {
        // Matched by id, as names may repeat. If another process has already removed the record,
        // nothing matches and the deletion still counts as done.
        presets.removeIf([&](const Preset& p) { return p.id() == id; });
    });
    if (!co_await written)
        co_return Outcome::failure(QStringLiteral("Delete failed"));
    QString done = QStringLiteral("  ✅ Deleted ") + inQuotes(preset.name());
    // A file that is already gone is no problem. One that cannot be removed is noted in the log
    // only, because the preset has left the list either way.
    if (QFile file(preset.plist()); file.exists() && !file.remove())
        done = QStringLiteral("  ⚠️  Deleted ") + inQuotes(preset.name()) +
               QStringLiteral(" but its file stays: ") + file.errorString();
    co_await ActivityLog::write(done);
    co_return Outcome::done(inQuotes(preset.name()) + QStringLiteral(" deleted"));
}

// Changes the name in the index alone: the file is named after the id, so it needs no move. A
// blank name counts as a cancelled rename and ends without a message.
QCoro::Task<Outcome> PresetLibrary::rename(Preset preset, QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return Outcome::nothing();
    auto named = refusedName(QStringLiteral("rename"), trimmed);
    if (auto refused = co_await named)
        co_return *refused;
    const QString header = QStringLiteral("════ RENAME: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    bool found = false;
    // Capturing by reference is sound because this coroutine awaits the update before its locals
    // go away. The other fields come from the record on disk and not from the caller's copy, so
    // changes made elsewhere since then survive.
    auto written = updateIndex([&](QList<Preset>& presets) {
        for (Preset& p : presets)
            if (p.id() == preset.id()) {
                p = Preset(p.id(), trimmed, p.date(), p.appCount(), p.tweaks());
                found = true;
            }
    });
    // Another Baylo may have deleted it since the list was read.
    if (!co_await written || !found) {
        // `found` tells the two failures apart: true means the record was there and the write
        // failed, false that the change met no such id or did not get to run.
        const QString line =
            QStringLiteral("  ❌ rename: ") + (found ? QStringLiteral("the preset list could not be written")
                                                    : QStringLiteral("no preset with id ") + inQuotes(preset.id()));
        co_await ActivityLog::write(line);
        co_return Outcome::failure(QStringLiteral("Rename failed"));
    }
    const QString done =
        QStringLiteral("  ✅ Renamed ") + inQuotes(preset.name()) + QStringLiteral(" → ") + inQuotes(trimmed);
    co_await ActivityLog::write(done);
    co_return Outcome::done(inQuotes(preset.name()) + QStringLiteral(" renamed to ") + inQuotes(trimmed));
}

// Lets the user edit the preset's values, writes the new record and, when asked for, exports the
// current Dock into the preset's file. The id, date and app count are carried over, so the preset
// keeps its file and its place in the list.
QCoro::Task<Outcome> PresetLibrary::edit(Preset preset)
{
    QPointer<PresetLibrary> self(this);
    auto badId = refusedForItsId(preset, QStringLiteral("edit"));
    if (auto refused = co_await badId)
        co_return *refused;
    if (!self || !self->m_dialogs)
        co_return Outcome::nothing();
    std::optional<EditResult> edited;
    {
        // The model lives only in this block, as long as the dialog uses it. On Save the result is
        // copied out before the model goes; otherwise `edited` stays empty and nothing is written.
        EditPresetModel model(preset, self->m_dock.snapshotTweaks());
        auto shown = self->m_dialogs->editPreset(&model);
        if (co_await shown)
            edited = model.result();
    }
    if (!edited || !self)
        co_return Outcome::nothing();
    // A name kept as it was enters nothing new, even one an older index holds.
    if (edited->name.trimmed() != preset.name().trimmed()) {
        auto named = refusedName(QStringLiteral("edit"), edited->name);
        if (auto refused = co_await named)
            co_return *refused;
    }

    // The dock a preset came from stays its own through an edit.
    if (const auto from = preset.tweaks().find(kTweakDockKey); from != preset.tweaks().end())
        edited->tweaks[kTweakDockKey] = *from;
    const Preset updated(preset.id(), edited->name.trimmed(), preset.date(), preset.appCount(), edited->tweaks);
    auto written = self->updateIndex([&updated](QList<Preset>& presets) {
        for (Preset& p : presets)
            if (p.id() == updated.id())
                p = updated;
    });
    if (!co_await written)
        co_return Outcome::failure(QStringLiteral("Update failed"));

    // The dialog's result carries this flag among the tweaks. When it is absent or not true, the
    // edit ends with the index and the layout file is left alone.
    const auto flag = edited->tweaks.find("_settingsUpdated");
    if (flag != edited->tweaks.end() && *flag == true) {
        const QString tag = QStringLiteral("p-update-plist");
        const std::shared_ptr<DockBackend> backend = self->m_dock.sharedBackend();
        // This dock's items never go into another dock's preset.
        if (tweaksDock(preset.tweaks()) != backend->kind())
            co_return Outcome::failure(inQuotes(updated.name()) + QStringLiteral(" keeps the apps of ") +
                                       QString::fromUtf8(dockKindInfo(tweaksDock(preset.tweaks())).name) +
                                       QStringLiteral(": only its settings were updated"));
        // Writes into the preset's existing file, so the id and the record remain valid for the
        // new contents.
        const QString command = backend->kind() == DockKind::mac ? exportDomainIntoCommand(preset.plist())
                                                                 : backend->exportSnapshotCommand(preset.plist());
        const CommandResult copied = co_await runCommand(tag, command);
        if (!copied.ok)
            co_return Outcome::failure(QStringLiteral("Update failed"));
    }
    co_return Outcome::done(inQuotes(updated.name()) + QStringLiteral(" updated with current settings"));
}

// Returns a list because nothing keeps names unique. Outer spaces do not count but case does: "
// Work" finds "Work" and not "work". The matches keep the order of the list, and no match gives an
// empty one.
QList<Preset> PresetLibrary::named(const QString& name) const
{
    QList<Preset> matches;
    for (const Preset& p : m_presets) {
        if (p.name().trimmed() == name.trimmed())
            matches.append(p);
    }
    return matches;
}

} // namespace baylo
