#pragma once

#include "app/presets/preset.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Decodes index bytes (an array of preset objects) in file order. Throws on invalid UTF-8 or JSON, a top level
// that is not an array, or any element that Preset::fromJson rejects; one bad element fails the whole index.
[[nodiscard]] QList<Preset> decodeIndex(const QByteArray& bytes);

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
