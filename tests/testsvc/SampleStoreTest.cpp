// The test services' kept data set: what a user sends survives a restart
// of the services on the same data file, and a write that fails halfway
// leaves it as it was.

#include "AccountService.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "DateTime.h"
#include "QBMSService.h"
#include "SampleAccounts.h"
#include "SampleData.h"
#include "kxForums_Intf.h"
#include "kxScheduling_Intf.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sqlite3.h>

using namespace korv;
using namespace korv::testsvc;
using namespace Qt::Literals::StringLiterals;

namespace {

// One run of the services on the kept file, as korv-testsvc --data makes them.
struct TRun {
    TSampleAccounts accounts;
    TContentServices content{accounts};
    TCatalogServices catalog{accounts, content.Content()};
    QString session;

    TRun()
    {
        const TSampleUser *user = accounts.FindUser(QString::fromUtf16(SampleUserName));
        session = accounts.OpenSession(*user, QString::fromUtf16(SamplePassword));
    }
};

class SampleStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetSampleStoreFile(File());
    }
    void TearDown() override { SetSampleStoreFile(QString()); }
    QString File() const { return m_folder.filePath(u"services.sqlite"_s); }

    QTemporaryDir m_folder;
};

// The merchant gateway's charge of 10.00 on the card, signed on with the
// connection ticket.
QString ChargeRequest(const QString &ticket, const QString &session = {}, const QString &card = u"4111111111111111"_s)
{
    return u"<?xml version=\"1.0\" ?><?qbmsxml version=\"4.1\"?><QBMSXML><SignonMsgsRq><SignonDesktopRq>"
           "<ConnectionTicket>%1</ConnectionTicket>%2</SignonDesktopRq></SignonMsgsRq><QBMSXMLMsgsRq>"
           "<CustomerCreditCardChargeRq><CreditCardNumber>%3</CreditCardNumber><ExpirationMonth>12"
           "</ExpirationMonth><ExpirationYear>2030</ExpirationYear><Amount>10.00</Amount>"
           "</CustomerCreditCardChargeRq></QBMSXMLMsgsRq></QBMSXML>"_s.arg(
               ticket, session.isEmpty() ? QString() : u"<SessionTicket>%1</SessionTicket>"_s.arg(session), card);
}

// The first status code of a charge's answer (the sign-on's).
std::string ChargeStatus(TQBMSService &merchant, const QString &ticket, const QString &session = {},
                         const QString &client = {})
{
    const QString answer = merchant.Process(ChargeRequest(ticket, session), client);
    const qsizetype at = answer.indexOf(u"statusCode=\""_s);
    return (at < 0 ? answer : answer.mid(at + 12, answer.indexOf(u'"', at + 12) - at - 12)).toStdString();
}

} // namespace

TEST_F(SampleStoreTest, AnAppointmentAReplyAndASubmissionSurviveARestart)
{
    constexpr qint32 Topic = 101;
    qint32 installId = 0;
    qint32 replyId = 0;
    TDateTime submitted = 0;
    const TDateTime start = ToDate(QDate::currentDate()) + 3.375;
    {
        TRun run;
        kxScheduledInstall5 install;
        install.Subject = u"Kept over a restart"_s;
        install.Bays = u"2"_s;
        install.StartTime = start;
        install.EndTime = start + 0.125;
        run.catalog.Scheduling().AddScheduledInstall4(run.session, &install, installId);

        kxForumThreadChange change;
        change.Subject = u"Re: kept"_s;
        change.Body = u"A reply that outlives the server"_s;
        std::unique_ptr<kxForumThread> thread;
        run.catalog.Forums().ReplyTopic(run.session, Topic, &change, thread);
        ASSERT_TRUE(thread);
        replyId = thread->ThreadId;

        ASSERT_EQ(run.accounts.Company().LastNPDSubmission, 0);
        run.catalog.Scheduling().AddNPDSubmission(run.session);
        submitted = run.accounts.Company().LastNPDSubmission;
        ASSERT_GT(submitted, 0);
    }
    ASSERT_TRUE(QFile::exists(File()));

    TRun again;
    std::unique_ptr<kxScheduledInstall5> install;
    again.catalog.Scheduling().GetScheduledInstall5(again.session, installId, install);
    ASSERT_TRUE(install);
    EXPECT_EQ(install->Subject, u"Kept over a restart"_s);
    EXPECT_DOUBLE_EQ(install->StartTime, start);

    std::unique_ptr<kxForumThreadArray> threads;
    again.catalog.Forums().GetThreads(again.session, Topic, threads);
    bool found = false;
    for (int i = 0; i < threads->Count(); ++i) {
        if (threads->GetItems(i)->ThreadId == replyId) {
            found = true;
            EXPECT_EQ(threads->GetItems(i)->Body, u"A reply that outlives the server"_s);
        }
    }
    EXPECT_TRUE(found) << "the reply is kept";

    EXPECT_DOUBLE_EQ(again.accounts.Company().LastNPDSubmission, submitted);
}

