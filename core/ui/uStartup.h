#pragma once

#include <QString>

#include <functional>

namespace korv {

class TMainForm;

struct TStartupHooks {
    // Runs from the message loop once the main window has been shown.
    std::function<void(TMainForm *form)> MainFormShown;
};

// The program's start-up, message loop and shutdown, on the application
// object that exists: the MSXML re-registration, the crash-reporter filter
// registered first of all, the GDI+ check (its dialog ends the program),
// the splash, the main window created hidden and shown by the loop, and the
// loop until the main window closes. Returns the exit code.
int RunKorv(const TStartupHooks &hooks = {});

// Tells the user, before anything else is shown, that the settings file was
// damaged: which file was kept aside and that the settings start afresh.
void NoticeDamagedSettings();
// The message that stops the start when the machine settings file is
// damaged; empty when it is sound.
QString DamagedMachineSettings();

// The "Missing Component" dialog, shown modally.
void ShowMissingGdiPlusDialog();

// Whether the main window itself stands on the task bar (not on Windows 9x).
bool MainFormOnTaskBar();

} // namespace korv
