#include "ROServer.h"

#include "ROBinMessage.h"
#include "ROSOAPMessage.h"
#include "ROTransportErrors.h"
#include "ROZlib.h"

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

// What reading a SOAP message takes beyond its tree, in multiples of its
// size: the stream, its decoded text and the XML reader's copy.
constexpr qsizetype SOAPTextCost = 4;
// A SOAP message's reading in all, tree included: an element of a few
// bytes (an array of small numbers) costs some 13 times them.
constexpr qsizetype SOAPReadingCost = 24;
// A binary message, inflated, and its values (text read as UTF-16).
constexpr qsizetype BinaryReadingCost = 4;
// Counted for the smallest requests, whatever their size.
constexpr qsizetype LeastReadingCost = 64 * 1024;
// What envelopes add to a message they wrap.
constexpr qsizetype EnvelopeRoom = 64 * 1024;

[[noreturn]] void ThrowTooLarge(const QString &what, qsizetype size, qsizetype limit)
{
    throw EROStreamError(QStringLiteral("%1 of %2 bytes is larger than the limit of %3 bytes").arg(what).arg(size).arg(limit));
}

// Sets the current client id for the time of one operation.
class ClientIDScope {
public:
    explicit ClientIDScope(const QUuid &id) { t_currentClientID = id; }
    ~ClientIDScope() { t_currentClientID = QUuid(); }
    ClientIDScope(const ClientIDScope &) = delete;
    ClientIDScope &operator=(const ClientIDScope &) = delete;
};

} // namespace

// The memory a request being read is counted to take, from the moment it
// is let in until it is answered. Each size class lets its requests in in
// the order they came, so that a large request is never overtaken by later
// ones however many keep coming.
class TROServer::TReading {
public:
    TReading(TROServer &server, qsizetype cost) : m_server(server)
    {
        const qsizetype whole = qMax<qsizetype>(1, server.m_limits.ReadingMemory);
        // Large requests leave a quarter of the memory to small ones.
        const qsizetype room = whole - whole / 4;
        m_large = cost > whole / 256;
        m_cost = qMin(cost, m_large ? room : whole);
        TReadingQueue &queue = m_large ? server.m_largeReading : server.m_smallReading;
        std::unique_lock lock(server.m_readingMutex);
        const quint64 place = queue.Next++;
        server.m_readingDone.wait(lock, [&] { return place == queue.Admitted && Fits(whole, room); });
        ++queue.Admitted;
        queue.Reading += m_cost;
        server.m_reading += m_cost;
        // The next in the queue may fit too.
        server.m_readingDone.notify_all();
    }
    ~TReading()
    {
        std::lock_guard lock(m_server.m_readingMutex);
        (m_large ? m_server.m_largeReading : m_server.m_smallReading).Reading -= m_cost;
        m_server.m_reading -= m_cost;
        m_server.m_readingDone.notify_all();
    }
    TReading(const TReading &) = delete;
    TReading &operator=(const TReading &) = delete;

    // What the request is counted at: its cost, or the part a large one is
    // capped at.
    qsizetype Counted() const { return m_cost; }

private:
    bool Fits(qsizetype whole, qsizetype room) const
    {
        const TROServer &server = m_server;
        if (server.m_reading + m_cost > whole)
            return false;
        if (m_large)
            return server.m_largeReading.Reading + m_cost <= room;
        // While a large request waits, small ones keep to the quarter it
        // cannot take, so that they never hold it back.
        const bool largeWaiting = server.m_largeReading.Next != server.m_largeReading.Admitted;
        return !largeWaiting || server.m_smallReading.Reading + m_cost <= whole - room;
    }

    TROServer &m_server;
    qsizetype m_cost = 0;
    bool m_large = false;
};

qsizetype TROServer::ReadingCost(qsizetype messageSize, bool soap)
{
    const qsizetype factor = soap ? SOAPReadingCost : BinaryReadingCost;
    return qMax(LeastReadingCost, messageSize * factor);
}

