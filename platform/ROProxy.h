#pragma once

// Client and server sides of a service interface.
//
// TROProxy: base of the generated proxies (T<Service>_Proxy). It holds the
// message and the channel without owning them; whoever creates the proxy
// keeps both alive. A generated proxy overrides GetInterfaceName with its
// literal and implements each operation with the call sequence (CallScope
// covers the attributes and the cleanup).
//
// TROInvoker: base of the generated server-side dispatchers
// (T<Service>_Invoker). Given a request message already read, Invoke reads
// the in-parameters, calls the implementation (a class derived from the
// service interface I<Service>) and writes the reply into the response
// message. An unknown operation raises EROException "Unknown operation ...".
// A server that serves only some operations derives from the generated
// T<Service>_Refusing, whose operations all refuse, and overrides those.

#include "ROChannel.h"
#include "ROMessage.h"

#include <QString>

#include <memory>

namespace korv {

class TROTransportChannel;

// Operations as constant data, for the generic call and dispatch routines.
enum class TROParamDirection : quint8 { In, Out, InOut, Result };

struct TROParamInfo {
    const char16_t *Name;  // wire name ("Result" for the result)
    TROFieldKind Kind;
    TROParamDirection Direction;
    const TROClassInfo *Class;  // Struct and Array parameters
    const TROEnumInfo *Enum;    // Enum parameters
};

// The parameters in declared order, the result (when there is one) last.
// A call passes one argument per parameter, in the same order:
//   - a value: the address of a variable of its kind's C++ type (an enum
//     variable for Enum);
//   - an in-object: the object itself (TROObject * for structures and
//     arrays, TROBinaryMemoryStream * for blocks), or nullptr;
//   - any other object: the address of its owning slot,
//     std::unique_ptr<TROObject> or std::unique_ptr<TROBinaryMemoryStream>.
struct TROOperationInfo {
    const char *Name;
    const TROParamInfo *Params;
    int ParamCount;
};

// Runs one operation on an implementation (an event on a handler) with
// arguments as above; the generated server side has one per operation.
using TROCallRoutine = void (*)(void *target, void *const *args);

class TROProxy {
public:
    TROProxy(TROMessage &message, TROTransportChannel &channel,
             const QString &interfaceName = QString());
    TROProxy(const TROProxy &) = delete;
    TROProxy &operator=(const TROProxy &) = delete;
    virtual ~TROProxy();

    // The interface name every request carries: the override given at
    // creation, else the generated literal.
    virtual QString GetInterfaceName() const = 0;
    QString InterfaceNameInUse() const
    {
        return m_interfaceName.isEmpty() ? GetInterfaceName() : m_interfaceName;
    }

    TROMessage &Message() const { return m_message; }
    TROTransportChannel &Channel() const { return m_channel; }

protected:
    // The call sequence of a generated operation: empties out-strings and
    // out-objects, writes the in-parameters, dispatches, reads "Result" and
    // then the out-parameters. `args` as TROOperationInfo says.
    void CallOperation(const char *library, const TROOperationInfo &operation, void *const *args);

    // Sets the attribute "SerializeInitializedStructValues" to "1" on
    // construction; on destruction (success or failure) unsets the
    // attributes and frees the message's stream.
    class CallScope {
    public:
        explicit CallScope(TROProxy &proxy);
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

