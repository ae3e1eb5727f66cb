// The test product, forum and scheduling services through korv's own
// channels and messages (TkxServiceCall on the session's location), as a
// server library and behind the HTTP host with SOAP; and the forum model
// against the forum service.

#include "AccountService.h"
#include "CatalogControl.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "ServerLibraryControl.h"
#include "ServerSettings.h"
#include "TestText.h"
#include "kxForumStructure.h"
#include "kxForums_Intf.h"
#include "kxProducts_Intf.h"
#include "kxScheduleCacher.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicles_Intf.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// How the client reaches the services: a server library loaded into this process, or an HTTP host
// started by the fixture that speaks SOAP.
enum class Route { Library, HTTPSOAP };

// GoogleTest finds this overload by argument-dependent lookup and shows the name of the route
// instead of the raw bytes of the value.
void PrintTo(Route route, std::ostream *out)
{
    *out << (route == Route::Library ? "Library" : "HTTPSOAP");
}

// Logs in over the route under test and gives each test a side entrance to the same services
// through Control and Sql. Calls go through m_manager; commands bypass the session and the
// channel. Either m_library is set, or m_server, m_content, m_catalog and m_host are.
class CatalogServiceTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override
    {
        kxUsers_Intf_Initialize();
        kxVehicles_Intf_Initialize();
        kxProducts_Intf_Initialize();
        kxForums_Intf_Initialize();
        kxScheduling_Intf_Initialize();
        if (GetParam() == Route::Library) {
            m_location = QStringLiteral(CATALOG_SERVER_DLL);
            // Opens the same file that the session uses as its location, so commands reach the
            // copy of the services that answers the calls.
            m_library = std::make_unique<ServerLibraryControl>(CATALOG_SERVER_DLL, "CatalogTestControl");
        } else {
            m_server = std::make_unique<TROServer>();
            testsvc::ConfigureServerEnvelope(*m_server);
            // The order is fixed by what each step needs: both later registrations take the
            // accounts, and the catalogue also takes the content services.
            testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(*m_server).Accounts();
            m_content = &testsvc::RegisterContentServices(*m_server, accounts);
            m_catalog = &testsvc::RegisterCatalogServices(*m_server, accounts, *m_content);
            m_host = std::make_unique<testsvc::THTTPServiceHost>(*m_server);
            m_host->Start();
            // The address comes from the host, so it is read after Start.
            m_location = m_host->BaseURL() + u"/kxt/carguides/KXHarbor25.dll/SOAP"_s;
        }
        m_manager.SetLocation(m_location);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_manager.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                    QString::fromUtf16(testsvc::SamplePassword)));
    }
    void TearDown() override
    {
        // Comes first, while the services of either route still exist. Changes made by one test
        // could otherwise reach the next one through the library's copy of the data.
        Control(u"reload"_s);
        FreeRemoteObjects();
        if (m_host)
            m_host->Stop();
    }
    // m_library tells the routes apart: it is set for the library alone, and otherwise the command
    // goes straight to the services in this process.
    QString Control(const QString &command)
    {
        return m_library ? (*m_library)(command) : CatalogControl(*m_catalog, *m_content, command);
    }
    // Looks at the stored data behind the service's back, so a test can check what a call really
    // changed. Answers the first column as text.
    QString Sql(const char *query) { return Control(u"sql "_s + QString::fromLatin1(query)); }

    QString m_location;
    TkxSessionManager m_manager;
    std::unique_ptr<ServerLibraryControl> m_library;
    std::unique_ptr<TROServer> m_server;
    testsvc::TContentServices *m_content = nullptr;
    testsvc::TCatalogServices *m_catalog = nullptr;
    // Declared after m_server and so destroyed before it; the host is constructed on that server.
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
};

// Joins the part numbers in the order of the answer, so one comparison checks both the selection
// and its order.
QString PartNumbers(const kxProduct4Array &products)
{
    QStringList parts;
    for (int i = 0; i < products.Count(); ++i)
        parts << products.GetItems(i)->PartNumber;
    return parts.join(u' ');
}

} // namespace

