/*
 * Runs the preset operations as coroutines: save, load, rename, edit and delete, with the reading
 * and rewriting of the index they share. Changes to the index go through updatePresetIndex, which
 * rereads the file under a lock, applies the caller's change, writes, and then updates the list in
 * memory. The object may be destroyed during a co_await, so the operations hold a QPointer to it
 * and test that before touching members again. Save and load also run between beginOperation and
 * endOperation, and once begun they must reach the end whatever fails.
 */
#include "app/dock/dialogs.h"
#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/presets/editpresetmodel.h"
#include "app/presets/presetindex.h"
#include "app/presets/tweaks.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/text.h"
#include "app/runner/waiting.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <exception>

namespace baylo {

namespace {

constexpr std::chrono::milliseconds kLoadSettle{600};

QString inQuotes(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Succeeds when the folder is already there. The exception lands in the catch of the calling
// operation, which turns it into a log line.
void makeFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw FileError("cannot create the folder " + QFile::encodeName(dir).toStdString());
}

QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); }

// A record whose id cannot name a file stays listed, but no operation touches a file for it.
QCoro::Task<bool> refusedForItsId(QPointer<HomeState> self, const Preset& preset, const QString& operation)
{
    // True means the caller must stop, as the refusal has been logged and shown here. The preset
    // comes by reference, so the caller has to keep it alive until the task ends; the callers pass
    // a parameter held in their own coroutine frame.
    if (preset.namesFile())
        co_return false;
    const QString line = QStringLiteral("  ❌ ") + operation + QStringLiteral(": the preset id ") +
                         inQuotes(preset.id()) + QStringLiteral(" does not name a file in the preset folder");
    co_await ActivityLog::write(line);
    if (self)
        self->showToast(QStringLiteral("Invalid preset id"), true);
    co_return true;
}

} // namespace

QVariantList HomeState::presetItems() const
{
    QVariantList items;
    items.reserve(m_presets.size());
    for (const Preset& preset : m_presets)
        items.append(QVariant::fromValue(preset));
    return items;
}

void HomeState::setPresets(QList<Preset> presets)
{
    // An equal list emits nothing, so a rewrite of the index that changes no record does not make
    // the views refresh.
    if (m_presets == presets)
        return;
    m_presets = std::move(presets);
    emit presetsChanged();
}

// Returns a copy, which stays valid when a later index update replaces the list while an operation
// is still waiting.
std::optional<Preset> HomeState::presetById(const QString& id) const
{
    for (const Preset& preset : m_presets)
        if (preset.id() == id)
            return preset;
    return std::nullopt;
}

QCoro::Task<> HomeState::loadPresetList(bool tidy)
{
    QPointer<HomeState> self(this);
    const QString path = presetIndexFile();
    // No index file means no presets yet: the list is emptied and nothing is logged.
    if (!QFileInfo::exists(path)) {
        setPresets({});
        co_return;
    }
    // The error text is carried out of the try block because C++ does not allow co_await inside a
    // catch handler. The other operations here do the same.
    QString failure;
    QList<Preset> presets;
    try {
        presets = decodeIndex(readIndexFile(path));
        sortNewestFirst(presets);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        // The file stays as it is; the first write of the index moves it aside instead of overwriting it.
        setPresets({});
        const QString line = QStringLiteral("  ⚠️  load: ") + failure;
        co_await ActivityLog::write(line);
        co_return;
    }
    setPresets(presets);
    if (!tidy)
        co_return;

    // Files a save, an edit or an index write that was cut short left behind: moved aside, never deleted.
    QString tidied;
    try {
        // The index is decoded again under the lock rather than reusing the list read above. A
        // record added in between by another process would be missing from that list, and its file
        // would be taken for a left-over. The log is written after the block, when the lock has
        // been released.
        const QString folder = presetFolder();
        const IndexLock lock(folder);
        const QStringList leftovers = presetLeftovers(folder, decodeIndex(readIndexFile(path)));
        if (!leftovers.isEmpty())
            tidied = QStringLiteral("  ⚠️  load: %1 left-over files moved to ").arg(leftovers.size()) +
                     moveLeftoversAside(folder, leftovers, nowStamp());
    } catch (const std::exception& e) {
        tidied = QStringLiteral("  ⚠️  load: left-over files stay: ") + failureText(e);
    }
    if (!tidied.isEmpty())
        co_await ActivityLog::write(tidied);
}

