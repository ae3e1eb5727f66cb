#pragma once

#include <QFrame>
#include <QMap>
#include <QStandardItemModel>

class QLabel;
class QToolButton;

namespace korv {

class DataGrid;
class TDADataTable;
class TkxAttribute;

// The cells of one wiring group: column 0 the row's order (hidden, the sort
// column), column 1 the row's caption, then one column per value column.
// A value cell keeps whether it names an attribute or holds a fixed text;
// an attribute cell shows the current vehicle's value of that attribute.
class TTabularCellModel : public QStandardItemModel {
    Q_OBJECT

public:
    // On a value cell: the attribute id, when it names one.
    static constexpr int AttributeIdRole = Qt::UserRole + 1;
    // On a value cell: what the cell record holds (the id or the text).
    static constexpr int StoredTextRole = Qt::UserRole + 2;
    // On a column header: the starting width from the width hint.
    static constexpr int HintWidthRole = Qt::UserRole + 3;

    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The attribute a value cell names; null for a text cell or an
    // attribute the vehicle's structure lacks.
    TkxAttribute *AttributeOf(const QModelIndex &index) const;
    bool IsImageCell(const QModelIndex &index) const;
};

// One wiring group of a tabular category: a header with an expand button
// and a grid that shows every row without scrolling.
class TTabularGroupFrame : public QFrame {
    Q_OBJECT

public:
    static constexpr int HeaderHeight = 25;
    static constexpr int BestFitMaxWidth = 200;

    explicit TTabularGroupFrame(QWidget *parent = nullptr);
    ~TTabularGroupFrame() override;

    // Builds the grid of the group table's current record.
    void LoadGroup();
    void AdjustHeight();
    void RequestResize();
    void SetPrintMode(bool on);
    bool PrintMode() const { return m_printMode; }
    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    // Clears the focused cell and the selection, and the grid's focus.
    void ClearFocusedCell();
    void FocusFirstCell();

    QFrame *HeaderPanel() const { return m_headerPanel; }
    QLabel *HeaderLabel() const { return m_headerLabel; }
    QToolButton *ExpandButton() const { return m_expandButton; }
    DataGrid *Grid() const { return m_grid; }
    TTabularCellModel *Cells() const { return m_cells; }
    // ColumnId -> grid column, RowId -> source row.
    const QMap<int, int> &ColumnMap() const { return m_columnMap; }
    const QMap<int, int> &RowMap() const { return m_rowMap; }
    // Visible rows and value columns.
    int RecordCount() const;
    int VisibleColumnCount() const;

signals:
    // The grid got the focus.
    void GridEntered(TTabularGroupFrame *group);
    // The focused cell or row changed.
    void FocusedCellChanged(TTabularGroupFrame *group);
    // A cell was clicked.
    void CellClicked(TTabularGroupFrame *group, const QModelIndex &sourceIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildGrid();
    void BuildColumns(TDADataTable *columns, TDADataTable *cells);
    void BuildRows(TDADataTable *rows, TDADataTable *cells);
    void FillCells(TDADataTable *cells);
    void RemoveBlanks();
    void BestFit();
    bool HasNonBlankCell(TDADataTable *cells, const QString &field, int id) const;

    QFrame *m_headerPanel;
    QToolButton *m_expandButton;
    QLabel *m_headerLabel;
    DataGrid *m_grid;
    TTabularCellModel *m_cells;
    QMap<int, int> m_columnMap;
    QMap<int, int> m_rowMap;
    bool m_printMode = false;
    bool m_adjusting = false;
};

} // namespace korv