// Goes through the product service's calls on one session, with an empty or refused answer beside
// the filled ones where there is one.
TEST_P(CatalogServiceTest, TheSixProductOperations)
{
    const TkxServiceCall<CokxProductServices> call(m_manager);
    std::unique_ptr<kxProduct4Array> products;
    call->GetProducts2(call.SessionId(), 11, products);
    EXPECT_EQ(PartNumbers(*products), u"CV-TH4 VL-4200 VL-BP1 VL-KIT1"_s);
    // Item 1 is VL-4200, the second part number in the list above.
    kxProduct4 *starter = products->GetItems(1);
    EXPECT_EQ(starter->ProductID, 5001);
    EXPECT_EQ(starter->Manufacturer, u"Voltline"_s);
    EXPECT_TRUE(starter->Universal);
    ASSERT_EQ(starter->GetAttributeGroups()->Count(), 2);
    EXPECT_EQ(starter->GetAttributeGroups()->GetItems(1), 30);
    // The variable still holds the previous answer; the call leaves the new, empty array in its
    // place.
    call->GetProducts2(call.SessionId(), 31, products);
    EXPECT_EQ(products->Count(), 0) << "the branch without products";

    // One term of several words: each word somewhere in the product.
    kxStringArray terms;
    // Both words travel in one array element, and their case differs from the "Voltline" in the
    // data.
    terms.Add(u"voltline REMOTE"_s);
    call->SearchAllProducts(call.SessionId(), &terms, products);
    EXPECT_EQ(PartNumbers(*products), u"VL-4200 VL-5900 VL-KIT1"_s);

    std::unique_ptr<kxProduct10> product;
    call->GetProduct2(call.SessionId(), 5001, product);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->ProductID, 5001);
    ASSERT_EQ(product->GetSpecs()->Count(), 3);
    EXPECT_EQ(product->GetSpecs()->GetItems(0)->ProductSpec, u"Range: 1500 ft"_s);
    call->GetProduct2(call.SessionId(), 5004, product);
    // A product without specifications answers an empty list.
    EXPECT_EQ(product->GetSpecs()->Count(), 0);

    std::unique_ptr<kxProductManufacturerArray> all;
    EXPECT_TRUE(call->GetAllProductManufacturers(call.SessionId(), all));
    ASSERT_EQ(all->Count(), 8);
    EXPECT_EQ(all->GetItems(0)->Manufacturer, u"Arclight Video"_s);
    EXPECT_EQ(all->GetItems(5)->Email, u"dealers@voltline.example"_s);
    std::unique_ptr<kxProductManufacturer2Array> visible;
    call->GetVisibleProductManufacturers(call.SessionId(), visible);
    // Four of the eight manufacturers are visible, and they come as a different type that carries
    // FitGuide.
    ASSERT_EQ(visible->Count(), 4);
    EXPECT_EQ(visible->GetItems(0)->Manufacturer, u"Basslund"_s);
    EXPECT_TRUE(visible->GetItems(0)->FitGuide);

    Control(u"manufacturers refuse"_s);
    // Cleared first, so the null check below shows that a refusal hands back no array, not even an
    // empty one.
    all.reset();
    EXPECT_FALSE(call->GetAllProductManufacturers(call.SessionId(), all));
    EXPECT_EQ(all, nullptr);

    // The caller's array holds the answer afterwards.
    auto requested = std::make_unique<kxProductManufacturerArray>();
    requested->AddNew()->ManufacturerID = 3;
    // An id the service does not know. Its entry stays in the answer at the same position, with
    // the id kept and the name empty, so the caller can still match entries by index.
    requested->AddNew()->ManufacturerID = 99;
    call->PopulateManufacturers(call.SessionId(), requested);
    ASSERT_TRUE(requested);
    ASSERT_EQ(requested->Count(), 2);
    EXPECT_EQ(requested->GetItems(0)->Manufacturer, u"Basslund"_s);
    EXPECT_EQ(requested->GetItems(0)->City, u"Aarhus"_s);
    EXPECT_EQ(requested->GetItems(1)->ManufacturerID, 99);
    EXPECT_EQ(requested->GetItems(1)->Manufacturer, QString());
}

