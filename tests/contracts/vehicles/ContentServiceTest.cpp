// The test vehicle and document services through korv's own channels and
// messages (the session's location, TkxServiceCall): as a server library
// and behind the HTTP host, binary and SOAP; and the content files by GET.

#include "AccountService.h"
#include "ContentControl.h"
#include "ContentServices.h"
#include "HTTPServiceHost.h"
#include "MachineSettings.h"
#include "ROHTTPClient.h"
#include "ROServer.h"
#include "ServerLibraryControl.h"
#include "ServerSettings.h"
#include "TestText.h"
#include "kxDocuments_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxVehicles_Intf.h"
#include "qelROFuncs.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The route is the test parameter. Library loads the server library; the two HTTP routes start a
// host inside the test process and differ only in the end of the address, /BIN or /SOAP.
enum class Route { Library, HTTPBinary, HTTPSOAP };

// GoogleTest finds this function by argument-dependent lookup and prints the name of the parameter
// with it, so it has to stay in the namespace of Route. The last branch takes whatever is neither
// Library nor HTTPBinary, so a new route needs a branch of its own.
void PrintTo(Route route, std::ostream *out)
{
    *out << (route == Route::Library ? "Library" : route == Route::HTTPBinary ? "HTTPBinary" : "HTTPSOAP");
}

const QString kUser = QString::fromUtf16(testsvc::SampleUserName);
const QString kPassword = QString::fromUtf16(testsvc::SamplePassword);

// Records the request a message sends before handing it to the real channel.
class TapChannel : public TROTransportChannel {
public:
    // The inner channel is borrowed and must outlive the tap.
    explicit TapChannel(TROTransportChannel &inner) : m_inner(inner) {}
    QByteArray Request;
    // Request holds only the latest message, so a test reads it before its next call.
    void Dispatch(TROMessage &message) override
    {
        // The text under the envelopes.
        Request = message.Envelopes().Unwrap(message.WriteToStream(),
                                             [](QByteArrayView stream) { return stream.startsWith("<"); });
        // Recording comes before the hand-over because the inner channel may throw; the text of a
        // refused call can then still be examined.
        m_inner.Dispatch(message);
    }

private:
    TROTransportChannel &m_inner;
};

// Builds the request the tests start from. ProductCategoryIds, DocumentVehicles and
// OtherCompaniesValues are left as constructed, that is false, and the tests count on the matching
// parts of the answer staying empty.
std::unique_ptr<kxVehicleRequest9> KorvRequest(qint32 vehicleId, bool localValues)
{
    auto request = std::make_unique<kxVehicleRequest9>();
    request->VehicleId = vehicleId;
    request->VehicleDetails = request->ForumTopics = request->Products = request->UniversalProducts = true;
    request->SizedProducts = request->AttributeValues = request->Documents = request->AllAttributes = true;
    request->LocalValues = localValues;
    // korv reads both maps of the answer, so it asks for them.
    request->ProductCategoryManufacturers = request->ProductCategoryNonUniversalManufacturers = true;
    return request;
}

// Writes a map as one line, in the order of the answer, so that a single comparison covers ids,
// items and order. Id 11 with the items 1 and 2 followed by id 12 with item 1 becomes "11:1,2
// 12:1"; an empty map becomes an empty string.
QString Map(kxIntegerIntegerArrayArray *map)
{
    QStringList entries;
    for (int i = 0; i < map->Count(); ++i) {
        QStringList items;
        for (int k = 0; k < map->GetItems(i)->GetItems()->Count(); ++k)
            items << QString::number(map->GetItems(i)->GetItems()->GetItems(k));
        entries << u"%1:%2"_s.arg(map->GetItems(i)->Id).arg(items.join(u','));
    }
    return entries.join(u' ');
}

// Writes values as "1001=Red;1003=Yellow" in the order of the answer. The value is filled in last,
// so a percent sign inside it is not taken for a place marker.
QString Values(kxAttributeValueArray *values)
{
    QStringList entries;
    for (int i = 0; i < values->Count(); ++i)
        entries << u"%1=%2"_s.arg(values->GetItems(i)->AttributeID).arg(values->GetItems(i)->Value);
    return entries.join(u';');
}