    private:
        TROProxy &m_proxy;
    };

private:
    TROMessage &m_message;
    TROTransportChannel &m_channel;
    QString m_interfaceName;
};

class TROInvoker {
public:
    virtual ~TROInvoker();
    virtual QString InterfaceName() const = 0;
    // Runs the operation the request names; the reply goes into response
    // (which may be the request message itself). Exceptions of the
    // implementation pass to the caller, which writes them as a fault.
    virtual void Invoke(TROMessage &request, TROMessage &response,
                        TROTransportChannel *channel = nullptr) = 0;

protected:
    // The generic dispatch of a generated invoker: finds the operation the
    // request names (without regard to case) among `operations`, reads its
    // in-parameters, runs it on `implementation` through its routine in
    // `calls` and writes the reply.
    void InvokeOperation(TROMessage &request, TROMessage &response, TROTransportChannel *channel,
                         const char *library, const char *service, const TROOperationInfo *operations,
                         const TROCallRoutine *calls, int count, void *implementation);
};

namespace ro_detail {
// The index of the operation named `name` (without regard to case), or -1.
int FindOperation(const TROOperationInfo *operations, int count, const QString &name);
// Reads the parameters that travel in (In and InOut when `inbound`, else
// Result first, then Out and InOut) into `args`, and writes them likewise.
void ReadParams(TROSerializer &serializer, const TROOperationInfo &operation, void *const *args,
                bool inbound);
void WriteParams(TROSerializer &serializer, const TROOperationInfo &operation, void *const *args,
                 bool inbound);

// Storage of the arguments for running an operation: defaults, objects
// none; freed with everything it holds.
class TROArguments {
public:
    explicit TROArguments(const TROOperationInfo &operation);
    ~TROArguments();
    TROArguments(const TROArguments &) = delete;
    TROArguments &operator=(const TROArguments &) = delete;
    // The slots, for reading and writing.
    void *const *Slots() const { return m_slots.get(); }
    // The arguments for the call routine (in-objects as themselves).
    void *const *CallArgs();

private:
    struct Value;
    const TROOperationInfo &m_operation;
    std::unique_ptr<Value[]> m_values;
    std::unique_ptr<void *[]> m_slots;
    std::unique_ptr<void *[]> m_call;
};

// An argument of a generated proxy or call routine.
template <class T>
void *InValue(const T &value)
{
    return const_cast<T *>(&value);
}
inline void *InObject(TROObject *object)
{
    return object;
}
inline void *InObject(TROBinaryMemoryStream *object)
{
    return object;
}
template <class T>
T *InObjectArg(void *arg)
{
    return static_cast<T *>(static_cast<TROObject *>(arg));
}

// A caller's std::unique_ptr<T> seen by the generic routines as the slot
// std::unique_ptr<TROObject>, and the other way round; what the slot holds
// goes back when the adaptor ends, also after a failure.
template <class T>
class ErasedSlot {
public:
    explicit ErasedSlot(std::unique_ptr<T> &typed) : m_typed(typed), m_slot(typed.release()) {}
    ~ErasedSlot() { m_typed.reset(static_cast<T *>(m_slot.release())); }
    ErasedSlot(const ErasedSlot &) = delete;
    ErasedSlot &operator=(const ErasedSlot &) = delete;
    void *Arg() { return &m_slot; }

private:
    std::unique_ptr<T> &m_typed;
    std::unique_ptr<TROObject> m_slot;
};

template <class T>
class TypedSlot {
public:
    explicit TypedSlot(void *slot)
        : m_slot(*static_cast<std::unique_ptr<TROObject> *>(slot)),
          m_typed(static_cast<T *>(m_slot.release()))
    {
    }
    ~TypedSlot() { m_slot.reset(m_typed.release()); }
    TypedSlot(const TypedSlot &) = delete;
    TypedSlot &operator=(const TypedSlot &) = delete;
    std::unique_ptr<T> &operator*() { return m_typed; }

private:
    std::unique_ptr<TROObject> &m_slot;
    std::unique_ptr<T> m_typed;
};

// An object result read into a std::unique_ptr<TROObject>, as its class.
template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<TROObject> object)
{
    return std::unique_ptr<T>(static_cast<T *>(object.release()));
}
} // namespace ro_detail

// What every operation of a generated T<Service>_Refusing raises: EROException
// 'Operation "<operation>" of "<service>" is not served'.
[[noreturn]] void RaiseNotServed(const char *service, const char *operation);

} // namespace korv
