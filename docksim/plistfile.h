#pragma once

#include "docksim/value.h"

#include <string>

namespace docksim {

enum class Format { Binary, Xml };

// A property-list file as read from disk: its root, or why there is none.
struct Loaded {
    enum class Status { Ok, Missing, Unreadable, Invalid };
    Status status = Status::Missing;
    Value root;
    Format format = Format::Binary;
    std::string error;

    [[nodiscard]] bool ok() const { return status == Status::Ok; }
};

// Reads a binary or XML property list. "-" reads standard input.
[[nodiscard]] Loaded loadPlist(const std::string& path);
[[nodiscard]] Loaded parsePlist(const std::string& bytes);
// One value in XML without the document around it, as `defaults write … -array-add '<dict>…'`
// takes it: "<dict><key>tile-type</key><string>spacer-tile</string></dict>".
[[nodiscard]] Loaded parseXmlFragment(const std::string& fragment);

[[nodiscard]] std::string serialize(const Value& root, Format format);

// Replaces the file at `path` in one step: the bytes go to a temporary file beside it, are flushed
// to disk and renamed over it, so a reader or a killed writer never sees half a file. An existing
// file keeps its permissions; a new one gets `newMode` (0 = what the umask allows).
// Returns the failure's text, empty on success.
[[nodiscard]] std::string writeAtomically(const std::string& path, const std::string& bytes,
                                          unsigned newMode = 0);
[[nodiscard]] std::string savePlist(const std::string& path, const Value& root, Format format,
                                    unsigned newMode = 0);

// Serialises writers of one folder's property lists (read, change, write back) so that two tools
// changing the same domain at once never lose each other's change. Held until destroyed.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

[[nodiscard]] std::string parentDir(const std::string& path);

} // namespace docksim
