// The session manager against the test account service: as a server library
// (".dll" location) and behind the HTTP host (binary and SOAP locations),
// reached through the process-wide channel and message of the location as
// every service call reaches it.

#include "kxSessionManager.h"

#include "AccountService.h"
#include "HTTPServiceHost.h"
#include "HTTPServicePeer.h"
#include "MachineSettings.h"
#include "RODLLEntry.h"
#include "ROExceptions.h"
#include "ROServer.h"
#include "ServerSettings.h"
#include "ServerLibraryControl.h"
#include "SessionPeerService.h"
#include "kxApplicationContext.h"
#include "kxServiceCall.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "uServiceLocation.h"

#include <gtest/gtest.h>


#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

using namespace korv;
using namespace korv::test;

namespace {

enum class PeerKind { Library, HTTPBinary, HTTPSOAP };
enum class FaultForm { SessionNotFound, InvalidSession };

void PrintTo(PeerKind kind, std::ostream *out)
{
    switch (kind) {
    case PeerKind::Library: *out << "Library"; break;
    case PeerKind::HTTPBinary: *out << "HTTPBinary"; break;
    case PeerKind::HTTPSOAP: *out << "HTTPSOAP"; break;
    }
}

void PrintTo(FaultForm form, std::ostream *out)
{
    *out << (form == FaultForm::SessionNotFound ? "SessionNotFound" : "InvalidSession");
}

const QString kUser = QString::fromUtf16(testsvc::SampleUserName);
const QString kPassword = QString::fromUtf16(testsvc::SamplePassword);

// Where the peer service runs and how its commands reach it.
class Peer {
public:
    virtual ~Peer() = default;
    virtual QString Location() const = 0;
    virtual QString Control(const QString &command) = 0;