qsizetype TROServer::MaxRequestStreamSize() const
{
    return m_limits.MaxRequestSize + EnvelopeRoom;
}

qsizetype TROServer::ReadingNow() const
{
    std::lock_guard lock(m_readingMutex);
    return m_reading;
}

qsizetype TROServer::ReadingWaiting() const
{
    std::lock_guard lock(m_readingMutex);
    const auto waiting = [](const TReadingQueue &queue) { return qsizetype(queue.Next - queue.Admitted); };
    return waiting(m_smallReading) + waiting(m_largeReading);
}

QUuid TROServer::CurrentClientID()
{
    return t_currentClientID;
}

TROServer::TROServer(const TROServerLimits &limits) : m_limits(limits) {}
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
    // Reading takes memory many times the message: the request waits until
    // its part fits among the requests being read, and holds it until it is
    // answered (its message and what was read from it live as long).
    std::optional<TReading> reading;
    std::unique_ptr<TROMessage> in;
    try {
        const qsizetype limit = m_limits.MaxRequestSize;
        if (request.size() > MaxRequestStreamSize())
            ThrowTooLarge(QStringLiteral("A request"), request.size(), MaxRequestStreamSize());
        while (TROMessageEnvelope::IsWrapped(stream)) {
            const QByteArray marker = TROMessageEnvelope::ReadMarker(stream);
            TROMessageEnvelope *envelope = m_envelopes.FindEnvelope(marker);
            if (!envelope)
                throw EROEnvelopeError(
                    QStringLiteral("Unknown envelope marker \"%1\"").arg(QString::fromLatin1(marker)));
            stream = envelope->Unwrap(stream);
            opened.push_back(envelope);
        }
        qsizetype messageSize = stream.size();
        if (TROSOAPMessage::IsSOAPMessage(stream)) {
            kind = ReplyKind::SOAP;
            if (messageSize > limit)
                ThrowTooLarge(QStringLiteral("A SOAP request"), messageSize, limit);
        } else if (TROBinHeader::IsBinMessage(stream)) {
            if (messageSize > limit)
                ThrowTooLarge(QStringLiteral("A request"), messageSize, limit);
            // Counted before it may take the memory it inflates to.
            if (TROBinHeader::Read(stream).Options & TROBinHeader::CompressedFlag)
                messageSize = TROBinHeader::Size +
                              ZlibInflatedSize(QByteArrayView(stream).sliced(TROBinHeader::Size),
                                               limit - TROBinHeader::Size);
        } else {
            throw EROStreamError(opened.empty()
                                     ? QStringLiteral("The request is not a message")
                                     : QStringLiteral("The request envelope did not yield a message: "
                                                      "wrong envelope password or damaged data"));
        }
        const qsizetype cost = ReadingCost(messageSize, kind == ReplyKind::SOAP);
        reading.emplace(*this, cost);
        in = NewMessage(kind);
        if (auto *soap = dynamic_cast<TROSOAPMessage *>(in.get())) {
            // The tree's share of what the request is counted at: of its
            // cost, or of the part it is capped at.
            TROSOAPReadLimits limits = soap->ReadLimits();
            const qsizetype treeShare = cost - SOAPTextCost * messageSize;
            limits.MaxTreeBytes = qMin(limits.MaxTreeBytes, reading->Counted() * treeShare / cost);
            soap->SetReadLimits(limits);
        } else {
            static_cast<TROBinMessage &>(*in).SetMaxDecompressedSize(limit - TROBinHeader::Size);
        }
        in->ReadFromStream(stream);
    } catch (const std::exception &error) {
        in.reset();
        std::unique_ptr<TROMessage> fault = NewMessage(kind);
        fault->WriteException(error);
        QByteArray reply = fault->WriteToStream();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            reply = (*it)->Wrap(reply);
        return {reply, kind, true};
    }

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
