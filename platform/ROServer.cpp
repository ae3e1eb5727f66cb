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
// is let in until it is answered (TTicket). Each size class lets its
// requests in in the order they came, so that a large request is never
// overtaken by later ones however many keep coming.
TROServer::TPending::~TPending()
{
    m_server.Release(Ticket);
}

bool TROServer::Fits(const TTicket &ticket) const
{
    const qsizetype whole = qMax<qsizetype>(1, m_limits.ReadingMemory);
    // Large requests leave a quarter of the memory to small ones.
    const qsizetype room = whole - whole / 4;
    if (m_reading + ticket.Cost > whole)
        return false;
    if (ticket.Large)
        return m_largeReading.Reading + ticket.Cost <= room;
    // While a large request waits, small ones keep to the quarter it cannot
    // take, so that they never hold it back.
    return m_largeReading.Waiting.empty() || m_smallReading.Reading + ticket.Cost <= whole - room;
}

std::vector<std::function<void()>> TROServer::AdmitWaiting()
{
    std::vector<std::function<void()>> calls;
    for (bool progress = true; progress;) {
        progress = false;
        for (TReadingQueue *queue : {&m_largeReading, &m_smallReading}) {
            if (queue->Waiting.empty() || !Fits(*queue->Waiting.front()))
                continue;
            TTicket &ticket = *queue->Waiting.front();
            queue->Waiting.pop_front();
            ticket.Admitted = true;
            queue->Reading += ticket.Cost;
            m_reading += ticket.Cost;
            if (ticket.OnAdmitted)
                calls.push_back(std::move(ticket.OnAdmitted));
            progress = true;
        }
    }
    return calls;
}

void TROServer::SetCost(TTicket &ticket, qsizetype cost) const
{
    const qsizetype whole = qMax<qsizetype>(1, m_limits.ReadingMemory);
    ticket.Large = cost > whole / 256;
    ticket.Cost = qMin(cost, ticket.Large ? whole - whole / 4 : whole);
}

void TROServer::Recount(TTicket &ticket, qsizetype cost)
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_readingMutex);
        TReadingQueue &queue = ticket.Large ? m_largeReading : m_smallReading;
        queue.Reading -= ticket.Cost;
        m_reading -= ticket.Cost;
        SetCost(ticket, cost);
        TReadingQueue &now = ticket.Large ? m_largeReading : m_smallReading;
        now.Reading += ticket.Cost;
        m_reading += ticket.Cost;
        calls = AdmitWaiting();
    }
    for (const auto &call : calls)
        call();
}

void TROServer::Release(TTicket &ticket)
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_readingMutex);
        TReadingQueue &queue = ticket.Large ? m_largeReading : m_smallReading;
        if (ticket.Admitted) {
            queue.Reading -= ticket.Cost;
            m_reading -= ticket.Cost;
        } else if (ticket.Queued) {
            std::erase(queue.Waiting, &ticket);
        } else {
            return;
        }
        ticket.Admitted = ticket.Queued = false;
        calls = AdmitWaiting();
    }
    for (const auto &call : calls)
        call();
}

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
    return qsizetype(m_smallReading.Waiting.size() + m_largeReading.Waiting.size());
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
    const std::unique_ptr<TPending> pending = Open(request);
    std::mutex mutex;
    std::condition_variable admitted;
    bool in = false;
    if (!Queue(*pending, [&] {
            std::lock_guard lock(mutex);
            in = true;
            admitted.notify_all();
        })) {
        std::unique_lock lock(mutex);
        admitted.wait(lock, [&] { return in; });
    }
    return Answer(*pending);
}

