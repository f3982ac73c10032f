#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace baylo::host {

// The folder for this user's runtime files (the single-instance lock and socket): $XDG_RUNTIME_DIR when it
// is private to the user, else <temp>/baylo-<uid>, created with mode 0700. The shared temporary folder lets
// any local user take a name first, so a folder that is not a real one of ours, closed to everyone else, is
// refused: empty, with the reason in `problem`.
[[nodiscard]] QString privateRuntimeDir(QString* problem = nullptr);

// One running Baylo per user: a second launch tells the first one and ends. A lock held for the whole run
// decides between launches that start at the same instant.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `dir` holds the lock and the socket; empty: no other launch is ever seen.
    explicit SingleInstance(QString dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance is running and has been told about this launch. False makes this the
    // running instance: it keeps the lock until it ends, and should listen().
    [[nodiscard]] bool notifyRunningInstance();
    // Starts listening; `onReopen` runs for every later launch of this user.
    bool listen(std::function<void()> onReopen);

    [[nodiscard]] QString socketPath() const;

private:
    QString m_dir;
    int m_lock = -1;
    bool m_holdsLock = false;
    QLocalServer* m_server = nullptr;
};

} // namespace baylo::host
