#include "ChatSessionWatch.h"

#include "ChatLibrary_Intf.h"
#include "LingeringThreads.h"
#include "ROBinMessage.h"
#include "ROExceptions.h"
#include "ROTransportErrors.h"
#include "ROWinInetHTTPChannel.h"
#include "TransferFailure.h"

#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace korv::chat {

// A check is overdue after an interval, and never sooner than this: a
// short interval does not make a busy service one that does not answer.
constexpr int OverdueFloorMs = 2000;

// Lives on the watch's thread, and is deleted there.
class TChatSessionCheck : public QObject {
    Q_OBJECT
public:
    TChatSessionCheck(const QString &url, const QUuid &clientId, int interval)
        : m_url(url), m_clientId(clientId), m_interval(interval)
    {
    }

    void Start()
    {
        m_channel = std::make_unique<TROWinInetHTTPChannel>();
        m_channel->SetTargetURL(m_url);
        m_channel->Client().SetServiceName(QStringLiteral("the chat service"));
        m_channel->Client().SetConnectTimeoutSeconds(WatchConnectTimeout);
        m_channel->Client().SetStallTimeoutSeconds(WatchCallTimeout);
        m_channel->Client().SetCallTimeoutSeconds(WatchCallTimeout);
        m_message = std::make_unique<TROBinMessage>();
        m_message->SetUseCompression(false);
        m_message->SetClientID(m_clientId);
        m_service = std::make_unique<TChatService_Proxy>(*m_message, *m_channel);
        auto *timer = new QTimer(this);
        timer->setInterval(m_interval);
        connect(timer, &QTimer::timeout, this, &TChatSessionCheck::Check);
        timer->start();
    }

signals:
    void Asking();
    void Checked(korv::chat::TChatSessionWatch::Finding finding, const QString &message);

private:
    void Check()
    {
        using Finding = TChatSessionWatch::Finding;
        emit Asking();
        Finding finding = Finding::Known;
        QString message;
        try {
            m_service->GetLoggedUsers();
        } catch (const EROSessionNotFound &error) {
            finding = Finding::Unknown;
            message = error.Message();
        } catch (const EROTransportError &error) {
            finding = Finding::NoAnswer;
            message = error.Message();
        } catch (const EROException &) {
            // Any other fault is an answer from a service that still
            // takes the session's calls.
        } catch (const std::exception &error) {
            finding = Finding::NoAnswer;
            message = QString::fromUtf8(error.what());
        }
        m_message->FreeStream();
        emit Checked(finding, message);
    }

    QString m_url;
    QUuid m_clientId;
    int m_interval;
    std::unique_ptr<TROWinInetHTTPChannel> m_channel;
    std::unique_ptr<TROBinMessage> m_message;
    std::unique_ptr<TChatService_Proxy> m_service;
};

TChatSessionWatch::TChatSessionWatch(QObject *parent) : QObject(parent), m_overdue(new QTimer(this))
{
    m_overdue->setSingleShot(true);
}

TChatSessionWatch::~TChatSessionWatch()
{
    Stop();
}

void TChatSessionWatch::Start(const QString &url, const QUuid &clientId)
{
    Stop();
    const quint64 generation = ++m_generation;
    m_thread = new QThread(this);
    auto *check = new TChatSessionCheck(url, clientId, m_interval);
    check->moveToThread(m_thread);
    connect(m_thread, &QThread::started, check, &TChatSessionCheck::Start);
    connect(m_thread, &QThread::finished, check, &QObject::deleteLater);
    // What a stopped watch found is not told.
    connect(
        check, &TChatSessionCheck::Checked, this,
        [this, generation](Finding finding, const QString &message) {
            if (generation != m_generation || !m_thread)
                return;
            m_overdue->stop();
            emit Checked(finding, message);
        },
        Qt::QueuedConnection);
    // A check that has not come back within an interval is told as no
    // answer then, while it still waits out its time-out.
    const QString address = TTransferPeer::AddressOf(QUrl(url));
    connect(
        check, &TChatSessionCheck::Asking, this,
        [this, generation] {
            if (generation == m_generation && m_thread && !m_overdue->isActive())
                m_overdue->start(std::max(m_interval, OverdueFloorMs));
        },
        Qt::QueuedConnection);
    m_overdue->disconnect();
    connect(m_overdue, &QTimer::timeout, this, [this, generation, address] {
        if (generation == m_generation && m_thread)
            emit Checked(Finding::NoAnswer, QStringLiteral("The chat service at %1 does not answer: it has not answered "
                                                           "for %2 seconds.")
                                                .arg(address)
                                                .arg(std::max(m_interval, OverdueFloorMs) / 1000.0, 0, 'g', 3));
    });
    m_thread->start();
}

void TChatSessionWatch::Stop()
{
    if (!m_thread)
        return;
    ++m_generation;
    m_overdue->stop();
    // A check may wait on a service that does not answer: the thread is
    // not waited for here.
    LetThreadFinish(m_thread);
    m_thread = nullptr;
}

} // namespace korv::chat

#include "ChatSessionWatch.moc"
