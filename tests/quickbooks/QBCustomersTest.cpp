#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "CrashReporter.h"
#include "ibqComponents.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"

#include <QDirIterator>
#include <QFile>

using namespace korv;
using korv::testsvc::TQBStandIn;
namespace demo = korv::testsvc::qbdemo;

namespace {

// Keeps the list's own order, so comparing the result checks the sorting and any doubled entries
// as well as the names.
QStringList Names(const TQBCustomerCache *bucket)
{
    QStringList names;
    for (int i = 0; i < bucket->Customers->Count(); ++i)
        names << bucket->Customers->GetItem(i)->FullName;
    return names;
}

// The tests compare whole request texts, so the order of these elements counts as much as their
// presence. A change to what the cache asks for has to be repeated here.
const QString CustomerElements =
    QStringLiteral("<IncludeRetElement>TimeCreated</IncludeRetElement><IncludeRetElement>TimeModified</IncludeRetElement>"
                   "<IncludeRetElement>IsActive</IncludeRetElement><IncludeRetElement>ListID</IncludeRetElement>"
                   "<IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>Balance</IncludeRetElement>"
                   "<IncludeRetElement>Name</IncludeRetElement><IncludeRetElement>Phone</IncludeRetElement>"
                   "<IncludeRetElement>AltPhone</IncludeRetElement><IncludeRetElement>Contact</IncludeRetElement>"
                   "<IncludeRetElement>Fax</IncludeRetElement><IncludeRetElement>ParentRef</IncludeRetElement>"
                   "<IncludeRetElement>BillAddress</IncludeRetElement><IncludeRetElement>CreditCardInfo</IncludeRetElement>"
                   "<IncludeRetElement>PreferredPaymentMethodRef</IncludeRetElement>"
                   "<IncludeRetElement>TermsRef</IncludeRetElement><IncludeRetElement>SalesRepRef</IncludeRetElement>"
                   "<IncludeRetElement>SalesTaxCodeRef</IncludeRetElement>"
                   "<IncludeRetElement>ItemSalesTaxRef</IncludeRetElement><IncludeRetElement>Email</IncludeRetElement>"
                   "<IncludeRetElement>CompanyName</IncludeRetElement><IncludeRetElement>AltContact</IncludeRetElement>"
                   "<IncludeRetElement>CustomerTypeRef</IncludeRetElement><IncludeRetElement>ShipAddress</IncludeRetElement>"
                   "<IncludeRetElement>AccountNumber</IncludeRetElement><IncludeRetElement>ResaleNumber</IncludeRetElement>"
                   "<IncludeRetElement>CreditLimit</IncludeRetElement><IncludeRetElement>Notes</IncludeRetElement>");

class QBCustomerCacheTest : public QBStandInTest {
protected:
    // The base SetUp runs first, since Connection() relies on what the fixture prepares. The
    // connection gets its string before the cache is given it.
    void SetUp() override
    {
        QBStandInTest::SetUp();
        m_connection.SetConnectionString(Connection());
        m_cache.SetConnection(&m_connection);
        m_cache.SetRefreshInterval(60000);
    }
    // Counts customer requests at any level. Level probes are CompanyQueryRq entries and do not
    // match the filter.
    int Queries() const { return int(Log().filter(QStringLiteral("CustomerQueryRq")).size()); }

    // The order of these members matters. The fakes are in place before the cache can create a
    // timer, and as members are destroyed in reverse order, the cache goes first, while its
    // connection and the fakes still exist.
    TFakeTimers m_timers;
    TQBConnection m_connection;
    TQBCustomerCacheList m_cache;
};

} // namespace

