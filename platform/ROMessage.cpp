/*
 * Puts the steps common to message formats around a subclass's own reading and writing: envelopes,
 * events, names, attributes and the choice of exception for a fault.
 */
#include "ROMessage.h"

#include "RORegistry.h"

namespace korv {

TROMessage::TROMessage() = default;
TROMessage::~TROMessage() = default;

void TROMessage::SetAttributes(TROTransportChannel *, const QStringList &names,
                               const QStringList &values)
{
    // A name without a value gets an empty string, surplus values are ignored, and a name already
    // present takes the new value.
    for (qsizetype i = 0; i < names.size(); ++i)
        m_attributes.insert(names[i], i < values.size() ? values[i] : QString());
}

void TROMessage::UnsetAttributes(TROTransportChannel *)
{
    m_attributes.clear();
}

QByteArray TROMessage::WriteToStream()
{
    QByteArray stream = m_envelopes.Wrap(DoWriteToStream());
    // Runs after wrapping, as OnReadFromStream runs before unwrapping, so both events see the
    // bytes with the envelopes on.
    if (OnWriteToStream)
        OnWriteToStream(stream);
    return stream;
}

void TROMessage::ReadFromStream(const QByteArray &stream)
{
    if (OnReadFromStream)
        OnReadFromStream(stream);
    DoReadFromStream(m_envelopes.Unwrap(stream, IsMessageStart()));
}

void TROMessage::NotifyInitialized(const QString &interfaceName, const QString &messageName)
{
    SetNames(interfaceName, messageName);
    if (OnInitializeMessage)
        OnInitializeMessage(interfaceName, messageName);
}

std::unique_ptr<EROException> TROMessage::CreateFaultException(const QString &className,
                                                               const QString &text) const
{
    const QString message = m_addServerExceptionPrefix
        ? QStringLiteral("An exception was raised on the server: %1").arg(text)
        : text;
    // An unregistered name still gives an exception, but the name itself is not kept in it.
    const TROExceptionClass *cls = FindExceptionClass(className);
    if (!cls)
        cls = &EROUnregisteredServerException::ClassInfo;
    return std::unique_ptr<EROException>(cls->Create(message));
}

} // namespace korv