// Reads first, then the refused writes, then the accepted ones. The order matters, because the
// counts checked at the start and the snapshot of the posts hold only until the first accepted
// write.
TEST_P(CatalogServiceTest, ForumReadsAndPostsWithTheirRefusals)
{
    const TkxServiceCall<CokxForumServices> call(m_manager);
    std::unique_ptr<kxForumCategoryArray> categories;
    call->GetCategories(call.SessionId(), true, categories);
    ASSERT_EQ(categories->Count(), 2);
    kxForumArray *forums = categories->GetItems(0)->GetForums();
    ASSERT_EQ(forums->Count(), 3);
    EXPECT_EQ(forums->GetItems(0)->ForumId, 11);
    EXPECT_EQ(forums->GetItems(1)->ForumId, 12);
    EXPECT_EQ(forums->GetItems(0)->NumTopics, 5);
    EXPECT_EQ(forums->GetItems(0)->NumPosts, 7);
    EXPECT_TRUE(forums->GetItems(2)->Locked);

    std::unique_ptr<kxForumThreadArray> posts;
    call->GetThreads(call.SessionId(), 101, posts);
    ASSERT_EQ(posts->Count(), 3);
    for (int i = 0; i < posts->Count(); ++i) {
        const kxForumThread *post = posts->GetItems(i);
        SCOPED_TRACE(post->ThreadId);
        // One comparison checks both directions: the address is filled in the user's own posts and
        // empty in the posts of others.
        EXPECT_EQ(post->IPAddress.isEmpty(), post->AuthorId != testsvc::SampleForumAuthorId);
    }

    // The number of posts and all their bodies in one string, such as "2/first|second", to compare
    // after the refused calls.
    const QString before = Sql("SELECT count(*) || '/' || group_concat(body, '|') FROM forum_posts");
    kxForumThreadChange change;
    change.Subject = u"Re: test"_s;
    change.Body = u"<p>Body</p>"_s;
    change.ShowSignature = true;
    std::unique_ptr<kxForumThread> thread;
    // A lock refuses a new topic in forum 13 and replies to topics 103 and 131. The edit of post
    // 1001 fails for another reason, its author.
    EXPECT_TRUE(ErrorOf([&] { call->AddTopic(call.SessionId(), 13, &change, thread); }).contains(u"locked"_s));
    EXPECT_TRUE(ErrorOf([&] { call->ReplyTopic(call.SessionId(), 103, &change, thread); }).contains(u"locked"_s));
    EXPECT_TRUE(ErrorOf([&] { call->ReplyTopic(call.SessionId(), 131, &change, thread); }).contains(u"locked"_s));
    EXPECT_TRUE(ErrorOf([&] { call->EditThread(call.SessionId(), 1001, &change, thread); })
                    .contains(u"another author"_s));
    // No refused call left a post in the output variable.
    EXPECT_EQ(thread, nullptr);
    EXPECT_EQ(Sql("SELECT count(*) || '/' || group_concat(body, '|') FROM forum_posts"), before);

    change.Subject = u"[FORD F-150 2004] Remote start range"_s;
    call->AddTopic(call.SessionId(), 11, &change, thread);
    ASSERT_TRUE(thread);
    // Copied out now, because the edit and the reply below put their own answers into the same
    // variable.
    const qint32 topic = thread->TopicId;
    EXPECT_GT(topic, 211);
    EXPECT_EQ(thread->Author, u"HarborSound"_s);
    EXPECT_EQ(thread->IPAddress, u"127.0.0.1"_s) << "the author's own post";
    change.Body = u"Edited"_s;
    // Accepted, unlike the edit of post 1001 above, which belongs to another author.
    call->EditThread(call.SessionId(), 1003, &change, thread);
    EXPECT_EQ(thread->Body, u"Edited"_s);
    call->ReplyTopic(call.SessionId(), topic, &change, thread);
    std::unique_ptr<kxForumTopicArray> topics;
    call->GetTopics(call.SessionId(), 11, topics);
    // The five topics counted at the start and the new one.
    ASSERT_EQ(topics->Count(), 6);
    const kxForumTopic *added = nullptr;
    // Keeps the current value when the id does not match, so added stays null if the topic is
    // missing from the list.
    for (int i = 0; i < topics->Count(); ++i)
        added = topics->GetItems(i)->TopicId == topic ? topics->GetItems(i) : added;
    ASSERT_NE(added, nullptr);
    // The opening post does not count: the topic now has two posts and one reply.
    EXPECT_EQ(added->NumReplies, 1);
    EXPECT_FALSE(added->LastPostDate.isEmpty());
}

