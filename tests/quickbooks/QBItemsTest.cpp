#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "uQBConnection.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"

using namespace korv;
using korv::testsvc::TQBStandIn;
namespace demo = korv::testsvc::qbdemo;

namespace {

// Compared as exact text, so the order counts as well as the names: a change to the elements the
// item query asks for needs the same change here. The full query and the refresh of one item share
// it.
const QString ItemElements = QStringLiteral(
    "<IncludeRetElement>ListID</IncludeRetElement><IncludeRetElement>Name</IncludeRetElement>"
    "<IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>ParentRef</IncludeRetElement>"
    "<IncludeRetElement>SalesTaxCodeRef</IncludeRetElement><IncludeRetElement>SalesDesc</IncludeRetElement>"
    "<IncludeRetElement>SalesPrice</IncludeRetElement><IncludeRetElement>QuantityOnHand</IncludeRetElement>"
    "<IncludeRetElement>QuantityOnOrder</IncludeRetElement><IncludeRetElement>QuantityOnSalesOrder</IncludeRetElement>"
    "<IncludeRetElement>TimeCreated</IncludeRetElement><IncludeRetElement>TimeModified</IncludeRetElement>"
    "<IncludeRetElement>IsActive</IncludeRetElement><IncludeRetElement>ReorderPoint</IncludeRetElement>"
    "<IncludeRetElement>PurchaseDesc</IncludeRetElement><IncludeRetElement>PurchaseCost</IncludeRetElement>"
    "<IncludeRetElement>DataExtRet</IncludeRetElement><IncludeRetElement>SalesOrPurchase</IncludeRetElement>"
    "<IncludeRetElement>SalesAndPurchase</IncludeRetElement><IncludeRetElement>ItemDesc</IncludeRetElement>"
    "<IncludeRetElement>PricePercent</IncludeRetElement><IncludeRetElement>TaxRate</IncludeRetElement>"
    "<IncludeRetElement>DiscountRate</IncludeRetElement><IncludeRetElement>DiscountRatePercent</IncludeRetElement>"
    "<IncludeRetElement>ItemSalesTaxRef</IncludeRetElement>");

const QString Head = QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.0\"?><QBXML>"
                                    "<QBXMLMsgsRq onError=\"stopOnError\">");
const QString Tail = QStringLiteral("</QBXMLMsgsRq></QBXML>");

class QBItemsTest : public QBStandInTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand,
        // and before Connection() is used.
        QBStandInTest::SetUp();
        m_connection.SetConnectionString(Connection());
        m_items.SetConnection(&m_connection);
        m_groups.SetConnection(&m_connection);
    }
    // Returns null for an item that is not in the list, which is how a test shows that an inactive
    // item was left out. Populate empties the list before it refills it, so look an item up again
    // afterwards instead of keeping the pointer.
    TQBInventoryItem *Item(const char *listId) const
    {
        // IndexOfListID is given the ListID in lower case; it answers -1 when there is no such
        // item.
        const int at = m_items.IndexOfListID(QString::fromLatin1(listId).toLower());
        return at < 0 ? nullptr : m_items.GetItem(at);
    }

    TFakeTimers m_timers;
    // Declared before the two lists, which are given its address: members are destroyed in reverse
    // order, so the connection outlives them.
    TQBConnection m_connection;
    TQBInventoryItemList m_items;
    TQBInventoryGroupList m_groups;
};

} // namespace

