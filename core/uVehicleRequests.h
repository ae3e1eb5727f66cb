#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace korv {

// Other programs ask korv to show a vehicle through a local socket in the
// user's runtime folder, which only the same user can open; the peer's
// user is checked as well. A request is one line of two decimal integers:
// a vehicle id (or a company's vehicle number) and a company id (0 or less
// for a plain vehicle id). Anything else is refused and logged.
class TVehicleRequestServer : public QObject {
    Q_OBJECT

public:
    explicit TVehicleRequestServer(QObject *parent = nullptr);
    ~TVehicleRequestServer() override;

    // "korv-vehicles" in the user's runtime folder.
    static QString DefaultSocketPath();
    // False when another korv already listens there or the socket cannot
    // be made; a stale socket of a crashed run is replaced.
    bool Listen(const QString &path = DefaultSocketPath());
    QString SocketPath() const;

    // Two decimal integers separated by blanks, nothing else.
    static bool ParseRequest(const QByteArray &line, int &first, int &second);

signals:
    void VehicleRequested(int first, int second);
    // A refused request, with the reason (also logged).
    void RequestRefused(const QString &reason);

private:
    void Accept();
    void Read(QLocalSocket *socket);
    void Refuse(QLocalSocket *socket, const QString &reason);

    QLocalServer *m_server;
};

} // namespace korv
