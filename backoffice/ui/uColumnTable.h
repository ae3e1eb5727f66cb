#pragma once

// A list page declares each of its columns once, as a row of a column table:
// its caption and how a record shows in it. The table gives the header, the
// cells, the initial visibility and widths; TColumnTableModel shows a vector
// of records through it, and ColumnItems makes a row for a page that keeps
// its rows as items.

#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/OutputProgress.h"

#include <QAbstractTableModel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace korv {

template <class TRecord> struct TListColumn {
    int Id; // the page's column number; the rows are in that order
    const char *Caption;
    QVariant (*Value)(const TRecord &record); // nullptr for a column left empty
    bool Shown = true;
    int Band = 0; // the group of columns it is shown under, where a page has them
    Qt::Alignment Alignment = {};
    bool Check = false;          // a Boolean value shown as a check instead of a text
    const char *Name = nullptr;  // the name a grid stores its layout under
    bool Money = false;
    bool Fixed = false;          // kept out of the grid's customisation
    int Width = 0;               // the grid's first width; 0 leaves it to the grid
    // The typed value a grid sorts, sums and exports where the shown value is
    // a text (a date, an amount); without one the shown value.
    QVariant (*Typed)(const TRecord &record) = nullptr;

    constexpr TListColumn Hidden() const { return With(&TListColumn::Shown, false); }
    constexpr TListColumn InBand(int band) const { return With(&TListColumn::Band, band); }
    constexpr TListColumn Aligned(Qt::Alignment alignment) const { return With(&TListColumn::Alignment, alignment); }
    constexpr TListColumn AsCheck() const { return With(&TListColumn::Check, true); }
    constexpr TListColumn Named(const char *name) const { return With(&TListColumn::Name, name); }
    constexpr TListColumn AsMoney() const { return With(&TListColumn::Money, true); }
    constexpr TListColumn NotCustomizable() const { return With(&TListColumn::Fixed, true); }
    constexpr TListColumn Wide(int width) const { return With(&TListColumn::Width, width); }
    constexpr TListColumn TypedAs(QVariant (*typed)(const TRecord &)) const { return With(&TListColumn::Typed, typed); }

private:
    template <class T, class V> constexpr TListColumn With(T TListColumn::*member, V value) const
    {
        TListColumn column = *this;
        column.*member = value;
        return column;
    }
};

template <class TRecord> using TColumnTable = std::span<const TListColumn<TRecord>>;

// Whether every row's Id is its position, checked where the table is written.
template <class TRecord, std::size_t N> constexpr bool ColumnsInOrder(const TListColumn<TRecord> (&columns)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (columns[i].Id != int(i))
            return false;
    return true;
}

template <class TRecord> QStringList ColumnCaptions(TColumnTable<TRecord> columns)
{
    QStringList captions;
    for (const TListColumn<TRecord> &column : columns)
        captions << QString::fromLatin1(column.Caption);
    return captions;
}

// The cell's data in a role, as ColumnItems leaves it in its item: a cell
// without a value has none in any role; valueRole (-1: none) answers the
// typed value.
template <class TRecord>
QVariant ColumnData(const TListColumn<TRecord> &column, const TRecord &record, int role, int valueRole = -1)
{
    const bool asked = role == Qt::DisplayRole || role == Qt::CheckStateRole || role == Qt::TextAlignmentRole ||
                       (valueRole >= 0 && role == valueRole);
    if (!asked || !column.Value)
        return {};
    // A typed value is there exactly when the shown one is: sorting and
    // aligning read it, not the text made for showing.
    if (column.Typed && (role == valueRole || role == Qt::TextAlignmentRole)) {
        const QVariant typed = column.Typed(record);
        if (role == valueRole || !typed.isValid())
            return typed;
        return column.Alignment ? QVariant(int(column.Alignment)) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && !column.Alignment)
        return {};
    if (role == Qt::DisplayRole && column.Check)
        return {};
    if (role == Qt::CheckStateRole && !column.Check)
        return {};
    const QVariant value = column.Value(record);
    if (!value.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return value;
    case Qt::CheckStateRole:
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(column.Alignment);
    default:
        return value;   // the value role of a column without a typed value
    }
}

