// The structures, arrays and enum type of the vehicle contract: field orders
// in both serializer modes, Assign across versions, the array pattern on a
// structure array and on the list of trim texts, and registration.

#include "RecordingSerializer.h"
#include "WireBytes.h"
#include "kxVehicles_Intf.h"

#include "ROBinSerializer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::ReadFields;
using korv::test::RecordingSerializer;
using korv::test::WrittenFields;
using korv::test::WireBytes;

namespace {

// Names separated by blanks; "marker X" stays one entry, as the recording
// serializer logs it.
QStringList Names(const char *spaced)
{
    QStringList names;
    for (const QString &word : QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts)) {
        // Only a last entry that is exactly "marker" takes the next word. For "marker A B" the
        // word A is joined to give "marker A", which no longer matches, so B starts an entry of
        // its own.
        if (!names.isEmpty() && names.last() == u"marker")
            names.last() += u' ' + word;
        else
            names << word;
    }
    return names;
}

// Makes an object from its class description alone, which lets the table test run over many
// classes. The cast is valid only for classes derived from TROComplexType; the caller owns the
// result.
std::unique_ptr<TROComplexType> Create(const TROClassInfo &cls)
{
    return std::unique_ptr<TROComplexType>(static_cast<TROComplexType *>(cls.Create()));
}

// Answers the message of an Exception, or an empty string when the action ends normally.
// Exceptions of other types pass through and fail the test.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Binary mode orders fields by name without regard to case: Documents stands before
// DocumentVehicles because s comes before v, while a plain byte comparison would put the capital V
// first.
const char *const kRequest9Binary =
    "AllAttributes AttributeCategoryIds AttributeIds AttributeValues DocumentAppServices "
    "DocumentCategoryIds Documents DocumentVehicles ForumTopics LocalValues OtherCompaniesValues "
    "ProductCategoryIds ProductCategoryManufacturers ProductCategoryNonUniversalManufacturers Products "
    "SizedProducts UniversalProducts VehicleDetails VehicleId";

} // namespace

// The second argument of WrittenFields and ReadFields selects the mode: false for the sorted
// binary order, true for the strict order in which SOAP writes the class levels one after another,
// the root first.
TEST(VehicleFieldOrder, Request9InBothModes)
{
    kxVehicleRequest9 request;
    const QStringList binary = WrittenFields(request, false);
    EXPECT_EQ(binary, Names(kRequest9Binary));
    EXPECT_EQ(binary.size(), 19);
    EXPECT_EQ(ReadFields(request, false), Names(kRequest9Binary));

    // The root level has eleven fields in declared order, behind a marker with the name of the
    // class.
    QStringList soap = Names("marker kxVehicleRequest VehicleId AttributeValues LocalValues AttributeIds "
                             "Documents Products UniversalProducts ProductCategoryIds DocumentCategoryIds "
                             "AttributeCategoryIds VehicleDetails");
    // Holds the one field that each of the levels 2 to 9 adds, in level order, so level 2 is at
    // index 0. With the eleven of the root this makes the 19 fields counted above.
    const char *const later[] = {"ForumTopics", "SizedProducts", "AllAttributes", "DocumentVehicles",
                                 "OtherCompaniesValues", "ProductCategoryManufacturers", "DocumentAppServices",
                                 "ProductCategoryNonUniversalManufacturers"};
    // Level 2 adds "marker kxVehicleRequest2" and ForumTopics, and level 9 ends with later[7]. A
    // new level needs both a longer array and a higher bound.
    for (int level = 2; level <= 9; ++level)
        soap << u"marker kxVehicleRequest%1"_s.arg(level) << QString::fromLatin1(later[level - 2]);
    EXPECT_EQ(WrittenFields(request, true), soap);
    // Reading has no class markers.
    soap.removeIf([](const QString &entry) { return entry.startsWith(u"marker "); });
    EXPECT_EQ(ReadFields(request, true), soap);

    // A fresh request writes its never-set list of attribute ids as an empty array.
    RecordingSerializer serializer(false);
    request.WriteTo(serializer);
    EXPECT_TRUE(serializer.Log.contains(u"Array AttributeIds kxAttributeValueArray {"_s)) << serializer.Log.join(u'\n').toStdString();
}

