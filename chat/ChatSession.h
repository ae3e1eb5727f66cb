#pragma once

// The chat session: the service proxy on its message and HTTP channel
// (binary messages, no envelope), the event receiver on the same address,
// log in, log out with its retries, sends with theirs, and the list of
// logged users while logged in. A watch (ChatSessionWatch.h) tells when the
// service has ended the session or does not answer: the session is then
// logged out here, says so, and logs in again by itself once the service
// answers (or goes on, when the service still knows it).

#include "ChatLibrary_Intf.h"
#include "ChatSessionWatch.h"
#include "ROBinMessage.h"
#include "ROEventReceiver.h"
#include "ROWinInetHTTPChannel.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace korv::chat {

// Tries of a log-out and of a send before giving up.
inline constexpr int ChatCallTries = 41;
inline constexpr int LogoutRetryPause = 250;   // ms between log-out tries
inline constexpr int SendRetryWindow = 500;    // ms after the first send try

// The largest answer of the chat service read, to a call or to a poll,
// whole or inflated.
inline constexpr qsizetype MaxChatReplySize = qsizetype(16) * 1024 * 1024;
// How long a call may wait for the chat service: to connect, for the next
// byte of its answer, for the whole answer (seconds).
inline constexpr int ChatConnectTimeout = 10;
inline constexpr int ChatStallTimeout = 15;
inline constexpr int ChatCallTimeout = 30;

class TChatSession : public QObject {
    Q_OBJECT
public:
    // The handler of both sinks (not owned).
    explicit TChatSession(IROEventSink &handler, QObject *parent = nullptr);
    ~TChatSession() override;

    // Waits between tries; tests shorten them. LogoutPause blocks; SendPause
    // keeps the window's events running.
    std::function<void(int milliseconds)> LogoutPause;
    std::function<void(int milliseconds)> SendPause;

    // Logs in at the address under the nickname: the returned client id goes
    // on every later request and poll, the logged users are fetched and the
    // receiver polls. A failure raises and leaves the session logged out.
    void LogIn(const QString &url, const QString &nickname, const QString &userType);
    // Stops the receiver and logs out, up to 41 tries; the session is logged
    // out afterwards in any case. Answers whether a try succeeded.
    bool LogOut();
    // Sends to one or more session ids (comma-separated), up to 41 tries.
    // Answers whether a try succeeded; SendFailure() says why the last try
    // failed.
    bool Send(const QString &destination, const QString &text);
    QString SendFailure() const { return m_sendFailure; }

    bool LoggedIn() const { return m_loggedIn; }
    QUuid ClientID() const { return m_message.ClientID(); }
    QString Nickname() const { return m_nickname; }

    // The logged users (null while logged out); the session owns them.
    TUserInfoArray *Users() const { return m_users.get(); }
    // One entry per user id, compared without regard to case: a new entry
    // replaces the old one.
    void AddUser(const TUserInfo &user);
    // Answers whether an entry was removed.
    bool RemoveUser(const QString &userId);
    const TUserInfo *FindUser(const QString &userId) const;

    TROEventReceiver &Receiver() { return m_receiver; }
    TChatSessionWatch &Watch() { return m_watch; }
    // Whether the watch found the session gone and waits to log in again.
    bool Lost() const { return m_lost; }

    static QStringList SinkNames();

signals:
    // Each a sentence that names the service and its address.
    void ConnectionLost(const QString &sentence);
    void ConnectionBack(const QString &sentence);
    // A log-in again failed (told once for each new reason).
    void ReconnectFailed(const QString &sentence);

private:
    void Checked(TChatSessionWatch::Finding finding, const QString &message);
    // Logged out here, the service not asked; the watch goes on.
    void Drop();
    QString ServiceAddress() const;

    IROEventSink &m_handler;
    TROBinMessage m_message;
    TROWinInetHTTPChannel m_channel;
    TChatService_Proxy m_service;
    TROEventReceiver m_receiver;
    std::unique_ptr<TUserInfoArray> m_users;
    TChatSessionWatch m_watch;
    bool m_loggedIn = false;
    bool m_lost = false;
    QString m_url;
    QString m_nickname;
    QString m_userType;
    QString m_sendFailure;
    QString m_reconnectFailure;
};

} // namespace korv::chat
