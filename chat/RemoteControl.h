#pragma once

// Remote control of the user's desktop by a technician, through a gateway.
// Linux has no component for it: the program uses TUnavailableRemoteControl,
// and the conversation's panel says so. The interface stays so the panel's
// flow can run against a gateway of another kind.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korv::chat {

class IRemoteControl : public QObject {
    Q_OBJECT
public:
    explicit IRemoteControl(QObject *parent = nullptr);
    ~IRemoteControl() override;

    virtual bool Available() const = 0;
    virtual void SetGateway(const QString &address, int port) = 0;
    virtual void SetUserName(const QString &userName) = 0;
    // Logs in to the gateway; LoggedIn or Error follows.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    // Where files a technician sends go: the user's documents folder.
    // Raises korv::Exception "Could not find MyDocuments folder location."
    // when there is none.
    QString InboxFolder() const;
    // Stores a file the technician sent: into the inbox only, under a name
    // that passes the safe-path check (else std::invalid_argument).
    // Answers the path written.
    QString StoreIncomingFile(const QString &peerName, const QByteArray &contents);

signals:
    void LoggedIn();
    void Error(const QString &message);
};

class TUnavailableRemoteControl : public IRemoteControl {
    Q_OBJECT
public:
    using IRemoteControl::IRemoteControl;
    bool Available() const override { return false; }
    void SetGateway(const QString &, int) override {}
    void SetUserName(const QString &) override {}
    void Activate() override {}
    void Deactivate() override {}
};

inline constexpr char16_t RemoteControlUnavailableText[] = u"Remote control is not available on this system.";

} // namespace korv::chat
