/*
 * Paints a grid cell in one of three ways: the preview line through the base delegate with an
 * altered option, an ordinary column through the base delegate unchanged, and a highlight column
 * by hand. Setters store what the next paint reads, and a new search text also asks for that
 * repaint. The right-edge line goes on last, whichever way was taken.
 */
#include "GridHighlightDelegate.h"

#include "uGridViews.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace korv {

TGridHighlightDelegate::TGridHighlightDelegate(DataGrid *grid) : GridItemDelegate(grid), m_grid(grid)
{
    grid->View()->setItemDelegate(this);
}

void TGridHighlightDelegate::SetSearchText(const QString &text)
{
    m_searchText = text;
    m_grid->View()->viewport()->update();
}

void TGridHighlightDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const int column = index.column();
    const bool preview = column == m_grid->PreviewColumn();
    // A preview column that is also a highlight column takes the highlighted branch below.
    if (!m_columns.contains(column) && preview) {
        // The preview line's own style: indented 2 on both sides, in the
        // dark shadow colour unless selected, as far as it reads on the list.
        QStyleOptionViewItem line = option;
        line.rect.adjust(2, 0, -2, 0);
        line.palette.setColor(QPalette::Text,
                              ReadableOn(option.palette.color(QPalette::Dark), option.palette.color(QPalette::Base)));
        GridItemDelegate::paint(painter, line, index);
    } else if (!m_columns.contains(column)) {
        GridItemDelegate::paint(painter, option, index);
    } else {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(option.rect);
        if (selected) {
            const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                      : QPalette::Inactive;
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        // With the cell's left at 100 the text starts at 102; an icon takes 102 to 117 and moves
        // the text to 122.
        QRect textRect = option.rect.adjusted(IconLeft, 0, -2, 0);
        if (m_icons) {
            const QTableView *view = m_grid->View();
            // The icon provider counts rows of the source, while the index and the current row
            // count the view's, so the row is mapped for it alone.
            const int sourceRow = m_grid->SourceRow(index.row());
            const bool current = view->currentIndex().isValid() && view->currentIndex().row() == index.row();
            const int icon = sourceRow >= 0 ? m_icons(sourceRow, column, current) : -1;
            // A row 21 high puts the icon 2 down; one lower than 16 would give a negative offset
            // and starts at the top instead.
            if (icon >= 0) {
                // Centred on the text's line, whatever the row height.
                painter->drawPixmap(option.rect.left() + IconLeft,
                                    option.rect.top() + qMax(0, (option.rect.height() - IconSize) / 2),
                                    Images16().Pixmap(icon));
                textRect.setLeft(option.rect.left() + IconLeft + IconSize + TextGap);
            }
        }
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        DrawHighlightedText(m_grid->View(), painter, selected, textRect, m_searchText, text);
        painter->restore();
    }
    // Comes after the cell's own drawing, since a selected cell's fill would cover the line.
    if (m_rightEdgeLines && (preview || IsLastVisibleColumn(column))) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
}

bool TGridHighlightDelegate::IsLastVisibleColumn(int column) const
{
    const QHeaderView *header = m_grid->View()->horizontalHeader();
    // Walks from the right in visual order, as columns can be moved: with logical columns shown as
    // 2, 0, 1 and 1 hidden, only 0 gives true.
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical == column;
    }
    return false;
}

} // namespace korv
