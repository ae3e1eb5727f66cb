// The test account service through the account proxy, on the channels and
// messages korv takes for a server location: in this process, behind the
// HTTP host (binary and SOAP) and as a server library.

#include "AccountService.h"
#include "AccountsTestSupport.h"
#include "HTTPServiceHost.h"
#include "ServerSettings.h"
#include "kxUsers_Intf.h"

#include "qelROFuncs.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
using testsvc::TSessionFault;

namespace {

// The suite's parameter: SetUp turns it into a channel and a message, and the test bodies then run
// unchanged on whatever was chosen. A new value needs a case in Name, a case in SetUp and an entry
// in INSTANTIATE_TEST_SUITE_P; without the last it compiles but is not run.
enum class Route { MemoryBinary, MemorySOAP, HTTPBinary, HTTPSOAP, Library };

const char *Name(Route route);

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Route. It makes failure messages show the route by name.
void PrintTo(Route route, std::ostream *out)
{
    *out << Name(route);
}

const char *Name(Route route)
{
    // These strings also become the suffixes of the test names, so they must be unique and hold
    // only letters, digits and underscores. With no default label, a compiler that checks enum
    // switches can point out a forgotten value.
    switch (route) {
    case Route::MemoryBinary: return "InProcessBinary";
    case Route::MemorySOAP: return "InProcessSOAP";
    case Route::HTTPBinary: return "HTTPBinary";
    case Route::HTTPSOAP: return "HTTPSOAP";
    case Route::Library: return "Library";
    }
    // Reached only by a value outside the enumerators; GoogleTest does not accept an empty suffix.
    return "";
}

const QString kUser = QString::fromUtf16(testsvc::SampleUserName);
const QString kPassword = QString::fromUtf16(testsvc::SamplePassword);

// GoogleTest builds a new fixture for each test and route, so a server started here is not carried
// over to the next test. Tests talk to the service through Service(), Login() and GetCompany(),
// and change its state from behind through DropSession() and SetSessionFault().
class AccountServiceTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override
    {
        switch (GetParam()) {
        case Route::MemoryBinary:
        case Route::MemorySOAP:
            StartServer();
            // The channel is a member and outlives no server: it gets the one just built, before
            // the first call goes out.
            m_memory.Server = m_server.get();
            m_channel = &m_memory;
            // In this process the location serves only to pick the message format by its ending;
            // calls travel through m_memory, not through a channel looked up for that location.
            m_message = &GetRemoteMessage(GetParam() == Route::MemoryBinary ? u"http://in-process/kxt/BIN"_s
                                                                            : u"http://in-process/kxt/SOAP"_s);
            break;
        case Route::HTTPBinary:
        case Route::HTTPSOAP: {
            StartServer();
            // The host takes the server by reference, so StartServer() has to come first.
            m_host = std::make_unique<testsvc::THTTPServiceHost>(*m_server);
            m_host->Start();
            // Built from the running host's base URL and used for both lookups below, so that
            // channel and message agree on the format.
            const QString location = m_host->BaseURL()
                + (GetParam() == Route::HTTPBinary ? u"/kxt/carguides/KXHarbor25.dll/BIN"_s
                                                   : u"/kxt/carguides/KXHarbor25.dll/SOAP"_s);
            m_channel = &GetRemoteChannel(location);
            m_message = &GetRemoteMessage(location);
            break;
        }
        // No StartServer() here: m_server and m_service stay null, and the null m_service is what
        // sends the hooks to the library's exported functions.
        case Route::Library: {
            const QString location = QStringLiteral(ACCOUNTS_SERVER_DLL);
            m_channel = &GetRemoteChannel(location);
            m_message = &GetRemoteMessage(location);
            break;
        }
        }
    }

    void TearDown() override
    {
        // The channels first: the host waits for their open connections.
        FreeRemoteObjects();
        // Only the two HTTP routes have a host.
        if (m_host)
            m_host->Stop();
    }

    void StartServer()
    {
        m_server = std::make_unique<TROServer>();
        testsvc::ConfigureServerEnvelope(*m_server);
        // Not owned. Once set, it also tells the hooks that the service can be reached directly.
        m_service = &testsvc::RegisterAccountService(*m_server);
    }

    // Each call makes a new proxy over the same message and channel, so a handler set on m_channel
    // applies to later calls too. The temporary proxy lives until the end of the calling
    // expression.
    std::unique_ptr<IkxUserServices> Service() { return CokxUserServices::Create(*m_message, *m_channel); }

