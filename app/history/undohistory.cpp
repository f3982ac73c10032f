#include "app/history/undohistory.h"
#include "app/dock/dockcommands.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/files.h"
#include "app/storage/folderlock.h"

#include "app/storage/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace baylo {

namespace {

constexpr std::chrono::milliseconds kRestoreSettle{600};
const QString kSnapTag = QStringLiteral("snap");

QString pathIn(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

void removeSnapshots(const QString& folder, const QStringList& files)
{
    for (const QString& f : files)
        QFile::remove(pathIn(folder, f));
}

// A snapshot file, or why there is none.
struct Exported {
    QString file;
    QString failure;
};

// `defaults export` writes where it is told, as it goes: the export lands in a temporary file that is then
// put in place whole and private.
QCoro::Task<Exported> exportSnapshot(QString folder, std::shared_ptr<DockBackend> backend)
{
    Exported result;
    try {
        makePrivateFolder(folder);
    } catch (const std::exception& e) {
        result.failure = failureText(e);
        co_return result;
    }
    const QString name = newSnapshotName(folder);
    const QString temp = pathIn(folder, name + QStringLiteral(".export.tmp"));
    const QString command = backend->exportSnapshotCommand(temp);
    const CommandResult exported = co_await runCommand(kSnapTag, command);
    try {
        if (!exported.ok)
            throw FileError("the Dock's settings could not be exported into " +
                            QFile::encodeName(folder).toStdString());
        replaceFileAtomically(pathIn(folder, name), readLimitedFile(temp, kHistoryMaxBytes, "snapshot"));
        QFile::setPermissions(pathIn(folder, name), QFile::ReadOwner | QFile::WriteOwner);
        result.file = name;
    } catch (const std::exception& e) {
        result.failure = failureText(e);
    }
    QFile::remove(temp);
    co_return result;
}

// The journal for a read-modify-write under the folder's lock. One that cannot be read is kept aside, and the
// history starts again, rather than stop every later snapshot.
Journal lockedJournal(const QString& folder, QString& asideLine)
{
    try {
        return readJournal(folder);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception&) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        asideLine = QStringLiteral("  ⚠️  snap: the unreadable history journal was kept as ") +
                    setAside(journalFile(folder), stamp);
        return {};
    }
}

qint64 snapshotSize(const QString& folder, const QString& file) { return QFileInfo(pathIn(folder, file)).size(); }

// How long a reader waits for the import of a step whose program was killed to end by itself.
constexpr std::chrono::seconds kStepPatience{60};
constexpr std::chrono::milliseconds kStepPoll{100};

// The journal, with a step that a killed program left pending settled: finished when its import worked,
// taken back when it did not. Called under the folder's lock. A step whose program still runs is its own.
QCoro::Task<Journal> settledJournal(QString folder, QString* asideLine)
{
    Journal journal = lockedJournal(folder, *asideLine);
    if (!journal.pending || stepOwnerRuns(*journal.pending))
        co_return journal;
    QElapsedTimer waited;
    waited.start();
    StepState state = stepState(folder, *journal.pending);
    while (state == StepState::running && waited.elapsed() < std::chrono::milliseconds(kStepPatience).count()) {
        auto wait = pause(kStepPoll);
        co_await wait;
        state = stepState(folder, *journal.pending);
    }
    if (state == StepState::running)
        co_return journal;
    const QStringList files = settleStep(journal, state);
    writeJournal(folder, journal);
    removeSnapshots(folder, files);
    co_return journal;
}

// Settles this program's own pending step (unless another reader already did), under the folder's lock.
QCoro::Task<Journal> settleOwnStep(QString folder, QString marker, StepState state)
{
    auto locking = lockIndexFolder(folder);
    const FileLock lock = co_await locking;
    Journal journal = readJournal(folder);
    if (journal.pending && journal.pending->marker == marker) {
        const QStringList files = settleStep(journal, state);
        writeJournal(folder, journal);
        removeSnapshots(folder, files);
    }
    co_return journal;
}

// The import line of a step, marked so that a reader can tell after a kill whether it ran and worked: the
// shell claims the step first (a link to its pid, which fails if a reader settled the step already) and
// writes a done mark only once the import succeeded.
QString importWithMarkers(const QString& folder, const PendingStep& step, const DockBackend& backend)
{
    return QStringLiteral("ln -s $$ ") + shellQuote(pathIn(folder, step.marker + QStringLiteral(".run"))) +
           QStringLiteral(" || exit 3; (") + backend.restoreSnapshotCommand(pathIn(folder, step.file)) +
           QStringLiteral(") && : >") + shellQuote(pathIn(folder, step.marker + QStringLiteral(".done")));
}

} // namespace

