/*
 * Runs a remote call from both ends using the same operation tables. On the client, CallOperation
 * writes the inbound parameters, finalizes and dispatches the message, then reads the outbound
 * ones from that same message. On the server, InvokeOperation finds the operation, reads its
 * inbound parameters into TROArguments, runs the call routine and writes the reply. Both ends walk
 * the parameters through ForEachParam, so a change of order there changes the wire format.
 */
#include "ROProxy.h"

#include "ROExceptions.h"

#include <QUuid>

namespace korv {

TROProxy::TROProxy(TROMessage &message, TROTransportChannel &channel, const QString &interfaceName)
    : m_message(message), m_channel(channel), m_interfaceName(interfaceName)
{
}

TROProxy::~TROProxy() = default;

TROProxy::CallScope::CallScope(TROProxy &proxy) : m_proxy(proxy)
{
    m_proxy.m_message.SetAttributes(&m_proxy.m_channel,
                                    {QStringLiteral("SerializeInitializedStructValues")},
                                    {QStringLiteral("1")});
}

TROProxy::CallScope::~CallScope()
{
    m_proxy.m_message.UnsetAttributes(&m_proxy.m_channel);
    m_proxy.m_message.FreeStream();
}

namespace {

bool IsText(TROFieldKind kind)
{
    return kind == TROFieldKind::AnsiString || kind == TROFieldKind::Utf8String
        || kind == TROFieldKind::WideString;
}

// The slot's real type depends on the kind, and the cast must match the type the slot was made
// with. Call this for object kinds alone.
void ResetSlot(TROFieldKind kind, void *slot)
{
    if (kind == TROFieldKind::Binary)
        static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(slot)->reset();
    else
        static_cast<std::unique_ptr<TROObject> *>(slot)->reset();
}

void ReadParam(TROSerializer &s, const TROParamInfo &p, void *arg)
{
    if (ro_detail::IsObjectKind(p.Kind))
        ro_detail::ReadObject(s, p.Name, p.Kind, p.Class, arg);
    else
        ro_detail::ReadValue(s, p.Name, p.Kind, p.Enum, arg);
}

// Objects need care here: an in-object arrives as itself, any other as its owning slot, which
// HeldInSlot opens first. ReadParam has no such split, because reading has to store the object in
// a slot whatever the direction.
void WriteParam(TROSerializer &s, const TROParamInfo &p, void *arg)
{
    if (!ro_detail::IsObjectKind(p.Kind))
        ro_detail::WriteValue(s, p.Name, p.Kind, p.Enum, arg);
    else if (p.Direction == TROParamDirection::In)
        ro_detail::WriteObject(s, p.Name, p.Kind, p.Class, arg);
    else
        ro_detail::WriteObject(s, p.Name, p.Kind, p.Class, ro_detail::HeldInSlot(p.Kind, arg));
}

// Inbound: In and InOut in order. Outbound: Result, then Out and InOut.
template <class F>
void ForEachParam(const TROOperationInfo &op, bool inbound, F f)
{
    const int count = op.ParamCount;
    // The result is declared last but travels first. With parameters In a, Out b, Result, the
    // inbound pass visits a; the outbound pass visits index 2, then index 1. The loop below
    // matches no Result, so it is not handled twice.
    if (!inbound && count > 0 && op.Params[count - 1].Direction == TROParamDirection::Result)
        f(op.Params[count - 1], count - 1);
    for (int i = 0; i < count; ++i) {
        const TROParamDirection d = op.Params[i].Direction;
        if (d == TROParamDirection::InOut || d == (inbound ? TROParamDirection::In : TROParamDirection::Out))
            f(op.Params[i], i);
    }
}

} // namespace

void TROProxy::CallOperation(const char *library, const TROOperationInfo &operation, void *const *args)
{
    for (int i = 0; i < operation.ParamCount; ++i) {
        const TROParamInfo &p = operation.Params[i];
        if (p.Direction == TROParamDirection::Out && IsText(p.Kind))
            static_cast<QString *>(args[i])->clear();
    }
    CallScope scope(*this);
    // The old objects are released before the request goes out, so a failed dispatch leaves these
    // slots empty. InOut slots keep theirs, since WriteParams still has to send them.
    for (int i = 0; i < operation.ParamCount; ++i) {
        const TROParamInfo &p = operation.Params[i];
        if (p.Direction == TROParamDirection::Out && ro_detail::IsObjectKind(p.Kind))
            ResetSlot(p.Kind, args[i]);
    }
    TROMessage &message = Message();
    message.InitializeRequestMessage(&Channel(), QString::fromLatin1(library), InterfaceNameInUse(),
                                     QString::fromLatin1(operation.Name));
    ro_detail::WriteParams(message.Serializer(), operation, args, true);
    message.Finalize();
    Channel().Dispatch(message);
    ro_detail::ReadParams(message.Serializer(), operation, args, false);
}

TROInvoker::~TROInvoker() = default;

void TROInvoker::InvokeOperation(TROMessage &request, TROMessage &response, TROTransportChannel *channel,
                                 const char *library, const char *service,
                                 const TROOperationInfo *operations, const TROCallRoutine *calls,
                                 int count, void *implementation)
{
    const QString &name = request.MessageName();
    const int index = ro_detail::FindOperation(operations, count, name);
    if (index < 0)
        throw EROException(QStringLiteral("Unknown operation \"%1\" of \"%2\"")
                               .arg(name, QLatin1StringView(service)));
    const TROOperationInfo *operation = &operations[index];
    ro_detail::TROArguments args(*operation);
    // Reading must finish before the response is initialized, because both may be one message.
    ro_detail::ReadParams(request.Serializer(), *operation, args.Slots(), true);
    // The tables calls and operations run in parallel, so one index serves both; reordering one
    // without the other would run the wrong routine.
    calls[index](implementation, args.CallArgs());
    response.SetClientID(request.ClientID());
    // The reply carries the spelling from the operation table, whatever case the request used.
    response.InitializeResponseMessage(channel, QString::fromLatin1(library), QString::fromLatin1(service),
                                       QString::fromLatin1(operation->Name));
    ro_detail::WriteParams(response.Serializer(), *operation, args.Slots(), false);
    response.Finalize();
}

namespace ro_detail {

int FindOperation(const TROOperationInfo *operations, int count, const QString &name)
{
    for (int i = 0; i < count; ++i) {
        if (name.compare(QLatin1StringView(operations[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ReadParams(TROSerializer &serializer, const TROOperationInfo &operation, void *const *args,
                bool inbound)
{
    ForEachParam(operation, inbound,
                 [&](const TROParamInfo &p, int i) { ReadParam(serializer, p, args[i]); });
}

void WriteParams(TROSerializer &serializer, const TROOperationInfo &operation, void *const *args,
                 bool inbound)
{
    ForEachParam(operation, inbound,
                 [&](const TROParamInfo &p, int i) { WriteParam(serializer, p, args[i]); });
}

// Storage for one parameter, with a separate field for each C++ type a kind can need. Kinds of the
// same C++ type share a field: Currency uses Int64 and DateTime uses Double.
struct TROArguments::Value {
    qint32 Integer = 0;
    qint64 Int64 = 0;
    bool Boolean = false;
    double Double = 0.0;
    QString Text;
    QUuid Guid;
    // Raw bytes with the size and alignment of a qint32, as the enum's own type is not known here.
    // They start out as ordinal 0.
    alignas(qint32) unsigned char Ordinal[sizeof(qint32)] = {};
    std::unique_ptr<TROObject> Object;
    std::unique_ptr<TROBinaryMemoryStream> Binary;

    void *Slot(TROFieldKind kind)
    {
        switch (kind) {
        case TROFieldKind::Integer: return &Integer;
        case TROFieldKind::Int64:
        case TROFieldKind::Currency: return &Int64;
        case TROFieldKind::Boolean: return &Boolean;
        case TROFieldKind::Double:
        case TROFieldKind::DateTime: return &Double;
        case TROFieldKind::AnsiString:
        case TROFieldKind::Utf8String:
        case TROFieldKind::WideString: return &Text;
        case TROFieldKind::Guid: return &Guid;
        case TROFieldKind::Enum: return Ordinal;
        case TROFieldKind::Struct:
        case TROFieldKind::Array: return &Object;
        case TROFieldKind::Binary: return &Binary;
        }
        return nullptr;
    }
};

TROArguments::TROArguments(const TROOperationInfo &operation)
    : m_operation(operation),
      m_values(std::make_unique<Value[]>(operation.ParamCount)),
      m_slots(std::make_unique<void *[]>(operation.ParamCount)),
      m_call(std::make_unique<void *[]>(operation.ParamCount))
{
    // The slots point into m_values, which is allocated once and not resized, so they stay valid
    // as long as this object.
    for (int i = 0; i < operation.ParamCount; ++i)
        m_slots[i] = m_values[i].Slot(operation.Params[i].Kind);
}

TROArguments::~TROArguments() = default;

void *const *TROArguments::CallArgs()
{
    // Call this after the inbound read: for an in-object it takes the pointer held in the slot at
    // that moment. The slot keeps ownership, so the routine must not delete the object. A separate
    // array is filled because writing the reply still needs m_slots unchanged.
    for (int i = 0; i < m_operation.ParamCount; ++i) {
        const TROParamInfo &p = m_operation.Params[i];
        m_call[i] = p.Direction == TROParamDirection::In && IsObjectKind(p.Kind)
            ? HeldInSlot(p.Kind, m_slots[i])
            : m_slots[i];
    }
    return m_call.get();
}

} // namespace ro_detail

void RaiseNotServed(const char *service, const char *operation)
{
    throw EROException(QStringLiteral("Operation \"%1\" of \"%2\" is not served")
                           .arg(QLatin1StringView(operation), QLatin1StringView(service)));
}

} // namespace korv