// Runs one test body over each route. SetUp fills either m_library or the group of server,
// services and host, and Control hides which of them is there; the tests themselves use only the
// session manager, the location and Control.
class ContentServiceTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override
    {
        // As korv's data module registers them.
        kxUsers_Intf_Initialize();
        kxVehicles_Intf_Initialize();
        kxDocuments_Intf_Initialize();
        if (GetParam() == Route::Library) {
            m_location = QStringLiteral(VEHICLES_SERVER_DLL);
            // The second name is the entry through which Control sends its commands, since the
            // services inside the library are out of the test's direct reach.
            m_library = std::make_unique<ServerLibraryControl>(VEHICLES_SERVER_DLL, "VehiclesTestControl");
        } else {
            m_server = std::make_unique<TROServer>();
            testsvc::ConfigureServerEnvelope(*m_server);
            // The account service is registered first because the content services are built on
            // its sample accounts.
            m_accounts = &testsvc::RegisterAccountService(*m_server).Accounts();
            m_content = &testsvc::RegisterContentServices(*m_server, *m_accounts);
            m_host = std::make_unique<testsvc::THTTPServiceHost>(*m_server);
            m_host->Start();
            // The path ending selects the message format: /BIN for binary, /SOAP for SOAP. The
            // host part comes from the host that has just started.
            m_location = m_host->BaseURL() + (GetParam() == Route::HTTPBinary ? u"/kxt/carguides/KXHarbor25.dll/BIN"_s
                                                                              : u"/kxt/carguides/KXHarbor25.dll/SOAP"_s);
        }
        m_manager.SetLocation(m_location);
    }
    // Restores the data set so that values changed by one test do not reach the next, then lets go
    // of the remote objects while the host is still running, and stops the host last.
    void TearDown() override
    {
        if (m_manager.LoggedIn())
            Control(u"reload"_s);
        FreeRemoteObjects();
        if (m_host)
            m_host->Stop();
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The texts are
    // null-terminated UTF-16, as fromUtf16 without a length needs.
    void LogIn(const char16_t *user = testsvc::SampleUserName, const char16_t *password = testsvc::SamplePassword)
    {
        ASSERT_TRUE(m_manager.Login(GetApplicationId(), QString::fromUtf16(user), QString::fromUtf16(password)));
    }
    // Both branches understand the same commands. With a library the command goes through its
    // control entry; otherwise the services live in this process and are called directly. The
    // command carries no session, so it shows what the server holds whatever the rights of the
    // user logged in.
    QString Control(const QString &command)
    {
        return m_library ? (*m_library)(command) : ContentControl(*m_content, *m_accounts, command);
    }

    QString m_location;
    TkxSessionManager m_manager;
    std::unique_ptr<ServerLibraryControl> m_library;
    // Members are destroyed in reverse order, so the host, which was given a reference to this
    // server, goes before it.
    std::unique_ptr<TROServer> m_server;
    // This pointer and the next point into services registered on m_server. They are not owned,
    // and they stay null on the Library route.
    testsvc::TSampleAccounts *m_accounts = nullptr;
    testsvc::TContentServices *m_content = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
};

} // namespace

