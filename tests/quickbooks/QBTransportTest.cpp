#include "BlockingCall.h"
#include "MachineSettings.h"
#include "QBConnector.h"
#include "QBStandInFixture.h"
#include "RegistryHive.h"
#include "ibqComponents.h"
#include "uQBRequest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

using namespace korv;
using korv::testsvc::TQBConnector;

TEST(QBConnectionString, ReadsBothQuotesAnyCaseAndDoubledQuotes)
{
    const TibqConnectionString parsed(
        QStringLiteral("URL='127.0.0.1:2080' user = 'Tom''s' Password=\"a\"\"b c\"  Timeout = \"60\" SSLServerCert='/x.pem'"));
    EXPECT_TRUE(parsed.IsRemote());
    EXPECT_EQ(parsed.Value("url"), "127.0.0.1:2080");
    EXPECT_EQ(parsed.Value("User"), "Tom's");
    EXPECT_EQ(parsed.Value("PASSWORD"), "a\"b c");
    EXPECT_EQ(parsed.Value("timeout"), "60");
    EXPECT_EQ(parsed.Value("SSLServerCert"), "/x.pem");
    for (const char *bad : {"CompanyFile", "CompanyFile = x", "CompanyFile = \"open", "= \"x\""}) {
        SCOPED_TRACE(bad);
        try {
            TibqConnectionString broken{QString::fromLatin1(bad)};
            FAIL();
        } catch (const EIBizQB &e) {
            EXPECT_EQ(e.Code(), 650);
        }
    }
}

namespace {

void SetStandInSetting(const QString &value)
{
    RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    const QStringList key = QString::fromUtf16(MachineSettingsKey).split(u'\\', Qt::SkipEmptyParts);
    hive->BeginBatch();
    hive->SetValue(key, RegValue::FromString(QString::fromUtf16(QuickBooksStandInSetting), value));
    hive->EndBatch();
}

QString CompanyName(const QString &connection)
{
    TibqCompany company;
    company.QBConnectionString = connection;
    company.GetCompanyInfo();
    return company.Property("CompanyName");
}

} // namespace

class QBLibraryTest : public QBStandInTest {
protected:
    void SetUp() override
    {
        QBStandInTest::SetUp();
        ibqTransport::SetLocalServer({}); // the real library
    }
};

// Also while the caller waits with a waiter installed (a search's progress):
// the exchange then runs on a thread of its own and answers alike.
TEST_F(QBLibraryTest, TheLocalFormIsServedByTheLibraryTheSettingNames)
{
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting);
        std::optional<korv::TBlockingCallWaiter> waiter;
        if (waiting)
            waiter.emplace([] {});
        SetStandInSetting(QString());
        try {
            CompanyName(Connection());
            FAIL();
        } catch (const EibqCompany &e) {
            EXPECT_EQ(e.Message(), "600: QuickBooks is not installed on this computer.");
        }
        SetStandInSetting(QStringLiteral(QB_STANDIN_DLL));
        korv::testsvc::TQBStandIn::SetHighestVersion(m_file, QStringLiteral("13.0"));
        EXPECT_EQ(CompanyName(Connection()), "Harbor Mobile Electronics");
        EXPECT_EQ(Log().size(), waiting ? 3 : 1) << "the refusal for want of the library reached nothing";
        EXPECT_EQ(Log().last(), "CompanyQueryRq 2.0 2.0");
        korv::testsvc::TQBStandIn::SetHighestVersion(m_file, QStringLiteral("1.0"));
        try {
            CompanyName(Connection());
            FAIL();
        } catch (const EibqCompany &e) {
            EXPECT_EQ(e.Code(), 751);
        }
    }
}

class QBConnectorTest : public QBStandInTest {
protected:
    static bool MakeCertificate(const QString &stem)
    {
        return QProcess::execute(QStringLiteral("openssl"),
                                 {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", stem + ".key", "-out",
                                  stem + ".pem"}) == 0;
    }
    QString Remote(int port, const QString &password, const QString &certificate = QString()) const
    {
        QString text = QStringLiteral("URL='127.0.0.1:%1' User='clerk' Password='%2' Timeout = \"10\"").arg(port).arg(password);
        if (!certificate.isEmpty())
            text += QStringLiteral(" SSLServerCert='%1'").arg(certificate);
        return text;
    }
};

