// Field orders of the shared types as the binary message (names without
// regard to case, a prefix first) and the SOAP message (inherited levels
// first, a class marker per level) write them, and the kinds the fields
// travel as, against hand-written bytes.

#include "RecordingSerializer.h"
#include "WireBytes.h"
#include "kxCommon_Intf.h"

#include "ROBinSerializer.h"
#include "ROSOAPMessage.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::RecordingSerializer;
using korv::test::WireBytes;

namespace {

// Splits a space-separated word list. Empty parts are skipped, so adjacent literals may join with
// a trailing or doubled space without adding an empty name.
QStringList Names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Makes a default instance from its class record and hands ownership to the caller. The
// static_cast is unchecked, so cls must describe a class derived from TROComplexType.
std::unique_ptr<TROComplexType> Create(const TROClassInfo &cls)
{
    return std::unique_ptr<TROComplexType>(static_cast<TROComplexType *>(cls.Create()));
}

// Lets the object write itself into a recorder and returns the entries logged at its own level,
// leaving out what nested objects add. With strict false the names come in binary order; with
// strict true they come level by level, with a marker entry ahead of each level.
QStringList Written(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.WriteTo(serializer);
    return serializer.TopLevel();
}

// The counterpart of Written: the object asks the recorder for its fields, and the order of those
// requests is returned. A strict read yields field names without marker entries.
QStringList Read(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.ReadFrom(serializer);
    return serializer.TopLevel();
}

// Every field of kxProduct16 in binary order; each earlier version travels
// in this order with the fields it lacks left out.
const char *const kProduct16Binary =
    "Active ApplicationNotes AttributeGroups AttributeValues AvailableInStore AvailableOnline "
    "CategoryID CategoryIds CreateDate CustomCategory DeletedCategoryIds Description "
    "DynamicProductDetails EndYear FitGuides Image Instructions LargeDescription Link ListPrice "
    "Manufacturer ManufacturerID MAPPrice MSRPPrice OnLanding OnlinePrice OrderForms PartNumber "
    "ProductAttributeValues ProductFeatures ProductID RequiredAccessory Sizes SKU SpecialOrder "
    "SpecialPrice Specs StartYear StorePrice Universal UPC Updatedate VehicleGuides";

// Own fields of each product version in declared order, level by level.
const std::vector<std::pair<const TROClassInfo *, const char *>> kProductLevels = {
    {&kxProduct::ClassInfo,
     "ProductID CategoryID ManufacturerID Manufacturer PartNumber Description CreateDate Updatedate"},
    {&kxProduct2::ClassInfo, "Link Image Instructions Universal"},
    {&kxProduct3::ClassInfo, "AttributeGroups"},
    {&kxProduct4::ClassInfo, "ApplicationNotes"},
    {&kxProduct5::ClassInfo, "VehicleGuides FitGuides"},
    {&kxProduct6::ClassInfo, "Sizes"},
    {&kxProduct7::ClassInfo, "CategoryIds DeletedCategoryIds"},
    {&kxProduct8::ClassInfo, "DynamicProductDetails Specs LargeDescription StartYear EndYear Active"},
    {&kxProduct9::ClassInfo,
     "MSRPPrice MAPPrice OnlinePrice StorePrice SpecialPrice OrderForms AttributeValues"},
    {&kxProduct10::ClassInfo, "OnLanding"},
    {&kxProduct11::ClassInfo, "CustomCategory"},
    {&kxProduct12::ClassInfo, "ProductFeatures"},
    {&kxProduct13::ClassInfo, "UPC"},
    {&kxProduct14::ClassInfo, "ListPrice"},
    {&kxProduct15::ClassInfo,
     "SKU SpecialOrder AvailableInStore AvailableOnline ProductAttributeValues"},
    {&kxProduct16::ClassInfo, "RequiredAccessory"},
};

// The strict order of product version `levels` (1 = kxProduct).
QStringList ProductStrict(size_t levels, bool markers = true)
{
    // Walks the first `levels` rows of kProductLevels, so levels must not exceed 16, the size of
    // that table. ProductStrict(2) gives "marker kxProduct", its eight names, "marker kxProduct2"
    // and its four. Without markers the result is just the twelve names.
    QStringList out;
    for (size_t i = 0; i < levels; ++i) {
        if (markers)
            out << u"marker "_s + kProductLevels[i].first->QName();
        out << Names(kProductLevels[i].second);
    }
    return out;
}

// One row of the binary order table: a class record, which is pointed to and not owned, and its
// field names as one string for Names to split.
struct OrderCase {
    const TROClassInfo *Class;
    const char *Order;
};

} // namespace

