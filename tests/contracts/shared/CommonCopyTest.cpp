// Deep copies of the shared types: by version level, inside arrays (later
// item versions kept), whole category trees, and AddNew of the manufacturer
// list.

#include "CategoryTrees.h"
#include "kxCommon_Intf.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The value fields of a class and its ancestors, by wire name.
QStringList ValueFields(const TROClassInfo &cls)
{
    // The walk goes from the class up to its root and from the last field to the first, always
    // prepending. A parent with A and B and a child with C thus give A, B, C: base level first,
    // each level in its own order.
    QStringList names;
    for (const TROClassInfo *c = &cls; c; c = c->Parent) {
        for (int i = c->FieldCount - 1; i >= 0; --i) {
            // Fields without a getter, such as the lists, are left out; the tests check those
            // through their accessors.
            if (c->Fields[i].Get)
                names.prepend(QString::fromUtf16(c->Fields[i].Name));
        }
    }
    return names;
}

QVariantList Values(const TROComplexType &object, const QStringList &names)
{
    // Values come in the order of the names given, so two objects read with the same names can be
    // compared position by position.
    QVariantList values;
    for (const QString &name : names)
        values << object.FieldValue(name);
    return values;
}

// Sets all fields of the kxProduct9 level from the seed. The flags follow its parity, so two
// products differ in every flag only if one seed is odd and the other even, as with 3 and 4 below.
void FillProduct9(kxProduct9 &p, int seed)
{
    p.ProductID = seed;
    p.CategoryID = seed + 1;
    p.ManufacturerID = seed + 2;
    p.Manufacturer = u"Maker %1"_s.arg(seed);
    p.PartNumber = u"PN-%1"_s.arg(seed);
    p.Description = u"Desc %1"_s.arg(seed);
    p.CreateDate = u"1/2/20%1"_s.arg(seed);
    p.Updatedate = u"3/4/20%1"_s.arg(seed);
    p.Link = u"http://example.invalid/%1"_s.arg(seed);
    p.Image = u"img%1.jpg"_s.arg(seed);
    p.Instructions = u"inst%1.pdf"_s.arg(seed);
    const bool odd = seed % 2 == 1;
    p.Universal = odd;
    // The lists are appended to, not replaced. A second call on the same product would leave two
    // items in each, so callers pass a fresh one.
    p.GetAttributeGroups()->Add(seed * 10);
    p.ApplicationNotes = u"notes %1"_s.arg(seed);
    p.VehicleGuides = odd;
    p.FitGuides = !odd;
    auto size = std::make_unique<kxProductSize>();
    size->Size = u"6x9"_s;
    size->Depth = 3.25 + seed;
    p.GetSizes()->Add(std::move(size));
    p.GetCategoryIds()->Add(seed + 100);
    p.GetDeletedCategoryIds()->Add(seed + 200);
    p.DynamicProductDetails = odd;
    auto spec = std::make_unique<kxProductSpec>();
    spec->ProductSpec = u"Spec %1"_s.arg(seed);
    p.GetSpecs()->Add(std::move(spec));
    p.LargeDescription = u"Large %1"_s.arg(seed);
    p.StartYear = u"19%1"_s.arg(seed);
    p.EndYear = u"20%1"_s.arg(seed);
    p.Active = !odd;
    // The five prices end in different digits, 30001 to 30005 for seed 3, so a copy that mixes two
    // of them up is noticed.
    p.MSRPPrice = 10000 * seed + 1;
    p.MAPPrice = 10000 * seed + 2;
    p.OnlinePrice = 10000 * seed + 3;
    p.StorePrice = 10000 * seed + 4;
    p.SpecialPrice = 10000 * seed + 5;
    p.OrderForms = odd;
    auto value = std::make_unique<kxProductAttributeValue>();
    value->AttributeId = seed;
    value->AttributeValue = u"v%1"_s.arg(seed);
    p.GetAttributeValues()->Add(std::move(value));
}

