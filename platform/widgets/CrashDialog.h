#pragma once

#include "CrashReporter.h"

namespace korv {

// Shows a crash report as an error task dialog (through the task dialog's
// answerer, like every dialog).
void ShowCrashDialog(const CrashReport &report);

// Makes ShowCrashDialog the crash reporter's presenter.
void InstallCrashDialog();

} // namespace korv
