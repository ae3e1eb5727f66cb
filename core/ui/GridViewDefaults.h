#pragma once

class QMenu;

namespace korv {

class DataGrid;

// The text every grid shows while it has no rows.
inline constexpr char16_t EmptyGridText[] = u"There are no items to show in this view.";

// The program's common options of a grid: locale-aware sorting, the empty
// text, horizontal grid lines only, columns sized to the width, the grid's
// popup menu, incremental search, and editing allowed exactly when editable.
void ApplyGridViewDefaults(DataGrid *grid, bool editable);

// The grid's popup menu from the program-wide list, created and bound to the
// grid the first time; a grid never gets a second one. The menu goes when
// its grid goes, and FreeGridPopupMenus frees the rest at program end.
QMenu *GetGridPopupMenu(DataGrid *grid);
int GridPopupMenuCount();
// Whether the grid offers its popup menu (the "AdvancedGrids" setting).
void SetGridPopupMenuEnabled(DataGrid *grid, bool enabled);
void FreeGridPopupMenus();

} // namespace korv
