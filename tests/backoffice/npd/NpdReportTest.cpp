// The weekly sales report: the file built from the QuickBooks stand-in's
// demo company for a fixture week, its zip, the upload to a pyftpdlib server
// started by the test, and the dialog's submission.

#include "SchedulingFixture.h"

#include "MachineSettings.h"
#include "Registry.h"
#include "RegistryHive.h"
#include "StartupChecks.h"
#include "fNPDReport.h"
#include "kxCommon_Intf.h"
#include "kxServiceCall.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uNPDUpload.h"
#include "uQBNPDReport.h"
#include "widgets/TaskDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Items and sales of the week from Monday 8 to Sunday 14 March 2010 beside
// the demo company's two labor invoices of that week; one sale after it.
const char *FixtureWeekSql = R"sql(
INSERT INTO lists (kind, list_id, name, full_name, parent_id, is_active, body) VALUES
 ('ItemInventory', '80004101-1262304000', 'X200', 'Audio:X200', '80004001-1262304000', 1, '<SalesDesc>X200 two-channel</SalesDesc><SalesPrice>149.50</SalesPrice><QuantityOnHand>3</QuantityOnHand><DataExtRet><OwnerID>0</OwnerID><DataExtName>Make</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Acme</DataExtValue></DataExtRet><DataExtRet><OwnerID>0</OwnerID><DataExtName>SKU</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>X200</DataExtValue></DataExtRet>'),
 ('ItemInventory', '80004102-1262304000', 'Cable', 'Cable', '', 1, '<SalesDesc>Speaker cable</SalesDesc><SalesPrice>2.00</SalesPrice><QuantityOnHand>100</QuantityOnHand>'),
 ('ItemInventory', '80004103-1262304000', 'Pipe Kit', 'Pipe Kit', '', 1, '<SalesDesc>Kit | with' || char(13) || char(10) || 'break' || char(9) || 'tab</SalesDesc><SalesPrice>10.00</SalesPrice><QuantityOnHand>1</QuantityOnHand><DataExtRet><OwnerID>0</OwnerID><DataExtName>Manufacturer</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Gerät€☃</DataExtValue></DataExtRet>');
INSERT INTO txns (kind, txn_id, ref_number, customer_id, txn_date, is_closed, body) VALUES
 ('SalesReceipt', '40101-1262304000', '4101', '80000005-1262304000', '2010-03-10', 0, '<TxnDate>2010-03-10</TxnDate><SalesReceiptLineRet><ItemRef><ListID>80004003-1262304000</ListID></ItemRef><Quantity>2</Quantity><Amount>1.15</Amount></SalesReceiptLineRet><SalesReceiptLineRet><ItemRef><ListID>80004101-1262304000</ListID></ItemRef><Quantity>2.5</Quantity><Amount>12.50</Amount></SalesReceiptLineRet><SalesReceiptLineRet><ItemRef><ListID>80004102-1262304000</ListID></ItemRef><Quantity>-1</Quantity><Amount>-3.00</Amount></SalesReceiptLineRet><SalesReceiptLineRet><ItemRef><ListID>8000001C-1262304000</ListID></ItemRef><Quantity>1</Quantity><Amount>49.00</Amount></SalesReceiptLineRet><SalesReceiptLineRet><ItemRef><ListID>80004103-1262304000</ListID></ItemRef><Quantity>1</Quantity><Amount>10.00</Amount></SalesReceiptLineRet>'),
 ('SalesReceipt', '40102-1262304000', '4102', '80000005-1262304000', '2010-03-15', 0, '<TxnDate>2010-03-15</TxnDate><SalesReceiptLineRet><ItemRef><ListID>80004102-1262304000</ListID></ItemRef><Quantity>5</Quantity><Amount>10.00</Amount></SalesReceiptLineRet>');
)sql";

// Wednesday after the fixture week.
TDateTime FixtureNow()
{
    // The report covers the last full week, Monday to Sunday, before this moment. From Wednesday
    // 17 March 2010 that is 8 to 14 March, so the sale of 15 March in the fixture falls outside
    // it.
    return ToDateTime(QDateTime(QDate(2010, 3, 17), QTime(10, 30)));
}

class NpdReportTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // The rows are added to m_file, which belongs to the base fixture, so its SetUp has to run
        // first.
        testsvc::TQBStandIn::RunSql(m_file, QString::fromUtf8(FixtureWeekSql));
    }
    void TearDown() override
    {
        // Takes back a clock that a test or a derived fixture has set, so that later tests see the
        // real time again.
        StartupCheckSeams().Now = {};
        SchedulingDataTest::TearDown();
    }
    // The defaults can be seen again in the report: store number 2 is the field before the postal
    // code in the item rows, and the id S123 and the store count 3 stand in the trailer.
    QString Generate(TDateTime now, const QString &npdId = u"S123"_s, int storeNumber = 2, int storeCount = 3)
    {
        // A new report object for each call, so no rows are carried over. It borrows the fixture's
        // connection and session, and has to be given its settings before Generate is called.
        TQBNPDReport report;
        report.SetConnection(m_data->GetQBConnection());
        report.SetSessionManager(m_data->GetSessionManager());
        report.SetNPDId(npdId);
        report.SetStoreNumber(storeNumber);
        report.SetStoreCount(storeCount);
        report.SetNow(now);
        return report.Generate();
    }
    void SetCompanyAddress(const QString &state, const QString &country)
    {
        testsvc::TQBStandIn::RunSql(
            m_file, u"UPDATE standin SET value = replace(replace(value, '<State>OR</State>', '<State>%1</State>'), "
                    "'<Country>US</Country>', '<Country>%2</Country>') WHERE key = 'CompanyRet';"_s
                        .arg(state, country));
    }
};

