#include "ROEventReceiver.h"

#include "LingeringThreads.h"
#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROWinInetHTTPChannel.h"
#include "ROZlib.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace korv {

// An event as the poller hands it on: read there when its sink had an
// invoker at activation, else the message as it came.
struct TROPolledEvent {
    QString Sink;
    std::shared_ptr<TROReadEvent> Event;
    QByteArray Message;
    QString Error;  // why it could not be read
};

// Lives on the receiver's thread, and is deleted there: polls, and passes
// each event on.
class TROEventPoller : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString Url;
        QUuid ClientID;
        int Interval = 0;
        quint64 Generation = 0;
        qsizetype MaxReplySize = DefaultMaxPollReplySize;
        std::shared_ptr<std::atomic<int>> Undelivered;
        // By case-folded sink name.
        QHash<QString, TROEventInvokerFactory> Invokers;
    };

    explicit TROEventPoller(Settings settings) : m_settings(std::move(settings)) {}

    void Start()
    {
        m_channel = std::make_unique<TROWinInetHTTPChannel>();
        m_channel->SetTargetURL(m_settings.Url);
        // A poll must not hold up a deactivation for long.
        m_channel->Client().SetConnectTimeoutSeconds(10);
        m_channel->Client().SetStallTimeoutSeconds(15);
        m_channel->Client().SetCallTimeoutSeconds(30);
        m_channel->Client().SetMaxReplySize(m_settings.MaxReplySize);
        m_message = std::make_unique<TROBinMessage>();
        // A reply that inflates is bounded like one that does not.
        m_message->SetMaxDecompressedSize(m_settings.MaxReplySize);
        m_timer = new QTimer(this);
        m_timer->setInterval(m_settings.Interval);
        connect(m_timer, &QTimer::timeout, this, &TROEventPoller::Poll);
        m_timer->start();
        Poll();
    }

signals:
    void EventArrived(quint64 generation, std::shared_ptr<const korv::TROPolledEvent> event);
    void Failed(const QString &message);

private:
    // What one poll has handed on so far.
    struct Taken {
        int Events = 0;
        qsizetype Bytes = 0;
    };

    void Poll()
    {
        // The last poll's events are still on their way to the handlers.
        if (m_settings.Undelivered->load() > 0)
            return;
        Taken taken;
        // What the last poll took past its bytes goes first.
        while (!m_held.isEmpty()) {
            if (!PassOn(m_held.front(), taken))
                return;
            m_held.removeFirst();
        }
        // Take what waits, a batch at a time, up to the bounds of one poll.
        while (taken.Events < MaxEventsPerPoll && !QThread::currentThread()->isInterruptionRequested()) {
            const int asked = std::min(DefaultPollMaxMessages, MaxEventsPerPoll - taken.Events);
            TROPollResponse response;
            try {
                WritePollRequest(*m_message, {asked, m_settings.ClientID});
                m_channel->Dispatch(*m_message);
                response = ReadPollResponse(*m_message);
                m_message->FreeStream();
            } catch (const std::exception &error) {
                m_message->FreeStream();
                const auto *korvError = dynamic_cast<const Exception *>(&error);
                emit Failed(korvError ? korvError->Message() : QString::fromUtf8(error.what()));
                return;
            }
            if (response.Events.size() > asked) {
                qWarning("event poll: %s answered %lld events where %d were asked for; the other %lld are dropped",
                         qPrintable(m_settings.Url), qlonglong(response.Events.size()), asked,
                         qlonglong(response.Events.size() - asked));
                response.Events.resize(asked);
            }
            for (qsizetype i = 0; i < response.Events.size(); ++i) {
                if (!PassOn(response.Events[i], taken)) {
                    m_held = response.Events.sliced(i);
                    return;
                }
            }
            if (response.Waiting <= 0 || response.Events.isEmpty())
                return;
        }
    }

    // Hands an event on unless it would take the poll past its bytes (the
    // poll's first event always goes). A compressed event counts, and goes
    // on, inflated: a few bytes on the wire may stand for many.
    bool PassOn(const QByteArray &event, Taken &taken)
    {
        QByteArray passed = event;
        try {
            TROBinHeader header = TROBinHeader::Read(event);
            if (header.Options & TROBinHeader::CompressedFlag) {
                const QByteArray body =
                    ZlibDecompress(QByteArrayView(event).sliced(TROBinHeader::Size), m_settings.MaxReplySize);
                header.Options &= ~TROBinHeader::CompressedFlag;
                passed = QByteArray(TROBinHeader::Size, Qt::Uninitialized);
                header.WriteTo(passed.data());
                passed += body;
            }
        } catch (const Exception &) {
            // Passed on as it came: reading it reports the fault.
        }
        if (taken.Bytes > 0 && taken.Bytes + passed.size() > MaxBytesPerPoll)
            return false;
        ++taken.Events;
        taken.Bytes += passed.size();
        m_settings.Undelivered->fetch_add(1);
        emit EventArrived(m_settings.Generation, Read(passed));
        return true;
    }

    std::shared_ptr<const TROPolledEvent> Read(const QByteArray &event) const
    {
        auto polled = std::make_shared<TROPolledEvent>();
        try {
            TROBinMessage message;
            message.SetMaxDecompressedSize(m_settings.MaxReplySize);
            message.ReadFromStream(event);
            if (message.MessageType() != TROMessageType::Event)
                throw EROStreamError(QStringLiteral("Stream read error: a polled message is no event"));
            polled->Sink = message.InterfaceName();
            if (const TROEventInvokerFactory create = m_settings.Invokers.value(polled->Sink.toCaseFolded()))
                polled->Event = create()->Read(message);
            else
                polled->Message = event;
        } catch (const Exception &error) {
            polled->Error = error.Message();
        } catch (const std::exception &error) {
            polled->Error = QString::fromUtf8(error.what());
        }
        return polled;
    }

    Settings m_settings;
    std::unique_ptr<TROWinInetHTTPChannel> m_channel;
    std::unique_ptr<TROBinMessage> m_message;
    QTimer *m_timer = nullptr;
    // Events taken from the server that wait for the next poll.
    QList<QByteArray> m_held;
};

