/*
 * Writes and reads the bodies of poll requests and responses, and keeps events for each client
 * session until it polls. An event for everyone but a few is stored once in a shared list, in
 * which each session holds a position; an event for named sessions goes into each one's own queue.
 * A common order number lets Take merge the two in the sequence they were stored. Limits per
 * session and over all sessions push out the oldest events, which are counted as dropped. Helpers
 * such as PopOwn and WaitingFor run under the lock their caller holds.
 */
#include "ROEventPolling.h"

#include "ROBinMessage.h"
#include "ROTransportErrors.h"

#include <QMutexLocker>

#include <algorithm>

namespace korv {

// ReadPollRequest reads the body in this same order: the maximum first, then the client ID.
void WritePollRequest(TROBinMessage &message, const TROPollRequest &request)
{
    message.SetClientID(request.ClientID);
    message.InitializeRawMessage(TROMessageType::Poll);
    message.BodyWriter().WriteInt32(request.MaxMessages);
    message.BodyWriter().WriteGuid({}, request.ClientID);
}

TROPollRequest ReadPollRequest(TROBinMessage &message)
{
    if (message.MessageType() != TROMessageType::Poll)
        throw EROStreamError(QStringLiteral("Stream read error: not a poll request"));
    TROPollRequest request;
    request.MaxMessages = message.BodyReader().ReadInt32();
    message.BodyReader().ReadGuid({}, request.ClientID);
    return request;
}

// After the two counts, each event is a byte of 1, a 32-bit size and the raw bytes, so an event of
// 3 bytes takes 1 + 4 + 3 = 8.
void WritePollResponse(TROBinMessage &message, const TROPollResponse &response)
{
    message.InitializeRawMessage(TROMessageType::PollResponse);
    TROBinSerializer &out = message.BodyWriter();
    out.WriteInt32(qint32(response.Events.size()));
    out.WriteInt32(response.Waiting);
    for (const QByteArray &event : response.Events) {
        out.WriteByte(1);
        out.WriteInt32(qint32(event.size()));
        out.WriteRaw(event.constData(), event.size());
    }
}

TROPollResponse ReadPollResponse(TROBinMessage &message)
{
    if (message.MessageType() != TROMessageType::PollResponse)
        throw EROStreamError(QStringLiteral("Stream read error: not a poll response"));
    TROBinSerializer &in = message.BodyReader();
    TROPollResponse response;
    const qint32 count = in.ReadInt32();
    response.Waiting = in.ReadInt32();
    // Each block takes at least five bytes: a count beyond that is damage.
    if (count < 0 || count > in.ReadRemaining() / 5 || response.Waiting < 0)
        throw EROStreamError(QStringLiteral("Stream read error: poll response with %1 messages").arg(count));
    for (qint32 i = 0; i < count; ++i) {
        if (in.ReadByte() == 0)
            continue;
        const qint32 size = in.ReadInt32();
        if (size < 0 || size > in.ReadRemaining())
            throw EROStreamError(QStringLiteral("Stream read error: event message of %1 bytes").arg(size));
        response.Events.append(QByteArray(in.ReadRaw(size), size));
    }
    return response;
}

void TROEventQueue::AddSession(const QUuid &session)
{
    QMutexLocker lock(&m_mutex);
    // A session already known keeps its events and position, and its LastPoll is not renewed.
    if (m_queues.contains(session))
        return;
    Queue queue;
    // Joining counts as a poll, so a new session does not look idle at once.
    queue.LastPoll = Clock::now();
    queue.Added = m_added++;
    // It hears only what is shared after it joined.
    queue.NextShared = m_firstShared + m_shared.size();
    m_queues.insert(session, std::move(queue));
}

void TROEventQueue::RemoveSession(const QUuid &session)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_queues.find(session);
    if (it == m_queues.end())
        return;
    // Settles the losses for a last log line. Events still within the limits are discarded with
    // the queue but not counted as dropped.
    it->Dropped += SharedDroppedFor(*it) + Overflow(WaitingFor(session, *it));
    LogDropped(session, *it);
    // The totals and m_ownOrder must forget this queue, or TrimToBytesInAll would later pick a
    // session that is gone.
    m_ownBytes -= it->OwnBytes;
    for (const auto &[order, event] : it->Own)
        m_ownOrder.erase({order, session});
    m_queues.erase(it);
}

bool TROEventQueue::HasSession(const QUuid &session) const
{
    QMutexLocker lock(&m_mutex);
    return m_queues.contains(session);
}

void TROEventQueue::SetMaxEventsPerSession(qsizetype max)
{
    QMutexLocker lock(&m_mutex);
    // Nothing is trimmed here: the new limit shows when the next event is stored or the waiting
    // events are next counted.
    m_maxEvents = std::max<qsizetype>(max, 1);
}

