#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace baylo {

// An advisory lock (flock) on one path, shared by every program of this user that locks the same path.
// The kernel drops it with its holder, so a program that crashed never leaves it taken. Each FileLock is an
// open file of its own: two in one process keep each other out as two programs do. Holds are counted
// within one FileLock, so a step that takes it inside a hold of the same object goes on. The lock goes with
// the object.
class FileLock {
public:
    enum class Kind {
        File,   // created when missing, private to the user, never through a symbolic link
        Folder, // an existing folder: no lock file of its own to leave behind or to be replaced
    };
    enum class Status {
        Held,
        Busy,   // another holder has it
        Failed, // the path cannot be opened or locked: errorString() says why
    };

    FileLock() = default;
    explicit FileLock(QString path, Kind kind = Kind::File);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Points the lock elsewhere; ignored while it is held.
    void setPath(const QString& path, Kind kind = Kind::File);
    [[nodiscard]] const QString& path() const { return m_path; }

    // Takes the lock at once or not at all.
    [[nodiscard]] Status tryAcquire();
    // Tries again every `retry` until `patience` has passed, from this thread's event loop, which keeps
    // running meanwhile. `waiting` runs once when the first try finds another holder. The object must stay
    // where it is until the task ends.
    [[nodiscard]] QCoro::Task<Status> acquire(std::chrono::milliseconds patience, std::function<void()> waiting = {},
                                              std::chrono::milliseconds retry = std::chrono::milliseconds(100));
    // Gives back one hold; the last one unlocks.
    void release();
    [[nodiscard]] bool held() const { return m_count > 0; }
    // While held, a lock file says who holds it: this process's id and `what` it does, for the programs that
    // wait for it. Nothing for a folder.
    void describeHolder(const QString& what);
    // Who holds the lock file at `path`, as its holder described itself; nothing when it says nothing usable.
    struct Holder {
        qint64 pid = 0;
        QString what;
        bool stopped = false; // suspended (Ctrl+Z, SIGSTOP): it changes nothing until it is resumed
    };
    [[nodiscard]] static std::optional<Holder> holderOf(const QString& path);
    [[nodiscard]] const QString& errorString() const { return m_error; }

private:
    void close();

    QString m_path;
    Kind m_kind = Kind::File;
    int m_fd = -1;
    int m_count = 0;
    QString m_error;
};

} // namespace baylo
