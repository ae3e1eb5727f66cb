/*
 * Wraps the account service so that tests can watch and steer it. An operation overridden here is
 * first logged with the caller's client id, then passed to the base class, unless a relogin mode
 * answers in its place. Login modes work the other way round: they alter the result after the base
 * class has accepted the login. Control sets the modes and reads the log from text commands, and
 * one mutex guards the log, the last request and both modes.
 */
#include "SessionPeerService.h"

#include "ROExceptions.h"
#include "ROServer.h"
#include "kxUsers_Intf_Invoker.h"

#include <QMutexLocker>

namespace korv::test {

void TSessionPeerService::Record(const char *operation)
{
    // The lock is taken here, so callers must not already hold m_mutex: a plain QMutex is not
    // recursive and would deadlock.
    QMutexLocker lock(&m_mutex);
    // Only the id is upper-cased; the operation keeps its spelling, as in "Logoff {1A2B...}".
    m_ops.append(QString::fromLatin1(operation) + QLatin1Char(' ')
                 + TROServer::CurrentClientID().toString(QUuid::WithBraces).toUpper());
}

bool TSessionPeerService::Login25(kxLoginInfo5 *LoginRequest, std::unique_ptr<kxLoginResult19> &LoginResult)
{
    Record("Login25");
    LoginMode mode;
    {
        // The mode is copied under the lock, which is released before the base call, so a later
        // "login" command does not affect a call already past this point.
        QMutexLocker lock(&m_mutex);
        mode = m_loginMode;
        // A null request leaves the previous one in place. Fields are joined unescaped, so a '|'
        // inside a value looks like a separator.
        if (LoginRequest)
            m_lastRequest = QStringList{LoginRequest->Username,         LoginRequest->Password,
                                        LoginRequest->ApplicationID,    LoginRequest->ApplicationVersion,
                                        LoginRequest->IPAddress,        LoginRequest->HTTPReferrer,
                                        LoginRequest->InnerHTTPReferrer}
                                .join(u'|');
    }
    // A refused login returns before the switch, so the modes shape successful answers only.
    if (!TAccountService::Login25(LoginRequest, LoginResult))
        return false;
    switch (mode) {
    case LoginMode::Normal: break;
    case LoginMode::Empty: LoginResult->SessionId.clear(); break;
    case LoginMode::Blank: LoginResult->SessionId = QStringLiteral("  \t "); break;
    case LoginMode::NoBraces:
        // A braced GUID has 38 characters; mid(1, 36) skips the opening brace and stops before the
        // closing one, and a space is then put on either side.
        LoginResult->SessionId = QStringLiteral(" ") + LoginResult->SessionId.mid(1, 36) + QStringLiteral(" ");
        break;
    case LoginMode::NotGuid: LoginResult->SessionId = QStringLiteral("session-7731"); break;
    // The call still reports success, but with a null result.
    case LoginMode::NoResult: LoginResult.reset(); break;
    }
    return true;
}

bool TSessionPeerService::Logoff(const QString &SessionID)
{
    Record("Logoff");
    return TAccountService::Logoff(SessionID);
}

bool TSessionPeerService::ReLogin(const QString &SessionId, const QString &Username, const QString &Password)
{
    Record("ReLogin");
    ReloginMode mode;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_reloginMode;
    }
    switch (mode) {
    case ReloginMode::Normal: break;
    // The base class is not asked, though the call is already in the log.
    case ReloginMode::Refuse: return false;
    case ReloginMode::SessionFault:
        throw EROSessionNotFound(QStringLiteral("Session %1 could not be found").arg(SessionId));
    }
    return TAccountService::ReLogin(SessionId, Username, Password);
}

void TSessionPeerService::GetCompany23(const QString &SessionId, qint32 CompanyId,
                                       std::unique_ptr<kxCompany23> &Company)
{
    Record("GetCompany23");
    TAccountService::GetCompany23(SessionId, CompanyId, Company);
}

QString TSessionPeerService::Control(const QString &command)
{
    const QString verb = command.section(u' ', 0, 0);
    // Takes everything after the first space, so an argument may itself contain spaces; it is
    // empty for a bare verb.
    const QString argument = command.section(u' ', 1);
    QMutexLocker lock(&m_mutex);
    if (verb == u"ops")
        return m_ops.join(u'\n');
    if (verb == u"clear") {
        m_ops.clear();
        return {};
    }
    // Back to a fresh service: a test in the same process must not meet
    // the previous test's modes or calls.
    if (verb == u"reset") {
        m_ops.clear();
        m_loginMode = LoginMode::Normal;
        m_reloginMode = ReloginMode::Normal;
        Accounts().SetSessionFault(testsvc::TSessionFault::SessionNotFound);
        return {};
    }
    if (verb == u"request")
        return m_lastRequest;
    if (verb == u"drop") {
        Accounts().DropSession(argument);
        return {};
    }
    if (verb == u"fault" && (argument == u"notfound" || argument == u"invalid")) {
        Accounts().SetSessionFault(argument == u"invalid" ? testsvc::TSessionFault::InvalidSession
                                                          : testsvc::TSessionFault::SessionNotFound);
        return {};
    }
    if (verb == u"login") {
        static const QStringList modes{QStringLiteral("normal"), QStringLiteral("empty"), QStringLiteral("blank"),
                                       QStringLiteral("nobraces"), QStringLiteral("notguid"), QStringLiteral("noresult")};
        const qsizetype index = modes.indexOf(argument);
        if (index >= 0) {
            // The index is cast directly, so the list must keep the order of LoginMode: "nobraces"
            // is at 3, as is NoBraces. An unlisted word gives -1 and falls through to "unknown
            // command".
            m_loginMode = LoginMode(index);
            return {};
        }
    }
    if (verb == u"relogin") {
        static const QStringList modes{QStringLiteral("normal"), QStringLiteral("refuse"), QStringLiteral("sessionfault")};
        const qsizetype index = modes.indexOf(argument);
        if (index >= 0) {
            // The same pairing by position holds between this list and ReloginMode.
            m_reloginMode = ReloginMode(index);
            return {};
        }
    }
    return QStringLiteral("unknown command");
}

TSessionPeerService &SessionPeerService()
{
    // Built on the first call and kept until exit, so modes and log outlive any single server
    // registered with it.
    static TSessionPeerService service;
    return service;
}

void RegisterSessionPeerService(TROServer &server)
{
    kxUsers_Intf_Initialize();
    server.RegisterService(std::make_unique<TkxUserServices_Invoker>(SessionPeerService()));
}

} // namespace korv::test