TEST_F(QBCustomerCacheTest, AStartsWithBucketIsReusedWhileFreshAndRefilledAfter)
{
    TQBCustomerCache *bucket = m_cache.GetStartsWithCache(QStringLiteral("S"));
    EXPECT_EQ(Names(bucket), QStringList({"Sandy Credit", "Smith & Sons"}));
    // The whole text is compared, so a change in the header, the filter or the element list shows
    // up here.
    EXPECT_EQ(m_requests.last(),
              QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                             "<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>S</Name>"
                             "</NameFilter>") +
                  CustomerElements + QStringLiteral("</CustomerQueryRq></QBXMLMsgsRq></QBXML>"));
    // The cache asks for level 4.1 before its first query; the probe is therefore the first entry.
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 4.1 4.1", "CustomerQueryRq 4.1 4.1"}));

    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("S")), bucket);
    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("s")), bucket) << "the text's case does not matter";
    // Three calls so far, with "S" twice and "s" once, but a single query and a single bucket.
    EXPECT_EQ(Queries(), 1);
    EXPECT_EQ(m_cache.Count(), 1);

    // Only one bucket exists, so the newest timer is the one of its list. Its interval shows that
    // the value set on the cache in SetUp reached the list.
    TFakeTimer *timer = TFakeTimer::All.last();
    EXPECT_EQ(timer->Interval, 60000);
    // Firing the timer only marks the list stale. The customers stay until the next call for this
    // letter, which empties and refills the same bucket, so pointers to the bucket remain valid.
    timer->Fire();
    EXPECT_EQ(bucket->Customers->Count(), 2) << "a stale bucket stays readable";
    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("S")), bucket);
    EXPECT_EQ(Queries(), 2);
    EXPECT_EQ(Names(bucket), QStringList({"Sandy Credit", "Smith & Sons"})) << "emptied before the refill";
    EXPECT_TRUE(bucket->Customers->IsFresh());
}

// Unlike a letter bucket, a range bucket is not marked fresh after its fill. Two calls that differ
// only in case share one bucket, yet send two queries.
TEST_F(QBCustomerCacheTest, ARangeBucketIsRefilledOnEveryCall)
{
    TQBCustomerCache *bucket = m_cache.GetRangeCache(QString(), QStringLiteral("A"));
    EXPECT_EQ(m_cache.GetRangeCache(QString(), QStringLiteral("a")), bucket);
    // An empty start leaves the range open below, so it takes the names that sort before "A",
    // those beginning with a digit or a sign.
    EXPECT_EQ(Names(bucket), QStringList({"&Co Customs", "4 Wheel Outfitters", "7th Street Sound"}));
    EXPECT_FALSE(bucket->Customers->IsFresh());
    EXPECT_EQ(Queries(), 2);
    // The range request is written as 4.0 though it is sent at 4.1, while the letter request uses
    // 4.1 for both.
    EXPECT_EQ(Log().last(), "CustomerQueryRq 4.1 4.0");
    EXPECT_EQ(m_requests.last(),
              QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                             "<CustomerQueryRq><NameRangeFilter><FromName></FromName><ToName>A</ToName></NameRangeFilter>") +
                  CustomerElements + QStringLiteral("</CustomerQueryRq></QBXMLMsgsRq></QBXML>"));
}

TEST_F(QBCustomerCacheTest, TheObjectSearchFillsTheSameBucketsWhen41IsRefused)
{
    struct Case {
        const char *highest;
        QStringList log; // after the probes
    };
    // At 3.0 the letter search is sent at 3.0 but the range search at 2.0; at 2.0 both use 2.0.
    // Each row has two entries for three calls, because the second call for the letter finds a
    // fresh bucket.
    const Case cases[] = {
        {"3.0", {"CustomerQueryRq 3.0 3.0", "CustomerQueryRq 2.0 2.0"}},
        {"2.0", {"CustomerQueryRq 2.0 2.0", "CustomerQueryRq 2.0 2.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highest);
        TQBStandIn::SetHighestVersion(m_file, QLatin1StringView(c.highest));
        // A connection remembers the levels it has probed, so each case needs a new one, and a new
        // cache with no buckets from the case before.
        TQBConnection connection;
        connection.SetConnectionString(Connection());
        TQBCustomerCacheList cache;
        cache.SetConnection(&connection);
        TQBCustomerCache *letter = cache.GetStartsWithCache(QStringLiteral("S"));
        EXPECT_EQ(cache.GetStartsWithCache(QStringLiteral("s")), letter);
        TQBCustomerCache *range = cache.GetRangeCache(QString(), QStringLiteral("A"));
        EXPECT_EQ(Names(letter), QStringList({"Sandy Credit", "Smith & Sons"}));
        EXPECT_EQ(Names(range), QStringList({"&Co Customs", "4 Wheel Outfitters", "7th Street Sound"}));
        EXPECT_EQ(letter->Key, "S");
        EXPECT_EQ(range->ToName, "A");
        EXPECT_EQ(letter->Customers->GetItem(1)->CreditCardNumber, "4111111111111111");
        // The filter drops the level probes, leaving the customer queries.
        EXPECT_EQ(Log().filter("CustomerQueryRq"), c.log);
        // The log belongs to the company file and outlives the connection, so it is cleared or the
        // next case would see these entries too.
        TQBStandIn::ClearRequestLog(m_file);
    }
}

// This lookup only chooses or creates a bucket and sends nothing, not even a level probe, so a new
// bucket stays stale until a Get call fills it.
TEST_F(QBCustomerCacheTest, FindCacheForNameUsesTheStrictRangeAndLettersAToZ)
{
    // An empty name belongs to no bucket, and asking for one must not create any.
    EXPECT_EQ(m_cache.FindCacheForName(QString()), nullptr);
    EXPECT_EQ(m_cache.Count(), 0);

    // Without buckets: a new, stale one per letter, and one range bucket before "A".
    TQBCustomerCache *s = m_cache.FindCacheForName(QStringLiteral("sam's audio"));
    EXPECT_EQ(s->Key, "S");
    EXPECT_FALSE(s->Customers->IsFresh());
    TQBCustomerCache *digits = m_cache.FindCacheForName(QStringLiteral("4x4 Shop"));
    EXPECT_TRUE(digits->Key.isEmpty());
    EXPECT_TRUE(digits->FromName.isEmpty());
    EXPECT_EQ(digits->ToName, "A");

    // Pairs a name with the existing bucket it has to land in; no row may create a new one.
    struct Case {
        const char *name;
        TQBCustomerCache *bucket;
    };
    // "Smith" and "s" share the letter bucket, while "1st Choice" and "!" sort before "A" and
    // share the range bucket.
    const Case cases[] = {{"Smith", s}, {"s", s}, {"1st Choice", digits}, {"!", digits}};
    for (const Case &c : cases)
        EXPECT_EQ(m_cache.FindCacheForName(QLatin1StringView(c.name)), c.bucket) << c.name;
    // "A" is not strictly below "A": it gets its own letter.
    TQBCustomerCache *a = m_cache.FindCacheForName(QStringLiteral("A"));
    EXPECT_NE(a, digits);
    EXPECT_EQ(a->Key, "A");
    // The three buckets are "S", the range before "A", and "A" itself.
    EXPECT_EQ(m_cache.Count(), 3);
    EXPECT_TRUE(Log().isEmpty());

    // A bucket made here is filled by the next call for its letter.
    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("S")), s);
    EXPECT_EQ(Names(s), QStringList({"Sandy Credit", "Smith & Sons"}));
}

