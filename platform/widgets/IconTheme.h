#pragma once

namespace korv {

// Points QIcon at the Breeze icon theme in the XDG data folders. Platforms
// such as offscreen set neither a search path nor a theme name, which leaves
// every themed icon empty; the program and the test main call this once after
// the application object exists.
void SetUpIconTheme();

} // namespace korv