// Follows one install through its life and checks the cached months and the server's table after
// the steps. The array pointers from the cache are kept on purpose, to show that changes reach
// arrays a caller already holds.
TEST_P(CatalogServiceTest, SchedulingAddUpdateMoveDeleteThroughTheCache)
{
    // Gives the sample installs known dates before the first fetch, so that the count for March
    // 2011 is fixed.
    Control(u"anchor 2011-03-15"_s);
    TkxSchedulerCacher cache;
    cache.SetSessionManager(&m_manager);
    kxScheduledInstall5Array *march = cache.GetInstalls(2011, 3, false, 1, 1);
    ASSERT_NE(march, nullptr);
    // Every month of the answer is cached; the second shop's install is not there.
    // March: installs 2, 3 and 5 and the six of the demo week.
    const int marchCount = 3 + 6;
    EXPECT_EQ(march->Count(), marchCount);
    for (int i = 0; i < cache.Schedules().GetCount(); ++i) {
        const kxScheduledInstall5Array &installs = *cache.Schedules().GetItem(i)->Installs();
        for (int k = 0; k < installs.Count(); ++k)
            EXPECT_EQ(installs.GetItems(k)->CompanyId, testsvc::SampleCompanyId);
    }

    kxScheduledInstall5 install;
    install.Subject = u"New remote start"_s;
    install.Bays = u"2"_s;
    install.StartTime = ToDateTime(QDateTime(QDate(2011, 3, 20), QTime(9, 0)));
    // Times count in days, so 1.0 / 24 is one hour and the install ends at 10:00.
    install.EndTime = install.StartTime + 1.0 / 24;
    install.GetScheduledVehicle()->Make = u"Ford"_s;
    install.GetInstallers()->Add(std::make_unique<kxEmployee>());
    install.GetInstallers()->GetItems(0)->Name = u"Al Moreno"_s;
    qint32 id = 0;
    cache.AddInstall(install, id);
    EXPECT_GT(id, 6);
    // The new id arrives twice, in the output parameter and in the caller's own install, which the
    // update below relies on.
    EXPECT_EQ(install.InstallId, id);
    // The array obtained before the call has grown from 9 to 10 entries.
    EXPECT_EQ(march->Count(), marchCount + 1);
    // The test never sets CompanyId on the install, yet the stored row carries company 1001.
    EXPECT_EQ(Sql(qPrintable(u"SELECT subject || '/' || company_id FROM scheduled_installs WHERE install_id = %1"_s.arg(id))),
              u"New remote start/1001"_s);

    // Moved to April: March loses it, April (cached) gains one copy.
    install.StartTime = ToDateTime(QDateTime(QDate(2011, 4, 2), QTime(10, 0)));
    install.EndTime = install.StartTime + 1.0 / 24;
    cache.UpdateInstall(install);
    // Back to 9 in the same array, as the install now starts in April.
    EXPECT_EQ(march->Count(), marchCount);
    // GetSchedule takes the month before the year, while GetInstalls takes the year first.
    kxScheduledInstall5Array *april = cache.GetSchedule(4, 2011)->Installs();
    // Counts matches instead of stopping at the first, so a duplicate left by the move would show
    // as 2.
    int copies = 0;
    for (int i = 0; i < april->Count(); ++i)
        copies += april->GetItems(i)->InstallId == id;
    EXPECT_EQ(copies, 1);

    // The server holds the change: a forced fetch of April finds it there.
    april = cache.GetInstalls(2011, 4, true, 0, 0);
    copies = 0;
    for (int i = 0; i < april->Count(); ++i)
        copies += april->GetItems(i)->InstallId == id;
    EXPECT_EQ(copies, 1);

    cache.DeleteInstall(id);
    // The row is gone from the server's table; the loop below checks the cached month.
    EXPECT_EQ(Sql(qPrintable(u"SELECT count(*) FROM scheduled_installs WHERE install_id = %1"_s.arg(id))), u"0"_s);
    for (int i = 0; i < april->Count(); ++i)
        EXPECT_NE(april->GetItems(i)->InstallId, id);

    // Another shop's appointment cannot be changed.
    kxScheduledInstall5 foreign;
    foreign.InstallId = 6;
    EXPECT_TRUE(ErrorOf([&] { cache.UpdateInstall(foreign); }).contains(u"not found"_s));
}

