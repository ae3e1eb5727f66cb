#include "kxServiceCall.h"

#include "kxSessionManager.h"
#include "qelROFuncs.h"

namespace korv {

// GetSessionId has hooked the channel of the session's location; the
// location is read after it, since the login behind it may have chosen
// another server.
TkxServiceHold::TkxServiceHold(TkxSessionManager &session)
    : m_sessionId(session.GetSessionId()),
      m_channel(AcquireRemoteChannel(session.Location())),
      m_message(AcquireRemoteMessage(session.Location()))
{
}

TkxServiceHold::TkxServiceHold(TkxSessionManager &session, const TkxRemoteObjectSource &source)
    : m_sessionId(session.GetSessionId())
{
    TkxRemoteObjects objects = source(session.Location());
    m_channel = std::move(objects.Channel);
    m_message = std::move(objects.Message);
    session.HookChannel(m_channel);
}

TkxServiceHold::TkxServiceHold(const QString &location)
    : m_channel(AcquireRemoteChannel(location)), m_message(AcquireRemoteMessage(location))
{
}

} // namespace korv
