/*
 * Opens, renews and ends a session with the account service at one location. Clients ask
 * GetSessionId, which lets OnBeforeSession log in first and then puts the failure handler on the
 * location's channel. When a call fails with a session fault, that handler runs Relogin and asks
 * for a retry. Login and Logout make their calls from the bare location, so they never go through
 * GetSessionId themselves.
 */
#include "kxSessionManager.h"

#include "Exception.h"
#include "ROExceptions.h"
#include "kxServiceCall.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelStringFuncs.h"

#include <QRegularExpression>
#include <QUuid>

#include <chrono>
#include <optional>

namespace korv {

namespace {

// A session fault within this time of an automatic re-login is not retried,
// so a server that keeps refusing cannot make a call loop.
constexpr std::uint32_t ReloginGuardMs = 5000;

using TAccountCall = TkxServiceCall<CokxUserServices>;

QString ErrorMessage(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

// Either sign is enough: the typed exception, or a message text that reads like a session fault.
bool IsSessionFault(const std::exception &error)
{
    return dynamic_cast<const EROSessionNotFound *>(&error) != nullptr
        || IsSessionInvalidMessage(ErrorMessage(error));
}

// The client id for a session id (already trimmed, not empty): the braced
// GUID text, or nothing when the text is no GUID.
std::optional<QUuid> SessionClientId(const QString &sessionId)
{
    static const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    const QString braced = AddGuidBraces(sessionId);
    // QUuid::fromString answers a null id for text it cannot parse, so the shape is checked first
    // to tell a malformed id from a real one.
    if (!guid.match(braced).hasMatch())
        return std::nullopt;
    return QUuid::fromString(braced);
}

} // namespace

bool IsSessionInvalidMessage(const QString &message)
{
    return message.contains(QLatin1StringView("SESSION IS INVALID"), Qt::CaseInsensitive);
}

TkxSessionManager::TkxSessionManager()
    : m_tickSource(&TkxSessionManager::SystemTickCount),
      m_self(std::make_shared<TkxSessionManager *>(this))
{
    // Gives m_loginResult its first object, so LoginResult() has something to return before any
    // login.
    Reset();
}

// Defined here because the header only forward-declares kxLoginResult19, and unique_ptr needs the
// full type to delete it.
TkxSessionManager::~TkxSessionManager() = default;

void TkxSessionManager::CheckLocation() const
{
    if (m_location.trimmed().isEmpty())
        throw Exception(QStringLiteral("No location specified"));
}

bool TkxSessionManager::Login(const QString &applicationId, const QString &userName, const QString &password)
{
    CheckLocation();
    const TAccountCall call(m_location);

    kxLoginInfo5 request;
    request.Username = userName;
    request.Password = password;
    request.ApplicationID = applicationId;
    request.ApplicationVersion = GetFileVersionText(GetAppFileName());

    std::unique_ptr<kxLoginResult19> received;
    if (!call->Login25(&request, received))
        throw Exception(QStringLiteral("Invalid login for user ") + userName);

    // The whole answer is checked before anything of the manager changes, so
    // a reply that cannot be used leaves the previous login in place.
    if (!received)
        throw Exception(QStringLiteral("The server accepted the login of user %1 but sent no login result")
                            .arg(userName));
    // An empty session id is accepted: the login then succeeds and the message keeps the client id
    // it had.
    const QString sessionId = received->SessionId.trimmed();
    std::optional<QUuid> clientId;
    if (!sessionId.isEmpty()) {
        clientId = SessionClientId(sessionId);
        if (!clientId)
            throw Exception(
                QStringLiteral("The server accepted the login of user %1 but sent a session id that is not a GUID")
                    .arg(userName));
    }

    m_loginResult->Assign(received.get());
    if (clientId)
        call.Message().SetClientID(*clientId);
    m_applicationId = applicationId;
    m_userName = userName;
    m_password = password;
    m_loggedIn = true;
    return true;
}

bool TkxSessionManager::Logout()
{
    if (!m_loggedIn)
        return false;
    CheckLocation();
    const TAccountCall call(m_location);
    const bool confirmed = call->Logoff(m_loginResult->SessionId);
    // A refused logoff keeps the session and credentials, so the caller can try again.
    if (confirmed)
        Reset();
    return confirmed;
}

QString TkxSessionManager::GetSessionId()
{
    if (OnBeforeSession)
        OnBeforeSession(*this);
    // Location and session id are read after the event, since its handler may have logged in and
    // changed both.
    HookChannel(AcquireRemoteChannel(m_location));
    return m_loginResult->SessionId;
}

void TkxSessionManager::HookChannel(const std::shared_ptr<TROTransportChannel> &channel)
{
    std::erase_if(m_hookedChannels, [](const auto &hooked) { return hooked.expired(); });
    for (const auto &hooked : m_hookedChannels) {
        if (hooked.lock() == channel)
            return;
    }
    // The handler holds only a weak reference: once the manager is destroyed, lock() fails and
    // `retry` stays as the channel set it.
    channel->OnFailure = [self = std::weak_ptr<TkxSessionManager *>(m_self)](
                             TROTransportChannel &failed, const std::exception &error, bool &retry) {
        if (const auto manager = self.lock())
            (*manager)->HandleChannelFailure(failed, error, retry);
    };
    m_hookedChannels.push_back(channel);
}

void TkxSessionManager::Relogin()
{
    if (!m_loggedIn)
        return;
    // Copied first, because building the call fires OnBeforeSession, whose handler may change the
    // stored credentials.
    const QString userName = m_userName;
    const QString password = m_password;
    const TAccountCall call(*this);

    // Clears the flag on every way out, also when ReLogin throws; left set, it would switch off
    // automatic re-login for good.
    struct InRelogin {
        bool &flag;
        explicit InRelogin(bool &f) : flag(f) { flag = true; }
        ~InRelogin() { flag = false; }
    } inRelogin(m_inRelogin);
    // The server answers no new session id: the one we have is valid again,
    // or the retried call will tell.
    call->ReLogin(call.SessionId(), userName, password);
}

void TkxSessionManager::Reset()
{
    m_loggedIn = false;
    m_userName.clear();
    m_password.clear();
    m_loginResult = std::make_unique<kxLoginResult19>();
}

void TkxSessionManager::HandleChannelFailure(TROTransportChannel &, const std::exception &error, bool &retry)
{
    // Unsigned subtraction survives the wrap of the tick count: from 4294967000 to 1704 gives
    // 2000, so the guard still holds.
    if (m_reloginGuard && std::uint32_t(m_tickSource() - m_reloginTime) >= ReloginGuardMs)
        m_reloginGuard = false;
    if (!m_loggedIn || m_inRelogin)
        return;
    if (!IsSessionFault(error))
        return;
    if (m_reloginGuard) {
        // The guard stops one fault only. After a re-login at 1000, a fault at 3000 reaches the
        // caller and one at 3500 logs in again.
        m_reloginGuard = false;
        return;
    }
    Relogin();
    // Reached only when Relogin did not throw; otherwise there is no retry and no guard, and the
    // next fault tries afresh.
    retry = true;
    m_reloginGuard = true;
    m_reloginTime = m_tickSource();
}

void TkxSessionManager::SetTickSource(TTickSource source)
{
    m_tickSource = source ? std::move(source) : TTickSource(&TkxSessionManager::SystemTickCount);
}

std::uint32_t TkxSessionManager::SystemTickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which wrap after about 49.7 days.
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace korv
