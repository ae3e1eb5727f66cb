#pragma once

// A data source: a table as an item model, for grids and as the master
// source of detail tables. One model row per row the table shows (its link
// and filter applied), one column per field and a last column "RecID".
// Header texts are the fields' display labels; date-time fields read as
// QDateTime, Boolean fields also as a check state.

#include <QAbstractTableModel>
#include <QPointer>

namespace korv {

class TDADataTable;

class TDADataSource : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDADataSource(const QString &name = QString(), QObject *parent = nullptr);
    ~TDADataSource() override;

    TDADataTable *DataTable() const { return m_table; }
    void SetDataTable(TDADataTable *table);

    // The column of a field by name, without regard to case ("RecID" too);
    // -1 when unknown.
    int ColumnOf(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int FieldOfColumn(int column) const;

    QPointer<TDADataTable> m_table;
};

} // namespace korv
