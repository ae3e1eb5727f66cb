/*
 * Exercises the data table as a client sees it: fetching, master and detail links, filters,
 * searching, local edits, files, rules classes and the item model on top. Most tests build a
 * master table of groups and a detail table of cells, whose adapter calls an in-memory service
 * instead of a server. Opening the groups sends requests through the adapter to the service, which
 * filters its rows and answers with a real data stream that the tables then load. The service
 * records each call, so tests can check how many requests were made and what they asked for, as
 * well as the rows shown.
 */
#include "DABusinessRules.h"
#include "DADataSource.h"
#include "DADataTable.h"
#include "DARemoteDataAdapter.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace korv;

namespace {

// String fields get a size of 50 and the other types 0. The label is empty unless given; Caption
// has one so that a heading can be told from a field name.
TDAFieldDef Field(const char *name, TDADataType type, const char *label = "")
{
    TDAFieldDef field;
    field.Name = QString::fromLatin1(name);
    field.DataType = type;
    field.Size = type == TDADataType::String ? 50 : 0;
    field.DisplayLabel = QString::fromLatin1(label);
    return field;
}

std::vector<TDAFieldDef> GroupFields()
{
    return {Field("GroupId", TDADataType::AutoInc), Field("Caption", TDADataType::String, "Heading")};
}

std::vector<TDAFieldDef> CellFields()
{
    return {Field("ColumnId", TDADataType::Integer), Field("RowId", TDADataType::Integer),
            Field("AttributeId", TDADataType::Integer), Field("StaticText", TDADataType::String),
            Field("GroupId", TDADataType::Integer), Field("Shown", TDADataType::Boolean)};
}

QVariant I(qint32 value)
{
    return QVariant(value);
}

// Rows of the service: groups 1 and 2; group 1 has a 2 x 2 grid given out of
// key order, group 2 one cell.
TDAValues GroupRows()
{
    return {I(1), QStringLiteral("Ignition"), I(2), QStringLiteral("Lights")};
}

TDAValues CellRows()
{
    // Six values to a row, in the order of CellFields. The nulls matter: AttributeId and
    // StaticText are each null in some rows, and the third row's Shown is null rather than false.
    return {I(2), I(1), I(501), QVariant(), I(1), true,  //
            I(1), I(1), QVariant(), QStringLiteral("Wire"), I(1), false,  //
            I(1), I(2), I(502), QVariant(), I(1), QVariant(),  //
            I(2), I(2), QVariant(), QStringLiteral("Pin 4"), I(1), true,  //
            I(7), I(1), I(900), QVariant(), I(2), true};
}

// A data service in memory: answers each request from its rows, applies a
// where comparison and a detail's link values (to the field named for it).
struct FakeService {
    struct Table {
        std::vector<TDAFieldDef> fields;
        // Flat and row by row: value f of row r is at r * fields.size() + f, so the size must be a
        // multiple of the field count.
        TDAValues values;
        // The field compared with a request's master link values; left empty for a table that is
        // no detail.
        QString linkField;
    };
    std::map<QString, Table> tables;
    // One entry per call, each holding the tables asked for in that call. This tells one call for
    // two tables from two calls for one table.
    std::vector<std::vector<TDATableRequest>> calls;

    QByteArray Answer(const QString &, const std::vector<TDATableRequest> &requests)
    {
        // Recorded before anything is looked up, so a call counts even if a table name is unknown
        // and at() throws.
        calls.push_back(requests);
        TDADataStreamWriter writer;
        for (const TDATableRequest &request : requests) {
            const Table &table = tables.at(request.LogicalName);
            const size_t width = table.fields.size();
            TDAValues rows;
            for (size_t r = 0; r * width < table.values.size(); ++r) {
                // Finds a value of the current row by exact field name. An unknown name gives an
                // invalid QVariant, whose toInt() is 0.
                const auto value = [&](const QString &name) {
                    for (size_t f = 0; f < width; ++f) {
                        if (table.fields[f].Name == name)
                            return table.values[r * width + f];
                    }
                    return QVariant();
                };
                if (!request.WhereField.isEmpty() && value(request.WhereField).toInt() != request.WhereValue)
                    continue;
                // Keeps a row whose link value is among those of the master's rows. With values 1
                // and 2 all five cells pass; with 2 alone only the cell of column 7 would.
                if (request.HasMasterLink
                    && std::find(request.MasterLinkValues.begin(), request.MasterLinkValues.end(),
                                 value(table.linkField).toInt())
                        == request.MasterLinkValues.end())
                    continue;
                rows.insert(rows.end(), table.values.begin() + qsizetype(r * width),
                            table.values.begin() + qsizetype((r + 1) * width));
            }
            // The schema sent comes from the service's own fields, not from the asking table, so a
            // test can make the two disagree.
            std::vector<TDAFieldSchema> schema;
            for (const TDAFieldDef &field : table.fields)
                schema.push_back({field.Name, field.DataType, field.Size});
            writer.AddTable(request.LogicalName, schema, rows);
        }
        return writer.Data();
    }
};

// Groups as master of cells, linked on GroupId, cells with the grid index.
struct GroupsAndCells {
    FakeService service;
    // Declared before the tables that point to it, and after the service it calls, so that
    // destruction in reverse order never leaves a pointer to a dead object.
    TDARemoteDataAdapter adapter{QStringLiteral("kxTestDAServices")};
    TDADataTable groups{QStringLiteral("GroupTable")};
    TDADataTable cells{QStringLiteral("CellTable")};
    TDADataSource groupSource{QStringLiteral("GroupSource")};

