/*
 * Checks the content table definitions and the typed interfaces laid over them, using in-memory
 * rows and no server. A helper defines a table, loads a flat list of values into it and attaches a
 * rules class by its registration id, after which the tests ask the table for an interface. That
 * interface and the table share one cursor and one edit state, so a move or a post made through
 * either shows in the other. The later tests build on this with master and detail links,
 * bookmarks, filters and searches.
 */
#include "CommonInstallAttributesClient_Intf.h"
#include "CommonInstallCategoriesClient_Intf.h"
#include "ContentTables.h"
#include "DADataSource.h"
#include "HorizontalCellsClient_Intf.h"
#include "HorizontalColumnsClient_Intf.h"
#include "HorizontalGroupsClient_Intf.h"
#include "HorizontalRowsClient_Intf.h"

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Fixes the variant's type to a 32-bit integer, so a row list can mix integers, doubles, strings
// and nulls without a cast at each value.
QVariant I(qint32 value)
{
    return QVariant(value);
}

// A table of the definitions, opened on the given rows and given the typed
// rules class's registration id.
std::unique_ptr<TDADataTable> MakeTable(void (*define)(TDADataTable &), const char *rulesId, TDAValues rows)
{
    auto table = std::make_unique<TDADataTable>();
    // The definition must come before the load, which takes the logical name and the schema from
    // the table.
    define(*table);
    // The values form one flat list that the schema cuts into rows: HorizontalCells has 7 fields,
    // so 21 values make 3 rows. A value left out would shift those after it into the wrong fields.
    table->LoadFromStreamTable(TDAStreamTable::FromValues(table->LogicalName(), table->Schema(), rows));
    table->SetBusinessRulesID(QString::fromLatin1(rulesId));
    return table;
}

class ContentTables : public ::testing::Test {
protected:
    void SetUp() override { ContentTables_Initialize(); }
};

} // namespace

TEST_F(ContentTables, DefinitionsKeepTheFieldOrder)
{
    const std::vector<TTableDefinition> &definitions = ContentTablesDefinitions();
    // The size is asserted first because front() and back() on an empty vector are undefined.
    ASSERT_EQ(definitions.size(), 13u);
    EXPECT_EQ(QStringView(definitions.front().LogicalName), u"CommonInstallCategories");
    EXPECT_EQ(QStringView(definitions.back().Component), u"ProductDocumentsTable");
    ASSERT_NE(FindContentTablesDefinition(QStringLiteral("documents2")), nullptr);
    EXPECT_EQ(FindContentTablesDefinition(QStringLiteral("Nothing")), nullptr);

    TDADataTable cells;
    DefineHorizontalCells(cells);
    const QStringList names = {"ColumnId", "RowId", "AttributeId", "StaticText", "CreateDate", "UpdateDate", "GroupId"};
    ASSERT_EQ(cells.FieldCount(), names.size());
    // Rows are filled and fields are read by position, so a field moved in the definition would
    // silently put values under another name.
    for (int i = 0; i < cells.FieldCount(); ++i)
        EXPECT_EQ(cells.FieldDef(i).Name, names[i]);
    EXPECT_EQ(cells.FieldDef(HorizontalCellsField::StaticText).Size, 150);
    EXPECT_EQ(cells.FieldDef(HorizontalCellsField::UpdateDate).Label(), QStringLiteral("Update Date"));
    EXPECT_TRUE(cells.ParamByName(QStringLiteral("GroupId")).Value.isNull());
    EXPECT_EQ(cells.IndexDefs().size(), 2u);

    // The lower-case field and the labels the grids show.
    TDADataTable features;
    DefineProductFeatureValues(features);
    // The field is declared as `value`, yet a lookup for "Value" finds it, so the name search
    // ignores case.
    EXPECT_EQ(features.FieldIndex(QStringLiteral("Value")), ProductFeatureValuesField::value);
    TDADataTable accessories, accessoryProducts;
    DefineProductAccessories(accessories);
    DefineAccessoryProducts(accessoryProducts);
    EXPECT_EQ(accessories.FieldDef(ProductAccessoriesField::PartNumber).Label(), QStringLiteral("Part Number"));
    EXPECT_EQ(accessoryProducts.FieldDef(AccessoryProductsField::PartNumber).Label(), QStringLiteral("PartNumber"));
}