// Walks down level by level, feeding the ids of one answer into the next call, until it has one
// chassis; then it reads the values of that chassis and the structures that describe them.
TEST_P(ContentServiceTest, WalksTheTreeToARightHandDriveChassisAndReadsItsValues)
{
    LogIn();
    // Made after the login because it supplies the id of the current session to each call below.
    const TkxServiceCall<CokxVehicleServices> call(m_manager);

    // The first branch: Ford, F-150, its newest year, Pickup, XL, one chassis.
    std::unique_ptr<kxVehicleMakeArray> makes;
    std::unique_ptr<kxVehicleModelArray> models;
    std::unique_ptr<kxIntegerArray> years;
    std::unique_ptr<kxVehicleBodyTypeArray> bodies;
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    // One call fills all levels at once: the full list of makes, then at each lower level the list
    // under the first entry of the level above.
    call->GetVehicleMakesDown3(call.SessionId(), makes, models, years, bodies, trims, sides);
    // Counts are asserted rather than expected where the next lines index into the array, so a
    // short answer ends the test there.
    ASSERT_EQ(makes->Count(), 6);
    EXPECT_EQ(makes->GetItems(0)->Make, u"Ford"_s);
    EXPECT_FALSE(makes->GetItems(2)->HasVehicles) << makes->GetItems(2)->Make.toStdString();
    ASSERT_EQ(models->Count(), 2);
    EXPECT_EQ(models->GetItems(0)->Model, u"F-150"_s);
    ASSERT_EQ(years->Count(), 2);
    // Years come newest first: 2006 at index 0 and 2004 at index 1.
    EXPECT_EQ(years->GetItems(0), 2006);
    ASSERT_EQ(bodies->Count(), 1);
    ASSERT_EQ(trims->Count(), 1);
    EXPECT_EQ(trims->GetItems(0), u"XL"_s);
    ASSERT_EQ(sides->Count(), 1);
    EXPECT_EQ(sides->GetItems(0)->VehicleId, 104);

    // The ids are copied out as numbers because the next call receives the same models pointer
    // again and fills it with its own answer.
    const qint32 ford = makes->GetItems(0)->MakeID, f150 = models->GetItems(0)->ModelID;
    call->GetVehicleModelsDown3(call.SessionId(), ford, models, years, bodies, trims, sides);
    EXPECT_EQ(models->Count(), 2);
    EXPECT_EQ(sides->GetItems(0)->VehicleId, 104);
    call->GetVehicleYearsDown2(call.SessionId(), ford, f150, years, bodies, trims, sides);
    EXPECT_EQ(years->GetItems(1), 2004);
    // An unknown level answers empty arrays below it.
    call->GetVehicleYearsDown2(call.SessionId(), ford, 0, years, bodies, trims, sides);
    // A count is not negative, so a sum of 0 proves all four arrays empty in one check.
    EXPECT_EQ(years->Count() + bodies->Count() + trims->Count() + sides->Count(), 0);
    call->GetVehicleYearsDown2(call.SessionId(), ford, f150, years, bodies, trims, sides);
    call->GetVehicleBodyTypesDown2(call.SessionId(), ford, f150, 2004, bodies, trims, sides);
    ASSERT_EQ(bodies->Count(), 1);
    EXPECT_EQ(bodies->GetItems(0)->BodyType, u"Pickup"_s);
    const qint32 pickup = bodies->GetItems(0)->BodyTypeID;
    call->GetVehicleTrimsDown(call.SessionId(), ford, f150, 2004, pickup, trims, sides);
    ASSERT_EQ(trims->Count(), 2);
    EXPECT_EQ(trims->GetItems(1), u"XLT"_s);
    // The sides belong to the first trim of the list, not to XLT: chassis 103 here, while the
    // right-hand XLT found below is 102.
    EXPECT_EQ(sides->GetItems(0)->VehicleId, 103);

    // The trim as the tree keeps it finds both steering sides.
    call->GetVehicleSteeringSides(call.SessionId(), ford, f150, 2004, pickup, u" xlt "_s, sides);
    // The trim was sent as " xlt " and still finds XLT, so the lookup ignores case and surrounding
    // blanks. Both chassis of that trim come back, left-hand drive first.
    ASSERT_EQ(sides->Count(), 2);
    EXPECT_FALSE(sides->GetItems(0)->RightHandDrive);
    EXPECT_TRUE(sides->GetItems(1)->RightHandDrive);
    const qint32 rightHand = sides->GetItems(1)->VehicleId;
    EXPECT_EQ(rightHand, 102);

    // Local values are requested only if the login result says that this user may have them.
    std::unique_ptr<kxVehicleRequest9> request = KorvRequest(rightHand, m_manager.LoginResult()->CanLocal);
    std::unique_ptr<kxVehicleResult12> values;
    call->GetVehicleValues14(call.SessionId(), request.get(), values);
    ASSERT_TRUE(values);
    kxVehicle3 *details = values->GetVehicleDetails();
    EXPECT_EQ(details->VehicleID, 102);
    EXPECT_TRUE(details->RightHandDrive);
    EXPECT_EQ(details->GetMake()->Make, u"Ford"_s);
    EXPECT_EQ(details->Trim, u"XLT"_s);
    // The comparison covers the order as well, which rises by attribute number.
    EXPECT_EQ(Values(values->GetAttributeValues()), u"1001=Red;1003=Yellow;1006=Yes;1007=6.5 in"_s);
    ASSERT_EQ(values->GetDocuments()->Count(), 2);
    EXPECT_EQ(values->GetDocuments()->GetItems(1)->FileName, u"F150-Dash.png"_s);
    EXPECT_TRUE(values->GetDocuments()->GetItems(1)->VehicleImage);
    EXPECT_EQ(values->GetDocuments()->GetItems(1)->GetVehicles()->Count(), 0) << "DocumentVehicles was not asked";

    // The structures, all asked for.
    kxStructureRequest3 structuresRequest;
    // Sets all eight flags of the request. An unset flag leaves its part of the answer empty, as
    // the second request at the end of this test shows.
    structuresRequest.AttributeCategories = structuresRequest.AttributeGroups = structuresRequest.Attributes = true;
    structuresRequest.AttributeTypes = structuresRequest.DocumentCategories = structuresRequest.ProductCategories = true;
    structuresRequest.ProductCategoryManufacturers = structuresRequest.ProductCategoryNonUniversalManufacturers = true;
    std::unique_ptr<kxStructureResult4> structures;
    call->GetMultipleStructures4(call.SessionId(), &structuresRequest, structures);
    // This pointer and those taken from it below belong to structures, so they hold only until the
    // next call fills structures anew.
    kxAttributeCategoryArray *categories = structures->GetAttributeCategories();
    ASSERT_EQ(categories->Count(), 5);
    kxAttributeCategory *security = categories->GetItems(0);
    EXPECT_EQ(security->Category, u"Remote Start & Security"_s);
    ASSERT_EQ(security->GetCategories()->Count(), 1);
    kxAttributeGroup *ignition = security->GetGroups()->GetItems(0);
    EXPECT_EQ(ignition->GetGroups()->GetItems(0)->Group, u"Ignition Switch"_s);
    EXPECT_EQ(ignition->GetAttributes()->GetItems(1)->AttributeID, 1006);
    // The attribute 1006 already seen in the Ignition Switch branch is found again under the
    // nested category, so an attribute number does not identify a single place in the tree.
    EXPECT_EQ(security->GetCategories()->GetItems(0)->GetGroups()->GetItems(0)->GetAttributes()->GetItems(0)->AttributeID,
              1006) << "one attribute at two places";
    EXPECT_EQ(security->GetAttributes()->GetItems(0)->AttributeID, 1005);
    ASSERT_EQ(structures->GetAttributeTypes()->Count(), 9);
    EXPECT_EQ(structures->GetAttributeTypes()->GetItems(4)->GetPickItems()->Count(), 5);
    ASSERT_EQ(structures->GetDocumentCategories()->Count(), 3);
    EXPECT_EQ(structures->GetDocumentCategories()->GetItems(0)->GetCategories()->Count(), 2);
    EXPECT_EQ(structures->GetProductCategories()->GetItems(0)->GetCategories()->GetItems(0)->FlattenedName,
              u"Remote Starters > 1-Way Remote Starters"_s);
    // Each entry is a product category with its manufacturers. In the map without universal
    // products, on the next line, category 11 keeps only manufacturer 2, and categories 12 and 111
    // disappear instead of staying with an empty list.
    EXPECT_EQ(Map(structures->GetProductCategoryManufacturers()), u"11:1,2 12:1 21:3,5 111:4"_s);
    EXPECT_EQ(Map(structures->GetProductCategoryNonUniversalManufacturers()), u"11:2 21:3,5"_s);
    kxProductCategory4Array *productCategories = structures->GetProductCategories();
    ASSERT_EQ(productCategories->Count(), 3);
    EXPECT_FALSE(productCategories->GetItems(2)->GetCategories()->GetItems(0)->HasProducts) << "Video > Headrest Monitors";
    // FlattenedName holds the whole path from the root category, joined by " > ", so the third
    // level carries three names.
    EXPECT_EQ(productCategories->GetItems(0)->GetCategories()->GetItems(0)->GetCategories()->GetItems(0)->FlattenedName,
              u"Remote Starters > 1-Way Remote Starters > Digital Remote Starters"_s);

    // Asked for nothing, the structures come back empty.
    kxStructureRequest3 nothing;
    call->GetMultipleStructures4(call.SessionId(), &nothing, structures);
    EXPECT_EQ(structures->GetAttributeCategories()->Count(), 0);
    EXPECT_EQ(structures->GetProductCategoryManufacturers()->Count(), 0);
}

