#pragma once

#include <QString>

namespace korv {

// The web engine is by far the largest library korv uses: loading it at
// start would hold up the first window by the time the loader needs for it.
// korv keeps it in a module of its own beside the program and loads it when
// the first web view is made, after the window is on the screen.

// The module's file beside the program.
QString WebEngineModuleFileName();

// What the engine needs before the application object exists: shared OpenGL
// contexts, and no sandbox when running as root (the sandbox refuses it).
// Call before the QApplication is made.
void PrepareWebEngine();

// Makes web views from the module `fileName`, loaded on the first view.
// When it cannot be loaded, views are not made (CreateWebView gives null)
// and the reason is logged once.
void UseWebEngineModule(const QString &fileName);

// The exported function of the module that makes a view.
inline constexpr char WebEngineModuleEntry[] = "korvCreateWebEngineView";

} // namespace korv
