#include "ROEventPolling.h"

#include "ROBinMessage.h"
#include "ROTransportErrors.h"

#include <QMutexLocker>

#include <algorithm>

namespace korv {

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
    if (m_queues.contains(session))
        return;
    Queue queue;
    queue.LastPoll = Clock::now();
    m_queues.insert(session, std::move(queue));
    m_order.append(session);
}

void TROEventQueue::RemoveSession(const QUuid &session)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_queues.find(session);
    if (it == m_queues.end())
        return;
    LogDropped(session, *it);
    m_queues.erase(it);
    m_order.removeOne(session);
}

bool TROEventQueue::HasSession(const QUuid &session) const
{
    QMutexLocker lock(&m_mutex);
    return m_queues.contains(session);
}

void TROEventQueue::SetMaxEventsPerSession(qsizetype max)
{
    QMutexLocker lock(&m_mutex);
    m_maxEvents = std::max<qsizetype>(max, 1);
}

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
    for (const QUuid &session : std::as_const(m_order)) {
        if (excludeSender && session == sender)
            continue;
        if (listed.contains(session) == excludeSessions)
            continue;
        Queue &queue = m_queues[session];
        queue.Events.push_back(event);
        // A client that does not poll must not make the server grow.
        for (; qsizetype(queue.Events.size()) > m_maxEvents; ++queue.Dropped)
            queue.Events.pop_front();
    }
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
    // The poll response has no room for it: the count goes to the log.
    LogDropped(session, queue);
    const qsizetype count = std::min<qsizetype>(qsizetype(queue.Events.size()), std::max(max, 1));
    for (qsizetype i = 0; i < count; ++i) {
        response.Events.append(std::move(queue.Events.front()));
        queue.Events.pop_front();
    }
    response.Waiting = qint32(queue.Events.size());
    return response;
}

qint64 TROEventQueue::Dropped(const QUuid &session) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_queues.constFind(session);
    return it == m_queues.constEnd() ? 0 : it->Dropped;
}

QList<QUuid> TROEventQueue::SessionsIdleSince(Clock::time_point time) const
{
    QMutexLocker lock(&m_mutex);
    QList<QUuid> idle;
    for (const QUuid &session : m_order)
        if (m_queues.constFind(session)->LastPoll < time)
            idle.append(session);
    return idle;
}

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