template <class TRecord> QVariant ColumnHeader(const TListColumn<TRecord> &column, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(column.Caption);
    case DataGrid::ColumnNameRole:
        return column.Name ? QVariant(QString::fromLatin1(column.Name)) : QVariant();
    case DataGrid::MoneyColumnRole:
        return column.Money ? QVariant(true) : QVariant();
    case DataGrid::NotCustomizableRole:
        return column.Fixed ? QVariant(true) : QVariant();
    default:
        return {};
    }
}

// The header of a model whose rows are items: captions, and the names and
// marks a grid reads.
template <class TRecord> void SetColumnHeader(QStandardItemModel &model, TColumnTable<TRecord> columns)
{
    if (model.columnCount() < int(columns.size()))
        model.setColumnCount(int(columns.size()));
    for (const TListColumn<TRecord> &column : columns)
        for (int role : {int(Qt::DisplayRole), int(DataGrid::ColumnNameRole), int(DataGrid::MoneyColumnRole),
                         int(DataGrid::NotCustomizableRole)})
            if (const QVariant value = ColumnHeader(column, role); value.isValid())
                model.setHeaderData(column.Id, Qt::Horizontal, value, role);
}

// A grid's (or a tree's) columns not shown at first hidden.
template <class TView, class TRecord> void HideColumnsNotShown(TView &view, TColumnTable<TRecord> columns)
{
    for (const TListColumn<TRecord> &column : columns) {
        if (column.Shown)
            continue;
        if constexpr (std::is_base_of_v<DataGrid, TView>)
            view.SetColumnVisible(column.Id, false);
        else
            view.setColumnHidden(column.Id, true);
    }
}

// A grid's first column widths, where the table gives one.
template <class TRecord> void SetColumnWidths(DataGrid &grid, TColumnTable<TRecord> columns)
{
    for (const TListColumn<TRecord> &column : columns)
        if (column.Width > 0)
            grid.SetColumnWidth(column.Id, column.Width);
}

// Whether a cell without a value gets an item of its own. A page of many
// rows leaves its empty cells without one: read its cells through the
// model's data, not through items.
enum class EmptyCells { WithItem, WithoutItem };

// A read-only row of items showing the record. An empty value leaves its
// cell without data (nor alignment); a check column's value is the cell's
// check state. With a value role, each cell with a value keeps its typed
// value in that role too. With `kept`, a column it marks false gets no item:
// its cell stays empty.
template <class TRecord>
QList<QStandardItem *> ColumnItems(TColumnTable<TRecord> columns, const TRecord &record, int valueRole = -1,
                                   const QList<bool> *kept = nullptr, EmptyCells empty = EmptyCells::WithItem)
{
    QList<QStandardItem *> row;
    row.reserve(qsizetype(columns.size()));
    for (const TListColumn<TRecord> &column : columns) {
        if (kept && !kept->value(column.Id, true)) {
            row << nullptr;
            continue;
        }
        const QVariant value = column.Value ? column.Value(record) : QVariant();
        if (!value.isValid() && empty == EmptyCells::WithoutItem) {
            row << nullptr;
            continue;
        }
        auto *item = new QStandardItem;
        item->setEditable(false);
        if (value.isValid()) {
            if (column.Check)
                item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
            else
                item->setData(value, Qt::DisplayRole);
            if (valueRole >= 0)
                item->setData(column.Typed ? column.Typed(record) : value, valueRole);
            if (column.Alignment)
                item->setTextAlignment(column.Alignment);
        }
        row << item;
    }
    return row;
}