// Values in a binary struct carry no field names, as the hand-written bytes further down show, so
// writer and reader must agree on the order. Inherited and own fields are merged into one sorted
// list here, with no trace of the level that declared them.
TEST(CommonFieldOrder, BinaryOrdersAsWrittenOut)
{
    // Ignoring case matters for several rows: "Sizes" comes before "SKU" because i sorts before k,
    // while a comparison by character code would put "SKU" first. The prefix rule puts "Category"
    // ahead of "CategoryID".
    const OrderCase cases[] = {
        {&kxVehicle3::ClassInfo,
         "BodyType CreateDate DefaultTrimLevel Deleted Make Model Publish RightHandDrive Trim "
         "UpdateDate VehicleID VideoBodyType Year"},
        {&kxDocument6::ClassInfo,
         "AppServices CategoryID CompanyId CreateDate DocumentID DocumentName FileName Publish "
         "Universal UpdateDate VehicleImage Vehicles"},
        {&kxAttributeCategory::ClassInfo,
         "Attributes Categories Category CategoryID Groups HasAttributes HasCategories HasGroups Order"},
        {&kxDocumentCategory2::ClassInfo,
         "Categories Category CategoryId CreateDate Deleted HasCategories HasDocuments "
         "ParentCategoryId UpdateDate"},
        {&kxDocumentRequest::ClassInfo, "AppServices Vehicles"},
        {&kxForumTopic::ClassInfo,
         "Author CreateDate Forum ForumId LastPostDate Locked Moved NumReplies NumViews PollId "
         "Priority Sticky Subject TopicId"},
        {&kxProduct16::ClassInfo, kProduct16Binary},
        {&kxProduct9::ClassInfo,
         "Active ApplicationNotes AttributeGroups AttributeValues CategoryID CategoryIds CreateDate "
         "DeletedCategoryIds Description DynamicProductDetails EndYear FitGuides Image Instructions "
         "LargeDescription Link Manufacturer ManufacturerID MAPPrice MSRPPrice OnlinePrice "
         "OrderForms PartNumber ProductID Sizes SpecialPrice Specs StartYear StorePrice Universal "
         "Updatedate VehicleGuides"},
        {&kxProductSize::ClassInfo, "Deleted Depth Size SizeType"},
        {&kxProductSpec::ClassInfo, "Deleted Order ProductSpec ProductSpecId"},
        {&kxProductAttributeValue::ClassInfo, "AnyValue AttributeId AttributeValue Deleted"},
        {&kxProductFeature::ClassInfo, "ProductFeature ProductFeatureId value"},
        {&kxProductCategory2::ClassInfo,
         "Categories Category CategoryId CreateDate Deleted HasCategories HasProducts "
         "ParentCategoryId UpdateDate"},
        {&kxProductCategory4::ClassInfo,
         "Categories Category CategoryId CreateDate Deleted FlattenedName HasCategories "
         "HasNonUniversalProducts HasProducts ParentCategoryId UpdateDate"},
        {&kxProductManufacturer::ClassInfo,
         "Address1 Address2 City Country Deleted Email Fax Manufacturer ManufacturerID Phone "
         "PostalCode Region Website"},
        {&kxProductManufacturer2::ClassInfo,
         "Address1 Address2 City Country Deleted Email Fax FitGuide Manufacturer ManufacturerID "
         "Phone PostalCode Region Website"},
        {&kxFitGuideAttribute::ClassInfo, "AttributeId Caption Order"},
        {&kxFitGuideAttribute2::ClassInfo, "AttributeId Caption Order Value"},
        {&kxFitGuideAttribute3::ClassInfo, "AttributeId Caption Divider FitGuideAttributeId Order Value"},
        {&kxOrderedPair::ClassInfo, "Caption Id Order"},
        {&kxIntegerIntegerArray::ClassInfo, "Id Items"},
        {&kxCall::ClassInfo,
         "Application ApplicationId CallerEmail CallerName CallId CallNotes CallSolution CloseDate "
         "CompanyId CompanyName EndTime PhoneNumber ProductId ProductModel Startdate StartTime "
         "Tasks TotalTime UserId UserName VehicleId VehicleModel VehicleName"},
        {&kxCall2::ClassInfo,
         "Application ApplicationId CallerEmail CallerName CallId CallNotes CallSolution CloseDate "
         "CompanyId CompanyName EndTime PhoneNumber ProductId ProductModel Startdate StartTime "
         "Subject Tasks TotalTime UserId UserName VehicleId VehicleModel VehicleName"},
        {&kxContact::ClassInfo, "ContactName Email Phone"},
        {&kxContact2::ClassInfo, "ContactName Email Fax Phone Public Website"},
        {&kxAppService::ClassInfo, "AppServiceId AppServiceName Price"},
        {&kxAppService2::ClassInfo, "AppServiceId AppServiceName Deleted Price"},
        {&kxDealerLocator::ClassInfo, "Cost DealerLocatorId Description ElevatedStatus Paid"},
        {&kxDealerLocator2::ClassInfo,
         "Cost DealerLocatorId Description ElevatedStatus NeedsActivation Paid"},
        {&kxLocale::ClassInfo, "Default Deleted Locale LocaleId"},
        {&kxRequestCompanies::ClassInfo, "SelectCalls SelectUsers"},
    };
    // The trace adds the class name to a failure, as all rows share the same two checks. Written
    // runs first and Read then reuses the same object, so both directions are held to one expected
    // list.
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.Class->Name);
        auto object = Create(*c.Class);
        EXPECT_EQ(Written(*object, false), Names(c.Order));
        EXPECT_EQ(Read(*object, false), Names(c.Order));
    }
}

