#pragma once

#include "docksim/view/viewstate.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <optional>

namespace docksim {

// Follows the Dock's state file and the Dock that wrote it, without polling: the file and its
// folder are watched (the Dock replaces the file by a rename, which ends a watch on the file
// itself), and the Dock's end is seen through a pidfd.
class StateWatch : public QObject {
    Q_OBJECT
public:
    explicit StateWatch(QString stateFile, QObject* parent = nullptr);
    ~StateWatch() override;

    // The state of the Dock that runs now; nothing while there is none (not yet, or ended).
    [[nodiscard]] const std::optional<ViewState>& state() const { return m_state; }
    // Whether that Dock is stopped (SIGSTOP) at this moment.
    [[nodiscard]] bool dockStopped() const;

    // 'R', 'S', 'T' … of a live process named exactly Dock, else 0.
    [[nodiscard]] static char dockProcessState(qint64 pid);

signals:
    // The state changed, appeared, or went away with its Dock.
    void stateChanged();

private:
    QString m_file;
    QString m_folder;
    QFileSystemWatcher m_watcher;
    QByteArray m_bytes;
    std::optional<ViewState> m_parsed; // of m_bytes
    std::optional<ViewState> m_state;
    int m_pidFd = -1;
    std::unique_ptr<QSocketNotifier> m_pidNotifier;
    bool m_rereadQueued = false;

    void queueReread();
    void reread();
    void rewatch();
    void followDock(qint64 pid);
    void dockEnded();
};

} // namespace docksim