TEST_F(SampleStoreTest, TheSampleAppointmentsKeepTheDayTheFileWasMade)
{
    { TRun first; }
    // As if the file had been made on 14 March 2011.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(File()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE scheduling_anchor SET day = '2011-03-14'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    TRun later;
    std::unique_ptr<kxScheduledInstall5> install;
    later.catalog.Scheduling().GetScheduledInstall5(later.session, 39001, install);
    ASSERT_TRUE(install);
    EXPECT_DOUBLE_EQ(install->StartTime, ToDate(QDate(2011, 3, 14)) + 1.375);
}

TEST_F(SampleStoreTest, WithoutAFileEachStartIsFresh)
{
    SetSampleStoreFile(QString());
    qint32 installId = 0;
    {
        TRun run;
        kxScheduledInstall5 install;
        install.Subject = u"Gone with the process"_s;
        run.catalog.Scheduling().AddScheduledInstall4(run.session, &install, installId);
    }
    TRun again;
    std::unique_ptr<kxScheduledInstall5> install;
    again.catalog.Scheduling().GetScheduledInstall5(again.session, installId, install);
    EXPECT_FALSE(install);
    EXPECT_FALSE(QFile::exists(File()));
}

// The ticket korv stored when the account was connected still charges a card
// after the services start again on the same file.
TEST_F(SampleStoreTest, AMerchantConnectionTicketSurvivesARestart)
{
    QString ticket;
    {
        TRun run;
        TQBMSService merchant(run.content.Content());
        ticket = merchant.IssueConnectionTicket();
    }
    TRun again;
    TQBMSService merchant(again.content.Content());
    const QString answer = merchant.Process(ChargeRequest(ticket));
    EXPECT_TRUE(answer.contains(u"<CustomerCreditCardChargeRs statusCode=\"0\""_s)) << answer.toStdString();
    EXPECT_TRUE(merchant.Process(ChargeRequest(ticket + u"x"_s)).contains(u"statusCode=\"2000\""_s));
}

// Every view of the sign-up page issues a ticket, and a ticket that signs on
// is kept as the account's: both are bounded, each client (its address)
// within a share of its own, so that a client's views and sign-ons without
// end neither fill the data file nor refuse or push out another client's
// tickets, and the ticket that signed on last still works.
TEST_F(SampleStoreTest, OneClientsBurstNeitherFillsTheDataFileNorRefusesAnother)
{
    const auto tickets = [](TSampleDatabase &store) {
        int count = 0;
        store.Select("SELECT count(*) FROM merchant_tickets", {}, [&](const TSampleRow &row) { count = row.Int(0); });
        return count;
    };
    const QString shop = u"10.0.0.1"_s;
    const QString burst = u"10.0.0.2"_s;
    // A ticket of a data file from before the service told used tickets from
    // waiting ones may be in korv's settings: it is kept.
    const QString older = u"TGT-0-older"_s;
    QString account, signingUp, afterBurst, lastOfBurst;
    int refused = 0;
    int rows = 0;
    {
        TRun run;
        run.content.Content().Execute("CREATE TABLE merchant_tickets (ticket TEXT PRIMARY KEY)");
        run.content.Content().Execute("INSERT INTO merchant_tickets (ticket) VALUES (?1)", {older});
        TQBMSService merchant(run.content.Content());
        account = merchant.IssueConnectionTicket(shop);
        ASSERT_EQ(ChargeStatus(merchant, account, {}, shop), "0");
        signingUp = merchant.IssueConnectionTicket(shop);
        // Each round a view, and one more whose ticket signs on with a charge
        // refused for its card number.
        for (int i = 0; i < 2 * TQBMSService::TicketsPerClient; ++i) {
            refused += merchant.IssueConnectionTicket(burst).isEmpty();
            lastOfBurst = merchant.IssueConnectionTicket(burst);
            refused += lastOfBurst.isEmpty();
            merchant.Process(ChargeRequest(lastOfBurst, {}, u"1234"_s), burst);
        }
        afterBurst = merchant.IssueConnectionTicket(shop);
        rows = tickets(run.content.Content());
    }
    EXPECT_EQ(refused, 0);
    EXPECT_LE(rows, 4 + 2 * TQBMSService::TicketsPerClient);
    ASSERT_FALSE(afterBurst.isEmpty());
    TRun again;
    TQBMSService merchant(again.content.Content());
    for (const QString &ticket : {older, account, signingUp, afterBurst, lastOfBurst})
        EXPECT_EQ(ChargeStatus(merchant, ticket), "0") << ticket.toStdString();
}

