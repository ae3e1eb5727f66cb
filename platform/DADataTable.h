#pragma once

// The in-memory data table: typed, nullable fields addressed by position
// (names without regard to case), rows with a record id ("RecID"), a cursor
// with the states browse, edit and insert, local edits, locate, lookup,
// bookmarks, a filter of "Field = n" terms, indexes, parameters and a where
// clause of one field = integer, master/detail links, fetching through a
// remote data adapter (DARemoteDataAdapter.h), and saving and loading as a
// data stream file (DADataStream.h). Edits stay local: nothing is sent back.

#include "DADataStream.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korv {

class TDADataSource;
class TDADataTableRules;
class TDARemoteDataAdapter;

// An operation the table cannot do now (closed, no current row, not
// editing, an unknown field or parameter, a bad filter).
class EDAException : public Exception {
public:
    using Exception::Exception;
};

// A stream whose schema is not the table's own.
class EDASchemaMismatch : public EDAException {
public:
    using EDAException::EDAException;
};

// A field's definition: its schema and the metadata the grids and the
// server read.
struct TDAFieldDef {
    QString Name;
    TDADataType DataType = TDADataType::Integer;
    qint32 Size = 0;
    bool InPrimaryKey = false;
    bool Required = false;
    bool Visible = false;
    bool ReadOnly = false;
    bool ServerAutoRefresh = false;
    bool LogChanges = true;
    // Never fetched nor sent: the client fills it.
    bool ClientSide = false;
    QString DisplayLabel;
    QString DefaultValue;
    int DisplayWidth = 0;
    QString GeneratorName;

    QString Label() const { return DisplayLabel.isEmpty() ? Name : DisplayLabel; }
};

struct TDAParam {
    QString Name;
    TDADataType DataType = TDADataType::Integer;
    QVariant Value;  // null: Null
};

struct TDAIndexDef {
    QString Name;
    QStringList Fields;
    bool Primary = false;
    bool Unique = false;
};

// The one where comparison a table sends: field = integer.
struct TDAWhereComparison {
    QString Field;
    qint32 Value = 0;
};

enum class TDADataTableState { Inactive, Browse, Edit, Insert };

enum class TDAMasterOption {
    CascadeOpenClose = 0x1,
    CascadeApplyUpdates = 0x2,
    CascadeDelete = 0x4,
    // Opening the master fetches it and the details that take part in one
    // request.
    AllInOneFetch = 0x8,
};
Q_DECLARE_FLAGS(TDAMasterOptions, TDAMasterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDAMasterOptions)

enum class TDADetailOption {
    CascadeOpenClose = 0x1,
    CascadeApplyUpdates = 0x2,
    // Opening the detail fetches its rows for the master's link values.
    AutoFetch = 0x4,
    DisableLogOfCascadeDeletes = 0x8,
    IncludeInAllInOneFetch = 0x10,
    DisableFetchForClonedTables = 0x20,
};
Q_DECLARE_FLAGS(TDADetailOptions, TDADetailOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDADetailOptions)

// How a detail asks for its rows: the master's link values as a where
// condition on its own link field, or parameters set from the master row.
enum class TDAMasterMappingMode { Where, Params };

enum class TDALocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(TDALocateOptions, TDALocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDALocateOptions)

class TDADataTable;

// A table of a generated definition file (tools/tablegen): its names, the
// business-rules id the data module gives it (empty for none) and the
// function that sets a table up.
struct TTableDefinition {
    const char16_t *LogicalName;
    const char16_t *Component;
    const char16_t *BusinessRulesID;
    void (*Define)(TDADataTable &table);
};

// A row's record id; 0 is no row.
using TDABookmark = qint32;

class TDADataTable : public QObject {
    Q_OBJECT

public:
    // The position "RecID" answers to in FieldIndex.
    static constexpr int RecIDField = -2;

    explicit TDADataTable(const QString &name = QString(), QObject *parent = nullptr);
    ~TDADataTable() override;
    TDADataTable(const TDADataTable &) = delete;
    TDADataTable &operator=(const TDADataTable &) = delete;

    QString Name() const { return objectName(); }
    const QString &LogicalName() const { return m_logicalName; }
    void SetLogicalName(const QString &name) { m_logicalName = name; }

    // Fields: set while the table is closed.
    void SetFields(std::vector<TDAFieldDef> fields);
    int FieldCount() const { return int(m_fields.size()); }
    const TDAFieldDef &FieldDef(int index) const;
    // Without regard to case; RecIDField for "RecID"; -1 when unknown.
    int FieldIndex(const QString &name) const;
    int FieldByName(const QString &name) const;  // raises when unknown
    std::vector<TDAFieldSchema> Schema() const;

    std::vector<TDAParam> &Params() { return m_params; }
    const std::vector<TDAParam> &Params() const { return m_params; }
    TDAParam &ParamByName(const QString &name);
    const std::optional<TDAWhereComparison> &DynamicWhere() const { return m_where; }
    void SetDynamicWhere(const QString &field, qint32 value);
    void ClearDynamicWhere() { m_where.reset(); }
    QStringList &CustomAttributes() { return m_customAttributes; }

