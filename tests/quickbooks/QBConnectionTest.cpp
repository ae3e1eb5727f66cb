#include "QBStandInFixture.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBEntity.h"
#include "uQBRequest.h"
#include "XmlTree.h"
#include "ibqComponents.h"

using namespace korv;
using korv::testsvc::TQBStandIn;

namespace {

int Probes(const QStringList &log, const QString &version)
{
    return int(log.count(QStringLiteral("CompanyQueryRq %1 %1").arg(version)));
}

} // namespace

TEST_F(QBStandInTest, AnAcceptedLevelAnswersEveryLowerOneWithoutAsking)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    EXPECT_TRUE(connection.SupportsVersion60());
    EXPECT_TRUE(connection.SupportsVersion41());
    EXPECT_TRUE(connection.SupportsVersion30());
    EXPECT_TRUE(connection.SupportsVersion60());
    // Four questions cost one probe: the accepted 6.0 settles 4.1 and 3.0 and is itself
    // remembered.
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 6.0 6.0"}));
}

TEST_F(QBStandInTest, ARefusedLevelLeavesTheLowerOnesToBeAsked)
{
    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("3.0"));
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    EXPECT_FALSE(connection.SupportsVersion41());
    EXPECT_FALSE(connection.SupportsVersion41()); // remembered
    EXPECT_TRUE(connection.SupportsVersion30());
    // A refused 4.1 says nothing about 3.0, so three calls cost two probes, one per level.
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 4.1 4.1", "CompanyQueryRq 3.0 3.0"}));
    // A new connection string keeps what is known.
    connection.SetConnectionString(Connection(QStringLiteral("Other")));
    EXPECT_TRUE(connection.SupportsVersion30());
    EXPECT_EQ(Log().size(), 2);
}

TEST_F(QBStandInTest, AProbeThatFailsOtherwiseRaisesAndIsAskedAgain)
{
    // An injected error is not a refusal of the level: it must reach the caller and must not be
    // remembered as "not supported".
    TQBStandIn::InjectError(m_file, QStringLiteral("CompanyQueryRq"), 606, QStringLiteral("injected"));
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    try {
        connection.SupportsVersion41();
        FAIL() << "no error";
    } catch (const EibqCompany &e) {
        EXPECT_EQ(e.Code(), 606);
        EXPECT_TRUE(e.Message().startsWith("606: "));
    }
    // Code 0 withdraws the injected error, so the next probe gets a normal answer.
    TQBStandIn::InjectError(m_file, QStringLiteral("CompanyQueryRq"), 0, QString());
    EXPECT_TRUE(connection.SupportsVersion41());
    // The failed probe is logged too, hence two entries for 4.1.
    EXPECT_EQ(Probes(Log(), QStringLiteral("4.1")), 2);
}

TEST(QBTimedList, FreshForOneIntervalFromTheStartOfARefill)
{
    {
        // The fakes must exist before the list, because All.last() is taken to be the timer that
        // the list creates for itself.
        TFakeTimers timers;
        TQBTimedList list;
        TFakeTimer *timer = TFakeTimer::All.last();
        EXPECT_FALSE(list.IsFresh()) << "a new list is stale";
        EXPECT_EQ(timer->Interval, 300000);
        list.MarkFresh();
        EXPECT_TRUE(list.IsFresh());
        list.MarkFresh();
        EXPECT_EQ(timer->Starts, 1) << "a running period is not restarted";
        list.SetRefreshInterval(60000);
        EXPECT_EQ(timer->Interval, 60000);
        EXPECT_EQ(timer->Starts, 2) << "a changed interval starts the period over";
        // Setting the value already in force must not prolong the running period, so Starts stays
        // at 2.
        list.SetRefreshInterval(60000);
        EXPECT_EQ(timer->Starts, 2);
        timer->Fire();
        EXPECT_FALSE(list.IsFresh());
    }
}

TEST(QBConst, LookupsIgnoreCaseAndFallBack)
{
    EXPECT_EQ(ItemTypeDisplayName("itemgroupret"), "Item Group");
    // The two directions fall back differently: an unknown type shows as "Unknown", while an
    // unknown display name becomes an inventory item.
    EXPECT_EQ(ItemTypeDisplayName("ItemFooRet"), "Unknown");
    EXPECT_EQ(ItemTypeFromDisplayName("SERVICE"), "ItemServiceRet");
    EXPECT_EQ(ItemTypeFromDisplayName("Gadget"), "ItemInventoryRet");
    EXPECT_TRUE(IsCashPaymentMethod("CASH"));
    // The whole word has to match, so the plural is not taken for a check.
    EXPECT_FALSE(IsCheckPaymentMethod("Checks"));
    EXPECT_EQ(QBCustomerIncludeElements.size(), 62);
    EXPECT_EQ(QBIncludeRetElements(QBTransactionIncludeElements).count("<IncludeRetElement>"), 7);
}

TEST_F(QBStandInTest, RequestsEscapeEveryTextAndTheWalkReadsTheAnswer)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    // Only the search text goes through QBEscape; the tags around it are markup and would be
    // broken by it.
    const QString request = QBRequestText(
        QStringLiteral("4.1"), QStringLiteral("<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>") +
                                   QBEscape(QStringLiteral("Smith & S")) + QStringLiteral("</Name></NameFilter>") +
                                   QBIncludeRetElements(QBCustomerIncludeElements) + QStringLiteral("</CustomerQueryRq>"));
    EXPECT_FALSE(request.contains(u'\n'));
    EXPECT_TRUE(request.contains("Smith &amp; S"));
    QStringList names;
    // The answer's name is given in lower case on purpose: the walk has to find it whatever its
    // case.
    QBWalkResponse(QBSendRequest(connection, QStringLiteral("4.1"), request), QStringLiteral("customerqueryrs"),
                   [](const QString &name) { return name.compare("CustomerRet", Qt::CaseInsensitive) == 0; },
                   [&names](const TXmlNode &ret) { names << ret.ChildText("FullName"); });
    EXPECT_EQ(names, QStringList({"Smith & Sons"}));

    // An id with a quote is escaped too; nothing found and an error status read as empty.
    names.clear();
    const QString byId = QBRequestText(QStringLiteral("4.0"), QStringLiteral("<ItemQueryRq><ListID>") +
                                                                  QBEscape(QStringLiteral("1\"<x>")) +
                                                                  QStringLiteral("</ListID></ItemQueryRq>"));
    EXPECT_TRUE(byId.contains("1&quot;&lt;x&gt;"));
    // This filter accepts every name, so an empty result cannot come from filtering.
    QBWalkResponse(QBSendRequest(connection, QStringLiteral("4.1"), byId), QStringLiteral("ItemQueryRs"),
                   [](const QString &) { return true; }, [&names](const TXmlNode &ret) { names << ret.Name(); });
    EXPECT_TRUE(names.isEmpty());
    // The first level is the one passed to QBSendRequest, the second the one written in the
    // request text.
    EXPECT_EQ(Log().last(), "ItemQueryRq 4.1 4.0");
}
