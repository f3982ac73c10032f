#pragma once

#include "app/storage/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>

namespace baylo {

// A file that could not be written, renamed or read; what() says which and why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what> <path>: <errno's text>", for a FileError.
[[nodiscard]] std::string errnoText(const char* what, const QString& path);

// A file's bytes, at most `maxBytes` of them: throws FileError when it cannot be read and FormatError
// naming `what` when it is larger (nothing past the limit is read).
[[nodiscard]] QByteArray readLimitedFile(const QString& path, qint64 maxBytes, const char* what);

// Replaces `path` with `bytes` so that a reader sees either the old content or the new, never a part:
// a temporary file in the same folder is written, flushed to disk and renamed over `path`.
// `beforeRename` runs between the flush and the rename (tests stand a crash in there).
// Throws FileError; the temporary file is removed on failure.
void replaceFileAtomically(const QString& path, const QByteArray& bytes,
                           const std::function<void()>& beforeRename = {});

// Moves a file that could not be read out of the way under a name carrying `stamp`
// ("index.json.unreadable-<stamp>", with "-2", "-3"… when taken) and returns the new path.
// Throws FileError when the file cannot be moved.
[[nodiscard]] QString setAside(const QString& path, const QString& stamp);

// Moves `files` (names in `folder`) into a new folder `folder/leftovers-<stamp>/` ("-2", "-3"… when taken);
// a file already gone is passed over. Returns that folder. Throws FileError.
[[nodiscard]] QString moveFilesAside(const QString& folder, const QStringList& files, const QString& stamp);

} // namespace baylo
