// The product, forum and scheduling contracts: field orders in both modes,
// the empty accessory structure, Assign across roots and versions, and the
// wire names of requests as SOAP writes them.

#include "RecordingSerializer.h"
#include "TestText.h"
#include "kxForums_Intf.h"
#include "kxProducts_Intf.h"
#include "kxScheduling_Intf.h"

#include "ROBinMessage.h"
#include "RORegistry.h"
#include "ROSOAPMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::Names;
using korv::test::ReadFields;
using korv::test::SoapParameters;
using korv::test::WrittenFields;

namespace {

// Records what the contract types write, copy and send, and compares the result with literal lists
// of names. Structures go into a recording serializer, requests are caught by a channel that
// throws before any answer is read, and one event is written to a small repository and then
// replayed through its invoker. The environment declared here brackets all tests with the
// initialize and finalize calls of the three units. Within a test the order of the steps matters,
// because messages, lists and the instance counter are shared between the checks.
class CatalogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kxProducts_Intf_Initialize();
        kxForums_Intf_Initialize();
        kxScheduling_Intf_Initialize();
    }
    void TearDown() override
    {
        // Finalizing runs in the reverse order of SetUp, so a unit initialized later is gone
        // before the ones it could build on.
        kxScheduling_Intf_Finalize();
        kxForums_Intf_Finalize();
        kxProducts_Intf_Finalize();
    }
};

// GoogleTest takes ownership of the environment and deletes it itself. Initializing a
// namespace-scope constant makes the registration happen before main runs the tests, which is when
// it has to be in place.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new CatalogEnvironment);

} // namespace

