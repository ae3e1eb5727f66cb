/*
 * Keeps a table's rows in memory, column by column, and shows a chosen part of them.
 * LoadFromStreamTable takes over a whole set of columns; RefreshView then lists in m_view the rows
 * that pass the filter and the link to the master's row, and m_cursor is a position in that list,
 * not a row number. Edit and Insert work on m_editBuffer until Post stores it or Cancel drops it.
 * The indexes hold row numbers, so RebuildIndexes has to run after rows change and before
 * RefreshView. A moved cursor or a new view reaches the details through MasterChanged.
 */
#include "DADataTable.h"

#include "AtomicFile.h"
#include "DABusinessRules.h"
#include "DADataSource.h"
#include "ROLimits.h"
#include "UserFile.h"
#include "DARemoteDataAdapter.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace korv {

namespace {

// Null is an invalid QVariant; these read the stored values without the
// conversions of QVariant's own calls, which the scans would pay per row.
bool IsNullValue(const QVariant &value)
{
    return !value.isValid();
}

qint32 IntOf(const QVariant &value)
{
    return value.data_ptr().typeId() == QMetaType::Int ? *static_cast<const qint32 *>(value.constData())
                                                        : value.toInt();
}

bool IsIntegerKind(TDADataType type)
{
    return type == TDADataType::AutoInc || type == TDADataType::Integer;
}

// Equal and both not Null: what a link, a filter and a locate match.
bool SameValue(const QVariant &a, const QVariant &b, bool caseInsensitive = false, bool partial = false)
{
    if (IsNullValue(a) || IsNullValue(b))
        return false;
    if (a.data_ptr().typeId() == QMetaType::Int && b.data_ptr().typeId() == QMetaType::Int)
        return IntOf(a) == IntOf(b);
    // The type of the first value leads: the second is turned to text as well, and with partial it
    // has to be the beginning, so "Mey" finds "Meyer".
    if (a.typeId() == QMetaType::QString) {
        const QString text = a.toString();
        const QString wanted = b.toString();
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toLongLong() == b.toLongLong();
}

// One 32-bit part of a packed key: ordered as the signed value.
quint64 KeyPart(const QVariant &value)
{
    // Flipping the sign bit makes the unsigned order follow the signed one: -1 becomes 0x7FFFFFFF,
    // 0 becomes 0x80000000 and 1 becomes 0x80000001. Null becomes 0, which is also the part of the
    // least 32-bit integer, so a row found by its key still has to be compared with the real
    // value.
    return IsNullValue(value) ? 0 : quint64(quint32(IntOf(value)) ^ 0x80000000u);
}

quint64 KeyPart(const TDAColumn &column, size_t row)
{
    // Must give the same part as the QVariant form, since this one builds the keys and the other
    // the bounds of a search.
    return column.IsNull(row) ? 0 : quint64(quint32(qint32(column.Number(row))) ^ 0x80000000u);
}

// An index's keys and rows: every place is written before it is read, so
// none is cleared first.
using TIndexKeys = std::vector<quint64, TDAUninitializedAllocator<quint64>>;
using TIndexRows = std::vector<int, TDAUninitializedAllocator<int>>;

// Stable LSD radix sort of rows by their packed keys.
void RadixSort(TIndexKeys &keys, TIndexRows &rows)
{
    const size_t n = keys.size();
    // Rows that already lie in key order, as freshly loaded ones may, need neither the passes nor
    // the second pair of arrays.
    if (n < 2 || std::is_sorted(keys.begin(), keys.end()))
        return;
    TIndexKeys keysOut(n);
    TIndexRows rowsOut(n);
    // A digit that every key shares needs no pass.
    quint64 all = ~quint64(0), any = 0, low = ~quint64(0), high = 0;
    // Afterwards a bit set in `all` is set in each key, and a bit clear in `any` is clear in each.
    for (quint64 key : keys) {
        all &= key;
        any |= key;
        low = std::min(low, key);
        high = std::max(high, key);
    }
    // Keys of a range no wider than their count: one counting pass.
    const quint64 lowPart = low & 0xFFFFFFFFu;
    if (lowPart == (high & 0xFFFFFFFFu) && ((high >> 32) - (low >> 32)) < n) {
        std::vector<size_t> count(size_t((high >> 32) - (low >> 32)) + 2, 0);
        for (quint64 key : keys)
            ++count[size_t((key >> 32) - (low >> 32)) + 1];
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        for (size_t i = 0; i < n; ++i) {
            const size_t to = count[size_t((keys[i] >> 32) - (low >> 32))]++;
            keysOut[to] = keys[i];
            rowsOut[to] = rows[i];
        }
        keys.swap(keysOut);
        rows.swap(rowsOut);
        return;
    }
    // The bits in which keys differ. For the one-field keys of 258 and 1 they lie in the bytes at
    // shifts 32 and 40, so two passes run instead of eight.
    const quint64 varying = all ^ any;
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xFF) == 0)
            continue;
        // Counts are kept one slot higher than their digit, so after the running sum count[d] is
        // the place of the first key with digit d.
        size_t count[257] = {};
        for (quint64 key : keys)
            ++count[((key >> shift) & 0xFF) + 1];
        for (int i = 0; i < 256; ++i)
            count[i + 1] += count[i];
        // Going through the keys in order keeps equal digits in the order of the pass before.
        // Without that, a higher byte would undo the sorting by the lower ones.
        for (size_t i = 0; i < n; ++i) {
            const size_t to = count[(keys[i] >> shift) & 0xFF]++;
            keysOut[to] = keys[i];
            rowsOut[to] = rows[i];
        }
        keys.swap(keysOut);
        rows.swap(rowsOut);
    }
}

} // namespace

// An index over every row on one or two integer fields: the rows in key
// order and their packed keys (the first field in the high half).
struct TDADataTable::Index {
    // Field numbers in the order of the definition. Keys and Rows run in parallel: Keys[i] belongs
    // to the row Rows[i].
    std::vector<int> Fields;
    TIndexKeys Keys;
    TIndexRows Rows;
};

