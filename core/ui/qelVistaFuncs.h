#pragma once

class QWidget;

namespace korv {

// Windows Vista tests and the switch to its newer form font. Linux answers
// as a current Windows (see TWindowsFacts): Vista or later, without desktop
// composition.

// The major Windows version is above 5.
bool IsWindowsVista();
// On Vista or later: the machine policy value "EnableLUA" (false when it or
// its key is missing or unreadable).
bool IsUACEnabled();
// On Vista or later: desktop composition is on.
bool IsCompositionEnabled();
// On Vista or later, when the form's font is not "Segoe UI" yet and that font
// is installed, the form takes "Segoe UI" one point larger. Forms call it
// when they are created.
void SetVistaFonts(QWidget *form);

} // namespace korv