TEST(CatalogFieldOrder, TheOrdersTheTablesWriteOut)
{
    const struct {
        std::unique_ptr<TROComplexType> object;
        // True expects a marker with the class name before the fields of each level, base level
        // first, in the order the level defines. False expects no markers and one list over all
        // levels, sorted by name without regard to case.
        bool strict;
        const char *fields;
    } cases[] = {
        {std::make_unique<kxOpeningInformation>(), true, "marker kxOpeningInformation OpeningName Size Depth Link"},
        {std::make_unique<kxOpeningInformation>(), false, "Depth Link OpeningName Size"},
        {std::make_unique<kxRetailerVehicleResponse3>(), false,
         "FitGuideAttributes ImageInformation InstallPartInformation ProductCategories Products RadioInformation "
         "ShowInstallAccessories ShowRadioFit ShowSpeakerFit SpeakerInformation VehicleName"},
        {std::make_unique<kxRetailerVehicleResponse3>(), true,
         "marker kxRetailerVehicleResponse2 VehicleName ProductCategories Products ImageInformation RadioInformation "
         "SpeakerInformation InstallPartInformation marker kxRetailerVehicleResponse3 ShowRadioFit ShowSpeakerFit "
         "ShowInstallAccessories FitGuideAttributes"},
        {std::make_unique<kxRetailerVehicleResponse4>(), true,
         "marker kxRetailerVehicleResponse4 VehicleName ProductCategories Products ImageInformation RadioInformation "
         "SpeakerInformation InstallPartInformation ShowRadioFit ShowSpeakerFit ShowInstallAccessories "
         "FitGuideAttributes"},
        {std::make_unique<kxCompanyProduct5>(), false,
         "ApplicationNotes Category CreateDate Description FitGuides Link Manufacturer MAPPrice MSRPPrice OnLanding "
         "OnlinePrice OrderForms PartNumber ProductId Quantity SKU SpecialOrder SpecialPrice StorePrice UpdateDate"},
        {std::make_unique<kxVehicleProductGroup>(), false,
         "AttributeGroupID CategoryID CreateDate Description Image Instructions Link Manufacturer ManufacturerID "
         "PartNumber ProductID Universal Updatedate"},
        {std::make_unique<kxScheduledInstall4>(), true,
         "marker kxScheduledInstall2 InstallId CompanyId Bays Subject Description LabelColor StartTime EndTime "
         "AllDayEvent Reminder ReminderTime State Notes WorkOrderId CustomerId ScheduledVehicle Installers "
         "marker kxScheduledInstall3 LinkedTransactions marker kxScheduledInstall4 StockNumber RONumber"},
        {std::make_unique<kxScheduledInstall5>(), true,
         "marker kxScheduledInstall5 InstallId CompanyId Bays Subject Description LabelColor StartTime EndTime "
         "AllDayEvent Reminder ReminderTime State Notes WorkOrderId CustomerId ScheduledVehicle Installers "
         "LinkedTransactions RONumber"},
        {std::make_unique<kxForumThread>(), true,
         "marker kxForumThread ThreadId TopicId AuthorId Subject Author Body CreateDate UpdateDate ShowSignature "
         "Signature IPAddress"},
        {std::make_unique<kxProductAccessory>(), true, "marker kxProductAccessory"},
        {std::make_unique<kxProductAccessory>(), false, ""},
    };
    for (const auto &c : cases) {
        // All rows share one expectation, so the trace is what tells a failing class and mode
        // apart.
        SCOPED_TRACE(c.object->ClassName().toString().toStdString() + (c.strict ? " strict" : " otherwise"));
        EXPECT_EQ(WrittenFields(*c.object, c.strict), Names(c.fields));
    }
    // A written structure carries all its nested objects, and keeps them.
    kxRetailerVehicleResponse fresh;
    // No accessor of the response is called before it is written, so the logged structure cannot
    // come from an object this test had created by asking for it.
    korv::test::RecordingSerializer recorder(false);
    fresh.WriteTo(recorder);
    const QStringList written = recorder.Log;
    EXPECT_TRUE(written.contains(u"Struct RadioInformation kxOpeningInformation {"_s)) << written.join(u'\n').toStdString();
    EXPECT_NE(fresh.GetRadioInformation(), nullptr);

    kxProductDump2 dump;
    const QStringList binary = WrittenFields(dump, false);
    EXPECT_EQ(binary.mid(0, 4), Names("Active AvailableInStore AvailableOnline Brand"));
    // The two names part at the eighth letter, where D comes before I.
    EXPECT_LT(binary.indexOf(u"ProductDumpId"_s), binary.indexOf(u"ProductId"_s));
    // Reading the accessory consumes nothing; a later version's new order
    // puts MSRPPrice after MAPPrice and SKU before SpecialOrder.
    kxProductAccessory accessory;
    EXPECT_TRUE(ReadFields(accessory, true).isEmpty());
    EXPECT_TRUE(ReadFields(accessory, false).isEmpty());
    kxCompanyProduct8 product8;
    const QStringList fields8 = WrittenFields(product8, false);
    // Ignoring case, the third letters decide: N comes before P. A sort by character code would
    // put MAPPrice first, since its capital A is lower than the small a.
    EXPECT_LT(fields8.indexOf(u"ManufacturerId"_s), fields8.indexOf(u"MAPPrice"_s));
    // A name that is the beginning of another one goes first.
    EXPECT_LT(fields8.indexOf(u"Manufacturer"_s), fields8.indexOf(u"ManufacturerId"_s));
    EXPECT_LT(fields8.indexOf(u"SKU"_s), fields8.indexOf(u"SpecialOrder"_s));
}

