#include "TestServices.h"

#include "ROServer.h"

namespace korv::testsvc {

void RegisterTestServices(TROServer &)
{
    // The services of the contracts register here as they are written.
}

} // namespace korv::testsvc
