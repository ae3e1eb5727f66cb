/*
 * Turns an event call into a stored message and a received message back into a handler call. On
 * the sending side, WriteEvent serializes the arguments and gives the finished bytes to the
 * repository. On the receiving side, ReadEvent matches sink and event name and reads the
 * parameters into a TROReadEvent, whose Call may come later. Writer and invoker factories are
 * looked up in two process-wide tables under case-folded keys.
 */
#include "ROEvents.h"

#include <QHash>

namespace korv {

IROEventRepository::~IROEventRepository() = default;
IROEventSink::~IROEventSink() = default;

TROEventWriter::TROEventWriter(TROMessage &message, IROEventRepository &repository)
    : m_message(message), m_repository(repository)
{
}

TROEventWriter::~TROEventWriter() = default;

void TROEventWriter::WriteEvent(const char *library, const char *sink, const TROOperationInfo &event,
                                const QUuid &sender, void *const *args)
{
    // Declared before the first step that can throw, so its destructor runs on every way out. The
    // repository has its bytes in `data` by then.
    struct FreeStream {
        TROMessage &message;
        ~FreeStream() { message.FreeStream(); }
    } freeStream{m_message};
    m_message.InitializeEventMessage(nullptr, QString::fromLatin1(library), QString::fromLatin1(sink),
                                     QString::fromLatin1(event.Name));
    ro_detail::WriteParams(m_message.Serializer(), event, args, true);
    m_message.Finalize();
    const QByteArray data = m_message.WriteToStream();
    m_repository.StoreEventData(sender, data, ExcludeSender, ExcludeSessionList,
                                SessionList.join(QLatin1Char(',')));
}

TROEventInvoker::~TROEventInvoker() = default;

TROReadEvent::TROReadEvent(const TROOperationInfo &event, TROCallRoutine call) : m_call(call), m_args(event) {}

TROReadEvent::~TROReadEvent() = default;

void TROReadEvent::Call(IROEventSink &handler)
{
    // The pointer becomes void* as an IROEventSink*, the exact type SinkAs casts it back to; a
    // pointer to a derived class passed here would make that cast invalid.
    m_call(&handler, m_args.CallArgs());
}

void TROEventInvoker::InvokeEvent(TROMessage &message, IROEventSink &handler,
                                  const TROOperationInfo *events, const TROCallRoutine *calls,
                                  int count) const
{
    // The temporary event lives until the end of this statement, so its arguments outlast the call
    // and are freed even if the handler throws.
    ReadEvent(message, events, calls, count)->Call(handler);
}

std::unique_ptr<TROReadEvent> TROEventInvoker::ReadEvent(TROMessage &message, const TROOperationInfo *events,
                                                         const TROCallRoutine *calls, int count) const
{
    if (message.InterfaceName().compare(SinkName(), Qt::CaseInsensitive) != 0)
        throw EROException(QStringLiteral("The event message of \"%1\" is not for \"%2\"")
                               .arg(message.InterfaceName(), SinkName()));
    const int index = ro_detail::FindOperation(events, count, message.MessageName());
    if (index < 0)
        throw EROException(QStringLiteral("Unknown event \"%1\" of \"%2\"")
                               .arg(message.MessageName(), SinkName()));
    // One index serves both arrays, so `events` and `calls` must list the events in the same
    // order. The event owns its arguments before reading starts: a throw halfway frees it.
    auto event = std::make_unique<TROReadEvent>(events[index], calls[index]);
    ro_detail::ReadParams(message.Serializer(), events[index], event->m_args.Slots(), true);
    return event;
}

void ro_detail::RaiseNotImplemented(const char *interfaceName)
{
    throw EIntfCastError(QStringLiteral("Interface not supported: the event handler does not implement %1")
                             .arg(QLatin1StringView(interfaceName)));
}

namespace {

// One table per factory type, so a writer and an invoker may share a key. Being a local static, it
// is built on first use, even by a registration during static initialization.
template <class Factory>
QHash<QString, Factory> &Factories()
{
    static QHash<QString, Factory> registry;
    return registry;
}

template <class Factory>
void Register(const QString &key, Factory factory)
{
    auto &r = Factories<Factory>();
    const QString folded = key.toCaseFolded();
    // QHash::insert would replace the earlier factory. After "NewMail", a registration of
    // "NEWMAIL" folds to the same "newmail" and is ignored until that key is unregistered.
    if (!r.contains(folded))
        r.insert(folded, factory);
}

} // namespace

void RegisterEventWriter(const QString &sinkId, TROEventWriterFactory factory)
{
    Register(sinkId, factory);
}

void UnregisterEventWriter(const QString &sinkId)
{
    Factories<TROEventWriterFactory>().remove(sinkId.toCaseFolded());
}

TROEventWriterFactory FindEventWriter(const QString &sinkId)
{
    return Factories<TROEventWriterFactory>().value(sinkId.toCaseFolded(), nullptr);
}

void RegisterEventInvoker(const QString &sinkName, TROEventInvokerFactory factory)
{
    Register(sinkName, factory);
}

void UnregisterEventInvoker(const QString &sinkName)
{
    Factories<TROEventInvokerFactory>().remove(sinkName.toCaseFolded());
}

TROEventInvokerFactory FindEventInvoker(const QString &sinkName)
{
    // An unknown name gives a null pointer, which callers must test before calling it.
    return Factories<TROEventInvokerFactory>().value(sinkName.toCaseFolded(), nullptr);
}

} // namespace korv
