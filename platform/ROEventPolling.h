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

// The server's event repository: a queue of event messages per client id.
// Only sessions that were added receive events; a session's queue goes with
// it. A queue holds at most the set number of events: the oldest make way,
// and how many did is counted and logged. Thread-safe.
class TROEventQueue : public IROEventRepository {
public:
    using Clock = std::chrono::steady_clock;

    void AddSession(const QUuid &session);
    void RemoveSession(const QUuid &session);
    bool HasSession(const QUuid &session) const;

    // The most events one session's queue holds (at least 1).
    void SetMaxEventsPerSession(qsizetype max);

    void StoreEventData(const QUuid &sender, const QByteArray &event, bool excludeSender,
                        bool excludeSessions, const QString &sessions) override;

    // Takes up to `max` waiting events of the session, oldest first.
    TROPollResponse Take(const QUuid &session, qint32 max);

    // How many events of the session were dropped for want of room.
    qint64 Dropped(const QUuid &session) const;
    // The sessions that have not polled (nor been added) since the time.
    QList<QUuid> SessionsIdleSince(Clock::time_point time) const;

private:
    struct Queue {
        std::deque<QByteArray> Events;
        qint64 Dropped = 0;
        qint64 DroppedLogged = 0;
        Clock::time_point LastPoll;
    };
    static void LogDropped(const QUuid &session, Queue &queue);

    mutable QMutex m_mutex;
    QList<QUuid> m_order;  // sessions in the order they were added
    QHash<QUuid, Queue> m_queues;
    qsizetype m_maxEvents = DefaultMaxEventsPerSession;
};

} // namespace korv