TEST_F(NpdReportTest, TheFixtureWeekByteForByte)
{
    QString request;
    m_intercept = [&](const testsvc::TQBStandInRequest &r) {
        if (r.Text.contains(u"GeneralSummaryReportQueryRq"_s))
            request = r.Text;
        return QByteArray();
    };
    const QString text = Generate(FixtureNow());
    // The week is asked for by explicit dates and not by a named period, so it depends on the time
    // given to the report and not on QuickBooks' own idea of today.
    EXPECT_TRUE(request.contains(u"<ReportPeriod><FromReportDate>2010-03-08</FromReportDate>"
                                 "<ToReportDate>2010-03-14</ToReportDate></ReportPeriod>"_s))
        << request.toStdString();
    EXPECT_FALSE(request.contains(u"ReportDateMacro"_s));
    // Money is in cents and quantities are cut to whole numbers: the X200 line of 2.5 pieces for
    // 12.50 gives 2 and 1250, at a price of 14950. The cable shows -1 and -300, so the 5 pieces
    // sold on 15 March are left out. In the kit's description the bar, the line break and the tab
    // each become one space. The maker comes from a field named Make or Manufacturer. The trailer
    // counts the seven rows above it.
    const QByteArray expected =
        "2|1|X100|X100 four-channel amplifier|Norvik|X100|012345000100|2|29999|115|4||OR|US|2|97201|Audio|Amplifiers\r\n"
        "2|2|X200|X200 two-channel|Acme|X200||2|14950|1250|3||OR|US|2|97201|Audio|Audio\r\n"
        "|||Speaker cable||Cable||-1|200|-300|100||OR|US|2|97201||\r\n"
        "||LAB-1|Installation labor, per hour||Install Labor|000000000017|2|7500|15500|0||OR|US|2|97201||\r\n"
        "0|0||||Old Speaker||1|0|4900|0||||0|||\r\n"
        // The company file keeps a line break as LF (XML line ends).
        "|||Kit   with break tab|Ger\xe4t\x80?|Pipe Kit||1|1000|1000|1||OR|US|2|97201||\r\n"
        "||SUP-5|Shop supplies||Shop Supplies||1|0|2500|0||OR|US|2|97201||\r\n"
        "S12303142010RECORDCOUNT=7DOORCOUNT=3\r\n";
    // Compared as bytes because the file is written in a single-byte character set: the euro sign
    // becomes 0x80, and the snowman, which has no place there, a question mark.
    EXPECT_EQ(NPDFileBytes(text), expected) << text.toStdString();
}

TEST_F(NpdReportTest, NoSalesGiveOnlyTheTrailer)
{
    // The Sunday before the week of Wednesday 10 June 2009.
    const QString text = Generate(ToDateTime(QDateTime(QDate(2009, 6, 10), QTime(0, 0))), u"S9"_s, 1, 1);
    // The Sunday before 10 June 2009 is 7 June, which gives 06072009 after the id S9. A week
    // without sales still yields a valid file with a record count of 0.
    EXPECT_EQ(text, u"S906072009RECORDCOUNT=0DOORCOUNT=1\r\n"_s);
}

TEST_F(NpdReportTest, CountryAndStateOfTheCompany)
{
    // A state is passed on as a two-letter code, so "Ohio" gives an empty field. For the country,
    // case and outer spaces do not matter, and pieces such as "united" or "s.a" count as US.
    // "United States of America", "USA." and an empty text do not, and leave the field empty.
    const struct {
        QString state, country, expectState, expectCountry;
    } cases[] = {
        {u"OH"_s, u"United States of America"_s, u"OH"_s, QString()},
        {u"Ohio"_s, u"USA"_s, QString(), u"US"_s},
        {u"OH"_s, u" us "_s, u"OH"_s, u"US"_s},
        {u"OH"_s, u"U.S."_s, u"OH"_s, u"US"_s},
        {u"OH"_s, u"united"_s, u"OH"_s, u"US"_s},
        {u"OH"_s, u"U.S"_s, u"OH"_s, u"US"_s},
        {u"OH"_s, u"s.a"_s, u"OH"_s, u"US"_s},
        {u"OH"_s, u"Canada"_s, u"OH"_s, QString()},
        {u"OH"_s, u"USA."_s, u"OH"_s, QString()},
        {u"OH"_s, QString(), u"OH"_s, QString()},
    };
    // These hold what the company record contains at the moment, beginning with the demo values.
    // The replacement finds the old text by them, so they have to follow each change: after the
    // first case it must look for OH and no longer for OR. If they fell behind, replace would find
    // nothing and the case would run on the previous address.
    QString state = u"OR"_s;
    QString country = u"US"_s;
    for (const auto &c : cases) {
        testsvc::TQBStandIn::RunSql(
            m_file, u"UPDATE standin SET value = replace(replace(value, '<State>%1</State>', '<State>%2</State>'), "
                    "'<Country>%3</Country>', '<Country>%4</Country>') WHERE key = 'CompanyRet';"_s
                        .arg(state, c.state, country, c.country));
        state = c.state;
        country = c.country;
        const QStringList fields = Generate(FixtureNow()).section(u"\r\n"_s, 0, 0).split(u'|');
        // An ASSERT, because the fields are read by position: the state is at index 12 and the
        // country at 13 of the 18.
        ASSERT_EQ(fields.size(), 18);
        EXPECT_EQ(fields[12], c.expectState) << c.state.toStdString();
        EXPECT_EQ(fields[13], c.expectCountry) << c.country.toStdString();
    }
}

