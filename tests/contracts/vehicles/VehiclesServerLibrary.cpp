// The account and content test services as a server library. Tests load the
// same file and reach its copy of the services through VehiclesTestControl.
#include "AccountService.h"
#include "ContentControl.h"
#include "ContentServices.h"
#include "RODLLEntry.h"
#include "ServerLibrary.h"

#include <QByteArray>

namespace {

korv::testsvc::TAccountService *g_accounts = nullptr;
korv::testsvc::TContentServices *g_content = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    g_accounts = &RegisterAccountService(server);
    g_content = &RegisterContentServices(server, g_accounts->Accounts());
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void VehiclesTestControl(const char *command,
                                                                           TRODLLReplyWriter writer, void *context)
{
    const QByteArray answer =
        g_content ? korv::test::ContentControl(*g_content, g_accounts->Accounts(), QString::fromUtf8(command)).toUtf8()
                  : QByteArray("not started");
    writer(context, answer.constData(), size_t(answer.size()));
}