// Compares the binary order of each class with a list written out by hand, not computed by
// sorting, so a change in the sorting rule itself is noticed as well.
TEST(VehicleFieldOrder, BinaryOrdersAsWrittenOut)
{
    const struct {
        const TROClassInfo *Class;
        const char *Order;
    } cases[] = {
        {&kxVehicleResult12::ClassInfo,
         "AttributeCategoryIds AttributeValues DocumentCategoryIds Documents ForumTopics LocalValues "
         "OtherCompaniesValues ProductCategoryIds ProductCategoryManufacturers "
         "ProductCategoryNonUniversalManufacturers Products VehicleDetails"},
        {&kxCompanyValues::ClassInfo, "Company CompanyId Values"},
        {&kxStructureRequest3::ClassInfo,
         "AttributeCategories AttributeGroups Attributes AttributeTypes DocumentCategories ProductCategories "
         "ProductCategoryManufacturers ProductCategoryNonUniversalManufacturers"},
        {&kxStructureResult4::ClassInfo,
         "AttributeCategories AttributeTypes DocumentCategories ProductCategories ProductCategoryManufacturers "
         "ProductCategoryNonUniversalManufacturers"},
        {&kxAttributeType::ClassInfo, "AttributeType AttributeTypeID Caption DefaultValue PickItems"},
        {&kxAttributePickItem::ClassInfo, "PickItem PickItemID"},
        {&kxDataCounts::ClassInfo,
         "AssociatedDocumentCount AssociatedProductCount CreatedDocumentCount CreatedProductCount "
         "CreatedVehicleCount UpdatedVehicleCount VehicleCount"},
        {&kxVehicleBrowse5::ClassInfo,
         "BodyType BodyTypeId CreateDate Make Model ModelId Publish RightHandDrive Trim UpdateDate VehicleID Year"},
        {&kxSteeringSide::ClassInfo, "RightHandDrive VehicleId"},
        {&kxVehicleInfo3::ClassInfo,
         "BodyType MakeID Model RightHandDrive Trim ValueList VehicleID VideoBodyType Year"},
        {&kxSearchCategory::ClassInfo,
         "Attributes Categories Category CategoryID Groups HasCategories ParentCategoryID Populated"},
        {&kxSearchGroup::ClassInfo, "Attributes Group GroupID Groups HasGroups ParentCategoryID ParentGroupID Populated"},
        {&kxSearchAttribute::ClassInfo, "AttributeID AttributeTypeID Caption Description ParentGroupID Tag Value"},
        {&kxVehicleDescriptor::ClassInfo,
         "BodyType Make Model Publish RightHandDrive TrimLevel VehicleId VideoType Year"},
        {&kxPendingAttributeValue2::ClassInfo,
         "Accepted AttributeCaption AttributeId AttributeValue CompanyId CreateDate CurrentValue Deny PendingId "
         "UpdateDate VehicleId VehicleName"},
        {&kxAdvisory::ClassInfo,
         "Advisory AdvisoryId CategoryId CompanyId CreateDate Denied ImageURL Pending Title UpdateDate Username "
         "VehicleId"},
        {&kxDataPhrase2::ClassInfo, "Attributes DataPhraseCategoryId DataPhraseId Phrase Products WebPhrase"},
        {&kxVehicleTrim2::ClassInfo, "TrimLevel VehicleId"},
    };
    for (const auto &c : cases) {
        // Adds the class name to a failure, since all rows share the same two checks.
        SCOPED_TRACE(c.Class->QName().toString().toStdString());
        auto object = Create(*c.Class);
        EXPECT_EQ(WrittenFields(*object, false), Names(c.Order));
        // Reading must ask for the fields in the order in which they were written.
        EXPECT_EQ(ReadFields(*object, false), Names(c.Order));
    }

    // Roots without levels: the strict order is the declared one, after one marker.
    kxStructureResult4 structures;
    // kxStructureResult4 writes two levels, five fields under the marker of kxStructureResult3 and
    // one under its own. kxVehicleResult12 below has all twelve fields under a single marker.
    EXPECT_EQ(WrittenFields(structures, true),
              Names("marker kxStructureResult3 AttributeCategories AttributeTypes DocumentCategories "
                    "ProductCategories ProductCategoryManufacturers marker kxStructureResult4 "
                    "ProductCategoryNonUniversalManufacturers"));
    kxVehicleResult12 result;
    EXPECT_EQ(WrittenFields(result, true),
              Names("marker kxVehicleResult12 AttributeValues LocalValues Documents Products ProductCategoryIds "
                    "DocumentCategoryIds AttributeCategoryIds VehicleDetails ForumTopics OtherCompaniesValues "
                    "ProductCategoryManufacturers ProductCategoryNonUniversalManufacturers"));
}

