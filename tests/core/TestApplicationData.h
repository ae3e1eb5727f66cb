#pragma once

// The program's real data module for tests outside the main window's own,
// which reach it through its interface as the areas' pages do.

#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"

#include <memory>

namespace korv::test {

// A new data module: it checks the connection (ApplicationDataSeams) and
// loads the data settings, as the main window's creation does.
std::unique_ptr<IApplicationServices> MakeApplicationData();
// The data module's own steps that no area calls.
bool TryLogin(IApplicationServices &data);
bool StartupAborted(const IApplicationServices &data);

} // namespace korv::test
