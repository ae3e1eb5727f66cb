// The account proxy on the wire: requests and replies of the login and of
// operations with many or oddly spelled parameters, compared with bytes and
// element names written out here from the contract tables; faults of the
// contract's exception classes; the contract's registration.

#include "AccountsTestSupport.h"
#include "RecordingSerializer.h"
#include "WireBytes.h"
#include "kxUsers_Intf.h"
#include "kxUsers_Intf_Invoker.h"

#include "ROBinMessage.h"
#include "RORegistry.h"
#include "ROSOAPMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The byte form below reverses the first three groups and keeps the last eight bytes, the layout
// the binary header uses.
const QUuid kClient(u"{A1B2C3D4-1111-2222-3344-556677889900}"_s);
const QByteArray kClientBytes = QByteArray::fromHex("D4C3B2A111112222" "3344556677889900");

// Records what the server side reads and answers fixed values, for the
// operations the tests call.
class TRecordingService : public TkxUserServices_Refusing {
public:
    // Collects across calls, so a test with several calls compares one running list. The fixture
    // creates a new service for each test, which starts the list empty.
    QStringList Received;

    // The flags alternate between true and false, so two neighbours swapped on the wire would be
    // noticed.
    bool Login(const QString &Username, const QString &Password, QString &SessionID, bool &CanAdmin,
               bool &CanSelect, bool &CanEdit, bool &CanLocal, bool &CanSynch) override
    {
        Received << Username << Password;
        SessionID = u"{5E55104E-0000-4000-8000-000000000001}"_s;
        CanAdmin = true;
        CanSelect = false;
        CanEdit = true;
        CanLocal = false;
        CanSynch = true;
        return true;
    }
    bool Logoff(const QString &SessionID) override
    {
        Received << SessionID;
        return true;
    }
    bool ReLogin(const QString &SessionId, const QString &Username, const QString &Password) override
    {
        Received << SessionId << Username << Password;
        return true;
    }
    bool ReloginWebsiteUser(const QString &SessionId, const QString &ApplicationId) override
    {
        Received << SessionId << ApplicationId;
        return true;
    }
    // Records six of the 22 in-parameters: the first two, the last, and the stretch where the
    // types change from text to Boolean and Double. The unnamed ones are checked by their element
    // names instead.
    bool AddCompany(const QString &SessionID, const QString &CompanyName, const QString &, const QString &,
                    const QString &, const QString &, const QString &, const QString &, const QString &,
                    const QString &, const QString &, const QString &, bool Active, const QString &ExpireDate,
                    const QString &, const QString &, const QString &, double BillingRate, const QString &,
                    const QString &, const QString &, const QString &TempAppKey, qint32 &CompanyID) override
    {
        // A Boolean goes through the integer overload and is recorded as "1" or "0"; a rate of
        // 12.5 is recorded as "12.5".
        Received << SessionID << CompanyName << QString::number(Active) << ExpireDate
                 << QString::number(BillingRate) << TempAppKey;
        CompanyID = 77;
        return true;
    }
    // Returns the id it was given inside the structure, so the caller can tell that the value made
    // the trip both ways.
    bool GetCompany4(const QString &SessionID, qint32 CompanyID, std::unique_ptr<kxCompany4> &Company) override
    {
        Received << SessionID << QString::number(CompanyID);
        Company = std::make_unique<kxCompany4>();
        Company->CompanyID = CompanyID;
        Company->ManufacturerID = 4;
        return true;
    }
    void GetCompany5(const QString &SessionId, qint32 CompanyId, std::unique_ptr<kxCompany5> &Company) override
    {
        Received << SessionId << QString::number(CompanyId);
        Company = std::make_unique<kxCompany5>();
        Company->CompanyID = CompanyId;
    }
    void SetCompany19(const QString &, kxCompany20 *Company, bool &AddressValidVar) override
    {
        // Records -1 when no structure arrived, which no test expects and which would therefore
        // stand out.
        Received << QString::number(Company ? Company->CompanyId : -1);
        AddressValidVar = true;
    }
    // Records nothing, so this call leaves no entry in the list that the tests compare.
    void SetCompany20(const QString &, kxCompany21 *, bool &AddressValid) override { AddressValid = true; }
    void GetCompanyWebLinks2(const QString &, qint32 CompanyId, std::unique_ptr<kxWebLinkArray> &Weblinks) override
    {
        Weblinks = std::make_unique<kxWebLinkArray>();
        auto link = std::make_unique<kxWebLink>();
        link->CompanyId = CompanyId;
        link->LinkURL = u"https://example.org/"_s;
        Weblinks->Add(std::move(link));
    }
    void SetCompanyFitGuide4(const QString &, qint32, bool, bool SuppressVehiclesNoProducts, kxIntegerArray *,
                             kxFitGuideOptions *, kxFitGuideAttributeArray *) override
    {
        // Here the flag is a parameter of its own; in SetCompanyFitGuide5 it is a field of the
        // options. Both record it in the same form, so both calls should leave a "1".
        Received << QString::number(SuppressVehiclesNoProducts);
    }
    void SetCompanyFitGuide5(const QString &, qint32, bool, kxIntegerArray *, kxFitGuideOptions2 *Options,
                             kxFitGuideAttribute3Array *) override
    {
        Received << QString::number(Options ? Options->SuppressVehiclesNoProducts : false);
    }
    bool SetUser(const QString &, qint32 UserID, qint32 CompanyID, const QString &, const QString &, bool, bool,
                 bool, bool, bool, bool) override
    {
        Received << QString::number(UserID) << QString::number(CompanyID);
        return true;
    }
    void SetWebsiteSettings(const QString &, qint32, kxWebsiteSettings14 *Settings) override
    {
        // Records the class of the object that was created on this side, not the declared
        // parameter type.
        Received << (Settings ? QString::fromLatin1(Settings->ClassName()) : u"none"_s);
    }
    void GetPressRelease(const QString &, const QString &PressReleaseId,
                         std::unique_ptr<kxPressRelease> &PressRelease) override
    {
        PressRelease = std::make_unique<kxPressRelease>();
        PressRelease->PressReleaseId = PressReleaseId;
    }
};