// Derives the expected list for each version from the order of kxProduct16 instead of spelling out
// sixteen lists. A field added by a later version may land anywhere in the sorted order but must
// not move the others relative to each other.
TEST(CommonFieldOrder, EveryProductVersionIsTheFullOrderWithItsFieldsOnly)
{
    const QStringList full = Names(kProduct16Binary);
    // Running sums of the field counts in kProductLevels: kxProduct has 8, kxProduct2 adds 4 for
    // 12, kxProduct3 adds 1 for 13, and so on up to 43. A new product level needs an entry here as
    // well, since the loop indexes this array by level.
    const int totals[] = {8, 12, 13, 14, 16, 17, 19, 25, 32, 33, 34, 35, 36, 37, 42, 43};
    for (size_t level = 0; level < kProductLevels.size(); ++level) {
        const TROClassInfo &cls = *kProductLevels[level].first;
        SCOPED_TRACE(cls.Name);
        // level counts from 0 while ProductStrict takes a number of levels, hence the + 1. Markers
        // are left out because this list serves just as the set of names the version has.
        const QStringList own = ProductStrict(level + 1, false);
        QStringList expected;
        // Filtering the full order, and not the version's own list, keeps the survivors in binary
        // order. The comparison respects case, so both tables must spell a name alike.
        for (const QString &name : full) {
            if (own.contains(name))
                expected << name;
        }
        // A name that is missing or spelled differently in one of the two tables would silently
        // drop out of the filter above. The count catches that before the shortened list is used
        // as the expectation.
        ASSERT_EQ(expected.size(), totals[level]);
        auto product = Create(cls);
        EXPECT_EQ(Written(*product, false), expected);
    }
}