// Sign-ons from many addresses, each within its share, past the bound of
// tickets kept: the newest that signed on once give way, and the ticket a
// shop signed on and charged with long before still charges.
TEST_F(SampleStoreTest, SignOnsFromManyAddressesNeverPushOutATicketInUse)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "in the data file" : "in memory");
        std::optional<TRun> run;
        std::optional<TQBMSService> merchant;
        if (stored) {
            run.emplace();
            merchant.emplace(run->content.Content());
        } else {
            merchant.emplace();
        }
        const QString shop = u"127.0.0.2"_s;
        const QString account = merchant->IssueConnectionTicket(shop);
        ASSERT_EQ(ChargeStatus(*merchant, account, {}, shop), "0");
        const int addresses = TQBMSService::MaxSignedOnTickets / TQBMSService::TicketsPerClient + 1;
        QString last;
        for (int address = 0; address < addresses; ++address) {
            const QString client = u"127.0.0.%1"_s.arg(30 + address);
            for (int i = 0; i < TQBMSService::TicketsPerClient; ++i) {
                last = merchant->IssueConnectionTicket(client);
                ASSERT_EQ(ChargeStatus(*merchant, last, {}, client), "0");
            }
        }
        EXPECT_EQ(ChargeStatus(*merchant, account, {}, shop), "0");
        EXPECT_EQ(ChargeStatus(*merchant, last, {}, u"127.0.0.94"_s), "0");
    }
}

// Views of the sign-up page from many addresses, each within its share,
// fill the waiting tickets: the oldest unused one gives way, so that an
// honest sign-up still gets a ticket that signs on, also after a restart on
// the same file, and the account's ticket stays.
TEST_F(SampleStoreTest, ViewsFromManyAddressesNeverRefuseASignUp)
{
    QString account;
    {
        TRun run;
        TQBMSService merchant(run.content.Content());
        account = merchant.IssueConnectionTicket(u"10.0.0.1"_s);
        ASSERT_EQ(ChargeStatus(merchant, account, {}, u"10.0.0.1"_s), "0");
    }
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        TRun run;
        TQBMSService merchant(run.content.Content());
        for (int address = 10; address <= 26; ++address)
            for (int view = 0; view < TQBMSService::TicketsPerClient; ++view)
                EXPECT_FALSE(merchant.IssueConnectionTicket(u"127.0.0.%1"_s.arg(address)).isEmpty());
        const QString honest = merchant.IssueConnectionTicket(u"127.0.0.2"_s);
        ASSERT_FALSE(honest.isEmpty());
        EXPECT_EQ(ChargeStatus(merchant, honest, {}, u"127.0.0.2"_s), "0");
        EXPECT_EQ(ChargeStatus(merchant, account, {}, u"10.0.0.1"_s), "0");
    }
}

// The same in memory, for connection and session tickets: one client's
// burst of views is neither refused nor pushes out another client's ticket;
// past the bound in all, the oldest unused ticket gives way, whatever its
// age, and those used within the hour (a session's counted from its last
// sign-on) are kept.
TEST(MerchantServiceTest, TicketsAreBoundedInAllAndForEachClient)
{
    struct Kind {
        const char *name;
        bool session;
        const char *unknown; // the sign-on's status for a ticket it does not know
    };
    const QString shop = u"10.0.0.1"_s;
    for (const Kind kind : {Kind{"connection", false, "2000"}, Kind{"session", true, "651"}}) {
        TQBMSService merchant;
        const auto issue = [&](const QString &client) {
            return kind.session ? merchant.IssueSessionTicket(client) : merchant.IssueConnectionTicket(client);
        };
        const QString account = merchant.IssueConnectionTicket(shop);
        const auto charge = [&](const QString &ticket) {
            return kind.session ? ChargeStatus(merchant, account, ticket, shop) : ChargeStatus(merchant, ticket, {}, shop);
        };
        // A ticket used once, and one still being signed up or in with.
        const QString used = kind.session ? merchant.IssueSessionTicket(shop) : account;
        const QString waiting = issue(shop);
        ASSERT_EQ(charge(used), "0") << kind.name;
        int refused = 0;
        QString firstOfBurst;
        for (int i = 0; i < 50000; ++i) {
            const QString ticket = issue(u"10.0.0.2"_s);
            refused += ticket.isEmpty() ? 1 : 0;
            if (firstOfBurst.isEmpty())
                firstOfBurst = ticket;
        }
        EXPECT_EQ(refused, 0) << kind.name;
        EXPECT_EQ(charge(firstOfBurst), kind.unknown) << kind.name;
        EXPECT_EQ(charge(waiting), "0") << kind.name;

        // Views from a client each: none is refused, the oldest unused
        // tickets make way, the last views' tickets and the used one stay.
        const QString fresh = issue(shop);
        QString last;
        for (int i = 0; i < 50000; ++i) {
            last = issue(u"10.1.%1.%2"_s.arg(i / 256).arg(i % 256));
            refused += last.isEmpty() ? 1 : 0;
        }
        EXPECT_EQ(refused, 0) << kind.name;
        EXPECT_EQ(charge(fresh), kind.unknown) << kind.name;
        EXPECT_EQ(charge(last), "0") << kind.name;
        EXPECT_EQ(charge(used), "0") << kind.name;
    }
}