    // Null means the server refused the login by answering false; a fault leaves as an exception
    // instead.
    std::unique_ptr<kxLoginResult19> Login(const QString &user = kUser, const QString &password = kPassword)
    {
        kxLoginInfo5 request;
        request.ApplicationID = u"{6F1C2B7A-3D4E-4F50-9A61-B2C3D4E5F607}"_s;
        request.Username = user;
        request.Password = password;
        request.ApplicationVersion = u"2.0.0 (Build 0)"_s;
        std::unique_ptr<kxLoginResult19> result;
        if (!Service()->Login25(&request, result)) {
            // A refusal must not leave a result object behind. EXPECT is needed because ASSERT
            // returns without a value and would not compile in this function.
            EXPECT_EQ(result, nullptr);
        }
        return result;
    }

    // Faults pass through to the caller, which is why the tests can wrap this helper in
    // EXPECT_THROW.
    std::unique_ptr<kxCompany23> GetCompany(const QString &session, qint32 company = testsvc::SampleCompanyId)
    {
        std::unique_ptr<kxCompany23> record;
        Service()->GetCompany23(session, company, record);
        return record;
    }

    // The hooks of the service: directly in this process, through the
    // loaded library for the library channel.
    void DropSession(const QString &session)
    {
        if (m_service) {
            m_service->Accounts().DropSession(session);
            return;
        }
        const auto hook = LibraryHook<int (*)(const char *)>("AccountsTestDropSession");
        ASSERT_NE(hook, nullptr);
        // The UTF-8 copy is a temporary that lasts until the call returns, so the pointer is valid
        // only during the call. The hook answers 0 for success.
        ASSERT_EQ(hook(session.toUtf8().constData()), 0);
    }
    void SetSessionFault(TSessionFault fault)
    {
        if (m_service) {
            m_service->Accounts().SetSessionFault(fault);
            return;
        }
        const auto hook = LibraryHook<int (*)(int)>("AccountsTestSetSessionFault");
        ASSERT_NE(hook, nullptr);
        // The fault crosses the C interface as a number: 1 for InvalidSession, 0 for any other
        // value, such as SessionNotFound.
        ASSERT_EQ(hook(fault == TSessionFault::InvalidSession ? 1 : 0), 0);
    }
    template <typename F>
    F LibraryHook(const char *name)
    {
        // RTLD_NOLOAD returns a handle only if the library is already loaded, so the hook reaches
        // the copy that serves the requests. On the library route a request must therefore have
        // gone out before a hook is used.
        void *library = dlopen(ACCOUNTS_SERVER_DLL, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr) << "the library channel has not loaded the server library";
        void *hook = library ? dlsym(library, name) : nullptr;
        // Gives back only the reference taken by dlopen above; the channel's own load keeps the
        // function's address valid.
        if (library)
            dlclose(library);
        // Nothing checks F against the exported function, so the caller must spell the signature
        // exactly. A missing library or symbol comes back as null.
        return reinterpret_cast<F>(hook);
    }

    // Declared before the host and the memory channel, hence destroyed after both, which refer to
    // it.
    std::unique_ptr<TROServer> m_server;
    testsvc::TAccountService *m_service = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
    TRecordingChannel m_memory;
    TROTransportChannel *m_channel = nullptr;
    TROMessage *m_message = nullptr;
};

} // namespace

TEST_P(AccountServiceTest, LoginAnswersTheSessionAndTheShopsPermissions)
{
    // Five seconds of slack keep the strict comparison at the end from failing over rounding of
    // the time.
    const double before = ToDateTime(QDateTime::currentDateTime().addSecs(-5));
    std::unique_ptr<kxLoginResult19> result = Login();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ClassName(), QLatin1StringView("kxLoginResult19"));
    // Text that is no UUID parses to the null UUID. Braces are optional for the parser, so they
    // get a check of their own.
    const QUuid session = QUuid::fromString(result->SessionId);
    EXPECT_FALSE(session.isNull()) << result->SessionId.toStdString();
    EXPECT_TRUE(result->SessionId.startsWith(u'{'));

    // Expected values come from a separate sample object, which works for the library route too,
    // where the server's own accounts are out of reach.
    const testsvc::TSampleCompany company = testsvc::TSampleAccounts().Company();
    EXPECT_TRUE(result->CanAdmin);
    EXPECT_TRUE(result->CanEdit);
    EXPECT_TRUE(result->CanLocal);
    EXPECT_EQ(result->CompanyId, testsvc::SampleCompanyId);
    EXPECT_EQ(result->ForumAuthorId, testsvc::SampleForumAuthorId);
    EXPECT_EQ(result->VrennLevel, company.VrennLevel);
    EXPECT_EQ(result->HomepagePath, company.HomepagePath);
    EXPECT_EQ(result->LastNPDSubmission, company.LastNPDSubmission);
    kxStructureDates3 *dates = result->GetStructureDates();
    EXPECT_EQ(dates->Attributes, company.AttributesDate);
    EXPECT_EQ(dates->Documents, company.DocumentsDate);
    EXPECT_EQ(dates->Products, company.ProductsDate);
    EXPECT_EQ(dates->CommonInstalls, company.CommonInstallsDate);
    EXPECT_EQ(dates->HorizontalStructure, company.HorizontalStructureDate);
    EXPECT_TRUE(result->GetSchedulingInfo()->SchedulingEnabled);
    ASSERT_EQ(result->GetServices()->Count(), 1);
    EXPECT_EQ(result->GetServices()->GetItems(0)->AppServiceName, u"Scheduling"_s);
    EXPECT_EQ(result->GetVehicleSubscriptionInfo()->GetSubscribedVehicleIds()->Count(), 3);
    EXPECT_GT(result->LoginDateTime, before);

    // Each login opens a session of its own.
    std::unique_ptr<kxLoginResult19> second = Login();
    ASSERT_TRUE(second);
    EXPECT_NE(second->SessionId, result->SessionId);
}