TEST_F(ContentTables, TypedAccessorsAndNulls)
{
    // One row in which AttributeId and CreateDate are null, so their getters must fall back to
    // zero.
    auto cells = MakeTable(&DefineHorizontalCells, THorizontalCellsDataTableRules::RegistrationID,
                           {I(1), I(2), QVariant(), QStringLiteral("Pin 4"), QVariant(), 40000.5, I(9)});
    IHorizontalCells *typed = cells->Supports<IHorizontalCells>();
    typed->First();
    // A null integer reads as 0, the same as a stored 0; the IsNull getter is what tells them
    // apart.
    EXPECT_EQ(typed->GetAttributeIdValue(), 0);
    EXPECT_TRUE(typed->GetAttributeIdIsNull());
    EXPECT_EQ(typed->GetStaticTextValue(), QStringLiteral("Pin 4"));
    EXPECT_EQ(typed->GetCreateDateValue(), 0.0);
    EXPECT_EQ(typed->GetUpdateDateValue(), 40000.5);
    EXPECT_EQ(typed->GetGroupIdValue(), 9);

    typed->Edit();
    typed->SetAttributeIdIsNull(false);  // leaves Null as it is
    EXPECT_TRUE(typed->GetAttributeIdIsNull());
    typed->SetStaticTextIsNull(true);
    // Writing a value is what ends the null state, whereas passing false to the IsNull setter does
    // not.
    typed->SetAttributeIdValue(501);
    typed->Post();
    EXPECT_EQ(typed->GetStaticTextValue(), QString());
    EXPECT_TRUE(typed->GetStaticTextIsNull());
    EXPECT_EQ(typed->GetAttributeIdValue(), 501);
    EXPECT_FALSE(typed->GetAttributeIdIsNull());
}

TEST_F(ContentTables, EachTableAnswersItsOwnInterface)
{
    auto columns = MakeTable(&DefineHorizontalColumns, THorizontalColumnsDataTableRules::RegistrationID, {});
    auto rows = MakeTable(&DefineHorizontalRows, THorizontalRowsDataTableRules::RegistrationID, {});
    // Query answers a null pointer for an interface the table lacks, while Supports throws, so a
    // result of Supports can be used without a test.
    EXPECT_NE(columns->Query<IHorizontalColumns>(), nullptr);
    EXPECT_EQ(columns->Query<IHorizontalRows>(), nullptr);
    EXPECT_THROW(rows->Supports<IHorizontalColumns>(), EIntfCastError);
    EXPECT_NE(QByteArrayView(IHorizontalColumns::IID), QByteArrayView(IHorizontalRows::IID));
    // Two queries reach the one rules object.
    EXPECT_EQ(rows->Supports<IHorizontalRows>(), rows->Supports<IDAStronglyTypedDataTable>());
}