TROEventReceiver::TROEventReceiver(QObject *parent) : QObject(parent) {}

TROEventReceiver::~TROEventReceiver()
{
    Deactivate();
}

void TROEventReceiver::RegisterEventHandlers(const QStringList &sinkNames, IROEventSink *handler)
{
    for (const QString &name : sinkNames)
        m_handlers.insert(name.toCaseFolded(), handler);
}

void TROEventReceiver::UnregisterEventHandlers(const QStringList &sinkNames, IROEventSink *handler)
{
    for (const QString &name : sinkNames) {
        const QString key = name.toCaseFolded();
        if (m_handlers.value(key) == handler)
            m_handlers.remove(key);
    }
}

void TROEventReceiver::Activate()
{
    if (m_thread)
        return;
    const quint64 generation = ++m_generation;
    // Events polled and not yet delivered: the poller waits for them before
    // it polls again.
    const auto undelivered = std::make_shared<std::atomic<int>>(0);
    m_thread = new QThread(this);
    QHash<QString, TROEventInvokerFactory> invokers;
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        if (const TROEventInvokerFactory create = FindEventInvoker(it.key()))
            invokers.insert(it.key(), create);
    }
    qRegisterMetaType<std::shared_ptr<const TROPolledEvent>>();
    m_poller = new TROEventPoller(
        {m_targetURL, m_clientID, m_interval, generation, m_maxReplySize, undelivered, std::move(invokers)});
    m_poller->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_poller, &TROEventPoller::Start);
    // The poller and its timer end on the thread they ran on: the thread
    // deletes them as it finishes.
    connect(m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
    connect(
        m_poller, &TROEventPoller::EventArrived, this,
        [this, undelivered](quint64 generation, const std::shared_ptr<const TROPolledEvent> &event) {
            m_pending.push_back({generation, event, undelivered});
            ScheduleDelivery();
        },
        Qt::QueuedConnection);
    connect(m_poller, &TROEventPoller::Failed, this, &TROEventReceiver::PollFailed, Qt::QueuedConnection);
    m_thread->start();
}

void TROEventReceiver::Deactivate()
{
    if (!m_thread)
        return;
    ++m_generation;
    m_pending.clear();
    // A poll may wait on a service that does not answer: the thread is not
    // waited for here, on the window's thread. Its poll gives up at the
    // interruption, and what it still hands on belongs to an old generation.
    m_poller->disconnect(this);
    m_poller = nullptr;
    LetThreadFinish(m_thread);
    m_thread = nullptr;
}

void TROEventReceiver::ScheduleDelivery()
{
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QTimer::singleShot(0, this, &TROEventReceiver::DeliverSlice);
}

void TROEventReceiver::DeliverSlice()
{
    m_deliveryScheduled = false;
    QElapsedTimer slice;
    slice.start();
    while (!m_pending.empty()) {
        if (slice.elapsed() >= DeliverySliceMilliseconds) {
            ScheduleDelivery();
            return;
        }
        Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        // A handler that waits in a dialog runs the event loop: the events
        // behind its own go on from there, and the count goes off before it
        // runs, so that the polls behind it go on too.
        if (!m_pending.empty())
            ScheduleDelivery();
        next.Undelivered->fetch_sub(1);
        Deliver(next.Generation, *next.Event);
    }
}

void TROEventReceiver::Deliver(quint64 generation, const TROPolledEvent &event)
{
    if (generation != m_generation)
        return;
    if (!event.Message.isEmpty()) {
        ReadAndDeliver(event.Message);
        return;
    }
    // A message that was no event is told whatever its sink.
    IROEventSink *handler = event.Sink.isEmpty() ? nullptr : m_handlers.value(event.Sink.toCaseFolded());
    if (!event.Error.isEmpty()) {
        if (event.Sink.isEmpty() || handler)
            emit EventFailed(event.Error);
        return;
    }
    if (!handler)
        return;
    try {
        event.Event->Call(*handler);
    } catch (const Exception &error) {
        emit EventFailed(error.Message());
    } catch (const std::exception &error) {
        emit EventFailed(QString::fromUtf8(error.what()));
    }
}

// An event of a sink that had no handler when the polls began.
void TROEventReceiver::ReadAndDeliver(const QByteArray &event)
{
    try {
        TROBinMessage message;
        message.SetMaxDecompressedSize(m_maxReplySize);
        message.ReadFromStream(event);
        IROEventSink *handler = m_handlers.value(message.InterfaceName().toCaseFolded());
        TROEventInvokerFactory create = FindEventInvoker(message.InterfaceName());
        if (!handler || !create)
            return;
        create()->Invoke(message, *handler);
    } catch (const Exception &error) {
        emit EventFailed(error.Message());
    } catch (const std::exception &error) {
        emit EventFailed(QString::fromUtf8(error.what()));
    }
}

} // namespace korv

#include "ROEventReceiver.moc"
