#pragma once

#include "app/presets/preset.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace baylo {

// A file that could not be written, renamed or read; what() says which and why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compact JSON without white space, members in order, UTF-8 unescaped, integers as digits and reals in their
// shortest form with a point (1.0, 0.2). Written by hand around nlohmann's string escaping so that reals
// follow the same rule as every other number the system prints.
[[nodiscard]] QByteArray encodeJson(const nlohmann::ordered_json& value);

// The index bytes for a list of presets, in list order.
[[nodiscard]] QByteArray encodeIndex(const QList<Preset>& presets);

// What an index may be: a real one holds a few hundred bytes per preset and nests three levels deep. A
// larger or deeper file is refused before it can exhaust memory or the stack.
inline constexpr qint64 kMaxIndexBytes = 2 * 1024 * 1024;
inline constexpr int kMaxIndexDepth = 16;

// Decodes index bytes (an array of preset objects) in file order. Throws on invalid UTF-8 or JSON, a top level
// that is not an array, nesting deeper than kMaxIndexDepth, or any element that Preset::fromJson rejects; one
// bad element fails the whole index.
[[nodiscard]] QList<Preset> decodeIndex(const QByteArray& bytes);

// Parses one JSON document, refusing nesting deeper than kMaxIndexDepth before it is built; `what` names the
// document in the error. Throws nlohmann's parse_error or PresetFormatError.
[[nodiscard]] nlohmann::ordered_json parseJsonDocument(const QByteArray& bytes, const char* what);

// A file's bytes, at most `maxBytes` of them: throws FileError when it cannot be read and PresetFormatError
// naming `what` when it is larger (nothing past the limit is read).
[[nodiscard]] QByteArray readLimitedFile(const QString& path, qint64 maxBytes, const char* what);

// The index file's bytes. Throws FileError when it cannot be read and PresetFormatError when it is larger than
// kMaxIndexBytes (nothing past the limit is read).
[[nodiscard]] QByteArray readIndexFile(const QString& path);

// Holds the preset folder's lock (an flock on the folder) for one read-modify-write of the index, so that two
// programs saving at once cannot both write a list that lacks the other's preset. Waits up to `patience` for
// another holder; throws FileError when the lock cannot be had.
class IndexLock {
public:
    explicit IndexLock(const QString& folder, std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

private:
    int m_fd = -1;
};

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

// Replaces `path` with `bytes` so that a reader sees either the old content or the new, never a part:
// a temporary file in the same folder is written, flushed to disk and renamed over `path`.
// `beforeRename` runs between the flush and the rename (tests stand a crash in there).
// Throws FileError; the temporary file is removed on failure.
void replaceFileAtomically(const QString& path, const QByteArray& bytes,
                           const std::function<void()>& beforeRename = {});

// Moves an index that could not be read out of the way under a name carrying `stamp`
// ("index.json.unreadable-<stamp>", with "-2", "-3"… when taken) and returns the new path.
// Throws FileError when the file cannot be moved.
[[nodiscard]] QString setAside(const QString& path, const QString& stamp);

} // namespace baylo