// One request object is sent three times with flags changed in between, so each step builds on the
// flags the step before it left.
TEST_P(ContentServiceTest, RequestFlagsChooseTheAnswer)
{
    LogIn();
    const TkxServiceCall<CokxVehicleServices> call(m_manager);
    std::unique_ptr<kxVehicleResult12> values;

    std::unique_ptr<kxVehicleRequest9> request = KorvRequest(101, true);
    call->GetVehicleValues14(call.SessionId(), request.get(), values);
    // For one vehicle the maps hold only the categories of its own products: 11 and 21 here,
    // against four categories in the full structures. Without universal products category 11 loses
    // manufacturer 1.
    EXPECT_EQ(Map(values->GetProductCategoryManufacturers()), u"11:1,2 21:3"_s);
    EXPECT_EQ(Map(values->GetProductCategoryNonUniversalManufacturers()), u"11:2 21:3"_s);
    // The vehicle's products, universal ones included, and its topics.
    QStringList parts;
    for (int i = 0; i < values->GetProducts()->Count(); ++i)
        parts << values->GetProducts()->GetItems(i)->PartNumber;
    // These four include the universal products; the request below, without them, gets two.
    EXPECT_EQ(parts.join(u' '), u"VL-4200 VL-BP1 CV-TH4 BL-65C"_s);
    ASSERT_EQ(values->GetForumTopics()->Count(), 4);
    EXPECT_TRUE(values->GetForumTopics()->GetItems(1)->Subject.startsWith(u"[FORD F-150 2004]"_s));
    EXPECT_EQ(Values(values->GetLocalValues()), u"1002=Behind the knee panel"_s);
    // KorvRequest does not set OtherCompaniesValues, so the list is empty although another company
    // has a value, as the next request shows.
    EXPECT_EQ(values->GetOtherCompaniesValues()->Count(), 0);

    // The flags korv's request once left false: both maps empty.
    request->ProductCategoryManufacturers = request->ProductCategoryNonUniversalManufacturers = false;
    // Products, SizedProducts and LocalValues are not touched here and stay true from KorvRequest,
    // which is why the second answer still has products and a local value.
    request->AttributeValues = request->Documents = request->VehicleDetails = false;
    request->UniversalProducts = request->ForumTopics = false;
    request->ProductCategoryIds = true;
    // With AllAttributes off, the answer is narrowed to the attribute ids listed in the request,
    // here only 1002.
    request->AllAttributes = false;
    request->OtherCompaniesValues = request->DocumentVehicles = true;
    // The array takes ownership of the entry. Only its AttributeID is filled in, since it serves
    // as a selector and not as a value.
    request->GetAttributeIds()->Add(std::make_unique<kxAttributeValue>());
    request->GetAttributeIds()->GetItems(0)->AttributeID = 1002;
    call->GetVehicleValues14(call.SessionId(), request.get(), values);
    EXPECT_EQ(values->GetProductCategoryManufacturers()->Count(), 0);
    EXPECT_EQ(values->GetProductCategoryNonUniversalManufacturers()->Count(), 0);
    EXPECT_EQ(values->GetAttributeValues()->Count(), 0);
    EXPECT_EQ(values->GetDocuments()->Count(), 0);
    // Details that were not asked for still read as an object, with VehicleID 0, so the id and not
    // a null check tells whether they were sent.
    EXPECT_EQ(values->GetVehicleDetails()->VehicleID, 0);
    EXPECT_EQ(values->GetProducts()->Count(), 2) << "the universal ones were not asked";
    EXPECT_EQ(values->GetForumTopics()->Count(), 0);
    EXPECT_EQ(values->GetProductCategoryIds()->Count(), 2);
    EXPECT_EQ(Values(values->GetLocalValues()), u"1002=Behind the knee panel"_s);
    ASSERT_EQ(values->GetOtherCompaniesValues()->Count(), 1);
    EXPECT_EQ(values->GetOtherCompaniesValues()->GetItems(0)->Company, u"Northgate Mobile Audio"_s);

    // DocumentVehicles is still on from the step before; now that documents are sent as well, each
    // can bring its vehicles.
    request->Documents = true;
    call->GetVehicleValues14(call.SessionId(), request.get(), values);
    ASSERT_GT(values->GetDocuments()->Count(), 0);
    EXPECT_EQ(values->GetDocuments()->GetItems(0)->GetVehicles()->GetItems(2)->VehicleID, 103);

    // Browse rows of a make come grouped; the other reads.
    std::unique_ptr<kxVehicleBrowse5Array> rows;
    call->GetVehicleBrowse4(call.SessionId(), 1, rows);
    QStringList order;
    for (int i = 0; i < rows->Count(); ++i)
        order << QString::number(rows->GetItems(i)->VehicleID);
    // The rows are not sorted by vehicle number: 104 of the year 2006 comes before 103 of 2004,
    // and 102 with the trim XLT comes after that.
    EXPECT_EQ(order.join(u' '), u"104 103 101 102 111 110"_s);
    std::unique_ptr<kxVehicle> vehicle;
    EXPECT_TRUE(call->GetVehicle(call.SessionId(), 205, vehicle));
    EXPECT_EQ(vehicle->GetModel()->Model, u"Hilux"_s);
    EXPECT_FALSE(call->GetVehicle(call.SessionId(), 999, vehicle));
    qint32 id = 0;
    // Translates a company's own vehicle number into a vehicle id: "118" gives 205. An unknown
    // number is no error and gives -1.
    call->GetCompanyVehicleId(call.SessionId(), testsvc::SampleCompanyId, u"118"_s, id);
    EXPECT_EQ(id, 205);
    call->GetCompanyVehicleId(call.SessionId(), testsvc::SampleCompanyId, u"99"_s, id);
    EXPECT_EQ(id, -1);
    std::unique_ptr<kxDataCounts> counts;
    EXPECT_TRUE(call->GetUpdatedDataCounts(call.SessionId(), counts));
    EXPECT_EQ(counts->VehicleCount, 16);
}

