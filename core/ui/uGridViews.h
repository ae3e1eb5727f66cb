#pragma once

// What the pages' grids share: customisation, the first data row, the
// highlighted search text, the watermark and its pictures.

#include <QString>

class QPainter;
class QPixmap;
class QRect;
class QWidget;

namespace korv {

class DataGrid;
class PictureCollection;

// Column filtering, grouping and moving; the group-by box goes when not.
void SetGridCustomization(DataGrid *view, bool allowed);
// Opens the leading groups down to the first data row, selects it and
// shows the rows from the top.
void FocusFirstDataRow(DataGrid *view);
// Draws the cell text with the matches of the search text highlighted;
// the view's focus picks the colours.
void DrawHighlightedText(const QWidget *view, QPainter *canvas, bool selected, const QRect &rect,
                         const QString &searchText, const QString &cellText);
void DrawWatermark(const QPixmap &picture, QPixmap &bitmap, int bottomMargin, int rightMargin);
// The pictures for grid backgrounds.
const PictureCollection &GridImageCollection();
// A watermark of the image collection's picture at `pictureIndex` in the
// grid's bottom-right corner.
void SetGridWatermark(DataGrid *grid, int pictureIndex);
// Dialogs call this after creation, so that a per-control style has one
// place to go.
void ApplyEditStyles(QWidget *control);

} // namespace korv
