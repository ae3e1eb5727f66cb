/*
 * Registers the test services on one server in the order of their dependencies: the accounts come
 * first because the others take them, and the content comes before the catalog, which uses it. The
 * caller gets the content database.
 */
#include "TestServices.h"

#include "AccountService.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "ROServer.h"
#include "UpdateService.h"

namespace korv::testsvc {

TSampleDatabase &RegisterTestServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    RegisterUpdateService(server, accounts.Accounts());
    TContentServices &content = RegisterContentServices(server, accounts.Accounts());
    RegisterCatalogServices(server, accounts.Accounts(), content);
    RegisterContentTableServices(server, accounts.Accounts());
    return content.Content();
}

} // namespace korv::testsvc
