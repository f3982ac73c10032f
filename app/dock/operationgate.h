#pragma once

#include "app/dock/outcome.h"
#include "app/storage/filelock.h"

#include <QObject>

#include <optional>

namespace baylo {

// One Dock operation at a time: `busy` while one runs here or in another Baylo of this user (the per-user
// lock keeps the two apart). While busy, the controls hold still and setting writes wait.
class OperationGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Busy only because another Baylo (a command in a terminal) is changing the Dock.
    Q_PROPERTY(bool heldByAnother READ heldByAnother NOTIFY busyChanged)

public:
    explicit OperationGate(QObject* parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool heldByAnother() const { return m_heldByAnother; }
    // How an operation here describes itself in the lock file, to the commands that wait for it.
    void setHolderName(const QString& name) { m_holderName = name; }
    // Starts an operation that holds `busy`: nothing when it may go ahead, else the outcome to report (a failure
    // with its message while another Baylo holds the lock; nothing to say while one runs here).
    [[nodiscard]] std::optional<Outcome> enter();
    void leave();
    // A setting's write outside any operation holds the lock while it runs, beside other writes, so that a
    // command's operation never starts in the middle of one. Nothing when it may go ahead; else the outcome to
    // report, which is Outcome::nothing() while another Baylo holds the lock (the write then waits, as one made
    // while busy does). Each write that went ahead calls endWrite().
    [[nodiscard]] std::optional<Outcome> beginWrite();
    void endWrite();
    [[nodiscard]] FileLock& lock() { return m_lock; }

    // Another Baylo runs an operation: the controls hold still and writes wait, as for one of our own.
    void setOutsideOperation(bool running);

signals:
    void busyChanged();
    // `busy` ended: held writes and re-reads may run.
    void idle();

private:
    void setBusy(bool busy);
    void update();

    bool m_busy = false;
    bool m_own = false;
    bool m_outside = false;
    bool m_heldByAnother = false;
    QString m_holderName;
    FileLock m_lock;
};

} // namespace baylo