class AccountProxyTest : public ::testing::Test {
protected:
    // Prepares both messages: the binary one gets the known client id and plain bytes for
    // comparison, and the SOAP one gets an extra option added to those it already has. The server
    // then answers for the recording service.
    void SetUp() override
    {
        binary.SetClientID(kClient);
        binary.SetUseCompression(false);
        soap.SetSerializationOptions(soap.SerializationOptions() | xsoSendUntyped);
        server.RegisterService(std::make_unique<TkxUserServices_Invoker>(service));
    }

    // Creates a new proxy on each call, while message and channel are shared by the whole test.
    // The reply must be scripted before the operation is called.
    std::unique_ptr<IkxUserServices> Binary() { return CokxUserServices::Create(binary, channel); }
    // SOAP calls go to the recording service.
    std::unique_ptr<IkxUserServices> Soap()
    {
        // The channel keeps this pointer after the call. The tests here use either Soap or Binary,
        // not both in one test.
        channel.Server = &server;
        return CokxUserServices::Create(soap, channel);
    }
    // Needs at least one recorded request, because back() on an empty list is undefined.
    SoapCall LastRequest() const { return ReadSoapCall(channel.Requests.back()); }
    SoapCall LastReply() const { return ReadSoapCall(channel.Replies.back()); }

    // Takes the message as an argument, since the fixture has a binary and a SOAP one and each
    // test checks the one it used.
    void ExpectCleanedUp(TROMessage &message)
    {
        EXPECT_EQ(message.Attribute(u"SerializeInitializedStructValues"_s), QString());
    }

    TROBinMessage binary;
    TROSOAPMessage soap;
    TRecordingChannel channel;
    TROServer server;
    TRecordingService service;
};

// Returned by value, so a caller can keep it as a variable and go on appending, or chain onto it
// within one expression.
WireBytes ReplyHeader(const char *operation)
{
    WireBytes bytes;
    bytes.Header(0, kClientBytes).Str("kxUserServices").Str(operation);
    return bytes;
}

// A kxLoginResult19 in the binary order of its 26 fields, nested parts included.
WireBytes &LoginResult19Bytes(WireBytes &b)
{
    // Appends to the caller's bytes and returns the same object, so the header and the result
    // value must already be in it. Booleans take four bytes and the two rates eight. An array is a
    // flag, a count and its items; structures among the items repeat flag and class name, while
    // the integers 101 and 205 follow plainly.
    return b.Struct("kxLoginResult19")
        .I64(12500)                  // AppBillingRate
        .Str("DIST-7")               // AssocDistributorId
        .I32(1)                      // AuthorizedUse
        .I64(-40000)                 // BillingRate
        .I32(1).I32(0).I32(1).I32(1) // CanAdmin, CanCall, CanEdit, CanLocal
        .I32(0).I32(1).I32(0).I32(1) // CanSelect, CanSynch, CanTask, CanWebAdmin
        .I32(1001)                   // CompanyId
        .I32(3001)                   // ForumAuthorId
        .Str("harbor/")              // HomepagePath
        .F64(45200.5)                // LastNPDSubmission
        .F64(45300.25)               // LoginDateTime
        .I32(1)                      // Member
        .I32(2)                      // VrennLevel
        .Struct("kxSchedulingInfo").I32(1).I32(0)
        .Str("HSS")                  // SerialPrefix
        .U8(1).I32(1)                // Services: one kxAppService2
        .Struct("kxAppService2").Str("{APP-SERVICE}").Str("Scheduling").I32(0).I64(250000)
        .Str("{8C1E6C52-1D3B-4C8E-9F00-112233445566}") // SessionId
        .Struct("kxStructureDates3")
        .F64(45001).F64(45002).F64(45003).F64(45004).F64(45005) // Attributes, CommonInstalls, Documents, HorizontalStructure, Products
        .I32(0)                      // TopTierApp
        .Struct("kxVehicleSubscriptionInfo").I32(25).I32(22).U8(1).I32(2).I32(101).I32(205);
}