TEST_F(QBCustomerCacheTest, TheCustomerRetTextRoundTrips)
{
    TQBCustomerCache *bucket = m_cache.GetStartsWithCache(QStringLiteral("S"));
    // The id is lowered to show that the search by ListID ignores case.
    TQBCustomer *credit = m_cache.FindByListID(QString::fromLatin1(demo::CustomerCredit).toLower());
    ASSERT_NE(credit, nullptr);
    // Balances are held as whole hundredths: "-12.5" is kept as -1250 and written back as
    // "-12.50".
    EXPECT_EQ(credit->Balance, -1250) << "read from \"-12.5\"";
    // Neither card data nor references: the fixed elements and the end tag.
    EXPECT_EQ(credit->SaveToXML(),
              "<CustomerRet><ListID>80000361-1262304000</ListID><TimeCreated>2010-01-04T09:00:00</TimeCreated>"
              "<TimeModified>2010-01-04T09:00:00</TimeModified><Name>Sandy Credit</Name><FullName>Sandy Credit</FullName>"
              "<IsActive>true</IsActive><BillAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4>"
              "<City></City><State></State><PostalCode></PostalCode></BillAddress><Contact></Contact>"
              "<Phone>5035550199</Phone><AltPhone></AltPhone><Fax></Fax><Email></Email><Balance>-12.50</Balance>"
              "</CustomerRet>");

    // Index 1 relies on the list order checked in the earlier tests, where this customer follows
    // "Sandy Credit".
    const TQBCustomer *smith = bucket->Customers->GetItem(1);
    const QString xml = smith->SaveToXML();
    EXPECT_TRUE(xml.contains("<Name>Smith &amp; Sons</Name><FullName>Smith &amp; Sons</FullName>"));
    EXPECT_TRUE(xml.contains("<Addr1>Smith &amp; Sons</Addr1><Addr2>12 Main St</Addr2>"));
    EXPECT_TRUE(xml.contains("<Balance>0.00</Balance><TermsRef><ListID>80000060-1262304000</ListID>"
                             "<FullName>Net 30</FullName></TermsRef><SalesTaxCodeRef>"));
    EXPECT_TRUE(xml.endsWith("<FullName>Visa</FullName></PreferredPaymentMethodRef><CreditCardInfo>"
                             "<CreditCardNumber>4111111111111111</CreditCardNumber><ExpirationMonth>12</ExpirationMonth>"
                             "<ExpirationYear>2030</ExpirationYear><NameOnCard>Bob Smith</NameOnCard>"
                             "<CreditCardAddress>12 Main St</CreditCardAddress>"
                             "<CreditCardPostalCode>97205</CreditCardPostalCode></CreditCardInfo></CustomerRet>"))
        << qPrintable(xml);

    // The integrator's customer component takes the text, and it reads back whole.
    TibqCustomer component;
    component.SetQBResponseAggregate(xml);
    EXPECT_EQ(component.Property("CustomerName"), "Smith & Sons");
    // A path with a slash reaches into a reference, here to the name inside ItemSalesTaxRef.
    EXPECT_EQ(component.Property("ItemSalesTaxRef/FullName"), "State Tax");
    TQBCustomer copy;
    copy.LoadFromXML(component.QBResponseAggregate());
    // Equal text after the detour through the component shows that neither side dropped or changed
    // a field that is saved.
    EXPECT_EQ(copy.SaveToXML(), xml);

    // A text without card data changes only what it holds.
    copy.LoadFromXML(QStringLiteral("<CustomerRet><Phone>5035550000</Phone><Balance>10.125</Balance>"
                                    "<SalesRepRef><FullName>TT</FullName></SalesRepRef></CustomerRet>"));
    EXPECT_EQ(copy.Phone, "5035550000");
    // 10.125 is 1012.5 hundredths and is kept as 1012, not 1013.
    EXPECT_EQ(copy.Balance, 1012);
    EXPECT_EQ(copy.SalesRepFullName, "TT");
    // The reference in the text has a FullName but no ListID, so the ListID reads as empty. Fields
    // whose element is absent altogether, such as the card data and FullName below, keep their old
    // values.
    EXPECT_TRUE(copy.SalesRepListID.isEmpty());
    EXPECT_EQ(copy.CreditCardNumber, "4111111111111111");
    EXPECT_EQ(copy.CreditCardExpirationYear, 2030);
    EXPECT_EQ(copy.FullName, "Smith & Sons");
}

