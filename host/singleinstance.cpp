#include "host/singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace baylo::host {

namespace {
constexpr int kWaitMs = 1000;
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

QString SingleInstance::defaultName()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("baylo-%1").arg(::getuid());
#else
    return QStringLiteral("baylo-") + qEnvironmentVariable("USERNAME");
#endif
}

bool SingleInstance::notifyRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kReopen);
    socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onReopen)
{
    m_server = new QLocalServer(this);
    // Only this user may knock.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A server left behind by a crashed run: nobody answered notifyRunningInstance.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this, onReopen = std::move(onReopen)] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [socket, onReopen] {
                if (socket->readAll().contains(kReopen) && onReopen)
                    onReopen();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace baylo::host
