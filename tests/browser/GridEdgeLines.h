#pragma once

// What a browse grid draws at the right edge of its last visible column and
// of its preview line: a line in the button-shadow colour.

#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QImage>
#include <QTableView>

namespace korv::test {

// The colours (as 8-bit RGB) at the right edge of the first data row's last visible cell
// and of its preview line (invalid without one), as the view paints them.
inline std::pair<QRgb, QRgb> RightEdgeColors(DataGrid *grid, int viewRow)
{
    QTableView *view = grid->View();
    const QImage image = view->viewport()->grab().toImage();
    const QHeaderView *header = view->horizontalHeader();
    int last = -1;
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    const QRect cell = view->visualRect(view->model()->index(viewRow, last));
    const QRect cells = grid->CellsRect(cell);
    const QRgb cellEdge = image.pixel(cell.right(), cells.top() + cells.height() / 2);
    const QRect preview = grid->PreviewRect(viewRow);
    const QRgb previewEdge = preview.isValid() ? image.pixel(preview.right(), preview.top() + preview.height() / 2) : 0;
    return {cellEdge, previewEdge};
}

} // namespace korv::test