// Tries both kinds of write as three users with different rights and checks through Control what
// the server has really kept.
TEST_P(ContentServiceTest, SetValuesNeedTheirRightsAndKeepWhatIsAccepted)
{
    // The rights are independent columns: the reader has neither, the second user may only keep
    // local values, and the sample user may do both.
    const struct {
        const char16_t *user, *password;
        bool edit, local;
    } users[] = {
        {testsvc::ReaderUserName, testsvc::ReaderPassword, false, false},
        {testsvc::LocalUserName, testsvc::LocalPassword, false, true},
        {testsvc::SampleUserName, testsvc::SamplePassword, true, true},
    };
    for (const auto &u : users) {
        SCOPED_TRACE(QString::fromUtf16(u.user).toStdString());
        LogIn(u.user, u.password);
        const TkxServiceCall<CokxVehicleServices> call(m_manager);
        // A refusal throws out of the lambda before EXPECT_TRUE has a result to check, so that
        // check counts only for accepted writes. The next line wants the refusal text exactly when
        // the right is missing.
        const QString shared = ErrorOf([&] { EXPECT_TRUE(call->SetAttributeValue(call.SessionId(), 101, 1001, u"Black"_s)); });
        EXPECT_EQ(shared.contains(u"may not edit"_s), !u.edit) << shared.toStdString();
        // Reads the server's own state, so a write that was refused and yet stored would show: Red
        // must remain for the users without the edit right.
        EXPECT_EQ(Control(u"value 101 1001"_s), u.edit ? u"Black"_s : u"Red"_s);
        const QString local = ErrorOf([&] { EXPECT_TRUE(call->SetLocalAttributeValue(call.SessionId(), 101, 1003, u"Green"_s)); });
        EXPECT_EQ(local.contains(u"may not keep local"_s), !u.local) << local.toStdString();
        EXPECT_EQ(Control(u"local 101 1003"_s), u.local ? u"Green"_s : u"(none)"_s);
        // The message is clean after a refusal as after a success.
        EXPECT_EQ(GetRemoteMessage(m_location).Attribute(u"SerializeInitializedStructValues"_s), QString());
        // Without this the Green stored by the second user would still be there for the third, and
        // the check would pass even if the third write did nothing.
        Control(u"reload"_s);
        m_manager.Logout();
    }

    // Unknown vehicles and attributes answer false; an empty local value
    // removes the override.
    LogIn();
    const TkxServiceCall<CokxVehicleServices> call(m_manager);
    EXPECT_FALSE(call->SetAttributeValue(call.SessionId(), 999, 1001, u"x"_s));
    EXPECT_FALSE(call->SetLocalAttributeValue(call.SessionId(), 101, 9999, u"x"_s));
    // Shows that the override exists before it is removed; otherwise the "(none)" below would
    // prove nothing.
    EXPECT_EQ(Control(u"local 101 1002"_s), u"Behind the knee panel"_s);
    EXPECT_TRUE(call->SetLocalAttributeValue(call.SessionId(), 101, 1002, QString()));
    EXPECT_EQ(Control(u"local 101 1002"_s), u"(none)"_s);
}