// Takes the older class by reference, so that the same checks serve a result declared as
// kxLoginResult17 and one declared as kxLoginResult19.
void ExpectLoginResult19Values(kxLoginResult17 &result)
{
    EXPECT_EQ(result.AppBillingRate, 12500);
    // The negative rate shows that the sign survives the eight-byte integer.
    EXPECT_EQ(result.BillingRate, -40000);
    EXPECT_TRUE(result.CanAdmin);
    EXPECT_FALSE(result.CanCall);
    EXPECT_TRUE(result.CanEdit && result.CanLocal && result.CanSynch && result.CanWebAdmin);
    EXPECT_FALSE(result.CanSelect || result.CanTask || result.TopTierApp);
    EXPECT_EQ(result.CompanyId, 1001);
    EXPECT_EQ(result.ForumAuthorId, 3001);
    EXPECT_EQ(result.HomepagePath, u"harbor/"_s);
    // Exact comparison is fine here: 45200.5 and 45300.25 have exact binary forms and travel as
    // the raw eight bytes of a double.
    EXPECT_EQ(result.LastNPDSubmission, 45200.5);
    EXPECT_EQ(result.LoginDateTime, 45300.25);
    EXPECT_TRUE(result.Member);
    EXPECT_EQ(result.VrennLevel, 2);
    EXPECT_TRUE(result.GetSchedulingInfo()->SchedulingEnabled);
    EXPECT_FALSE(result.GetSchedulingInfo()->SchedulingSetup);
    EXPECT_EQ(result.SerialPrefix, u"HSS"_s);
    // Guards the indexing that follows. A failing ASSERT leaves this helper, not the test that
    // called it.
    ASSERT_EQ(result.GetServices()->Count(), 1);
    EXPECT_EQ(result.GetServices()->GetItems(0)->AppServiceName, u"Scheduling"_s);
    EXPECT_EQ(result.GetServices()->GetItems(0)->Price, 250000);
    EXPECT_EQ(result.SessionId, u"{8C1E6C52-1D3B-4C8E-9F00-112233445566}"_s);
    kxStructureDates3 *dates = result.GetStructureDates();
    // Five neighbouring dates with five different values, so an exchanged pair would be noticed.
    EXPECT_EQ(dates->Attributes, 45001);
    EXPECT_EQ(dates->CommonInstalls, 45002);
    EXPECT_EQ(dates->Documents, 45003);
    EXPECT_EQ(dates->HorizontalStructure, 45004);
    EXPECT_EQ(dates->Products, 45005);
    kxVehicleSubscriptionInfo *subscription = result.GetVehicleSubscriptionInfo();
    EXPECT_EQ(subscription->AllowedVehicles, 25);
    EXPECT_EQ(subscription->AvailableVehicles, 22);
    ASSERT_EQ(subscription->GetSubscribedVehicleIds()->Count(), 2);
    EXPECT_EQ(subscription->GetSubscribedVehicleIds()->GetItems(1), 205);
}

} // namespace