// The declared order differs from the sorted one both within a level and across levels: kxCall2
// adds Subject after all fields of kxCall, whereas its binary order places Subject between
// StartTime and Tasks.
TEST(CommonFieldOrder, StrictOrdersWriteInheritedLevelsFirst)
{
    // The own fields of kxVehicle in declared order. They stand apart from the rows below so that
    // the markers and fields of kxVehicle2 and kxVehicle3 can be appended.
    const char *const vehicle = "VehicleID Publish Make Model Year BodyType Trim Deleted "
                                "VideoBodyType CreateDate UpdateDate";
    const char *const call = "CallId UserId UserName Startdate CompanyId CompanyName CallerName "
                             "PhoneNumber VehicleId ProductId ApplicationId Application CloseDate "
                             "TotalTime ProductModel VehicleName VehicleModel CallerEmail "
                             "CallNotes CallSolution StartTime EndTime Tasks";
    // The rows come in two forms. Those built with Names hold "marker" and the class name as two
    // separate words, while those from ProductStrict already hold them as one entry, such as
    // "marker kxProduct".
    const std::vector<std::pair<const TROClassInfo *, QStringList>> cases = {
        {&kxVehicle3::ClassInfo,
         Names("marker kxVehicle") + Names(vehicle)
             + Names("marker kxVehicle2 RightHandDrive marker kxVehicle3 DefaultTrimLevel")},
        {&kxDocumentCategory2::ClassInfo,
         Names("marker kxDocumentCategory2 CategoryId ParentCategoryId Category HasCategories "
               "HasDocuments Categories Deleted CreateDate UpdateDate")},
        {&kxDocumentRequest::ClassInfo, Names("marker kxDocumentRequest Vehicles AppServices")},
        {&kxProduct8::ClassInfo, ProductStrict(8)},
        {&kxProduct16::ClassInfo, ProductStrict(16)},
        {&kxProductFeature::ClassInfo,
         Names("marker kxProductFeature ProductFeatureId ProductFeature value")},
        {&kxFitGuideAttribute3::ClassInfo,
         Names("marker kxFitGuideAttribute Caption AttributeId Order marker kxFitGuideAttribute2 "
               "Value marker kxFitGuideAttribute3 Divider FitGuideAttributeId")},
        {&kxIntegerIntegerArray::ClassInfo, Names("marker kxIntegerIntegerArray Id Items")},
        {&kxCall2::ClassInfo,
         Names("marker kxCall") + Names(call) + Names("marker kxCall2 Subject")},
    };
    for (const auto &[cls, order] : cases) {
        SCOPED_TRACE(cls->Name);
        auto object = Create(*cls);
        // A "marker" word of the table is joined to the class name after it.
        QStringList expected;
        // The inner ++i consumes the class name, so it isn't added a second time; "marker" must
        // therefore never be the last word of a row. Entries that ProductStrict has already joined
        // don't equal the bare word and pass through unchanged.
        for (int i = 0; i < order.size(); ++i)
            expected << (order[i] == u"marker" ? u"marker "_s + order[++i] : order[i]);
        EXPECT_EQ(Written(*object, true), expected);
        // Reading logs no markers, so they are removed and the bare field names must remain in the
        // same declared order. This has to follow the write check, which still needs them.
        expected.removeIf([](const QString &s) { return s.startsWith(u"marker "); });
        EXPECT_EQ(Read(*object, true), expected);
    }
}

// The two attribute-value lists of a product carry different item classes.
TEST(CommonFieldOrder, ProductAttributeValueListsCarryTheirOwnItemClasses)
{
    // The names run crosswise: AttributeValues holds kxProductAttributeValue items, and
    // ProductAttributeValues, added by kxProduct15, holds kxAttributeValue items. One item goes
    // into each list so that its class and fields show up in the log.
    kxProduct15 product;
    product.GetAttributeValues()->Add(std::make_unique<kxProductAttributeValue>());
    product.GetProductAttributeValues()->Add(std::make_unique<kxAttributeValue>());
    RecordingSerializer serializer(false);
    product.WriteTo(serializer);
    // The full log is used here because TopLevel would leave out the array items. It is a
    // reference into the serializer, which must stay alive while the lambda reads it.
    const QStringList &log = serializer.Log;

    // Collects the entries after an array's opening line up to the first closing brace. With a
    // single flat item that brace closes the item, so the result is the item's struct line
    // followed by its fields.
    auto itemsOf = [&](const QString &arrayEntry) {
        const qsizetype at = log.indexOf(arrayEntry);
        // This has to be an EXPECT, since the fatal ASSERT macros can't be used in a function that
        // returns a value. If the entry is absent, at is -1 and the scan starts at the beginning
        // of the log.
        EXPECT_GE(at, 0) << arrayEntry.toStdString();
        QStringList items;
        for (qsizetype i = at + 1; i < log.size() && log[i] != u"}"; ++i)
            items << log[i];
        return items;
    };
    // The two item classes differ in spelling as well as in fields: AttributeId and AttributeValue
    // here, AttributeID and Value in the other list. Mixing up the classes would therefore change
    // the log.
    EXPECT_EQ(itemsOf(u"Array AttributeValues kxProductAttributeValueArray {"_s),
              (QStringList{u"Struct kxProductAttributeValue kxProductAttributeValue {"_s,
                           u"Boolean AnyValue"_s, u"Integer AttributeId"_s,
                           u"AnsiString AttributeValue"_s, u"Boolean Deleted"_s}));
    EXPECT_EQ(itemsOf(u"Array ProductAttributeValues kxAttributeValueArray {"_s),
              (QStringList{u"Struct kxAttributeValue kxAttributeValue {"_s,
                           u"Integer AttributeID"_s, u"AnsiString Value"_s}));
}

