#pragma once

namespace korv {

// Adds the Problem Solvers page to the main window's page table. Called by
// korv before its main window exists.
void RegisterCalculatorsUi();

} // namespace korv
