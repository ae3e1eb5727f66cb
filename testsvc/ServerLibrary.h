#pragma once

// A server library: a shared object named with the ".dll" extension that the
// library channel loads into korv's process. It keeps its own private copy
// of the remoting code and exports only the entry of RODLLEntry.h.
// Each library provides RegisterLibraryServices, which fills its server on
// the first request.

namespace korv {
class TROServer;
}

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server);

} // namespace korv::testsvc
