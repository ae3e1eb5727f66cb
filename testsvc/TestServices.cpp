#include "TestServices.h"

#include "AccountService.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "ROServer.h"
#include "UpdateService.h"

namespace korv::testsvc {

void RegisterTestServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    RegisterUpdateService(server, accounts.Accounts());
    RegisterContentServices(server, accounts.Accounts());
    RegisterContentTableServices(server, accounts.Accounts());
}

} // namespace korv::testsvc
