#pragma once

class QPalette;

namespace korv {

// Points QIcon at the Breeze icon theme in the XDG data folders. Platforms
// such as offscreen set neither a search path nor a theme name, which leaves
// every themed icon empty; the program and the test main call this once after
// the application object exists.
void SetUpIconTheme();

// The Breeze icons are monochrome: on a dark base colour they need their
// dark variant ("breeze-dark") to stay visible, on a light one the plain one.
void FollowPaletteWithIconTheme(const QPalette &palette);

} // namespace korv
