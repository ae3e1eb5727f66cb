// The test account service as a server library, with hooks that tests reach
// through the loaded library (it keeps its own copy of the service).
#include "AccountService.h"
#include "ServerLibrary.h"

#include <QString>

namespace {

korv::testsvc::TAccountService *g_service = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    g_service = &RegisterAccountService(server);
}

} // namespace korv::testsvc

// Forgets an open session; answers 0, or -1 before the library served a request.
extern "C" __attribute__((visibility("default"))) int AccountsTestDropSession(const char *sessionId)
{
    if (!g_service)
        return -1;
    g_service->Accounts().DropSession(QString::fromUtf8(sessionId));
    return 0;
}

// 0: the platform's session-not-found fault, 1: kxInvalidSession.
extern "C" __attribute__((visibility("default"))) int AccountsTestSetSessionFault(int fault)
{
    if (!g_service)
        return -1;
    g_service->Accounts().SetSessionFault(fault == 1 ? korv::testsvc::TSessionFault::InvalidSession
                                                     : korv::testsvc::TSessionFault::SessionNotFound);
    return 0;
}
