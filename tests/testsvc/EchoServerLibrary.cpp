/*
 * Fills the library's server with the echo service, nothing else.
 */
#include "EchoService.h"
#include "ServerLibrary.h"

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    test::RegisterEchoService(server);
}

} // namespace korv::testsvc
