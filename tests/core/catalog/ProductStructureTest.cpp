// The product catalogue model against the test product service over the
// sample catalogue, as a server library: the category tree and its cache,
// category products, searches and the manufacturer list.

#include "QStringPrinter.h"

#include "SampleAccounts.h"
#include "ServerLibraryControl.h"
#include "XmlDocument.h"
#include "kxCommon_Intf.h"
#include "kxProductStructure.h"
#include "kxProducts_Intf.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A wire category with its children; HasCategories follows the children
// unless given.
struct WireCategory {
    int id;
    QString name;
    bool hasProducts = false;
    std::vector<WireCategory> children = {};
    int hasCategories = -1; // -1: whether there are children
};

// Builds the service's form of a category tree by recursion. Values are derived from the id so
// that tests can predict them: id 111 gets CreateDate 45000.25 + 111 = 45111.25, and odd ids are
// marked as having non-universal products.
void Fill(kxProductCategory4Array &array, const std::vector<WireCategory> &categories, int parentId)
{
    for (const WireCategory &source : categories) {
        auto category = std::make_unique<kxProductCategory4>();
        category->CategoryId = source.id;
        category->ParentCategoryId = parentId;
        category->Category = source.name;
        category->FlattenedName = u"Products > "_s + source.name;
        category->HasProducts = source.hasProducts;
        category->HasNonUniversalProducts = source.id % 2 == 1;
        category->CreateDate = 45000.25 + source.id;
        category->UpdateDate = 45100.5 + source.id;
        // An explicit 0 contradicts the children on purpose: the wire data then holds a branch
        // whose parent says that it has none.
        category->HasCategories = source.hasCategories < 0 ? !source.children.empty() : source.hasCategories != 0;
        // Children go in before the move below, after which this pointer is null.
        Fill(*category->GetCategories(), source.children, source.id);
        array.Add(std::move(category));
    }
}

// Writes ids in list order with children in brackets, so "1(7(9) 5) 2" means 7 and 5 under 1, and
// 9 under 7. A category without children gets no brackets, which makes an unread branch look like
// a leaf.
QString Tree(const TkxProductCategoryList &level)
{
    QStringList parts;
    for (int i = 0; i < level.GetCount(); ++i) {
        const TkxProductCategory *category = level.Items(i);
        QString part = QString::number(category->CategoryId);
        if (category->Categories()->GetCount() > 0)
            part += u'(' + Tree(*category->Categories()) + u')';
        parts << part;
    }
    return parts.join(u' ');
}

// Keeps the list's order, so comparing the result checks the sorting as well as the contents.
QString PartNumbers(const TkxCustomProductList &products)
{
    QStringList parts;
    for (int i = 0; i < products.GetCount(); ++i)
        parts << products.GetItem(i)->PartNumber;
    return parts.join(u' ');
}

QString ManufacturerIds(const TkxManufacturerList &list)
{
    QStringList ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids << QString::number(list.GetItem(i)->ManufacturerId);
    return ids.join(u' ');
}

std::unique_ptr<kxIntegerArray> Ids(std::initializer_list<int> values)
{
    auto ids = std::make_unique<kxIntegerArray>();
    for (const int id : values)
        ids->Add(id);
    return ids;
}

// Visits a category before its children and siblings in order. Two equal trees therefore give
// equal sequences, which the cache test uses to compare them.
void ForEachCategory(const TkxProductCategoryList &level, const std::function<void(const TkxProductCategory &)> &visit)
{
    for (int i = 0; i < level.GetCount(); ++i) {
        visit(*level.Items(i));
        ForEachCategory(*level.Items(i)->Categories(), visit);
    }
}

