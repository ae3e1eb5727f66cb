#pragma once

// korv's session with the account service: the server location in use, the
// answer of the last login with its session id, and the credentials for
// logging in again when a server has forgotten the session.
//
// Every service call goes through TkxServiceCall (kxServiceCall.h): it takes
// GetSessionId() first, then the channel and message of the location, and
// passes the session id first among the operation's arguments. The channel
// carries HandleChannelFailure, so a call whose session the server dropped
// logs in again (ReLogin) and is sent once more.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace korv {

class TROTransportChannel;
class kxLoginResult19;

// True when the error text, upper-cased, contains "SESSION IS INVALID": the
// way the servers' own session faults read.
bool IsSessionInvalidMessage(const QString &message);

class TkxSessionManager {
public:
    // Milliseconds of a 32-bit system tick count that wraps around.
    using TTickSource = std::function<std::uint32_t()>;

    TkxSessionManager();
    ~TkxSessionManager();
    TkxSessionManager(const TkxSessionManager &) = delete;
    TkxSessionManager &operator=(const TkxSessionManager &) = delete;

    // The application id of the last successful login.
    const QString &ApplicationId() const { return m_applicationId; }
    const QString &Location() const { return m_location; }
    // Stores the location; a session opened at another location stays open.
    void SetLocation(const QString &location) { m_location = location; }
    bool LoggedIn() const { return m_loggedIn; }
    const QString &Password() const { return m_password; }
    const QString &UserName() const { return m_userName; }
    // The answer of the last successful login; an empty one when not logged
    // in, never null. The manager owns it.
    kxLoginResult19 *LoginResult() const { return m_loginResult.get(); }

    // Fired by GetSessionId before it answers; the application's handler
    // logs in when no one is.
    std::function<void(TkxSessionManager &sender)> OnBeforeSession;

    // Raises "No location specified" when the location, trimmed, is empty.
    void CheckLocation() const;

    // Logs in through Login25 with the program's application id. Answers
    // true, or raises "Invalid login for user <name>" when the server refuses;
    // on any failure the manager keeps its previous state.
    bool Login(const QString &applicationId, const QString &userName, const QString &password);
    // Logs off through Logoff: true when the server confirmed (the manager is
    // then reset), false when it refused or no one was logged in (nothing is
    // sent then).
    bool Logout();
    // Fires OnBeforeSession, hooks HandleChannelFailure onto the channel of
    // the location and answers the session id (empty when not logged in).
    QString GetSessionId();
    // Makes the current session id valid again with the stored credentials
    // (ReLogin); its answer is not looked at. Nothing when not logged in.
    void Relogin();
    // Forgets the login: not logged in, no credentials, an empty login
    // result. The application id, the location and a message's client id stay.
    void Reset();

    // The channels' failure handler: on a session fault while logged in it
    // logs in again and asks the channel to retry, unless it did so less
    // than 5000 ms before, in which case this fault reaches the caller.
    void HandleChannelFailure(TROTransportChannel &channel, const std::exception &error, bool &retry);

    // The tick count the 5000 ms guard is measured with; tests set a fake.
    void SetTickSource(TTickSource source);
    static std::uint32_t SystemTickCount();

    // Installs HandleChannelFailure as the channel's OnFailure, once per
    // channel (GetSessionId does so for the shared channel of the location;
    // a caller with a channel of its own hooks that).
    void HookChannel(const std::shared_ptr<TROTransportChannel> &channel);

private:
    QString m_applicationId;
    QString m_location;
    bool m_loggedIn = false;
    QString m_password;
    std::uint32_t m_reloginTime = 0;
    bool m_reloginGuard = false;
    // Set while Relogin runs: a session fault of the ReLogin call itself goes
    // to its caller instead of starting another re-login.
    bool m_inRelogin = false;
    std::unique_ptr<kxLoginResult19> m_loginResult;
    QString m_userName;
    TTickSource m_tickSource;
    // The channels keep the handler after the manager is gone; it then does
    // nothing.
    std::shared_ptr<TkxSessionManager *> m_self;
    // The channels that carry the handler; a replaced channel drops out.
    std::vector<std::weak_ptr<TROTransportChannel>> m_hookedChannels;
};

} // namespace korv
