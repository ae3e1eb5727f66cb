// The QuickBooks pickers over the demo company's cached lists, offscreen.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "fClassSelect.h"
#include "fInventorySelect.h"
#include "fSalesRepSelect.h"
#include "fSalesTaxSelect.h"
#include "fTaxCodeSelect.h"
#include "uQBInventoryItems.h"
#include "uQBSalesReps.h"
#include "uQBSalesTaxCodes.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

using SelectPagesTest = SchedulingDataTest;

// The texts of a tree's column, depth first, children indented by a blank.
QStringList TreeTexts(const QAbstractItemModel &model, int column, const QModelIndex &parent = {}, int depth = 0)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        // The depth becomes leading blanks, so a child Audio under Install reads as " Audio" and a
        // flat list still shows the nesting.
        texts << QString(depth, u' ') + model.index(row, column, parent).data().toString();
        // Children are looked up under column 0 whichever column is read, as item models by
        // convention hang child rows there.
        texts << TreeTexts(model, column, model.index(row, 0, parent), depth + 1);
    }
    return texts;
}

// Depth-first search for the first row whose text in the given column matches exactly. It returns
// that row's column 0 index, from which callers reach other columns with sibling, or an invalid
// index if no row matches.
QModelIndex FindNode(const QAbstractItemModel &model, int column, const QString &text, const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        if (model.index(row, column, parent).data().toString() == text)
            return model.index(row, 0, parent);
        // A row's whole subtree is searched before its next sibling, so with duplicate texts the
        // one higher up in the expanded tree wins.
        const QModelIndex found = FindNode(model, column, text, model.index(row, 0, parent));
        if (found.isValid())
            return found;
    }
    return {};
}

// A ListID chosen before the grid has rows is remembered and applied by Populate. The data
// module's list has to be filled first, since Populate takes its rows from there.
TEST_F(SelectPagesTest, GridPickersSelectAWaitingListIdOnceFilled)
{
    m_data->PopulateSalesTaxCodes();
    TTaxCodeSelectFrame codes(nullptr);
    // The id is passed in lower case and must still find its row, so ListIDs are matched without
    // regard to case.
    codes.SelectListID(QString::fromLatin1(demo::TaxCodeNonTaxable).toLower());
    EXPECT_EQ(codes.GetSelectedCode(), nullptr);
    EXPECT_EQ(codes.GetSelectedName(), u""_s);
    codes.Populate();
    EXPECT_EQ(codes.Grid()->Model()->rowCount(), 2);
    ASSERT_NE(codes.GetSelectedCode(), nullptr);
    EXPECT_EQ(codes.GetSelectedName(), u"Non"_s);
    EXPECT_FALSE(codes.GetSelectedCode()->IsTaxable);
    EXPECT_FALSE(codes.Grid()->IsColumnVisible(TTaxCodeSelectFrame::ListIdColumn));
    EXPECT_FALSE(codes.Grid()->View()->editTriggers() & QAbstractItemView::DoubleClicked);
    // An unknown ListID changes nothing; a known one moves the focus.
    codes.SelectListID(u"nothing"_s);
    EXPECT_EQ(codes.GetSelectedName(), u"Non"_s);
    codes.SelectListID(QString::fromLatin1(demo::TaxCodeTaxable));
    EXPECT_EQ(codes.GetSelectedName(), u"Tax"_s);

    // The sales tax frame answers the waiting ListID before its fill.
    m_data->PopulateItemSalesTaxes();
    TSalesTaxSelectFrame taxes(nullptr);
    taxes.SelectListID(QString::fromLatin1(demo::ItemSalesTax));
    EXPECT_EQ(taxes.GetSelectedListID(), QString::fromLatin1(demo::ItemSalesTax));
    // The id can be answered from what was asked for, but the tax record itself needs a filled
    // grid.
    EXPECT_EQ(taxes.GetSelectedTax(), nullptr);
    taxes.Populate();
    ASSERT_NE(taxes.GetSelectedTax(), nullptr);
    EXPECT_EQ(taxes.GetSelectedName(), u"State Tax"_s);
    EXPECT_FALSE(taxes.Grid()->IsColumnVisible(TSalesTaxSelectFrame::VendorNameColumn));

    m_data->PopulateSalesReps();
    TSalesRepSelectFrame reps(nullptr);
    EXPECT_EQ(reps.GetSelectedInitial(), u""_s);
    reps.Populate();
    // No ListID was asked for here, so filling alone puts the focus on a row.
    EXPECT_EQ(reps.GetSelectedInitial(), u"TT"_s);
    EXPECT_EQ(reps.Grid()->Model()->index(0, TSalesRepSelectFrame::FullNameColumn).data().toString(), u"Tom Tech"_s);
}

