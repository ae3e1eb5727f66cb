#include "ROEventReceiver.h"

#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROWinInetHTTPChannel.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace korv {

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
    void EventArrived(quint64 generation, const QByteArray &event);
    void Failed(const QString &message);

private:
    void Poll()
    {
        // The last poll's events are still on their way to the handlers.
        if (m_settings.Undelivered->load() > 0)
            return;
        // Take what waits, a batch at a time, up to the bounds of one poll.
        int taken = 0;
        qsizetype bytes = 0;
        while (taken < MaxEventsPerPoll && bytes < MaxBytesPerPoll
               && !QThread::currentThread()->isInterruptionRequested()) {
            TROPollResponse response;
            try {
                WritePollRequest(*m_message, {std::min(DefaultPollMaxMessages, MaxEventsPerPoll - taken), m_settings.ClientID});
                m_channel->Dispatch(*m_message);
                response = ReadPollResponse(*m_message);
                m_message->FreeStream();
            } catch (const std::exception &error) {
                m_message->FreeStream();
                const auto *korvError = dynamic_cast<const Exception *>(&error);
                emit Failed(korvError ? korvError->Message() : QString::fromUtf8(error.what()));
                return;
            }
            for (const QByteArray &event : std::as_const(response.Events)) {
                m_settings.Undelivered->fetch_add(1);
                emit EventArrived(m_settings.Generation, event);
                bytes += event.size();
            }
            taken += int(response.Events.size());
            if (response.Waiting <= 0 || response.Events.isEmpty())
                return;
        }
    }

    Settings m_settings;
    std::unique_ptr<TROWinInetHTTPChannel> m_channel;
    std::unique_ptr<TROBinMessage> m_message;
    QTimer *m_timer = nullptr;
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
    m_poller = new TROEventPoller(
        {m_targetURL, m_clientID, m_interval, generation, m_maxReplySize, undelivered});
    m_poller->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_poller, &TROEventPoller::Start);
    // The poller and its timer end on the thread they ran on: the thread
    // deletes them as it finishes.
    connect(m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
    // Counted off before the handler runs: a handler that waits in a dialog
    // must not stop the polls behind it.
    connect(
        m_poller, &TROEventPoller::EventArrived, this,
        [this, undelivered](quint64 generation, const QByteArray &event) {
            undelivered->fetch_sub(1);
            Deliver(generation, event);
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
    m_thread->requestInterruption();
    m_thread->quit();
    m_thread->wait();
    m_poller = nullptr;
    delete m_thread;
    m_thread = nullptr;
}

void TROEventReceiver::Deliver(quint64 generation, const QByteArray &event)
{
    if (generation != m_generation)
        return;
    try {
        TROBinMessage message;
        message.SetMaxDecompressedSize(m_maxReplySize);
        message.ReadFromStream(event);
        if (message.MessageType() != TROMessageType::Event)
            throw EROStreamError(QStringLiteral("Stream read error: a polled message is no event"));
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
