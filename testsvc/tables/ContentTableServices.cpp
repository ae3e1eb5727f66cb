/*
 * Answers GetData for the content tables by running one fixed SELECT per requested table and
 * packing the rows into a single data stream. The service objects differ in little but their name:
 * each passes its requests to the shared TContentTableData::Answer, which checks the session,
 * finds the table's entry in Queries(), fills the bound values, filters rows by the master's link
 * values and converts each column to its field's type. RegisterContentTableServices must run
 * first, as it builds the shared state and hands the invokers to the server. A refusal is thrown
 * as an exception, so a request with one bad table gets no partial stream.
 */
#include "ContentTableServices.h"

#include "ContentServices.h"
#include "ContentTables.h"
#include "DADataStream.h"
#include "DateTime.h"
#include "ROExceptions.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "SampleData.h"

#include <QDate>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace korv::testsvc {

namespace {

constexpr char16_t StructureService[] = u"kxStructureDAServices";
constexpr char16_t DocumentService[] = u"kxDocumentDAServices";
constexpr char16_t ProductService[] = u"kxProductDAServices";

// One table as a service answers it: a fixed statement that selects its
// fields in their order (Documents2 adds the columns its checksum is made
// from), the parameters bound to ?1, ?2, ... in this order, whether it takes
// the where comparison ProductId = n (bound last), and the field a master's
// link values apply to.
struct TableQuery {
    const char16_t *Service;
    const char16_t *LogicalName;
    const char *Sql;
    // The position in this list decides the placeholder: the first name is bound to ?1.
    std::vector<const char16_t *> Params;
    bool AcceptsWhere = false;
    // Zero-based column of the SELECT, or -1 for a table without a master. HorizontalCells has 6
    // because group_id is its seventh column.
    int LinkField = -1;
};

// Column order is part of the contract here: Answer reads column f for field f of the table's
// definition, so a column moved in a SELECT lands in the wrong field. The statements also differ
// on a missing value. "?1 IS NULL OR ..." returns every row when nothing is bound, while a plain
// "= ?1", as in ProductAccessories, matches no row against NULL.
const std::vector<TableQuery> &Queries()
{
    static const std::vector<TableQuery> queries = {
        {StructureService, u"CommonInstallCategories",
         "SELECT category_id, parent_id, caption, sort_order, create_date, update_date "
         "FROM common_install_categories ORDER BY category_id",
         {}},
        {StructureService, u"CommonInstallAttributes",
         "SELECT category_id, attribute_id, create_date, update_date FROM common_install_attributes "
         "ORDER BY category_id, attribute_id",
         {}, false, 0},
        {StructureService, u"HorizontalCategories",
         "SELECT category_id, parent_id, caption, sort_order, create_date, update_date FROM horizontal_categories "
         "ORDER BY category_id",
         {}},
        {StructureService, u"HorizontalGroups",
         "SELECT group_id, category_id, caption, sort_order, create_date, update_date FROM horizontal_groups "
         "ORDER BY group_id",
         {}, false, 1},
        {StructureService, u"HorizontalColumns",
         "SELECT column_id, group_id, caption, sort_order, width_hint, create_date, update_date "
         "FROM horizontal_columns ORDER BY column_id",
         {}, false, 1},
        {StructureService, u"HorizontalRows",
         "SELECT row_id, group_id, caption, sort_order, create_date, update_date FROM horizontal_rows "
         "ORDER BY row_id",
         {}, false, 1},
        {StructureService, u"HorizontalCells",
         "SELECT column_id, row_id, attribute_id, static_text, create_date, update_date, group_id "
         "FROM horizontal_cells WHERE ?1 IS NULL OR group_id = ?1 ORDER BY column_id, row_id",
         {u"GroupId"}, false, 6},
        {ProductService, u"ProductFeatureValues",
         "SELECT v.product_id, v.feature_id, f.feature, v.value FROM product_feature_values v "
         "JOIN product_features f ON f.feature_id = v.feature_id "
         "WHERE ?1 IS NULL OR v.product_id = ?1 ORDER BY v.product_id, v.feature_id",
         {}, true},
        {ProductService, u"ProductAccessories",
         "SELECT a.product_id, a.accessory_id, p.manufacturer_id, m.name, p.part_number, p.description, "
         "a.required, a.create_date, a.update_date FROM product_accessories a "
         "JOIN products p ON p.product_id = a.accessory_id JOIN manufacturers m ON m.manufacturer_id = p.manufacturer_id "
         "WHERE a.product_id = ?1 ORDER BY a.accessory_id",
         {u"ProductId"}},
        {ProductService, u"AccessoryProducts",
         "SELECT a.product_id, a.accessory_id, p.manufacturer_id, m.name, p.part_number, p.description, "
         "a.required, a.create_date, a.update_date FROM product_accessories a "
         "JOIN products p ON p.product_id = a.product_id JOIN manufacturers m ON m.manufacturer_id = p.manufacturer_id "
         "WHERE a.accessory_id = ?1 ORDER BY a.product_id",
         {u"AccessoryId"}},
        {ProductService, u"ProductVehicleNotes",
         "SELECT n.vehicle_id, n.product_id, mk.name, md.name, v.year, b.name, v.trim, v.right_hand_drive, n.notes, "
         "n.create_date, n.update_date FROM product_vehicle_notes n JOIN vehicles v ON v.vehicle_id = n.vehicle_id "
         "JOIN models md ON md.model_id = v.model_id JOIN makes mk ON mk.make_id = md.make_id "
         "JOIN body_types b ON b.body_type_id = v.body_type_id WHERE n.product_id = ?1 ORDER BY n.vehicle_id",
         {u"ProductId"}},
        {DocumentService, u"ProductDocuments",
         "SELECT product_id, document_id, sort_order, create_date, update_date FROM product_documents "
         "WHERE ?1 IS NULL OR product_id = ?1 ORDER BY product_id, sort_order",
         {}, true},
        {DocumentService, u"Documents2",
         "SELECT document_id, kind, category_id, name, file_name, publish, universal, NULL, NULL, create_date, "
         "update_date, update_date, NULL, NULL, NULL, NULL, NULL, kind = 1, kind = 0, generated "
         "FROM documents ORDER BY document_id",
         {}, false, 0},
    };
    return queries;
}

// Where Documents2's statement has the checksum's file and its mark.
constexpr int DocumentFileColumn = 4;
// Both positions count from zero in the Documents2 SELECT, where file_name is the fifth column and
// generated the twentieth. A column added before either one means changing its number here.
constexpr int DocumentGeneratedColumn = 19;

// Being noreturn, it lets the checks in Answer go on without an else: after the test for a missing
// query, the pointer is known to be set.
[[noreturn]] void Refuse(const QString &message)
{
    throw EROException(message);
}

// A NULL column gives an empty QVariant whatever the field's type, so the readers below see only
// real values.
QVariant ValueOf(const TSampleRow &row, int column, TDADataType type)
{
    if (row.IsNull(column))
        return QVariant();
    switch (type) {
    case TDADataType::AutoInc:
    case TDADataType::Integer:
        return row.Int(column);
    case TDADataType::Boolean:
        return row.Bool(column);
    case TDADataType::String:
        return row.Text(column);
    case TDADataType::DateTime:
        // The text is parsed as an ISO date alone, so the resulting value stands for a day without
        // a time.
        return ToDate(QDate::fromString(row.Text(column), Qt::ISODate));
    case TDADataType::Blob:
        return row.Blob(column);
    case TDADataType::LargeInt:
        break;
    }
    return QVariant();
}

// The inner crc32 call with Z_NULL yields zlib's starting value. The result goes through quint32
// into 64 bits so that it stays positive: the checksum of "123456789" is 3421780262, which a
// signed 32-bit integer could not hold.
qint64 Crc32Of(const QByteArray &bytes)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                            uInt(bytes.size()));
    return qint64(quint32(crc));
}

