#pragma once

#include "app/presets/preset.h"
#include "app/storage/files.h"
#include "app/storage/folderlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace baylo {

// The index bytes for a list of presets, in list order.
[[nodiscard]] QByteArray encodeIndex(const QList<Preset>& presets);

// What an index may be: a real one holds a few hundred bytes per preset and nests three levels deep. A
// larger or deeper file is refused before it can exhaust memory or the stack.
inline constexpr qint64 kMaxIndexBytes = 2 * 1024 * 1024;
inline constexpr int kMaxIndexDepth = kMaxJsonDepth;

// Decodes index bytes (an array of preset objects) in file order. Throws on invalid UTF-8 or JSON, a top level
// that is not an array, nesting deeper than kMaxIndexDepth, or any element that Preset::fromJson rejects; one
// bad element fails the whole index.
[[nodiscard]] QList<Preset> decodeIndex(const QByteArray& bytes);

// An index read record by record: the presets it describes, and the elements that describe none, each with why.
struct IndexRecords {
    QList<Preset> presets;
    nlohmann::ordered_json rejected = nlohmann::ordered_json::array();
    QStringList reasons;
    // The ids the rejected elements still name (their files are not left-overs).
    QStringList rejectedIds;
};
// Throws as decodeIndex for bytes that are no array at all; a bad element costs only itself.
[[nodiscard]] IndexRecords decodeIndexRecords(const QByteArray& bytes);
// Keeps rejected elements in a file of their own beside the index ("index.json.rejected-<stamp>", "-2"…), so
// that a write of the good ones loses nothing; returns its path. Throws FileError.
[[nodiscard]] QString keepRejectedRecords(const QString& indexPath, const nlohmann::ordered_json& rejected,
                                          const QString& stamp);
// The bytes of an index that may be written: larger than kMaxIndexBytes would make the next read refuse
// it, so that throws PresetFormatError instead.
[[nodiscard]] QByteArray encodeIndexWithinLimit(const QList<Preset>& presets);

// The index file's bytes. Throws FileError when it cannot be read and PresetFormatError when it is larger than
// kMaxIndexBytes (nothing past the limit is read).
[[nodiscard]] QByteArray readIndexFile(const QString& path);

// Creates `<folder>/<id>.plist` empty for a new preset, with the first id from `firstId` up whose file does
// not exist yet (two saves in one millisecond, or a clock set back, must not share a file); returns the id.
// The file is this save's own from here: a failure may remove it and nothing else. Throws FileError.
[[nodiscard]] QString reservePresetFile(const QString& folder, qint64 firstId);

// Files in the preset folder that nothing will ever read: temporary files of an index or preset write that
// was cut short, and preset files no record names. Only those untouched for `age` count, so that another
// program's save in progress is left alone.
[[nodiscard]] QStringList presetLeftovers(const QString& folder, const QList<Preset>& presets,
                                          std::chrono::seconds age = std::chrono::minutes(10));
// Moves `files` (names in `folder`) into `folder/leftovers-<stamp>/`; returns that folder. Throws FileError.
[[nodiscard]] QString moveLeftoversAside(const QString& folder, const QStringList& files, const QString& stamp);

// Newest first by date text; equal dates keep their order.
void sortNewestFirst(QList<Preset>& presets);

} // namespace baylo
