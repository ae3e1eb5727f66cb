#pragma once

// One parlochat per user: the first start listens on a local socket in the
// user's runtime folder; a later start that reaches it ends at once.

#include <QObject>
#include <QString>

class QLocalServer;

namespace korv::chat {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The socket's path: the runtime folder and a name with the user's id.
    static QString SocketPath();
    // True when this is the only instance (it now holds the socket); false
    // when another instance answers. A socket left by a crash is removed.
    bool Claim();

private:
    QLocalServer *m_server = nullptr;
};

} // namespace korv::chat