TEST_F(QBItemsTest, With41TheItemQueryReadsEveryKindAndTheCustomFields)
{
    // True asks for the custom fields too, which adds the OwnerID element to the query; false
    // leaves it out.
    m_items.Populate(true);
    EXPECT_EQ(m_requests.last(), Head + "<ItemQueryRq><ActiveStatus>ActiveOnly</ActiveStatus>" + ItemElements +
                                     "<OwnerID>0</OwnerID></ItemQueryRq>" + Tail);
    EXPECT_EQ(Log().last(), "ItemQueryRq 4.1 4.0");
    EXPECT_TRUE(m_items.IsFresh());
    // The count belongs to the demo company: an active item added there changes it here, after the
    // second Populate, in the search without 4.1 and in the lists' test of nested refills.
    EXPECT_EQ(m_items.Count(), 26) << "the active items of the twelve kinds, the weekly report's and the transaction lines'";
    EXPECT_EQ(Item(demo::ItemOldSpeaker), nullptr) << "inactive";

    const TQBInventoryItem *labor = Item(demo::ItemInstallLabor);
    ASSERT_NE(labor, nullptr);
    EXPECT_EQ(labor->ItemType, "Service");
    // Custom fields are kept as name=value lines, in the order they were read.
    EXPECT_EQ(labor->CustomFields, QStringList({"UPC=000000000017", "SKU=LAB-1"}));
    EXPECT_EQ(labor->SalesDesc, "Installation labor, per hour");
    EXPECT_EQ(labor->SalesTaxCodeFullName, "Non");
    const TQBInventoryItem *starter = Item(demo::ItemRemoteStarter);
    EXPECT_EQ(starter->CustomField("upc"), "036000291452") << "the private owner's UPC is ignored";
    EXPECT_EQ(starter->CustomField("Manufacturer"), "Directed");
    EXPECT_EQ(starter->CustomFields.size(), 3);
    EXPECT_EQ(starter->ItemType, "Inventory Part");
    // Prices and costs are whole cents: 19900 is 199.00, and the 1050 below is 10.50.
    EXPECT_EQ(starter->SalesPrice, 19900);
    EXPECT_EQ(starter->PurchaseCost, 12000);
    EXPECT_EQ(starter->QuantityOnHand, 5);
    EXPECT_EQ(starter->QuantityOnSalesOrder, 2) << "the open sales order";
    EXPECT_EQ(starter->ReorderPoint, 2);
    EXPECT_EQ(Item(demo::ItemFuseCheck)->SalesPrice, 1050);
    // TaxRate holds whichever percentage the kind of item has: a tax item's rate, a price percent
    // or a discount percent.
    EXPECT_DOUBLE_EQ(Item(demo::ItemSalesTax)->TaxRate, 7.25);
    EXPECT_EQ(Item(demo::ItemSalesTax)->ItemType, "Sales Tax");
    EXPECT_DOUBLE_EQ(Item(demo::ItemShopSupplies)->TaxRate, 5.0) << "a price percent";
    // A discount's rate subtracts: the company file's 10.0 percent is -10.
    EXPECT_DOUBLE_EQ(Item(demo::ItemDiscount)->TaxRate, -10.0);
    // A discount given in percent has no amount, so its price stays 0; one given as an amount sets
    // the price instead, as the next lines show.
    EXPECT_EQ(Item(demo::ItemDiscount)->SalesPrice, 0);
    TQBInventoryItem fixed;
    fixed.LoadFromXML("<ItemDiscountRet><ListID>1</ListID><DiscountRate>5.25</DiscountRate></ItemDiscountRet>");
    EXPECT_EQ(fixed.SalesPrice, -525);
    // The sign is made negative, not flipped: 5.25 and -5.25 both give -525 cents, and -2.5
    // percent stays -2.5.
    fixed.LoadFromXML("<ItemDiscountRet><DiscountRate>-5.25</DiscountRate><DiscountRatePercent>-2.5</DiscountRatePercent>"
                      "</ItemDiscountRet>");
    EXPECT_EQ(fixed.SalesPrice, -525);
    EXPECT_DOUBLE_EQ(fixed.TaxRate, -2.5);
    EXPECT_EQ(Item(demo::ItemStarterPackage)->ItemType, "Item Group");
    EXPECT_EQ(Item(demo::ItemTaxGroup)->SalesDesc, "State and city");

    m_items.Populate(false);
    EXPECT_FALSE(m_requests.last().contains("OwnerID"));
    EXPECT_TRUE(Item(demo::ItemInstallLabor)->CustomFields.isEmpty());
    EXPECT_EQ(m_items.Count(), 26) << "emptied before the refill";
}