// Every field of a kxCall2 and a kxDealerLocator2 with a value of its own,
// written out by hand in binary order: pins each field's kind and place.
TEST(CommonFieldOrder, AccountRecordsMatchHandWrittenBytes)
{
    // The five integer ids run from 11 to 15 and the texts all differ, so two swapped fields of
    // the same kind change the bytes. The dates and times are binary fractions such as 0.375,
    // which a double holds exactly and which can be compared with EXPECT_EQ.
    kxCall2 call;
    call.CallId = 11;
    call.UserId = 12;
    call.UserName = u"user"_s;
    call.Startdate = 45000.25;
    call.CompanyId = 13;
    call.CompanyName = u"shop"_s;
    call.CallerName = u"caller"_s;
    call.PhoneNumber = u"555"_s;
    call.VehicleId = 14;
    call.ProductId = 15;
    call.ApplicationId = u"app-id"_s;
    call.Application = u"app"_s;
    call.CloseDate = 45001.5;
    // 2 to the power of 33 is 8589934592, too large for 32 bits, so a field cut to an Integer
    // would lose it. The cast must come before the shift, because a plain int can't be shifted
    // that far.
    call.TotalTime = qint64(1) << 33;
    call.ProductModel = u"pm"_s;
    call.VehicleName = u"vn"_s;
    call.VehicleModel = u"vm"_s;
    call.CallerEmail = u"c@e"_s;
    call.CallNotes = u"notes"_s;
    call.CallSolution = u"solution"_s;
    call.StartTime = 0.375;
    call.EndTime = 0.5;
    call.Tasks = u"tasks"_s;
    call.Subject = u"Caf\u00e9"_s;

    // After the class name come bare values, each identified by position alone. Subject ends in
    // the single byte E9 for the accented letter; UTF-8 would need the two bytes C3 A9.
    const QByteArray callBytes = WireBytes()
        .Struct("kxCall2")
        .Str("app")            // Application
        .Str("app-id")         // ApplicationId
        .Str("c@e")            // CallerEmail
        .Str("caller")         // CallerName
        .I32(11)               // CallId
        .Str("notes")          // CallNotes
        .Str("solution")       // CallSolution
        .F64(45001.5)          // CloseDate
        .I32(13)               // CompanyId
        .Str("shop")           // CompanyName
        .F64(0.5)              // EndTime
        .Str("555")            // PhoneNumber
        .I32(15)               // ProductId
        .Str("pm")             // ProductModel
        .F64(45000.25)         // Startdate
        .F64(0.375)            // StartTime
        .Str("Caf\xE9")        // Subject
        .Str("tasks")          // Tasks
        .I64(qint64(1) << 33)  // TotalTime
        .I32(12)               // UserId
        .Str("user")           // UserName
        .I32(14)               // VehicleId
        .Str("vm")             // VehicleModel
        .Str("vn");            // VehicleName

    kxDealerLocator2 locator;
    locator.DealerLocatorId = 7;
    locator.Description = u"listing"_s;
    locator.Cost = 1234567;  // 123.4567
    locator.Paid = u"yes"_s;
    locator.ElevatedStatus = true;
    locator.NeedsActivation = true;
    // In binary order these are Cost, DealerLocatorId, Description, ElevatedStatus,
    // NeedsActivation and Paid. Cost travels as a 64-bit integer scaled by 10000, and each Boolean
    // takes four bytes.
    const QByteArray locatorBytes = WireBytes()
        .Struct("kxDealerLocator2")
        .I64(1234567).I32(7).Str("listing").I32(1).I32(1).Str("yes");

    // Deleted, which kxAppService2 adds, sorts before the inherited Price and so comes ahead of it
    // in the bytes. The price of -50000 stands for -5.0000 and covers the sign of the scaled
    // value.
    kxAppService2 service;
    service.AppServiceId = u"A1"_s;
    service.AppServiceName = u"Maps"_s;
    service.Price = -50000;
    service.Deleted = true;
    const QByteArray serviceBytes = WireBytes()
        .Struct("kxAppService2").Str("A1").Str("Maps").I32(1).I64(-50000);

    // The pointers refer to the local objects above and own nothing. ClassType supplies the class
    // of the actual object, so one loop can serve three unrelated types.
    const std::vector<std::pair<TROComplexType *, QByteArray>> cases = {
        {&call, callBytes}, {&locator, locatorBytes}, {&service, serviceBytes}};
    for (const auto &[value, bytes] : cases) {
        SCOPED_TRACE(value->ClassType().Name);
        TROBinSerializer writer;
        writer.WriteStruct(u"Value", value, value->ClassType());
        // Comparing spaced hex text makes a failure print both byte sequences readably. The name
        // "Value" given to WriteStruct has no place in the expected bytes.
        EXPECT_EQ(writer.TakeWritten().toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
    }

    // Reads with kxCall as the declared class while the bytes name kxCall2. The reader must create
    // the class named in the stream, or Subject would have nowhere to go.
    TROBinSerializer reader;
    reader.SetReadBuffer(callBytes);
    std::unique_ptr<kxCall> back;
    reader.ReadStructAs(u"Call", kxCall::ClassInfo, back);
    // Must stay fatal and ahead of the static_cast, which is valid only if the object really is a
    // kxCall2.
    ASSERT_EQ(back->ClassName(), QLatin1StringView("kxCall2"));
    const auto &call2 = static_cast<const kxCall2 &>(*back);
    EXPECT_EQ(call2.Subject, u"Caf\u00e9"_s);
    EXPECT_EQ(call2.TotalTime, qint64(1) << 33);
    EXPECT_EQ(call2.Startdate, 45000.25);
    EXPECT_EQ(call2.StartTime, 0.375);
    EXPECT_EQ(call2.CallerEmail, u"c@e"_s);
    // Nothing left over shows that each field took exactly its own bytes, including those not
    // compared above.
    EXPECT_EQ(reader.ReadRemaining(), 0);
}

// SOAP writes the declared order, so ProductFeatureId precedes ProductFeature, the reverse of the
// binary order. The Boolean travels as the word true, not as a number.
TEST(CommonFieldOrder, FeatureFlagTravelsAsLowerCaseValueInSoap)
{
    TROSOAPMessage message;
    // Adds the option to those already set instead of replacing them. The fragment expected below
    // has tags without attributes.
    message.SetSerializationOptions(message.SerializationOptions() | xsoSendUntyped);
    message.InitializeRequestMessage(nullptr, u"kxCommon"_s, u"Test"_s, u"Send"_s);
    kxProductFeature feature;
    feature.ProductFeatureId = 7;
    feature.ProductFeature = u"Bluetooth"_s;
    feature.value = true;
    message.Serializer().WriteStruct(u"Feature", &feature, kxProductFeature::ClassInfo);
    // The struct has to be written between InitializeRequestMessage and Finalize, and the stream
    // is taken once the message is complete.
    message.Finalize();
    const QByteArray stream = message.WriteToStream();
    // Looks for the fragment alone, so the envelope around it can differ without failing the test.
    // The full stream is printed on a mismatch.
    EXPECT_TRUE(stream.contains("<Feature><ProductFeatureId>7</ProductFeatureId>"
                                "<ProductFeature>Bluetooth</ProductFeature>"
                                "<value>true</value></Feature>"))
        << stream.toStdString();

    // A separate message parses the stream, so the values checked can't be left over from the
    // writer.
    TROSOAPMessage reader;
    reader.ReadFromStream(stream);
    std::unique_ptr<kxProductFeature> back;
    reader.Serializer().ReadStructAs(u"Feature", kxProductFeature::ClassInfo, back);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->value);
    EXPECT_EQ(back->ProductFeature, u"Bluetooth"_s);
}

