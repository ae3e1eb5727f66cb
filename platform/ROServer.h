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
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korv {

// What the server takes on while it reads requests side by side.
struct TROServerLimits {
    // The largest request's message, once unwrapped and inflated: room for
    // the largest operation's parameters (a product with its picture and
    // instructions, in base64). A request is refused before it is read when
    // its stream, its message or the message's inflated body is larger.
    qsizetype MaxRequestSize = qsizetype(64) * 1024 * 1024;
    // The memory that all requests being read at once may take. Each is
    // counted before it is read, from its message's size, at what reading
    // takes (ReadingCost); those that do not fit wait until requests before
    // them are answered, and are let in in the order they came. Requests
    // costing more than a 256th of it take no more than three quarters, so
    // that small calls never wait behind large ones; one that costs more
    // than that is counted at three quarters and read alone among them,
    // its SOAP tree bound by that part.
    qsizetype ReadingMemory = qsizetype(384) * 1024 * 1024;
};

class TROServer {
public:
    explicit TROServer(const TROServerLimits &limits = {});
    ~TROServer();

    const TROServerLimits &Limits() const { return m_limits; }
    // The largest request stream taken: the largest message with what
    // envelopes add to it.
    qsizetype MaxRequestStreamSize() const;
    // What reading a request whose message has this many bytes is counted
    // to take: the message with what is read from it, for a SOAP message
    // its decoded text and its element tree too. A SOAP request's tree may
    // take no more than its part of this.
    static qsizetype ReadingCost(qsizetype messageSize, bool soap);
    // Memory counted for the requests being read now.
    qsizetype ReadingNow() const;
    // Requests waiting for their part of the reading memory.
    qsizetype ReadingWaiting() const;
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
    // services need no locks of their own. Waits for the request's part of
    // the reading memory.
    Reply ProcessRequest(const QByteArray &request);

    // The same in two steps, for a caller that waits without a thread: a
    // request opened and counted, in the queue for its part of the reading
    // memory until it is let in, and holding that part until it goes.
    class TPending;
    // Opens and counts the request; the request must outlive the pending.
    std::unique_ptr<TPending> Open(const QByteArray &request);
    // Takes the pending's place in the queue: true when it is let in now;
    // otherwise `admitted` is called once it is, on the thread that made
    // room (which must not wait for it).
    bool Queue(TPending &pending, std::function<void()> admitted);
    // Reads and answers a pending that was let in (or that failed before it
    // was counted), and gives back its part.
    Reply Answer(TPending &pending);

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
    struct TTicket {
        qsizetype Cost = 0;
        bool Large = false;
        bool Queued = false;
        bool Admitted = false;
        std::function<void()> OnAdmitted;
    };
    // With m_readingMutex held: lets in the tickets at the head of their
    // queues that fit, answering their calls.
    std::vector<std::function<void()>> AdmitWaiting();
    bool Fits(const TTicket &ticket) const;
    // What a request costing this is counted at, and its size class.
    void SetCost(TTicket &ticket, qsizetype cost) const;
    // Counts a ticket let in at a new cost (no more than before).
    void Recount(TTicket &ticket, qsizetype cost);
    void Release(TTicket &ticket);

    const TROServerLimits m_limits;
    // Standard ones: Qt's wait condition releases the mutex where a thread
    // sanitizer cannot see it.
    mutable std::mutex m_readingMutex;
    std::condition_variable m_readingDone;
    qsizetype m_reading = 0;
    // Requests of one size class, let in in the order they came.
    struct TReadingQueue {
        std::deque<TTicket *> Waiting;
        qsizetype Reading = 0;
    };
    TReadingQueue m_smallReading;
    TReadingQueue m_largeReading;
    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<TROInvoker>> m_services;
    QHash<QString, TROInvoker *> m_byName;
    std::vector<std::unique_ptr<TROMessageEnvelope>> m_ownedEnvelopes;
    TROMessageEnvelopes m_envelopes;
    TROEventQueue m_events;
};

class TROServer::TPending {
public:
    ~TPending();
    TPending(const TPending &) = delete;
    TPending &operator=(const TPending &) = delete;

private:
    friend TROServer;
    explicit TPending(TROServer &server) : m_server(server) {}

    TROServer &m_server;
    QByteArray Stream;
    std::vector<TROMessageEnvelope *> Opened;
    ReplyKind Kind = ReplyKind::Binary;
    qsizetype MessageSize = 0;
    // Counted as the largest message until it is let in and measured.
    bool Measure = false;
    // What failed before the request was counted.
    std::exception_ptr Failure;
    TTicket Ticket;
};

} // namespace korv