TDADataTable::TDADataTable(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

TDADataTable::~TDADataTable()
{
    // The rules object goes first: it may still reach the table.
    m_rules.reset();
    // Details may live longer than their master, and without this they would keep pointers to a
    // destroyed table.
    for (TDADataTable *detail : m_details) {
        detail->m_masterSource = nullptr;
        detail->m_master = nullptr;
    }
    // The master calls MasterChanged on the tables in m_details, so this one has to leave the
    // list.
    if (m_master)
        std::erase(m_master->m_details, this);
}

// "ID; Name;" gives ID and Name: the empty part after the last semicolon is dropped and spaces are
// trimmed.
QStringList TDADataTable::SplitFields(const QString &fields)
{
    QStringList names;
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(name.trimmed());
    return names;
}

void TDADataTable::SetFields(std::vector<TDAFieldDef> fields)
{
    // Field numbers are places in m_fields and m_columns alike, so the fields must not change
    // under loaded rows.
    if (Active())
        throw EDAException(QStringLiteral("Cannot change the fields of the open table \"%1\"").arg(Name()));
    m_fields = std::move(fields);
    m_columns.clear();
    m_recIds.clear();
}

const TDAFieldDef &TDADataTable::FieldDef(int index) const
{
    // RecIDField fails here as well, because it has no definition.
    if (index < 0 || index >= FieldCount())
        throw EDAException(QStringLiteral("Field index %1 out of range in \"%2\"").arg(index).arg(Name()));
    return m_fields[size_t(index)];
}

// Two results stand for no ordinary field: -1 for an unknown name and RecIDField for the row's id.
// A defined field called RecID is found first and hides the built-in one.
int TDADataTable::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    if (name.compare(u"RecID", Qt::CaseInsensitive) == 0)
        return RecIDField;
    return -1;
}

int TDADataTable::FieldByName(const QString &name) const
{
    const int index = FieldIndex(name);
    // RecIDField passes this test, so a caller that uses the result as a place in m_fields or
    // m_columns has to look for a negative number, as SetDynamicWhere and MasterLinkValues do.
    if (index == -1)
        throw EDAException(QStringLiteral("Field \"%1\" not found in \"%2\"").arg(name, Name()));
    return index;
}

std::vector<TDAFieldSchema> TDADataTable::Schema() const
{
    std::vector<TDAFieldSchema> schema;
    schema.reserve(m_fields.size());
    for (const TDAFieldDef &field : m_fields)
        schema.push_back({field.Name, field.DataType, field.Size});
    return schema;
}

TDAParam &TDADataTable::ParamByName(const QString &name)
{
    for (TDAParam &param : m_params) {
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return param;
    }
    throw EDAException(QStringLiteral("Parameter \"%1\" not found in \"%2\"").arg(name, Name()));
}

void TDADataTable::SetDynamicWhere(const QString &field, qint32 value)
{
    const int index = FieldByName(field);
    if (index < 0 || !IsIntegerKind(m_fields[size_t(index)].DataType))
        throw EDAException(QStringLiteral("The where clause compares integer fields only, not \"%1\"").arg(field));
    // The name is taken from the definition, so its spelling does not depend on how the caller
    // wrote it.
    m_where = TDAWhereComparison{m_fields[size_t(index)].Name, value};
}

void TDADataTable::AddIndexDef(const TDAIndexDef &index)
{
    // Takes effect at the next RebuildIndexes: a definition added to a loaded table is not used
    // before rows are loaded, posted or deleted.
    m_indexDefs.push_back(index);
}

void TDADataTable::SetBusinessRulesID(const QString &id)
{
    // Setting the same id again keeps the existing rules object and whatever state it has.
    if (id == m_businessRulesID && (m_rules || id.isEmpty()))
        return;
    // The old rules go before the new ones are made. If the id is unknown or the factory throws,
    // the table is left without rules and with an empty id, so another try with the same id is not
    // skipped above.
    m_rules.reset();
    m_businessRulesID.clear();
    if (id.isEmpty())
        return;
    const TDADataTableRulesFactory factory = FindDataTableRules(id);
    if (!factory)
        throw EDAException(QStringLiteral("Invalid BusinessRulesID \"%1\"").arg(id));
    m_rules = factory(*this);
    m_businessRulesID = id;
}

void TDADataTable::SetMasterSource(TDADataSource *source)
{
    // As its own detail a table would start RefreshView again from within RefreshView, through
    // MasterChanged, without end.
    if (source && source->DataTable() == this)
        throw EDAException(QStringLiteral("The table \"%1\" cannot be its own master").arg(Name()));
    // Leave the old master's list before joining a new one, or the old master would go on
    // refreshing this table.
    if (m_master)
        std::erase(m_master->m_details, this);
    m_masterSource = source;
    // The source's table is read at this moment. A source that has no table yet puts this one in
    // no list of details.
    m_master = source ? source->DataTable() : nullptr;
    if (m_master)
        m_master->m_details.push_back(this);
}