TEST_F(QBConnectorTest, HttpWithTheRightPasswordOnly)
{
    TQBConnector connector({m_file, QStringLiteral("clerk"), QStringLiteral("s'cret"), {}, {}});
    const int port = connector.Start();
    // In place, then while the caller waits (the exchange on a thread of its own).
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting);
        std::optional<korv::TBlockingCallWaiter> waiter;
        if (waiting)
            waiter.emplace([] {});
        EXPECT_EQ(CompanyName(Remote(port, QStringLiteral("s''cret"))), "Harbor Mobile Electronics");
        try {
            CompanyName(Remote(port, QStringLiteral("wrong")));
            FAIL();
        } catch (const EibqCompany &e) {
            EXPECT_EQ(e.Code(), 601);
            EXPECT_FALSE(e.Message().contains("wrong"));
        }
        EXPECT_EQ(Log().size(), waiting ? 2 : 1) << "a refused login reaches no company file";
    }
}

TEST_F(QBConnectorTest, HttpsTrustsOnlyThePinnedCertificate)
{
    const QString dir = korv::test::Folders().root;
    ASSERT_TRUE(MakeCertificate(dir + "/server"));
    ASSERT_TRUE(MakeCertificate(dir + "/stranger"));
    TQBConnector connector({m_file, QStringLiteral("clerk"), QStringLiteral("pw"), dir + "/server.pem", dir + "/server.key"});
    const int port = connector.Start();
    EXPECT_EQ(CompanyName(Remote(port, "pw", dir + "/server.pem")), "Harbor Mobile Electronics");
    try {
        CompanyName(Remote(port, "pw", dir + "/stranger.pem"));
        FAIL();
    } catch (const EibqCompany &e) {
        EXPECT_EQ(e.Code(), 600);
    }
    EXPECT_EQ(Log().size(), 1);

    // The same search through the connector as in process.
    TibqObjSearch search;
    search.QBConnectionString = Remote(port, "pw", dir + "/server.pem");
    search.QueryType = TibqObjSearch::qtCustomers;
    search.NameStartsWith = QStringLiteral("sm");
    search.Search();
    ASSERT_EQ(search.ResultCount(), 1);
    EXPECT_TRUE(search.ResultAggregate(0).contains("Smith &amp; Sons"));
}

namespace {

// Refuses to start threads on the thread that sets it, as a system at its
// limit of threads does.
thread_local bool t_refuseThreads = false;

} // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORV_THREAD_SANITIZER 1
// ThreadSanitizer's runtime is linked into this program, and its own
// pthread_create, which the one below hides, registers each new thread: a
// thread started past it crashes at its first instrumented call.
extern "C" int __interceptor_pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                                            void *(*start)(void *), void *argument);
#endif
#endif

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
#ifdef KORV_THREAD_SANITIZER
    static const Create next = &__interceptor_pthread_create;
#else
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
#endif
    return t_refuseThreads ? EAGAIN : next(thread, attributes, start, argument);
}

// An exchange that gets no thread of its own (a caller waiting under a
// search's progress) is a QuickBooks error, as is the reading of an answer.
TEST_F(QBStandInTest, AnExchangeWithoutAThreadIsAQuickBooksError)
{
    const korv::TBlockingCallWaiter waiter([] {});
    t_refuseThreads = true;
    try {
        CompanyName(Connection());
        ADD_FAILURE() << "answered";
    } catch (const EibqCompany &e) {
        EXPECT_EQ(e.Code(), 600);
        EXPECT_TRUE(e.Message().contains("could not be reached")) << e.Message().toStdString();
    }
    try {
        QBWalkResponse(QStringLiteral("<QBXML/>"), QStringLiteral("CompanyQueryRs"), [](const QString &) { return true; },
                       [](const TXmlNode &) {});
        ADD_FAILURE() << "read";
    } catch (const EIBizQB &e) {
        EXPECT_EQ(e.Code(), 600);
    }
    t_refuseThreads = false;
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_EQ(CompanyName(Connection()), "Harbor Mobile Electronics");
}