// Walks the model from categories to forums, topics and posts. Each level stays empty until its
// own Load, and uses the session manager set once on the structure.
TEST_P(CatalogServiceTest, ForumModelLoadsOnlyWhenAskedAndKeepsWhatAFailedLoadHad)
{
    TkxForumStructure structure;
    structure.SetSessionManager(&m_manager);
    EXPECT_EQ(structure.Categories().GetCount(), 0);
    structure.Categories().Load();
    ASSERT_EQ(structure.Categories().GetCount(), 2);
    TkxForum *forum = structure.Categories().GetItem(0)->Forums().GetItem(0);
    EXPECT_EQ(forum->ForumId(), 11);
    EXPECT_EQ(forum->Topics().ForumId, 11);
    EXPECT_EQ(forum->Topics().GetCount(), 0) << "topics load only when asked";
    // Handed down from the structure, so the nested list can load without being given a session of
    // its own.
    EXPECT_EQ(forum->Topics().SessionManager(), &m_manager);

    // The topic list follows the new id: the next Load fetches the two topics of forum 12, not the
    // five of forum 11.
    forum->SetForumId(12);
    forum->Topics().Load();
    ASSERT_EQ(forum->Topics().GetCount(), 2);
    EXPECT_EQ(forum->Topics().GetItem(0)->ForumId, 12);
    // Looked up by id, so the check does not depend on the order in which the topics arrive.
    TkxTopic *topic = forum->Topics().GetItem(forum->Topics().IndexOfTopicId(104));
    EXPECT_EQ(topic->Threads().TopicId, 104);
    topic->Threads().Load();
    ASSERT_EQ(topic->Threads().GetCount(), 2);
    EXPECT_EQ(topic->Threads().GetItem(1)->Body, u"6 x 9 in with an adapter."_s);

    // A topic added later can load its posts.
    TkxTopic *added = forum->Topics().Add();
    // The id alone is enough for the posts to load; the other fields of the added topic are still
    // unset.
    added->SetTopicId(101);
    added->Threads().Load();
    EXPECT_EQ(added->Threads().GetCount(), 3);

    // One term: "module bypass" is no phrase of any topic, its words are.
    EXPECT_EQ(structure.SearchTopics(u"bypass module"_s)->GetCount(), 1);
    EXPECT_EQ(structure.SearchTopics(u"module bypass"_s)->GetCount(), 0);

    // A failed load keeps the topics.
    m_manager.Logout();
    EXPECT_FALSE(ErrorOf([&] { forum->Topics().Load(); }).isEmpty());
    // The two topics loaded for forum 12 and the one added by hand, which still stands last.
    EXPECT_EQ(forum->Topics().GetCount(), 3);
    EXPECT_EQ(forum->Topics().GetItem(2)->TopicId(), 101);
}

// Runs each test once per route. GoogleTest numbers the values in this order, so the suffix /0 is
// the library and /1 is SOAP over HTTP.
INSTANTIATE_TEST_SUITE_P(Routes, CatalogServiceTest, ::testing::Values(Route::Library, Route::HTTPSOAP));
