/*
 * Finds the item view that has the focus and copies the text of its current cell to the clipboard.
 * Each command looks the view up anew through GetActiveControl, so no state is kept between calls.
 * The other edit commands answer false and have empty actions.
 */
#include "qelGridEditFuncs.h"

#include "qelEditFuncs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QStyledItemDelegate>

namespace korv {

QAbstractItemView *GetActiveGridView()
{
    QWidget *focus = GetActiveControl();
    if (!focus)
        return nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(focus))
        return view;
    // An editor open in a cell is a child of the viewport, not of the view, so focus there gives
    // null.
    if (auto *view = qobject_cast<QAbstractItemView *>(focus->parentWidget())) {
        if (view->viewport() == focus)
            return view;
    }
    return nullptr;
}

QString GetFocusedCellText(QAbstractItemView *view)
{
    if (!view || !view->model())
        return {};
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return {};
    const QVariant value = index.data(Qt::DisplayRole);
    // The text as the cell shows it, formatted by its delegate.
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
        return delegate->displayText(value, view->locale());
    return value.toString();
}

QString GetActiveGridCellText()
{
    return GetFocusedCellText(GetActiveGridView());
}

bool GridCanCut() { return false; }
bool GridCanPaste() { return false; }
bool GridCanDelete() { return false; }
bool GridCanUndo() { return false; }
bool GridCanRedo() { return false; }
bool GridCanSelectAll() { return false; }

bool GridCanCopy()
{
    // Trimming serves the test alone: a cell showing " 12 " is copied with its spaces.
    return GetActiveGridView() && !GetActiveGridCellText().trimmed().isEmpty();
}

void GridCopy()
{
    if (GetActiveGridView())
        QGuiApplication::clipboard()->setText(GetActiveGridCellText());
}

void GridCut() {}
void GridPaste() {}
void GridDelete() {}
void GridUndo() {}
void GridRedo() {}
void GridSelectAll() {}

} // namespace korv