TEST_F(QBCustomerCacheTest, AFillThatFailsLeavesItsBucketEmptyAndStale)
{
    // A third "S" customer whose TimeCreated cannot be read, after two good ones.
    TQBStandIn::RunSql(m_file, QStringLiteral("INSERT INTO lists (kind, list_id, name, full_name, time_created) "
                                              "VALUES ('Customer', '8000FFFF-1262304000', 'Sz', 'Sz', 'soon')"));
    // The error comes up while the answer is being read, after the request itself went through.
    // The two customers read before it must not remain, or the bucket would pass for a complete
    // one.
    EXPECT_THROW(m_cache.GetStartsWithCache(QStringLiteral("S")), Exception);
    // The bucket survives the failed fill. This has to be an assertion that stops the test,
    // because the next line takes item 0.
    ASSERT_EQ(m_cache.Count(), 1);
    TQBCustomerCache *bucket = m_cache.GetItem(0);
    EXPECT_EQ(bucket->Customers->Count(), 0);
    EXPECT_FALSE(bucket->Customers->IsFresh());

    TQBStandIn::RunSql(m_file, QStringLiteral("UPDATE lists SET time_created = '2010-05-01T08:00:00' WHERE name = 'Sz'"));
    // As the bucket was left stale, the same call simply tries again, without waiting for a timer.
    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("S")), bucket);
    EXPECT_EQ(Names(bucket), QStringList({"Sandy Credit", "Smith & Sons", "Sz"}));
    EXPECT_EQ(Queries(), 2);

    // A refused request: the same, and the error reaches the caller.
    TFakeTimer::All.last()->Fire();
    TQBStandIn::InjectError(m_file, QStringLiteral("CustomerQueryRq"), 606, QStringLiteral("injected"));
    EXPECT_THROW(m_cache.GetStartsWithCache(QStringLiteral("S")), EibqQBObject);
    EXPECT_EQ(bucket->Customers->Count(), 0);
    EXPECT_THROW(m_cache.GetRangeCache(QString(), QStringLiteral("A")), EibqQBObject);
    // The range bucket is created before its request is sent, so it stays in the cache, empty,
    // although the call threw.
    EXPECT_EQ(m_cache.Count(), 2);
    EXPECT_EQ(m_cache.GetItem(1)->Customers->Count(), 0);
    TQBStandIn::InjectError(m_file, QStringLiteral("CustomerQueryRq"), 0, QString());
    EXPECT_EQ(m_cache.GetStartsWithCache(QStringLiteral("S"))->Customers->Count(), 3);
    // Refused requests are logged too: one unreadable answer, one good fill, a refusal for "S", a
    // refusal for the range, and the last good fill make five.
    EXPECT_EQ(Queries(), 5);
}