// A vehicle number is looked up only in the session's own company; another
// company's numbers are refused as its company record is.
TEST_P(ContentServiceTest, CompanyVehicleNumbersOnlyOfTheSessionsCompany)
{
    // The reader has neither write right, so the lookup of the own company's numbers is shown to
    // need none.
    LogIn(testsvc::ReaderUserName, testsvc::ReaderPassword);
    const TkxServiceCall<CokxVehicleServices> call(m_manager);
    qint32 id = 0;
    call->GetCompanyVehicleId(call.SessionId(), testsvc::SampleCompanyId, u"17"_s, id);
    EXPECT_EQ(id, 101);
    // Cleared so that the 101 of the first lookup cannot be mistaken for an answer of the refused
    // one.
    id = 0;
    const QString refused = ErrorOf([&] { call->GetCompanyVehicleId(call.SessionId(), 1002, u"17"_s, id); });
    EXPECT_TRUE(refused.contains(u"Access to company 1002 is denied"_s)) << refused.toStdString();
    // Besides the error text, the id must not have come through: a refusal that still filled in
    // the result would pass the check above.
    EXPECT_NE(id, 401);
    // The message is fetched by location, so an attribute left on it by the refused call could
    // still affect a later call there.
    EXPECT_EQ(GetRemoteMessage(m_location).Attribute(u"SerializeInitializedStructValues"_s), QString());
}