TEST_F(NpdReportTest, CategoriesAreNumberedOncePerListId)
{
    // Asks the scheduling service for the numbers of the given ids, which numbers an id it has not
    // seen before. A missing result becomes an empty list, so a comparison fails instead of
    // reading through a null pointer.
    const auto numbersOf = [this](const QStringList &list) {
        kxStringArray ids;
        for (const QString &id : list)
            ids.Add(id);
        std::unique_ptr<kxIntegerArray> numbers;
        TkxServiceCall<CokxSchedulingServices> call(*m_data->GetSessionManager());
        call->MapIdsToNumbers(call.SessionId(), &ids, numbers);
        QList<int> result;
        for (int i = 0; numbers && i < numbers->Count(); ++i)
            result << numbers->GetItems(i);
        return result;
    };
    // A new id takes the next free number, which fixes the starting point: the numbers given out
    // after it are base + 1, base + 2 and so on, whatever was numbered earlier.
    const int base = numbersOf({u"probe before"_s}).value(0);
    // Generating the report numbers the categories as a side effect. Asking for them afterwards
    // must return those same numbers and not new ones, and Audio gets a single number although it
    // serves both as a category and as the subcategory of X200.
    Generate(FixtureNow());
    // Amplifiers (the subcategory first) and Audio were numbered, one after the other.
    EXPECT_EQ(numbersOf({u"80004002-1262304000"_s, u"80004001-1262304000"_s}), QList<int>({base + 1, base + 2}));
}

TEST(NpdReportFieldsTest, TextsStayOnOneLineAndIdsAreChecked)
{
    // Each character that would break a row is replaced by one space, so the carriage return and
    // line feed together leave two and the length stays the same.
    EXPECT_EQ(NPDField(u"a|b\r\nc\td\x1f"_s), u"a b  c d "_s);
    EXPECT_EQ(NPDFileBytes(u"€ ☃ é"_s), QByteArray("\x80 ? \xe9"));
    for (const QString &good : {u"S123"_s, u"abc9"_s})
        EXPECT_TRUE(IsValidNPDId(good)) << good.toStdString();
    // The id becomes part of a file name and of the trailer line, so path characters, bars and
    // spaces are refused, and so is a letter outside ASCII such as é.
    for (const QString &bad : {QString(), u"S 1"_s, u"../x"_s, u"S|1"_s, u"Sé"_s})
        EXPECT_FALSE(IsValidNPDId(bad)) << bad.toStdString();
    // The id is set directly after SALE, so S123 supplies the second S in the name.
    EXPECT_EQ(NPDFileName(u"S123"_s), u"SALES123.txt"_s);
}

TEST(NpdReportFieldsTest, ParsingTakesItemRowsOnly)
{
    // Parsing needs no connection, so a response written by hand can be given to the report
    // directly.
    TQBNPDReport report;
    report.ParseResponse(
        u"<QBXML><QBXMLMsgsRs><GeneralSummaryReportQueryRs><ReportRet><ReportData>"
        "<TextRow rowNumber=\"1\" value=\"Audio\"/>"
        "<DataRow><RowData rowType=\"ITEM\" value=\"A\"/><ColData colID=\"2\" value=\"3.9\"/>"
        "<ColData colID=\"3\" value=\"12.50\"/><ColData colID=\"4\" value=\"99\"/></DataRow>"
        "<DataRow><RowData rowType=\"subtotal\" value=\"Audio\"/><ColData colID=\"3\" value=\"1\"/></DataRow>"
        "<DataRow><RowData rowType=\"item\" value=\"B\"/><ColData colID=\"1\" value=\"Bee\"/>"
        "<ColData colID=\"2\" value=\"-2\"/><ColData colID=\"3\" value=\"-3.00\"/></DataRow>"
        "<TotalRow><RowData rowType=\"item\" value=\"T\"/></TotalRow>"
        "</ReportData></ReportRet></GeneralSummaryReportQueryRs></QBXMLMsgsRs></QBXML>"_s);
    // Of the five rows in the response two count: the data rows of type item, in either letter
    // case. The heading, the subtotal and the total row are skipped, even though the total row
    // carries the item type.
    ASSERT_EQ(report.Rows().Count(), 2);
    // The first row has no column 1, so its name comes from the row data. The second has "Bee" in
    // column 1, which goes before the "B" of its row data.
    EXPECT_EQ(report.Rows().GetItem(0)->SoldItemName, u"A"_s);
    // The quantity 3.9 is cut to 3, not rounded to 4.
    EXPECT_EQ(report.Rows().GetItem(0)->QuantitySold, 3);
    EXPECT_EQ(report.Rows().GetItem(0)->AmountCents, 1250);
    EXPECT_EQ(report.Rows().GetItem(1)->SoldItemName, u"Bee"_s);
    EXPECT_EQ(report.Rows().GetItem(1)->AmountCents, -300);
    TQBNPDReport empty;
    // A response without a report leaves an empty list and raises no error.
    empty.ParseResponse(u"<QBXML><QBXMLMsgsRs/></QBXML>"_s);
    EXPECT_EQ(empty.Rows().Count(), 0);
}

