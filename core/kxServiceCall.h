#pragma once

// One remote call, made the one way every service client of korv makes it:
// the session manager's login, re-login and logoff, the update check, and
// the vehicle, document, product, forum, scheduling and chat clients.
//
//     TkxServiceCall<CokxUpdateServices> call(*context->GetSessionManager());
//     std::unique_ptr<kxUpdatesResponse> response;
//     call->CheckForUpdates(call.SessionId(), &request, response);
//
// The session id is taken before the proxy exists, because taking it may log
// in, and a login may move the session to another server and replace the
// channel of the old one. The call then holds the channel and the message of
// the session's location until it ends, so nothing frees them under its
// proxy, and the channel carries the session manager's failure hook (which
// logs in again when a server dropped the session).

#include "ROChannel.h"
#include "ROMessage.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace korv {

class TkxSessionManager;

// A channel and message of a caller's own (the content tables' data module
// keeps its own), made for a location.
struct TkxRemoteObjects {
    std::shared_ptr<TROTransportChannel> Channel;
    std::shared_ptr<TROMessage> Message;
};
using TkxRemoteObjectSource = std::function<TkxRemoteObjects(const QString &location)>;

// The channel and message a call runs on, held for as long as it runs.
class TkxServiceHold {
public:
    // For a call that needs a session: takes the session id (which may log
    // in), then holds the channel and message of the session's location,
    // hooked for re-login.
    explicit TkxServiceHold(TkxSessionManager &session);
    // For the calls that make or end a session: the objects of a location,
    // without a session id.
    explicit TkxServiceHold(const QString &location);
    // For a call on objects of the caller's own: takes the session id, then
    // the objects `source` gives for the session's location, the channel
    // hooked for re-login.
    TkxServiceHold(TkxSessionManager &session, const TkxRemoteObjectSource &source);
    TkxServiceHold(const TkxServiceHold &) = delete;
    TkxServiceHold &operator=(const TkxServiceHold &) = delete;

    const QString &SessionId() const { return m_sessionId; }
    TROMessage &Message() const { return *m_message; }
    TROTransportChannel &Channel() const { return *m_channel; }

private:
    QString m_sessionId;
    std::shared_ptr<TROTransportChannel> m_channel;
    std::shared_ptr<TROMessage> m_message;
};

// A proxy of the co-class `Co` on a held channel and message; the proxy
// goes before the hold does.
template <class Co>
class TkxServiceCall : public TkxServiceHold {
public:
    using Service = typename decltype(Co::Create(std::declval<TROMessage &>(),
                                                 std::declval<TROTransportChannel &>()))::element_type;

    explicit TkxServiceCall(TkxSessionManager &session)
        : TkxServiceHold(session), m_proxy(Co::Create(Message(), Channel()))
    {
    }
    explicit TkxServiceCall(const QString &location)
        : TkxServiceHold(location), m_proxy(Co::Create(Message(), Channel()))
    {
    }

    Service *operator->() const { return m_proxy.get(); }
    Service &operator*() const { return *m_proxy; }

private:
    std::unique_ptr<Service> m_proxy;
};

} // namespace korv