TEST(CatalogAssign, AcrossVersionsAndRoots)
{
    // Down a version chain: the nine fields of the base, nothing more.
    kxCompanyProduct source;
    source.ProductId = 7;
    source.SKU = u"SKU-7"_s;
    kxCompanyProduct9 target;
    // The source's class has neither this field nor Quantity, so Assign must leave both at the
    // values set here.
    target.AvailableOnline = true;
    target.Quantity = 3;
    target.Assign(&source);
    EXPECT_EQ(target.ProductId, 7);
    EXPECT_EQ(target.SKU, u"SKU-7"_s);
    EXPECT_TRUE(target.AvailableOnline);
    EXPECT_EQ(target.Quantity, 3);
    // In the other direction the source has more levels than the target, and only the shared level
    // is taken over.
    kxCompanyProduct back;
    back.Assign(&target);
    EXPECT_EQ(back.SKU, u"SKU-7"_s);

    // Between roots of one family nothing is copied, and nothing raises.
    kxRetailerVehicleResponse3 response3;
    response3.VehicleName = u"2004 Ford F-150"_s;
    response3.ShowRadioFit = true;
    // Version 4 writes its fields under a single marker of its own instead of extending version 3.
    // The equal field names therefore do not count, and ShowRadioFit staying false although the
    // source has true shows that nothing was moved.
    kxRetailerVehicleResponse4 response4;
    response4.VehicleName = u"kept"_s;
    EXPECT_NO_THROW(response4.Assign(&response3));
    EXPECT_EQ(response4.VehicleName, u"kept"_s);
    EXPECT_FALSE(response4.ShowRadioFit);
    kxScheduledInstall4 install4;
    install4.Subject = u"old version"_s;
    kxScheduledInstall5 install5;
    install5.Assign(&install4);
    EXPECT_TRUE(install5.Subject.isEmpty());

    // An empty nested structure in the source empties the target's.
    kxRetailerVehicleResponse withRadio, empty;
    withRadio.GetRadioInformation()->OpeningName = u"Dash"_s;
    withRadio.Assign(&empty);
    // The getter is called again because Assign may have replaced the nested object. QString()
    // equals every empty string, so this check does not tell a null string from an empty one.
    EXPECT_EQ(withRadio.GetRadioInformation()->OpeningName, QString());
}

namespace {

// Keeps the request a message would send and fails the call there.
class RecordingChannel : public TROTransportChannel {
public:
    QByteArray Request;
    void Dispatch(TROMessage &message) override
    {
        // The request has to be serialized before the throw, which unwinds the proxy's call. Each
        // call overwrites the bytes of the one before, so they must be examined before the next
        // call.
        Request = message.WriteToStream();
        throw Exception(u"recorded"_s);
    }
};

} // namespace

