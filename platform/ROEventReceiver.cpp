#include "ROEventReceiver.h"

#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROWinInetHTTPChannel.h"

#include <QThread>
#include <QTimer>

namespace korv {

// Lives on the receiver's thread: polls, and passes each event on.
class TROEventPoller : public QObject {
    Q_OBJECT
public:
    TROEventPoller(const QString &url, const QUuid &clientID, int interval, quint64 generation)
        : m_url(url), m_clientID(clientID), m_interval(interval), m_generation(generation)
    {
    }

    void Start()
    {
        m_channel = std::make_unique<TROWinInetHTTPChannel>();
        m_channel->SetTargetURL(m_url);
        // A poll must not hold up a deactivation for long.
        m_channel->Client().SetConnectTimeoutSeconds(10);
        m_channel->Client().SetStallTimeoutSeconds(15);
        m_channel->Client().SetCallTimeoutSeconds(30);
        m_message = std::make_unique<TROBinMessage>();
        m_timer = new QTimer(this);
        m_timer->setInterval(m_interval);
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
        // Take what waits at once, a batch at a time.
        for (int batch = 0; batch < 100 && !QThread::currentThread()->isInterruptionRequested(); ++batch) {
            TROPollResponse response;
            try {
                WritePollRequest(*m_message, {DefaultPollMaxMessages, m_clientID});
                m_channel->Dispatch(*m_message);
                response = ReadPollResponse(*m_message);
                m_message->FreeStream();
            } catch (const std::exception &error) {
                m_message->FreeStream();
                const auto *korvError = dynamic_cast<const Exception *>(&error);
                emit Failed(korvError ? korvError->Message() : QString::fromUtf8(error.what()));
                return;
            }
            for (const QByteArray &event : std::as_const(response.Events))
                emit EventArrived(m_generation, event);
            if (response.Waiting <= 0)
                return;
        }
    }

    QString m_url;
    QUuid m_clientID;
    int m_interval;
    quint64 m_generation;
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
    m_thread = new QThread(this);
    m_poller = new TROEventPoller(m_targetURL, m_clientID, m_interval, generation);
    m_poller->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_poller, &TROEventPoller::Start);
    connect(m_poller, &TROEventPoller::EventArrived, this, &TROEventReceiver::Deliver, Qt::QueuedConnection);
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
    delete m_poller;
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