// Collects the values of the first master field over the rows the master shows, in the order met,
// without Nulls and duplicates: 7, Null, 9, 7 give 7 and 9. The result is also empty when there is
// no open master or no link field.
std::vector<qint32> TDADataTable::MasterLinkValues() const
{
    std::vector<qint32> values;
    const TDADataTable *master = Master();
    if (!master || !master->Active() || m_masterFields.isEmpty())
        return values;
    const int field = master->FieldByName(m_masterFields.first());
    if (field < 0)
        return values;
    for (int row : master->m_view) {
        const TDAColumn &column = master->m_columns[size_t(field)];
        if (column.IsNull(size_t(row)) || !column.HoldsNumbers())
            continue;
        const qint32 value = qint32(column.Number(size_t(row)));
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    return values;
}

void TDADataTable::Open()
{
    // While Fetch runs the table need not be active yet, so m_opening is what keeps a nested Open
    // from fetching again.
    if (Active() || m_opening)
        return;
    m_opening = true;
    // Clears the flag on each way out, an exception from Fetch included; otherwise the table could
    // not be opened again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_opening};
    if (m_remoteFetchEnabled && m_adapter)
        Fetch();
    // With fetching off or no adapter the table still opens, without rows, and is ready for
    // Insert.
    if (!Active()) {
        m_state = TDADataTableState::Browse;
        RefreshView();
    }
    OpenDetails();
}

void TDADataTable::Fetch()
{
    TDADataTable *master = Master();
    // A table with details and this option fetches through FetchAllInOne, unless it is itself a
    // detail marked as included in such a fetch.
    if (m_masterOptions.testFlag(TDAMasterOption::AllInOneFetch) && !m_details.empty()
        && !(master && m_detailOptions.testFlag(TDADetailOption::IncludeInAllInOneFetch))) {
        m_adapter->FetchAllInOne(*this);
        return;
    }
    if (master && m_detailOptions.testFlag(TDADetailOption::AutoFetch)) {
        if (m_mappingMode == TDAMasterMappingMode::Params) {
            for (const QString &mapping : m_paramsMappings) {
                // "CustID=ID" sets the parameter CustID from the master's field ID; spaces around
                // either name are dropped.
                const QString param = mapping.section(QLatin1Char('='), 0, 0).trimmed();
                const QString field = mapping.section(QLatin1Char('='), 1).trimmed();
                // A closed or empty master gives Null, so the parameter does not keep the value of
                // an earlier master row.
                ParamByName(param).Value = master->Active() && !master->IsEmpty()
                    ? master->Value(master->FieldByName(field))
                    : QVariant();
            }
            m_adapter->Fill({this});
        } else {
            m_adapter->FetchDetail(*this);
        }
        return;
    }
    m_adapter->Fill({this});
}

void TDADataTable::OpenDetails()
{
    if (!m_masterOptions.testFlag(TDAMasterOption::CascadeOpenClose))
        return;
    // A copy, because opening a detail emits signals, and a slot that links or unlinks a table
    // would change m_details during the loop.
    const std::vector<TDADataTable *> details = m_details;
    for (TDADataTable *detail : details) {
        // The option has to be set on both sides: the master's was tested above, this is the
        // detail's own.
        if (detail->m_detailOptions.testFlag(TDADetailOption::CascadeOpenClose))
            detail->Open();
    }
}

void TDADataTable::CloseDetails()
{
    if (!m_masterOptions.testFlag(TDAMasterOption::CascadeOpenClose))
        return;
    // Copied for the same reason as in OpenDetails.
    const std::vector<TDADataTable *> details = m_details;
    for (TDADataTable *detail : details) {
        if (detail->m_detailOptions.testFlag(TDADetailOption::CascadeOpenClose))
            detail->Close();
    }
}

void TDADataTable::Close()
{
    if (!Active())
        return;
    // The state changes before anyone is told, because a detail asks whether its master is active
    // and has to find it closed.
    m_state = TDADataTableState::Inactive;
    // A pending edit is dropped, not posted.
    m_editBuffer.clear();
    m_columns.clear();
    m_recIds.clear();
    m_indexes.clear();
    m_view.clear();
    m_viewPosOfRow.clear();
    m_cursor = -1;
    // Both flags are true, so a loop over the rows in either direction ends at once.
    m_bof = m_eof = true;
    CloseDetails();
    NotifyDataSet();
    // Linked details that stay open become empty, since LinkValues fails for a closed master.
    for (TDADataTable *detail : m_details)
        detail->MasterChanged();
}

void TDADataTable::CheckSchema(const std::vector<TDAFieldSchema> &fields) const
{
    const std::vector<TDAFieldSchema> schema = Schema();
    if (SameSchema(fields, schema))
        return;
    // Stays the message when the shared fields agree and only the count differs. Otherwise the
    // first differing field, counted from 0, replaces it.
    QString difference = QStringLiteral("%1 fields instead of %2").arg(fields.size()).arg(schema.size());
    for (size_t i = 0; i < std::min(fields.size(), schema.size()); ++i) {
        if (!SameSchema({fields[i]}, {schema[i]})) {
            difference = QStringLiteral("field %1 is \"%2\" (%3) instead of \"%4\" (%5)")
                             .arg(i)
                             .arg(fields[i].Name, DataTypeName(fields[i].DataType), schema[i].Name,
                                  DataTypeName(schema[i].DataType));
            break;
        }
    }
    throw EDASchemaMismatch(
        QStringLiteral("The table \"%1\" does not match its definition: %2").arg(LogicalName(), difference));
}

void TDADataTable::LoadFromStreamTable(TDAStreamTable &&table)
{
    // Checked before anything changes, so a mismatch leaves the present rows in place.
    CheckSchema(table.Fields);
    m_editBuffer.clear();
    m_columns = std::move(table.Columns);
    m_recIds.resize(size_t(table.RowCount));
    // RecIDs start at 1 because 0 means no bookmark: three rows get 1, 2 and 3, and the next new
    // row gets 4.
    std::iota(m_recIds.begin(), m_recIds.end(), 1);
    m_nextRecId = TDABookmark(table.RowCount + 1);
    m_state = TDADataTableState::Browse;
    // RefreshView may take its candidates from an index, so the indexes have to fit the new rows
    // first.
    RebuildIndexes();
    RefreshView();
}

// Writes the stored rows, including those that link and filter hide, but not a pending edit.
void TDADataTable::WriteTo(TDADataStreamWriter &writer) const
{
    TDAStreamTable table;
    table.LogicalName = m_logicalName;
    table.Fields = Schema();
    table.RowCount = qsizetype(m_recIds.size());
    table.Columns = m_columns.empty() ? std::vector<TDAColumn>() : m_columns;
    // A table that was not loaded has no columns yet, while the writer reads one for each field.
    if (table.Columns.empty()) {
        for (const TDAFieldSchema &field : table.Fields)
            table.Columns.emplace_back(field.DataType);
    }
    writer.AddTable(table);
}

void TDADataTable::SaveToFile(const QString &fileName) const
{
    TDADataStreamWriter writer;
    WriteTo(writer);
    QString error;
    if (!WriteFileAtomically(fileName, writer.Data(), &error))
        throw EDAException(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, error));
}