TEST(NpdReportFieldsTest, FtpHostTexts)
{
    // Without a port the FTP default 21 applies. Outer spaces are dropped, and an IPv6 address
    // needs brackets to keep its colons apart from the port; they are not part of the host
    // returned. Ports 0 and 99999 lie outside 1 to 65535 and are refused, as are texts with a path
    // or a user name.
    const struct {
        QString text;
        bool ok;
        QString host;
        int port;
    } cases[] = {
        {u"ftp.example.com"_s, true, u"ftp.example.com"_s, 21},
        {u" 127.0.0.1:8021 "_s, true, u"127.0.0.1"_s, 8021},
        {u"[::1]:2121"_s, true, u"::1"_s, 2121},
        {QString(), false, {}, 0},
        {u"host:0"_s, false, {}, 0},
        {u"host:99999"_s, false, {}, 0},
        {u"host/path"_s, false, {}, 0},
        {u"user@host"_s, false, {}, 0},
    };
    for (const auto &c : cases) {
        QString host;
        int port = 0;
        EXPECT_EQ(ParseNPDFtpHost(c.text, host, port), c.ok) << c.text.toStdString();
        // Host and port are compared only after success; what they hold after a refusal is left
        // open.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(NpdReportFieldsTest, TheZipHoldsOneEntryUnderItsBareName)
{
    const QString folder = Folders().root + u"/zip"_s;
    QDir().mkpath(folder);
    QFile text(folder + u"/SALES1.txt"_s);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("a|b\r\nS1RECORDCOUNT=1\r\n");
    text.close();
    ZipSingleFile(text.fileName(), folder + u"/SALES1.zip"_s);
    // The text file was given with its full path, but the entry must carry the bare file name, so
    // that unpacking creates no folders.
    EXPECT_EQ(ZipEntryNames(folder + u"/SALES1.zip"_s), QStringList{u"SALES1.txt"_s});
    EXPECT_EQ(ZipEntryContents(folder + u"/SALES1.zip"_s, u"SALES1.txt"_s), QByteArray("a|b\r\nS1RECORDCOUNT=1\r\n"));
    // A source file that does not exist is reported by an exception and does not yield an empty
    // archive.
    EXPECT_THROW(ZipSingleFile(folder + u"/missing.txt"_s, folder + u"/x.zip"_s), Exception);
}

// The pyftpdlib server of testsvc/npdftp on a free port, for one test.
class FtpServer {
public:
    static constexpr char16_t User[] = u"npd.test";
    static constexpr char16_t Password[] = u"Npd-Test-Secret";

    // Empty when the server could not start; Skip() says why. A listing
    // mode ("trickle", "endless") makes every NLST answer without end.
    explicit FtpServer(bool dataIn = true, const QString &listing = QString(), int port = 0)
    {
        // Each server has a root of its own under a new name, so two servers in one test, or one
        // after another, never see each other's files.
        m_root = Folders().root + u"/ftp-"_s + NewGuidString();
        QStringList arguments{QStringLiteral(NPD_FTP_SERVER), u"--root"_s, m_root, u"--user"_s,
                              QString::fromUtf16(User), u"--password"_s, QString::fromUtf16(Password)};
        if (!dataIn)
            arguments << u"--no-data-in"_s;
        if (!listing.isEmpty())
            arguments << u"--listing"_s << listing;
        if (port != 0)
            arguments << u"--port"_s << QString::number(port);
        // Debian's python3 carries python3-pyftpdlib; another one on PATH may not.
        QString python = u"/usr/bin/python3"_s;
        if (!QFile::exists(python))
            python = QStandardPaths::findExecutable(u"python3"_s);
        m_process.start(python, arguments);
        // The port stays 0 on this and the other failing paths. That is how a caller sees that
        // there is no server, with the reason in Why().
        if (!m_process.waitForStarted(10000)) {
            m_why = u"python3 could not be started"_s;
            return;
        }
        // The server prints its port as the first line once it is ready. Waiting in steps of 200
        // ms lets the loop also notice a process that has ended without printing anything.
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(200);
        if (m_process.state() != QProcess::Running) {
            // Exit code 3 is the script's sign that the library is missing, which gets a sentence
            // of its own. For another code the script's error output is the reason.
            m_why = m_process.exitCode() == 3 ? u"python3-pyftpdlib is not installed: the FTP upload is not tested"_s
                                              : QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~FtpServer()
    {
        // Waits for the process to end after killing it, so that its port is free again and the
        // QProcess is not destroyed while the process runs.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int Port() const { return m_port; }
    QString Why() const { return m_why; }
    QString DataIn() const { return m_root + u"/data.in"_s; }
    // Returns a new account at each call, so a test can change the password in its copy without
    // affecting later uploads.
    TNPDFtpAccount Account(bool passive = true) const
    {
        TNPDFtpAccount account;
        account.Host = u"127.0.0.1"_s;
        account.Port = m_port;
        account.Username = QString::fromUtf16(User);
        account.Password = QString::fromUtf16(Password);
        account.Passive = passive;
        return account;
    }

private:
    QProcess m_process;
    QString m_root;
    QString m_why;
    int m_port = 0;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself. It also declares the server in the caller's scope, where it lives until
// that scope ends; the arguments go to the FtpServer constructor, and none at all gives the
// defaults.
#define START_FTP(server, ...)                        \
    FtpServer server{__VA_ARGS__};                    \
    if (server.Port() == 0)                           \
    GTEST_SKIP() << server.Why().toStdString()

// What lies in the temporary folder now. An upload test has that folder to itself, so an empty
// list after an upload means its working files were removed.
QStringList TempEntries()
{
    return QDir(GetTempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The uploads' temporary folders go to a folder of the test's own.
class NpdUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so its old value is kept and put back in
        // TearDown.
        m_previous = qgetenv("TMPDIR");
        const QString temp = Folders().root + u"/tmp-"_s + NewGuidString();
        QDir().mkpath(temp);
        qputenv("TMPDIR", QFile::encodeName(temp));
    }
    void TearDown() override { qputenv("TMPDIR", m_previous); }
    QByteArray m_previous;
};

// A second server on a port in use says so in a sentence and does not
// start: the port is never shared.
TEST_F(NpdUploadTest, ASecondServerOnAPortInUseSaysSoAndDoesNotStart)
{
    START_FTP(first);
    // Asks for the very port the first server was given. As the exit code is not 3, Why() carries
    // the script's own message, whose line end is trimmed for the comparison.
    const FtpServer second(true, QString(), first.Port());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_EQ(second.Why().trimmed(), u"Port 127.0.0.1:%1 is in use, perhaps by another copy of the FTP test server: "
                                      u"this copy does not start."_s.arg(first.Port()));
}

TEST_F(NpdUploadTest, PassiveAndActiveUploadsLandInDataIn)
{
    START_FTP(server);
    const QByteArray bytes = "1|2\r\nS1RECORDCOUNT=1DOORCOUNT=1\r\n";
    for (bool passive : {true, false}) {
        // The two modes use different names, so the second upload cannot pass on the file left by
        // the first. The first six characters are the name without its ending: SALEP1.txt arrives
        // as SALEP1.zip.
        const QString name = passive ? u"SALEP1.txt"_s : u"SALEA1.txt"_s;
        SubmitNPDFile(name, bytes, server.Account(passive));
        const QString zip = server.DataIn() + u'/' + name.left(6) + u".zip"_s;
        ASSERT_TRUE(QFile::exists(zip)) << passive;
        EXPECT_EQ(ZipEntryNames(zip), QStringList{name});
        EXPECT_EQ(ZipEntryContents(zip, name), bytes);
        EXPECT_EQ(TempEntries(), QStringList()) << "the temporary folder goes";
        const QStringList commands = LastNPDUploadCommands();
        // A client may open the data connection with the newer command or fall back to the older
        // one, so either counts. The pairs differ by mode: EPSV or PASV for passive, EPRT or PORT
        // for active.
        const QStringList mode = passive ? commands.filter(u"EPSV"_s) + commands.filter(u"PASV"_s)
                                         : commands.filter(u"EPRT "_s) + commands.filter(u"PORT "_s);
        EXPECT_FALSE(mode.isEmpty()) << commands.join(u" / "_s).toStdString();
    }
}

TEST_F(NpdUploadTest, AnOldFileIsListedDeletedAndReplaced)
{
    START_FTP(server);
    SubmitNPDFile(u"SALEX.txt"_s, "first\r\n", server.Account());
    // The first upload finds no old file, so nothing may be deleted. The second has to delete
    // before it stores.
    EXPECT_FALSE(LastNPDUploadCommands().contains(u"DELE SALEX.zip"_s));
    SubmitNPDFile(u"SALEX.txt"_s, "second\r\n", server.Account());
    const QStringList commands = LastNPDUploadCommands();
    const QStringList order{u"CWD data.in"_s, u"NLST SALEX.zip"_s, u"DELE SALEX.zip"_s, u"STOR SALEX.zip"_s};
    // Holds the place of the last command found, and each command is looked for after it, so the
    // list must appear in this order, though others may stand between. A missing command gives -1
    // and fails, while max keeps the place, so the remaining ones are still checked from there.
    qsizetype at = -1;
    for (const QString &command : order) {
        const qsizetype next = commands.indexOf(command, at + 1);
        EXPECT_GT(next, at) << command.toStdString() << " in " << commands.join(u" / "_s).toStdString();
        at = std::max(at, next);
    }
    // The record of commands shows the login with the password masked, and the next line makes
    // sure the password is in no other command either.
    EXPECT_TRUE(commands.contains(u"PASS ****"_s));
    EXPECT_EQ(commands.filter(QString::fromUtf16(FtpServer::Password)).size(), 0);
    EXPECT_EQ(ZipEntryContents(server.DataIn() + u"/SALEX.zip"_s, u"SALEX.txt"_s), QByteArray("second\r\n"));
}

TEST_F(NpdUploadTest, WrongPasswordOrNoDataInFail)
{
    {
        // The inner scope ends this server before the second one starts, and keeps its failures
        // apart from those of the next part.
        START_FTP(server);
        TNPDFtpAccount account = server.Account();
        account.Password = u"wrong"_s;
        try {
            SubmitNPDFile(u"SALEW.txt"_s, "x", account);
            // Reached only if the upload did not throw; without this line the test would pass in
            // silence.
            ADD_FAILURE() << "uploaded with a wrong password";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"user name or password"_s)) << e.Message().toStdString();
            // The message has to name the cause without repeating the password that was tried,
            // which here is the word "wrong".
            EXPECT_FALSE(e.Message().contains(u"wrong"_s));
        }
        EXPECT_EQ(TempEntries(), QStringList());
        EXPECT_FALSE(QFile::exists(server.DataIn() + u"/SALEW.zip"_s));
    }
    // This server is started without the data.in folder, so the login succeeds and the upload
    // fails at the next step.
    START_FTP(bare, false);
    EXPECT_THROW(SubmitNPDFile(u"SALEW.txt"_s, "x", bare.Account()), Exception);
    EXPECT_EQ(TempEntries(), QStringList());
}

// A listing that trickles, or comes in bursts now and then, ends at the
// low-speed limit or the deadline, one without end at the listing limit;
// each error names the server, and nothing is left behind or stored.
TEST_F(NpdUploadTest, HostileListingsAreCutOffWithTheServerNamed)
{
    // Each row sets the limits so that one is reached first. In the first, 1000 bytes a second are
    // demanded over one second; in the second, the speed limit is too lax to act before the 2
    // second deadline; in the third, the listing passes 4096 bytes. In the last, 8 seconds at 1024
    // bytes a second ask for 8192 bytes, and the window closes long before the 30 second deadline.
    const struct {
        const char16_t *listing;
        int lowSpeed, lowSpeedSeconds, deadline;
        qint64 maxListing;
        QString because;
    } cases[] = {
        {u"trickle", 1000, 1, 0, 65536, u"answered too slowly"_s},
        {u"trickle", 1, 60, 2, 65536, u"did not take the report within 2 seconds"_s},
        {u"endless", 1, 60, 0, 4096, u"sent a listing larger than the limit of 4096 bytes"_s},
        // The speed counts over the whole window, not just since the last burst.
        {u"bursts", 1024, 8, 30, 65536, u"answered too slowly (less than 1024 bytes a second over the last 8 seconds)"_s},
    };
    for (const auto &c : cases) {
        START_FTP(server, true, QString::fromUtf16(c.listing));
        TNPDUploadLimits limits;
        limits.LowSpeedBytesPerSecond = c.lowSpeed;
        limits.LowSpeedSeconds = c.lowSpeedSeconds;
        limits.DeadlineSeconds = c.deadline;
        limits.MaxListingBytes = c.maxListing;
        // Stays empty if the upload does not fail, and then both checks on the message fail.
        QString error;
        try {
            SubmitNPDFile(u"SALEH.txt"_s, "x", server.Account(), limits);
        } catch (const Exception &e) {
            error = e.Message();
        }
        EXPECT_TRUE(error.contains(u"127.0.0.1:%1"_s.arg(server.Port()))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.because)) << error.toStdString();
        EXPECT_EQ(TempEntries(), QStringList());
        EXPECT_FALSE(QFile::exists(server.DataIn() + u"/SALEH.zip"_s));
    }
}

// The progress callback runs while the server holds the upload up, and
// breaks it off when it answers false.
TEST_F(NpdUploadTest, TheProgressCallbackRunsAndCanBreakTheUploadOff)
{
    START_FTP(server, true, u"trickle"_s);
    int calls = 0;
    // Calls 1 to 4 answer true and the fifth false. Breaking off is no error: the function returns
    // false and does not throw.
    EXPECT_FALSE(SubmitNPDFile(u"SALEC.txt"_s, "x", server.Account(), {}, [&] { return ++calls < 5; }));
    // Exactly five, so the callback is not asked again once it has answered false.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(TempEntries(), QStringList());
    EXPECT_FALSE(QFile::exists(server.DataIn() + u"/SALEC.zip"_s));
}

// The dialog over the scheduling data, the stand-in and an FTP server.
class NpdReportFormTest : public NpdReportTest {
protected:
    void SetUp() override
    {
        NpdReportTest::SetUp();
        // The dialog takes the time from this clock and not from a parameter, so it is set here to
        // make the dialog report on the fixture week.
        StartupCheckSeams().Now = [] { return FixtureNow(); };
        m_previous = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            // The progress dialog goes through the same answerer. Leaving it out keeps the list to
            // the messages meant for the user, which the tests compare in full.
            if (!dialog.HasProgressBar())
                m_messages << dialog.Content();
            TaskDialogResult result;
            result.modalResult = mrOk;
            return result;
        });
    }
    void TearDown() override
    {
        TaskDialog::SetAnswerer(m_previous);
        // The empty value deletes the host setting, so the next test starts with no report server
        // configured.
        SetMachineValue(QString::fromUtf16(NPDFtpHostSetting), QString());
        NpdReportTest::TearDown();
    }
    // Writes a value under the program's machine-wide key, or removes it when the value is empty,
    // which makes a setting read as not configured.
    static void SetMachineValue(const QString &name, const QString &value)
    {
        RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
        const QStringList key{u"Software"_s, u"Quellton, Inc."_s, u"KORV"_s};
        if (value.isEmpty())
            hive->DeleteValue(key, name);
        else
            hive->SetValue(key, RegValue::FromString(name, value));
    }
    static void Fill(TNPDReportForm &form, const QString &id, const QString &user, const QString &password)
    {
        form.NPDIdEdit()->setText(id);
        form.UsernameEdit()->setText(user);
        form.PasswordEdit()->setText(password);
    }
    bool SubmissionRecorded()
    {
        // Logs in with a new session, because the login result brings the last submission as the
        // server has it. The fixture's own session might show a date it merely remembers.
        TkxSessionManager session;
        session.SetLocation(m_data->GetSessionManager()->Location());
        EXPECT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
        // Judged at the fixture's time: a report that is no longer due there means the submission
        // was recorded.
        return !IsWeeklyReportDue(session.LoginResult()->LastNPDSubmission, FixtureNow());
    }

    QStringList m_messages;
    TaskDialog::Answerer m_previous;
};

TEST_F(NpdReportFormTest, EmptyOrBadFieldsOnlyWarn)
{
    TNPDReportForm form;
    EXPECT_EQ(form.windowTitle(), u"Submit NPD Report"_s);
    EXPECT_TRUE(form.PassiveCheckbox()->isChecked());
    EXPECT_EQ(form.StoreCountEdit()->value(), 1);
    // The form is never shown here, so isVisible would be false in either case; isHidden tells
    // that the label was hidden on purpose.
    EXPECT_TRUE(form.LearnLabel()->isHidden()) << "no web address configured";
    // One input is at fault in each row, and a field of blanks counts as empty. The last row has
    // valid fields and is stopped by the missing server setting alone.
    const struct {
        QString id, user, password, message;
    } cases[] = {
        {u" "_s, u"u"_s, u"p"_s, u"Please specify a value for NPD Id."_s},
        {u"S1"_s, QString(), u"p"_s, u"Please specify a value for username."_s},
        {u"S1"_s, u"u"_s, u"  "_s, u"Please specify a value for password."_s},
        {u"S/1"_s, u"u"_s, u"p"_s, u"The NPD Id may contain only letters and digits."_s},
        {u"S1"_s, u"u"_s, u"p"_s,
         u"No report server is configured, so the report cannot be submitted. Please contact support."_s},
    };
    for (const auto &c : cases) {
        m_messages.clear();
        Fill(form, c.id, c.user, c.password);
        form.SubmitButtonClick();
        EXPECT_EQ(m_messages, QStringList{c.message});
    }
    // After five refusals nothing was recorded on the server, and the id typed was not kept in the
    // settings.
    EXPECT_FALSE(SubmissionRecorded());
    EXPECT_TRUE(NPDIdSetting.Get(Settings()).isEmpty());
}

TEST_F(NpdReportFormTest, ASubmissionIsUploadedRecordedAndRemembered)
{
    START_FTP(server);
    SetMachineValue(QString::fromUtf16(NPDFtpHostSetting), u"127.0.0.1:%1"_s.arg(server.Port()));
    {
        // The first try fails at the login. The exception must leave the progress dialog closed
        // and nothing recorded, and the settings must keep the store count 1 although the form
        // says 3: they are saved only after a successful upload.
        TNPDReportForm form;
        Fill(form, u"S123"_s, QString::fromUtf16(FtpServer::User), u"wrong"_s);
        form.StoreCountEdit()->setValue(3);
        EXPECT_THROW(form.SubmitButtonClick(), Exception);
        EXPECT_FALSE(form.ReportDialog()->IsShowing());
        EXPECT_FALSE(SubmissionRecorded());
        EXPECT_TRUE(NPDIdSetting.Get(Settings()).isEmpty());
        EXPECT_EQ(NPDStoreCountSetting.Get(Settings()), 1);
    }
    TNPDReportForm form;
    Fill(form, u"S123"_s, QString::fromUtf16(FtpServer::User), QString::fromUtf16(FtpServer::Password));
    form.StoreCountEdit()->setValue(3);
    form.StoreNumberEdit()->setValue(2);
    // Active mode is the opposite of the form's default, so reading it back further down shows
    // that the choice was really saved.
    form.PassiveCheckbox()->setChecked(false);
    form.SubmitButtonClick();
    EXPECT_EQ(m_messages, QStringList{u"Report submitted successfully. Thank you!"_s});
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    const QString zip = server.DataIn() + u"/SALES123.zip"_s;
    ASSERT_TRUE(QFile::exists(zip));
    // The end of the uploaded text is the trailer of the fixture week, which ties the file on the
    // server to the report built from the company data.
    EXPECT_TRUE(ZipEntryContents(zip, u"SALES123.txt"_s).endsWith("S12303142010RECORDCOUNT=7DOORCOUNT=3\r\n"));
    EXPECT_TRUE(SubmissionRecorded());
    // The session that is already logged in has to learn of the submission too, or the report
    // would count as due until the next login.
    EXPECT_FALSE(IsWeeklyReportDue(m_data->GetSessionManager()->LoginResult()->LastNPDSubmission, Now()));

    // Remembered, the account encrypted.
    EXPECT_EQ(NPDIdSetting.Get(Settings()), u"S123"_s);
    EXPECT_EQ(NPDStoreCountSetting.Get(Settings()), 3);
    EXPECT_FALSE(NPDPassiveSetting.Get(Settings()));
    // The stored text must differ from the password and give it back when decrypted; either check
    // alone would not show that it is encrypted.
    EXPECT_NE(NPDPasswordSetting.Get(Settings()), QString::fromUtf16(FtpServer::Password));
    EXPECT_EQ(DecryptString(NPDPasswordSetting.Get(Settings())), QString::fromUtf16(FtpServer::Password));
    // A form opened later starts with the remembered values.
    TNPDReportForm again;
    EXPECT_EQ(again.UsernameEdit()->text(), QString::fromUtf16(FtpServer::User));
    EXPECT_EQ(again.StoreNumberEdit()->value(), 2);
    EXPECT_FALSE(again.PassiveCheckbox()->isChecked());
}

// While a slow server holds the upload up, the window answers: the
// progress's Cancel, or the dialog's own, breaks the upload off, records
// nothing, saves nothing and leaves the dialog open for another try.
TEST_F(NpdReportFormTest, CancelDuringTheUploadLeavesTheDialogOpen)
{
    // The trickling listing keeps the upload from finishing, which leaves time to press Cancel.
    START_FTP(server, true, u"trickle"_s);
    SetMachineValue(QString::fromUtf16(NPDFtpHostSetting), u"127.0.0.1:%1"_s.arg(server.Port()));
    for (bool fromProgress : {true, false}) {
        TNPDReportForm form;
        Fill(form, u"S123"_s, QString::fromUtf16(FtpServer::User), QString::fromUtf16(FtpServer::Password));
        bool sawCancel = false;
        QTimer poll;
        // SubmitButtonClick does not return until the upload is over, so the click has to come
        // from a timer that fires within it. That works only while the upload lets events through,
        // which is the point of the test.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TaskDialog *progress = form.ReportDialog();
            // Earlier ticks may come before the upload has begun or its progress is on screen;
            // they do nothing, and the next one looks again.
            if (!form.Uploading() || !progress->IsShowing())
                return;
            auto *box = progress->Window()->findChild<QDialogButtonBox *>(u"ButtonBox"_s);
            QPushButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
            // Noted before the click, which may close the window that holds the button.
            sawCancel = cancel && cancel->isVisible();
            // If the progress had no Cancel button, the dialog's own is clicked in its place. The
            // upload then still ends, and the test fails on sawCancel instead of hanging.
            if (fromProgress && cancel)
                cancel->click();
            else
                form.CancelButton()->click();
        });
        poll.start(100);
        form.SubmitButtonClick();
        poll.stop();
        EXPECT_TRUE(sawCancel) << fromProgress;
        EXPECT_FALSE(form.Uploading());
        EXPECT_FALSE(form.ReportDialog()->IsShowing());
        EXPECT_EQ(form.result(), 0) << "still open";
        // A cancelled upload is quiet: neither a success nor an error message follows.
        EXPECT_EQ(m_messages, QStringList());
        EXPECT_FALSE(QFile::exists(server.DataIn() + u"/SALES123.zip"_s));
    }
    // Checked after both rounds, as neither way of cancelling may record a submission or save the
    // id.
    EXPECT_FALSE(SubmissionRecorded());
    EXPECT_TRUE(NPDIdSetting.Get(Settings()).isEmpty());
}

} // namespace