UndoHistory::UndoHistory(DockController& dock, QObject* parent)
    : QObject(parent)
    , m_dock(dock)
{
}

QCoro::Task<bool> UndoHistory::takeSnapshot(QString label)
{
    auto taken = snapshotInto(QPointer<UndoHistory>(this), label);
    co_return co_await taken;
}

QCoro::Task<bool> UndoHistory::snapshotInto(QPointer<UndoHistory> self, QString label)
{
    if (!undoHistoryEnabled())
        co_return false;
    const QString folder = historyFolder();
    QString failure;
    QString asideLine;
    Journal journal;
    if (!self)
        co_return false;
    const std::shared_ptr<DockBackend> backend = self->m_dock.sharedBackend();
    try {
        makePrivateFolder(folder);
        // The export happens under the lock too: a file no journal names yet is never one being written.
        auto locking = lockIndexFolder(folder);
        const FileLock lock = co_await locking;
        auto exporting = exportSnapshot(folder, backend);
        const Exported exported = co_await exporting;
        failure = exported.failure;
        if (failure.isEmpty()) {
            try {
                auto settling = settledJournal(folder, &asideLine);
                journal = co_await settling;
                const HistoryEntry entry{QDateTime::currentDateTime().toString(Qt::ISODate), label, exported.file};
                journal.undo.append(entry);
                // A new change: what was undone cannot come back on top of it.
                QStringList dropped;
                for (const HistoryEntry& e : journal.redo)
                    dropped.append(e.file);
                journal.redo.clear();
                dropped += pruneJournal(journal, kHistoryMaxSnapshots, kHistoryMaxBytes,
                                        [&folder](const QString& f) { return snapshotSize(folder, f); });
                writeJournal(folder, journal);
                removeSnapshots(folder, dropped);
            } catch (const std::exception&) {
                QFile::remove(pathIn(folder, exported.file));
                throw;
            }
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!asideLine.isEmpty())
        co_await ActivityLog::write(asideLine);
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ⚠️  snap: no undo for ") + label + QStringLiteral(": ") + failure;
        co_await ActivityLog::write(line);
        co_return false;
    }
    if (self)
        self->setJournal(journal);
    co_return true;
}

QCoro::Task<Outcome> UndoHistory::undo()
{
    auto stepped = step(Step::undo, QString());
    co_return co_await stepped;
}

QCoro::Task<Outcome> UndoHistory::redo()
{
    auto stepped = step(Step::redo, QString());
    co_return co_await stepped;
}

QCoro::Task<Outcome> UndoHistory::restoreEntry(QString file)
{
    auto stepped = step(Step::restore, file);
    co_return co_await stepped;
}

QCoro::Task<Outcome> UndoHistory::chooseEntry(QString file)
{
    if (m_dock.gate().busy() || !m_dialogs)
        co_return Outcome::nothing();
    QPointer<UndoHistory> self(this);
    reload();
    QString label;
    for (const HistoryEntry& e : m_journal.undo)
        if (e.file == file)
            label = e.label;
    if (label.isEmpty())
        co_return Outcome::nothing();
    const QString title = QStringLiteral("Go back to before “") + label + QStringLiteral("”?");
    const QString body = QStringLiteral("Takes back this change and every later one.");
    auto question = m_dialogs->confirm(title, body, QStringLiteral("Restore"), ConfirmRole::Accent);
    if (!co_await question || !self)
        co_return Outcome::nothing();
    auto restored = self->restoreEntry(file);
    co_return co_await restored;
}

