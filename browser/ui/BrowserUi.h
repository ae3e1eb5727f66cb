#pragma once

namespace korv {

// Adds the browser's pages and navigation-bar frames to the main window's
// tables. Called by korv before its main window exists.
void RegisterBrowserUi();
// Makes the data module create the browser's vehicle state, with its
// dialogs; part of RegisterBrowserUi.
void RegisterBrowserStateUi();
// The product grids show the focused product in a TProductDetailsFrame.
void UseProductDetailsFrame();

} // namespace korv
