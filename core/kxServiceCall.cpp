#include "kxServiceCall.h"

#include "kxSessionManager.h"
#include "qelROFuncs.h"

namespace korv {

TkxServiceHold::TkxServiceHold(TkxSessionManager &session) : m_sessionId(session.GetSessionId())
{
    // The location is read after the session id: the login behind it may
    // have chosen another server.
    const QString location = session.Location();
    m_channel = AcquireRemoteChannel(location);
    m_message = AcquireRemoteMessage(location);
    session.HookChannel(m_channel);
}

TkxServiceHold::TkxServiceHold(const QString &location)
    : m_channel(AcquireRemoteChannel(location)), m_message(AcquireRemoteMessage(location))
{
}

} // namespace korv