TEST(CatalogWireNames, SessionNamesAndParameterOrdersAsTheServiceSpellsThem)
{
    // One message and one channel serve all the proxies below. Both are declared first, so they
    // are destroyed after the proxies that were created with them.
    TROSOAPMessage message;
    RecordingChannel channel;
    std::unique_ptr<IkxProductServices> products = CokxProductServices::Create(message, channel);
    // Runs one proxy call up to the recording channel's exception and returns the operation name
    // followed by its parameter names, joined by spaces. Argument values are not part of the
    // result, so the numbers passed below are arbitrary.
    const auto sent = [&](const std::function<void()> &call) {
        EXPECT_THROW(call(), Exception);
        // The message is reused, so a call that ends in an exception must not leave this attribute
        // set for the next request.
        EXPECT_EQ(message.Attribute(u"SerializeInitializedStructValues"_s), QString());
        return SoapParameters(channel.Request, true).join(u' ');
    };
    std::unique_ptr<kxProductManufacturerArray> manufacturers;
    // The session parameter is spelled per operation: SessionID, SessionId and SessioId all occur
    // in these expectations. Making them uniform would change the text that is sent.
    EXPECT_EQ(sent([&] { products->GetAllProductManufacturers(u"s"_s, manufacturers); }),
              u"GetAllProductManufacturers SessionID"_s);
    std::unique_ptr<kxProduct4Array> list;
    EXPECT_EQ(sent([&] { products->GetProducts2(u"s"_s, 11, list); }), u"GetProducts2 SessionId ParentCategoryId"_s);
    // The total and the page are results of the call, so neither name appears among the request
    // parameters.
    qint32 total = 0;
    std::unique_ptr<kxProduct12Array> page;
    EXPECT_EQ(sent([&] { products->GetCompanyProductsByCategoryPaged2(u"s"_s, 1, 2, 3, 4, total, page); }),
              u"GetCompanyProductsByCategoryPaged2 SessioId ProductCategoryId CompanyId ProductsPerPage Page"_s);
    std::unique_ptr<kxProduct8Array> page1;
    EXPECT_EQ(sent([&] { products->GetCompanyProductsByCategoryPaged(u"s"_s, 1, 2, 3, 4, total, page1); }),
              u"GetCompanyProductsByCategoryPaged SessionId ProductCategoryId CompanyId ProductsPerPage Page"_s);
    std::unique_ptr<kxProduct10Array> orders;
    // The order also belongs to the operation: here CategoryId stands between ProductsPerPage and
    // Page, while the next call has it directly after the session.
    EXPECT_EQ(sent([&] { products->GetCompanyOrderProductsByCategoriesPaged(u"s"_s, 1, 2, 3, 4, total, orders); }),
              u"GetCompanyOrderProductsByCategoriesPaged SessionId CompanyId ProductsPerPage CategoryId Page"_s);
    EXPECT_EQ(sent([&] { products->GetManufacturerProductsByCategoriesPaged(u"s"_s, 1, 2, 3, 4, total, orders); }),
              u"GetManufacturerProductsByCategoriesPaged SessionId CategoryId ManufacturerId ProductsPerPage Page"_s);
    // The list is an input and stays empty, yet its parameter still has to appear by name in the
    // request.
    kxIntegerArray groups;
    std::unique_ptr<kxVehicleProductGroup3Array> grouped;
    EXPECT_EQ(sent([&] { products->GetVehicleProductsByGroupIds2(u"s"_s, 101, &groups, grouped); }),
              u"GetVehicleProductsByGroupIds2 SessionId VehicleId GroupIds"_s);
    std::unique_ptr<kxVehicleProductGroupArray> grouped1;
    EXPECT_EQ(sent([&] { products->GetVehicleProductsByGroupIDs(u"s"_s, 101, &groups, grouped1); }),
              u"GetVehicleProductsByGroupIDs SessionID VehicleID GroupIDs"_s);
    std::unique_ptr<kxIntegerIntegerArrayArray> map;
    EXPECT_EQ(sent([&] { products->GetProductCategoryManufacturers(u"s"_s, map); }),
              u"GetProductCategoryManufacturers SessionId"_s);

    std::unique_ptr<IkxSchedulingServices> scheduling = CokxSchedulingServices::Create(message, channel);
    EXPECT_EQ(sent([&] { scheduling->AddNPDSubmission(u"s"_s); }), u"AddNPDSubmission SessionId"_s);

    // The product data service's own operations carry no session id: it
    // travels as the client id. A failed call leaves the table empty.
    std::unique_ptr<IkxProductDAServices> data = CokxProductDAServices::Create(message, channel);
    // The old bytes make a table that was not cleared visible; starting with an empty stream would
    // prove nothing.
    auto table = std::make_unique<TROBinaryMemoryStream>(QByteArray("stale"));
    EXPECT_EQ(sent([&] { data->GetCompanyVehicleProductCategories(1001, 101, table); }),
              u"GetCompanyVehicleProductCategories CompanyId VehicleId"_s);
    // Dropping the stream and emptying it are both accepted as cleared.
    EXPECT_TRUE(!table || table->Size() == 0);
    EXPECT_EQ(sent([&] { data->GetCompanyProductCategories(1001, table); }),
              u"GetCompanyProductCategories CompanyId"_s);
}

