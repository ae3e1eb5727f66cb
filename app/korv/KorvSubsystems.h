#pragma once

namespace korv {

// Adds every area's pages, navigation-bar groups, ribbon groups and action
// handlers to the main window's tables. Called once, before the window
// exists (a registration by static initialiser would be dropped with its
// unused object file by the linker).
void RegisterKorvSubsystems();

} // namespace korv