    GroupsAndCells()
    {
        service.tables[QStringLiteral("Groups")] = {GroupFields(), GroupRows(), QString()};
        service.tables[QStringLiteral("Cells")] = {CellFields(), CellRows(), QStringLiteral("GroupId")};
        // Captures this, so the fixture has to stay where it was built; a copy would still call
        // the first one's service.
        adapter.GetDataCall = [this](const QString &name, const std::vector<TDATableRequest> &requests) {
            return service.Answer(name, requests);
        };
        groups.SetLogicalName(QStringLiteral("Groups"));
        groups.SetFields(GroupFields());
        groups.SetRemoteDataAdapter(&adapter);
        groupSource.SetDataTable(&groups);
        cells.SetLogicalName(QStringLiteral("Cells"));
        cells.SetFields(CellFields());
        cells.SetRemoteDataAdapter(&adapter);
        // Two indexes over the grid: one on both keys and one on RowId alone. Filters and searches
        // on other fields, such as AttributeId, have no index to use.
        cells.AddIndexDef({QStringLiteral("DatasetIndex1"), {QStringLiteral("ColumnId"), QStringLiteral("RowId")}, true,
                           true});
        cells.AddIndexDef({QStringLiteral("DatasetIndex2"), {QStringLiteral("RowId")}, false, false});
        cells.SetMasterSource(&groupSource);
        cells.SetMasterFields(QStringLiteral("GroupId"));
        cells.SetDetailFields(QStringLiteral("GroupId"));
        // Where mode is what makes an automatic fetch send the master's link values with the
        // detail's request.
        cells.SetMasterMappingMode(TDAMasterMappingMode::Where);
    }

    std::vector<QString> Texts(TDADataTable &table, int field)
    {
        std::vector<QString> texts;
        // Walks the visible rows in order and leaves the cursor at the end, so a caller that needs
        // a position must set it again. Nulls become "-", which keeps them apart from empty text.
        for (table.First(); !table.Eof(); table.Next())
            texts.push_back(table.IsNull(field) ? QStringLiteral("-") : table.AsString(field));
        return texts;
    }
};

class TestRules : public TDADataTableRules {
public:
    using TDADataTableRules::TDADataTableRules;
    // Virtual, so that a table asked for TestRules also answers through a derived class and shows
    // which class was really created.
    virtual int Kind() const { return 1; }
};

class OtherRules : public TestRules {
public:
    using TestRules::TestRules;
    int Kind() const override { return 2; }
};

} // namespace

TEST(DataTable, AllInOneFetchLoadsMasterAndDetailInOneRequest)
{
    GroupsAndCells t;
    // Added to the options already set instead of replacing them, so the automatic opening of
    // details stays as it is by default.
    t.groups.SetMasterOptions(t.groups.MasterOptions() | TDAMasterOption::AllInOneFetch);
    t.groups.Open();
    ASSERT_EQ(t.service.calls.size(), 1u);
    ASSERT_EQ(t.service.calls[0].size(), 2u);
    EXPECT_EQ(t.service.calls[0][1].LogicalName, QStringLiteral("Cells"));
    EXPECT_FALSE(t.service.calls[0][1].HasMasterLink);  // the link filters the whole table
    EXPECT_TRUE(t.cells.Active());
    EXPECT_EQ(t.cells.RecordCount(), 4);

    // The detail follows its master.
    t.groups.Next();
    // Group 2 has one cell. The rows came with the first request, so moving the master only
    // changes which of them are visible.
    EXPECT_EQ(t.cells.RecordCount(), 1);
    EXPECT_EQ(t.cells.AsInteger(2), 900);
    t.groups.First();
    EXPECT_EQ(t.cells.RecordCount(), 4);

    // Cascaded close.
    t.groups.Close();
    EXPECT_FALSE(t.cells.Active());
    EXPECT_EQ(t.service.calls.size(), 1u);
}

