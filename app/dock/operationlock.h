#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace baylo {

// One Dock operation at a time for this user, whichever Baylo runs it (the window or a command in a
// terminal): an flock on a file in the user's private runtime folder. Counted, so an operation that starts
// inside a hold this process already has (the command line takes it before it starts one) goes on.
class OperationLock {
public:
    OperationLock() = default;
    ~OperationLock();
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

    // Empty: no other Baylo is ever seen, every attempt succeeds.
    void setFile(const QString& path);
    [[nodiscard]] const QString& file() const { return m_path; }

    // Takes the lock at once or not at all.
    [[nodiscard]] bool tryAcquire();
    // Waits up to `patience` for another holder; `waiting` runs once when the first attempt fails.
    QCoro::Task<bool> acquire(std::chrono::milliseconds patience, std::function<void()> waiting = {});
    // Gives back one hold; the last one unlocks.
    void release();
    [[nodiscard]] bool held() const { return m_count > 0; }

private:
    QString m_path;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace baylo
