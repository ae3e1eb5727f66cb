#pragma once

#include <QString>

class QAbstractItemView;

namespace korv {

// The edit commands for the focused cell of a grid: only Copy does anything.
// The main window consults these beside the control family of qelEditFuncs.

// The grid whose inner site has the focus (the item view itself or its
// viewport), else null.
QAbstractItemView *GetActiveGridView();
// The display text of the view's focused cell; "" without one.
QString GetFocusedCellText(QAbstractItemView *view);
QString GetActiveGridCellText();

bool GridCanCut();
bool GridCanCopy();
bool GridCanPaste();
bool GridCanDelete();
bool GridCanUndo();
bool GridCanRedo();
bool GridCanSelectAll();

void GridCut();
void GridCopy();
void GridPaste();
void GridDelete();
void GridUndo();
void GridRedo();
void GridSelectAll();

} // namespace korv