// Set by RegisterContentTableServices to its static object; not owned here and never deleted.
TContentTableData *g_tableData = nullptr;

} // namespace

void TContentTableData::SetStructureDates(double commonInstalls, double horizontalStructure)
{
    m_accounts.SetContentTableDates(commonInstalls, horizontalStructure);
}

QByteArray TContentTableData::Answer(const QString &service, DATableRequestArray *requests)
{
    // Counted before the session check and the table lookup, so refused requests are included.
    ++m_requests;
    m_accounts.CheckSession(TROServer::CurrentClientID().toString(QUuid::WithBraces));
    TDADataStreamWriter writer;
    // A null request list is treated like an empty one: the stream then holds no tables.
    const int count = requests ? requests->Count() : 0;
    for (int i = 0; i < count; ++i) {
        DATableRequest *request = requests->GetItems(i);
        const TableQuery *query = nullptr;
        // Name and service must both match, so asking kxProductDAServices for Documents2 ends as
        // an unknown table. Case is ignored in both.
        for (const TableQuery &candidate : Queries()) {
            if (request->LogicalName.compare(QStringView(candidate.LogicalName), Qt::CaseInsensitive) == 0
                && service.compare(QStringView(candidate.Service), Qt::CaseInsensitive) == 0)
                query = &candidate;
        }
        if (!query)
            Refuse(QStringLiteral("Unknown table \"%1\" of \"%2\"").arg(request->LogicalName, service));
        // The name is taken from the entry, not from the request, whose case may differ. The exact
        // comparison with "Documents2" further down depends on this.
        const QString table = QString::fromUtf16(query->LogicalName);

        // Each slot starts as an empty QVariant, so a parameter the caller leaves out is bound as
        // NULL.
        std::vector<QVariant> binds(query->Params.size());
        DARequestParamArray *params = request->GetParams();
        for (int p = 0; p < params->Count(); ++p) {
            DARequestParam *param = params->GetItems(p);
            const auto known = std::find_if(query->Params.begin(), query->Params.end(), [&](const char16_t *name) {
                return param->Name.compare(QStringView(name), Qt::CaseInsensitive) == 0;
            });
            if (known == query->Params.end())
                Refuse(QStringLiteral("Unknown parameter \"%1\" of the table \"%2\"").arg(param->Name, table));
            // The slot comes from the position in Params, so the caller may send parameters in any
            // order; if one is sent twice, the later value stays.
            binds[size_t(known - query->Params.begin())] = param->IsNull ? QVariant() : QVariant(param->Value);
        }
        // The where value always gets its slot, even when the request has no where clause.
        // ProductDocuments then binds NULL to ?1 and returns all its rows.
        if (query->AcceptsWhere)
            binds.push_back(QVariant());
        if (!request->WhereField.isEmpty()) {
            if (!query->AcceptsWhere || request->WhereField.compare(u"ProductId", Qt::CaseInsensitive) != 0)
                Refuse(QStringLiteral("The where clause \"%1 = %2\" is not accepted on the table \"%3\": only "
                                      "ProductId = integer on ProductDocuments and ProductFeatureValues")
                           .arg(request->WhereField)
                           .arg(request->WhereValue)
                           .arg(table));
            // The check above has made sure that AcceptsWhere is set, so the last slot is the one
            // added for the where value.
            binds.back() = request->WhereValue;
        }
        // Stays empty when the master sends no values. With HasMasterLink set, the filter below
        // then drops every row and the table goes out without rows, which is not the same as a
        // request without a link.
        std::vector<qint32> links;
        if (request->HasMasterLink) {
            if (query->LinkField < 0)
                Refuse(QStringLiteral("The table \"%1\" has no master to link to").arg(table));
            DAIntegerArray *values = request->GetMasterLinkValues();
            for (int v = 0; v < values->Count(); ++v)
                links.push_back(values->GetItems(v));
        }

        TDADataTable definition;
        FindContentTablesDefinition(table)->Define(definition);
        const std::vector<TDAFieldSchema> fields = definition.Schema();
        // One flat list, row after row, with fields.size() values for each row.
        TDAValues values;
        // Called for each row of the SELECT. Link values are applied here rather than in the SQL,
        // because their number varies and the statements are fixed. A dropped row adds nothing to
        // the list, and its document is not read for a checksum.
        const auto row = [&](const TSampleRow &row) {
            if (request->HasMasterLink
                && std::find(links.begin(), links.end(), row.Int(query->LinkField)) == links.end())
                return;
            for (size_t f = 0; f < fields.size(); ++f)
                values.push_back(ValueOf(row, int(f), fields[f].DataType));
            if (table == u"Documents2") {
                // The row was just appended, so it begins fields.size() values before the end:
                // with 10 fields and 20 values stored, the second row starts at 10. The checksum
                // overwrites the value the SELECT gave for that field.
                values[values.size() - fields.size() + Documents2Field::FileChecksum] = Crc32Of(
                    SampleDocumentBytes(row.Text(DocumentFileColumn), row.Bool(DocumentGeneratedColumn)));
            }
        };
        // Statements take at most two bound values.
        if (binds.empty())
            m_content.Select(query->Sql, {}, row);
        else if (binds.size() == 1)
            m_content.Select(query->Sql, {binds[0]}, row);
        else
            m_content.Select(query->Sql, {binds[0], binds[1]}, row);
        // Also reached when no row matched, so each requested table appears in the stream with its
        // fields.
        writer.AddTable(table, fields, values);
    }
    return writer.Data();
}

