#pragma once

namespace korv {

// Hooks the QuickBooks windows into the logic: the merchant ticket dialogs
// answer the card authorizer. Called by korv before its main window exists.
void RegisterQuickBooksUi();

} // namespace korv
