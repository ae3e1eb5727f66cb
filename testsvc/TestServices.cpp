#include "TestServices.h"

#include "AccountService.h"
#include "ROServer.h"

namespace korv::testsvc {

void RegisterTestServices(TROServer &server)
{
    RegisterAccountService(server);
}

} // namespace korv::testsvc