QCoro::Task<Outcome> UndoHistory::step(Step step, QString file)
{
    // The gate may outlive this object (it ends the operation either way), or go with the whole app.
    QPointer<OperationGate> gate(&m_dock.gate());
    if (auto refused = gate->enter())
        co_return *refused;
    QPointer<UndoHistory> self(this);
    QPointer<DockController> dock(&m_dock);
    const std::shared_ptr<DockBackend> backend = m_dock.sharedBackend();
    const bool forward = step == Step::redo;
    const QString name = forward ? QStringLiteral("REDO") : QStringLiteral("UNDO");
    const QString folder = historyFolder();

    QString failure;
    std::exception_ptr caught;
    QString label;
    QString asideLine;
    bool ran = false;
    bool nothing = false;
    Outcome outcome;
    try {
        Journal journal;
        PendingStep pending;
        {
            makePrivateFolder(folder);
            auto locking = lockIndexFolder(folder);
            const FileLock lock = co_await locking;
            auto settling = settledJournal(folder, &asideLine);
            journal = co_await settling;
            const QList<HistoryEntry>& from = forward ? journal.redo : journal.undo;
            qsizetype at = from.size() - 1;
            if (step == Step::restore) {
                at = -1;
                for (qsizetype i = 0; i < from.size(); ++i)
                    if (from[i].file == file)
                        at = i;
            }
            if (at < 0) {
                nothing = true;
            } else {
                const HistoryEntry target = from[at];
                // Going back to an entry takes back the change it was taken before: that change names the step.
                label = target.label;
                const QString header =
                    QStringLiteral("════ ") + name + QStringLiteral(": ") + label + QStringLiteral(" ════");
                co_await ActivityLog::write(header);

                // Checked before anything else happens: an import of a damaged file fails with the Dock stopped.
                const QString checkTag = QStringLiteral("u-chk");
                const QString checkCmd = backend->checkSnapshotCommand(pathIn(folder, target.file));
                const CommandResult checked = co_await runCommand(checkTag, checkCmd);
                if (!checked.ok)
                    throw std::runtime_error("the snapshot " + target.file.toStdString() + " is not a snapshot of " +
                                             backend->name().toStdString());

                // The way back, taken whatever the switch says. Without one (a Dock that has no domain yet, just
                // after a factory reset) the step still runs: being stuck with the change is worse than losing
                // its redo.
                auto exporting = exportSnapshot(folder, backend);
                const Exported back = co_await exporting;
                if (!back.failure.isEmpty()) {
                    const QString warn = QStringLiteral("  ⚠️  ") + name.toLower() +
                                         QStringLiteral(": no way back: ") + back.failure;
                    co_await ActivityLog::write(warn);
                }
                // Journalled before the import: a kill from here on leaves a step the next reader can settle.
                pending = PendingStep{forward                 ? QStringLiteral("redo")
                                      : step == Step::restore ? QStringLiteral("restore")
                                                              : QStringLiteral("undo"),
                                      target.file,
                                      back.file,
                                      label,
                                      newStepMarker(folder),
                                      QCoreApplication::applicationPid()};
                journal.pending = pending;
                try {
                    writeJournal(folder, journal);
                } catch (const std::exception&) {
                    if (!back.file.isEmpty())
                        QFile::remove(pathIn(folder, back.file));
                    throw;
                }
            }
        }
        if (nothing) {
            if (self)
                self->setJournal(journal);
            if (!asideLine.isEmpty())
                co_await ActivityLog::write(asideLine);
            if (gate)
                gate->leave();
            co_return Outcome::failure(forward ? QStringLiteral("Nothing to redo") : QStringLiteral("Nothing to undo"));
        }

        const QString importTag = QStringLiteral("u-imp");
        const QString importCmd = importWithMarkers(folder, pending, *backend);
        auto importing = backend->runChange(importTag, importCmd, DockRestart::snapshotRestore);
        const StoppedDockChange imported = co_await importing;
        if (!imported.dockBack) {
            auto settling =
                settleOwnStep(folder, pending.marker, imported.result.ok ? StepState::worked : StepState::notWorked);
            co_await settling;
            throw DockDownError();
        }
        if (!imported.result.ok) {
            auto settling = settleOwnStep(folder, pending.marker, StepState::notWorked);
            co_await settling;
            throw std::runtime_error("the Dock did not take the snapshot");
        }
        auto settle = pause(kRestoreSettle);
        co_await settle;
        ran = true;

        // The Dock has it: the journal follows. Entries another Baylo added meanwhile stay.
        auto settling = settleOwnStep(folder, pending.marker, StepState::worked);
        journal = co_await settling;

        const QString done = QStringLiteral("  ✅ ") + name + QStringLiteral(": ") + label;
        co_await ActivityLog::write(done);
        if (self)
            self->setJournal(journal);
        if (dock)
            dock->startStabilizing();
        // `busy` stays set through the sync, so the controls come back with what the Dock now has.
        auto sync = DockController::syncInto(dock);
        co_await sync;
        if (dock) {
            dock->switchAnimation().setValue(dock->minimal() ? 1.0 : 0.0);
            auto stored = DockController::storeMode(dock->mode());
            co_await stored;
        }
        outcome = Outcome::done((forward ? QStringLiteral("Redone: ") : QStringLiteral("Undone: ")) + label);
    } catch (...) {
        caught = std::current_exception();
        failure = failureText(caught);
    }
    if (!asideLine.isEmpty())
        co_await ActivityLog::write(asideLine);
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ ") + name.toLower() + QStringLiteral(": ") + failure;
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(
            ran ? (forward ? QStringLiteral("Redone, but the history could not be updated")
                           : QStringLiteral("Undone, but the history could not be updated"))
                : failureToast(caught, forward ? QStringLiteral("Redo failed") : QStringLiteral("Undo failed")));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

QCoro::Task<> UndoHistory::tidy()
{
    QPointer<UndoHistory> self(this);
    const QString folder = historyFolder();
    QString asideLine;
    QString tidied;
    if (QFileInfo(folder).isDir()) {
        try {
            auto locking = lockIndexFolder(folder);
            const FileLock lock = co_await locking;
            auto settling = settledJournal(folder, &asideLine);
            const Journal journal = co_await settling;
            const QStringList leftovers = historyLeftovers(folder, journal);
            if (!leftovers.isEmpty())
                tidied = QStringLiteral("  ⚠️  snap: %1 left-over files moved to ").arg(leftovers.size()) +
                         moveFilesAside(folder, leftovers,
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        } catch (const std::exception& e) {
            tidied = QStringLiteral("  ⚠️  snap: left-over files stay: ") + failureText(e);
        }
    }
    if (!asideLine.isEmpty())
        co_await ActivityLog::write(asideLine);
    if (!tidied.isEmpty())
        co_await ActivityLog::write(tidied);
    if (self)
        self->reload();
}

void UndoHistory::setJournal(const Journal& journal)
{
    if (m_journal == journal)
        return;
    m_journal = journal;
    emit changed();
}

void UndoHistory::reload()
{
    try {
        setJournal(readJournal(historyFolder()));
    } catch (const std::exception&) {
        setJournal({}); // the next snapshot sets the file aside and says so in the log
    }
}

QString UndoHistory::undoLabel() const { return m_journal.undo.isEmpty() ? QString() : m_journal.undo.last().label; }

QString UndoHistory::redoLabel() const { return m_journal.redo.isEmpty() ? QString() : m_journal.redo.last().label; }

QVariantList UndoHistory::items() const
{
    QVariantList items;
    const QDate today = QDate::currentDate();
    for (qsizetype i = m_journal.undo.size() - 1; i >= 0; --i) {
        const HistoryEntry& e = m_journal.undo[i];
        const QDateTime when = QDateTime::fromString(e.time, Qt::ISODate);
        const QString shown = when.date() == today ? when.toString(QStringLiteral("HH:mm:ss"))
                                                   : when.toString(QStringLiteral("d MMM HH:mm"));
        items.append(QVariantMap{
            {QStringLiteral("file"), e.file}, {QStringLiteral("time"), shown}, {QStringLiteral("label"), e.label}});
    }
    return items;
}

} // namespace baylo
