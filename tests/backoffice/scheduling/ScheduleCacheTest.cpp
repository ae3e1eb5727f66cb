// The schedule cache against the scheduling test service, which counts its
// fetches, with a tick source the test moves by hand.

#include "AccountService.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "ServerSettings.h"
#include "kxScheduleCacher.h"
#include "kxScheduling_Intf.h"
#include "kxSessionManager.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Text(TDateTime time)
{
    return FromDateTime(time).toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
}

TDateTime At(int year, int month, int day, int hour = 9)
{
    return ToDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

class ScheduleCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxScheduling_Intf_Initialize();
        testsvc::ConfigureServerEnvelope(m_server);
        testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(m_server).Accounts();
        m_content = &testsvc::RegisterContentServices(m_server, accounts);
        m_service = &testsvc::RegisterCatalogServices(m_server, accounts, *m_content).Scheduling();
        m_service->SetAnchor(QDate(2011, 3, 15));
        m_fetchesBefore = m_service->InstallRequests();
        m_host = std::make_unique<testsvc::THTTPServiceHost>(m_server);
        m_host->Start();
        m_manager.SetLocation(m_host->BaseURL() + u"/kxt/carguides/KXHarbor25.dll/BIN"_s);
        ASSERT_TRUE(m_manager.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                    QString::fromUtf16(testsvc::SamplePassword)));
        for (TkxSchedulerCacher *cache : {&m_cache, &m_other}) {
            cache->SetSessionManager(&m_manager);
            cache->SetTickSource([this] { return m_tick; });
        }
        m_tick = 1000;
    }
    void TearDown() override
    {
        m_content->Reload();
        FreeRemoteObjects();
        m_host->Stop();
    }

    // The fetches of this test (the services live as long as the process).
    int Fetches() const { return m_service->InstallRequests() - m_fetchesBefore; }
    QString Range() const
    {
        const auto [start, end] = m_service->LastRange();
        return Text(start) + u" - "_s + Text(end);
    }
    QString Ids(int year, int month)
    {
        QStringList ids;
        const kxScheduledInstall5Array &installs = *m_cache.GetSchedule(month, year)->Installs();
        // Without the demo week (39001 to 39006), which only adds to March.
        for (int i = 0; i < installs.Count(); ++i) {
            const qint32 id = installs.GetItems(i)->InstallId;
            if (id < 39001 || id > 39006)
                ids << QString::number(id);
        }
        return ids.join(u' ');
    }
    qint32 Add(TkxSchedulerCacher &cache, TDateTime start, TDateTime end)
    {
        kxScheduledInstall5 install;
        install.Subject = u"Added"_s;
        install.StartTime = start;
        install.EndTime = end;
        qint32 id = 0;
        cache.AddInstall(install, id);
        return id;
    }

    TROServer m_server;
    testsvc::TContentServices *m_content = nullptr;
    testsvc::TSchedulingService *m_service = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
    TkxSessionManager m_manager;
    TkxSchedulerCacher m_cache, m_other;
    quint32 m_tick = 0;
    int m_fetchesBefore = 0;
};

} // namespace

TEST(ScheduleRefreshSeconds, RoundsToTheNearestSecondHalvesUp)
{
    const struct {
        quint32 ms;
        qint32 seconds;
    } cases[] = {{0, 0}, {1499, 1}, {1500, 2}, {60000, 60}, {4294967295u, 4294967}};
    for (const auto &c : cases)
        EXPECT_EQ(ScheduleRefreshSeconds(c.ms), c.seconds) << c.ms;
}

