#include "app/storage/folderlock.h"

#include "app/storage/files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace baylo {

IndexLock::IndexLock(const QString& folder, std::chrono::milliseconds patience)
{
    // The folder itself is locked: no lock file of its own to leave behind or to be replaced.
    const QString& path = folder;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw FileError(errnoText("cannot open", path));
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            const std::string message =
                errno == EWOULDBLOCK ? "the preset index is held by another program" : errnoText("cannot lock", path);
            ::close(m_fd);
            throw FileError(message);
        }
        ::usleep(20'000);
    }
}

IndexLock::~IndexLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace baylo
