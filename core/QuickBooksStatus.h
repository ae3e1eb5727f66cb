#pragma once

#include <functional>

namespace korv {

// What the core asks about QuickBooks. The back office answers it once it
// is there; until then nothing answers and QuickBooks counts as not
// configured, not installed and not running, and starting it does nothing.
// Tests put their own answers in.
struct TQuickBooksStatus {
    std::function<bool()> IsQuickBooksConfigured;
    std::function<bool()> IsQuickBooksInstalled;
    std::function<bool()> IsQuickBooksRunning;
    std::function<void()> StartQuickBooks;
};

// The answers in force; an empty member keeps the "not there" answer.
TQuickBooksStatus &QuickBooksStatus();

bool IsQuickBooksConfigured();
bool IsQuickBooksInstalled();
bool IsQuickBooksRunning();
void StartQuickBooks();

} // namespace korv
