// The account, content and catalogue test services as a server library.
// Tests load the same file and reach its copy through CatalogTestControl.
#include "AccountService.h"
#include "CatalogControl.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "RODLLEntry.h"
#include "ServerLibrary.h"

#include <QByteArray>

namespace {

korv::testsvc::TContentServices *g_content = nullptr;
korv::testsvc::TCatalogServices *g_catalog = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    TSampleAccounts &accounts = RegisterAccountService(server).Accounts();
    g_content = &RegisterContentServices(server, accounts);
    g_catalog = &RegisterCatalogServices(server, accounts, *g_content);
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void CatalogTestControl(const char *command,
                                                                          TRODLLReplyWriter writer, void *context)
{
    const QByteArray answer = g_catalog ? korv::test::CatalogControl(*g_catalog, *g_content,
                                                                     QString::fromUtf8(command)).toUtf8()
                                        : QByteArray("not started");
    writer(context, answer.constData(), size_t(answer.size()));
}