void TDADataTable::LoadFromFile(const QString &fileName)
{
    QByteArray bytes;
    QString reason;
    if (ReadUserFile(fileName, &bytes, &reason, MaxMessageSize) != UserFileRead::Read)
        throw EDAException(QStringLiteral("Cannot open \"%1\": %2").arg(fileName, reason));
    // Read and counted before Close, so a damaged stream, or one with several tables, leaves the
    // open table as it was.
    std::vector<TDAStreamTable> tables = ReadDataStream(bytes);
    if (tables.size() != 1)
        throw EDAStreamError(QStringLiteral("\"%1\" holds %2 tables instead of one").arg(fileName).arg(tables.size()));
    Close();
    LoadFromStreamTable(std::move(tables.front()));
}

void TDADataTable::RebuildIndexes()
{
    // Built anew as a whole, because an inserted or deleted row shifts the numbers of the rows
    // after it and the entries hold row numbers.
    m_indexes.clear();
    const size_t rowCount = m_recIds.size();
    for (const TDAIndexDef &def : m_indexDefs) {
        Index index;
        for (const QString &name : def.Fields) {
            // Unknown names and the RecID are left out here. The comparison of sizes below then
            // turns the whole definition down, so no index is built on a part of its fields.
            const int field = FieldIndex(name);
            if (field >= 0)
                index.Fields.push_back(field);
        }
        // Only integer keys of one or two fields are kept as an index; the
        // others are definitions alone, and the searches scan.
        const bool packed = !index.Fields.empty() && index.Fields.size() <= 2
            && int(index.Fields.size()) == def.Fields.size()
            && std::all_of(index.Fields.begin(), index.Fields.end(),
                           [&](int field) { return IsIntegerKind(m_fields[size_t(field)].DataType); });
        if (!packed)
            continue;
        index.Keys.resize(rowCount);
        index.Rows.resize(rowCount);
        const TDAColumn &first = m_columns[size_t(index.Fields[0])];
        const TDAColumn *second = index.Fields.size() == 2 ? &m_columns[size_t(index.Fields[1])] : nullptr;
        for (size_t row = 0; row < rowCount; ++row) {
            // The values 2 and 3 give the key 0x8000000280000003. With a single field the low half
            // stays 0.
            quint64 key = KeyPart(first, row) << 32;
            if (second)
                key |= KeyPart(*second, row);
            index.Keys[row] = key;
            index.Rows[row] = int(row);
        }
        RadixSort(index.Keys, index.Rows);
        m_indexes.push_back(std::move(index));
    }
}