TEST_F(QBCustomerCacheTest, AFillAskedForAgainWhileItRunsSendsNothing)
{
    TQBCustomerCache *nested = nullptr;
    // Runs while a request is under way and calls back into the cache. The check on nested keeps
    // it to one round: it is set before the range call, whose own request comes through here as
    // well.
    m_onRequest = [&](const QString &text) {
        if (text.contains("<CustomerQueryRq>") && !nested) {
            // The bucket is already being filled, so the call hands it back still empty instead of
            // sending a second request or waiting.
            nested = m_cache.GetStartsWithCache(QStringLiteral("S"));
            EXPECT_EQ(nested->Customers->Count(), 0) << "returned at once";
            EXPECT_EQ(Names(m_cache.GetRangeCache(QString(), QStringLiteral("A"))),
                      QStringList({"&Co Customs", "4 Wheel Outfitters", "7th Street Sound"}));
        }
    };
    TQBCustomerCache *bucket = m_cache.GetStartsWithCache(QStringLiteral("S"));
    EXPECT_EQ(nested, bucket);
    // The outer fill finishes undisturbed; a second fill of the same bucket could have left names
    // doubled.
    EXPECT_EQ(Names(bucket), QStringList({"Sandy Credit", "Smith & Sons"}));
    EXPECT_TRUE(bucket->Customers->IsFresh());
    // The nested range call was its own bucket and asked once.
    EXPECT_EQ(Queries(), 2);
}

// Loads customers with cards, makes a refill fail, writes a crash report of the failure, and then
// looks for the card numbers in all text that came out of it.
TEST_F(QBCustomerCacheTest, NoCardNumberLeavesMemory)
{
    const QStringList cards{QStringLiteral("4111111111111111"), QStringLiteral("5555555555554444")};
    // The message handler is a plain function pointer, so its lambda cannot capture anything. The
    // list is static for that reason, and is cleared because it would keep its content if the test
    // ran again in the same process.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages << message; });

    m_cache.GetStartsWithCache(QStringLiteral("S"));
    m_cache.GetStartsWithCache(QStringLiteral("J"));
    // Proves that a card number really is in memory; without it the search below could pass for
    // lack of anything to find.
    ASSERT_EQ(m_cache.FindByListID(QLatin1StringView(demo::CustomerJones))->CreditCardNumber, cards[1]);
    TibqCustomer component;
    component.SetQBResponseAggregate(m_cache.FindByListID(QLatin1StringView(demo::CustomerSmith))->SaveToXML());

    // The first timer belongs to the "S" bucket, which was created first; the last one would be
    // that of "J". Making "S" stale forces the request that the injected error then fails.
    TFakeTimer::All.first()->Fire();
    TQBStandIn::InjectError(m_file, QStringLiteral("CustomerQueryRq"), 851, QStringLiteral("injected"));
    std::exception_ptr failure;
    try {
        m_cache.GetStartsWithCache(QStringLiteral("S"));
    } catch (...) {
        // The exception is kept as a pointer so that it can be given to the reporter after the
        // catch block has ended.
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    CrashReporter &reporter = CrashReporter::Instance();
    // The reporter is a single shared instance, so its folder is noted here and put back after the
    // report.
    const QString folder = reporter.ReportFolder();
    reporter.SetReportFolder(test::Folders().home + QStringLiteral("/CrashReports"));
    const CrashReport report = reporter.Report(failure);
    reporter.SetReportFolder(folder);
    qInstallMessageHandler(previous);

    // An empty file name means that the report was not saved, and then the search of the files
    // would not cover it.
    EXPECT_FALSE(report.fileName.isEmpty()) << qPrintable(report.saveError);
    QStringList texts = messages;
    texts << report.Text();
    int files = 0;
    // Hidden files and all subfolders are included, so the search covers everything under the
    // test's root folder except what is skipped below.
    QDirIterator it(test::Folders().root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QStringLiteral(".qbw")))
            continue; // company files hold the customers' cards, as QuickBooks does
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            // Latin-1 turns every byte into one character, so binary files can be searched for the
            // digits too.
            texts << QString::fromLatin1(f.readAll());
            ++files;
        }
    }
    // Guards against passing because no file was read at all.
    EXPECT_GT(files, 0);
    for (const QString &text : texts)
        for (const QString &card : cards)
            EXPECT_FALSE(text.contains(card)) << qPrintable(text.left(200));
}
