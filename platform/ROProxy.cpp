#include "ROProxy.h"

#include "ROExceptions.h"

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

TROInvoker::~TROInvoker() = default;

void RaiseNotServed(const char *service, const char *operation)
{
    throw EROException(QStringLiteral("Operation \"%1\" of \"%2\" is not served")
                           .arg(QLatin1StringView(operation), QLatin1StringView(service)));
}

} // namespace korv
