#pragma once

// The test chat service: every log-in gets a new client id, which only that
// client learns and by which the service knows its calls, and a session id
// of its own, by which the others see and address it; messages go to their
// session ids as OnSendMessage events, log-ins and log-outs to the other
// users. A user id is kept and shown with its white space folded (one
// space between words, none at the ends) and logged in once at a time
// (compared without regard to case); one that could read as another's is
// refused: with a character that draws nothing, one that a client on the
// Windows-1252 binary wire could not receive as sent, or too long for a
// client to show whole; and one that reads like an online user's or the
// technician's (LookalikeNames.h). Only the service's own sample technician, always
// online unless a test takes him away, is of the technician's type, and he
// answers each private message he receives. Hooks let tests
// make an operation fail and send the server's own events. What it keeps is
// bounded (TChatServiceLimits): a client that stops polling loses its oldest
// events and is logged out after a while, as if it had logged out itself.
// Log-ins and log-outs cost the same however many sessions are open.

#include "ChatLibrary_Intf_Invoker.h"
#include "ROBinMessage.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace korv {
class TROServer;
struct TROServerLimits;
}

namespace korv::testsvc {

inline constexpr char16_t SampleTechnicianName[] = u"Sam (Support)";
inline constexpr char16_t SampleTechnicianSession[] = u"{0C6D7A21-54B8-4E0F-9C1D-7E5A3F2B8C90}";

// What the service received through SendMessage, for tests.
struct TReceivedChatMessage {
    QString Sender;       // user id of the sending session
    QString Text;
    QString Destination;  // as sent
};

struct TChatServiceLimits {
    // The longest message taken, in characters; a longer one is refused.
    qsizetype MaxMessageLength = 64 * 1024;
    // The longest user id taken at log-in, in characters once its white
    // space is folded: every client shows it whole, in its lists and on its
    // tabs, so a longer one cannot be cut into another's name.
    qsizetype MaxUserIdLength = 40;
    // The longest user type taken at log-in, in characters.
    qsizetype MaxUserTypeLength = 1024;
    // The longest destination list of a message, in characters (room for
    // well over a thousand session ids).
    qsizetype MaxDestinationLength = 64 * 1024;
    // The most users one list of logged-in users names, the first to log in
    // first.
    qsizetype MaxListedUsers = 5000;
    // Events waiting for one session, and their bytes; the oldest make way.
    qsizetype MaxEventsPerSession = 1000;
    qsizetype MaxEventBytesPerSession = qsizetype(16) * 1024 * 1024;
    // Bytes of the events waiting for all sessions together.
    qsizetype MaxEventBytesInAll = qsizetype(256) * 1024 * 1024;
    // Entries of the record of received messages, and the characters of
    // their texts; the oldest make way.
    qsizetype MaxReceivedMessages = 1000;
    qsizetype MaxReceivedCharacters = qsizetype(8) * 1024 * 1024;
    // A session that has not polled for this long is logged out: three of
    // the 2 s polling periods of a client, so that a user whose client died
    // gets back in by the time it has started again.
    std::chrono::milliseconds IdleLogout = std::chrono::seconds(6);
};

class TChatService : public TChatService_Refusing {
public:
    explicit TChatService(TROServer &server, const TChatServiceLimits &limits = {});
    ~TChatService() override;

    QString Login(const QString &aUserID, const QString &aUserType) override;
    void Logout() override;
    void SendMessage(const QString &aMessageText, const QString &aDestination) override;
    std::unique_ptr<TUserInfoArray> GetLoggedUsers() override;

    // Hooks.
    void SetTechnicianOnline(bool online);
    // The next `count` calls of the operation (by name) fail.
    void FailNextCalls(const QString &operation, int count);
    void QueueSystemShutdown(qint32 delay, const QString &reason);
    void QueueMandatoryClose(const QString &clientId, const QString &reason);
    // The technician sends to a client (by its client id), privately or not.
    void TechnicianSends(const QString &clientId, const QString &text, bool isPrivate);
    // Another user logs in (no client behind it): answers its session id.
    QString AddUser(const QString &userId, const QString &userType);
    // The client id behind a session id of the user list; empty for none.
    QString ClientOf(const QString &sessionId) const;

    // Logs out the sessions that have not polled since the time (a thread
    // of the service does so for those idle longer than the limit).
    void LogOutSessionsIdleSince(std::chrono::steady_clock::time_point time);

    QList<TReceivedChatMessage> Received() const;
    QStringList LoggedUserIds() const;
    // Log-outs, by the client or for being idle.
    int LogoutCount() const;

    // The technician's answer to a text.
    static QString TechnicianAnswer(const QString &userId, const QString &text);

private:
    struct Session {
        QString UserID;
        QString UserType;
        QUuid PublicID;     // the session id the others see
        quint64 Order = 0;  // its key in m_order
    };
    void CheckFailure(const QString &operation);
    // Takes the server's operation lock, then the service's own, for work
    // outside a request: the idle watch and the hooks write events too.
    struct OutsideRequestLock;
    // Under the lock: ends the session and tells the others.
    void EndSession(const QUuid &id);
    void WatchIdleSessions();
    const Session &Caller() const;
    QString TechnicianSession() const;
    // Why a client may not log in under the (folded) user id; empty when it may.
    QString LoginRefusal(const QString &userId) const;
    // How often the idle watch looks, and so how long after its last poll a
    // session is logged out at the latest: the limit and one look.
    std::chrono::milliseconds WatchInterval() const;

    TROServer &m_server;
    mutable QMutex m_mutex;
    TROBinMessage m_eventMessage;
    // Adds a session in log-in order, with a session id of its own.
    const Session &AddSession(const QUuid &id, const QString &userId, const QString &userType);

    QHash<QUuid, Session> m_sessions;  // by client id
    QHash<QUuid, QUuid> m_clients;     // client ids by session id
    QHash<QString, QUuid> m_names;     // client ids by case-folded user id
    QHash<QString, QUuid> m_lookalikes;  // client ids by the keys of their user ids (LookalikeNames.h)
    std::map<quint64, QUuid> m_order;  // sessions in log-in order
    quint64 m_nextOrder = 0;
    bool m_technicianOnline = true;
    QHash<QString, int> m_failures;  // by lower-case operation name
    std::deque<TReceivedChatMessage> m_received;
    qsizetype m_receivedCharacters = 0;
    int m_logouts = 0;
    const TChatServiceLimits m_limits;

    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
    std::thread m_watch;
};

// Registers the chat contract and a new chat service with the server. The
// caller keeps the service until the server no longer serves.
std::unique_ptr<TChatService> RegisterChatService(TROServer &server, const TChatServiceLimits &limits = {});

// Limits for the chat service's own server: its largest request is a
// message and its destination list at their longest, with room to spare.
TROServerLimits ChatServerLimits(const TChatServiceLimits &limits = {});

} // namespace korv::testsvc
