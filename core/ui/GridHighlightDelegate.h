#pragma once

#include "widgets/DataGrid.h"

#include <QList>
#include <QString>

#include <functional>

namespace korv {

// Draws the cells of a browse grid the way its pages show names and
// descriptions: on the chosen columns the cell keeps the grid's background
// (and so its watermark) unless it is selected, an icon of the 16-pixel list
// may stand 2 pixels from the left, centred on the text's line, with the
// text 4 pixels after it, and the text has every match of the search text
// highlighted (DrawHighlightedText). Other columns are
// drawn as usual, a preview line among them indented and in the dark shadow
// colour. Optionally the last visible column and the preview line
// get a line in the button-shadow colour at their right edge.
class TGridHighlightDelegate : public GridItemDelegate {
    Q_OBJECT

public:
    // The icon of a cell: its source row, its column and whether its row is
    // the grid's current one; an index of the 16-pixel list, -1 for none.
    using IconProvider = std::function<int(int sourceRow, int column, bool current)>;

    // Set on the grid's view as its delegate.
    explicit TGridHighlightDelegate(DataGrid *grid);

    DataGrid *Grid() const { return m_grid; }
    void SetHighlightColumns(const QList<int> &columns) { m_columns = columns; }
    QList<int> HighlightColumns() const { return m_columns; }
    // Empty: no highlight. The grid is redrawn.
    void SetSearchText(const QString &text);
    QString SearchText() const { return m_searchText; }
    void SetIconProvider(IconProvider provider) { m_icons = std::move(provider); }
    void SetRightEdgeLines(bool on) { m_rightEdgeLines = on; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int IconLeft = 2;
    static constexpr int IconSize = 16;
    static constexpr int TextGap = 4;

private:
    bool IsLastVisibleColumn(int column) const;

    DataGrid *m_grid;
    QList<int> m_columns;
    QString m_searchText;
    IconProvider m_icons;
    bool m_rightEdgeLines = false;
};

} // namespace korv