std::vector<int> TDADataTable::IndexCandidates(const std::vector<int> &fields, const QVariantList &values) const
{
    // The rows (in table order) an index finds for these fields' values;
    // empty with `fields` not leading an index.
    for (const Index &index : m_indexes) {
        // The wanted fields must be the first ones of the index in the same order: an index on
        // Year and Number serves Year, or Year and Number, but not Number alone.
        if (fields.empty() || fields.size() > index.Fields.size())
            continue;
        bool leads = true;
        for (size_t i = 0; i < fields.size(); ++i)
            leads = leads && index.Fields[i] == fields[i];
        if (!leads)
            continue;
        // The bounds of the keys to find. For the value 5 alone in a two-field index they are
        // 0x8000000500000000 and 0x80000005FFFFFFFF, so any second part fits. With two values, or
        // in a one-field index, both bounds are the same key.
        quint64 low = KeyPart(values[0]) << 32;
        quint64 high = low | 0xFFFFFFFFu;
        if (fields.size() == 2)
            low = high = low | KeyPart(values[1]);
        else if (index.Fields.size() == 1)
            high = low;
        // Both searches rely on Keys being in ascending order.
        const auto first = std::lower_bound(index.Keys.begin(), index.Keys.end(), low);
        const auto last = std::upper_bound(first, index.Keys.end(), high);
        std::vector<int> rows(index.Rows.begin() + (first - index.Keys.begin()),
                              index.Rows.begin() + (last - index.Keys.begin()));
        // Brings the rows from key order back to table order, the order in which the view lists
        // them.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // An index without a match gives an empty result too, so the callers look for a leading index
    // themselves before they ask.
    return {};
}

bool TDADataTable::CellEquals(int row, int field, const QVariant &value) const
{
    const TDAColumn &column = m_columns[size_t(field)];
    if (column.IsNull(size_t(row)) || IsNullValue(value))
        return false;
    const TDADataType type = column.DataType();
    if (IsIntegerKind(type) || type == TDADataType::LargeInt) {
        bool ok = false;
        // The text "12" matches 12, but "x" leaves ok false and matches nothing, not even 0. The
        // type is asked again in the next line because the quick branch does not set ok.
        const qint64 wanted = value.data_ptr().typeId() == QMetaType::Int ? IntOf(value) : value.toLongLong(&ok);
        return (ok || value.data_ptr().typeId() == QMetaType::Int) && column.Number(size_t(row)) == wanted;
    }
    return SameValue(column.Value(size_t(row)), value);
}

bool TDADataTable::LinkValues(std::vector<std::pair<int, QVariant>> &link) const
{
    // The detail fields with the master row's values; false when no row can
    // pass (no master row, an unknown field).
    link.clear();
    const TDADataTable *master = Master();
    // Without a master the link stays empty and holds back no row.
    if (!master)
        return true;
    // A row the master is inserting has no details yet, although the master's m_cursor may still
    // stand on its neighbour.
    if (!master->Active() || master->m_cursor < 0 || master->m_state == TDADataTableState::Insert)
        return false;
    // Fields are paired by position; names beyond the shorter list are ignored.
    for (qsizetype i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
        const int own = FieldIndex(m_detailFields[i]);
        const int theirs = master->FieldIndex(m_masterFields[i]);
        if (own < 0 || theirs < 0)
            return false;
        // While the master is in edit mode this is the value in its buffer, not the stored one.
        link.emplace_back(own, master->Value(theirs));
    }
    return true;
}

bool TDADataTable::PassesFilter(int row) const
{
    if (!m_filtered)
        return true;
    // A row has to meet all terms. Null is tested apart because its stored number is 0, which
    // would otherwise meet a term such as "Kind = 0".
    for (const auto &[field, value] : m_filterTerms) {
        const TDAColumn &column = m_columns[size_t(field)];
        if (column.IsNull(size_t(row)) || column.Number(size_t(row)) != value)
            return false;
    }
    return true;
}

void TDADataTable::RefreshView(TDABookmark current)
{
    // Cleared together: m_viewPosOfRow is derived from m_view, and ViewPosOfRow fills it again
    // when it finds it empty.
    m_view.clear();
    m_viewPosOfRow.clear();
    if (Active()) {
        // Terms that lead an index narrow the rows to look at; the link and
        // every term are checked on each.
        std::vector<int> candidates;
        // Becomes true even when the index finds no row, so that an empty result is not followed
        // by a scan of the whole table.
        bool narrowed = false;
        if (m_filtered && !m_filterTerms.empty()) {
            // The terms keep the order of the filter text. With an index on Year and Number, "Year
            // = 5 and Number = 7" is narrowed; the other way round this index does not fit.
            std::vector<int> fields;
            QVariantList values;
            for (const auto &[field, value] : m_filterTerms) {
                fields.push_back(field);
                values.append(QVariant(value));
            }
            if (fields.size() <= 2) {
                for (const Index &index : m_indexes) {
                    if (index.Fields.size() >= fields.size()
                        && std::equal(fields.begin(), fields.end(), index.Fields.begin())) {
                        candidates = IndexCandidates(fields, values);
                        narrowed = true;
                        break;
                    }
                }
            }
        }
        std::vector<std::pair<int, QVariant>> link;
        const bool linked = LinkValues(link);
        // The usual link, one integer field, compares numbers alone.
        const TDAColumn *linkColumn = nullptr;
        qint64 linkNumber = 0;
        // A Null from the master is not of type Int and takes the general way, where CellEquals
        // refuses it and no row shows.
        if (link.size() == 1 && IsIntegerKind(m_fields[size_t(link[0].first)].DataType)
            && link[0].second.data_ptr().typeId() == QMetaType::Int) {
            linkColumn = &m_columns[size_t(link[0].first)];
            linkNumber = IntOf(link[0].second);
        }
        // Candidates from an index are checked like the others: a Null shares its key with the
        // least integer, and the index knows nothing of the link.
        const auto consider = [&](int row) {
            if (m_filtered && !PassesFilter(row))
                return;
            if (linkColumn) {
                if (linkColumn->IsNull(size_t(row)) || linkColumn->Number(size_t(row)) != linkNumber)
                    return;
            } else {
                for (const auto &[field, value] : link) {
                    if (!CellEquals(row, field, value))
                        return;
                }
            }
            m_view.push_back(row);
        };
        if (!linked) {
            // No master row: nothing shows.
        } else if (narrowed) {
            for (int row : candidates)
                consider(row);
        } else {
            const int rowCount = int(m_recIds.size());
            m_view.reserve(size_t(rowCount));
            for (int row = 0; row < rowCount; ++row)
                consider(row);
        }
    }
    // The cursor is set directly and not through SetCursor, so CurrentChanged is not emitted;
    // DataSetChanged below has to do for the current row as well.
    m_cursor = -1;
    m_bof = true;
    m_eof = m_view.empty();
    if (!m_view.empty())
        m_cursor = 0;
    // 0 asks for no particular row. If link or filter hide the wanted row, it is not found and the
    // first row stays current.
    if (current != 0) {
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (m_recIds[size_t(m_view[i])] == current) {
                m_cursor = int(i);
                m_bof = m_eof = false;
                break;
            }
        }
    }
    // Comes after view and cursor are settled, because slots and details read both at once.
    NotifyDataSet();
    for (TDADataTable *detail : m_details)
        detail->MasterChanged();
}

void TDADataTable::NotifyDataSet()
{
    // Disabled controls hold back the signal alone; RefreshView and SetCursor still refresh the
    // details.
    if (!ControlsDisabled())
        emit DataSetChanged();
}

void TDADataTable::EnableControls()
{
    // With a count of 2 the first call emits nothing and the second emits once, whether or not
    // anything changed. A surplus call at 0 does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit DataSetChanged();
}

void TDADataTable::MasterChanged()
{
    // A detail in edit or insert mode keeps its view, because a refresh would move m_cursor away
    // from the row its buffer belongs to.
    if (Active() && m_state == TDADataTableState::Browse)
        RefreshView();
}

void TDADataTable::CheckActive() const
{
    if (!Active())
        throw EDAException(QStringLiteral("The table \"%1\" is not open").arg(Name()));
}

void TDADataTable::CheckCurrent() const
{
    CheckActive();
    // In edit or insert mode the buffer is the current row, so a cursor of -1, as Append leaves
    // it, is allowed there.
    if (m_state == TDADataTableState::Browse && m_cursor < 0)
        throw EDAException(QStringLiteral("The table \"%1\" has no current row").arg(Name()));
}

void TDADataTable::CheckEditing() const
{
    if (m_state != TDADataTableState::Edit && m_state != TDADataTableState::Insert)
        throw EDAException(QStringLiteral("The table \"%1\" is not in edit or insert mode").arg(Name()));
}