// Logs in to the service inside the server library and sets up a tree with one root category,
// under which a test loads the catalogue it needs. Categories reach the session through the tree,
// so the session manager is set on the tree before anything is added.
class ProductStructureTest : public ::testing::Test {
protected:
    ProductStructureTest() : m_control(CATALOG_SERVER_DLL, "CatalogTestControl")
    {
        kxUsers_Intf_Initialize();
        kxProducts_Intf_Initialize();
        m_session.SetLocation(QStringLiteral(CATALOG_SERVER_DLL));
        m_session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                        QString::fromUtf16(testsvc::SamplePassword));
        // As korv's data module builds it: one root category, the catalogue
        // below it.
        m_tree.SetSessionManager(&m_session);
        m_tree.Add()->SetCategory(u"Products"_s);
    }
    ~ProductStructureTest() override
    {
        // This body runs before the members are destroyed, so the control can still take the
        // command and the session still exists while the remote objects are freed.
        m_control(u"reload"_s);
        FreeRemoteObjects();
    }

    // Valid because the constructor adds this category; a test that empties m_tree must not call
    // it.
    TkxProductCategory *Root() const { return m_tree.Items(0); }
    void LoadCatalogue(const std::vector<WireCategory> &categories)
    {
        // The wire array ends with this function while tests go on reading the tree, so the
        // categories must hold copies and not point into it.
        kxProductCategory4Array wire;
        // The top categories get parent id 0, which is also the id of the root category that holds
        // them.
        Fill(wire, categories, 0);
        Root()->Categories()->LoadFromArray(&wire);
    }
    // The sample catalogue's categories (the ids the service knows), with
    // one id used twice to show the search order.
    void LoadSampleCatalogue()
    {
        // Id 12 stands under both 1 and 2. A search from the root returns the first, "2-Way Remote
        // Starters", because branch 1 is searched before branch 2.
        LoadCatalogue({{1, u"Remote Starters"_s, false,
                        {{11, u"1-Way Remote Starters"_s, true, {{111, u"Digital Remote Starters"_s, true}}},
                         {12, u"2-Way Remote Starters"_s, true}}},
                       {2, u"Speakers"_s, false, {{21, u"Coaxial Speakers"_s, true}, {12, u"Duplicate"_s}}},
                       {3, u"Video"_s, false, {{31, u"Headrest Monitors"_s}}}});
    }

    // Declaration order matters: members are destroyed in reverse, so the tree goes before the
    // session it points to, and the session before the control of the server library.
    ServerLibraryControl m_control;
    TkxSessionManager m_session;
    TkxProductCategoryList m_tree;
};

} // namespace

TEST_F(ProductStructureTest, FindByIdTriesEachLevelBeforeItsSubtrees)
{
    // Ids 5 and 9 repeat at different depths, so the category that is found tells the search
    // order. Category 3 has a child but claims none.
    LoadCatalogue({{1, u"A"_s, false, {{7, u"A7"_s, false, {{9, u"A79"_s}}}, {5, u"A5"_s}}},
                   {2, u"B"_s, false, {{9, u"B9"_s}, {5, u"B5"_s}}},
                   {3, u"C"_s, false, {{4, u"C4"_s}}, /*hasCategories*/ 0},
                   {5, u"Top5"_s}});
    TkxProductCategoryList *catalogue = Root()->Categories();
    EXPECT_EQ(Tree(*catalogue), u"1(7(9) 5) 2(9 5) 3 5"_s) << "a branch without HasCategories is not read";

    const struct {
        int id;
        const char16_t *expected;
    } cases[] = {
        {5, u"Top5"},   // on the level itself and deeper: the level's own
        {9, u"A79"},    // under two siblings: under the earlier one, however deep
        {4, nullptr},   // in the unread branch
        {777, nullptr},
    };
    for (const auto &c : cases) {
        const TkxProductCategory *found = catalogue->FindById(c.id);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_EQ(found->Category, QString::fromUtf16(c.expected)) << c.id;
    }
    // The root never got an id and keeps 0, so a search from m_tree finds it on the first level.
    EXPECT_EQ(m_tree.FindById(0), Root());
    EXPECT_EQ(catalogue->IndexOfCategoryId(2), 1);
    // Unlike FindById, this looks at one level only: 9 exists, but deeper down.
    EXPECT_EQ(catalogue->IndexOfCategoryId(9), -1);

    // Each category knows its level, its level's owner and the session.
    const TkxProductCategory *a79 = catalogue->FindById(9);
    // Checks the links upwards, from a category to its list and from that list to the category
    // that owns it; loading has to set them at each level.
    EXPECT_EQ(a79->OwnerList(), catalogue->FindById(7)->Categories());
    EXPECT_EQ(a79->OwnerList()->OwnerCategory(), catalogue->FindById(7));
    EXPECT_EQ(a79->Products()->OwnerCategory(), a79);
    EXPECT_EQ(a79->GetSessionManager(), &m_session);
    EXPECT_EQ(a79->ParentCategoryId, 7);

    // Removes category 1 with its whole subtree, so the next search for 9 falls through to the one
    // under 2. The pointer a79 belonged to that subtree and must not be used from here on.
    catalogue->Delete(0);
    EXPECT_EQ(Tree(*catalogue), u"2(9 5) 3 5"_s);
    EXPECT_EQ(catalogue->FindById(9)->Category, u"B9"_s);
}

