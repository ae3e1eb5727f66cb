#pragma once

#include "CrashReporter.h"

namespace korv {

// Shows what the crash reporter hands on (through the task dialog's
// answerer, like every dialog): an expected error as an error message with
// its class in the details, a fault as the crash dialog headed by the
// error's message and pointing to the report file.
void ShowCrashDialog(const CrashReport &report);

// Makes ShowCrashDialog the crash reporter's presenter.
void InstallCrashDialog();

} // namespace korv