TEST_F(AccountProxyTest, Login25OnTheBinaryWire)
{
    kxLoginInfo5 request;
    request.ApplicationID = u"{APP}"_s;
    request.Username = u"harbor.installer"_s;
    request.Password = u"pw"_s;
    request.ApplicationVersion = u"2.0.0 (Build 7)"_s;
    WireBytes reply = ReplyHeader("Login25Response");
    // The result value comes before the structure; LoginResult19Bytes then appends to the same
    // bytes.
    reply.I32(1);
    channel.ScriptedReply = LoginResult19Bytes(reply);

    // The out-parameter starts with an object, so the call has to replace it and not merely fill a
    // null pointer.
    auto stale = std::make_unique<kxLoginResult19>();
    std::unique_ptr<kxLoginResult19> result = std::move(stale);
    EXPECT_TRUE(Binary()->Login25(&request, result));

    // The request in the binary order of kxLoginInfo5.
    const QByteArray expected = WireBytes()
        .Header(0, kClientBytes).Str("kxUserServices").Str("Login25")
        .Struct("kxLoginInfo5")
        .Str("{APP}").Str("2.0.0 (Build 7)").Str("").Str("").Str("").Str("pw").Str("harbor.installer");
    // The user name is set second but expected last, because the binary order is not the order of
    // declaration. The three empty strings are fields the test left unset.
    EXPECT_EQ(channel.Requests.back().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ClassName(), QLatin1StringView("kxLoginResult19"));
    ExpectLoginResult19Values(*result);
    // This field and the next are checked apart from the shared helper, through the newer class.
    EXPECT_EQ(result->AssocDistributorId, u"DIST-7"_s);
    EXPECT_TRUE(result->AuthorizedUse);
    ExpectCleanedUp(binary);

    // An operation that declares kxLoginResult17 takes the later version the
    // reply names.
    WireBytes older = ReplyHeader("Login23Response");
    // The same structure bytes under another operation name, again after a result of 1.
    older.I32(1);
    channel.ScriptedReply = LoginResult19Bytes(older);
    kxLoginInfo4 request4;
    std::unique_ptr<kxLoginResult17> result17;
    // Login23 declares the older result class, while the reply names kxLoginResult19. The pointer
    // must accept the derived object, and its fields must be read in the layout of the class named
    // on the wire.
    EXPECT_TRUE(Binary()->Login23(&request4, result17));
    ASSERT_TRUE(result17);
    EXPECT_EQ(result17->ClassName(), QLatin1StringView("kxLoginResult19"));
    ExpectLoginResult19Values(*result17);
}

TEST_F(AccountProxyTest, Login25InStrictOrderOnSoap)
{
    kxLoginInfo5 request;
    request.Username = u"ann"_s;
    std::unique_ptr<kxLoginResult19> result;
    // The recording service does not override Login25, so the refusing base answers with a fault.
    // That is expected: the request has been recorded by then, and its element names are what this
    // test looks at.
    try {
        Soap()->Login25(&request, result); // not served by the recording service
    } catch (const EROException &) {
    }
    EXPECT_EQ(LastRequest().Operation, u"Login25"_s);
    EXPECT_EQ(LastRequest().Values, QStringList{u"LoginRequest"_s});
    // On SOAP the fields keep the strict order, with Username second and ApplicationVersion
    // fourth. On the binary wire the same class puts the version second and the user name last.
    EXPECT_EQ(SoapChildren(channel.Requests.back(), u"LoginRequest"_s),
              (QStringList{u"ApplicationID"_s, u"Username"_s, u"Password"_s, u"ApplicationVersion"_s,
                           u"IPAddress"_s, u"HTTPReferrer"_s, u"InnerHTTPReferrer"_s}));
    // The pointer was null before the call, and the fault leaves it so.
    EXPECT_EQ(result, nullptr);
}