void TDADataTable::SetCursor(int position)
{
    // The callers set m_bof and m_eof first, so a slot on CurrentChanged finds flags and cursor
    // that belong together. The same position again is silent and leaves the details alone.
    const bool moved = position != m_cursor;
    m_cursor = position;
    if (moved) {
        if (!ControlsDisabled())
            emit CurrentChanged();
        for (TDADataTable *detail : m_details)
            detail->MasterChanged();
    }
}

void TDADataTable::First()
{
    CheckActive();
    // Leaving a row stores its pending changes. Post can rebuild the view, so the size of m_view
    // is read afterwards.
    if (m_state != TDADataTableState::Browse)
        Post();
    m_bof = true;
    m_eof = m_view.empty();
    SetCursor(m_view.empty() ? -1 : 0);
}

void TDADataTable::Last()
{
    CheckActive();
    if (m_state != TDADataTableState::Browse)
        Post();
    m_bof = m_view.empty();
    m_eof = true;
    // Gives -1, the sign for no row, when the view is empty.
    SetCursor(int(m_view.size()) - 1);
}

void TDADataTable::Next()
{
    CheckActive();
    if (m_state != TDADataTableState::Browse)
        Post();
    // On the last row the cursor stays and m_eof is set, which ends a loop that calls Next until
    // the end. An empty view goes the same way, as -1 + 1 is not below 0.
    if (m_cursor + 1 < int(m_view.size())) {
        m_bof = false;
        SetCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void TDADataTable::Prior()
{
    CheckActive();
    if (m_state != TDADataTableState::Browse)
        Post();
    // On the first row, or without one, the cursor stays and m_bof reports that there is nothing
    // before it.
    if (m_cursor > 0) {
        m_eof = false;
        SetCursor(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

void TDADataTable::SetRecNo(int recNo)
{
    CheckActive();
    // Record numbers count from 1 within the view: number 3 is the row m_view[2].
    if (recNo < 1 || recNo > int(m_view.size()))
        throw EDAException(QStringLiteral("Record number %1 out of range in \"%2\"").arg(recNo).arg(Name()));
    m_bof = m_eof = false;
    SetCursor(recNo - 1);
}

void TDADataTable::ApplyDefaults(std::vector<QVariant> &row) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TDAFieldDef &field = m_fields[i];
        // A field without a default keeps the Null that Insert put into the buffer.
        if (field.DefaultValue.isEmpty())
            continue;
        switch (field.DataType) {
        case TDADataType::Boolean:
            // "true" and "TRUE" count as well; any other text means False.
            row[i] = field.DefaultValue.compare(u"True", Qt::CaseInsensitive) == 0;
            break;
        case TDADataType::String:
            row[i] = field.DefaultValue;
            break;
        case TDADataType::LargeInt:
            row[i] = field.DefaultValue.toLongLong();
            break;
        case TDADataType::DateTime:
            row[i] = field.DefaultValue.toDouble();
            break;
        // A default for a Blob is ignored and the field stays Null.
        case TDADataType::Blob:
            break;
        default:
            // AutoInc and Integer fields. A text that is no number gives 0.
            row[i] = qint32(field.DefaultValue.toInt());
        }
    }
}

void TDADataTable::Edit()
{
    CheckCurrent();
    // Already in edit or insert mode: the buffer is kept with the changes made so far.
    if (m_state != TDADataTableState::Browse)
        return;
    // The buffer gets one value per field, because Value, SetValue and Post address it by field
    // number. The stored row stays as it is until Post.
    const int row = RowOf(m_cursor);
    m_editBuffer.clear();
    for (int field = 0; field < FieldCount(); ++field)
        m_editBuffer.push_back(Cell(row, field));
    m_state = TDADataTableState::Edit;
}

void TDADataTable::Insert()
{
    CheckActive();
    if (m_state != TDADataTableState::Browse)
        Post();
    // m_cursor keeps its place here, since Post puts the new row before the row it stands on.
    m_editBuffer.assign(m_fields.size(), QVariant());
    ApplyDefaults(m_editBuffer);
    m_state = TDADataTableState::Insert;
    m_bof = m_eof = false;
}

void TDADataTable::Append()
{
    Insert();
    // Appended rows go to the end; Post puts inserted ones before the
    // current row.
    m_cursor = -1;
}

void TDADataTable::Post()
{
    CheckActive();
    if (m_state == TDADataTableState::Browse)
        return;
    const size_t width = m_fields.size();
    if (m_state == TDADataTableState::Edit) {
        // m_cursor is a view position, while the columns are addressed by row number, hence RowOf.
        const int row = RowOf(m_cursor);
        for (size_t field = 0; field < width; ++field)
            m_columns[field].Set(size_t(row), m_editBuffer[field]);
        // Back in Browse before the signal, so that a slot asking for a value gets the stored one
        // and not the emptied buffer.
        m_state = TDADataTableState::Browse;
        m_editBuffer.clear();
        // The new values can change index keys. The view is not rebuilt, so the row keeps its
        // place until the next RefreshView even when it no longer passes the filter.
        RebuildIndexes();
        if (!ControlsDisabled())
            emit RecordChanged(m_cursor);
        return;
    }
    // A new row: before the current row, or at the end.
    const int row = m_cursor >= 0 && m_cursor < int(m_view.size()) ? RowOf(m_cursor) : int(m_recIds.size());
    // A table opened without loading has no columns yet; its first new row creates them.
    if (m_columns.empty()) {
        for (const TDAFieldDef &field : m_fields)
            m_columns.emplace_back(field.DataType);
    }
    // The columns and m_recIds run in parallel, so the row goes into all of them at the same
    // place. Later rows move up by one, which leaves the indexes and the view out of date until
    // the two calls below.
    for (size_t field = 0; field < width; ++field)
        m_columns[field].Insert(size_t(row), m_editBuffer[field]);
    // The counter does not go back after Delete, so until the next load a bookmark to a deleted
    // row cannot lead to another row.
    const TDABookmark id = m_nextRecId++;
    m_recIds.insert(m_recIds.begin() + row, id);
    m_state = TDADataTableState::Browse;
    m_editBuffer.clear();
    RebuildIndexes();
    // The new row stays current while link and filter let it show.
    RefreshView(id);
}

void TDADataTable::Cancel()
{
    if (m_state == TDADataTableState::Edit || m_state == TDADataTableState::Insert) {
        const bool inserting = m_state == TDADataTableState::Insert;
        m_state = TDADataTableState::Browse;
        m_editBuffer.clear();
        if (inserting) {
            m_bof = m_cursor <= 0;
            m_eof = m_view.empty();
            // Append gave up the old position by setting -1, so the last row becomes current. In
            // an empty view -1 stays.
            if (m_cursor < 0 && !m_view.empty())
                m_cursor = int(m_view.size()) - 1;
        }
    }
}

void TDADataTable::Delete()
{
    CheckCurrent();
    // Drops a pending edit first. When an insert was pending on an empty view, CheckCurrent let it
    // through and the cursor is still -1 now, hence the second test.
    Cancel();
    if (m_cursor < 0)
        throw EDAException(QStringLiteral("The table \"%1\" has no current row").arg(Name()));
    const int row = RowOf(m_cursor);
    const size_t width = m_fields.size();
    for (size_t field = 0; field < width; ++field)
        m_columns[field].Erase(size_t(row));
    m_recIds.erase(m_recIds.begin() + row);
    // Kept because RefreshView goes to the first row. The cursor then returns to the row that
    // moved into the gap; after deleting the last of 5 rows, min(4, 3) = 3 is the new last one.
    const int position = m_cursor;
    RebuildIndexes();
    RefreshView();
    if (!m_view.empty()) {
        m_bof = m_eof = false;
        SetCursor(std::min(position, int(m_view.size()) - 1));
    }
}

QVariant TDADataTable::Value(int field) const
{
    CheckCurrent();
    // Post hands out the RecID, so a row that is being inserted has none yet.
    if (field == RecIDField)
        return m_state == TDADataTableState::Insert ? QVariant() : QVariant(m_recIds[size_t(RowOf(m_cursor))]);
    // Called for its range check alone; it throws for a number that is no field.
    FieldDef(field);
    if (m_state == TDADataTableState::Edit || m_state == TDADataTableState::Insert)
        return m_editBuffer[size_t(field)];
    return Cell(RowOf(m_cursor), field);
}

void TDADataTable::SetValue(int field, const QVariant &value)
{
    CheckActive();
    CheckEditing();
    const TDAFieldDef &def = FieldDef(field);
    // Takes the value in the kind of the field, so that the buffer holds the same QVariant types
    // that TDAColumn::Value gives. It stays invalid for Null.
    QVariant stored;
    if (!IsNullValue(value)) {
        bool ok = true;
        switch (def.DataType) {
        case TDADataType::AutoInc:
        case TDADataType::Integer:
            stored = qint32(value.toInt(&ok));
            break;
        case TDADataType::LargeInt:
            stored = qint64(value.toLongLong(&ok));
            break;
        case TDADataType::Boolean:
            // This conversion reports no failure, so ok stays true.
            stored = value.toBool();
            break;
        case TDADataType::DateTime:
            stored = value.toDouble(&ok);
            break;
        case TDADataType::String:
            stored = value.toString();
            break;
        case TDADataType::Blob:
            stored = value.toByteArray();
            break;
        }
        if (!ok)
            throw EDAException(QStringLiteral("\"%1\" is not a valid value for the field \"%2\"")
                                   .arg(value.toString(), def.Name));
    }
    // Not reached after a failed conversion: "abc" for an Integer field throws above and the
    // buffer keeps its old value.
    m_editBuffer[size_t(field)] = stored;
}

bool TDADataTable::FieldIsNull(const QVariant &field) const
{
    // A text is taken as a name, even "3"; other types are taken as a field number.
    const int index = field.typeId() == QMetaType::QString ? FieldByName(field.toString()) : field.toInt();
    return IsNull(index);
}

void TDADataTable::SetFieldNull(const QVariant &field)
{
    const int index = field.typeId() == QMetaType::QString ? FieldByName(field.toString()) : field.toInt();
    SetNull(index);
}

std::vector<int> TDADataTable::FieldList(const QString &fields) const
{
    std::vector<int> list;
    for (const QString &name : SplitFields(fields))
        list.push_back(FieldByName(name));
    return list;
}

int TDADataTable::ViewPosOfRow(int row) const
{
    // Built at the first call after a refresh and kept until the next one. A view of the rows 4
    // and 7 gives 0 for row 4, 1 for row 7 and -1 for the hidden rows.
    if (m_viewPosOfRow.empty()) {
        m_viewPosOfRow.assign(m_recIds.size(), -1);
        for (size_t i = 0; i < m_view.size(); ++i)
            m_viewPosOfRow[size_t(m_view[i])] = int(i);
    }
    return m_viewPosOfRow[size_t(row)];
}

int TDADataTable::FindRow(const std::vector<int> &fields, const QVariantList &values,
                          TDALocateOptions options) const
{
    // The view position of the first matching row, or -1.
    if (fields.size() != size_t(values.size()))
        throw EDAException(QStringLiteral("%1 key fields but %2 values").arg(fields.size()).arg(values.size()));
    const bool caseInsensitive = options.testFlag(TDALocateOption::CaseInsensitive);
    const bool partial = options.testFlag(TDALocateOption::PartialKey);
    const auto matches = [&](int row) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // The RecID lies outside m_columns, so CellEquals cannot be asked for it.
            if (fields[i] == RecIDField) {
                if (!SameValue(QVariant(m_recIds[size_t(row)]), values[qsizetype(i)]))
                    return false;
            } else if (caseInsensitive || partial) {
                // Makes a QVariant of each cell, so this way is taken only with the two text
                // options; CellEquals compares integers in place.
                if (!SameValue(Cell(row, fields[i]), values[qsizetype(i)], caseInsensitive, partial))
                    return false;
            } else if (!CellEquals(row, fields[i], values[qsizetype(i)])) {
                return false;
            }
        }
        return true;
    };
    const bool integerKeys = std::all_of(fields.begin(), fields.end(), [this](int field) {
        return field >= 0 && IsIntegerKind(m_fields[size_t(field)].DataType);
    });
    // An index holds at most two fields, so longer keys go straight to the scan of the view.
    if (integerKeys && fields.size() <= 2) {
        for (const Index &index : m_indexes) {
            if (index.Fields.size() >= fields.size() && std::equal(fields.begin(), fields.end(), index.Fields.begin())) {
                int best = -1;
                // A candidate may be hidden by link or filter, so it counts only with a view
                // position. matches also drops a Null that shares its key with the least integer.
                for (int row : IndexCandidates(fields, values)) {
                    const int position = ViewPosOfRow(row);
                    if (position >= 0 && (best < 0 || position < best) && matches(row))
                        best = position;
                }
                // The index covers all rows, so -1 here is final and no scan follows.
                return best;
            }
        }
    }
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (matches(m_view[i]))
            return int(i);
    }
    return -1;
}