TEST_F(ContentTables, ReadersFilterLocateBookmarkAndFollowTheMaster)
{
    // Two groups of one category; group 10 with columns 1 and 2, group 11
    // with column 3; cells of group 10.
    auto groups = MakeTable(&DefineHorizontalGroups, THorizontalGroupsDataTableRules::RegistrationID,
                            {I(10), I(1), QStringLiteral("Ignition"), I(1), 1.0, 2.0,  //
                             I(11), I(1), QStringLiteral("Lights"), I(2), 1.0, 2.0});
    TDADataSource groupSource;
    groupSource.SetDataTable(groups.get());
    auto columns = std::make_unique<TDADataTable>();
    // The table is put together by hand here because MakeTable has no step for the master link.
    DefineHorizontalColumns(*columns);
    columns->SetMasterSource(&groupSource);
    columns->SetMasterFields(QStringLiteral("GroupId"));
    columns->SetDetailFields(QStringLiteral("GroupId"));
    // The second value of each row is its GroupId, so the link gives two rows to group 10 and one
    // to group 11.
    columns->LoadFromStreamTable(TDAStreamTable::FromValues(
        QString(), columns->Schema(),
        {I(1), I(10), QStringLiteral("Wire"), I(1), I(100), 1.0, 2.0,  //
         I(2), I(10), QStringLiteral("Colour"), I(2), I(0), 1.0, 2.0,  //
         I(3), I(11), QStringLiteral("Lamp"), I(1), I(120), 1.0, 2.0}));
    columns->SetBusinessRulesID(QString::fromLatin1(THorizontalColumnsDataTableRules::RegistrationID));
    IHorizontalColumns *columnReader = columns->Supports<IHorizontalColumns>();
    IHorizontalGroups *groupReader = groups->Supports<IHorizontalGroups>();

    // Walks the visible rows from the first, so the list depends on the group the master stands on
    // at the time of the call.
    const auto captions = [&] {
        QStringList list;
        for (columnReader->First(); !columnReader->GetEOF(); columnReader->Next())
            list.append(columnReader->GetCaptionValue());
        return list;
    };
    EXPECT_EQ(captions(), QStringList({"Wire", "Colour"}));
    // Moving the master is enough: the next walk of the columns sees group 11 without a reload.
    groupReader->Next();
    EXPECT_EQ(groupReader->GetCaptionValue(), QStringLiteral("Lights"));
    EXPECT_EQ(captions(), QStringList({"Lamp"}));

    // A bookmark kept per category row, as the category tree keeps one.
    const TDABookmark lights = groups->GetBookmark();
    groupReader->First();
    groups->GotoBookmark(lights);
    EXPECT_EQ(groupReader->GetGroupIdValue(), 11);
    // Puts the master back on group 10 after the bookmark had taken it to group 11.
    groupReader->First();

    auto cells = MakeTable(&DefineHorizontalCells, THorizontalCellsDataTableRules::RegistrationID,
                           {I(1), I(1), I(501), QVariant(), 1.0, 2.0, I(10),  //
                            I(2), I(1), QVariant(), QStringLiteral("red"), 1.0, 2.0, I(10),  //
                            I(1), I(2), I(502), QVariant(), 1.0, 2.0, I(10)});
    IHorizontalCells *cellReader = cells->Supports<IHorizontalCells>();
    // The expression has no effect until SetFiltered(true), and switching that off again brings
    // back the hidden rows.
    cells->SetFilter(QStringLiteral("ColumnId = %1").arg(1));
    cells->SetFiltered(true);
    QList<int> attributes;
    for (cellReader->First(); !cellReader->GetEOF(); cellReader->Next())
        attributes.append(cellReader->GetAttributeIdValue());
    // The middle row belongs to column 2 and is skipped; if it came through, its null AttributeId
    // would add a 0 between 501 and 502.
    EXPECT_EQ(attributes, QList<int>({501, 502}));
    cells->SetFiltered(false);

    auto members = MakeTable(&DefineCommonInstallAttributes, TCommonInstallAttributesDataTableRules::RegistrationID,
                             {I(4), I(501), 1.0, 2.0, I(4), I(777), 1.0, 2.0});
    ICommonInstallAttributes *memberReader = members->Supports<ICommonInstallAttributes>();
    // Locate moves the cursor to the match, here the second row, and record numbers count from 1.
    EXPECT_TRUE(memberReader->Locate(QStringLiteral("AttributeId"), {I(777)}));
    EXPECT_EQ(memberReader->GetRecNo(), 2);
    EXPECT_FALSE(memberReader->Locate(QStringLiteral("AttributeId"), {I(778)}));
}
