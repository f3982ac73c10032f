#pragma once

#include <QString>

#include <chrono>

namespace baylo {

// Holds a folder's lock (an flock on the folder) for one read-modify-write of a file in it (the preset index,
// the history journal), so that two programs writing at once cannot both write a list that lacks the other's
// entry. Waits up to `patience` for another holder; throws FileError when the lock cannot be had.
class IndexLock {
public:
    explicit IndexLock(const QString& folder, std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace baylo
