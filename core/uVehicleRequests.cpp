/*
 * Takes requests from other local programs and turns each valid one into a VehicleRequested
 * signal. Listen() claims the socket path, Accept() checks the peer's user and starts a time
 * limit, and Read() waits for a whole line and parses it. A connection ends in either
 * VehicleRequested or Refuse(), or when the peer leaves first. The socket's "answered" property
 * tells the timer that the outcome is settled.
 */
#include "uVehicleRequests.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace korv {
namespace {

// Counted without the line ending.
constexpr int MaxLineLength = 64;
constexpr int RequestTimeoutMs = 5000;

// The user on the other end of the socket, or -1 when it cannot be told.
long PeerUser(const QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return long(credentials.uid);
}

// Takes an optional minus and 1 to 10 digits. The digit check keeps out forms toInt() would
// accept, such as "+5"; toInt() then catches overflow, so "2147483647" passes and "2147483648"
// fails.
bool ParseDecimal(const QByteArray &text, int &value)
{
    const qsizetype digitsFrom = text.startsWith('-') ? 1 : 0;
    if (text.size() == digitsFrom || text.size() - digitsFrom > 10)
        return false;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < '0' || text.at(i) > '9')
            return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

TVehicleRequestServer::TVehicleRequestServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Must be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TVehicleRequestServer::Accept);
}

TVehicleRequestServer::~TVehicleRequestServer()
{
    m_server->close();
}

QString TVehicleRequestServer::DefaultSocketPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("korv-vehicles"));
}

QString TVehicleRequestServer::SocketPath() const
{
    return m_server->fullServerName();
}

bool TVehicleRequestServer::Listen(const QString &path)
{
    {
        // Look for a live server first: removing the socket file straight away would cut a running
        // instance off from its callers.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            qWarning("korv: another KORV takes vehicle requests at %s", qPrintable(path));
            return false;
        }
    }
    // A socket file left by a crash would make listen() fail because the address is in use.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qWarning("korv: vehicle requests cannot be taken at %s: %s", qPrintable(path),
                 qPrintable(m_server->errorString()));
        return false;
    }
    return true;
}

bool TVehicleRequestServer::ParseRequest(const QByteArray &line, int &first, int &second)
{
    // simplified() turns tabs and repeated blanks into single ones, so "12 \t 7" gives two parts,
    // while "12" or "1 2 3" fails the count.
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.size() == 2 && ParseDecimal(parts.at(0), first) && ParseDecimal(parts.at(1), second);
}

void TVehicleRequestServer::Accept()
{
    // Several connections may be waiting by the time the signal is handled, so take them until
    // none is left.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (PeerUser(socket) != long(geteuid())) {
            Refuse(socket, QStringLiteral("the peer is another user"));
            continue;
        }
        // With the socket as context, the timer is dropped when the socket is deleted first.
        QTimer::singleShot(RequestTimeoutMs, socket, [this, socket] {
            if (!socket->property("answered").toBool())
                Refuse(socket, QStringLiteral("no request line in time"));
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // Bytes that came before readyRead was connected might not be signalled again.
        if (socket->bytesAvailable() > 0)
            Read(socket);
    }
}

void TVehicleRequestServer::Read(QLocalSocket *socket)
{
    // A partial line waits for more data, up to 64 bytes.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLineLength)
            Refuse(socket, QStringLiteral("the request line is too long"));
        return;
    }
    // The 66 bytes hold 64 characters and a "\r\n"; a longer line comes back without its newline
    // and is refused.
    const QByteArray line = socket->readLine(MaxLineLength + 2);
    if (!line.endsWith('\n')) {
        Refuse(socket, QStringLiteral("the request line is too long"));
        return;
    }
    int first = 0;
    int second = 0;
    if (!ParseRequest(line.trimmed(), first, second)) {
        Refuse(socket, QStringLiteral("not two decimal integers"));
        return;
    }
    socket->setProperty("answered", true);
    // Ends readyRead for this object, so a connection yields one request at most. The
    // disconnected-to-deleteLater connection has the socket as receiver and stays.
    socket->disconnect(this);
    socket->disconnectFromServer();
    emit VehicleRequested(first, second);
}

void TVehicleRequestServer::Refuse(QLocalSocket *socket, const QString &reason)
{
    qWarning("korv: a vehicle request was refused: %s", qPrintable(reason));
    // Set before abort(), so the timer cannot refuse the same socket a second time.
    socket->setProperty("answered", true);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit RequestRefused(reason);
}

} // namespace korv