TEST_P(AccountServiceTest, RefusedLoginsAnswerFalse)
{
    // Each refusal has to arrive as a null result; an exception would escape and fail the test.
    EXPECT_EQ(Login(kUser, kPassword + u"x"_s), nullptr);
    EXPECT_EQ(Login(kUser, QString()), nullptr);
    EXPECT_EQ(Login(u"nobody"_s, kPassword), nullptr);
    // Passwords count their case; user names do not.
    EXPECT_EQ(Login(kUser, kPassword.toUpper()), nullptr);
    EXPECT_NE(Login(kUser.toUpper(), kPassword), nullptr);
}

TEST_P(AccountServiceTest, DisabledAccountFaultsWithLoginException)
{
    try {
        Login(QString::fromUtf16(testsvc::DisabledUserName), QString::fromUtf16(testsvc::DisabledPassword));
        // Without this line a login that raised nothing would let the test pass.
        FAIL() << "no fault";
    } catch (const LoginException &e) {
        EXPECT_EQ(e.Message(),
                  u"An exception was raised on the server: The account of user former.installer is disabled"_s);
    }
    // A wrong password reveals nothing about the account.
    EXPECT_EQ(Login(QString::fromUtf16(testsvc::DisabledUserName), u"guess"_s), nullptr);
}

TEST_P(AccountServiceTest, DroppedSessionFaultsUntilReLogin)
{
    std::unique_ptr<kxLoginResult19> login = Login();
    ASSERT_TRUE(login);
    const QString session = login->SessionId;
    std::unique_ptr<kxCompany23> company = GetCompany(session);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->CompanyName, u"Harbor Sound & Security"_s);
    ASSERT_EQ(company->GetUsers()->Count(), 4);
    for (int i = 0; i < company->GetUsers()->Count(); ++i)
        EXPECT_EQ(company->GetUsers()->GetItems(i)->Password, QString()); // never sent back
    // The session is valid here, so the fault comes from asking for another company.
    EXPECT_THROW(GetCompany(session, testsvc::SampleCompanyId + 1), kxInsufficientPrivileges);

    DropSession(session);
    try {
        GetCompany(session);
        FAIL() << "no fault";
    } catch (const EROSessionNotFound &e) {
        EXPECT_TRUE(e.Message().startsWith(u"An exception was raised on the server: Session "_s));
    }
    EXPECT_FALSE(Service()->ReLogin(session, kUser, u"wrong"_s));
    // The refused renewal must leave the session closed.
    EXPECT_THROW(GetCompany(session), EROSessionNotFound);
    // Renewal reopens the same identifier, so the old session string works again below.
    EXPECT_TRUE(Service()->ReLogin(session, kUser, kPassword));
    ASSERT_TRUE(GetCompany(session));
    EXPECT_TRUE(Service()->VerifySessionExists(session));
}

TEST_P(AccountServiceTest, UnknownSessionFaultsInTheChosenForm)
{
    // Well formed but never issued, unlike the text at the end of the test, which is no UUID at
    // all.
    const QString unknown = QUuid::createUuid().toString(QUuid::WithBraces);
    ASSERT_TRUE(Login()); // the library serves its first request here
    SetSessionFault(TSessionFault::InvalidSession);
    try {
        GetCompany(unknown);
        FAIL() << "no fault";
    } catch (const kxInvalidSession &e) {
        EXPECT_TRUE(e.Message().toUpper().contains(u"SESSION IS INVALID"_s)) << e.Message().toStdString();
    }
    // A session this server never handed out cannot be renewed.
    EXPECT_FALSE(Service()->ReLogin(unknown, kUser, kPassword));
    SetSessionFault(TSessionFault::SessionNotFound);
    EXPECT_THROW(GetCompany(u"not a session"_s), EROSessionNotFound);
}