namespace {

// A catalogue entry that counts its living instances: the invoker must free
// what it read, whatever the handler does.
class CountedEntry : public kxCatalogVehicleProducts {
public:
    static const TROClassInfo ClassInfo;
    static inline int Alive = 0;
    CountedEntry() { ++Alive; }
    ~CountedEntry() override { --Alive; }
    // Reporting its own class info makes the writer put tstCountedEntry into the stream, which is
    // the name the reader needs to create counted objects again.
    const TROClassInfo &ClassType() const override { return ClassInfo; }
};
// The entry names the catalogue class as its parent and adds no fields, so it is written like its
// parent under another name. The function creates the instance when an entry is read.
const TROClassInfo CountedEntry::ClassInfo{"tstCountedEntry", &kxCatalogVehicleProducts::ClassInfo,
                                           [] { return static_cast<TROObject *>(new CountedEntry()); },
                                           nullptr, 0, TROFieldKind::Struct, nullptr};

// Keeps only the bytes of the last stored event, so that fresh messages can read them as often as
// needed.
class Repository : public IROEventRepository {
public:
    QByteArray Event;
    void StoreEventData(const QUuid &, const QByteArray &event, bool, bool, const QString &) override { Event = event; }
};

class CatalogHandler : public IkxProductEventSink {
public:
    QUuid Key;
    QString Makes;
    int AliveInside = 0;
    bool Fail = false;
    void CatalogComplete(const QUuid &CatalogKey, kxCatalogVehicleProductsArray *Catalog) override
    {
        // Everything the test checks later is copied into the handler's own fields, because the
        // catalogue no longer exists once the invoker has returned.
        Key = CatalogKey;
        for (int i = 0; Catalog && i < Catalog->Count(); ++i)
            Makes += Catalog->GetItems(i)->GetVehicle()->Make;
        AliveInside = CountedEntry::Alive;
        // The throw comes last, so a failing handler has recorded the same values as a successful
        // one.
        if (Fail)
            throw Exception(u"handler failed"_s);
    }
};

} // namespace

TEST(CatalogEvent, KeyBeforeCatalogWhichIsFreedAfterTheHandler)
{
    // Has to happen before the event is read, since the reader finds the class by the name in the
    // stream.
    RegisterROClass(CountedEntry::ClassInfo);
    TROBinMessage message;
    // The stored bytes are searched for the key and the class name below, which works only on
    // uncompressed data.
    message.SetUseCompression(false);
    Repository repository;
    const TROEventWriterFactory create = FindEventWriter(QString::fromLatin1(IID_IkxProductEventSink));
    ASSERT_NE(create, nullptr);
    std::unique_ptr<TROEventWriter> writer = create(message, repository);
    const QUuid key(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_s);
    {
        // The array owns the entries moved into it, and the block ends its life. The count is thus
        // back to zero before reading starts, and later instances can only come from the invoker.
        kxCatalogVehicleProductsArray catalog;
        for (const char16_t *make : {u"Ford", u"Toyota"}) {
            auto entry = std::make_unique<CountedEntry>();
            entry->GetVehicle()->Make = QString::fromUtf16(make);
            catalog.Add(std::move(entry));
        }
        dynamic_cast<TkxProductEventSink_Writer &>(*writer).CatalogComplete(QUuid(), key, &catalog);
    }
    ASSERT_EQ(CountedEntry::Alive, 0);
    // The last eight bytes of a GUID are the same in either byte order.
    const qsizetype keyAt = repository.Event.indexOf(key.toRfc4122().right(8));
    // indexOf gives -1 for a missing key, which would also pass the comparison below, so presence
    // is checked first.
    EXPECT_GE(keyAt, 0);
    EXPECT_LT(keyAt, repository.Event.indexOf("tstCountedEntry")) << "CatalogKey before Catalog";

    for (const bool fail : {false, true}) {
        // Each round reads the same stored bytes into a new message, so the failing round does not
        // depend on how far the first one had read.
        TROBinMessage received;
        received.ReadFromStream(repository.Event);
        CatalogHandler handler;
        handler.Fail = fail;
        // The name is given in capitals on purpose: the lookup has to ignore case.
        const TROEventInvokerFactory invoker = FindEventInvoker(u"KXPRODUCTEVENTSINK"_s);
        ASSERT_NE(invoker, nullptr);
        if (fail)
            EXPECT_THROW(invoker()->Invoke(received, handler), Exception);
        else
            invoker()->Invoke(received, handler);
        EXPECT_EQ(handler.Key, key);
        EXPECT_EQ(handler.Makes, u"FordToyota"_s);
        // Both entries, Ford and Toyota, are still alive while the handler runs; the next check
        // wants them gone after it, also when it threw.
        EXPECT_EQ(handler.AliveInside, 2);
        EXPECT_EQ(CountedEntry::Alive, 0) << (fail ? "after a failing handler" : "after the handler");
    }
    UnregisterROClass(CountedEntry::ClassInfo);
}