// The tree shows short names by nesting, while the full name with its colon comes from a hidden
// column of the selected row.
TEST_F(SelectPagesTest, ClassTreeShowsSubClassesUnderTheirParentAndGivesTheFullName)
{
    TClassSelectPage page(nullptr);
    page.Populate();
    EXPECT_EQ(TreeTexts(*page.ClassTreeList()->model(), TClassSelectPage::ClassNameColumn),
              (QStringList{u"Install"_s, u" Audio"_s, u" Security"_s}));
    EXPECT_TRUE(page.ClassTreeList()->isColumnHidden(TClassSelectPage::FullNameColumn));
    page.SelectClass(QString::fromLatin1(demo::ClassInstallAudio));
    EXPECT_EQ(page.GetSelectedFullName(), u"Install:Audio"_s);
    EXPECT_EQ(page.GetSelectedListID(), QString::fromLatin1(demo::ClassInstallAudio));
    // An id that is not in the tree leaves the earlier selection in place instead of clearing it.
    page.SelectClass(u"unknown"_s);
    EXPECT_EQ(page.GetSelectedFullName(), u"Install:Audio"_s);
}

TEST_F(SelectPagesTest, ItemTreeHidesOrphansAndPricesGroupsByTheirMembers)
{
    m_data->PopulateInventoryItems();
    TInventorySelectPage page(nullptr);
    page.PopulateItems();
    const QAbstractItemModel &model = *page.InventoryTreeList()->model();
    using C = TInventorySelectPage;
    // The active item under the inactive parent is not shown.
    EXPECT_FALSE(FindNode(model, C::ItemNameColumn, u"Orphan Kit"_s).isValid());
    // An item that is shown, found by the same search, so that the absences checked around it
    // cannot come from an empty tree.
    EXPECT_TRUE(FindNode(model, C::ItemNameColumn, u"Amplifier A6"_s).isValid());
    EXPECT_FALSE(FindNode(model, C::ItemNameColumn, u"Old Speaker"_s).isValid());

    // Reads the number under UserRole instead of the displayed text, so formatting plays no part.
    // A name that is not in the tree gives an invalid index and thus 0.0, which fails every price
    // expected below.
    auto price = [&](const QString &name) {
        const QModelIndex node = FindNode(model, C::ItemNameColumn, name);
        return node.sibling(node.row(), C::PriceColumn).data(Qt::UserRole).toDouble();
    };
    EXPECT_DOUBLE_EQ(price(u"Tune-Up Package"_s), 22.0);
    EXPECT_DOUBLE_EQ(price(u"Tune-Up, Fee First"_s), 20.0);
    EXPECT_DOUBLE_EQ(price(u"Amplifier A6"_s), 250.0);
    const QModelIndex rush = FindNode(model, C::ItemNameColumn, u"Rush Charge"_s);
    // Read as display text, unlike the prices: the percentage appears without trailing zeros or a
    // percent sign.
    EXPECT_EQ(rush.sibling(rush.row(), C::PricePercentColumn).data().toString(), u"12.5"_s);
    const QModelIndex amp = FindNode(model, C::ItemNameColumn, u"Amplifier A6"_s);
    EXPECT_EQ(amp.sibling(amp.row(), C::OnHandColumn).data().toString(), u"6"_s);
    // Agrees with the two figures checked above: 6 on hand at 250 each make 1500.
    EXPECT_EQ(amp.sibling(amp.row(), C::TotalValueColumn).data(Qt::UserRole).toDouble(), 1500.0);

    // Sorted by item type; the purchase band stays hidden.
    EXPECT_EQ(page.InventoryTreeList()->header()->sortIndicatorSection(), int(C::ItemTypeColumn));
    // The bands have a header view of their own with its own model, so their visibility and titles
    // are asked there and not of the tree's header.
    EXPECT_TRUE(page.BandHeader()->isSectionHidden(C::PurchaseInformationBand));
    EXPECT_EQ(page.BandHeader()->model()->headerData(0, Qt::Horizontal).toString(), u"Item Information"_s);

    // As with the grid pickers, a lower-case ListID still finds its item.
    page.SelectItem(QString::fromLatin1(demo::ItemBenchTest).toLower());
    ASSERT_NE(page.GetSelectedItem(), nullptr);
    EXPECT_EQ(page.GetSelectedItemName(), u"Bench Test"_s);
}

} // namespace