bool TDADataTable::Locate(const QString &fields, const QVariantList &values, TDALocateOptions options)
{
    CheckActive();
    // Post comes before the search, because it can change both the values and the view that are
    // searched.
    if (m_state != TDADataTableState::Browse)
        Post();
    const int position = FindRow(FieldList(fields), values, options);
    // Without a match the cursor and its flags stay as they are.
    if (position < 0)
        return false;
    m_bof = m_eof = false;
    SetCursor(position);
    return true;
}

QVariant TDADataTable::Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields)
{
    CheckActive();
    // Neither moves the cursor nor posts: a pending edit stays pending, and the search and the
    // result use the stored values.
    const int position = FindRow(FieldList(keyFields), keyValues, {});
    if (position < 0)
        return QVariant();
    const std::vector<int> results = FieldList(resultFields);
    const int row = RowOf(position);
    const auto valueOf = [&](int field) {
        return field == RecIDField ? QVariant(m_recIds[size_t(row)]) : Cell(row, field);
    };
    // One result field gives its value itself, several such as "Name;City" give a list in that
    // order, and a row that was not found gave an invalid QVariant above.
    if (results.size() == 1)
        return valueOf(results.front());
    QVariantList list;
    for (int field : results)
        list.append(valueOf(field));
    return list;
}

