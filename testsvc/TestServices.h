#pragma once

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TSampleDatabase;

// Registers every test service of the project with the server (the set that
// the server library KXHarbor25.dll and the korv-testsvc host serve);
// answers the data set they share.
TSampleDatabase &RegisterTestServices(TROServer &server);

} // namespace korv::testsvc
