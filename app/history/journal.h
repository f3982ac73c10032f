#pragma once

#include "app/dock/dockkeys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace baylo {

// One copy of the whole Dock domain, taken just before a change (an undo entry) or just before an undo
// (a redo entry). `file` is a bare name inside the history folder.
struct HistoryEntry {
    QString time; // local time, ISO 8601 to the second
    QString label;
    QString file;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The journal beside the snapshots: both lists oldest first, so the next undo is undo.last().
struct Journal {
    QList<HistoryEntry> undo;
    QList<HistoryEntry> redo;

    friend bool operator==(const Journal&, const Journal&) = default;
};

inline constexpr int kHistoryMaxSnapshots = 50;
inline constexpr qint64 kHistoryMaxBytes = 20 * 1024 * 1024;
// A journal of 50 + 50 entries holds a few kilobytes.
inline constexpr qint64 kMaxJournalBytes = 1024 * 1024;

// <data folder>/Baylo/history: the window and the command line find the same folder.
[[nodiscard]] QString historyFolder();
[[nodiscard]] QString journalFile(const QString& folder);

// Creates the folder (and its parents) private to the user. Throws FileError.
void makePrivateFolder(const QString& folder);

[[nodiscard]] QByteArray encodeJournal(const Journal& journal);
// Throws PresetFormatError on anything but a journal; an entry whose file is not a bare name fails it too,
// so that no undo ever reads or removes a file outside the folder.
[[nodiscard]] Journal decodeJournal(const QByteArray& bytes);
// The journal in `folder`; empty when there is none. Throws as decodeJournal, or FileError.
[[nodiscard]] Journal readJournal(const QString& folder);
// Written atomically, private to the user. Throws FileError.
void writeJournal(const QString& folder, const Journal& journal);

// Drops the oldest undo entries until both lists hold at most `maxCount` snapshots and `maxBytes` together
// (the newest undo entry always stays); returns the files of the dropped entries.
[[nodiscard]] QStringList pruneJournal(Journal& journal, int maxCount, qint64 maxBytes,
                                       const std::function<qint64(const QString&)>& sizeOf);

// A fresh snapshot file name in `folder` (none of that name exists yet).
[[nodiscard]] QString newSnapshotName(const QString& folder);

// Whether a snapshot is taken before each change (the "Keep undo history" switch); on unless turned off.
[[nodiscard]] bool undoHistoryEnabled();
// False when the preference store could not keep it.
[[nodiscard]] bool setUndoHistoryEnabled(bool on);
inline constexpr const char* kUndoHistoryPreference = "undoHistory";

} // namespace baylo
