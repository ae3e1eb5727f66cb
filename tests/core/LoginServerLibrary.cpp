// The test account service as a server library, for the login tests.
#include "AccountService.h"
#include "ServerLibrary.h"

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    RegisterAccountService(server);
}

} // namespace korv::testsvc
