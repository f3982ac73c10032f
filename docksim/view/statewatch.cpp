#include "docksim/view/statewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace docksim {

StateWatch::StateWatch(QString stateFile, QObject* parent)
    : QObject(parent)
    , m_file(std::move(stateFile))
    , m_folder(QFileInfo(m_file).absolutePath())
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StateWatch::queueReread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &StateWatch::queueReread);
    rewatch();
    reread();
}

StateWatch::~StateWatch()
{
    m_pidNotifier.reset();
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

char StateWatch::dockProcessState(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(1024);
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= text.size() || text.mid(open + 1, close - open - 1) != "Dock")
        return 0;
    const char state = text.at(close + 2);
    return state == 'Z' || state == 'X' ? 0 : state;
}

bool StateWatch::dockStopped() const
{
    const char s = m_state ? dockProcessState(m_state->pid) : 0;
    return s == 'T' || s == 't';
}

void StateWatch::queueReread()
{
    // The Dock's rename, the supervisor's pid file and a temporary file come as a burst: read once.
    if (m_rereadQueued)
        return;
    m_rereadQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rereadQueued = false;
        rewatch();
        reread();
    });
}

void StateWatch::rewatch()
{
    // Before the first Dock made its folder, watch the nearest folder there is, to see it appear.
    QString folder = m_folder;
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    const QStringList dirs = m_watcher.directories();
    if (dirs != QStringList{folder}) {
        if (!dirs.isEmpty())
            m_watcher.removePaths(dirs);
        m_watcher.addPath(folder);
    }
    // After a rename over it the watch may still hold the old file: watch whatever is there now.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
}

void StateWatch::reread()
{
    QFile f(m_file);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes != m_bytes) {
        m_bytes = bytes;
        m_parsed = parseViewState(bytes);
    }
    // A file left behind by a Dock that has ended shows nothing: the supervisor starts another.
    std::optional<ViewState> next = m_parsed;
    if (next && dockProcessState(next->pid) == 0)
        next.reset();
    const auto key = [](const std::optional<ViewState>& s) {
        return s ? std::pair(s->pid, s->revision) : std::pair(qint64(0), 0);
    };
    if (key(next) == key(m_state))
        return;
    m_state = std::move(next);
    followDock(m_state ? m_state->pid : 0);
    emit stateChanged();
}

void StateWatch::followDock(qint64 pid)
{
    m_pidNotifier.reset();
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
    if (pid <= 0)
        return;
#ifdef SYS_pidfd_open
    m_pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    // Without pidfds (before Linux 5.3) the end shows when the supervisor writes the next Dock's pid.
    if (m_pidFd < 0)
        return;
    // The pid might have been reused between the read and the open.
    if (dockProcessState(pid) == 0) {
        dockEnded();
        return;
    }
    m_pidNotifier = std::make_unique<QSocketNotifier>(m_pidFd, QSocketNotifier::Read);
    connect(m_pidNotifier.get(), &QSocketNotifier::activated, this, &StateWatch::dockEnded);
}

void StateWatch::dockEnded()
{
    // The pidfd stays readable: quiet it, and let go of it outside its own signal.
    if (m_pidNotifier)
        m_pidNotifier->setEnabled(false);
    QTimer::singleShot(0, this, [this] {
        if (!m_state || dockProcessState(m_state->pid) != 0)
            return;
        followDock(0);
        m_state.reset();
        emit stateChanged();
    });
}

} // namespace docksim