// Object fields that a reply or a writer leaves none.
TEST(CommonFieldOrder, NoneObjectFieldsReadAndWriteAsEmpty)
{
    // An id without its list is written with a present, empty list.
    kxIntegerIntegerArray entry;
    // Items is never touched before the write. After the id 5, the expected bytes hold a presence
    // byte of 1 and an item count of 0.
    entry.Id = 5;
    TROBinSerializer writer;
    writer.WriteStruct(u"Entry", &entry, kxIntegerIntegerArray::ClassInfo);
    EXPECT_EQ(writer.TakeWritten(), QByteArray(WireBytes().Struct("kxIntegerIntegerArray").I32(5).U8(1).I32(0)));
    // The write leaves the empty list stored in the entry. HeldObject is asked before GetItems so
    // that the getter can't be what put it there.
    ASSERT_NE(entry.HeldObject(u"Items"), nullptr);
    EXPECT_EQ(entry.GetItems()->Count(), 0);

    // A vehicle whose make is none reads back an empty make, never none.
    const QByteArray vehicle = WireBytes()
        .Struct("kxVehicle")
        .None()                 // BodyType
        .Str("").I32(0)         // CreateDate, Deleted
        .None()                 // Make
        .None()                 // Model
        .I32(1).Str("").Str("").I32(9).None().I32(2001);
    // The last row of bytes above is Publish 1, empty Trim and UpdateDate, VehicleID 9, a none
    // VideoBodyType and Year 2001. Together with the rows before it, that makes the eleven fields
    // of kxVehicle in binary order.
    TROBinSerializer reader;
    reader.SetReadBuffer(vehicle);
    std::unique_ptr<kxVehicle> back;
    reader.ReadStructAs(u"Vehicle", kxVehicle::ClassInfo, back);
    ASSERT_TRUE(back);
    EXPECT_EQ(reader.ReadRemaining(), 0);
    // The order of these two checks matters: HeldObject shows that reading stored no make, and
    // GetMake then supplies an empty one. Calling the getter first would hide the difference.
    EXPECT_EQ(back->HeldObject(u"Make"), nullptr);
    ASSERT_NE(back->GetMake(), nullptr);
    EXPECT_EQ(back->GetMake()->MakeID, 0);
    EXPECT_EQ(back->GetMake()->Make, QString());
    // VehicleID and Year follow several none fields, so their values come out right only if each
    // none was read at its proper length.
    EXPECT_EQ(back->VehicleID, 9);
    EXPECT_EQ(back->Year, 2001);
}

