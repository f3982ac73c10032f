/*
 * Waits in a coroutine for a folder's lock and passes it to the caller, with FileError for a busy
 * or failed attempt.
 */
#include "app/storage/folderlock.h"

#include "app/storage/files.h"

namespace baylo {

QCoro::Task<FileLock> lockIndexFolder(QString folder, std::chrono::milliseconds patience)
{
    FileLock lock(folder, FileLock::Kind::Folder);
    auto acquired = lock.acquire(patience, {}, std::chrono::milliseconds(20));
    const FileLock::Status status = co_await acquired;
    if (status == FileLock::Status::Busy)
        throw FileError("the preset index is held by another program");
    if (status == FileLock::Status::Failed)
        throw FileError(lock.errorString().toStdString());
    // FileLock is moved out, so the lock stays held after this frame ends.
    co_return std::move(lock);
}

} // namespace baylo
