/*
 * Presents a data table as a Qt item model with one extra column at the end for the RecID.
 * SetDataTable turns the table's signals into model resets and dataChanged, and views then come
 * back through rowCount, columnCount, data and headerData, which ask the table on demand because
 * no values are kept here. FieldOfColumn and ColumnOf translate between model columns and field
 * numbers.
 */
#include "DADataSource.h"

#include "DADataTable.h"
#include "DateTime.h"

namespace korv {

TDADataSource::TDADataSource(const QString &name, QObject *parent) : QAbstractTableModel(parent)
{
    setObjectName(name);
}

TDADataSource::~TDADataSource() = default;

void TDADataSource::SetDataTable(TDADataTable *table)
{
    beginResetModel();
    // The old table's connections go first, or its later signals would still reset a model that
    // shows another table.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &TDADataTable::DataSetChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(table, &TDADataTable::RecordChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // QObject clears the QPointers to it before it emits destroyed, so m_table already reads
        // null here and both counts answer 0.
        connect(table, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

int TDADataSource::FieldOfColumn(int column) const
{
    // With three fields, columns 0 to 2 are the fields and column 3 is the RecID. The caller must
    // have checked m_table.
    return column == m_table->FieldCount() ? TDADataTable::RecIDField : column;
}

int TDADataSource::ColumnOf(const QString &fieldName) const
{
    if (!m_table)
        return -1;
    const int field = m_table->FieldIndex(fieldName);
    return field == TDADataTable::RecIDField ? m_table->FieldCount() : field;
}

int TDADataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table || !m_table->Active() ? 0 : m_table->RecordCount();
}

int TDADataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->FieldCount() + 1;
}

QVariant TDADataSource::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || !m_table->Active())
        return QVariant();
    const int field = FieldOfColumn(index.column());
    const QVariant value = m_table->ViewValue(index.row(), field);
    // A negative field is the RecID, which has no definition to ask for its type.
    const TDADataType type = field >= 0 ? m_table->FieldDef(field).DataType : TDADataType::Integer;
    if (role == Qt::CheckStateRole && type == TDADataType::Boolean)
        return value.isNull() ? QVariant() : QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (type == TDADataType::DateTime && !value.isNull())
        return FromDateTime(value.toDouble());
    return value;
}

QVariant TDADataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_table || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section > m_table->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = FieldOfColumn(section);
    return field == TDADataTable::RecIDField ? QStringLiteral("RecID") : m_table->FieldDef(field).Label();
}

} // namespace korv
