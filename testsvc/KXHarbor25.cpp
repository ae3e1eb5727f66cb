/*
 * Fills this library's server with the shared test services.
 */
#include "ServerLibrary.h"
#include "TestServices.h"

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    RegisterTestServices(server);
}

} // namespace korv::testsvc