// Checks the registry that CommonEnvironment fills before the tests run, then empties and refills
// it to show that both steps work repeatedly.
TEST(CommonFieldOrder, UnitRegistersItsClassesExceptionsAndEnum)
{
    // The names mix upper and lower case because lookup must ignore case: "KXVEHICLE3" has to find
    // the same record as kxVehicle3. Array classes are registered under names of their own.
    const std::pair<const char *, const TROClassInfo *> classes[] = {
        {"KXVEHICLE3", &kxVehicle3::ClassInfo},
        {"kxdocumentcategory2", &kxDocumentCategory2::ClassInfo},
        {"kxProduct16", &kxProduct16::ClassInfo},
        {"kxProductCategory4Array", &kxProductCategory4Array::ClassInfo},
        {"kxIntegerIntegerArrayArray", &kxIntegerIntegerArrayArray::ClassInfo},
        {"kxCall2", &kxCall2::ClassInfo},
        {"kxDealerLocator2Array", &kxDealerLocator2Array::ClassInfo},
        {"kxRequestCompanies", &kxRequestCompanies::ClassInfo},
    };
    for (const auto &[name, cls] : classes)
        EXPECT_EQ(FindROClass(QLatin1StringView(name)), cls) << name;
    EXPECT_EQ(FindExceptionClass(u"kxModuleNotFound"), &kxModuleNotFound::ClassInfo);
    EXPECT_EQ(FindExceptionClass(u"KXINSUFFICIENTPRIVILEGES"), &kxInsufficientPrivileges::ClassInfo);
    EXPECT_EQ(EnumMappingCount(u"kxDocumentType"), 4);
    EXPECT_EQ(EnumWireName(u"kxDocumentType", u"dtVehicleDocument"), u"dtVehicleDocument"_s);
    EXPECT_EQ(dtVehicleDocument, 3);

    // From here until the matching Initialize call the shared registry is empty. The checks
    // between them are non-fatal, so a failure can't skip the refill.
    kxCommon_Intf_Finalize();
    EXPECT_EQ(FindROClass(u"kxProduct16"), nullptr);
    EXPECT_EQ(FindROClass(u"kxCall2Array"), nullptr);
    EXPECT_EQ(FindExceptionClass(u"kxInvalidSession"), nullptr);
    EXPECT_EQ(EnumMappingCount(u"kxDocumentType"), 0);
    // Restores the registration that other tests in this process and the environment's TearDown
    // count on.
    kxCommon_Intf_Initialize();
    EXPECT_EQ(FindROClass(u"kxProduct16"), &kxProduct16::ClassInfo);
}