TEST_P(AccountServiceTest, LogoffEndsTheSession)
{
    std::unique_ptr<kxLoginResult19> login = Login();
    ASSERT_TRUE(login);
    const QString session = login->SessionId;
    EXPECT_TRUE(Service()->Logoff(session));
    EXPECT_FALSE(Service()->VerifySessionExists(session));
    EXPECT_THROW(GetCompany(session), EROSessionNotFound);
    // A second log-off answers false rather than raising a fault.
    EXPECT_FALSE(Service()->Logoff(session));
}

TEST_P(AccountServiceTest, FailedCallIsSentAgainAfterReLoginInTheFailureHandler)
{
    // What the session manager does: on a session fault, renew the session
    // on the same message and channel, then let the channel send the failed
    // request once more.
    std::unique_ptr<kxLoginResult19> login = Login();
    ASSERT_TRUE(login);
    const QString session = login->SessionId;
    DropSession(session);
    int failures = 0;
    m_channel->OnFailure = [&](TROTransportChannel &, const std::exception &error, bool &retry) {
        ++failures;
        // Other errors leave retry as it came.
        if (!dynamic_cast<const EROSessionNotFound *>(&error))
            return;
        // The failed request carries the old session identifier, so sending it again can succeed
        // only because ReLogin revives that same identifier.
        Service()->ReLogin(session, kUser, kPassword);
        retry = true;
    };
    std::unique_ptr<kxCompany23> company = GetCompany(session);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->CompanyId, testsvc::SampleCompanyId);
    // One failure means that neither the ReLogin nor the second sending failed.
    EXPECT_EQ(failures, 1);
    // The handler refers to locals of this test, so it must be gone before they are.
    m_channel->OnFailure = nullptr;
}

// The empty prefix gives names such as AccountServiceTest.LogoffEndsTheSession/HTTPSOAP.
INSTANTIATE_TEST_SUITE_P(, AccountServiceTest,
                         ::testing::Values(Route::MemoryBinary, Route::MemorySOAP, Route::HTTPBinary,
                                           Route::HTTPSOAP, Route::Library),
                         [](const auto &info) { return std::string(Name(info.param)); });

// Sessions left unused close, and later are forgotten, so that logins
// without log-offs do not pile up.
TEST(SampleAccountsTest, IdleSessionsCloseThenAreForgotten)
{
    testsvc::TSampleAccounts accounts;
    testsvc::TSampleAccounts::Clock::time_point now{};
    // The clock reads the local variable by reference, so adding to it moves the accounts' time
    // without waiting.
    accounts.SetClock([&] { return now; });
    // Unused for 60 minutes a session closes; after 24 hours it is forgotten.
    accounts.SetSessionLimits({std::chrono::minutes(60), std::chrono::hours(24)});
    const testsvc::TSampleUser *user = accounts.FindUser(QString::fromUtf16(testsvc::SampleUserName));
    ASSERT_NE(user, nullptr);
    const QString password = QString::fromUtf16(testsvc::SamplePassword);
    const QString used = accounts.OpenSession(*user, password);
    QStringList idle;
    for (int i = 0; i < 1000; ++i)
        idle << accounts.OpenSession(*user, password);
    EXPECT_EQ(accounts.OpenSessionCount(), 1001);

    now += std::chrono::minutes(40);
    // Checking counts as use. After the next step this session has been idle for 40 minutes, under
    // the limit of 60, and the others for 80.
    accounts.CheckSession(used);
    now += std::chrono::minutes(40);
    EXPECT_TRUE(accounts.IsOpen(used)) << "used 40 minutes ago";
    EXPECT_FALSE(accounts.IsOpen(idle.front())) << "unused for 80 minutes";
    EXPECT_EQ(accounts.OpenSessionCount(), 1);
    EXPECT_THROW(accounts.CheckSession(idle.front()), EROSessionNotFound);
    // An idle session is renewed as after a server restart.
    EXPECT_TRUE(accounts.RenewSession(idle.front(), user->Username, password));
    EXPECT_TRUE(accounts.IsOpen(idle.front()));

    // Even the session renewed at minute 80 is now 25 hours old, past the 24 hour limit, so none
    // is kept.
    now += std::chrono::hours(25);
    EXPECT_EQ(accounts.KeptSessionCount(), 0);
    // The user name and password are right, so the refusal is due to the forgotten session.
    EXPECT_FALSE(accounts.RenewSession(idle.back(), user->Username, password)) << "forgotten";
}