TEST_F(QBItemsTest, Without41TheObjectSearchReadsNoCustomFields)
{
    // Set before the first Populate, because the connection finds out about 4.1 with its first
    // query.
    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("3.0"));
    m_items.Populate(true);
    // The first entry is the question whether 4.1 is there. With 3.0 as the highest version it is
    // not, so the items are asked for at 2.0 in both numbers.
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 4.1 4.1", "ItemQueryRq 2.0 2.0"}));
    EXPECT_EQ(m_items.Count(), 26);
    for (int i = 0; i < m_items.Count(); ++i)
        EXPECT_TRUE(m_items.GetItem(i)->CustomFields.isEmpty());
    EXPECT_EQ(Item(demo::ItemInstallLabor)->ItemType, "Service");
    EXPECT_EQ(Item(demo::ItemFuseCheck)->SalesPrice, 1050);
    // Refresh takes nothing but a ListID, so an item made by the object search must carry the
    // connection itself.
    EXPECT_EQ(Item(demo::ItemFuseCheck)->Connection, &m_connection);
}

TEST(QBInventoryItem, ElementsOverwriteInDocumentOrder)
{
    TQBInventoryItem item;
    // The kind comes from the root element whatever its case. Desc comes after SalesDesc and goes
    // to the same field, so "second" wins.
    item.LoadFromXML(QStringLiteral(
        "<itemserviceret><SalesDesc>first</SalesDesc><SalesOrPurchase><Desc>second</Desc><Price>10.125</Price>"
        "</SalesOrPurchase><DataExtRet><OwnerID>0</OwnerID><DataExtName>SKU</DataExtName><DataExtValue>A-1</DataExtValue>"
        "</DataExtRet><DataExtRet><OwnerID>0</OwnerID><DataExtName>UPC</DataExtName><DataExtValue>1</DataExtValue>"
        "</DataExtRet><DataExtRet><OwnerID>{x}</OwnerID><DataExtName>UPC</DataExtName><DataExtValue>2</DataExtValue>"
        "</DataExtRet><QuantityOnHand>2.5</QuantityOnHand></itemserviceret>"));
    EXPECT_EQ(item.ItemType, "Service");
    EXPECT_EQ(item.SalesDesc, "second");
    EXPECT_EQ(item.SalesPrice, 1012) << "ties to the even cent";
    // Quantities round differently from prices: 2.5 becomes 3, where rounding ties to even would
    // give 2.
    EXPECT_EQ(item.QuantityOnHand, 3);
    // The last UPC has an owner other than 0, so it does not replace the 1.
    EXPECT_EQ(item.CustomFields, QStringList({"SKU=A-1", "UPC=1"}));
    EXPECT_EQ(item.GetDisplayName(), "");

    // Loaded into the same item, to show what a second answer overwrites and what it leaves. Field
    // names match without regard to case: the empty "sku" removes the SKU line, and UPC goes from
    // 1 to 3.
    item.LoadFromXML(QStringLiteral(
        "<ItemFooRet><Name>Kit</Name><ItemDesc>third</ItemDesc><DataExtRet><OwnerID>0</OwnerID><DataExtName>sku"
        "</DataExtName><DataExtValue></DataExtValue></DataExtRet><DataExtRet><OwnerID>0</OwnerID><DataExtName>UPC"
        "</DataExtName><DataExtValue>3</DataExtValue></DataExtRet></ItemFooRet>"));
    EXPECT_EQ(item.ItemType, "Unknown");
    EXPECT_EQ(item.SalesDesc, "third");
    EXPECT_EQ(item.SalesPrice, 1012) << "absent elements leave their fields";
    EXPECT_EQ(item.CustomFields, QStringList({"UPC=3"})) << "an empty value removes its line";
    EXPECT_EQ(item.GetDisplayName(), "Kit");
}

