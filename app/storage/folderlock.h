#pragma once

#include "app/storage/filelock.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace baylo {

// Takes `folder`'s lock (an flock on the folder itself) for one read-modify-write of a file in it (the preset
// index, the history journal), so that two programs writing at once cannot both write a list that lacks the
// other's entry. Waits up to `patience` for another holder while the event loop runs on; throws FileError
// when the lock cannot be had. The lock goes with the returned object.
[[nodiscard]] QCoro::Task<FileLock> lockIndexFolder(QString folder,
                                                    std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace baylo
