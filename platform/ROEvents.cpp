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

TROEventWriter::EventScope::EventScope(TROEventWriter &writer, const char *library,
                                       const char *sink, const char *event)
    : m_writer(writer)
{
    m_writer.m_message.InitializeEventMessage(nullptr, QString::fromLatin1(library),
                                              QString::fromLatin1(sink), QString::fromLatin1(event));
}

TROEventWriter::EventScope::~EventScope()
{
    m_writer.m_message.FreeStream();
}

void TROEventWriter::EventScope::Send(const QUuid &sender)
{
    TROMessage &message = m_writer.m_message;
    message.Finalize();
    const QByteArray event = message.WriteToStream();
    m_writer.m_repository.StoreEventData(sender, event, m_writer.ExcludeSender,
                                         m_writer.ExcludeSessionList,
                                         m_writer.SessionList.join(QLatin1Char(',')));
}

TROEventInvoker::~TROEventInvoker() = default;

void TROEventInvoker::CheckSink(const TROMessage &message) const
{
    if (message.InterfaceName().compare(SinkName(), Qt::CaseInsensitive) != 0)
        throw EROException(QStringLiteral("The event message of \"%1\" is not for \"%2\"")
                               .arg(message.InterfaceName(), SinkName()));
}

void TROEventInvoker::RaiseUnknownEvent(const TROMessage &message) const
{
    throw EROException(QStringLiteral("Unknown event \"%1\" of \"%2\"")
                           .arg(message.MessageName(), SinkName()));
}

void TROEventInvoker::RaiseNotImplemented(const char *interfaceName)
{
    throw EIntfCastError(QStringLiteral("Interface not supported: the event handler does not implement %1")
                             .arg(QLatin1StringView(interfaceName)));
}

namespace {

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
    return Factories<TROEventInvokerFactory>().value(sinkName.toCaseFolded(), nullptr);
}

} // namespace korv