    // The operations served since the last "clear", without client ids.
    QStringList Ops()
    {
        QStringList ops;
        for (const QString &line : Control(QStringLiteral("ops")).split(u'\n', Qt::SkipEmptyParts))
            ops.append(line.section(u' ', 0, 0));
        return ops;
    }
    // The client id the last request carried.
    QUuid LastClientID()
    {
        const QStringList lines = Control(QStringLiteral("ops")).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QUuid() : QUuid::fromString(lines.last().section(u' ', 1));
    }
    void Clear() { Control(QStringLiteral("clear")); }
};

// The server library, loaded here as well to reach its copy of the service.
class LibraryPeer : public Peer {
public:
    QString Location() const override { return QStringLiteral(SESSION_PEER_DLL); }
    QString Control(const QString &command) override { return m_control(command); }

private:
    ServerLibraryControl m_control{SESSION_PEER_DLL, "SessionPeerControl"};
};

// The HTTP host on 127.0.0.1 in this process.
class HTTPPeer : public Peer {
public:
    explicit HTTPPeer(const QString &path) : m_host(m_server), m_path(path)
    {
        testsvc::ConfigureServerEnvelope(m_server);
        RegisterSessionPeerService(m_server);
        m_host.Start();
    }
    // The cached HTTP channel holds its connection open; the host would wait
    // for it when it stops.
    ~HTTPPeer() override { FreeRemoteObjects(); }
    QString Location() const override { return m_host.BaseURL() + m_path; }
    QString Control(const QString &command) override { return SessionPeerService().Control(command); }

private:
    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
    QString m_path;
};

std::unique_ptr<Peer> StartPeer(PeerKind kind)
{
    switch (kind) {
    case PeerKind::Library: return std::make_unique<LibraryPeer>();
    case PeerKind::HTTPBinary: return std::make_unique<HTTPPeer>(QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN"));
    case PeerKind::HTTPSOAP: return std::make_unique<HTTPPeer>(QStringLiteral("/kxt/carguides/KXHarbor25.dll/SOAP"));
    }
    return nullptr;
}

// One session-checked call, made as every service call is made.
QString CompanyName(TkxSessionManager &manager)
{
    const TkxServiceCall<CokxUserServices> call(manager);
    std::unique_ptr<kxCompany23> company;
    call->GetCompany23(call.SessionId(), testsvc::SampleCompanyId, company);
    return company ? company->CompanyName : QString();
}

// The message of the error raised by f; "" when none.
template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

class SessionTestBase {
protected:
    void Start(PeerKind kind)
    {
        kxUsers_Intf_Initialize();
        FreeRemoteObjects(); // the library peer's test leaves the binary message's client id
        m_peer = StartPeer(kind);
        // The peer's service outlives a test in this process: forget the
        // previous test's modes and what its manager sent on the way out.
        m_peer->Control(QStringLiteral("reset"));
        m_manager.SetLocation(m_peer->Location());
    }
    void LogIn()
    {
        ASSERT_TRUE(m_manager.Login(GetApplicationId(), kUser, kPassword));
        m_peer->Clear();
    }
    TROMessage &Message() { return GetRemoteMessage(m_manager.Location()); }

    std::unique_ptr<Peer> m_peer;
    TkxSessionManager m_manager;
};

class SessionManagerTest : public SessionTestBase, public ::testing::TestWithParam<PeerKind> {
protected:
    void SetUp() override { Start(GetParam()); }
};

TEST_P(SessionManagerTest, LoginSetsClientIdAndPermissions)
{
    EXPECT_TRUE(m_manager.Login(GetApplicationId(), kUser, kPassword));

    EXPECT_EQ(m_peer->Control(QStringLiteral("request")),
              QStringList({kUser, kPassword, GetApplicationId(), GetFileVersionText(GetAppFileName()), QString(),
                           QString(), QString()})
                  .join(u'|'));
    EXPECT_TRUE(m_manager.LoggedIn());
    EXPECT_EQ(m_manager.UserName(), kUser);
    EXPECT_EQ(m_manager.Password(), kPassword);
    EXPECT_EQ(m_manager.ApplicationId(), GetApplicationId());

    const kxLoginResult19 &result = *m_manager.LoginResult();
    const QUuid session = QUuid::fromString(result.SessionId);
    ASSERT_FALSE(session.isNull()) << result.SessionId.toStdString();
    EXPECT_TRUE(result.CanAdmin && result.CanSelect && result.CanEdit && result.CanLocal && result.CanSynch
                && result.CanCall && result.CanTask);
    EXPECT_FALSE(result.CanWebAdmin);
    EXPECT_EQ(result.CompanyId, testsvc::SampleCompanyId);
    EXPECT_EQ(Message().ClientID(), session);

    // Every later request carries the session as its client id.
    m_peer->Clear();
    EXPECT_EQ(CompanyName(m_manager), QStringLiteral("Harbor Sound & Security"));
    EXPECT_EQ(m_peer->LastClientID(), session);
}

TEST_P(SessionManagerTest, RefusedLoginRaisesAndChangesNothing)
{
    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;
    const QUuid clientId = Message().ClientID();

    // The name goes out and comes back exactly as typed.
    const QString typed = QStringLiteral(" ") + kUser + QStringLiteral(" ");
    EXPECT_EQ(ErrorOf([&] { m_manager.Login(GetApplicationId(), typed, kPassword); }),
              QStringLiteral("Invalid login for user ") + typed);
    EXPECT_TRUE(m_peer->Control(QStringLiteral("request")).startsWith(typed + u'|'));
    EXPECT_EQ(ErrorOf([&] { m_manager.Login(GetApplicationId(), kUser, QStringLiteral("wrong")); }),
              QStringLiteral("Invalid login for user ") + kUser);

    // A fault of the login reaches the caller as the server's exception.
    EXPECT_THROW(m_manager.Login(GetApplicationId(), QString::fromUtf16(testsvc::DisabledUserName),
                                 QString::fromUtf16(testsvc::DisabledPassword)),
                 LoginException);

    EXPECT_TRUE(m_manager.LoggedIn());
    EXPECT_EQ(m_manager.UserName(), kUser);
    EXPECT_EQ(m_manager.Password(), kPassword);
    EXPECT_EQ(m_manager.LoginResult()->SessionId, session);
    EXPECT_TRUE(m_manager.LoginResult()->CanAdmin);
    EXPECT_EQ(Message().ClientID(), clientId);
}

TEST_P(SessionManagerTest, BlankLocationIsRefusedAndNothingIsSent)
{
    LogIn();
    m_manager.SetLocation(QStringLiteral(" \t"));
    EXPECT_EQ(ErrorOf([&] { m_manager.Login(GetApplicationId(), kUser, kPassword); }),
              QStringLiteral("No location specified"));
    EXPECT_EQ(ErrorOf([&] { m_manager.Logout(); }), QStringLiteral("No location specified"));
    EXPECT_TRUE(m_manager.LoggedIn());
    EXPECT_TRUE(m_peer->Ops().isEmpty());
}

TEST_P(SessionManagerTest, LogoutEndsTheSessionOnlyWhenTheServerConfirms)
{
    // Not logged in: nothing is sent.
    EXPECT_FALSE(m_manager.Logout());
    EXPECT_TRUE(m_peer->Ops().isEmpty());

    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;

    // A server that no longer knows the session refuses the logoff: the
    // client keeps its session.
    m_peer->Control(QStringLiteral("drop ") + session);
    EXPECT_FALSE(m_manager.Logout());
    EXPECT_TRUE(m_manager.LoggedIn());
    EXPECT_EQ(m_manager.LoginResult()->SessionId, session);
    EXPECT_EQ(m_manager.UserName(), kUser);

    LogIn();
    kxLoginResult19 *before = m_manager.LoginResult();
    const QUuid clientId = Message().ClientID();
    EXPECT_TRUE(m_manager.Logout());
    EXPECT_EQ(m_peer->Ops(), QStringList{QStringLiteral("Logoff")});
    EXPECT_FALSE(m_manager.LoggedIn());
    EXPECT_TRUE(m_manager.UserName().isEmpty());
    EXPECT_TRUE(m_manager.Password().isEmpty());
    ASSERT_NE(m_manager.LoginResult(), nullptr);
    EXPECT_NE(m_manager.LoginResult(), before);
    EXPECT_TRUE(m_manager.LoginResult()->SessionId.isEmpty());
    EXPECT_FALSE(m_manager.LoginResult()->CanAdmin);
    EXPECT_EQ(m_manager.ApplicationId(), GetApplicationId());
    EXPECT_EQ(Message().ClientID(), clientId); // stays until the next login
}

TEST_P(SessionManagerTest, BeforeSessionEventLogsInOnDemand)
{
    int fired = 0;
    m_manager.OnBeforeSession = [&](TkxSessionManager &sender) {
        ++fired;
        EXPECT_EQ(&sender, &m_manager);
        if (!sender.LoggedIn())
            sender.Login(GetApplicationId(), kUser, kPassword);
    };
    EXPECT_EQ(CompanyName(m_manager), QStringLiteral("Harbor Sound & Security"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(m_peer->Ops(), QStringList({QStringLiteral("Login25"), QStringLiteral("GetCompany23")}));
}

TEST_P(SessionManagerTest, SessionIdBeforeAnyLoginIsEmpty)
{
    int fired = 0;
    m_manager.OnBeforeSession = [&](TkxSessionManager &) { ++fired; };
    EXPECT_TRUE(m_manager.GetSessionId().isEmpty());
    EXPECT_EQ(fired, 1);
}

// A true reply whose session id, trimmed, is empty logs in and leaves the
// message without a client id; one without braces is braced.
TEST_P(SessionManagerTest, LoginReplyWithoutSessionIdSetsNoClientId)
{
    for (const char *mode : {"empty", "blank"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(m_peer->Control(QStringLiteral("login ") + QLatin1StringView(mode)), QString());
        EXPECT_TRUE(m_manager.Login(GetApplicationId(), kUser, kPassword));
        EXPECT_TRUE(m_manager.LoggedIn());
        EXPECT_TRUE(m_manager.LoginResult()->SessionId.trimmed().isEmpty());
        EXPECT_TRUE(m_manager.LoginResult()->CanAdmin);
        EXPECT_TRUE(Message().ClientID().isNull());
    }

    m_peer->Control(QStringLiteral("login nobraces"));
    EXPECT_TRUE(m_manager.Login(GetApplicationId(), kUser, kPassword));
    const QString session = m_manager.LoginResult()->SessionId;
    EXPECT_FALSE(session.contains(u'{'));
    EXPECT_EQ(Message().ClientID(), QUuid::fromString(u'{' + session.trimmed() + u'}'));
    EXPECT_FALSE(Message().ClientID().isNull());
}

// A true reply that cannot be used (a session id that is no GUID, or no
// login result at all) raises a clear error and keeps the previous login.
TEST_P(SessionManagerTest, UnusableLoginReplyKeepsThePreviousLogin)
{
    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;
    const QUuid clientId = Message().ClientID();

    const struct {
        const char *mode;
        const char *message;
    } cases[] = {
        {"notguid", "The server accepted the login of user %1 but sent a session id that is not a GUID"},
        {"noresult", "The server accepted the login of user %1 but sent no login result"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        m_peer->Control(QStringLiteral("login ") + QLatin1StringView(c.mode));
        EXPECT_EQ(ErrorOf([&] { m_manager.Login(QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                                                QStringLiteral("HARBOR.installer"), kPassword); }),
                  QString::fromLatin1(c.message).arg(QStringLiteral("HARBOR.installer")));
        EXPECT_TRUE(m_manager.LoggedIn());
        EXPECT_EQ(m_manager.LoginResult()->SessionId, session);
        EXPECT_TRUE(m_manager.LoginResult()->CanAdmin);
        EXPECT_EQ(m_manager.LoginResult()->CompanyId, testsvc::SampleCompanyId);
        EXPECT_EQ(m_manager.UserName(), kUser);
        EXPECT_EQ(m_manager.ApplicationId(), GetApplicationId());
        EXPECT_EQ(Message().ClientID(), clientId);
    }

    // And from a logged-out manager nothing is logged in.
    TkxSessionManager fresh;
    fresh.SetLocation(m_peer->Location());
    EXPECT_THROW(fresh.Login(GetApplicationId(), kUser, kPassword), Exception);
    EXPECT_FALSE(fresh.LoggedIn());
    EXPECT_TRUE(fresh.LoginResult()->SessionId.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Peers, SessionManagerTest,
                         ::testing::Values(PeerKind::Library, PeerKind::HTTPBinary, PeerKind::HTTPSOAP));

// Session faults, in both forms the servers raise them.
class SessionFaultTest : public SessionTestBase,
                         public ::testing::TestWithParam<std::tuple<PeerKind, FaultForm>> {
protected:
    void SetUp() override
    {
        Start(std::get<0>(GetParam()));
        m_peer->Control(Form() == FaultForm::InvalidSession ? QStringLiteral("fault invalid")
                                                            : QStringLiteral("fault notfound"));
        m_manager.SetTickSource([this] { return m_now; });
    }
    FaultForm Form() const { return std::get<1>(GetParam()); }

    // Asserts that the error is the session fault of the chosen form.
    void ExpectSessionFault(const std::function<void()> &call)
    {
        try {
            call();
            ADD_FAILURE() << "no session fault";
        } catch (const kxInvalidSession &e) {
            EXPECT_EQ(Form(), FaultForm::InvalidSession) << e.what();
            EXPECT_TRUE(IsSessionInvalidMessage(e.Message())) << e.what();
        } catch (const EROSessionNotFound &e) {
            EXPECT_EQ(Form(), FaultForm::SessionNotFound) << e.what();
        }
    }
    void DropSession() { m_peer->Control(QStringLiteral("drop ") + m_manager.LoginResult()->SessionId); }

    std::uint32_t m_now = 0;
};

TEST_P(SessionFaultTest, DroppedSessionIsLoggedInAgainAndTheCallRetriedOnce)
{
    LogIn();
    const QString session = m_manager.LoginResult()->SessionId;
    const QUuid clientId = Message().ClientID();
    DropSession();

    EXPECT_EQ(CompanyName(m_manager), QStringLiteral("Harbor Sound & Security"));
    EXPECT_EQ(m_peer->Ops(), QStringList({QStringLiteral("GetCompany23"), QStringLiteral("ReLogin"),
                                          QStringLiteral("GetCompany23")}));
    EXPECT_EQ(m_peer->LastClientID(), clientId);
    EXPECT_EQ(m_manager.LoginResult()->SessionId, session);
    EXPECT_EQ(Message().ClientID(), clientId);
    EXPECT_TRUE(m_manager.LoggedIn());
}

// A second session fault within 5000 ms of an automatic re-login reaches the
// caller, and clears the guard; one 5000 ms or more later is handled again.
// Times are those of a 32-bit tick count, which wraps.
TEST_P(SessionFaultTest, ReloginGuardOverTheTickCount)
{
    struct Fault {
        std::uint32_t at;
        bool retried;
    };
    const struct {
        const char *name;
        std::vector<Fault> faults;
    } scenarios[] = {
        {"one second apart", {{0, true}, {1000, false}, {2000, true}, {8000, true}}},
        {"just inside 5000 ms across the wrap", {{0xFFFFF000u, true}, {0x00000387u, false}, {0x00000388u, true}}},
        {"5000 ms across the wrap", {{0xFFFFF000u, true}, {0x00000388u, true}}},
    };
    for (const auto &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TkxSessionManager manager;
        manager.SetLocation(m_peer->Location());
        manager.SetTickSource([this] { return m_now; });
        ASSERT_TRUE(manager.Login(GetApplicationId(), kUser, kPassword));
        for (const Fault &fault : scenario.faults) {
            SCOPED_TRACE(testing::Message() << "fault at " << fault.at);
            m_now = fault.at;
            m_peer->Control(QStringLiteral("drop ") + manager.LoginResult()->SessionId);
            m_peer->Clear();
            if (fault.retried) {
                EXPECT_EQ(CompanyName(manager), QStringLiteral("Harbor Sound & Security"));
                EXPECT_EQ(m_peer->Ops(), QStringList({QStringLiteral("GetCompany23"), QStringLiteral("ReLogin"),
                                                      QStringLiteral("GetCompany23")}));
            } else {
                ExpectSessionFault([&] { CompanyName(manager); });
                EXPECT_EQ(m_peer->Ops(), QStringList{QStringLiteral("GetCompany23")});
            }
        }
    }
}

// A ReLogin the server refuses goes unnoticed; the retried call fails again
// and, being within 5000 ms, reaches the caller.
TEST_P(SessionFaultTest, RefusedReloginLetsTheRetriedFaultThrough)
{
    LogIn();
    m_peer->Control(QStringLiteral("relogin refuse"));
    DropSession();
    ExpectSessionFault([&] { CompanyName(m_manager); });
    EXPECT_EQ(m_peer->Ops(), QStringList({QStringLiteral("GetCompany23"), QStringLiteral("ReLogin"),
                                          QStringLiteral("GetCompany23")}));
    EXPECT_TRUE(m_manager.LoggedIn());
}

// A session fault of the ReLogin call itself reaches the caller of the
// failed call; it does not start another re-login.
TEST_P(SessionFaultTest, SessionFaultOfTheReloginReachesTheCaller)
{
    LogIn();
    m_peer->Control(QStringLiteral("relogin sessionfault"));
    DropSession();
    EXPECT_THROW(CompanyName(m_manager), EROSessionNotFound);
    EXPECT_EQ(m_peer->Ops(), QStringList({QStringLiteral("GetCompany23"), QStringLiteral("ReLogin")}));

    // The guard was not set: the next fault is handled again.
    m_peer->Control(QStringLiteral("relogin normal"));
    m_peer->Clear();
    EXPECT_EQ(CompanyName(m_manager), QStringLiteral("Harbor Sound & Security"));
    EXPECT_EQ(m_peer->Ops().count(QStringLiteral("ReLogin")), 1);
}

TEST_P(SessionFaultTest, FaultWhileNotLoggedInReachesTheCallerUntouched)
{
    ExpectSessionFault([&] { CompanyName(m_manager); });
    EXPECT_EQ(m_peer->Ops(), QStringList{QStringLiteral("GetCompany23")});
}

INSTANTIATE_TEST_SUITE_P(Peers, SessionFaultTest,
                         ::testing::Combine(::testing::Values(PeerKind::Library, PeerKind::HTTPBinary,
                                                              PeerKind::HTTPSOAP),
                                            ::testing::Values(FaultForm::SessionNotFound,
                                                              FaultForm::InvalidSession)));

// The session id a call takes may log in on another server first (and the
// first server go away): the call is sent there, and that server's channel
// carries the re-login hook.
TEST(ServiceCall, LoginThatSwitchesServersCarriesTheCall)
{
    // The account service is the process's one instance, behind both hosts.
    testsvc::TSampleAccounts *accounts = nullptr;
    const auto registerAccounts = [&](TROServer &server) {
        accounts = &testsvc::RegisterAccountService(server).Accounts();
    };
    HTTPServicePeer first(registerAccounts), second(registerAccounts);
    {
        TkxSessionManager manager;
        manager.SetLocation(first.Location());
        manager.OnBeforeSession = [&](TkxSessionManager &session) {
            if (session.LoggedIn())
                return;
            session.SetLocation(second.Location());
            session.Login(GetApplicationId(), kUser, kPassword);
            first.host.Stop();
        };
        EXPECT_EQ(CompanyName(manager), QStringLiteral("Harbor Sound & Security"));
        EXPECT_EQ(manager.Location(), second.Location());

        const int sessions = accounts->OpenSessionCount();
        accounts->DropSession(manager.LoginResult()->SessionId);
        EXPECT_EQ(CompanyName(manager), QStringLiteral("Harbor Sound & Security"));
        EXPECT_EQ(accounts->OpenSessionCount(), sessions);
    }
    FreeRemoteObjects();
}

// The login flow needs no window: the context logs in with the stored
// account and asks its prompt only when that gives no session.
TEST(ApplicationContext, LogsInWithTheStoredAccountElseAsksThePrompt)
{
    struct Prompt : IkxLoginPrompt {
        int starting = 0;
        int prompts = 0;
        void LoginStarting() override { ++starting; }
        void PromptLogin(const QString &) override { ++prompts; }
    };
    const struct {
        const char *name;
        QString password;
        int starting;
        int prompts;
    } cases[] = {
        {"stored account", kPassword, 1, 0},
        {"wrong password", QStringLiteral("wrong"), 1, 1},
        {"no password: no silent attempt", QString(), 0, 1},
    };
    kxUsers_Intf_Initialize();
    LibraryPeer peer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TkxApplicationContext context;
        EXPECT_EQ(ApplicationContext(), &context);
        Prompt prompt;
        context.SetLoginPrompt(&prompt);
        StoreServiceChoice(*context.GetSettings(), false, peer.Location());
        StoreLastLogin(*context.GetSettings(), kUser, c.password);

        const QString session = context.GetSessionManager()->GetSessionId();
        EXPECT_EQ(prompt.starting, c.starting);
        EXPECT_EQ(prompt.prompts, c.prompts);
        EXPECT_EQ(session.isEmpty(), c.prompts > 0);
        EXPECT_EQ(context.GetSessionManager()->Location(), peer.Location());
        context.Logoff();
    }
    EXPECT_EQ(ApplicationContext(), nullptr);
}

TEST(SessionInvalidMessage, MatchesInAnyCase)
{
    EXPECT_TRUE(IsSessionInvalidMessage(QStringLiteral("Session is invalid or has expired")));
    EXPECT_TRUE(IsSessionInvalidMessage(QStringLiteral("An exception was raised on the server: SESSION IS INVALID")));
    EXPECT_TRUE(IsSessionInvalidMessage(QStringLiteral("the session is Invalid")));
    EXPECT_FALSE(IsSessionInvalidMessage(QStringLiteral("Session invalid")));
    EXPECT_FALSE(IsSessionInvalidMessage(QString()));
}

// The handler itself, for errors that the test service does not raise.
class SessionFailureHandlerTest : public SessionTestBase, public ::testing::Test {
protected:
    void SetUp() override { Start(PeerKind::HTTPBinary); }
};

TEST_F(SessionFailureHandlerTest, RetriesOnlySessionFaults)
{
    std::uint32_t now = 0;
    m_manager.SetTickSource([&] { return now; });
    LogIn();
    TROTransportChannel &channel = GetRemoteChannel(m_manager.Location());

    const struct {
        const char *name;
        std::function<void()> raise;
        bool retried;
    } cases[] = {
        {"other error", [] { throw Exception(QStringLiteral("Connection refused")); }, false},
        {"unregistered fault", [] { throw EROUnregisteredServerException(QStringLiteral("Division by zero")); }, false},
        {"std error", [] { throw std::runtime_error("bad"); }, false},
        {"text in lower case", [] { throw Exception(QStringLiteral("this session is invalid")); }, true},
        {"expired", [] { throw EROSessionExpired(QStringLiteral("Session has expired")); }, true},
        {"std error with the text", [] { throw std::runtime_error("Session Is Invalid"); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        now += 5000; // past any guard of the case before
        m_peer->Clear();
        bool retry = false;
        try {
            c.raise();
        } catch (const std::exception &error) {
            m_manager.HandleChannelFailure(channel, error, retry);
        }
        EXPECT_EQ(retry, c.retried);
        EXPECT_EQ(m_peer->Ops(), c.retried ? QStringList{QStringLiteral("ReLogin")} : QStringList());
    }
}

TEST_F(SessionFailureHandlerTest, HandlerOfAFreedManagerDoesNothing)
{
    auto manager = std::make_unique<TkxSessionManager>();
    manager->SetLocation(m_peer->Location());
    ASSERT_TRUE(manager->Login(GetApplicationId(), kUser, kPassword));
    const QString session = manager->GetSessionId(); // hooks the channel
    manager.reset();

    m_peer->Control(QStringLiteral("drop ") + session);
    m_peer->Clear();
    TROTransportChannel &channel = GetRemoteChannel(m_peer->Location());
    const std::unique_ptr<IkxUserServices> service =
        CokxUserServices::Create(GetRemoteMessage(m_peer->Location()), channel);
    std::unique_ptr<kxCompany23> company;
    EXPECT_THROW(service->GetCompany23(session, testsvc::SampleCompanyId, company), EROSessionNotFound);
    EXPECT_EQ(m_peer->Ops(), QStringList{QStringLiteral("GetCompany23")});
}

} // namespace
