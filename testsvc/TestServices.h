#pragma once

namespace korv {
class TROServer;
}

namespace korv::testsvc {

// Registers every test service of the project with the server (the set that
// the server library KXHarbor25.dll and the korv-testsvc host serve).
void RegisterTestServices(TROServer &server);

} // namespace korv::testsvc
