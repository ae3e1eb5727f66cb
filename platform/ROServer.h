#pragma once

// The server side of the remoting: takes a request stream, opens its
// envelopes, reads it with the message of its kind (binary or SOAP), runs
// the operation on the service registered under the request's interface
// name, and answers the reply or the fault in the same kind, wrapped in the
// same envelopes as the request. Used by the test services, in a server
// library and behind an HTTP host alike. A binary poll request (type 0x80)
// is answered from the server's event queue (ROEventPolling.h).

#include "ROEnvelope.h"
#include "ROEventPolling.h"
#include "ROProxy.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>
#include <vector>

namespace korv {

// What the server takes on while it reads requests side by side.
struct TROServerLimits {
    // A SOAP request's largest stream: room for the largest operation's
    // parameters (a product with its picture and instructions, in base64);
    // its element tree costs many times its size.
    qsizetype MaxSOAPRequestSize = qsizetype(64) * 1024 * 1024;
    // Requests at least this large are opened and read by at most
    // MaxLargeRequestsAtOnce threads at a time; more wait their turn.
    qsizetype LargeRequestSize = qsizetype(1) * 1024 * 1024;
    int MaxLargeRequestsAtOnce = 2;
};

class TROServer {
public:
    explicit TROServer(const TROServerLimits &limits = {});
    ~TROServer();
    TROServer(const TROServer &) = delete;
    TROServer &operator=(const TROServer &) = delete;

    // Registers the dispatcher of one service interface (by its interface
    // name, without regard to case). The server owns it.
    void RegisterService(std::unique_ptr<TROInvoker> invoker);
    TROInvoker *FindService(const QString &interfaceName) const;

    // The envelopes the server can open (and wraps replies in). The server
    // owns them.
    void AddEnvelope(std::unique_ptr<TROMessageEnvelope> envelope);

    enum class ReplyKind { Binary, SOAP };
    struct Reply {
        QByteArray Stream;
        ReplyKind Kind = ReplyKind::Binary;
        bool Fault = false;
    };

    // Never raises: every failure becomes a fault reply. Requests are read
    // and answered side by side, but their operations run one at a time, so
    // services need no locks of their own.
    Reply ProcessRequest(const QByteArray &request);

    // Where the services' event writers store events, and which sessions
    // receive them (services add a session at log-in, remove it at log-out).
    TROEventQueue &EventQueue() { return m_events; }

    // Holds off operations and polls, for a service's work outside a
    // request (a timer of its own, a test's hook): that work then sees and
    // changes the service's state and the event buffers one at a time with
    // them. Never taken inside an operation, which holds it already.
    std::unique_lock<QMutex> LockOperations() { return std::unique_lock<QMutex>(m_mutex); }

    // The client id of the request being handled (for the services, which
    // see only their parameters); null outside a request.
    static QUuid CurrentClientID();

private:
    Reply Process(const QByteArray &request);

    const TROServerLimits m_limits;
    QSemaphore m_largeRequests;
    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<TROInvoker>> m_services;
    QHash<QString, TROInvoker *> m_byName;
    std::vector<std::unique_ptr<TROMessageEnvelope>> m_ownedEnvelopes;
    TROMessageEnvelopes m_envelopes;
    TROEventQueue m_events;
};

} // namespace korv