// Each failing insert below stands for a crash between the statements of a
// request: the bays and their technicians stay as they were, and no topic is
// left without its first post.
TEST_F(SampleStoreTest, AWriteThatFailsHalfwayLeavesTheStoreAsItWas)
{
    TRun run;
    TSampleDatabase &store = run.content.Content();
    for (const char *trigger :
         {"CREATE TEMP TRIGGER fail_bay BEFORE INSERT ON install_bays WHEN NEW.caption = 'fail'"
          " BEGIN SELECT RAISE(ABORT, 'disk full'); END",
          "CREATE TEMP TRIGGER fail_installer BEFORE INSERT ON bay_installers WHEN NEW.name = 'fail'"
          " BEGIN SELECT RAISE(ABORT, 'disk full'); END",
          "CREATE TEMP TRIGGER fail_post BEFORE INSERT ON forum_posts WHEN NEW.body = 'fail'"
          " BEGIN SELECT RAISE(ABORT, 'disk full'); END"})
        store.Execute(trigger);
    TSchedulingService &scheduling = run.catalog.Scheduling();
    const auto bays = [&] {
        std::unique_ptr<kxInstallBayArray> list;
        scheduling.GetInstallBays(run.session, list);
        QStringList captions;
        for (int i = 0; i < list->Count(); ++i)
            captions << u"%1 %2"_s.arg(list->GetItems(i)->BayId).arg(list->GetItems(i)->Caption);
        return captions;
    };
    const auto installers = [&] {
        std::unique_ptr<kxBayInstallersArray> list;
        scheduling.GetBayInstallers(run.session, list);
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            for (int k = 0; k < list->GetItems(i)->GetInstallers()->Count(); ++k)
                names << u"%1 %2"_s.arg(list->GetItems(i)->Bay).arg(list->GetItems(i)->GetInstallers()->GetItems(k)->Name);
        return names;
    };
    const auto topics = [&] {
        int count = 0;
        store.Select("SELECT count(*) FROM forum_topics", {}, [&](const TSampleRow &row) { count = row.Int(0); });
        return count;
    };
    const QStringList baysBefore = bays();
    const QStringList installersBefore = installers();
    const int topicsBefore = topics();
    ASSERT_FALSE(baysBefore.isEmpty());
    ASSERT_FALSE(installersBefore.isEmpty());

    kxInstallBayArray newBays;
    for (const char16_t *caption : {u"Front Bay", u"fail"}) {
        auto bay = std::make_unique<kxInstallBay>();
        bay->BayId = newBays.Count() + 1;
        bay->Caption = QString::fromUtf16(caption);
        newBays.Add(std::move(bay));
    }
    EXPECT_THROW(scheduling.SetInstallBays(run.session, &newBays), std::exception);
    EXPECT_EQ(bays(), baysBefore);

    kxBayInstallersArray newInstallers;
    kxBayInstallers *bay = newInstallers.AddNew();
    bay->Bay = 1;
    for (const char16_t *name : {u"Robin", u"fail"}) {
        auto employee = std::make_unique<kxEmployee>();
        employee->Name = QString::fromUtf16(name);
        bay->GetInstallers()->Add(std::move(employee));
    }
    EXPECT_THROW(scheduling.SetBayInstallers(run.session, &newInstallers), std::exception);
    EXPECT_EQ(installers(), installersBefore);

    kxForumThreadChange change;
    change.Subject = u"A topic whose first post fails"_s;
    change.Body = u"fail"_s;
    std::unique_ptr<kxForumThread> thread;
    EXPECT_THROW(run.catalog.Forums().AddTopic(run.session, 11, &change, thread), std::exception);
    EXPECT_EQ(topics(), topicsBefore);

    // The same writes without the failing rows go through.
    newBays.Delete(1);
    scheduling.SetInstallBays(run.session, &newBays);
    EXPECT_EQ(bays(), QStringList{u"1 Front Bay"_s});
}
