#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "GridFilter.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace korv {

class GridFooter;
class GridGroupingModel;

enum class SummaryKind { None, Sum, Count, Min, Max, Average };

// The cells' default delegate: a date-time without a time of day shows as
// its date alone, and a Boolean cell with a check box shows the box without
// "true" or "false". Delegates of grid columns derive from it.
class GridItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// What RestoreLayout found.
enum class LayoutRestore {
    Restored,         // the stored layout is in place
    NoFile,           // nothing stored; the layout is unchanged
    RevisionChanged,  // stored under another revision: the default layout is in place
    Unreadable,       // the stored layout is damaged; the layout is unchanged
};

// A data grid: a table view over the caller's model, sorted and filtered
// through a proxy and grouped through a second one, with footer summaries per
// column, a text while it is empty, one popup menu, columns that can be
// hidden, moved and sized to the width, a group-by box above and a filter bar
// below, and a layout that is saved to a file and restored with a revision
// (a layout stored under another revision is not used).
class DataGrid : public QWidget {
    Q_OBJECT

public:
    enum class GridLines { Both, Horizontal, None };

    explicit DataGrid(QWidget *parent = nullptr);

    // The grid does not own the model.
    void SetModel(QAbstractItemModel *model);
    QAbstractItemModel *Model() const { return m_model; }
    QSortFilterProxyModel *Proxy() const { return m_proxy; }
    QTableView *View() const { return m_view; }
    // The model the view shows: the proxy's rows with group rows among them.
    GridGroupingModel *GroupingModel() const { return m_grouping; }
    // The source row of a row of the view; -1 for a group row.
    int SourceRow(int viewRow) const;
    // The row of the view that shows a source row; -1 while its group is closed.
    int ViewRow(int sourceRow) const;

    // The role whose values are sorted and summed (display unless set).
    void SetValueRole(int role);
    int ValueRole() const { return m_valueRole; }

    // Summaries; SummaryValue is empty while no row has a value in the column
    // (a count is then 0).
    void SetSummary(int column, SummaryKind kind);
    SummaryKind Summary(int column) const { return m_summaries.value(column, SummaryKind::None); }
    std::optional<double> SummaryValue(int column) const;
    QString SummaryText(int column) const;
    // The summary over some rows of the view (a group's rows, say), group
    // rows among them skipped; empty while none of them has a value.
    QString SummaryTextOfViewRows(int column, const QList<int> &viewRows) const;
    // The same over rows of the proxy (the sorted and filtered rows).
    std::optional<double> SummaryOfProxyRows(int column, const QList<int> &proxyRows) const;
    QString SummaryTextOfProxyRows(int column, const QList<int> &proxyRows) const;
    using SummaryFormatter = std::function<QString(int column, SummaryKind kind, double value)>;
    void SetSummaryFormatter(SummaryFormatter formatter);
    void SetFooterVisible(bool visible);
    bool IsFooterVisible() const;
    GridFooter *Footer() const { return m_footer; }

    // The text shown while there are no rows; by default the program-wide one.
    void SetEmptyText(const QString &text);
    QString EmptyText() const;
    static void SetDefaultEmptyText(const QString &text);
    static QString DefaultEmptyText();

    // The grid does not own the menu; it pops up on the grid's context menu.
    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const { return m_popupMenu; }

