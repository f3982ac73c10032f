#include "host/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baylo::host {

namespace {

constexpr int kWaitMs = 1000;
// How long a launch waits for one that holds the lock but is still starting (building its window).
constexpr int kStartingMs = 10000;
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
// A command line's operation: "busy" when it starts, "changed" when the window should read everything
// again, "idle" when it ends. A connection that closes while busy ended too, and may have changed things.
const QByteArray kBusy = QByteArrayLiteral("busy");
const QByteArray kChanged = QByteArrayLiteral("changed");
const QByteArray kIdle = QByteArrayLiteral("idle");
// A connection that says more than any command line would is cut off.
constexpr int kMostLines = 8;

// Empty when `path` is a folder (not a link to one) that only this user can enter.
QString privacyProblem(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return path + QStringLiteral(" cannot be examined");
    if (!S_ISDIR(st.st_mode))
        return path + QStringLiteral(" is not a folder");
    if (st.st_uid != ::geteuid())
        return path + QStringLiteral(" belongs to another user");
    if ((st.st_mode & 077) != 0)
        return path + QStringLiteral(" is open to other users");
    return {};
}

// Whether the other end of a connected local socket runs as this user. The folder's mode keeps others out
// already; this holds even when someone got in anyway (root, a folder that was opened up later).
bool peerIsThisUser(qintptr fd)
{
#if defined(Q_OS_LINUX)
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(fd), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

enum class Knock { Told, NoAnswer, Stranger };

Knock knock(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs))
        return Knock::NoAnswer;
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return Knock::Stranger;
    }
    socket.write(kReopen);
    socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return Knock::Told;
}

} // namespace

QString privateRuntimeDir(QString* problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privacyProblem(runtime).isEmpty())
        return runtime;
    const QString dir = QDir::tempPath() + QStringLiteral("/baylo-") + QString::number(::geteuid());
    // An existing folder is fine only if the check below passes; mkdir never changes one.
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    QString why = privacyProblem(dir);
    if (!why.isEmpty()) {
        if (problem)
            *problem = std::move(why);
        return {};
    }
    return dir;
}

QString operationLockFile(const QString& runtimeDir)
{
    const QString name = QStringLiteral("/dock-operation.lock");
    if (!runtimeDir.isEmpty())
        return runtimeDir + name;
    // Under the home folder nobody else can make the name first.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Baylo");
    QDir().mkpath(folder);
    return folder + name;
}

SingleInstance::SingleInstance(QString dir, QObject* parent)
    : QObject(parent)
    , m_dir(std::move(dir))
{
}

SingleInstance::~SingleInstance()
{
    // Connections closed as the program ends report nothing to a window that is going.
    if (m_server)
        for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
            socket->disconnect();
}

QString SingleInstance::socketPath() const
{
    return m_dir.isEmpty() ? QString() : m_dir + QStringLiteral("/baylo.sock");
}

bool SingleInstance::notifyRunningInstance()
{
    if (m_dir.isEmpty())
        return false;
    const QString path = socketPath();
    m_lock.setPath(m_dir + QStringLiteral("/baylo.lock"));
    const FileLock::Status first = m_lock.tryAcquire();
    if (first == FileLock::Status::Failed)
        return knock(path) == Knock::Told;
    // The kernel drops the lock with its holder, so a crashed run never leaves it taken.
    const auto takeLock = [this] { return m_lock.tryAcquire() == FileLock::Status::Held; };
    if (first == FileLock::Status::Held)
        return false;
    // Another launch holds the lock; it may still be on its way to listening.
    const QDeadlineTimer starting(kStartingMs);
    for (;;) {
        switch (knock(path)) {
        case Knock::Told:
            return true;
        case Knock::Stranger:
            return false;
        case Knock::NoAnswer:
            break;
        }
        if (takeLock())
            return false;
        if (starting.hasExpired())
            return true; // it runs, even if it does not answer: a second Baylo would fight it over the Dock
        QThread::msleep(100);
    }
}

bool SingleInstance::listen(std::function<void()> onReopen, std::function<void(OutsideEvent)> onOutside)
{
    if (m_dir.isEmpty())
        return false;
    const QString path = socketPath();
    m_server = new QLocalServer(this);
    // Only this user may knock.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file still there was left by a run that ended without removing it.
    if (m_lock.held())
        QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        QLocalServer::removeServer(path);
        if (!m_server->listen(path))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this, onReopen = std::move(onReopen), onOutside] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Per connection: whether an operation it announced is still running, and how many lines it sent.
            auto busy = std::make_shared<bool>(false);
            auto lines = std::make_shared<int>(0);
            connect(socket, &QLocalSocket::disconnected, socket, [this, socket, busy, onOutside] {
                if (*busy && onOutside) {
                    onOutside(OutsideEvent::changed);
                    endOutsideOperation(onOutside);
                }
                *busy = false;
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket, busy, lines, onReopen, onOutside] {
                while (socket->canReadLine()) {
                    // One of ours says at most "busy", "changed" and "idle" before it hangs up.
                    if (++*lines > kMostLines) {
                        socket->abort();
                        return;
                    }
                    const QByteArray line = socket->readLine(256);
                    if (line == kReopen) {
                        if (onReopen)
                            onReopen();
                        socket->disconnectFromServer();
                        return;
                    }
                    const QByteArray word = line.trimmed();
                    if (!onOutside)
                        continue;
                    if (word == kBusy && !*busy) {
                        *busy = true;
                        if (m_busyConnections++ == 0)
                            onOutside(OutsideEvent::started);
                    } else if (word == kChanged) {
                        onOutside(OutsideEvent::changed);
                        // A change outside any operation (a preset renamed, the log cleared) is whole, unless
                        // another command's operation still runs: its end reports this one too.
                        if (m_busyConnections == 0)
                            onOutside(OutsideEvent::ended);
                    } else if (word == kIdle && *busy) {
                        *busy = false;
                        endOutsideOperation(onOutside);
                    }
                }
                // Nothing we speak is this long: a peer that sends more is not one of ours.
                if (socket->bytesAvailable() > 256)
                    socket->abort();
            });
        }
    });
    return true;
}

void SingleInstance::endOutsideOperation(const std::function<void(OutsideEvent)>& onOutside)
{
    // The window is idle only once every command that announced an operation has ended it.
    if (--m_busyConnections == 0)
        onOutside(OutsideEvent::ended);
}

WindowLink::WindowLink(QString socketPath)
    : m_path(std::move(socketPath))
{
}

WindowLink::~WindowLink() = default;

bool WindowLink::say(const QByteArray& words)
{
    if (m_path.isEmpty())
        return false;
    if (!m_socket) {
        m_socket = std::make_unique<QLocalSocket>();
        m_socket->connectToServer(m_path);
        // No window runs: nobody to tell.
        if (!m_socket->waitForConnected(kWaitMs) || !peerIsThisUser(m_socket->socketDescriptor())) {
            m_socket.reset();
            return false;
        }
    }
    m_socket->write(words);
    return m_socket->waitForBytesWritten(kWaitMs);
}

void WindowLink::operationStarted() { (void)say(kBusy + '\n'); }

void WindowLink::operationEnded(bool changed)
{
    (void)say((changed ? kChanged + '\n' : QByteArray()) + kIdle + '\n');
    if (m_socket) {
        m_socket->disconnectFromServer();
        if (m_socket->state() != QLocalSocket::UnconnectedState)
            m_socket->waitForDisconnected(kWaitMs);
        m_socket.reset();
    }
}

} // namespace baylo::host