    void AddIndexDef(const TDAIndexDef &index);
    const std::vector<TDAIndexDef> &IndexDefs() const { return m_indexDefs; }

    // Business rules: setting an id creates the registered rules object
    // bound to this table (DABusinessRules.h), freeing the one before.
    const QString &BusinessRulesID() const { return m_businessRulesID; }
    void SetBusinessRulesID(const QString &id);
    TDADataTableRules *Rules() const { return m_rules.get(); }
    // The table's own interfaces first, then its rules object's.
    template <class I>
    I *Query()
    {
        if (auto *own = dynamic_cast<I *>(this))
            return own;
        return dynamic_cast<I *>(m_rules.get());
    }
    // As Query; raises EIntfCastError when neither answers.
    template <class I>
    I *Supports()
    {
        if (I *found = Query<I>())
            return found;
        throw EIntfCastError(QStringLiteral("Interface not supported"));
    }

    // Fetching.
    TDARemoteDataAdapter *RemoteDataAdapter() const { return m_adapter; }
    void SetRemoteDataAdapter(TDARemoteDataAdapter *adapter) { m_adapter = adapter; }
    bool RemoteFetchEnabled() const { return m_remoteFetchEnabled; }
    void SetRemoteFetchEnabled(bool on) { m_remoteFetchEnabled = on; }

    // Master and detail.
    void SetMasterSource(TDADataSource *source);
    TDADataSource *MasterSource() const { return m_masterSource; }
    TDADataTable *Master() const { return m_master; }
    // Field lists separated by ";".
    void SetMasterFields(const QString &fields) { m_masterFields = SplitFields(fields); }
    void SetDetailFields(const QString &fields) { m_detailFields = SplitFields(fields); }
    const QStringList &MasterFields() const { return m_masterFields; }
    const QStringList &DetailFields() const { return m_detailFields; }
    TDAMasterMappingMode MasterMappingMode() const { return m_mappingMode; }
    void SetMasterMappingMode(TDAMasterMappingMode mode) { m_mappingMode = mode; }
    // "Param=MasterField" pairs, for the Params mode.
    void SetMasterParamsMappings(const QStringList &mappings) { m_paramsMappings = mappings; }
    TDAMasterOptions MasterOptions() const { return m_masterOptions; }
    void SetMasterOptions(TDAMasterOptions options) { m_masterOptions = options; }
    TDADetailOptions DetailOptions() const { return m_detailOptions; }
    void SetDetailOptions(TDADetailOptions options) { m_detailOptions = options; }
    const std::vector<TDADataTable *> &Details() const { return m_details; }
    // The master's link values: one per row of the master (first link
    // field), in the master's order, without repeats and Nulls.
    std::vector<qint32> MasterLinkValues() const;

    // Opening fetches when remote fetching is on and an adapter is set:
    // the master with its details in one request (AllInOneFetch), a detail
    // for its master's rows (AutoFetch), else the table alone. Then the
    // details that cascade open. Without fetching it opens on the rows it
    // holds. Closing drops the rows and closes the cascading details.
    void Open();
    void Close();
    bool Active() const { return m_state != TDADataTableState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDADataTableState State() const { return m_state; }

    // Takes rows fetched or read: the schema must be the table's own
    // (EDASchemaMismatch names the difference). The table is open on them
    // afterwards, positioned on the first row.
    void LoadFromStreamTable(TDAStreamTable &&table);
    // Raises EDASchemaMismatch, naming the first difference, unless the
    // schema is the table's own.
    void CheckSchema(const std::vector<TDAFieldSchema> &fields) const;
    // The table as one stream table (its logical name, schema and rows).
    void WriteTo(TDADataStreamWriter &writer) const;
    // A stream file of this table alone, written atomically; raises
    // EDAException when it cannot be written.
    void SaveToFile(const QString &fileName) const;
    // Reads a stream file holding this table (EDAStreamError when malformed,
    // EDASchemaMismatch when another schema, EDAException when unreadable).
    void LoadFromFile(const QString &fileName);

    // Navigation over the rows the link and the filter let through.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const { return int(m_view.size()); }
    // 1-based; 0 when there is no current row.
    int RecNo() const { return m_cursor + 1; }
    void SetRecNo(int recNo);

    // Local edits. Post keeps the row in the table; nothing is sent.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // Values of the current row (the edit buffer while editing). Reads
    // without a current row or on a closed table raise EDAException.
    QVariant Value(int field) const;
    void SetValue(int field, const QVariant &value);
    bool IsNull(int field) const { return !Value(field).isValid(); }
    void SetNull(int field) { SetValue(field, QVariant()); }
    // Typed reads: Null reads as 0, false, empty.
    qint32 AsInteger(int field) const { return Value(field).toInt(); }
    qint64 AsLargeInt(int field) const { return Value(field).toLongLong(); }
    bool AsBoolean(int field) const { return Value(field).toBool(); }
    double AsDateTime(int field) const { return Value(field).toDouble(); }
    QString AsString(int field) const { return Value(field).toString(); }
    QByteArray AsBlob(int field) const { return Value(field).toByteArray(); }
    // A field by name (a text) or by index (any other value).
    bool FieldIsNull(const QVariant &field) const;
    void SetFieldNull(const QVariant &field);

    // Moves to the first row (in order) whose fields ("A;B") equal the
    // values; stays put and answers false when none does.
    bool Locate(const QString &fields, const QVariantList &values, TDALocateOptions options = {});
    // The result fields' values of the first matching row (a list for more
    // than one field), Null when none matches; the cursor stays.
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields);