    void SetEditable(bool editable);
    void SetRowSelect(bool rowSelect);
    void SetGridLines(GridLines lines);
    // Columns share the width in proportion to their own widths, none
    // narrower than its caption; when the captions do not fit side by side
    // the columns keep their own widths and the grid scrolls sideways.
    void SetColumnAutoWidth(bool autoWidth);
    bool ColumnAutoWidth() const { return m_autoWidth; }
    // A column of numbers shows each value whole: shared widths never go
    // below its widest cell, measured again as its values change.
    void SetColumnShowsValuesWhole(int column);
    // The widths that share `available` in proportion to `designs`, none
    // below its floor; when the floors do not fit, each design width raised
    // to its floor.
    static QList<int> ShareWidth(int available, const QList<int> &designs, const QList<int> &floors);
    // Whether the user may move columns and hide them from the header's menu.
    void SetCustomization(bool allowed);
    void SetSortingEnabled(bool enabled);
    void SortByColumn(int column, Qt::SortOrder order);
    // The owner's say in sorting: called with two source rows, the sorted
    // column and the proxy's own answer (negative, 0 or positive), it
    // answers for ascending order the same way; a descending sort reverses
    // the answer. Without a hook the proxy's own answer holds.
    using CompareHook = std::function<int(int sourceRowA, int sourceRowB, int column, int defaultOrder)>;
    void SetCompareHook(CompareHook hook);
    // An order of the rows that stands for every column's (negative: row A
    // first), asked alone: the proxy's own answer is not worked out.
    using RowOrder = std::function<int(int sourceRowA, int sourceRowB)>;
    void SetRowOrder(RowOrder order);
    // Sorts again, after something the hook reads has changed.
    void Resort();

    // The preview column: shown as a full-width line under each data row
    // instead of as a column of its own, drawn by the view's delegate for
    // that column, and part of its row for selection, copying and printing.
    // -1 (the default) for none.
    void SetPreviewColumn(int column);
    int PreviewColumn() const { return m_previewColumn; }
    // The part of a row (viewport coordinates) that its cells and its
    // preview line take; the whole row while there is no preview.
    QRect CellsRect(const QRect &rowRect) const;
    QRect PreviewRect(int viewRow) const;

    // The selected data rows as text: per row the visible columns in their
    // order, then the preview, separated by tabs; one line per row.
    QString SelectedRowsText() const;
    void CopySelectedRows() const;

    void SetColumnVisible(int column, bool visible);
    bool IsColumnVisible(int column) const;
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    // A column's name in the stored layout: the header's ColumnNameRole
    // data, else its caption.
    static constexpr int ColumnNameRole = Qt::UserRole + 1;
    // A column whose header answers true for this role is not offered in
    // the header menu's column list.
    static constexpr int NotCustomizableRole = Qt::UserRole + 2;
    // A column whose header answers true for this role holds amounts of
    // money (exports give them a currency format).
    static constexpr int MoneyColumnRole = Qt::UserRole + 3;
    QString ColumnName(int column) const;
    int ColumnByName(const QString &name) const;
    // What the user knows a column by: its header's caption, else its name.
    QString ColumnCaption(int column) const;
    // A value as the column's cells show it: through the column's delegate.
    QString ValueText(int column, const QVariant &value) const;
    // What a cell of the proxy shows.
    QString CellText(int proxyRow, int column) const;

    // Filtering: each column's criteria, all of which a row must meet.
    void SetFilterEnabled(bool enabled);  // whether the user may filter
    bool IsFilterEnabled() const { return m_filterEnabled; }
    const GridFilter &Filter() const { return m_filter; }
    void SetFilter(const GridFilter &filter);
    void SetColumnFilter(const ColumnFilter &filter);
    void ClearFilter();
    // Switches the filter off and on without losing it.
    void SetFilterActive(bool active);
    // The filter in words, with the columns' captions and the values as
    // their cells show them.
    QString FilterText() const;
    // The criteria on their own, as a byte stream; restoring a damaged
    // stream throws Exception and changes nothing.
    QByteArray SaveFilter() const { return m_filter.Save(); }
    void RestoreFilter(const QByteArray &data);
    // The column's distinct cell texts over all rows, sorted, then put in
    // the owner's order by the hook when there is one.
    QStringList ColumnValues(int column) const;
    using FilterValuesHook = std::function<void(int column, QStringList &values)>;
    void SetFilterValuesHook(FilterValuesHook hook);
    // Pops up the column's filter editor; it deletes itself when closed.
    QWidget *OpenFilterPopup(int column);
    QWidget *FilterBar() const { return m_filterBar; }