TEST_F(ProductStructureTest, ProductsLoadPerCategoryAndHasAnyProductsLooksOnlyInMemory)
{
    LoadSampleCatalogue();
    TkxProductCategory *remoteStarters = m_tree.FindById(1);
    TkxProductCategory *oneWay = m_tree.FindById(11);
    // This is the 12 below Remote Starters, not the duplicate below Speakers, which does not claim
    // products.
    TkxProductCategory *twoWay = m_tree.FindById(12);
    ASSERT_TRUE(remoteStarters && oneWay && twoWay);
    EXPECT_TRUE(twoWay->HasProducts);
    EXPECT_FALSE(twoWay->HasAnyProducts()) << "HasProducts is the service's word, not what is held";
    EXPECT_FALSE(remoteStarters->HasAnyProducts());

    oneWay->Products()->Load();
    EXPECT_EQ(PartNumbers(*oneWay->Products()), u"CV-TH4 VL-4200 VL-BP1 VL-KIT1"_s);
    EXPECT_FALSE(oneWay->Products()->Loaded()) << "the caller marks the list loaded";
    // Equal to the number of products, so no spare room was set aside.
    EXPECT_EQ(oneWay->Products()->Capacity(), 4);
    const TkxProduct *starter = oneWay->Products()->GetItem(1);
    EXPECT_EQ(starter->ProductId, 5001);
    EXPECT_EQ(starter->Manufacturer, u"Voltline"_s);
    EXPECT_EQ(starter->ManufacturerId, 1);
    EXPECT_EQ(starter->CategoryId, 11);
    EXPECT_TRUE(starter->Universal);
    // -1 stands for no vehicle; a product loaded through its category is not tied to one.
    EXPECT_EQ(starter->VehicleId, -1);
    EXPECT_EQ(starter->SessionManager, &m_session);
    ASSERT_EQ(starter->AttributeGroups()->Count(), 2);
    EXPECT_EQ(starter->AttributeGroups()->GetItems(1), 30);
    EXPECT_EQ(oneWay->Products()->IndexOfProductId(5001), 1);
    EXPECT_EQ(oneWay->Products()->IndexOfProductId(9999), -1);

    EXPECT_TRUE(oneWay->HasAnyProducts());
    EXPECT_TRUE(remoteStarters->HasAnyProducts()) << "through a child";
    // Its products were never loaded, so the answer stays false although the service says that
    // there are some.
    EXPECT_FALSE(twoWay->HasAnyProducts());
    EXPECT_FALSE(m_tree.FindById(2)->HasAnyProducts());

    // A reload replaces the products; a product list without a session
    // raises and is left empty, the busy cursor ended.
    oneWay->Products()->Load();
    // Four again and not eight, since loading clears the list first.
    EXPECT_EQ(oneWay->Products()->GetCount(), 4);
    TkxProductCategory orphan;
    orphan.CategoryId = 11;
    // One product is put in beforehand, so the count of 0 afterwards shows that the list is
    // cleared even though the load fails.
    orphan.Products()->Add();
    EXPECT_THROW(orphan.Products()->Load(), std::exception);
    EXPECT_EQ(orphan.Products()->GetCount(), 0);
    // Back to 0 even after the exception, so the busy state is ended on the failing path too.
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(ProductStructureTest, ASearchSendsTheTextAsOneTermAndBelongsToTheCaller)
{
    LoadSampleCatalogue();
    std::unique_ptr<TkxProductSearchResults> found = m_tree.Search(u"voltline REMOTE"_s);
    // The control reports a term in brackets, so a single pair means a single term.
    EXPECT_EQ(m_control(u"searched"_s), u"[voltline REMOTE]"_s) << "not split into words";
    EXPECT_EQ(PartNumbers(*found), u"VL-4200 VL-5900 VL-KIT1"_s);
    EXPECT_EQ(found->GetSessionManager(), &m_session);
    // The result list knows the session but its products do not, unlike products loaded through a
    // category.
    EXPECT_EQ(found->GetItem(0)->SessionManager, nullptr);
    EXPECT_EQ(found->GetItem(0)->VehicleId, -1);
    EXPECT_FALSE(found->Loaded());

    // Blanks go as they are, as the one term.
    std::unique_ptr<TkxProductSearchResults> blank = m_tree.FindById(1)->Categories()->Search(u"   "_s);
    // Only the latest search is reported, so the earlier term does not show up here.
    EXPECT_EQ(m_control(u"searched"_s), u"[   ]"_s);
    EXPECT_EQ(blank->GetCount(), 0);
    // Each search is a list of its own.
    EXPECT_EQ(found->GetCount(), 3);
}

TEST_F(ProductStructureTest, TheCacheKeepsThePublishedPropertiesOnly)
{
    LoadSampleCatalogue();
    TkxProductCategory *oneWay = m_tree.FindById(11);
    // Sets three things that exist in memory only: the products, their loaded mark and the vehicle
    // flag. The walk over the copy below checks that none of them came through the XML.
    oneWay->Products()->Load();
    oneWay->Products()->SetLoaded(true);
    oneWay->SetHasVehicleProducts(1);

    TXmlDocument xml;
    TXmlElement *element = nullptr;
    ASSERT_TRUE(m_tree.SaveToNode(xml.CreateRoot(u"ProductStructure2"_s), element));
    TXmlDocument reread;
    // Goes through the text and not the live tree, so escaping and number format are covered as
    // well.
    reread.LoadXml(xml.ToXml());

    // A second session manager shows that loaded categories take the session of the list they are
    // read into, not the one that was saved from.
    TkxSessionManager other;
    TkxProductCategoryList copy;
    copy.SetSessionManager(&other);
    // Has to disappear on loading; if it stayed, the copy would have two roots and the tree texts
    // would differ.
    copy.Add()->SetCategory(u"stale"_s);
    ASSERT_TRUE(copy.LoadFromNode(reread.Root()->FirstChild()));
    EXPECT_EQ(Tree(copy), Tree(m_tree));

    // Puts the published values into one line for comparison. Dates are compared to six decimals,
    // well within the fifteen significant digits that the XML keeps.
    const auto describe = [](const TkxProductCategory &c) {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(c.CategoryId)
            .arg(c.Category, c.FlattenedName)
            .arg(c.ParentCategoryId)
            .arg(int(c.HasProducts))
            .arg(int(c.HasNonUniversalProducts))
            .arg(c.CreateDate, 0, 'f', 6)
            .arg(c.UpdateDate, 0, 'f', 6);
    };
    QStringList saved, read;
    ForEachCategory(m_tree, [&](const TkxProductCategory &c) { saved << describe(c); });
    ForEachCategory(copy, [&](const TkxProductCategory &c) {
        read << describe(c);
        EXPECT_EQ(c.Products()->GetCount(), 0) << c.CategoryId;
        EXPECT_FALSE(c.Products()->Loaded()) << c.CategoryId;
        EXPECT_EQ(c.GetHasVehicleProducts(), 0) << c.CategoryId;
        EXPECT_EQ(c.GetSessionManager(), &other) << c.CategoryId;
        EXPECT_EQ(c.Products()->GetSessionManager(), &other) << c.CategoryId;
        EXPECT_NE(c.OwnerList(), nullptr) << c.CategoryId;
    });
    EXPECT_EQ(read, saved);
    // The root and the nine sample categories, with id 12 counted twice. The fixed number also
    // keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(read.size(), 10);
    const TkxProductCategory *copied = copy.FindById(111);
    EXPECT_EQ(copied->OwnerList(), copy.FindById(11)->Categories());
    EXPECT_EQ(copied->CreateDate, 45111.25);
}

TEST_F(ProductStructureTest, ManufacturerListsLoadAllVisibleOrRefused)
{
    TkxManufacturerList list;
    list.SetSessionManager(&m_session);
    list.LoadVisible();
    EXPECT_EQ(ManufacturerIds(list), u"3 2 4 1"_s) << "the visible ones, by name";
    // The id list just checked contains 1, so the index is not -1 and can be passed on directly.
    const TkxManufacturer *voltline = list.GetItem(list.IndexOfManufacturerId(1));
    EXPECT_EQ(voltline->Manufacturer, u"Voltline"_s);
    EXPECT_EQ(voltline->Address2, u"Suite 12"_s);
    EXPECT_EQ(voltline->PostalCode, u"85281"_s);
    EXPECT_EQ(voltline->Fax, u"480-555-0141"_s);
    EXPECT_EQ(voltline->Email, u"dealers@voltline.example"_s);
    EXPECT_EQ(voltline->Website, u"www.voltline.example"_s);
    EXPECT_FALSE(list.Loaded());

    EXPECT_TRUE(list.LoadAll());
    // Eight entries and not twelve: LoadAll replaces the four visible ones instead of adding to
    // them. Ids 5 and 6 are among those that LoadVisible left out.
    EXPECT_EQ(ManufacturerIds(list), u"6 3 2 4 5 1 27501 27502"_s);

    m_control(u"manufacturers refuse"_s);
    // A refusal comes back as false and not as an exception, so callers have to check the result.
    // The eight manufacturers loaded before are dropped as well.
    EXPECT_FALSE(list.LoadAll());
    EXPECT_EQ(list.GetCount(), 0) << "a refusal leaves the list empty";
    EXPECT_EQ(list.IndexOfManufacturerId(1), -1);
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(ProductStructureTest, AddManufacturersAsksOnlyForTheMissingIds)
{
    TkxManufacturerList list;
    list.SetSessionManager(&m_session);
    list.LoadVisible();

    list.AddManufacturers(*Ids({1, 3}));
    EXPECT_EQ(m_control(u"populated"_s), u""_s) << "all present: no call";
    EXPECT_EQ(list.GetCount(), 4);

    // 2 and 4 are in the list already, so the request names 5 and 6 alone, in the order given.
    // They are appended, which ends the order by name and puts 5 at index 4.
    list.AddManufacturers(*Ids({2, 5, 4, 6}));
    EXPECT_EQ(m_control(u"populated"_s), u"(5,6)"_s);
    EXPECT_EQ(ManufacturerIds(list), u"3 2 4 1 5 6"_s);
    EXPECT_EQ(list.GetItem(4)->Manufacturer, u"Quintek Mobile"_s);
    EXPECT_EQ(list.GetItem(4)->Phone, u"937-555-0177"_s);

    // Callers pass distinct ids; one missing twice is asked for twice.
    TkxManufacturerList fresh;
    fresh.SetSessionManager(&m_session);
    fresh.AddManufacturers(*Ids({4, 4}));
    // This record grows with each call, so the request for 5 and 6 is still in front.
    EXPECT_EQ(m_control(u"populated"_s), u"(5,6)(4,4)"_s);
    EXPECT_EQ(ManufacturerIds(fresh), u"4 4"_s);
    EXPECT_FALSE(fresh.Loaded());
}

// Needs no server library, as it works on objects built here. Copying from another product takes
// over its vehicle and session, while reading from the service's product leaves both alone and
// replaces the rest.
TEST(ProductCopies, AssignCopiesTheVehicleMarkAndAssignFromServiceKeepsIt)
{
    kxProduct6 wire; // a later version, read through its kxProduct4 part
    wire.ProductID = 5002;
    wire.PartNumber = u"VL-5900"_s;
    wire.Updatedate = u"3/4/2024"_s;
    wire.ApplicationNotes = u"Fits most"_s;
    wire.GetAttributeGroups()->Add(12);

    TkxSessionManager session;
    TkxProduct product;
    // Both are set before the service data is read, so the checks below show that they were kept.
    product.SetVehicleId(42);
    product.SetSessionManager(&session);
    product.AssignFromService(wire);
    EXPECT_EQ(product.VehicleId, 42);
    EXPECT_EQ(product.SessionManager, &session);
    EXPECT_EQ(product.UpdateDate, u"3/4/2024"_s);
    EXPECT_EQ(product.ApplicationNotes, u"Fits most"_s);

    TkxProduct copy;
    copy.Assign(product);
    EXPECT_EQ(copy.VehicleId, 42);
    EXPECT_EQ(copy.SessionManager, &session);
    EXPECT_EQ(copy.PartNumber, u"VL-5900"_s);
    // One group is added to each source after copying. Had the copy shared a group array with
    // either, its count would no longer be 1.
    wire.GetAttributeGroups()->Add(13);
    product.AttributeGroups()->Add(14);
    ASSERT_EQ(copy.AttributeGroups()->Count(), 1) << "the groups are copied, not shared";
    EXPECT_EQ(copy.AttributeGroups()->GetItems(0), 12);

    TkxProductList list;
    // A new product in a list starts without a vehicle and with an empty set of groups that can be
    // used at once.
    EXPECT_EQ(list.Add()->VehicleId, -1);
    EXPECT_EQ(list.GetItem(0)->AttributeGroups()->Count(), 0);
}
