#include "uGridViews.h"

#include "GridDrawing.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>

namespace korv {

void SetGridCustomization(DataGrid *view, bool allowed)
{
    view->SetCustomization(allowed);
    view->SetFilterEnabled(allowed);
    view->SetGroupingEnabled(allowed);
    if (!allowed)
        view->SetGroupByBoxVisible(false);
}

void FocusFirstDataRow(DataGrid *view)
{
    QAbstractItemModel *model = view->View()->model();
    if (!model || model->rowCount() == 0)
        return;
    // Open the leading groups, each with all it holds, down to a data row.
    int row = 0;
    while (row < model->rowCount() && view->IsGroupRow(row)) {
        view->SetGroupExpanded(row, true, true);
        ++row;
    }
    if (row >= model->rowCount())
        return;
    QTableView *table = view->View();
    // In a hidden column the current cell would take no arrow key: the
    // first column shown.
    const QHeaderView *header = table->horizontalHeader();
    int column = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            column = header->logicalIndex(visual);
            break;
        }
    }
    table->clearSelection();
    table->selectionModel()->setCurrentIndex(model->index(row, column),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // From the top: the row alone would leave its group's heading above the view.
    table->scrollToTop();
}

void DrawHighlightedText(const QWidget *view, QPainter *canvas, bool selected, const QRect &rect,
                                           const QString &searchText, const QString &cellText)
{
    const QPalette palette = view ? view->palette() : QApplication::palette();
    const bool focused = view && view->hasFocus();
    PaintHighlightedText(*canvas, rect, SplitHighlightedText(cellText, searchText),
                         HighlightColorsFor(palette, selected, focused));
}

void DrawWatermark(const QPixmap &picture, QPixmap &bitmap, int bottomMargin, int rightMargin)
{
    PaintWatermark(picture, bitmap, bottomMargin, rightMargin);
}

void SetGridWatermark(DataGrid *grid, int pictureIndex)
{
    if (!grid || !grid->View())
        return;
    QWidget *viewport = grid->View()->viewport();
    delete viewport->findChild<TGridWatermark *>(QString(), Qt::FindDirectChildrenOnly);
    new TGridWatermark(grid->View(), GridImageCollection().Picture(pictureIndex));
}

const PictureCollection &GridImageCollection()
{
    return Pictures();
}

void ApplyEditStyles(QWidget *control)
{
    // Qt double-buffers every widget, and edit controls take their look
    // from the application's style as a whole: there is nothing to set per
    // control. Dialogs still call this after creation, so that a per-control
    // style has one place to go.
    Q_UNUSED(control);
}

} // namespace korv