// Assigns an object of an earlier version to a later one. Fields of the shared level are
// overwritten, also with false, and fields that only the later version has keep what they held.
TEST(VehicleAssign, VersionsCopyTheLevelsTheyShare)
{
    // The root request into the last one: its eleven fields; the eight later flags stay.
    kxVehicleRequest root;
    root.VehicleId = 205;
    root.AttributeValues = root.LocalValues = root.Documents = root.VehicleDetails = true;
    root.GetAttributeIds()->Add(std::make_unique<kxAttributeValue>());
    root.GetAttributeIds()->GetItems(0)->AttributeID = 12;
    kxVehicleRequest9 request;
    // Set before Assign, so that the checks below can tell fields left alone from fields reset to
    // false.
    request.ForumTopics = request.SizedProducts = request.AllAttributes = true;
    request.ProductCategoryNonUniversalManufacturers = true;
    request.Assign(&root);
    EXPECT_EQ(request.VehicleId, 205);
    EXPECT_TRUE(request.AttributeValues && request.LocalValues && request.Documents && request.VehicleDetails);
    EXPECT_FALSE(request.Products);
    EXPECT_EQ(request.GetAttributeIds()->GetItems(0)->AttributeID, 12);
    // The list is copied and not shared; each request owns its own, so either can be freed without
    // harm to the other.
    EXPECT_NE(request.GetAttributeIds(), root.GetAttributeIds());
    EXPECT_TRUE(request.ForumTopics && request.SizedProducts && request.AllAttributes);
    EXPECT_TRUE(request.ProductCategoryNonUniversalManufacturers);
    EXPECT_FALSE(request.DocumentVehicles);

    // A pending value into its second version: nine fields; the three later ones stay.
    kxPendingAttributeValue pending;
    pending.PendingId = 1;
    pending.AttributeValue = u"12V"_s;
    pending.Accepted = true;
    pending.UpdateDate = 45000.5;
    kxPendingAttributeValue2 pending2;
    // The three fields that only the second version has get values different from their defaults,
    // for the same reason as above.
    pending2.CurrentValue = u"old"_s;
    pending2.VehicleName = u"2004 Ford"_s;
    pending2.Deny = true;
    pending2.Assign(&pending);
    EXPECT_EQ(pending2.PendingId, 1);
    EXPECT_EQ(pending2.AttributeValue, u"12V"_s);
    EXPECT_TRUE(pending2.Accepted);
    // 45000.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(pending2.UpdateDate, 45000.5);
    EXPECT_EQ(pending2.CurrentValue, u"old"_s);
    EXPECT_EQ(pending2.VehicleName, u"2004 Ford"_s);
    EXPECT_TRUE(pending2.Deny);
}

TEST(VehicleAssign, NoneFreesAndUnrelatedRootsCopyNothing)
{
    kxVehicleResult12 source; // Documents never read: none
    kxVehicleResult12 target;
    // Gives the target a document, so that assigning from a source without any has something to
    // remove.
    target.GetDocuments()->Add(std::make_unique<kxDocument6>());
    target.GetVehicleDetails()->VehicleID = 101;
    source.GetVehicleDetails()->VehicleID = 102;
    target.Assign(&source);
    // HeldObject looks without creating. It has to be asked before GetDocuments, which makes an
    // empty array on first use and would hide whether the old one was freed.
    EXPECT_EQ(target.HeldObject(u"Documents"), nullptr);
    EXPECT_EQ(target.GetDocuments()->Count(), 0);
    EXPECT_EQ(target.GetVehicleDetails()->VehicleID, 102);

    // kxVehicleResult11 and kxVehicleResult12 are separate roots.
    kxVehicleResult11 older;
    older.GetVehicleDetails()->VehicleID = 205;
    older.GetForumTopics()->Add(std::make_unique<kxForumTopic>());
    // Classes without a shared level are no error: the target stays as it was, in both directions.
    // Only null is refused, as the last check shows.
    target.Assign(&older);
    EXPECT_EQ(target.GetVehicleDetails()->VehicleID, 102);
    EXPECT_EQ(target.GetForumTopics()->Count(), 0);
    older.Assign(&target);
    EXPECT_EQ(older.GetVehicleDetails()->VehicleID, 205);

    EXPECT_EQ(ErrorOf([&] { target.Assign(nullptr); }), u"Cannot assign a nil to a kxVehicleResult12"_s);
}

