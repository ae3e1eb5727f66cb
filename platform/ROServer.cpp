#include "ROServer.h"

#include "ROBinMessage.h"
#include "ROSOAPMessage.h"
#include "ROTransportErrors.h"

#include <optional>

namespace korv {

namespace {

std::unique_ptr<TROMessage> NewMessage(TROServer::ReplyKind kind)
{
    if (kind == TROServer::ReplyKind::SOAP)
        return std::make_unique<TROSOAPMessage>();
    return std::make_unique<TROBinMessage>();
}

thread_local QUuid t_currentClientID;

// Sets the current client id for the time of one operation.
class ClientIDScope {
public:
    explicit ClientIDScope(const QUuid &id) { t_currentClientID = id; }
    ~ClientIDScope() { t_currentClientID = QUuid(); }
    ClientIDScope(const ClientIDScope &) = delete;
    ClientIDScope &operator=(const ClientIDScope &) = delete;
};

} // namespace

QUuid TROServer::CurrentClientID()
{
    return t_currentClientID;
}

TROServer::TROServer(const TROServerLimits &limits)
    : m_limits(limits), m_largeRequests(qMax(1, limits.MaxLargeRequestsAtOnce))
{
}
TROServer::~TROServer() = default;

void TROServer::RegisterService(std::unique_ptr<TROInvoker> invoker)
{
    QMutexLocker lock(&m_mutex);
    m_byName.insert(invoker->InterfaceName().toLower(), invoker.get());
    m_services.push_back(std::move(invoker));
}

TROInvoker *TROServer::FindService(const QString &interfaceName) const
{
    return m_byName.value(interfaceName.toLower());
}

void TROServer::AddEnvelope(std::unique_ptr<TROMessageEnvelope> envelope)
{
    QMutexLocker lock(&m_mutex);
    m_envelopes.Add().SetEnvelope(envelope.get());
    m_ownedEnvelopes.push_back(std::move(envelope));
}

TROServer::Reply TROServer::ProcessRequest(const QByteArray &request)
{
    try {
        return Process(request);
    } catch (const std::exception &error) {
        // Not even a fault could be written in the request's kind.
        TROBinMessage fault;
        fault.WriteException(error);
        return {fault.WriteToStream(), ReplyKind::Binary, true};
    }
}

TROServer::Reply TROServer::Process(const QByteArray &request)
{
    // Opening and reading the request, like writing the reply, take no lock:
    // however long a large or hostile request takes to read, it holds up
    // only its own caller. Take the envelopes off, remembering them for the
    // reply.
    QByteArray stream = request;
    std::vector<TROMessageEnvelope *> opened;
    ReplyKind kind = ReplyKind::Binary;
    std::unique_ptr<TROMessage> in;
    // Reading a large request takes memory many times its size: only a few
    // are read at once.
    std::optional<QSemaphoreReleaser> largeTurn;
    if (request.size() >= m_limits.LargeRequestSize) {
        m_largeRequests.acquire();
        largeTurn.emplace(m_largeRequests);
    }
    try {
        while (TROMessageEnvelope::IsWrapped(stream)) {
            const QByteArray marker = TROMessageEnvelope::ReadMarker(stream);
            TROMessageEnvelope *envelope = m_envelopes.FindEnvelope(marker);
            if (!envelope)
                throw EROEnvelopeError(
                    QStringLiteral("Unknown envelope marker \"%1\"").arg(QString::fromLatin1(marker)));
            stream = envelope->Unwrap(stream);
            opened.push_back(envelope);
        }
        if (TROSOAPMessage::IsSOAPMessage(stream)) {
            kind = ReplyKind::SOAP;
            if (stream.size() > m_limits.MaxSOAPRequestSize)
                throw EROStreamError(QStringLiteral("A SOAP request of %1 bytes is larger than the limit of %2 bytes")
                                         .arg(stream.size())
                                         .arg(m_limits.MaxSOAPRequestSize));
        } else if (!TROBinHeader::IsBinMessage(stream))
            throw EROStreamError(opened.empty()
                                     ? QStringLiteral("The request is not a message")
                                     : QStringLiteral("The request envelope did not yield a message: "
                                                      "wrong envelope password or damaged data"));
        in = NewMessage(kind);
        in->ReadFromStream(stream);
    } catch (const std::exception &error) {
        std::unique_ptr<TROMessage> fault = NewMessage(kind);
        fault->WriteException(error);
        QByteArray reply = fault->WriteToStream();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            reply = (*it)->Wrap(reply);
        return {reply, kind, true};
    }
    largeTurn.reset();

    std::unique_ptr<TROMessage> out = NewMessage(kind);
    out->SetClientID(in->ClientID());
    bool fault = false;
    try {
        QMutexLocker lock(&m_mutex);
        auto *binary = dynamic_cast<TROBinMessage *>(in.get());
        if (binary && binary->MessageType() == TROMessageType::Poll) {
            const TROPollRequest poll = ReadPollRequest(*binary);
            WritePollResponse(static_cast<TROBinMessage &>(*out),
                              m_events.Take(poll.ClientID, poll.MaxMessages));
        } else {
            TROInvoker *service = FindService(in->InterfaceName());
            if (!service && kind == ReplyKind::SOAP && in->InterfaceName().isEmpty() && m_services.size() == 1)
                service = m_services.front().get();
            if (!service)
                throw EROException(QStringLiteral("Unknown interface \"%1\"").arg(in->InterfaceName()));
            ClientIDScope scope(in->ClientID());
            service->Invoke(*in, *out, nullptr);
        }
    } catch (const std::exception &error) {
        out = NewMessage(kind);
        out->SetClientID(in->ClientID());
        out->WriteException(error);
        fault = true;
    }
    QByteArray reply = out->WriteToStream();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        reply = (*it)->Wrap(reply);
    return {reply, kind, fault};
}

} // namespace korv
