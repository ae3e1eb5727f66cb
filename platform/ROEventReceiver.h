#pragma once

// The client side of event polling: while active, polls the server for the
// client id's events every Interval milliseconds, on a thread and an HTTP
// channel of its own (binary messages, no envelope), and hands each event to
// the thread the receiver lives on (the user-interface thread), in the order
// the server queued them. There the generated invoker of the event's sink
// reads it and calls the handler registered for that sink.
//
// What a poll takes is bounded, so that a server flooding events cannot make
// the client grow: at most MaxEventsPerPoll events and MaxBytesPerPoll bytes
// a poll, counted inflated (the rest waits for the next; a reply with more
// events than asked for loses the extra ones), no reply or event past
// MaxReplySize (whole or inflated), and no new poll while the events of the
// last one are still on their way to the handlers. The handlers get a poll's
// events in slices of DeliverySliceMilliseconds, with the event loop turning
// between them, so that a flood does not freeze the window. The events of
// the sinks with a handler at activation are read on the polling thread,
// so that a large one costs the handlers' thread only the call.

#include "ROEvents.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <deque>
#include <memory>

class QThread;

namespace korv {

class TROEventPoller;
struct TROPolledEvent;

// The most events one poll takes, over its batches.
inline constexpr int MaxEventsPerPoll = 200;
// The most bytes of events (inflated) one poll takes, unless its first event
// alone has more.
inline constexpr qsizetype MaxBytesPerPoll = qsizetype(16) * 1024 * 1024;
// How long the handlers run before the event loop gets a turn.
inline constexpr int DeliverySliceMilliseconds = 25;
// The largest reply to one poll request.
inline constexpr qsizetype DefaultMaxPollReplySize = qsizetype(16) * 1024 * 1024;

class TROEventReceiver : public QObject {
    Q_OBJECT
public:
    explicit TROEventReceiver(QObject *parent = nullptr);
    ~TROEventReceiver() override;

    // Take effect at the next activation.
    QString TargetURL() const { return m_targetURL; }
    void SetTargetURL(const QString &url) { m_targetURL = url; }
    QUuid ClientID() const { return m_clientID; }
    void SetClientID(const QUuid &id) { m_clientID = id; }
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds) { m_interval = milliseconds; }
    qsizetype MaxReplySize() const { return m_maxReplySize; }
    void SetMaxReplySize(qsizetype bytes) { m_maxReplySize = bytes; }

    // The handler of events of these sinks (by sink name, without regard to
    // case); not owned. Events of a sink without a handler are dropped.
    void RegisterEventHandlers(const QStringList &sinkNames, IROEventSink *handler);
    void UnregisterEventHandlers(const QStringList &sinkNames, IROEventSink *handler);

    // Activation starts the polls (the first at once); deactivation stops
    // them and drops events polled but not yet delivered. It does not wait
    // for a poll under way, which gives up on its own (LingeringThreads.h).
    void Activate();
    void Deactivate();
    bool Active() const { return m_thread != nullptr; }

signals:
    // A poll failed (the receiver keeps polling).
    void PollFailed(const QString &message);
    // An event could not be read or its handler raised.
    void EventFailed(const QString &message);

private:
    struct Pending {
        quint64 Generation = 0;
        std::shared_ptr<const TROPolledEvent> Event;
        std::shared_ptr<std::atomic<int>> Undelivered;
    };
    void ScheduleDelivery();
    void DeliverSlice();
    void Deliver(quint64 generation, const TROPolledEvent &event);
    void ReadAndDeliver(const QByteArray &event);

    QString m_targetURL;
    QUuid m_clientID;
    int m_interval = 2000;
    qsizetype m_maxReplySize = DefaultMaxPollReplySize;
    QHash<QString, IROEventSink *> m_handlers;  // by case-folded sink name
    quint64 m_generation = 0;
    // Arrived, not yet handed to the handlers, oldest first.
    std::deque<Pending> m_pending;
    bool m_deliveryScheduled = false;
    QThread *m_thread = nullptr;
    TROEventPoller *m_poller = nullptr;  // deleted on its thread
};

} // namespace korv
