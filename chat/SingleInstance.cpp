/*
 * Lets one instance per user run by means of a local socket. Claim first tries to connect as a
 * client; only when that fails does it clear the path and listen there itself.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace korv::chat {

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::SocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The user id keeps the paths of different users apart when the fallback is a shared temporary
    // folder.
    return folder + QStringLiteral("/parlochat-%1.socket").arg(getuid());
}

bool TSingleInstance::Claim()
{
    const QString path = SocketPath();
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        // Waits up to one second for a running instance to accept.
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: whatever socket file is there was left by a crash.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        qWarning("parlochat: cannot listen on %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
    // A later start only needs to reach the socket; the connection is dropped.
    connect(m_server, &QLocalServer::newConnection, m_server, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
        }
    });
    return true;
}

} // namespace korv::chat