// Drops the session on the server behind the client's back. The first call afterwards must succeed
// unnoticed by the caller; after a second drop right away the error must reach the caller.
TEST_P(ContentServiceTest, DroppedSessionGetsOneReloginAndRetry)
{
    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;
    ASSERT_EQ(Control(u"drop "_s + session), u"ok"_s);
    {
        // The block ends this call object before the session is dropped a second time.
        const TkxServiceCall<CokxVehicleServices> call(m_manager);
        std::unique_ptr<kxVehicleMakeArray> makes;
        call->GetVehicleMakes3(call.SessionId(), makes);
        EXPECT_EQ(makes->Count(), 6);
    }
    // The re-login keeps the session id, so the second drop below can name the session by the same
    // text.
    EXPECT_EQ(m_manager.LoginResult()->SessionId, session);
    // Dropped again at once: no second re-login within the guard time.
    Control(u"drop "_s + session);
    // The second attempt goes to the other service, which shows that the guard time belongs to the
    // session and not to one service.
    const TkxServiceCall<CokxDocumentServices> call(m_manager);
    std::unique_ptr<TROBinaryMemoryStream> bytes;
    EXPECT_FALSE(ErrorOf([&] { call->GetDocumentById(call.SessionId(), 3, bytes); }).isEmpty());
    EXPECT_EQ(GetRemoteMessage(m_location).Attribute(u"SerializeInitializedStructValues"_s), QString());
}

// Covers the three ways to reach a document: by category, by search terms and by id, the last one
// with its bytes.
TEST_P(ContentServiceTest, DocumentsByCategorySearchAndId)
{
    LogIn();
    const TkxServiceCall<CokxDocumentServices> call(m_manager);
    kxDocumentRequest request;
    std::unique_ptr<kxDocument6Array> documents;
    // Captures documents by reference, so each use lists the answer of the latest call.
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < documents->Count(); ++i)
            out << documents->GetItems(i)->FileName;
        return out.join(u' ');
    };
    call->GetDocuments5(call.SessionId(), 11, &request, documents);
    // The files come in the order of their names.
    EXPECT_EQ(names(), u"F150-RemoteStart.pdf Hilux-Wiring-Overview.pdf StarterKit-Manual.pdf"_s);
    EXPECT_EQ(documents->GetItems(0)->GetVehicles()->Count(), 0);
    request.Vehicles = true;
    call->GetDocuments5(call.SessionId(), 11, &request, documents);
    EXPECT_EQ(documents->GetItems(0)->GetVehicles()->Count(), 3);

    kxStringArray terms;
    // Upper case finds Civic-Speakers.pdf, so the search ignores case; the next term shows that
    // surrounding blanks are ignored too.
    terms.Add(u"SPEAKERS"_s);
    call->SearchAllDocuments5(call.SessionId(), &terms, &request, documents);
    EXPECT_EQ(names(), u"Civic-Speakers.pdf"_s);
    // Replaces the only term instead of adding one, so the second search does not depend on how
    // several terms combine.
    terms.SetItems(0, u" hilux "_s);
    call->SearchAllDocuments5(call.SessionId(), &terms, &request, documents);
    EXPECT_EQ(names(), u"Hilux-Wiring-Overview.pdf"_s);

    std::unique_ptr<TROBinaryMemoryStream> bytes;
    EXPECT_TRUE(call->GetDocumentById(call.SessionId(), 3, bytes));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->Bytes(), testsvc::SampleFixture(u"files/F150-Dash.png").toByteArray());
    // Emptied first, so that the null below comes from the failed call and the bytes of document 3
    // cannot linger.
    bytes.reset();
    EXPECT_FALSE(call->GetDocumentById(call.SessionId(), 999, bytes));
    EXPECT_EQ(bytes, nullptr);
}

// The session id travels under the name each operation gives it.
class SoapTextTest : public ContentServiceTest {};