TEST(DataTable, AutoFetchAsksForTheMastersLinkValues)
{
    GroupsAndCells t;
    // The second request has to wait for the answer to the first, because the link values it sends
    // are read from the groups just loaded.
    t.groups.Open();   // the groups alone, then the cells for groups 1 and 2
    ASSERT_EQ(t.service.calls.size(), 2u);
    ASSERT_EQ(t.service.calls[1].size(), 1u);
    EXPECT_TRUE(t.service.calls[1][0].HasMasterLink);
    EXPECT_EQ(t.service.calls[1][0].MasterLinkValues, (std::vector<qint32>{1, 2}));
    EXPECT_EQ(t.cells.RecordCount(), 4);
}

TEST(DataTable, WithoutRemoteFetchNothingIsAsked)
{
    GroupsAndCells t;
    // Switched off on both tables: opening still makes them active, but they are empty and the
    // service is not called.
    t.groups.SetRemoteFetchEnabled(false);
    t.cells.SetRemoteFetchEnabled(false);
    t.groups.Open();
    EXPECT_TRUE(t.groups.Active());
    EXPECT_TRUE(t.groups.IsEmpty());
    EXPECT_TRUE(t.cells.Active());
    EXPECT_TRUE(t.service.calls.empty());
}

TEST(DataTable, FilterOfFieldTermsWithAndWithoutAnIndex)
{
    GroupsAndCells t;
    t.groups.Open();
    // Expected StaticText of the visible rows, in service order. "RowId = 2" matches the third and
    // fourth cells, giving a null and then "Pin 4".
    const std::vector<std::pair<QString, std::vector<QString>>> cases = {
        {QStringLiteral("ColumnId = 1"), {QStringLiteral("Wire"), QStringLiteral("-")}},
        {QStringLiteral("RowId = 2"), {QStringLiteral("-"), QStringLiteral("Pin 4")}},
        {QStringLiteral("ColumnId = 2 AND RowId = 2"), {QStringLiteral("Pin 4")}},
        {QStringLiteral("AttributeId = 502"), {QStringLiteral("-")}},
        {QStringLiteral("ColumnId = 7"), {}},  // group 2's cell stays hidden by the link
    };
    t.cells.SetFiltered(true);
    for (const auto &[filter, texts] : cases) {
        t.cells.SetFilter(filter);
        EXPECT_EQ(t.Texts(t.cells, 3), texts) << filter.toStdString();
    }
    // Only field = integer terms joined by AND are accepted here: a text value, another operator
    // and an unknown field each throw.
    EXPECT_THROW(t.cells.SetFilter(QStringLiteral("StaticText = 'Wire'")), EDAException);
    EXPECT_THROW(t.cells.SetFilter(QStringLiteral("ColumnId > 1")), EDAException);
    EXPECT_THROW(t.cells.SetFilter(QStringLiteral("Nowhere = 1")), EDAException);
    // The refused filters left the last good one in place.
    EXPECT_EQ(t.cells.Filter(), QStringLiteral("ColumnId = 7"));
    t.cells.SetFiltered(false);
    // Removing the filter brings back group 1's four cells, not all five, since the link still
    // applies.
    EXPECT_EQ(t.cells.RecordCount(), 4);
}

