#pragma once

class QComboBox;
class QLabel;
class QWidget;

namespace korv {

class TBasePage;

// Every drop-down box below the widget (searched through all children)
// pops up the main window's edit menu.
void AssignEditPopups(QWidget *root);

// Selects the box's whole text once the focus change that is under way has
// finished (a queued call, so the box's own focus handling cannot undo it).
void SelectAllLater(QComboBox *box);

// Whether the page is the main window's active page.
bool IsActivePage(const TBasePage *page);

// Runs the main window's "Go" (DisplayInfoAction).
void RunDisplayInfoAction();

// What a vehicle page that shows nothing says, so that an empty page is
// never taken for one that failed to load.
inline constexpr char16_t EmptyPageText[] = u"There is no information for this vehicle on this page.";
// The hidden label that says it, named "EmptyPageLabel"; its owner shows it
// when the page is empty.
QLabel *CreateEmptyPageLabel(QWidget *parent);

} // namespace korv
