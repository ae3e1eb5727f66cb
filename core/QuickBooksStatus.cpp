/*
 * Forwards the QuickBooks questions and the start request to callbacks in one shared status
 * object, built on first use. Without a callback a question answers false and the start request
 * does nothing.
 */
#include "QuickBooksStatus.h"

namespace korv {

TQuickBooksStatus &QuickBooksStatus()
{
    static TQuickBooksStatus status;
    return status;
}

bool IsQuickBooksConfigured()
{
    const auto &answer = QuickBooksStatus().IsQuickBooksConfigured;
    return answer && answer();
}

bool IsQuickBooksInstalled()
{
    const auto &answer = QuickBooksStatus().IsQuickBooksInstalled;
    return answer && answer();
}

bool IsQuickBooksRunning()
{
    const auto &answer = QuickBooksStatus().IsQuickBooksRunning;
    return answer && answer();
}

void StartQuickBooks()
{
    if (const auto &start = QuickBooksStatus().StartQuickBooks)
        start();
}

} // namespace korv