// Fills what the levels after kxProduct9 add. The flags are all true and the numbers and texts not
// empty, so resetting any of them to its default would show.
void FillProduct16Own(kxProduct16 &p)
{
    p.OnLanding = true;
    p.CustomCategory = u"custom"_s;
    p.GetProductFeatures()->Add(std::make_unique<kxProductFeature>());
    p.UPC = u"0123456789"_s;
    p.ListPrice = 99990000;
    p.SKU = u"SKU-1"_s;
    p.SpecialOrder = true;
    p.AvailableInStore = true;
    p.AvailableOnline = true;
    p.GetProductAttributeValues()->Add(std::make_unique<kxAttributeValue>());
    p.RequiredAccessory = true;
}

// Returns the message of a raised Exception, or a fixed text when nothing was raised, so that both
// outcomes compare as strings. Exceptions of other types pass through.
template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(CommonAssign, OlderProductIntoNewerCopiesItsLevelsOnly)
{
    kxProduct9 source;
    FillProduct9(source, 3);
    kxProduct16 target;
    // The target starts with other values at every level, which makes both a field that was not
    // copied and a later field that was overwritten visible.
    FillProduct9(target, 4);
    FillProduct16Own(target);
    const QStringList common = ValueFields(kxProduct9::ClassInfo);
    QStringList later = ValueFields(kxProduct16::ClassInfo);
    // What remains are the names that only the levels after kxProduct9 have.
    later.removeIf([&](const QString &n) { return common.contains(n); });
    ASSERT_EQ(common.size(), 26);  // 32 fields, 6 of them lists
    // Must be taken before Assign, as it is the reference for the fields that have to stay
    // untouched.
    const QVariantList laterBefore = Values(target, later);

    target.Assign(&source);
    EXPECT_EQ(Values(target, common), Values(source, common));
    EXPECT_EQ(Values(target, later), laterBefore);
    // The lists of kxProduct9 are copied deep; the later ones stay as they were.
    EXPECT_NE(target.GetSizes(), source.GetSizes());
    // 3.25 + 3 gives 6.25. The target had 7.25 in this place, so its old items were replaced and
    // not added to.
    EXPECT_EQ(target.GetSizes()->GetItems(0)->Depth, 6.25);
    EXPECT_EQ(target.GetAttributeGroups()->GetItems(0), 30);
    EXPECT_EQ(target.GetSpecs()->GetItems(0)->ProductSpec, u"Spec 3"_s);
    EXPECT_EQ(target.GetAttributeValues()->GetItems(0)->AttributeValue, u"v3"_s);
    EXPECT_EQ(target.GetProductFeatures()->Count(), 1);
    EXPECT_EQ(target.GetProductAttributeValues()->Count(), 1);

    // And back: a newer source fills every field of the older target.
    kxProduct9 older;
    // Makes the target differ from the first source, so the copy back is measured against the
    // target's present values.
    target.MSRPPrice = 42;
    older.Assign(&target);
    EXPECT_EQ(Values(older, common), Values(target, common));
}

TEST(CommonAssign, DocumentVersionsCopyTheirCommonLevels)
{
    kxDocument6 newest;
    newest.DocumentID = 5;
    newest.CategoryID = 6;
    newest.Publish = true;
    newest.DocumentName = u"Wiring"_s;
    newest.FileName = u"wiring.pdf"_s;
    newest.CreateDate = u"1/1/2020"_s;
    newest.UpdateDate = u"2/2/2020"_s;
    newest.Universal = true;
    auto vehicle = std::make_unique<kxVehicle2>();
    vehicle->VehicleID = 77;
    vehicle->RightHandDrive = true;
    newest.GetVehicles()->Add(std::move(vehicle));
    newest.GetAppServices()->Add(std::make_unique<kxDocumentAppService>());
    newest.CompanyId = 9;
    newest.VehicleImage = true;

    kxDocument3 older;
    older.Assign(&newest);
    const QStringList nine = ValueFields(kxDocument3::ClassInfo);
    ASSERT_EQ(nine.size(), 8);  // and Vehicles
    EXPECT_EQ(Values(older, nine), Values(newest, nine));
    ASSERT_EQ(older.GetVehicles()->Count(), 1);
    // Different objects with equal contents: the vehicles themselves were copied, not just the
    // list that holds them.
    EXPECT_NE(older.GetVehicles()->GetItems(0), newest.GetVehicles()->GetItems(0));
    EXPECT_EQ(older.GetVehicles()->GetItems(0)->VehicleID, 77);
    EXPECT_TRUE(older.GetVehicles()->GetItems(0)->RightHandDrive);

    kxDocument6 target;
    target.CompanyId = 1;
    target.VehicleImage = false;
    // A null item is enough to give the list a count of 1. The pointer kept next shows later that
    // the very same list is still held, not an equal replacement.
    target.GetAppServices()->Add(nullptr);
    kxDocumentAppServiceArray *services = target.GetAppServices();
    older.DocumentName = u"Older"_s;
    target.Assign(&older);
    EXPECT_EQ(target.DocumentName, u"Older"_s);
    EXPECT_EQ(target.CompanyId, 1);
    EXPECT_FALSE(target.VehicleImage);
    EXPECT_EQ(target.GetAppServices(), services);
    EXPECT_EQ(services->Count(), 1);
}