TEST(VehicleArrays, StructureArrayPattern)
{
    kxVehicleBodyTypeArray types;
    std::vector<int> capacities;
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(types.Add(std::make_unique<kxVehicleBodyType>()), i);
        capacities.push_back(types.Capacity());
    }
    // Storage grows in steps: the 1st item makes room for 4, the 5th for 8, the 9th for 12, and
    // the 13th adds 16 at once, giving 28.
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 28}));
    EXPECT_EQ(types.GetItemClass(), &kxVehicleBodyType::ClassInfo);
    EXPECT_EQ(types.GetItemSize(), 4);

    // Index 13 is the first one past the end. Access and Delete report a bad index with different
    // texts, so each has its own loop.
    for (int bad : {-1, 13})
        EXPECT_EQ(ErrorOf([&] { types.GetItems(bad); }), u"Array index out of bounds (%1)."_s.arg(bad));
    for (int bad : {-1, 13})
        EXPECT_EQ(ErrorOf([&] { types.Delete(bad); }), u"Invalid index %1"_s.arg(bad));

    kxVehicleBodyTypeArray three;
    three.Resize(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(three.GetItems(i), nullptr) << "Resize fills with empty structures";
        // Numbers the entries so that the checks after Delete can tell which of them moved.
        three.GetItems(i)->BodyTypeID = i;
    }
    // A borrowed pointer, used to recognise the object by its address after the array has moved
    // its entries.
    kxVehicleBodyType *kept = three.GetItems(2);
    three.SetItems(2, std::unique_ptr<kxVehicleBodyType>(kept)); // the same object: nothing freed
    three.Delete(0);
    EXPECT_EQ(three.Count(), 2);
    // Delete shrinks the storage to the remaining count, and the entries behind the gap move down:
    // number 1 is now at index 0.
    EXPECT_EQ(three.Capacity(), 2);
    EXPECT_EQ(three.GetItems(0)->BodyTypeID, 1);
    EXPECT_EQ(three.GetItems(1), kept);
    // Resizing to the current count must leave the entries alone instead of building them anew.
    three.Resize(2);
    EXPECT_EQ(three.GetItems(1), kept);
    // Drops the last entry, the one kept points to, so that pointer is not used from here on.
    three.Resize(1);
    EXPECT_EQ(three.Count(), 1);

    kxVehicleBodyTypeArray source;
    source.Add(std::make_unique<kxVehicleBodyType>());
    // An entry may be null. Assign keeps it null at the same position and does not put an empty
    // structure there.
    source.Add(nullptr);
    source.GetItems(0)->BodyType = u"SEDAN"_s;
    three.Assign(&source);
    ASSERT_EQ(three.Count(), 2);
    EXPECT_NE(three.GetItems(0), source.GetItems(0));
    EXPECT_EQ(three.GetItems(0)->BodyType, u"SEDAN"_s);
    EXPECT_EQ(three.GetItems(1), nullptr);
}

