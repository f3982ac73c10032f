#pragma once

#include "app/dock/dockkeys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

namespace baylo {

// One copy of the whole Dock domain, taken just before a change (an undo entry) or just before an undo
// (a redo entry). `file` is a bare name inside the history folder.
struct HistoryEntry {
    QString time; // local time, ISO 8601 to the second
    QString label;
    QString file;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// An undo, redo or go-back whose import may have run: written before the import starts, so that whoever
// reads the journal next can finish it or take it back, whatever moment the program doing it was killed at.
struct PendingStep {
    QString kind; // "undo", "redo" or "restore"
    QString file; // the snapshot being brought back
    QString back; // the way back taken just before ("" when none could be)
    QString label;
    QString
        marker; // the import's shell links <marker>.run to its pid as it starts, writes <marker>.done once it worked
    qint64 owner = 0; // the program running the step

    friend bool operator==(const PendingStep&, const PendingStep&) = default;
};

// The journal beside the snapshots: both lists oldest first, so the next undo is undo.last().
struct Journal {
    QList<HistoryEntry> undo;
    QList<HistoryEntry> redo;
    std::optional<PendingStep> pending;

    friend bool operator==(const Journal&, const Journal&) = default;
};

inline constexpr int kHistoryMaxSnapshots = 50;
inline constexpr qint64 kHistoryMaxBytes = 20 * 1024 * 1024;
// A journal of 50 + 50 entries holds a few kilobytes.
inline constexpr qint64 kMaxJournalBytes = 1024 * 1024;

// <data folder>/Baylo/history: the window and the command line find the same folder.
[[nodiscard]] QString historyFolder();
[[nodiscard]] QString journalFile(const QString& folder);

// Creates the folder (and its parents) private to the user. A folder that is a symbolic link is refused,
// so that no other folder is made private in its stead. Throws FileError.
void makePrivateFolder(const QString& folder);

[[nodiscard]] QByteArray encodeJournal(const Journal& journal);
// Throws PresetFormatError on anything but a journal; an entry whose file is not a snapshot name of
// newSnapshotName's form fails it too, so that no undo ever reads or removes any other file (the journal
// itself, a file outside the folder).
[[nodiscard]] Journal decodeJournal(const QByteArray& bytes);
// The journal in `folder`; empty when there is none. Throws as decodeJournal, or FileError.
[[nodiscard]] Journal readJournal(const QString& folder);
// Written atomically, private to the user. Throws FileError.
void writeJournal(const QString& folder, const Journal& journal);

// Drops the oldest undo entries until both lists hold at most `maxCount` snapshots and `maxBytes` together
// (the newest undo entry always stays); returns the files of the dropped entries.
[[nodiscard]] QStringList pruneJournal(Journal& journal, int maxCount, qint64 maxBytes,
                                       const std::function<qint64(const QString&)>& sizeOf);

// A fresh snapshot file name in `folder` (none of that name exists yet): "<yyyyMMdd-HHmmss-zzz>-<pid>-<n>.plist".
[[nodiscard]] QString newSnapshotName(const QString& folder);
[[nodiscard]] bool isSnapshotName(const QString& name);
// A fresh step marker ("<stamp>-<pid>-<n>.step"), and whether a name is one.
[[nodiscard]] QString newStepMarker(const QString& folder);
[[nodiscard]] bool isStepMarker(const QString& name);

// What a step does to the journal once its import has worked: the target and every newer entry of its list
// go, the way back joins the other list. Returns the files no entry names any more.
[[nodiscard]] QStringList applyStep(Journal& journal, const PendingStep& step);

// Where the import of a pending step is: its shell still runs, it ended having worked, or it did not (never
// started, failed, or was killed).
enum class StepState { running, worked, notWorked };
[[nodiscard]] StepState stepState(const QString& folder, const PendingStep& step);
// Whether the program that wrote the pending step still runs (it settles its own step).
[[nodiscard]] bool stepOwnerRuns(const PendingStep& step);
// Settles journal.pending as `state` says (not for `running`): the step is finished or taken back. Returns
// the files to remove: consumed snapshots, an unused way back, the markers (but a reader's claim on a step
// taken back, which must outlast any shell still on its way).
[[nodiscard]] QStringList settleStep(Journal& journal, StepState state);

// Files in the history folder that the journal does not name: snapshots and temporary exports left by a
// program killed mid-way, markers of settled steps (a claim once it is an hour old). Read under the folder's lock, when
// nothing else is half-way through writing them.
[[nodiscard]] QStringList historyLeftovers(const QString& folder, const Journal& journal);

// Whether a snapshot is taken before each change (the "Keep undo history" switch); on unless turned off.
[[nodiscard]] bool undoHistoryEnabled();
// False when the preference store could not keep it.
[[nodiscard]] bool setUndoHistoryEnabled(bool on);
inline constexpr const char* kUndoHistoryPreference = "undoHistory";

} // namespace baylo