TEST_P(SoapTextTest, NamesTheSessionAsEachOperationDoes)
{
    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;
    // The tap is declared before the service objects that use it, so it outlives them. They are
    // created directly on the message and the tap, because the test has to see the request on its
    // way to the channel.
    TapChannel tap(GetRemoteChannel(m_location));
    std::unique_ptr<IkxVehicleServices> vehicles = CokxVehicleServices::Create(GetRemoteMessage(m_location), tap);
    std::unique_ptr<kxVehicle> vehicle;
    EXPECT_TRUE(vehicles->GetVehicle(session, 101, vehicle));
    // The comparison is case-sensitive on purpose: GetVehicle sends SessionID, while
    // GetVehicleMakes3 below sends SessionId.
    EXPECT_EQ(SoapParameters(tap.Request), QStringList({u"SessionID"_s, u"VehicleID"_s}));
    std::unique_ptr<kxVehicleMakeArray> makes;
    vehicles->GetVehicleMakes3(session, makes);
    EXPECT_EQ(SoapParameters(tap.Request), QStringList{u"SessionId"_s});

    std::unique_ptr<IkxDocumentServices> documents = CokxDocumentServices::Create(GetRemoteMessage(m_location), tap);
    std::unique_ptr<kxDocumentArray> list;
    // The operation exists in the contract but the server refuses it. Its parameters can be
    // checked all the same, because the tap records before it dispatches.
    const QString refused = ErrorOf([&] { documents->GetDocuments(session, 11, list); });
    EXPECT_TRUE(refused.contains(u"is not served"_s)) << refused.toStdString();
    EXPECT_EQ(SoapParameters(tap.Request), QStringList({u"SessionID"_s, u"CategoryID"_s}));
    EXPECT_EQ(GetRemoteMessage(m_location).Attribute(u"SerializeInitializedStructValues"_s), QString());
}

// Each test of ContentServiceTest runs once per route.
INSTANTIATE_TEST_SUITE_P(Routes, ContentServiceTest,
                         ::testing::Values(Route::Library, Route::HTTPBinary, Route::HTTPSOAP));
// A derived fixture needs its own instantiation and runs only the tests declared on it, not those
// of its base. SOAP is the only route here because the test reads the parameter names from the
// request text.
INSTANTIATE_TEST_SUITE_P(Routes, SoapTextTest, ::testing::Values(Route::HTTPSOAP));

// Fetches content files with a plain HTTP client and no login, and compares the announced length
// with what arrives.
TEST(ContentFiles, DownloadByGetWithTheirLength)
{
    TROServer server;
    testsvc::ConfigureServerEnvelope(server);
    testsvc::RegisterContentServices(server, testsvc::RegisterAccountService(server).Accounts());
    testsvc::THTTPServiceHost host(server);
    host.Start();
    // A size of -1 marks rows where only the status is compared. Some paths differ from the stored
    // name in case and must still be found; an image under the wrong group, an unpublished
    // document, an encoded climb out of the folder and a bare folder must all give 404.
    const struct {
        const char *path;
        long status;
        qint64 size;
    } cases[] = {
        {"/Documents/Vehicle/HILUX-wiring-overview.pdf", 200, testsvc::GeneratedDocumentSize},
        {"/Images/Vehicle/f150-dash.png", 200, testsvc::SampleFixture(u"files/F150-Dash.png").size()},
        {"/Documents/Product/StarterKit-Manual.pdf", 200, testsvc::SampleFixture(u"files/StarterKit-Manual.pdf").size()},
        {"/Images/Product/StarterKit-Box.png", 200, testsvc::SampleFixture(u"files/StarterKit-Box.png").size()},
        {"/Images/Product/F150-Dash.png", 404, -1},
        // Every published document of the library is where the document pages ask for it.
        {"/Documents/Vehicle/F150-DASH.PNG", 200, testsvc::SampleFixture(u"files/F150-Dash.png").size()},
        {"/Documents/Vehicle/StarterKit-Box.png", 200, testsvc::SampleFixture(u"files/StarterKit-Box.png").size()},
        {"/Documents/Vehicle/Pager-Remote-Pending.png", 404, -1},
        {"/Documents/Vehicle/missing.pdf", 404, -1},
        {"/Documents/Vehicle/..%2F..%2Fschema.sql", 404, -1},
        {"/Documents/Vehicle/", 404, -1},
    };
    TROHTTPClient client;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        // Starts at a value that no row expects, so a callback that is never called shows up as a
        // mismatch.
        qint64 announced = -2;
        const TROHTTPClient::DownloadReply reply = client.Download(
            host.BaseURL() + QString::fromLatin1(c.path), target, {},
            {[&](qint64 total) { announced = total; }, [](qint64) {}, [] {}});
        EXPECT_EQ(reply.Status, c.status);
        // The body of an error answer is not part of the contract tested here, so its length is
        // left out.
        if (c.status != 200)
            continue;
        // The same size is checked at four points: the reply's length, the value given to the
        // callback, the count of bytes received and the bytes that reached the buffer.
        EXPECT_EQ(reply.ContentLength, c.size);
        EXPECT_EQ(announced, c.size);
        EXPECT_EQ(reply.Received, c.size);
        EXPECT_EQ(target.data().size(), c.size);
    }
}