// Every form of the exchange waits for any other that runs: a remote one
// does not reach the connector while a local one is held.
TEST_F(QBConnectorTest, OneExchangeAtATimeWhateverItsForm)
{
    TQBConnector connector({m_file, QStringLiteral("clerk"), QStringLiteral("pw"), {}, {}});
    const int port = connector.Start();
    std::atomic<bool> held = false;
    std::atomic<bool> release = false;
    m_onRequest = [&](const QString &) {
        held = true;
        while (!release)
            QThread::msleep(1);
    };
    std::thread local([this] { CompanyName(Connection()); });
    while (!held)
        QThread::msleep(1);
    // The remote exchange runs on a thread of its own while this one looks at
    // the connector's log, until its request came there or it waits its turn.
    bool overlapped = false;
    {
        const korv::TBlockingCallWaiter waiter([&] {
            if (release)
                return;
            overlapped = !Log().isEmpty();
            release = overlapped || ibqTransport::ExchangesWaitingForTheirTurn() > 0;
        });
        EXPECT_EQ(CompanyName(Remote(port, QStringLiteral("pw"))), "Harbor Mobile Electronics");
    }
    // Answered while the local one was still held: they overlapped too.
    overlapped = overlapped || !release;
    release = true;
    local.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(Log().size(), 2);
}

// An exchange cancelled while it waits for its turn never runs: Find and
// Escape pressed again and again do not queue their queries.
TEST_F(QBStandInTest, AnExchangeCancelledBeforeItsTurnNeverRuns)
{
    std::atomic<bool> held = false;
    std::atomic<bool> release = false;
    // Held until the second is left (a minute at most: a failing test ends).
    m_onRequest = [&](const QString &) {
        held = true;
        for (QDeadlineTimer deadline(60000); !release && !deadline.hasExpired();)
            QThread::msleep(1);
    };
    std::thread first([this] { CompanyName(Connection()); });
    while (!held)
        QThread::msleep(1);
    {
        const korv::TBlockingCallWaiter waiter([] {
            if (ibqTransport::ExchangesWaitingForTheirTurn() > 0)
                throw korv::EBlockingCallAbandoned();
        });
        EXPECT_THROW(CompanyName(Connection()), korv::EBlockingCallAbandoned);
    }
    release = true;
    first.join();
    korv::BlockingCall::EndCalls();
    EXPECT_EQ(m_requests.size(), 1);
    EXPECT_EQ(Log().size(), 1);
}

namespace {

// A query left by its caller stops where it is, in process or in the server
// library: the stand-in leaves the company file as it was, its request log
// included. The file is held locked until the caller has left, so that the
// query cannot end before.
void ExpectAnAbandonedQueryBreaksOff(const QString &file, const QString &connection)
{
    const int logged = korv::testsvc::TQBStandIn::RequestLog(file).size();
    sqlite3 *lock = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        const korv::TBlockingCallWaiter waiter([] { throw korv::EBlockingCallAbandoned(); });
        TibqObjSearch search;
        search.QBConnectionString = connection;
        search.QueryType = TibqObjSearch::qtCustomers;
        EXPECT_THROW(search.Search(), korv::EBlockingCallAbandoned);
    }
    sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    korv::BlockingCall::EndCalls();
    EXPECT_EQ(korv::testsvc::TQBStandIn::RequestLog(file).size(), logged);
}

} // namespace

TEST_F(QBStandInTest, AnAbandonedQueryBreaksOff)
{
    ExpectAnAbandonedQueryBreaksOff(m_file, Connection());
}

