#pragma once

#include <QObject>
#include <QString>

#include "app/cli/commandline.h"
#include "app/storage/filelock.h"

#include <QLocalSocket>

#include <functional>
#include <memory>

class QLocalServer;

namespace baylo::host {

// The folder for this user's runtime files (the single-instance lock and socket): $XDG_RUNTIME_DIR when it
// is private to the user, else <temp>/baylo-<uid>, created with mode 0700. The shared temporary folder lets
// any local user take a name first, so a folder that is not a real one of ours, closed to everyone else, is
// refused: empty, with the reason in `problem`.
[[nodiscard]] QString privateRuntimeDir(QString* problem = nullptr);
// The file every Baylo of this user locks while it changes the Dock: in `runtimeDir`, or without one in the
// user's own cache folder, so that no Baylo ever changes the Dock unguarded.
[[nodiscard]] QString operationLockFile(const QString& runtimeDir);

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
    // What another Baylo of this user, a command in a terminal, says of its operations.
    enum class OutsideEvent { started, changed, ended };

    // Starts listening; `onReopen` runs for every later launch of this user, `onOutside` for what a command
    // line says (an operation that ends by its program dying is reported changed and ended). While several
    // commands run, `started` comes with the first and `ended` with the last.
    bool listen(std::function<void()> onReopen, std::function<void(OutsideEvent)> onOutside = {});

    [[nodiscard]] QString socketPath() const;

private:
    void endOutsideOperation(const std::function<void(OutsideEvent)>& onOutside);

    QString m_dir;
    FileLock m_lock;
    QLocalServer* m_server = nullptr;
    int m_busyConnections = 0;
};

// The command line's side: tells the running window (if any) over its socket that an operation starts
// and when it ends. The connection stays open in between, so a command that dies ends its operation too.
class WindowLink : public cli::WindowLink {
public:
    explicit WindowLink(QString socketPath);
    ~WindowLink() override;
    void operationStarted() override;
    void operationEnded(bool changed) override;

private:
    bool say(const QByteArray& words);
    QString m_path;
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace baylo::host