TEST_F(ScheduleCacheTest, FetchRangesFromTheMonthsAround)
{
    EXPECT_EQ(m_cache.RefreshSeconds(), 60);
    const struct {
        int year, month, before, after;
        const char16_t *range;
    } cases[] = {
        {2011, 3, 0, 0, u"2011-03-01 00:00:00.000 - 2011-03-31 23:59:59.999"},
        {2012, 1, 1, 1, u"2011-12-01 00:00:00.000 - 2012-02-29 23:59:59.999"},
        {2011, 12, 0, 1, u"2011-12-01 00:00:00.000 - 2012-01-31 23:59:59.999"},
        {2011, 6, -2, 0, u"2011-06-01 00:00:00.000 - 2011-06-30 23:59:59.999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month);
        ASSERT_NE(m_cache.GetInstalls(c.year, c.month, true, c.before, c.after), nullptr);
        EXPECT_EQ(Range(), QString::fromUtf16(c.range));
    }
}

TEST_F(ScheduleCacheTest, FreshWithinTheRefreshAgeUnlessForced)
{
    m_cache.GetInstalls(2011, 3, false, 1, 1);
    EXPECT_EQ(Fetches(), 1);
    EXPECT_EQ(Ids(2011, 3), u"2 3 5"_s);
    EXPECT_EQ(Ids(2011, 2), u"1 45303 45302 45301"_s);   // with the installer report's month
    EXPECT_EQ(Ids(2011, 4), u"4"_s);
    m_tick += 59999;
    m_cache.GetInstalls(2011, 3, false, 1, 1);
    EXPECT_EQ(Fetches(), 1);
    m_cache.GetInstalls(2011, 3, true, 1, 1);
    EXPECT_EQ(Fetches(), 2) << "forced";
    m_tick += 60000;
    m_cache.GetInstalls(2011, 3, false, 1, 1);
    EXPECT_EQ(Fetches(), 3) << "stale";

    // Only the requested month was stamped: a neighbour is fetched, even
    // while the tick count is still below the refresh age.
    TkxSchedulerCacher early;
    early.SetSessionManager(&m_manager);
    early.SetTickSource([] { return 5u; });
    early.GetInstalls(2011, 3, false, 1, 1);
    EXPECT_FALSE(early.GetSchedule(4, 2011)->Stamped());
    early.GetInstalls(2011, 4, false, 0, 0);
    EXPECT_EQ(Fetches(), 5);
    early.GetInstalls(2011, 4, false, 0, 0);
    EXPECT_EQ(Fetches(), 5);

    // A wrapped tick count still measures the true age.
    m_tick = 0xFFFFFF00u;
    m_cache.GetInstalls(2011, 3, true, 0, 0);
    m_tick = 0x100u;
    m_cache.GetInstalls(2011, 3, false, 0, 0);
    EXPECT_EQ(Fetches(), 6);

    // Age 0: every request asks.
    m_cache.SetRefreshSeconds(0);
    m_cache.GetInstalls(2011, 3, false, 0, 0);
    m_cache.GetInstalls(2011, 3, false, 0, 0);
    EXPECT_EQ(Fetches(), 8);
}

TEST_F(ScheduleCacheTest, AFetchEmptiesTheMonthsItCovers)
{
    m_cache.GetInstalls(2011, 3, false, 1, 1);
    const quint32 aprilStamp = m_cache.GetSchedule(4, 2011)->Stamp();
    // Another client deletes April's appointment and adds one from the last
    // day of February into March.
    m_other.DeleteInstall(4);
    const qint32 spanning = Add(m_other, At(2011, 2, 28, 22), At(2011, 3, 1, 10));
    m_tick += 1000;
    m_cache.GetInstalls(2011, 3, true, 0, 1);
    EXPECT_EQ(Ids(2011, 4), QString()) << "emptied neighbour";
    EXPECT_EQ(m_cache.GetSchedule(4, 2011)->Stamp(), aprilStamp);
    // February lies outside the range; it was emptied once, then holds what
    // the answer had of it.
    EXPECT_EQ(Ids(2011, 2), QString::number(spanning));
    EXPECT_EQ(m_cache.GetSchedule(3, 2011)->Stamp(), 2000u);

    // A month without appointments on the server: present, stamped, empty.
    m_other.DeleteInstall(2);
    m_other.DeleteInstall(3);
    m_other.DeleteInstall(5);
    for (int id = 39001; id <= 39006; ++id)
        m_other.DeleteInstall(id);
    m_cache.GetInstalls(2011, 3, true, 0, 0);
    EXPECT_EQ(Ids(2011, 3), QString());
    m_cache.GetInstalls(2011, 9, false, 0, 0);
    EXPECT_TRUE(m_cache.GetSchedule(9, 2011)->Stamped());
    EXPECT_EQ(m_cache.GetSchedule(9, 2011)->Installs()->Count(), 0);
}

TEST_F(ScheduleCacheTest, LocalPatchesAndFailures)
{
    m_cache.GetInstalls(2011, 3, false, 0, 0);
    const int months = m_cache.Schedules().GetCount();
    // A month that is not cached: the server stores it, the cache stays.
    const qint32 id = Add(m_cache, At(2011, 7, 4), At(2011, 7, 4, 11));
    EXPECT_GT(id, 0);
    EXPECT_EQ(m_cache.Schedules().GetCount(), months);
    // A move out to a month that is not cached leaves no copy.
    kxScheduledInstall5 moved;
    moved.InstallId = 2;
    moved.Subject = u"Moved"_s;
    moved.StartTime = At(2011, 8, 1);
    moved.EndTime = At(2011, 8, 1, 11);
    m_cache.UpdateInstall(moved);
    EXPECT_EQ(Ids(2011, 3), u"3 5"_s);
    EXPECT_EQ(m_cache.Schedules().GetCount(), months);
    // Deleting an id no month holds changes nothing here.
    const int before = Fetches();
    m_cache.DeleteInstall(9999);
    EXPECT_EQ(Ids(2011, 3), u"3 5"_s);
    EXPECT_EQ(Fetches(), before);

    // A failed fetch keeps the month and its stamp.
    const quint32 stamp = m_cache.GetSchedule(3, 2011)->Stamp();
    m_manager.Logout();
    m_tick += 120000;
    EXPECT_THROW(m_cache.GetInstalls(2011, 3, false, 0, 0), Exception);
    EXPECT_EQ(Ids(2011, 3), u"3 5"_s);
    EXPECT_EQ(m_cache.GetSchedule(3, 2011)->Stamp(), stamp);
    EXPECT_THROW(Add(m_cache, At(2011, 3, 2), At(2011, 3, 2, 10)), Exception);
    EXPECT_EQ(Ids(2011, 3), u"3 5"_s);
}
