#pragma once

// Event polling, both ends. A client that receives events asks the server
// every so often for what waits for its client id: a binary message of type
// 0x80 whose body is the most messages it takes (32-bit) and its client id.
// The server answers with type 0x81: the number of messages in the reply,
// the number still waiting, then each event message (a complete binary
// message of type 2) as a block: flag byte 1, 32-bit length, the bytes.

#include "ROEvents.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace korv {

class TROBinMessage;

// The most events one poll asks for.
inline constexpr qint32 DefaultPollMaxMessages = 10;

struct TROPollRequest {
    qint32 MaxMessages = DefaultPollMaxMessages;
    QUuid ClientID;
};

struct TROPollResponse {
    QList<QByteArray> Events;
    qint32 Waiting = 0;
};

// Writes a poll request into the message (its client id set too).
void WritePollRequest(TROBinMessage &message, const TROPollRequest &request);
// Reads the body of a poll request the message has read.
TROPollRequest ReadPollRequest(TROBinMessage &message);
void WritePollResponse(TROBinMessage &message, const TROPollResponse &response);
// Raises EROStreamError for a message that is no poll response or whose
// blocks do not fit in it.
TROPollResponse ReadPollResponse(TROBinMessage &message);

// The most events a session's queue holds unless set otherwise.
inline constexpr qsizetype DefaultMaxEventsPerSession = 10000;
// The most bytes of events kept for one session, and for all together.
inline constexpr qsizetype DefaultMaxEventBytesPerSession = qsizetype(64) * 1024 * 1024;
inline constexpr qsizetype DefaultMaxEventBytesInAll = qsizetype(512) * 1024 * 1024;

// The server's event repository: a queue of event messages per client id.
// Only sessions that were added receive events; a session's queue goes with
// it. A queue holds at most the set number of events and bytes: the oldest
// make way, and how many did is counted and logged. An event for every
// session but a few is kept once, in a list that each session reads from
// where it joined, so that storing it, adding and removing a session cost
// the same however many sessions there are; that list is bounded like one
// queue. All events together stay within the bytes set for all: the oldest
// of them make way. Thread-safe.
class TROEventQueue : public IROEventRepository {
public:
    using Clock = std::chrono::steady_clock;

    void AddSession(const QUuid &session);
    void RemoveSession(const QUuid &session);
    bool HasSession(const QUuid &session) const;

    // The most events one session's queue holds (at least 1).
    void SetMaxEventsPerSession(qsizetype max);
    // The most bytes of events kept for one session and for all sessions
    // together (at least 1 each).
    void SetMaxEventBytes(qsizetype perSession, qsizetype inAll);

    void StoreEventData(const QUuid &sender, const QByteArray &event, bool excludeSender,
                        bool excludeSessions, const QString &sessions) override;

    // Takes up to `max` waiting events of the session, oldest first.
    TROPollResponse Take(const QUuid &session, qint32 max);

    // How many events of the session were dropped for want of room.
    qint64 Dropped(const QUuid &session) const;
    // The sessions that have not polled (nor been added) since the time, in
    // the order they were added.
    QList<QUuid> SessionsIdleSince(Clock::time_point time) const;
    // The bytes of all events kept (an event for many sessions counts once
    // when it went to all but a few).
    qsizetype BytesKept() const;

private:
    // An event for every session but the excluded ones.
    struct Shared {
        quint64 Order = 0;
        QByteArray Event;
        QSet<QUuid> Excluded;
    };
    struct Queue {
        // Events for this session alone, with their order among all events.
        std::deque<std::pair<quint64, QByteArray>> Own;
        qsizetype OwnBytes = 0;
        // The index (counted from the first shared event ever kept) of the
        // next shared event this session has not taken.
        quint64 NextShared = 0;
        // Shared events not for it that made way before it got to them.
        qint64 ExcludedDropped = 0;
        qint64 Dropped = 0;
        qint64 DroppedLogged = 0;
        Clock::time_point LastPoll;
        quint64 Added = 0;
    };
    // What waits for a session, oldest first: its own events (by their
    // place in Own) and shared ones (by their index).
    struct Waiting {
        bool Own;
        quint64 Index;
        qsizetype Bytes;
    };
    std::vector<Waiting> WaitingFor(const QUuid &session, const Queue &queue) const;
    // Of what waits, how many of the oldest make way for the bounds.
    qsizetype Overflow(const std::vector<Waiting> &waiting) const;
    qint64 SharedDroppedFor(const Queue &queue) const;
    void DropOldestShared();
    void PopOwn(const QUuid &session, Queue &queue);
    // Drops the oldest events of all until they fit in the bytes for all.
    void TrimToBytesInAll();
    static void LogDropped(const QUuid &session, Queue &queue);

    mutable QMutex m_mutex;
    QHash<QUuid, Queue> m_queues;
    quint64 m_added = 0;
    quint64 m_order = 0;
    std::deque<Shared> m_shared;
    quint64 m_firstShared = 0;  // the index of m_shared.front()
    qsizetype m_sharedBytes = 0;
    qsizetype m_ownBytes = 0;
    // Every own event kept, by its order: which session holds the oldest.
    std::set<std::pair<quint64, QUuid>> m_ownOrder;
    qsizetype m_maxEvents = DefaultMaxEventsPerSession;
    qsizetype m_maxBytes = DefaultMaxEventBytesPerSession;
    qsizetype m_maxBytesInAll = DefaultMaxEventBytesInAll;
};

} // namespace korv