TDABookmark TDADataTable::GetBookmark() const
{
    // 0 stands for no row, which is why RecIDs start at 1.
    if (!Active() || m_cursor < 0 || m_cursor >= int(m_view.size()))
        return 0;
    return m_recIds[size_t(RowOf(m_cursor))];
}

bool TDADataTable::BookmarkValid(TDABookmark bookmark) const
{
    if (bookmark == 0)
        return false;
    // Looks at the rows shown, so a bookmark to a row that link or filter hide is not valid;
    // GotoBookmark could not reach it either.
    for (int row : m_view) {
        if (m_recIds[size_t(row)] == bookmark)
            return true;
    }
    return false;
}

void TDADataTable::GotoBookmark(TDABookmark bookmark)
{
    CheckActive();
    if (m_state != TDADataTableState::Browse)
        Post();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_recIds[size_t(m_view[i])] == bookmark) {
            m_bof = m_eof = false;
            SetCursor(int(i));
            return;
        }
    }
    throw EDAException(QStringLiteral("Record not found"));
}

void TDADataTable::SetFilter(const QString &filter)
{
    // One term is a field name, an equals sign and a whole number, and terms are joined by "and"
    // in any case: "Year = 5 AND Kind = -2".
    static const QRegularExpression term(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(-?\d+)\s*$)"));
    static const QRegularExpression conjunction(QStringLiteral(R"(\s+and\s+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Collected apart and moved into place at the end, so an invalid filter throws while the old
    // one stays in force.
    std::vector<std::pair<int, qint32>> terms;
    if (!filter.trimmed().isEmpty()) {
        for (const QString &text : filter.split(conjunction)) {
            const QRegularExpressionMatch match = term.match(text);
            bool ok = false;
            // toInt also refuses numbers beyond 32 bits, such as 99999999999, which the pattern
            // lets through.
            const qint32 value = match.hasMatch() ? match.captured(2).toInt(&ok) : 0;
            if (!ok)
                throw EDAException(QStringLiteral("Invalid filter \"%1\": terms are \"Field = n\"").arg(filter));
            const int field = FieldIndex(match.captured(1));
            // An unknown name and the RecID both have a negative number. Treating them as String
            // leads them to the same error as a text field and keeps them from indexing m_fields.
            const TDADataType type = field < 0 ? TDADataType::String : m_fields[size_t(field)].DataType;
            if (type == TDADataType::String || type == TDADataType::Blob || type == TDADataType::DateTime)
                throw EDAException(QStringLiteral("Invalid filter \"%1\": no integer field \"%2\"")
                                       .arg(filter, match.captured(1)));
            terms.emplace_back(field, value);
        }
    }
    m_filterText = filter;
    m_filterTerms = std::move(terms);
    if (m_filtered && Active())
        RefreshView();
}

void TDADataTable::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // A pending row is stored before the refresh below moves the cursor, because Post finds its
    // row through m_cursor.
    if (Active() && m_state != TDADataTableState::Browse)
        Post();
    m_filtered = on;
    if (Active())
        RefreshView();
}

QVariant TDADataTable::ViewValue(int viewRow, int field) const
{
    // Unlike Value, this gives Null instead of throwing when the row or the field is out of range.
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        return QVariant();
    if (field == RecIDField)
        return m_recIds[size_t(RowOf(viewRow))];
    if (field < 0 || field >= FieldCount())
        return QVariant();
    // The stored value: what is in the edit buffer does not show here before Post.
    return Cell(RowOf(viewRow), field);
}

TDABookmark TDADataTable::ViewRecID(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_view.size()) ? m_recIds[size_t(RowOf(viewRow))] : 0;
}

} // namespace korv