// Read-only rows of records, one column per row of the table. A cell is
// worked out from its record when it is asked for, so that many rows cost
// their records alone: a cell without a value is empty (nor aligned), a check
// column's value is its check state, and with a value role each cell with a
// value answers its typed value there too.
template <class TRecord> class TColumnTableModel : public QAbstractTableModel {
public:
    TColumnTableModel(TColumnTable<TRecord> columns, QObject *parent = nullptr, int valueRole = -1)
        : QAbstractTableModel(parent), m_columns(columns), m_valueRole(valueRole)
    {
    }

    void SetRecords(std::vector<TRecord> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    // The records shown and the given ones change places in one reset.
    void SwapRecords(std::vector<TRecord> &records)
    {
        beginResetModel();
        m_records.swap(records);
        endResetModel();
    }
    void AppendRecord(TRecord record)
    {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        m_records.push_back(std::move(record));
        endInsertRows();
    }
    void RemoveRecord(int row)
    {
        beginRemoveRows({}, row, row);
        m_records.erase(m_records.begin() + row);
        endRemoveRows();
    }
    // Changes a record in place; its row's cells are told of the change.
    template <class F> void ChangeRecord(int row, F &&change)
    {
        change(m_records.at(std::size_t(row)));
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    const std::vector<TRecord> &Records() const { return m_records; }
    const TRecord &Record(int row) const
    {
        ++m_recordReads;
        return m_records.at(std::size_t(row));
    }
    // How many times a record was read, for a test of a lookup's cost.
    std::size_t RecordReads() const { return m_recordReads; }
    TColumnTable<TRecord> Columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return ColumnData(m_columns[std::size_t(index.column())], Record(index.row()), role, m_valueRole);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        return ColumnHeader(m_columns[std::size_t(section)], role);
    }

private:
    TColumnTable<TRecord> m_columns;
    int m_valueRole;
    std::vector<TRecord> m_records;
    mutable std::size_t m_recordReads = 0;
};

// The records a search found take the place of the grid's rows in one swap,
// sorted and grouped once; until then the grid shows the rows it had.
// `arrange` sets the new rows out (opens their groups) before they show.
// The user is heard once they are sorted, every few hundred rows or groups
// as they are grouped, before the view takes them, and for the last time
// once it has, just before they are painted, which is at once: a Cancel
// given up to then puts the rows shown before back as they were, with their
// open groups, their current row and their scroll, and gives false. Either
// way `found` is left with the rows that are not shown.
template <class TRecord>
bool TakeFoundRows(DataGrid *grid, TColumnTableModel<TRecord> *model, std::vector<TRecord> &found,
                   TOutputProgress *progress, const std::function<void()> &arrange = {})
{
    if (progress && !progress->TakeInput())
        return false;
    QTableView *view = grid->View();
    GridGroupingModel *grouping = grid->GroupingModel();
    const QPersistentModelIndex current = view->currentIndex();
    const int currentSource = current.isValid() ? grid->SourceRow(current.row()) : -1;
    const QSet<QString> expanded = grouping->ExpandedGroups();
    const int scrolled = view->verticalScrollBar()->value();
    grid->setUpdatesEnabled(false);
    const auto show = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
    grouping->BeginChange();
    model->SwapRecords(found);
    const std::function<bool()> goesOn = [progress] { return OutputGoesOn(progress, 1); };
    bool taken = goesOn();
    if (taken && arrange)
        arrange();
    taken = taken && grouping->PrepareRows(goesOn) && (!progress || progress->TakeInput());
    if (taken) {
        grouping->EndChange();
        // The view took the rows unseen; nothing is handled between this
        // last hearing and their painting.
        if (!progress || progress->TakeInput()) {
            grid->setUpdatesEnabled(true);
            grid->repaint();
            return true;
        }
        // Cancelled as the view took them: the rows before are grouped again.
        grouping->BeginChange();
        model->SwapRecords(found);
        grouping->SetExpandedGroups(expanded);
        grouping->EndChange();
        if (const int row = grid->ViewRow(currentSource); row >= 0)
            view->setCurrentIndex(view->model()->index(row, std::max(current.column(), 0)));
        view->verticalScrollBar()->setValue(scrolled);
        return false;
    }
    // The rows shown before come back in their places: nothing is grouped
    // again, and the current row and the selection stay.
    model->SwapRecords(found);
    grouping->EndChangeAsBefore();
    if (current.isValid() && view->currentIndex() != current)
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    view->verticalScrollBar()->setValue(scrolled);
    return false;
}

} // namespace korv