TEST(DataTable, LocateLookupAndBookmarks)
{
    GroupsAndCells t;
    t.groups.Open();
    // Indexed keys, and a field without an index.
    ASSERT_TRUE(t.cells.Locate(QStringLiteral("columnid;ROWID"), {I(2), I(2)}));
    EXPECT_EQ(t.cells.AsString(3), QStringLiteral("Pin 4"));
    ASSERT_TRUE(t.cells.Locate(QStringLiteral("AttributeId"), {I(502)}));
    EXPECT_EQ(t.cells.AsInteger(1), 2);
    EXPECT_FALSE(t.cells.Locate(QStringLiteral("ColumnId;RowId"), {I(7), I(1)}));  // another group's
    EXPECT_EQ(t.cells.AsInteger(2), 502);                                            // stays put
    // "pin" finds "Pin 4" only with both options: one ignores the capital, the other accepts a
    // match on the beginning.
    EXPECT_TRUE(t.cells.Locate(QStringLiteral("StaticText"), {QStringLiteral("pin")},
                               TDALocateOption::CaseInsensitive | TDALocateOption::PartialKey));
    // Lookup reads from another row without moving the cursor; the bookmark taken next is still on
    // "Pin 4".
    EXPECT_EQ(t.cells.Lookup(QStringLiteral("ColumnId;RowId"), {I(1), I(2)}, QStringLiteral("AttributeId")), I(502));
    EXPECT_TRUE(t.cells.Lookup(QStringLiteral("ColumnId"), {I(9)}, QStringLiteral("AttributeId")).isNull());

    const TDABookmark mark = t.cells.GetBookmark();
    t.cells.First();
    EXPECT_TRUE(t.cells.BookmarkValid(mark));
    t.cells.GotoBookmark(mark);
    EXPECT_EQ(t.cells.AsString(3), QStringLiteral("Pin 4"));
    // A bookmark is the row's RecID, a field the table adds itself, and not a position. It
    // therefore survives moves, but is valid only while the row is visible.
    EXPECT_EQ(t.cells.Value(t.cells.FieldIndex(QStringLiteral("RecID"))).toInt(), mark);
    t.groups.Next();  // the row is hidden now
    EXPECT_FALSE(t.cells.BookmarkValid(mark));
    EXPECT_THROW(t.cells.GotoBookmark(mark), EDAException);
}

TEST(DataTable, LocalEditsPostAndCancel)
{
    GroupsAndCells t;
    t.groups.Open();
    t.groups.Locate(QStringLiteral("GroupId"), {I(2)});
    EXPECT_THROW(t.groups.SetValue(1, QStringLiteral("x")), EDAException);  // not editing
    t.groups.Edit();
    t.groups.SetValue(1, QStringLiteral("Lamps"));
    // Cancel drops the pending value, so the caption is again the one loaded.
    t.groups.Cancel();
    EXPECT_EQ(t.groups.AsString(1), QStringLiteral("Lights"));
    t.groups.Edit();
    t.groups.SetNull(1);
    t.groups.Post();
    EXPECT_TRUE(t.groups.IsNull(1));
    // A null reads as an empty string, which is why IsNull is checked as well.
    EXPECT_EQ(t.groups.AsString(1), QString());

    t.groups.Append();
    t.groups.SetValue(0, I(3));
    t.groups.SetValue(1, QStringLiteral("Audio"));
    t.groups.Post();
    EXPECT_EQ(t.groups.RecordCount(), 3);
    // Record numbers start at 1, and the appended row is the current one after Post.
    EXPECT_EQ(t.groups.RecNo(), 3);
    t.groups.Last();
    EXPECT_EQ(t.groups.AsString(1), QStringLiteral("Audio"));
    t.groups.Delete();
    EXPECT_EQ(t.groups.RecordCount(), 2);
    EXPECT_THROW(t.groups.SetValue(0, QStringLiteral("not a number")), EDAException);
    // The two calls are those made by Open, for the groups and then for the cells. Posting and
    // deleting changed the rows in memory only.
    EXPECT_EQ(t.service.calls.size(), 2u);  // nothing goes back
}

TEST(DataTable, NavigationEndsAndClosedTables)
{
    GroupsAndCells t;
    // Moving in a closed table or reading from it throws instead of acting as if it were empty.
    EXPECT_THROW(t.groups.First(), EDAException);
    EXPECT_THROW(t.groups.Value(0), EDAException);
    t.groups.Open();
    t.groups.First();
    EXPECT_TRUE(t.groups.Bof());
    t.groups.Prior();
    EXPECT_TRUE(t.groups.Bof());
    t.groups.Next();
    // The first Next reaches group 2, the last row; the second sets Eof but keeps the cursor
    // there, so its values can still be read.
    t.groups.Next();
    EXPECT_TRUE(t.groups.Eof());
    EXPECT_EQ(t.groups.AsInteger(0), 2);
    EXPECT_EQ(t.groups.FieldIndex(QStringLiteral("CAPTION")), 1);
    EXPECT_EQ(t.groups.FieldIndex(QStringLiteral("Nothing")), -1);
}

