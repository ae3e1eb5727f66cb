#include "BlockingCall.h"
#include "MachineSettings.h"
#include "QBConnector.h"
#include "QBStandInFixture.h"
#include "RegistryHive.h"
#include "ibqComponents.h"

#include <QProcess>

#include <optional>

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