TEST(CommonAssign, CallVersionsAndUnrelatedRoots)
{
    kxCall call;
    call.CallId = 1;
    call.Startdate = 45000.5;
    // Too large for 32 bits, so a copy through a narrower type would change it.
    call.TotalTime = 1234567890123;
    call.StartTime = 0.25;
    call.Tasks = u"t"_s;
    kxCall2 call2;
    call2.Subject = u"kept"_s;
    call2.Assign(&call);
    const QStringList fields = ValueFields(kxCall::ClassInfo);
    ASSERT_EQ(fields.size(), 23);
    EXPECT_EQ(Values(call2, fields), Values(call, fields));
    EXPECT_EQ(call2.Subject, u"kept"_s);

    call2.CallNotes = u"n"_s;
    call.Assign(&call2);
    EXPECT_EQ(Values(call, fields), Values(call2, fields));

    // The second roots are not versions of the first: a copy between them
    // passes and copies nothing.
    EXPECT_EQ(kxDocumentCategory2::ClassInfo.Parent, &TROComplexType::ClassInfo);
    EXPECT_EQ(kxProductCategory4::ClassInfo.Parent, &TROComplexType::ClassInfo);
    kxProductCategory2 two;
    two.CategoryId = 4;
    // Both classes have a CategoryId, but fields are matched through common ancestors and not by
    // name, so it stays 0.
    kxProductCategory4 four;
    four.Assign(&two);
    EXPECT_EQ(four.CategoryId, 0);
    kxDocumentCategory document;
    document.CategoryID = 4;
    kxDocumentCategory2 document2;
    document2.Assign(&document);
    EXPECT_EQ(document2.CategoryId, 0);
}

TEST(CommonAssign, ArraysKeepLaterItemVersions)
{
    kxProduct6Array products;
    auto newest = std::make_unique<kxProduct16>();
    FillProduct9(*newest, 2);
    FillProduct16Own(*newest);
    products.Add(std::move(newest));
    products.Add(nullptr);
    auto plain = std::make_unique<kxProduct6>();
    plain->ProductID = 6;
    products.Add(std::move(plain));

    kxProduct6Array copy;
    // This item must disappear: the count of 3 below, instead of 4, shows that Assign replaces the
    // contents.
    copy.Add(std::make_unique<kxProduct6>());
    copy.Assign(&products);
    ASSERT_EQ(copy.Count(), 3);
    // Stops the test if the item came back as its declared class, because the static_cast below
    // would then be invalid.
    ASSERT_EQ(copy.GetItems(0)->ClassName(), QLatin1StringView("kxProduct16"));
    auto *item = static_cast<kxProduct16 *>(copy.GetItems(0));
    auto *original = static_cast<kxProduct16 *>(products.GetItems(0));
    EXPECT_NE(item, original);
    EXPECT_TRUE(item->RequiredAccessory);
    EXPECT_EQ(item->ListPrice, 99990000);
    EXPECT_EQ(item->GetAttributeValues()->GetItems(0)->AttributeValue, u"v2"_s);
    EXPECT_NE(item->GetAttributeValues(), original->GetAttributeValues());
    // An empty place keeps its position, so the items after it keep their index.
    EXPECT_EQ(copy.GetItems(1), nullptr);
    EXPECT_EQ(copy.GetItems(2)->ClassName(), QLatin1StringView("kxProduct6"));
    EXPECT_EQ(copy.GetItems(2)->ProductID, 6);

    kxCallArray calls;
    auto call = std::make_unique<kxCall2>();
    call->Subject = u"later"_s;
    calls.Add(std::move(call));
    kxCallArray callCopy;
    callCopy.Assign(&calls);
    ASSERT_EQ(callCopy.GetItems(0)->ClassName(), QLatin1StringView("kxCall2"));
    EXPECT_EQ(static_cast<kxCall2 *>(callCopy.GetItems(0))->Subject, u"later"_s);

    // Arrays of other item classes are unrelated.
    kxProduct4Array other;
    // Unlike structures with different roots, which copy nothing silently, arrays of different
    // item classes raise an error that names both.
    EXPECT_EQ(ErrorOf([&] { copy.Assign(&other); }),
              u"Cannot assign a kxProduct4Array to a kxProduct6Array"_s);
    // The other array is empty, so a count of 3 shows that the refusal came before the target was
    // cleared.
    EXPECT_EQ(copy.Count(), 3);
}