// The same array pattern with plain strings in place of owned objects: there is no item class, and
// Resize fills with empty strings.
TEST(VehicleArrays, ListOfTrimTexts)
{
    kxVehicleTrimArray trims;
    EXPECT_EQ(trims.GetItemClass(), nullptr);
    trims.Resize(3);
    EXPECT_EQ(trims.GetItems(2), QString());
    trims.SetItems(0, u"LX"_s);
    trims.SetItems(1, u"EX"_s);
    trims.SetItems(2, u"SI"_s);
    // The text is in the list and the answer is still -1, because this search goes by a field of
    // an item and a plain string has none.
    EXPECT_EQ(trims.IndexOf(u"", u"LX"_s, 0, true), -1);
    QString replacement = u"changed"_s;
    // Setting by reference has no effect on a list of texts; the entry keeps LX. Reading by
    // reference does give access to the stored string.
    trims.SetItemRef(0, &replacement);
    EXPECT_EQ(trims.GetItems(0), u"LX"_s);
    EXPECT_EQ(*static_cast<QString *>(trims.GetItemRef(1)), u"EX"_s);
    EXPECT_EQ(ErrorOf([&] { trims.SetItems(3, u"X"_s); }), u"Array index out of bounds (3)."_s);

    trims.Delete(0);
    EXPECT_EQ(trims.Count(), 2);
    EXPECT_EQ(trims.Capacity(), 2);
    EXPECT_EQ(trims.GetItems(0), u"EX"_s);
    EXPECT_EQ(ErrorOf([&] { trims.Delete(2); }), u"Invalid index 2"_s);

    kxVehicleTrimArray copy;
    // Starts with more entries than the source, to show that Assign replaces the content and takes
    // over the shorter count.
    copy.Resize(5);
    copy.Assign(&trims);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItems(1), u"SI"_s);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    // Clear gives back the storage as well as the entries.
    EXPECT_EQ(copy.Capacity(), 0);
}

// Checks that lookup by name works whatever the capitals, that the service ids find their proxies,
// and that the unit can take its registrations back and make them again.
TEST(VehicleRegistration, ClassesEnumAndProxies)
{
    EXPECT_EQ(FindROClass(u"KXVEHICLERESULT12"), &kxVehicleResult12::ClassInfo);
    EXPECT_EQ(FindROClass(u"kxvehicletrimarray"), &kxVehicleTrimArray::ClassInfo);
    EXPECT_EQ(FindROClass(u"kxVehicleBrowse4Array"), &kxVehicleBrowse4Array::ClassInfo);
    EXPECT_NE(FindProxyClass(u"{113cf6d7-74ca-46f7-8093-32587821a965}"_s), nullptr);
    EXPECT_NE(FindProxyClass(u"{18CB7B52-F9C9-4E4E-9A4F-543BC152635C}"_s), nullptr);

    EXPECT_EQ(int(stActiveCompanies), 6);
    EXPECT_EQ(EnumWireName(u"kxStatisticType", u"stActiveCompanies"), u"stActiveCompanies"_s);
    // Seven mapped names agree with the highest value being 6, counted from 0.
    EXPECT_EQ(EnumMappingCount(u"kxStatisticType"), 7);
    ASSERT_NE(FindEnumType(u"kxStatisticType"), nullptr);

    // An answer naming the class in other capitalisation reads; after the
    // unit lets go of its classes the same answer is refused.
    const QByteArray answer = WireBytes().Struct("KXSTEERINGSIDE").I32(1).I32(205);
    // Builds a new serializer on each call, so the same bytes are read from the start both before
    // and after the unit is finalized.
    const auto read = [&] {
        TROBinSerializer reader;
        reader.SetReadBuffer(answer);
        std::unique_ptr<kxSteeringSide> side;
        reader.ReadStructAs(u"Value", kxSteeringSide::ClassInfo, side);
        return side;
    };
    std::unique_ptr<kxSteeringSide> side = read();
    // Asserted because the next lines use the pointer. The first number of the answer, 1, becomes
    // RightHandDrive and the second, 205, VehicleId, following the binary order of the class.
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->RightHandDrive);
    EXPECT_EQ(side->VehicleId, 205);

    kxVehicles_Intf_Finalize();
    // The results are only stored here and are checked after Initialize has run again, so the
    // classes are registered once more before any check can fail.
    const bool goneAfterFinalize = FindROClass(u"kxVehicleResult12") == nullptr
                                   && FindEnumType(u"kxStatisticType") == nullptr
                                   && FindProxyClass(u"{113CF6D7-74CA-46F7-8093-32587821A965}"_s) == nullptr;
    const QString error = ErrorOf([&] { read(); });
    kxVehicles_Intf_Initialize();
    EXPECT_TRUE(goneAfterFinalize);
    // The error names the class as the stream spelled it, not as it was registered.
    EXPECT_EQ(error, u"Unknown class \"KXSTEERINGSIDE\" found in stream."_s);
    EXPECT_EQ(FindROClass(u"kxVehicleResult12"), &kxVehicleResult12::ClassInfo);
}