TEST_F(QBLibraryTest, AnAbandonedQueryBreaksOff)
{
    SetStandInSetting(QStringLiteral(QB_STANDIN_DLL));
    korv::testsvc::TQBStandIn::SetHighestVersion(m_file, QStringLiteral("13.0"));
    // Loaded, and the application known to the company file.
    EXPECT_EQ(CompanyName(Connection()), "Harbor Mobile Electronics");
    ExpectAnAbandonedQueryBreaksOff(m_file, Connection());
}

namespace {

// A remote connector that reads the request and never answers. It lets go
// of the connection only when the client does, or after half a minute.
class TStallingConnector {
public:
    TStallingConnector()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(m_listener, 1) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            throw std::runtime_error("no port to listen on");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~TStallingConnector()
    {
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    bool RequestIn() const { return m_requestIn; }
    // Whether the client closed the connection; its close reaches this side
    // a moment after the client's call ended (the deadline only ends a test
    // that would fail anyway).
    bool ClosedByClient() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_closedByClient && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_closedByClient;
    }

private:
    void Run()
    {
        QElapsedTimer clock;
        clock.start();
        int connection = -1;
        char buffer[4096];
        while (clock.elapsed() < 30000) {
            pollfd ready{connection < 0 ? m_listener : connection, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0)
                continue;
            if (connection < 0) {
                connection = accept(m_listener, nullptr, nullptr);
                continue;
            }
            if (recv(connection, buffer, sizeof buffer, 0) <= 0) {
                m_closedByClient = true;
                break;
            }
            m_requestIn = true;
        }
        if (connection >= 0)
            close(connection);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_requestIn = false;
    std::atomic<bool> m_closedByClient = false;
    std::thread m_thread;
};

} // namespace

// A caller that stops waiting for a stalled connector (a cancelled search)
// is let go at once, and its transfer is broken off rather than left to run
// until a time-out.
TEST_F(QBConnectorTest, AStalledExchangeIsLeftAndBrokenOff)
{
    TStallingConnector connector;
    {
        const korv::TBlockingCallWaiter waiter([&connector] {
            if (connector.RequestIn())
                throw korv::EBlockingCallAbandoned();
        });
        EXPECT_THROW(CompanyName(QStringLiteral("URL='127.0.0.1:%1' User='clerk' Password='pw'").arg(connector.Port())),
                     korv::EBlockingCallAbandoned);
    }
    korv::BlockingCall::EndCalls();
    EXPECT_TRUE(connector.ClosedByClient());
}

namespace {

// Set as the program's static objects are destroyed at its exit. The
// destruction waits a moment for an exchange that still runs, which would
// use destroyed objects then.
std::atomic<bool> g_staticsDestroyed = false;
std::atomic<bool> g_exchangeRuns = false;
struct TExitWitness {
    ~TExitWitness()
    {
        g_staticsDestroyed = true;
        for (int i = 0; i < 2000 && g_exchangeRuns; ++i)
            QThread::msleep(1);
    }
} g_exitWitness;

// One made by the exchange itself, as the stand-in's own are.
void MakeAWitnessDuringTheExchange()
{
    static TExitWitness witness;
}

} // namespace

// The program ends from inside the wait for an exchange (Qt exits there when
// the display connection breaks): the exchange is asked to break off and
// ends before the program's static objects are destroyed, those made before
// it and those it made itself.
TEST_F(QBStandInTest, AProgramEndingDuringAnExchangeLetsItEndFirst)
{
    EXPECT_EXIT(
        {
            m_onRequest = [](const QString &) {
                g_exchangeRuns = true;
                MakeAWitnessDuringTheExchange();
                QElapsedTimer clock;
                clock.start();
                while (!korv::BlockingCall::Abandoned() && clock.elapsed() < 10000) {
                    if (g_staticsDestroyed) {
                        std::fputs("static objects destroyed under the exchange\n", stderr);
                        _exit(3);
                    }
                    QThread::msleep(1);
                }
                g_exchangeRuns = false;
            };
            const korv::TBlockingCallWaiter waiter([] {
                if (g_exchangeRuns)
                    std::exit(1);
            });
            CompanyName(Connection());
        },
        testing::ExitedWithCode(1), "");
}
