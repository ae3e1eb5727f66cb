#pragma once

#include <functional>

class QString;
class QWidget;

namespace korv {

// Hooks the back office's windows into its logic: the scheduling data
// module (made with the application context) answers through the
// scheduling dialogs. Called by korv before the context exists.
void RegisterBackOfficeUi();

// The main window's side of the back office's private messages 0x801 to
// 0x806: true when the message was one of them. 0x802 to 0x805 enable the
// active window again before their dialog.
bool HandleBackOfficeMessage(int message, long long wParam);
// The main window's actions: "Recycle QuickBooks Data" (enabled while
// QuickBooks is configured) and "New Appointment" (the editor over a new
// appointment); the new estimate, work order and invoice actions are enabled
// once the transaction editor is there.
bool CanRecycleQuickBooksData();
// Throws the cached QuickBooks lists away under the busy cursor and tells
// the outcome through `status` (the main window's status text): when it was
// done, or why it failed before the error passes on to the error display.
void RecycleQuickBooksData(const std::function<void(const QString &text)> &status);
void NewAppointment();
bool CanCreateTransactions();
// Before the start-up checks of message 0x800: the one-time offer of the
// weekly sales report.
void BackOfficeStartup();
// Asks QuickBooks about the changes korv sent whose answers never came (a
// window closed or korv stopped before they did) and tells the user, in a
// message each, which were saved and which not.
void TellStoredQuickBooksChanges(QWidget *parent);
// A change QuickBooks ran but keeps no answer of is settled by asking the
// user whether it is there (installed at start).
void AskUserToCheckQuickBooksChanges();

} // namespace korv