std::unique_ptr<TROBinaryMemoryStream> TDataService::GetData(DATableRequestArray *TableRequests)
{
    return std::make_unique<TROBinaryMemoryStream>(m_data.Answer(m_name, TableRequests));
}

// Passes a fixed service name, because this class comes from the document contract's own base and
// not from TDataService, which carries a name.
std::unique_ptr<TROBinaryMemoryStream> TDocumentDataService::GetData(DATableRequestArray *TableRequests)
{
    return std::make_unique<TROBinaryMemoryStream>(m_data.Answer(QString::fromUtf16(DocumentService), TableRequests));
}

namespace {

// The generated dispatch of the data-service contract, under a service's name.
class NamedInvoker : public TDataAbstractService_Invoker {
public:
    NamedInvoker(TDataService &service) : TDataAbstractService_Invoker(service), m_name(service.Name()) {}
    QString InterfaceName() const override { return m_name; }

private:
    QString m_name;
};

} // namespace

// The statics are built on the first call and last until the process ends, and they keep
// references to the accounts and the content data set, so both must live as long. A later call
// with other accounts still uses the first ones. ContentServices() is dereferenced at once, which
// is why RegisterContentServices has to come before.
TContentTableData &RegisterContentTableServices(TROServer &server, TSampleAccounts &accounts)
{
    static TContentTableData data(accounts, ContentServices()->Content());
    static TDataService structures(data, QString::fromUtf16(StructureService));
    static TDataService products(data, QString::fromUtf16(ProductService));
    static TDocumentDataService documents(data);
    g_tableData = &data;
    // The server owns the invokers, while the services they refer to stay owned by the statics
    // above.
    server.RegisterService(std::make_unique<NamedInvoker>(structures));
    server.RegisterService(std::make_unique<NamedInvoker>(products));
    server.RegisterService(std::make_unique<TkxDocumentDAServices_Invoker>(documents));
    return data;
}

TContentTableData *ContentTableServices()
{
    return g_tableData;
}

} // namespace korv::testsvc