TEST(DataTable, SavesAndLoadsAFile)
{
    GroupsAndCells t;
    t.groups.Open();
    const QString file = test::Folders().data + QStringLiteral("/tables/Cells.dat");
    // Moves to group 2, where the link shows a single cell. Saving only visible rows would then
    // give one row instead of five.
    t.groups.Next();
    t.cells.SaveToFile(file);  // every row, not only those the link shows

    TDADataTable copy(QStringLiteral("Copy"));
    copy.SetLogicalName(QStringLiteral("Cells"));
    copy.SetFields(CellFields());
    // Loading needs neither an adapter nor a call to Open. The copy has no master, so all five
    // rows are visible.
    copy.LoadFromFile(file);
    EXPECT_EQ(copy.RecordCount(), 5);
    EXPECT_TRUE(copy.Locate(QStringLiteral("AttributeId"), {I(900)}));

    TDADataTable other(QStringLiteral("Other"));
    std::vector<TDAFieldDef> swapped = CellFields();
    // Both swapped fields are Integer, so the two lists differ only in the order of the names, and
    // that must be enough for a mismatch.
    std::swap(swapped[0], swapped[1]);
    other.SetFields(swapped);
    EXPECT_THROW(other.LoadFromFile(file), EDASchemaMismatch);
    EXPECT_THROW(other.LoadFromFile(file + QStringLiteral(".missing")), EDAException);
    // Keeps the first 40 bytes. The table's fields are right this time, so the error must come
    // from the stream being cut short.
    QFile::resize(file, 40);
    EXPECT_THROW(copy.LoadFromFile(file), EDAStreamError);
}

TEST(DataTable, ServerTableOfAnotherSchemaIsAClearError)
{
    GroupsAndCells t;
    std::vector<TDAFieldDef> fields = GroupFields();
    // The service now sends Caption as Integer while the table still declares it as String.
    fields[1].DataType = TDADataType::Integer;
    t.service.tables[QStringLiteral("Groups")] = {fields, {I(1), I(2)}, QString()};
    try {
        t.groups.Open();
        FAIL() << "no error";
    } catch (const EDASchemaMismatch &error) {
        // The message must name the field that differs, in quotes.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("\"Caption\""))) << error.what();
    }
    // A failed open must not leave the table active.
    EXPECT_FALSE(t.groups.Active());
}

TEST(DataTable, RulesByIdAndInterfaceQueries)
{
    RegisterDataTableRules<TestRules>(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    TDADataTable table(QStringLiteral("T"));
    table.SetFields(GroupFields());
    // Query answers null for an interface the table lacks, where Supports throws. Before a rules
    // class is set there is no typed interface.
    EXPECT_EQ(table.Query<IDAStronglyTypedDataTable>(), nullptr);
    EXPECT_THROW(table.Supports<IDAStronglyTypedDataTable>(), EIntfCastError);
    EXPECT_THROW(table.SetBusinessRulesID(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), EDAException);

    table.SetBusinessRulesID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    IDAStronglyTypedDataTable *typed = table.Supports<IDAStronglyTypedDataTable>();
    EXPECT_EQ(typed->GetDataTable(), &table);
    EXPECT_EQ(table.Supports<TestRules>()->Kind(), 1);
    // Opens the table behind the rules. It has no adapter, so it becomes active with no rows.
    typed->Open();
    EXPECT_TRUE(table.Active());
    EXPECT_TRUE(typed->GetIsEmpty());

    // Registering the id again replaces the class for tables given it later.
    RegisterDataTableRules<OtherRules>(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    TDADataTable later(QStringLiteral("Later"));
    later.SetBusinessRulesID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(later.Supports<TestRules>()->Kind(), 2);
    // The earlier table keeps the rules object it already has; only the lookup by id has changed.
    EXPECT_EQ(table.Supports<TestRules>()->Kind(), 1);
}

TEST(DataTable, DataSourceShowsTheLinkedRows)
{
    GroupsAndCells t;
    TDADataSource cells;
    cells.SetDataTable(&t.cells);
    t.groups.Open();
    EXPECT_EQ(cells.rowCount(), 4);
    // Six declared fields plus the RecID that the table appends as the last column.
    EXPECT_EQ(cells.columnCount(), 7);
    EXPECT_EQ(cells.headerData(6, Qt::Horizontal).toString(), QStringLiteral("RecID"));
    EXPECT_EQ(cells.ColumnOf(QStringLiteral("recid")), 6);
    // The heading is the display label where one is set; RecID above shows its field name.
    EXPECT_EQ(t.groupSource.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Heading"));
    EXPECT_EQ(cells.data(cells.index(1, 3)).toString(), QStringLiteral("Wire"));
    EXPECT_EQ(cells.data(cells.index(0, 5), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The third cell's Shown is null, so there is no check state at all instead of an unchecked
    // box.
    EXPECT_FALSE(cells.data(cells.index(2, 5), Qt::CheckStateRole).isValid());
    t.groups.Next();
    EXPECT_EQ(cells.rowCount(), 1);
    // Holds back the model's reset until EnableControls; the two calls must be paired.
    t.cells.DisableControls();
    t.groups.First();
    EXPECT_EQ(cells.rowCount(), 4);  // the count reads through; the reset waits
    t.cells.EnableControls();
}