void TROEventQueue::SetMaxEventBytes(qsizetype perSession, qsizetype inAll)
{
    QMutexLocker lock(&m_mutex);
    m_maxBytes = std::max<qsizetype>(perSession, 1);
    m_maxBytesInAll = std::max<qsizetype>(inAll, 1);
}

// sessions is a comma-separated list of IDs: the recipients, or with excludeSessions the ones left
// out. An empty list therefore reaches nobody in the first case and every session in the second,
// the sender aside if excludeSender is set. Entries that are not valid IDs are skipped.
void TROEventQueue::StoreEventData(const QUuid &sender, const QByteArray &event, bool excludeSender,
                                   bool excludeSessions, const QString &sessions)
{
    QSet<QUuid> listed;
    for (const QString &id : sessions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QUuid uuid(id.trimmed());
        if (!uuid.isNull())
            listed.insert(uuid);
    }
    QMutexLocker lock(&m_mutex);
    if (m_queues.isEmpty())
        return;
    // The own queues and the shared list draw on one counter, so comparing two numbers tells which
    // event is older.
    const quint64 order = m_order++;
    if (excludeSessions) {
        if (excludeSender)
            listed.insert(sender);
        m_shared.push_back({order, event, std::move(listed)});
        m_sharedBytes += event.size();
        // A client that does not poll must not make the server grow.
        while (!m_shared.empty() && (qsizetype(m_shared.size()) > m_maxEvents || m_sharedBytes > m_maxBytes))
            DropOldestShared();
        TrimToBytesInAll();
        return;
    }
    for (const QUuid &session : std::as_const(listed)) {
        if (excludeSender && session == sender)
            continue;
        const auto it = m_queues.find(session);
        if (it == m_queues.end())
            continue;
        it->Own.emplace_back(order, event);
        it->OwnBytes += event.size();
        m_ownBytes += event.size();
        m_ownOrder.emplace(order, session);
        // With a byte limit of 100, an event of 150 bytes pushes out those before it and then
        // itself.
        while (qsizetype(it->Own.size()) > m_maxEvents || it->OwnBytes > m_maxBytes) {
            PopOwn(session, *it);
            ++it->Dropped;
        }
    }
    TrimToBytesInAll();
}

// Own must not be empty. Counting a drop is left to the caller, since Take also uses this for
// events it delivers.
void TROEventQueue::PopOwn(const QUuid &session, Queue &queue)
{
    const auto &[order, event] = queue.Own.front();
    queue.OwnBytes -= event.size();
    m_ownBytes -= event.size();
    m_ownOrder.erase({order, session});
    // Comes last, because order and event refer into the front element.
    queue.Own.pop_front();
}

// Drops the oldest event, own or shared, until the total fits. m_ownOrder is sorted, so its first
// entry is the oldest own event of all sessions. With a shared event numbered 7 and own ones
// numbered 5 and 9, they go in the order 5, 7, 9.
void TROEventQueue::TrimToBytesInAll()
{
    while (m_ownBytes + m_sharedBytes > m_maxBytesInAll && (!m_shared.empty() || !m_ownOrder.empty())) {
        if (m_ownOrder.empty() || (!m_shared.empty() && m_shared.front().Order < m_ownOrder.begin()->first)) {
            DropOldestShared();
            continue;
        }
        // A copy, because PopOwn erases the entry it is read from.
        const QUuid session = m_ownOrder.begin()->second;
        Queue &queue = m_queues[session];
        PopOwn(session, queue);
        ++queue.Dropped;
    }
}

// Shared events have running numbers that do not shift: number n sits at m_shared[n -
// m_firstShared]. The positions held by sessions thus stay valid when the front goes.
void TROEventQueue::DropOldestShared()
{
    const Shared &oldest = m_shared.front();
    // Those it was not for must not count it as dropped.
    for (const QUuid &session : oldest.Excluded) {
        const auto it = m_queues.find(session);
        if (it != m_queues.end() && it->NextShared <= m_firstShared)
            ++it->ExcludedDropped;
    }
    m_sharedBytes -= oldest.Event.size();
    m_shared.pop_front();
    ++m_firstShared;
}

// What lies between the session's position and the front was lost unread, less the events not
// meant for it: NextShared 4, m_firstShared 9 and 2 excluded give 9 - 4 - 2 = 3.
qint64 TROEventQueue::SharedDroppedFor(const Queue &queue) const
{
    if (queue.NextShared >= m_firstShared)
        return 0;
    return qint64(m_firstShared - queue.NextShared) - queue.ExcludedDropped;
}