    // Grouping by columns, outermost first.
    void SetGroupingEnabled(bool enabled);  // whether the user may group
    bool IsGroupingEnabled() const { return m_groupingEnabled; }
    // The box shows while grouping is allowed and either asked for or in use.
    void SetGroupByBoxVisible(bool visible);
    bool IsGroupByBoxVisible() const;
    QWidget *GroupByBox() const { return m_groupByBox; }
    void GroupByColumn(int column, int position = -1);
    void UngroupColumn(int column);
    void ClearGrouping();
    QList<int> GroupedColumns() const;
    bool IsGroupRow(int viewRow) const;
    bool IsGroupExpanded(int viewRow) const;
    void SetGroupExpanded(int viewRow, bool expanded, bool recursive = false);
    // Every group, nested ones included, in one change.
    void SetAllGroupsExpanded(bool expanded);

    // The header's menu for a column (-1: none); the caller owns it.
    QMenu *CreateHeaderMenu(int column);

    // Layout: visible columns, their order and widths, summaries, sorting,
    // grouping and the filter.
    QByteArray SaveLayout(const QString &revision) const;
    bool SaveLayoutToFile(const QString &fileName, const QString &revision, QString *error = nullptr) const;
    // An empty revision accepts any stored one. The first restore notes the
    // layout in place as the default that a changed revision brings back.
    LayoutRestore RestoreLayout(const QByteArray &data, const QString &revision, QString *error = nullptr);
    LayoutRestore RestoreLayoutFromFile(const QString &fileName, const QString &revision, QString *error = nullptr);
    void CaptureDefaultLayout();
    void ResetLayout();

signals:
    void PopupMenuRequested(const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QJsonObject LayoutObject(const QString &revision) const;
    bool ApplyLayout(const QJsonObject &layout, QString *error);
    QString FormatSummary(int column, const std::optional<double> &value) const;
    // The model's rows the proxy shows, and a summary over some of them.
    QList<int> ShownSourceRows() const;
    std::optional<double> SummaryOfSourceRows(int column, const QList<int> &sourceRows) const;
    void ScheduleSummaries();
    void UpdateSummaries();
    void ApplyAutoWidth();
    void ShowHeaderMenu(const QPoint &position);
    void ApplyFilter();
    bool AcceptsRow(int sourceRow) const;
    void UpdateFilterBar();
    // Each distinct cell text of the column with what its cells show.
    QHash<QString, QString> ShownValues(int column) const;
    void ApplyGrouping(const QList<int> &columns);
    void UpdateGroupByBox();

    QPointer<QAbstractItemModel> m_model;
    QSortFilterProxyModel *m_proxy;
    GridGroupingModel *m_grouping;
    QTableView *m_view;
    QWidget *m_groupByBox;
    QLabel *m_groupByHint;
    QWidget *m_filterBar;
    QCheckBox *m_filterCheck;
    QLabel *m_filterLabel;
    GridFilter m_filter;
    QList<std::pair<int, ColumnFilter>> m_activeFilter;  // column, criteria
    bool m_filterEnabled = true;
    bool m_groupingEnabled = true;
    bool m_groupByBoxShown = false;
    int m_pressedSection = -1;
    int m_pressedVisual = -1;
    GridFooter *m_footer;
    QHash<int, SummaryKind> m_summaries;
    SummaryFormatter m_formatter;
    FilterValuesHook m_filterValuesHook;
    int m_valueRole = Qt::DisplayRole;
    std::optional<QString> m_emptyText;
    QPointer<QMenu> m_popupMenu;
    int m_previewColumn = -1;
    int m_plainRowHeight = 0;
    bool m_autoWidth = false;
    bool m_customization = true;
    bool m_summariesPending = false;
    bool m_summariesHeld = false;   // asked for while the grouping held a change
    QHash<int, int> m_designWidths;
    QSet<int> m_wholeValueColumns;
    std::optional<QJsonObject> m_defaultLayout;
};

} // namespace korv
