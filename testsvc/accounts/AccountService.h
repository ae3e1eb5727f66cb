#pragma once

// The test account service: logs users of the sample shop in and out,
// renews sessions and answers the shop's record to an open session, as the
// real account server does for the calls korv makes. The other operations
// of the contract are refused (TkxUserServices_Refusing).
//
// Secrets that the contract could carry back (user passwords, the payment
// gateway's login and key) are never filled in.

#include "SampleAccounts.h"
#include "kxUsers_Intf_Invoker.h"

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TAccountService : public TkxUserServices_Refusing {
public:
    TSampleAccounts &Accounts() { return m_accounts; }

    bool Login25(kxLoginInfo5 *LoginRequest, std::unique_ptr<kxLoginResult19> &LoginResult) override;
    bool Logoff(const QString &SessionID) override;
    bool ReLogin(const QString &SessionId, const QString &Username, const QString &Password) override;
    bool VerifySessionExists(const QString &SessionId) override;
    void GetCompany23(const QString &SessionId, qint32 CompanyId, std::unique_ptr<kxCompany23> &Company) override;

private:
    TSampleAccounts m_accounts;
};

// Registers the account contract and the one account service of this
// process with a server, and answers that service (tests reach the sample
// accounts through it).
TAccountService &RegisterAccountService(TROServer &server);

} // namespace korv::testsvc