    TDABookmark GetBookmark() const;
    bool BookmarkValid(TDABookmark bookmark) const;
    // Raises EDAException when the row is gone or hidden.
    void GotoBookmark(TDABookmark bookmark);

    // "Field = n" terms joined by "and"; a text that is anything else
    // raises EDAException and leaves the filter as it was.
    void SetFilter(const QString &filter);
    const QString &Filter() const { return m_filterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // While disabled (counted), data sources hear nothing of the table.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }

    // The rows behind the cursor, for data sources.
    QVariant ViewValue(int viewRow, int field) const;
    TDABookmark ViewRecID(int viewRow) const;

signals:
    // The rows shown changed as a whole (opened, closed, filtered, master
    // moved).
    void DataSetChanged();
    // The row at this position changed (posted).
    void RecordChanged(int viewRow);
    // The cursor moved.
    void CurrentChanged();

private:
    struct Index;
    static QStringList SplitFields(const QString &fields);
    int RowOf(int viewRow) const { return m_view[size_t(viewRow)]; }
    QVariant Cell(int row, int field) const { return m_columns[size_t(field)].Value(size_t(row)); }
    // Whether the row's field holds the value (Nulls match nothing).
    bool CellEquals(int row, int field, const QVariant &value) const;
    void CheckActive() const;
    void CheckCurrent() const;
    void CheckEditing() const;
    void Fetch();
    void OpenDetails();
    void CloseDetails();
    void RebuildIndexes();
    // Rebuilds the rows shown; on the row `current` when it shows, else on
    // the first.
    void RefreshView(TDABookmark current = 0);
    bool LinkValues(std::vector<std::pair<int, QVariant>> &link) const;
    bool PassesFilter(int row) const;
    std::vector<int> IndexCandidates(const std::vector<int> &fields, const QVariantList &values) const;
    int FindRow(const std::vector<int> &fields, const QVariantList &values, TDALocateOptions options) const;
    int ViewPosOfRow(int row) const;
    std::vector<int> FieldList(const QString &fields) const;
    void SetCursor(int position);
    void ApplyDefaults(std::vector<QVariant> &row) const;
    void MasterChanged();
    void NotifyDataSet();

    QString m_logicalName;
    std::vector<TDAFieldDef> m_fields;
    std::vector<TDAParam> m_params;
    std::optional<TDAWhereComparison> m_where;
    QStringList m_customAttributes;
    std::vector<TDAIndexDef> m_indexDefs;
    std::vector<Index> m_indexes;
    QString m_businessRulesID;
    std::unique_ptr<TDADataTableRules> m_rules;
    TDARemoteDataAdapter *m_adapter = nullptr;
    bool m_remoteFetchEnabled = true;

    TDADataSource *m_masterSource = nullptr;
    TDADataTable *m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    TDAMasterMappingMode m_mappingMode = TDAMasterMappingMode::Params;
    QStringList m_paramsMappings;
    TDAMasterOptions m_masterOptions = {TDAMasterOption::CascadeOpenClose, TDAMasterOption::CascadeApplyUpdates,
                                        TDAMasterOption::CascadeDelete};
    TDADetailOptions m_detailOptions = {TDADetailOption::CascadeOpenClose, TDADetailOption::CascadeApplyUpdates,
                                        TDADetailOption::AutoFetch, TDADetailOption::DisableLogOfCascadeDeletes,
                                        TDADetailOption::IncludeInAllInOneFetch,
                                        TDADetailOption::DisableFetchForClonedTables};
    std::vector<TDADataTable *> m_details;

    TDADataTableState m_state = TDADataTableState::Inactive;
    // Every row, field by field; the view holds the row numbers shown.
    std::vector<TDAColumn> m_columns;
    std::vector<TDABookmark> m_recIds;
    TDABookmark m_nextRecId = 1;
    std::vector<int> m_view;
    mutable std::vector<int> m_viewPosOfRow;  // made when a locate needs it
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::vector<QVariant> m_editBuffer;

    QString m_filterText;
    std::vector<std::pair<int, qint32>> m_filterTerms;
    bool m_filtered = false;
    int m_controlsDisabled = 0;
    bool m_opening = false;
};

} // namespace korv
