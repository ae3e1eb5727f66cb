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

namespace korv {

class TROTransportChannel;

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
};

// What every operation of a generated T<Service>_Refusing raises: EROException
// 'Operation "<operation>" of "<service>" is not served'.
[[noreturn]] void RaiseNotServed(const char *service, const char *operation);

} // namespace korv