std::unique_ptr<TROServer::TPending> TROServer::Open(const QByteArray &request)
{
    // Opening the request, like reading it and writing the reply, takes no
    // lock: however long a large or hostile request takes to read, it holds
    // up only its own caller. Take the envelopes off, remembering them for
    // the reply.
    std::unique_ptr<TPending> pending(new TPending(*this));
    try {
        const qsizetype limit = m_limits.MaxRequestSize;
        if (request.size() > MaxRequestStreamSize())
            ThrowTooLarge(QStringLiteral("A request"), request.size(), MaxRequestStreamSize());
        QByteArray &stream = pending->Stream;
        stream = request;
        while (TROMessageEnvelope::IsWrapped(stream)) {
            const QByteArray marker = TROMessageEnvelope::ReadMarker(stream);
            TROMessageEnvelope *envelope = m_envelopes.FindEnvelope(marker);
            if (!envelope)
                throw EROEnvelopeError(
                    QStringLiteral("Unknown envelope marker \"%1\"").arg(QString::fromLatin1(marker)));
            stream = envelope->Unwrap(stream);
            pending->Opened.push_back(envelope);
        }
        qsizetype messageSize = stream.size();
        if (TROSOAPMessage::IsSOAPMessage(stream)) {
            pending->Kind = ReplyKind::SOAP;
            if (messageSize > limit)
                ThrowTooLarge(QStringLiteral("A SOAP request"), messageSize, limit);
        } else if (TROBinHeader::IsBinMessage(stream)) {
            if (messageSize > limit)
                ThrowTooLarge(QStringLiteral("A request"), messageSize, limit);
            // Counted before it may take the memory it inflates to. Finding
            // that takes as long as inflating it: a body that inflates past
            // a small request's size is counted as the largest message until
            // it is let in and measured (Answer), so that such bodies are
            // measured one by one, not on every handler at once.
            if (TROBinHeader::Read(stream).Options & TROBinHeader::CompressedFlag) {
                const QByteArrayView body = QByteArrayView(stream).sliced(TROBinHeader::Size);
                const qsizetype small = qMax<qsizetype>(1, m_limits.ReadingMemory) / 256 / BinaryReadingCost;
                const std::optional<qsizetype> inflated =
                    ZlibInflatedSizeWithin(body, qMin(small, limit - TROBinHeader::Size));
                if (inflated) {
                    messageSize = TROBinHeader::Size + *inflated;
                } else if (small >= limit - TROBinHeader::Size) {
                    ZlibInflatedSize(body, limit - TROBinHeader::Size); // raises
                } else {
                    messageSize = limit;
                    pending->Measure = true;
                }
            }
        } else {
            throw EROStreamError(pending->Opened.empty()
                                     ? QStringLiteral("The request is not a message")
                                     : QStringLiteral("The request envelope did not yield a message: "
                                                      "wrong envelope password or damaged data"));
        }
        pending->MessageSize = messageSize;
        // Reading takes memory many times the message: the request waits
        // until its part fits among the requests being read, and holds it
        // until it is answered (its message and what was read from it live
        // as long). Requests costing more than a 256th of it are counted at
        // no more than three quarters.
        SetCost(pending->Ticket, ReadingCost(messageSize, pending->Kind == ReplyKind::SOAP));
    } catch (...) {
        pending->Failure = std::current_exception();
    }
    return pending;
}

bool TROServer::Queue(TPending &pending, std::function<void()> admitted)
{
    if (pending.Failure)
        return true;
    std::vector<std::function<void()>> calls;
    bool now = false;
    {
        std::lock_guard lock(m_readingMutex);
        TTicket &ticket = pending.Ticket;
        ticket.Queued = true;
        (ticket.Large ? m_largeReading : m_smallReading).Waiting.push_back(&ticket);
        // Let in at once: answered here, not called.
        calls = AdmitWaiting();
        now = ticket.Admitted;
        if (!now)
            ticket.OnAdmitted = std::move(admitted);
    }
    for (const auto &call : calls)
        call();
    return now;
}

TROServer::Reply TROServer::Answer(TPending &pending)
{
    const ReplyKind kind = pending.Kind;
    const std::vector<TROMessageEnvelope *> &opened = pending.Opened;
    std::unique_ptr<TROMessage> in;
    try {
        if (pending.Failure)
            std::rethrow_exception(pending.Failure);
        const qsizetype limit = m_limits.MaxRequestSize;
        if (pending.Measure) {
            // Let in at the largest message's part: measured now, it gives
            // back what it does not take.
            pending.Measure = false;
            pending.MessageSize = TROBinHeader::Size +
                                  ZlibInflatedSize(QByteArrayView(pending.Stream).sliced(TROBinHeader::Size),
                                                   limit - TROBinHeader::Size);
            Recount(pending.Ticket, ReadingCost(pending.MessageSize, false));
        }
        const qsizetype cost = ReadingCost(pending.MessageSize, kind == ReplyKind::SOAP);
        in = NewMessage(kind);
        if (auto *soap = dynamic_cast<TROSOAPMessage *>(in.get())) {
            // The tree's share of what the request is counted at: of its
            // cost, or of the part it is capped at.
            TROSOAPReadLimits limits = soap->ReadLimits();
            const qsizetype treeShare = cost - SOAPTextCost * pending.MessageSize;
            limits.MaxTreeBytes = qMin(limits.MaxTreeBytes, pending.Ticket.Cost * treeShare / cost);
            soap->SetReadLimits(limits);
        } else {
            static_cast<TROBinMessage &>(*in).SetMaxDecompressedSize(limit - TROBinHeader::Size);
        }
        in->ReadFromStream(pending.Stream);
    } catch (const std::exception &error) {
        in.reset();
        std::unique_ptr<TROMessage> fault = NewMessage(kind);
        fault->WriteException(error);
        QByteArray reply = fault->WriteToStream();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            reply = (*it)->Wrap(reply);
        Release(pending.Ticket);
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
    in.reset();
    out.reset();
    Release(pending.Ticket);
    return {reply, kind, fault};
}

} // namespace korv