TEST_F(QBItemsTest, RefreshReadsOneItemByListIdAndKeepsItsCustomFields)
{
    m_items.Populate(true);
    TQBInventoryItem *labor = Item(demo::ItemInstallLabor);
    // Spoiled on purpose, so that the right values afterwards can only have come from the new
    // answer.
    labor->Name = QStringLiteral("changed");
    labor->SalesPrice = 1;
    labor->Refresh(QLatin1StringView(demo::ItemInstallLabor));
    // Neither ActiveStatus nor OwnerID is sent. The first lets an inactive item be found; without
    // the second no custom fields are asked for, so those read by Populate must survive the
    // refresh.
    EXPECT_EQ(m_requests.last(), Head + "<ItemQueryRq><ListID>" + demo::ItemInstallLabor + "</ListID>" + ItemElements +
                                     "</ItemQueryRq>" + Tail);
    EXPECT_EQ(Log().last(), "ItemQueryRq 4.1 4.0");
    EXPECT_EQ(labor->Name, "Install Labor");
    EXPECT_EQ(labor->SalesPrice, 7500);
    EXPECT_EQ(labor->CustomField("SKU"), "LAB-1");

    // An inactive item is found; an unknown ListID leaves the item as it was.
    TQBInventoryItem *old = m_items.AddNew();
    // AddNew's item can refresh at once, with no connection set here.
    old->Refresh(QLatin1StringView(demo::ItemOldSpeaker));
    EXPECT_EQ(old->Name, "Old Speaker");
    EXPECT_FALSE(old->IsActive);
    EXPECT_EQ(old->SalesPrice, 4900);
    old->Refresh(QStringLiteral("80000099-1262304000"));
    EXPECT_EQ(old->Name, "Old Speaker");
    EXPECT_EQ(old->ListID, demo::ItemOldSpeaker);
}

TEST_F(QBItemsTest, GroupLinesKeepTheirFractions)
{
    m_groups.Populate();
    EXPECT_EQ(m_requests.last(),
              Head + "<ItemGroupQueryRq><IncludeRetElement>ListID</IncludeRetElement><IncludeRetElement>TimeCreated"
                     "</IncludeRetElement><IncludeRetElement>TimeModified</IncludeRetElement><IncludeRetElement>Name"
                     "</IncludeRetElement><IncludeRetElement>IsActive</IncludeRetElement><IncludeRetElement>ItemDesc"
                     "</IncludeRetElement><IncludeRetElement>ItemGroupLine</IncludeRetElement></ItemGroupQueryRq>" +
                  Tail);
    EXPECT_EQ(Log().last(), "ItemGroupQueryRq 4.1 4.0");
    ASSERT_EQ(m_groups.Count(), 3);
    const TQBInventoryGroup *group = m_groups.GetItem(0);
    EXPECT_EQ(group->Name, "Remote Start Package");
    EXPECT_EQ(group->ListID, demo::ItemStarterPackage);
    EXPECT_TRUE(group->IsActive);
    ASSERT_EQ(group->Items.Count(), 3);
    EXPECT_EQ(group->Items.GetItem(0)->ItemListID, demo::ItemRemoteStarter);
    EXPECT_EQ(group->Items.GetItem(0)->ItemFullName, "Remote Starter RS-200");
    EXPECT_DOUBLE_EQ(group->Items.GetItem(0)->Quantity, 1);
    EXPECT_DOUBLE_EQ(group->Items.GetItem(1)->Quantity, 1.5) << "one and a half hours of labor";
    // Zero stands for a missing quantity, so a reader cannot tell it from a line that says 0.
    EXPECT_DOUBLE_EQ(group->Items.GetItem(2)->Quantity, 0) << "a line without Quantity";

    // Without 4.1: no IncludeRetElement, the integrator's default version.
    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("4.0"));
    // The first connection has already worked with 4.1, so a new one is made to ask again. The
    // limit is 4.0 and not lower because the request text is still written as version 4.0.
    TQBConnection older;
    older.SetConnectionString(Connection());
    m_groups.SetConnection(&older);
    m_groups.Populate();
    EXPECT_EQ(m_requests.last(), Head + "<ItemGroupQueryRq></ItemGroupQueryRq>" + Tail);
    EXPECT_EQ(Log().last(), "ItemGroupQueryRq 2.0 4.0");
    ASSERT_EQ(m_groups.Count(), 3);
    EXPECT_DOUBLE_EQ(m_groups.GetItem(0)->Items.GetItem(1)->Quantity, 1.5);
}