TEST(CommonAssign, CategoryTreeCopiesDeepAtEveryLevel)
{
    auto source = ThreeLevelTree<kxProductCategory4>();
    kxProductCategory4 target;
    // The target gets a subtree two levels deep, so that leftovers at either level would show up
    // in the dump.
    AddChild(target, 5, u"old"_s);
    AddChild(*target.GetCategories()->GetItems(0), 6, u"old child"_s);

    target.Assign(source.get());
    EXPECT_EQ(DumpTree(target), DumpTree(*source));
    std::vector<const void *> copied, original;
    CollectNodes(target, copied);
    CollectNodes(*source, original);
    // The root, its children 10 and 11, and the grandchildren 100 and 101.
    EXPECT_EQ(copied.size(), 5u);
    // No node's address may occur in both trees, since each tree frees its own nodes.
    for (const void *node : copied)
        EXPECT_EQ(std::count(original.begin(), original.end(), node), 0);

    // A source without a list takes the target's list and its subtree away.
    auto leaf = MakeNode<kxProductCategory4>(9, 1, u"leaf"_s);
    target.Assign(leaf.get());
    // HeldObject looks without creating anything. GetCategories would make an empty list here and
    // hide that none was held.
    EXPECT_EQ(target.HeldObject(u"Categories"), nullptr);
    EXPECT_EQ(target.CategoryId, 9);

    // The other node shape copies its trees the same way.
    auto source2 = ThreeLevelTree<kxProductCategory2>(2);
    // With root id 2 the nodes are 2, 20, 200, 201 and 21 in the order of the dump.
    kxProductCategory2 target2;
    target2.Assign(source2.get());
    EXPECT_EQ(DumpTree(target2), DumpTree(*source2));
}

TEST(CommonArrays, ManufacturerListAddNewAppendsAnOwnedEmptyItem)
{
    kxProductManufacturerArray manufacturers;
    // The list owns the new item; the returned pointer is only borrowed for filling it in.
    kxProductManufacturer *first = manufacturers.AddNew();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ClassName(), QLatin1StringView("kxProductManufacturer"));
    EXPECT_EQ(first->ManufacturerID, 0);
    EXPECT_EQ(first->Manufacturer, QString());
    EXPECT_EQ(first->Email, QString());
    EXPECT_FALSE(first->Deleted);
    EXPECT_EQ(manufacturers.Count(), 1);
    EXPECT_EQ(manufacturers.Capacity(), 4);
    EXPECT_EQ(manufacturers.GetItems(0), first);

    // As the catalogue builds a request: one item per id, only the id set.
    for (int id : {11, 12, 13, 14}) {
        manufacturers.AddNew()->ManufacturerID = id;
    }
    EXPECT_EQ(manufacturers.Count(), 5);
    // The fifth item no longer fits the capacity of 4, which grows to 8. The first item keeps its
    // address, as only the places holding the pointers grow.
    EXPECT_EQ(manufacturers.Capacity(), 8);
    EXPECT_EQ(manufacturers.GetItems(0), first);
    EXPECT_EQ(manufacturers.GetItems(4)->ManufacturerID, 14);
    // The first item has id 0, followed by 11, 12 and 13, which puts 13 at index 3.
    EXPECT_EQ(manufacturers.IndexOf(u"ManufacturerID", 13), 3);
}