// Returns true once the new index is on disk. The change runs under the lock on the records just
// read from the file, not on the list in memory, so it should find its preset by id and not by
// position. If the change throws, nothing is written.
QCoro::Task<bool> HomeState::updatePresetIndex(std::function<void(QList<Preset>&)> change)
{
    QString asideLine;
    QString failure;
    QList<Preset> presets;
    try {
        const QString folder = presetFolder();
        makeFolder(folder);
        const IndexLock lock(folder);
        const QString path = presetIndexFile();
        // Without an index on disk the list is all there is (a file removed behind Baylo's back).
        presets = m_presets;
        if (QFileInfo::exists(path)) {
            try {
                presets = decodeIndex(readIndexFile(path));
            } catch (const FileError&) {
                throw; // not read at all: nothing to set aside, and nothing may be written over it
            } catch (const std::exception&) {
                // A file that was read but cannot be decoded counts as empty, and is set aside
                // before the new index takes its place. A save on top of it therefore writes an
                // index with one record, the new preset. If setting it aside throws, the outer
                // catch ends the update before the write.
                presets.clear();
                asideLine =
                    QStringLiteral("  ⚠️  idx: the unreadable index was kept as ") + setAside(path, nowStamp());
            }
        }
        change(presets);
        sortNewestFirst(presets);
        replaceFileAtomically(path, encodeIndex(presets));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    // The list in memory follows the disk: after a failed write it stays as it was, so the user
    // does not see a change that would be gone at the next start.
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

QCoro::Task<bool> HomeState::writePresetIndex()
{
    // Replaces whatever the file holds with a copy of the list in memory, taken now. Records that
    // another process has added since the last read are dropped, unlike in the updates that change
    // one record.
    auto update = updatePresetIndex([list = m_presets](QList<Preset>& presets) { presets = list; });
    const bool written = co_await update;
    co_return written;
}

// Gives nullopt when no dialogs are set, which savePreset treats like a cancelled question.
QCoro::Task<std::optional<QString>> HomeState::askPresetName()
{
    if (!m_dialogs)
        co_return std::nullopt;
    auto asked = m_dialogs->askName();
    std::optional<QString> name = co_await asked;
    co_return name;
}

QCoro::Task<> HomeState::savePreset()
{
    QPointer<HomeState> self(this);
    auto asked = askPresetName();
    const std::optional<QString> typed = co_await asked;
    // A cancelled or blank name ends here, before beginOperation, so there is nothing to close.
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return;
    const QString name = *typed;
    const QString trimmed = name.trimmed();

    // When refused, this returns without endOperation, because the operation was not begun by this
    // call. The same holds in loadPreset.
    if (!self->beginOperation())
        co_return;
    const QString header = QStringLiteral("════ SAVE: ") + name + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;

    try {
        const QString dir = presetFolder();
        makeFolder(dir);
        const auto savedAt = std::chrono::system_clock::now();
        // The milliseconds since 1970 are the starting point for the id. The id handed back is the
        // one to use, as it names the reserved file and later the record.
        const QString id = reservePresetFile(
            dir, std::chrono::duration_cast<std::chrono::milliseconds>(savedAt.time_since_epoch()).count());
        const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".plist");

        const QString exportTag = QStringLiteral("p-exp");
        const QString exportCmd = exportSettingsCommand(path);
        const CommandResult exported = co_await runCommand(exportTag, exportCmd);
        if (!exported.ok) {
            // The file is this save's own (reserved above): nothing will point at a half-written copy.
            QFile::remove(path);
            if (self)
                self->showToast(QStringLiteral("Export failed"), true);
        } else {
            const QString cleanTag = QStringLiteral("p-cln");
            const QString cleanCmd = stripMinimalFlagCommand(path);
            // The result is not looked at: a failure here does not stop the save. The step has to
            // follow the export, which writes the file it works on.
            co_await runCommand(cleanTag, cleanCmd);
            const QString countTag = QStringLiteral("p-sv");
            const int count = co_await countFileTiles(path, countTag);
            // The tweaks are read from the screen: before start-up's first sync ends it shows the defaults.
            while (self && self->m_firstSyncRunning)
                co_await qCoro(self.data(), &HomeState::firstSyncEnded);
            // The wait above also ends when the object is gone. The exported file then stays
            // without a record, and the next tidy moves it aside.
            if (!self)
                co_return;

            // The date is read here, after the export and the wait, while the id comes from the
            // moment the save began, so the two can differ.
            const Preset preset(id, trimmed, presetDate(std::chrono::system_clock::now()), count,
                                self->snapshotTweaks());
            // The record is written after the file is complete, so the index does not name a
            // preset whose export failed. Capturing the preset by reference works because this
            // coroutine's frame holds it until the update has been awaited.
            auto written = self->updatePresetIndex([&preset](QList<Preset>& presets) { presets.prepend(preset); });
            if (co_await written) {
                const QString done = QStringLiteral("  ✅ ") + inQuotes(name) + QStringLiteral(" (") +
                                     QString::number(count) + QStringLiteral(" apps)");
                co_await ActivityLog::write(done);
                if (self)
                    self->showToast(inQuotes(trimmed) + QStringLiteral(" saved — ") + QString::number(count) +
                                    QStringLiteral(" apps"));
            } else {
                // Without a record nothing would point at the file, and it belongs to this save
                // alone.
                QFile::remove(path);
                if (self)
                    self->showToast(QStringLiteral("Save failed"), true);
            }
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ save: ") + failure;
        co_await ActivityLog::write(line);
        if (self)
            self->showToast(QStringLiteral("Save failed"), true);
    }
    // Success, a failed export and an exception all arrive here. The one early return after
    // beginOperation is for an object that no longer exists.
    if (self)
        self->endOperation();
}

// Takes the preset by value: the coroutine outlives its caller's stack, and the list it came from
// may be replaced while the question is open.
QCoro::Task<> HomeState::loadPreset(Preset preset)
{
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Load ") + inQuotes(preset.name()) + QStringLiteral("?");
    const QString body = QStringLiteral("Replaces your Dock with ") + QString::number(preset.appCount()) +
                         QStringLiteral(" saved apps and all tweaks.");
    auto question = confirm(title, body, QStringLiteral("Load"), ConfirmRole::Accent);
    const bool yes = co_await question;
    if (!yes || !self)
        co_return;
    auto refused = refusedForItsId(self, preset, QStringLiteral("load"));
    if (co_await refused)
        co_return;

    // Begun after the answer and the id check, so an open question does not block other operations
    // and the early returns above have nothing to close.
    if (!self->beginOperation())
        co_return;
    const QString header = QStringLiteral("════ LOAD: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    try {
        const QString plist = preset.plist();
        if (!QFileInfo::exists(plist)) {
            if (self)
                self->showToast(QStringLiteral("Preset file missing"), true);
        } else {
            // Every value is checked before the first command: a bad preset leaves the Dock alone.
            const TweakValues values = readTweaks(preset.tweaks(), WrongKind::Fail);
            // Joined with semicolons so that a command that fails does not stop the ones after it,
            // and the line still reaches the end, where the Dock is started again.
            const QString setup = loadCommands(plist, values).join(QStringLiteral("; "));

            const QString countTag = QStringLiteral("p-ld");
            const int count = co_await countFileTiles(plist, countTag);
            // An import of a file that is not a property list fails with the Dock already stopped.
            const QString checkTag = QStringLiteral("p-chk");
            const QString checkCmd = checkPropertyListCommand(plist);
            const CommandResult checked = co_await runCommand(checkTag, checkCmd);
            // Thrown before the snapshot and the setup line, so a broken file leaves the Dock
            // running and adds no undo entry.
            if (!checked.ok)
                throw PresetFormatError("the preset file is not a property list");
            // Taken after the checks and before the first command that changes anything: the undo
            // entry then holds the Dock as the user had it. The load goes on whether or not a
            // snapshot could be made.
            if (self) {
                auto snapshot = self->takeSnapshot(QStringLiteral("Load preset ") + inQuotes(preset.name()));
                co_await snapshot;
            }
            const QString setupTag = QStringLiteral("p-setup");
            // The line stops the Dock and only its end starts it again: it must run to that end even if
            // Baylo is killed meanwhile, or the Dock stays frozen.
            auto setupRun = runCommand(setupTag, setup, ChildSession::own);
            co_await setupRun;
            const QString upTag = QStringLiteral("p-dock-up");
            const QString upCmd = waitForDockCommand();
            co_await runCommand(upTag, upCmd);
            // A further pause after the wait for the Dock, before the loaded values are put on
            // screen.
            auto settle = pause(kLoadSettle);
            co_await settle;

            if (self) {
                // The screen takes the values checked at the start instead of reading the Dock
                // again.
                self->applyTweaks(values);
                self->startStabilizing();
            }
            auto stored = storeMode(Mode::normal);
            co_await stored;

            // A switch to Minimal soon after keeps the backup rather than export a Dock that may still be
            // restarting, so the backup must be this preset from now on. Should the copy fail, no restore
            // time is kept either, and that switch exports a new backup instead of keeping the old one.
            const QString backupTag = QStringLiteral("p-bk");
            const QString backupCmd = copyIntoBackupCommand(plist);
            const CommandResult backedUp = co_await runCommand(backupTag, backupCmd);
            // A null time stands for no restore. It is set here, after the copy, because its
            // result decides which of the two is right.
            if (self)
                self->setLastRestore(backedUp.ok ? QDateTime::currentDateTime() : QDateTime());

            const QString done = QStringLiteral("  ✅ Loaded ") + inQuotes(preset.name()) + QStringLiteral(" | apps=") +
                                 QString::number(count);
            co_await ActivityLog::write(done);
            if (self)
                self->showToast(inQuotes(preset.name()) + QStringLiteral(" loaded (") + QString::number(count) +
                                QStringLiteral(" apps)"));
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ load error: ") + failure;
        co_await ActivityLog::write(line);
        if (self)
            self->showToast(QStringLiteral("Load failed"), true);
    }
    if (self)
        self->endOperation();
}

void HomeState::applyTweaks(const TweakValues& v)
{
    // The mode and its switch are set here from the preset, which is why the loop below passes
    // over the row with the mode rule.
    setMode(v.minimal() ? Mode::minimal : Mode::normal);
    switchAnimation().setValue(v.minimal() ? 1.0 : 0.0);
    for (const DockKey& k : dockKeys())
        if (k.rule != ReadRule::mode) {
            // The shown value and the known Dock value get the same number, so after a load the
            // two do not differ and there is no change left to write.
            setSetting(k, settingValue(v, k));
            setKnownDockValue(k, settingValue(v, k));
        }
}

QCoro::Task<> HomeState::deletePreset(Preset preset)
{
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Delete ") + inQuotes(preset.name()) + QStringLiteral("?");
    auto question = confirm(title, QStringLiteral("This preset will be permanently removed."), QStringLiteral("Delete"),
                            ConfirmRole::Destructive);
    const bool yes = co_await question;
    if (!yes || !self)
        co_return;
    auto refused = refusedForItsId(self, preset, QStringLiteral("delete"));
    if (co_await refused)
        co_return;

    const QString header = QStringLiteral("════ DELETE: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    // The record goes first: a file without a record is tidied away later, a record without its file is a
    // preset that cannot load.
    auto written = updatePresetIndex([id = preset.id()](QList<Preset>& presets) {
        // Takes out every record with this id. If another process has already removed it, the list
        // is written back without a change and the delete goes on to the file.
        presets.removeIf([&](const Preset& p) { return p.id() == id; });
    });
    if (!co_await written) {
        if (self)
            self->showToast(QStringLiteral("Delete failed"), true);
        co_return;
    }
    QString done = QStringLiteral("  ✅ Deleted ") + inQuotes(preset.name());
    // A file that is already gone counts as deleted. One that cannot be removed changes the log
    // line but not the message on screen, since the record is gone and the preset is no longer
    // listed.
    if (QFile file(preset.plist()); file.exists() && !file.remove())
        done = QStringLiteral("  ⚠️  Deleted ") + inQuotes(preset.name()) +
               QStringLiteral(" but its file stays: ") + file.errorString();
    co_await ActivityLog::write(done);
    if (self)
        self->showToast(inQuotes(preset.name()) + QStringLiteral(" deleted"));
}

QCoro::Task<> HomeState::renamePreset(Preset preset, QString name)
{
    QPointer<HomeState> self(this);
    const QString trimmed = name.trimmed();
    // A blank name is dropped without a message, before anything is logged or written.
    if (trimmed.isEmpty())
        co_return;
    const QString header = QStringLiteral("════ RENAME: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    // Set by the lambda through a reference into this coroutine's frame, which stays alive during
    // the await. It tells a written index with no matching record apart from a real rename.
    bool found = false;
    auto written = updatePresetIndex([&](QList<Preset>& presets) {
        for (Preset& p : presets)
            if (p.id() == preset.id()) {
                // Everything but the name comes from the record on disk, not from the preset
                // passed in, so tweaks that another process has saved since then survive the
                // rename.
                p = Preset(p.id(), trimmed, p.date(), p.appCount(), p.tweaks());
                found = true;
            }
    });
    // Another Baylo may have deleted it since the list was read.
    if (!co_await written || !found) {
        const QString line =
            QStringLiteral("  ❌ rename: ") + (found ? QStringLiteral("the preset list could not be written")
                                                    : QStringLiteral("no preset with id ") + inQuotes(preset.id()));
        co_await ActivityLog::write(line);
        if (self)
            self->showToast(QStringLiteral("Rename failed"), true);
        co_return;
    }
    const QString done =
        QStringLiteral("  ✅ Renamed ") + inQuotes(preset.name()) + QStringLiteral(" → ") + inQuotes(trimmed);
    co_await ActivityLog::write(done);
    if (self)
        self->showToast(inQuotes(preset.name()) + QStringLiteral(" renamed to ") + inQuotes(trimmed));
}

QCoro::Task<std::optional<EditResult>> HomeState::askPresetEdits(Preset preset)
{
    if (!m_dialogs)
        co_return std::nullopt;
    // The model lives in this coroutine's frame, so the pointer given to the dialog stays valid
    // while the task waits. It dies when the task ends, and the dialog must not use it after its
    // answer.
    EditPresetModel model(preset, snapshotTweaks());
    auto shown = m_dialogs->editPreset(&model);
    const bool saved = co_await shown;
    if (!saved)
        co_return std::nullopt;
    // Built after Save and before the model is destroyed; the result holds its own copies.
    co_return model.result();
}

QCoro::Task<> HomeState::editPreset(Preset preset)
{
    QPointer<HomeState> self(this);
    auto refused = refusedForItsId(self, preset, QStringLiteral("edit"));
    if (co_await refused)
        co_return;
    auto shown = askPresetEdits(preset);
    const std::optional<EditResult> edited = co_await shown;
    if (!edited || !self)
        co_return;

    // The edit replaces the name and the tweaks, while the id, date and app count stay those of
    // the preset the dialog was opened with.
    const Preset updated(preset.id(), edited->name.trimmed(), preset.date(), preset.appCount(), edited->tweaks);
    auto written = self->updatePresetIndex([&updated](QList<Preset>& presets) {
        for (Preset& p : presets)
            if (p.id() == updated.id())
                p = updated;
    });
    if (!co_await written) {
        if (self)
            self->showToast(QStringLiteral("Update failed"), true);
        co_return;
    }

    // EditPresetModel::result() sets this flag, so an edit saved in the dialog takes this branch.
    // By now the index is on disk: if the copy fails, the new name and tweaks remain recorded and
    // the user sees the failure message.
    const auto flag = edited->tweaks.find("_settingsUpdated");
    if (flag != edited->tweaks.end() && *flag == true) {
        const QString tag = QStringLiteral("p-update-plist");
        const QString command = copyPreferenceFileIntoCommand(preset.plist());
        const CommandResult copied = co_await runCommand(tag, command);
        if (!copied.ok) {
            if (self)
                self->showToast(QStringLiteral("Update failed"), true);
            co_return;
        }
    }
    if (self)
        self->showToast(inQuotes(updated.name()) + QStringLiteral(" updated with current settings"));
}

// The task is dropped on purpose: a QCoro task starts running when called and carries on by
// itself, so the start methods return at the first wait.
void HomeState::startSavePreset() { savePreset(); }

void HomeState::startLoadPreset(const QString& id)
{
    // An id that is not in the list does nothing. The preset is copied into the coroutine's
    // parameter, so it outlives this local one.
    if (const auto preset = presetById(id))
        loadPreset(*preset);
}

void HomeState::startDeletePreset(const QString& id)
{
    if (const auto preset = presetById(id))
        deletePreset(*preset);
}

void HomeState::startEditPreset(const QString& id)
{
    if (const auto preset = presetById(id))
        editPreset(*preset);
}

} // namespace baylo