TEST_F(AccountProxyTest, SetCompanyWritesItsTwentyThreeParameters)
{
    channel.ScriptedReply = ReplyHeader("SetCompanyResponse").I32(1);
    // Nearly every argument has a value of its own, such as "555" for the phone and "556" for the
    // fax, so exchanged parameters would show in the bytes.
    EXPECT_TRUE(Binary()->SetCompany(u"S"_s, 1001, u"Name"_s, u"A1"_s, u"A2"_s, u"City"_s, u"OR"_s, u"97001"_s,
                                     u"US"_s, u"555"_s, u"556"_s, u"e@x"_s, u"notes"_s, true, u"2026-01-01"_s,
                                     u"korv"_s, u"Dana"_s, u"KEY"_s, 12.5, u"monthly"_s, u"RegCo"_s,
                                     u"reg@x"_s, u"TMP"_s));
    // A parameter travels in the order of the declaration and without its name. BillingRate is a
    // Double here, while the field of the same name in kxLoginResult19 is an eight-byte integer.
    const QByteArray expected = WireBytes()
        .Header(0, kClientBytes).Str("kxUserServices").Str("SetCompany")
        .Str("S").I32(1001)
        .Str("Name").Str("A1").Str("A2").Str("City").Str("OR").Str("97001").Str("US").Str("555").Str("556")
        .Str("e@x").Str("notes")
        .I32(1)                      // Active, a Boolean
        .Str("2026-01-01").Str("korv").Str("Dana").Str("KEY")
        .F64(12.5)                   // BillingRate, a Double
        .Str("monthly").Str("RegCo").Str("reg@x").Str("TMP");
    EXPECT_EQ(channel.Requests.back().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST_F(AccountProxyTest, AddCompanyNamesItsParametersAndReadsTwoValues)
{
    // Starts at -1, so that 77 can only come from the reply.
    qint32 companyId = -1;
    EXPECT_TRUE(Soap()->AddCompany(u"S"_s, u"Name"_s, u"A1"_s, u"A2"_s, u"City"_s, u"OR"_s, u"97001"_s, u"US"_s,
                                   u"555"_s, u"556"_s, u"e@x"_s, u"notes"_s, true, u"2026-01-01"_s, u"korv"_s,
                                   u"Dana"_s, u"KEY"_s, 12.5, u"monthly"_s, u"RegCo"_s, u"reg@x"_s, u"TMP"_s,
                                   companyId));
    EXPECT_EQ(companyId, 77);
    // The request names the 22 in-parameters in the order of the call. CompanyID is missing
    // because it is an out-parameter.
    EXPECT_EQ(LastRequest().Values,
              (QStringList{u"SessionID"_s, u"CompanyName"_s, u"Address1"_s, u"Address2"_s, u"City"_s,
                           u"Region"_s, u"PostalCode"_s, u"Country"_s, u"Phone"_s, u"Fax"_s, u"Email"_s,
                           u"Notes"_s, u"Active"_s, u"ExpireDate"_s, u"Application"_s, u"Contact"_s,
                           u"AppKey"_s, u"BillingRate"_s, u"BillingPeriod"_s, u"RegisteredCompany"_s,
                           u"RegisteredEmail"_s, u"TempAppKey"_s}));
    EXPECT_EQ(LastReply().Operation, u"AddCompanyResponse"_s);
    // The function result stands first under the name Result, followed by the out-parameter.
    EXPECT_EQ(LastReply().Values, (QStringList{u"Result"_s, u"CompanyID"_s}));
    EXPECT_EQ(service.Received,
              (QStringList{u"S"_s, u"Name"_s, u"1"_s, u"2026-01-01"_s, u"12.5"_s, u"TMP"_s}));
}

TEST_F(AccountProxyTest, SisterOperationsSpellTheirNamesApart)
{
    // One operation with the call to make and the element names expected in its request and its
    // reply. An empty reply list means that the operation returns neither a result nor an
    // out-parameter.
    struct Case {
        const char *operation;
        // Runs against the proxy it is handed. An ASSERT that fails inside leaves this function
        // alone, and the loop still compares the element names.
        std::function<void(IkxUserServices &)> call;
        QStringList request;
        QStringList reply;
    };
    // The order of the cases matters. The values the service received are compared as one list
    // after the loop, and the settings request is found as the second last one. A new case belongs
    // before SetWebsiteSettings, with its received values added at the same place in the list.
    const std::vector<Case> cases = {
        {"GetCompany4",
         [](IkxUserServices &s) {
             // GetCompany4 spells its parameters SessionID and CompanyID and returns a Boolean;
             // GetCompany5 spells them SessionId and CompanyId and returns nothing, so its reply
             // has no Result.
             std::unique_ptr<kxCompany4> company;
             EXPECT_TRUE(s.GetCompany4(u"S"_s, 5, company));
             ASSERT_TRUE(company);
             EXPECT_EQ(company->CompanyID, 5);
             EXPECT_EQ(company->ManufacturerID, 4);
         },
         {u"SessionID"_s, u"CompanyID"_s}, {u"Result"_s, u"Company"_s}},
        {"GetCompany5",
         [](IkxUserServices &s) {
             std::unique_ptr<kxCompany5> company;
             s.GetCompany5(u"S"_s, 6, company);
             ASSERT_TRUE(company);
             EXPECT_EQ(company->CompanyID, 6);
         },
         {u"SessionId"_s, u"CompanyId"_s}, {u"Company"_s}},
        {"SetCompany19",
         [](IkxUserServices &s) {
             kxCompany20 company;
             // Recorded by the service as "19", which shows that the structure arrived with its
             // field.
             company.CompanyId = 19;
             // Starts false, since the service answers true.
             bool valid = false;
             s.SetCompany19(u"S"_s, &company, valid);
             EXPECT_TRUE(valid);
         },
         {u"SessionId"_s, u"Company"_s}, {u"AddressValidVar"_s}},
        {"SetCompany20",
         [](IkxUserServices &s) {
             kxCompany21 company;
             // The twin of the previous case: the out-parameter is called AddressValid here and
             // AddressValidVar there.
             bool valid = false;
             s.SetCompany20(u"S"_s, &company, valid);
             EXPECT_TRUE(valid);
         },
         {u"SessionId"_s, u"Company"_s}, {u"AddressValid"_s}},
        {"GetCompanyWebLinks2",
         [](IkxUserServices &s) {
             std::unique_ptr<kxWebLinkArray> links;
             s.GetCompanyWebLinks2(u"S"_s, 8, links);
             ASSERT_TRUE(links);
             ASSERT_EQ(links->Count(), 1);
             EXPECT_EQ(links->GetItems(0)->LinkURL, u"https://example.org/"_s);
         },
         {u"SessionId"_s, u"CompanyId"_s}, {u"Weblinks"_s}},
        {"SetCompanyFitGuide4",
         [](IkxUserServices &s) {
             kxFitGuideOptions options;
             // The second true is SuppressVehiclesNoProducts. The two arrays are null, yet their
             // elements are still expected in the request.
             s.SetCompanyFitGuide4(u"S"_s, 1, true, true, nullptr, &options, nullptr);
         },
         {u"SessionId"_s, u"CompanyId"_s, u"FitGuide"_s, u"SuppressVehiclesNoProducts"_s, u"Manufacturers"_s,
          u"FitGuideOptions"_s, u"FitGuideAttributes"_s},
         {}},
        {"SetCompanyFitGuide5",
         [](IkxUserServices &s) {
             kxFitGuideOptions2 options;
             // In this version the flag moved into the options, so the request has one element
             // fewer and the value is set on the structure.
             options.SuppressVehiclesNoProducts = true;
             s.SetCompanyFitGuide5(u"S"_s, 1, true, nullptr, &options, nullptr);
         },
         {u"SessionId"_s, u"CompanyId"_s, u"FitGuide"_s, u"Manufacturers"_s, u"FitGuideOptions"_s,
          u"FitGuideAttributes"_s},
         {}},
        {"ReloginWebsiteUser",
         [](IkxUserServices &s) { EXPECT_TRUE(s.ReloginWebsiteUser(u"S"_s, u"{APP}"_s)); },
         {u"SessionId"_s, u"ApplicationId"_s}, {u"Result"_s}},
        {"ReLogin",
         [](IkxUserServices &s) { EXPECT_TRUE(s.ReLogin(u"S"_s, u"ann"_s, u"pw"_s)); },
         {u"SessionId"_s, u"Username"_s, u"Password"_s}, {u"Result"_s}},
        {"Logoff",
         [](IkxUserServices &s) { EXPECT_TRUE(s.Logoff(u"S"_s)); },
         {u"SessionID"_s}, {u"Result"_s}},
        {"Login",
         [](IkxUserServices &s) {
             // Each variable starts as the opposite of what the service answers, and the session
             // starts with a stale text, so an out-parameter that is not read back fails the
             // check.
             QString session = u"stale"_s;
             bool admin = false, select = true, edit = false, local = true, synch = false;
             EXPECT_TRUE(s.Login(u"ann"_s, u"pw"_s, session, admin, select, edit, local, synch));
             EXPECT_EQ(session, u"{5E55104E-0000-4000-8000-000000000001}"_s);
             EXPECT_TRUE(admin && edit && synch);
             EXPECT_FALSE(select || local);
         },
         {u"Username"_s, u"Password"_s},
         {u"Result"_s, u"SessionID"_s, u"CanAdmin"_s, u"CanSelect"_s, u"CanEdit"_s, u"CanLocal"_s,
          u"CanSynch"_s}},
        {"SetUser",
         [](IkxUserServices &s) {
             // The service records the two ids, 21 and 1001; the remaining parameters are covered
             // by their element names.
             EXPECT_TRUE(s.SetUser(u"S"_s, 21, 1001, u"ann"_s, u"pw"_s, true, true, true, true, true, false));
         },
         {u"SessionID"_s, u"UserID"_s, u"CompanyID"_s, u"Username"_s, u"Password"_s, u"CanAdmin"_s,
          u"CanSelect"_s, u"CanEdit"_s, u"CanLocal"_s, u"Active"_s, u"Deleted"_s},
         {u"Result"_s}},
        {"SetWebsiteSettings",
         [](IkxUserServices &s) {
             kxWebsiteSettings14 settings;
             // The field name is misspelled in the contract and has to stay so, because it is the
             // element name on the wire.
             settings.SeperatedGuide = true;
             s.SetWebsiteSettings(u"S"_s, 1, &settings);
         },
         {u"SessionId"_s, u"CompanyId"_s, u"Settings"_s}, {}},
        {"GetPressRelease",
         [](IkxUserServices &s) {
             std::unique_ptr<kxPressRelease> release;
             // The id is text here and is returned unchanged, so a conversion to a number on the
             // way would show.
             s.GetPressRelease(u"S"_s, u"PR-0042"_s, release);
             ASSERT_TRUE(release);
             EXPECT_EQ(release->PressReleaseId, u"PR-0042"_s);
         },
         {u"SessionId"_s, u"PressReleaseId"_s}, {u"PressRelease"_s}},
    };
    for (const Case &c : cases) {
        // Adds the operation name to a failure message; without it the shared checks below would
        // not tell which case failed.
        SCOPED_TRACE(c.operation);
        // The proxy is new for each case, but the SOAP message is the same one throughout. The
        // cleanup check at the end of the loop therefore also guards the next case.
        c.call(*Soap());
        EXPECT_EQ(LastRequest().Operation, QString::fromLatin1(c.operation));
        EXPECT_EQ(LastRequest().Values, c.request);
        // The server names its reply after the operation with Response appended.
        EXPECT_EQ(LastReply().Operation, QString::fromLatin1(c.operation) + u"Response"_s);
        EXPECT_EQ(LastReply().Values, c.reply);
        ExpectCleanedUp(soap);
    }
    // What the server read, in call order.
    EXPECT_EQ(service.Received,
              (QStringList{u"S"_s, u"5"_s, u"S"_s, u"6"_s, u"19"_s, u"1"_s, u"1"_s, u"S"_s, u"{APP}"_s,
                           u"S"_s, u"ann"_s, u"pw"_s, u"S"_s, u"ann"_s, u"pw"_s, u"21"_s, u"1001"_s,
                           u"kxWebsiteSettings14"_s}));

    // The settings structure carries the fields of version 14 in their
    // strict order, the misspelled one as it is.
    const QStringList fields = SoapChildren(channel.Requests[channel.Requests.size() - 2], u"Settings"_s);
    // Stops the test when the count is wrong, because the checks below index into the list.
    ASSERT_EQ(fields.size(), 33);
    EXPECT_EQ(fields.first(), u"CompanyId"_s);
    // The index counts from zero, so this is the 28th of the 33 fields.
    EXPECT_EQ(fields[27], u"SeperatedGuide"_s);
    EXPECT_EQ(fields.last(), u"ShowProductFeatureValues"_s);
}

TEST_F(AccountProxyTest, FaultsArriveAsTheContractsExceptions)
{
    // The class name is in lower case on the wire and still has to raise LoginException.
    channel.ScriptedReply = WireBytes().Header(1, kClientBytes).Str("loginexception").Str("Account locked");
    kxLoginInfo5 request;
    // Starts with an object, so the null check after the fault shows that the proxy emptied it
    // before the call failed.
    auto result = std::make_unique<kxLoginResult19>();
    try {
        Binary()->Login25(&request, result);
        FAIL() << "no fault";
    } catch (const LoginException &e) {
        EXPECT_EQ(e.Message(), u"An exception was raised on the server: Account locked"_s);
    }
    EXPECT_EQ(result, nullptr);
    ExpectCleanedUp(binary);

    // The bulk e-mail fault carries its errors after the message.
    channel.ScriptedReply = WireBytes()
        .Header(1, kClientBytes).Str("KXBULKEMAILEXCEPTION").Str("2 of 3 failed")
        .U8(1).I32(2)
        .Struct("kxEmailException").Str("a@x").I32(550).Str("ESMTP").I32(0).Str("mailbox unknown")
        .Struct("kxEmailException").Str("b@x").I32(552).Str("ESMTP").I32(7).Str("mailbox full");
    try {
        // The null array is sent as none, a single zero byte after the session id, which the last
        // check of this test compares.
        Binary()->SendEmails(u"S"_s, nullptr);
        FAIL() << "no fault";
    } catch (const kxBulkEmailException &e) {
        EXPECT_EQ(e.Message(), u"An exception was raised on the server: 2 of 3 failed"_s);
        // The caught exception is const, and its errors are read through a copy. This also shows
        // that the copy constructor takes the errors along.
        kxBulkEmailException copy(e);
        ASSERT_EQ(copy.GetErrors()->Count(), 2);
        // The second item is checked because it is read correctly only if the first one took
        // exactly its own bytes.
        kxEmailException *second = copy.GetErrors()->GetItems(1);
        EXPECT_EQ(second->EmailAddress, u"b@x"_s);
        EXPECT_EQ(second->ErrorCode, 552);
        EXPECT_EQ(second->ExceptionClass, u"ESMTP"_s);
        // The first item has 0 here and the second 7, so the value must come from the right item.
        EXPECT_EQ(second->HelpContext, 7);
        EXPECT_EQ(second->Message, u"mailbox full"_s);
    }
    // The request said SendEmails with a none array.
    EXPECT_TRUE(channel.Requests.back().endsWith(WireBytes().Str("SendEmails").Str("S").None().Bytes()));
}

TEST(BulkEmailException, OwnsAndCopiesItsErrors)
{
    kxBulkEmailException source(u"failed"_s);
    for (const char *address : {"a@x", "b@x"}) {
        auto error = std::make_unique<kxEmailException>();
        error->EmailAddress = QString::fromLatin1(address);
        // The array takes over the object, so the local pointer is empty afterwards and the next
        // round needs a new one.
        source.GetErrors()->Add(std::move(error));
    }
    kxBulkEmailException target(u"other"_s);
    // The text "other" is replaced, and each error is copied into an object of its own. The
    // pointer comparison below shows that the two arrays do not share their items, so either
    // exception can be destroyed first.
    target.AssignFrom(&source);
    EXPECT_EQ(target.Message(), u"failed"_s);
    ASSERT_EQ(target.GetErrors()->Count(), 2);
    EXPECT_EQ(target.GetErrors()->GetItems(1)->EmailAddress, u"b@x"_s);
    EXPECT_NE(target.GetErrors()->GetItems(1), source.GetErrors()->GetItems(1));

    // From one without errors: the errors go; from a plain fault: the message only.
    kxBulkEmailException empty(u"none"_s);
    // The source has the same class but no errors, so the target's two are removed.
    target.AssignFrom(&empty);
    EXPECT_EQ(target.GetErrors()->Count(), 0);
    // Fills the errors again, so that the next assignment has something it could wrongly remove.
    target.AssignFrom(&source);
    EROException plain(u"plain"_s);
    // The source is a plain EROException and has no errors to offer, so the text changes and the
    // two errors stay.
    target.AssignFrom(&plain);
    EXPECT_EQ(target.Message(), u"plain"_s);
    EXPECT_EQ(target.GetErrors()->Count(), 2);

    // Written: a marker first in strict order; an exception never given
    // errors writes an empty array.
    kxBulkEmailException fresh(u"fresh"_s);
    // The errors of this exception were never asked for before it is written, so writing must cope
    // with an array that has not been used yet.
    test::RecordingSerializer strict(true);
    fresh.WriteTo(strict);
    EXPECT_EQ(strict.Log, (QStringList{u"marker kxBulkEmailException"_s,
                                       u"Array Errors kxEmailExceptionArray {"_s, u"}"_s}));
    test::RecordingSerializer plainOrder(false);
    fresh.WriteTo(plainOrder);
    // The same entry without the marker: outside strict order the exception does not announce its
    // class.
    EXPECT_EQ(plainOrder.Log, (QStringList{u"Array Errors kxEmailExceptionArray {"_s, u"}"_s}));
}

TEST(AccountRegistration, ClassesExceptionsAndProxiesAreKnownByName)
{
    // Names are looked up in capitals and in lower case further down, so the registry must ignore
    // case for classes and exceptions alike.
    EXPECT_EQ(FindROClass("KXLOGINRESULT19"), &kxLoginResult19::ClassInfo);
    EXPECT_EQ(FindROClass("kxCompanyBrowse"), &kxCompanyBrowse::ClassInfo);
    EXPECT_EQ(FindROClass("kxFitGuideProductAttributeArray"), &kxFitGuideProductAttributeArray::ClassInfo);
    // The one array whose name differs from its item's in case.
    kxHyperlinkArray links;
    // The array is written with a small l and its item with a capital L, so the item class cannot
    // be derived by cutting "Array" off the name.
    EXPECT_EQ(links.GetItemClass(), &kxHyperLink::ClassInfo);
    EXPECT_EQ(links.GetItemSize(), 4);

    EXPECT_EQ(FindExceptionClass("loginexception"), &LoginException::ClassInfo);
    EXPECT_EQ(FindExceptionClass("kxBulkEmailException"), &kxBulkEmailException::ClassInfo);

    TROBinMessage message;
    test::TRecordingChannel channel;
    // The id is given in lower case, and the second one comes from the contract's constant.
    TROProxyFactory users = FindProxyClass(u"{2cf7ae06-8f5e-4960-9513-b56d7e835de0}"_s);
    TROProxyFactory data = FindProxyClass(QString::fromLatin1(IID_IkxUserDAServices));
    // Both factories are called next, and calling a null one would end the test run.
    ASSERT_TRUE(users && data);
    EXPECT_EQ(users(message, channel)->GetInterfaceName(), u"kxUserServices"_s);
    EXPECT_EQ(data(message, channel)->GetInterfaceName(), u"kxUserDAServices"_s);

    // A second start and one end leave everything registered.
    kxUsers_Intf_Initialize();
    kxUsers_Intf_Finalize();
    EXPECT_EQ(FindROClass("kxUser6Array"), &kxUser6Array::ClassInfo);
    EXPECT_EQ(FindExceptionClass("LoginException"), &LoginException::ClassInfo);
}