// Merges both sources by order number, oldest first, and changes nothing. Index is a place in Own
// for an own event, but a running number for a shared one.
std::vector<TROEventQueue::Waiting> TROEventQueue::WaitingFor(const QUuid &session, const Queue &queue) const
{
    std::vector<Waiting> waiting;
    const quint64 end = m_firstShared + m_shared.size();
    quint64 shared = std::max(queue.NextShared, m_firstShared);
    // Run before each comparison with a shared event, so the merge sees only those this session
    // may get.
    const auto skipExcluded = [&] {
        while (shared < end && m_shared[shared - m_firstShared].Excluded.contains(session))
            ++shared;
    };
    skipExcluded();
    quint64 own = 0;
    while (own < queue.Own.size() || shared < end) {
        if (shared >= end || (own < queue.Own.size() && queue.Own[own].first < m_shared[shared - m_firstShared].Order)) {
            waiting.push_back({true, own, queue.Own[own].second.size()});
            ++own;
        } else {
            waiting.push_back({false, shared, m_shared[shared - m_firstShared].Event.size()});
            ++shared;
            skipExcluded();
        }
    }
    return waiting;
}

// Counts the oldest events to give up until the rest fits both limits. Own and shared events are
// trimmed separately when stored, so together they can exceed them: at a limit of 100, 80 own and
// 60 shared make 140, and 40 go.
qsizetype TROEventQueue::Overflow(const std::vector<Waiting> &waiting) const
{
    qsizetype bytes = 0;
    for (const Waiting &event : waiting)
        bytes += event.Bytes;
    qsizetype drop = 0;
    while (drop < qsizetype(waiting.size())
           && (qsizetype(waiting.size()) - drop > m_maxEvents || bytes > m_maxBytes))
        bytes -= waiting[drop++].Bytes;
    return drop;
}

TROPollResponse TROEventQueue::Take(const QUuid &session, qint32 max)
{
    TROPollResponse response;
    QMutexLocker lock(&m_mutex);
    auto it = m_queues.find(session);
    if (it == m_queues.end())
        return response;
    Queue &queue = *it;
    queue.LastPoll = Clock::now();
    // The loss has to be added before NextShared moves up and ExcludedDropped is cleared, as it is
    // computed from both.
    queue.Dropped += SharedDroppedFor(queue);
    queue.NextShared = std::max(queue.NextShared, m_firstShared);
    queue.ExcludedDropped = 0;
    const std::vector<Waiting> waiting = WaitingFor(session, queue);
    const qsizetype drop = Overflow(waiting);
    queue.Dropped += drop;
    // The poll response has no room for it: the count goes to the log.
    LogDropped(session, queue);
    // At least one event is handed out if one is left, even for a max of 0. With 140 waiting, 40
    // to drop and a max of 30, 30 are delivered and Waiting becomes 70.
    const qsizetype count = std::min<qsizetype>(qsizetype(waiting.size()) - drop, std::max(max, 1));
    // The first drop entries are removed without being delivered. Own events are listed in the
    // order they lie in Own, so its front is the event meant.
    for (qsizetype i = 0; i < drop + count; ++i) {
        const Waiting &event = waiting[i];
        if (event.Own) {
            if (i >= drop)
                response.Events.append(queue.Own.front().second);
            PopOwn(session, queue);
        } else {
            if (i >= drop)
                response.Events.append(m_shared[event.Index - m_firstShared].Event);
            // The shared event stays for the other sessions; only this one's position moves past
            // it.
            queue.NextShared = event.Index + 1;
        }
    }
    response.Waiting = qint32(qsizetype(waiting.size()) - drop - count);
    return response;
}

qint64 TROEventQueue::Dropped(const QUuid &session) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_queues.constFind(session);
    if (it == m_queues.constEnd())
        return 0;
    // Adds up what Take would settle now, but stores nothing, so asking does not change the count.
    return it->Dropped + SharedDroppedFor(*it) + Overflow(WaitingFor(session, *it));
}

QList<QUuid> TROEventQueue::SessionsIdleSince(Clock::time_point time) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<std::pair<quint64, QUuid>> idle;
    for (auto it = m_queues.constBegin(); it != m_queues.constEnd(); ++it)
        if (it->LastPoll < time)
            idle.emplace_back(it->Added, it.key());
    // Added comes first in each pair, so the sessions are listed in the order they joined.
    std::sort(idle.begin(), idle.end());
    QList<QUuid> sessions;
    for (const auto &[added, session] : idle)
        sessions.append(session);
    return sessions;
}

qsizetype TROEventQueue::BytesKept() const
{
    QMutexLocker lock(&m_mutex);
    return m_ownBytes + m_sharedBytes;
}

// Reports only what is new since the last line: with Dropped at 12 and DroppedLogged at 10 it
// names 2 events, 12 in all.
void TROEventQueue::LogDropped(const QUuid &session, Queue &queue)
{
    if (queue.Dropped == queue.DroppedLogged)
        return;
    qWarning("event queue: %lld events for client %s were dropped (%lld in all): it did not poll in time",
             qlonglong(queue.Dropped - queue.DroppedLogged), qPrintable(session.toString()),
             qlonglong(queue.Dropped));
    queue.DroppedLogged = queue.Dropped;
}

} // namespace korv
