/*
 * Binds a grid to chosen fields of a data source through a proxy model that filters columns but
 * not rows. The proxy looks up each field's source column once, when it is built; BindGridFields
 * then moves the header sections into the listed order and retires the proxy of an earlier
 * binding.
 */
#include "uBoundGrid.h"

#include "DADataSource.h"
#include "DADataTable.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QItemSelectionModel>
#include <QTableView>

namespace korv {

namespace {

// The listed fields of the source, with the listed captions.
class TFieldColumnsModel : public QSortFilterProxyModel {
public:
    TFieldColumnsModel(TDADataSource *source, const QList<TBoundColumn> &columns, QObject *parent)
        : QSortFilterProxyModel(parent)
    {
        // The captions are filled before the source model is set, because filterAcceptsColumn
        // decides from their keys. A field the source lacks gets no entry and so no column.
        for (const TBoundColumn &column : columns) {
            const int sourceColumn = source->ColumnOf(column.Field);
            if (sourceColumn >= 0)
                m_captions.insert(sourceColumn, column.Caption);
        }
        setSourceModel(source);
    }

    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &) const override
    {
        return m_captions.contains(sourceColumn);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString caption = m_captions.value(SourceColumnOf(section));
            // An empty caption falls through to the source's own header text.
            if (!caption.isEmpty())
                return caption;
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &proxy) const override
    {
        return proxy.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // The source column shown as the section (also while there are no rows).
    int SourceColumnOf(int section) const
    {
        // Counts the accepted columns in source order: with source columns 1 and 4 listed, section
        // 0 gives 1, section 1 gives 4 and section 2 gives -1.
        int shown = -1;
        for (int column = 0; column < sourceModel()->columnCount(); ++column) {
            if (m_captions.contains(column) && ++shown == section)
                return column;
        }
        return -1;
    }
    int SectionOf(int sourceColumn) const
    {
        int shown = -1;
        for (int column = 0; column < sourceModel()->columnCount(); ++column) {
            if (m_captions.contains(column)) {
                ++shown;
                if (column == sourceColumn)
                    return shown;
            }
        }
        return -1;
    }

private:
    QHash<int, QString> m_captions;
};

} // namespace

void BindGridFields(DataGrid *grid, TDADataSource *source, const QList<TBoundColumn> &columns,
                    const QString &previewField)
{
    QAbstractItemModel *previous = grid->Model();
    auto *model = new TFieldColumnsModel(source, columns, grid);
    grid->SetModel(model);
    // The listed order, whatever the fields' order in the table.
    QHeaderView *header = grid->View()->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        // Sections are numbered in source order, so the wanted order is made by moving them. For
        // fields at source columns 4 and 1, section 1 moves to the front first, and section 0 then
        // stays second.
        const int section = model->SectionOf(source->ColumnOf(columns[i].Field));
        if (section >= 0)
            header->moveSection(header->visualIndex(section), i);
    }
    // The preview field must also be among the listed columns; otherwise SectionOf yields -1, the
    // same as no preview.
    grid->SetPreviewColumn(previewField.isEmpty() ? -1 : model->SectionOf(source->ColumnOf(previewField)));
    // Only a proxy made here and owned by this grid is deleted, and only once the grid has its new
    // model.
    if (previous && previous->parent() == grid && dynamic_cast<TFieldColumnsModel *>(previous))
        previous->deleteLater();
}

int FocusedSourceRow(const DataGrid *grid)
{
    const QItemSelectionModel *selection = grid->View()->selectionModel();
    if (!selection || !selection->currentIndex().isValid())
        return -1;
    return grid->SourceRow(selection->currentIndex().row());
}

} // namespace korv
