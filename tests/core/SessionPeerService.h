#pragma once

// The test account service as the session manager's peer: it keeps a log of
// the operations it served, with the client id each request carried, and can
// be switched to the odd answers a server might give. Tests reach the copy
// inside the server library and the one behind the HTTP host in this process
// through the same text commands.

#include "AccountService.h"

#include <QMutex>
#include <QString>
#include <QStringList>

namespace korv {
class TROServer;
}

namespace korv::test {

class TSessionPeerService : public testsvc::TAccountService {
public:
    bool Login25(kxLoginInfo5 *LoginRequest, std::unique_ptr<kxLoginResult19> &LoginResult) override;
    bool Logoff(const QString &SessionID) override;
    bool ReLogin(const QString &SessionId, const QString &Username, const QString &Password) override;
    void GetCompany23(const QString &SessionId, qint32 CompanyId, std::unique_ptr<kxCompany23> &Company) override;

    // Commands (answer "" unless told otherwise):
    //   "ops"        the operations served, one a line: "<operation> <client id>"
    //   "clear"      forget them
    //   "request"    the last login request: Username|Password|ApplicationID|
    //                ApplicationVersion|IPAddress|HTTPReferrer|InnerHTTPReferrer
    //   "drop <id>"  forget an open session, as a restarted server would
    //   "fault notfound" / "fault invalid"   how unknown sessions are refused
    //   "login normal|empty|blank|nobraces|notguid|noresult"
    //                what a successful Login25 answers as its session id
    //   "relogin normal|refuse|sessionfault" how ReLogin answers
    // Anything else answers "unknown command".
    QString Control(const QString &command);

private:
    enum class LoginMode { Normal, Empty, Blank, NoBraces, NotGuid, NoResult };
    enum class ReloginMode { Normal, Refuse, SessionFault };

    void Record(const char *operation);

    QMutex m_mutex;
    QStringList m_ops;
    QString m_lastRequest;
    LoginMode m_loginMode = LoginMode::Normal;
    ReloginMode m_reloginMode = ReloginMode::Normal;
};

// The one peer service of this process (or of the server library).
TSessionPeerService &SessionPeerService();
// Registers the account contract and the peer service with a server.
void RegisterSessionPeerService(TROServer &server);

} // namespace korv::test
