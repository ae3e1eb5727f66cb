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

// The merchant gateway's charge of 10.00 on the test card, signed on with
// the connection ticket.
QString ChargeRequest(const QString &ticket, const QString &session = {})
{
    return u"<?xml version=\"1.0\" ?><?qbmsxml version=\"4.1\"?><QBMSXML><SignonMsgsRq><SignonDesktopRq>"
           "<ConnectionTicket>%1</ConnectionTicket>%2</SignonDesktopRq></SignonMsgsRq><QBMSXMLMsgsRq>"
           "<CustomerCreditCardChargeRq><CreditCardNumber>4111111111111111</CreditCardNumber><ExpirationMonth>12"
           "</ExpirationMonth><ExpirationYear>2030</ExpirationYear><Amount>10.00</Amount>"
           "</CustomerCreditCardChargeRq></QBMSXMLMsgsRq></QBMSXML>"_s.arg(
               ticket, session.isEmpty() ? QString() : u"<SessionTicket>%1</SessionTicket>"_s.arg(session));
}

// The first status code of a charge's answer (the sign-on's).
std::string ChargeStatus(TQBMSService &merchant, const QString &ticket, const QString &session = {})
{
    const QString answer = merchant.Process(ChargeRequest(ticket, session));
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

// Every view of the sign-up page issues a ticket; only the ones an account
// signed on with are kept for good. The unused ones are bounded in number
// and give way to newer ones once they are old: a burst of views is refused
// rather than push out the ticket of someone still signing up.
TEST_F(SampleStoreTest, ViewsOfTheSignUpPageDoNotFillTheDataFile)
{
    const auto tickets = [](TSampleDatabase &store) {
        int count = 0;
        store.Select("SELECT count(*) FROM merchant_tickets", {}, [&](const TSampleRow &row) { count = row.Int(0); });
        return count;
    };
    // A ticket of a data file from before the service told used tickets from
    // waiting ones may be in korv's settings: it is kept.
    const QString older = u"TGT-0-older"_s;
    QString account, signingUp, afterBurst, afterAnHour;
    int refused = 0;
    {
        TRun run;
        run.content.Content().Execute("CREATE TABLE merchant_tickets (ticket TEXT PRIMARY KEY)");
        run.content.Content().Execute("INSERT INTO merchant_tickets (ticket) VALUES (?1)", {older});
        TQBMSService merchant(run.content.Content());
        account = merchant.IssueConnectionTicket();
        ASSERT_EQ(ChargeStatus(merchant, account), "0");
        signingUp = merchant.IssueConnectionTicket();
        constexpr int Burst = TQBMSService::MaxWaitingTickets + 100;
        for (int i = 0; i < Burst; ++i)
            if (merchant.IssueConnectionTicket().isEmpty())
                ++refused;
        EXPECT_EQ(tickets(run.content.Content()), 2 + TQBMSService::MaxWaitingTickets);
        EXPECT_EQ(refused, Burst - TQBMSService::MaxWaitingTickets + 1);
        afterBurst = merchant.IssueConnectionTicket();
        merchant.PassTime(TQBMSService::TicketAge);
        afterAnHour = merchant.IssueConnectionTicket();
        EXPECT_EQ(tickets(run.content.Content()), 2 + TQBMSService::MaxWaitingTickets);
    }
    EXPECT_TRUE(afterBurst.isEmpty());
    ASSERT_FALSE(afterAnHour.isEmpty());
    TRun again;
    TQBMSService merchant(again.content.Content());
    EXPECT_EQ(ChargeStatus(merchant, older), "0");
    EXPECT_EQ(ChargeStatus(merchant, account), "0");
    // The oldest unused ticket gave way to the one issued an hour on.
    EXPECT_EQ(ChargeStatus(merchant, signingUp), "2000");
    EXPECT_EQ(ChargeStatus(merchant, afterAnHour), "0");
}

// The same for session tickets, in memory: a burst of views of the sign-in
// page neither grows the service without end nor pushes out a session that
// is still being signed in or was used within the hour.
TEST(MerchantServiceTest, SessionTicketsAreBoundedByAgeAndNumber)
{
    TQBMSService merchant;
    const QString account = merchant.IssueConnectionTicket();
    const QString used = merchant.IssueSessionTicket();
    const QString signingIn = merchant.IssueSessionTicket();
    ASSERT_EQ(ChargeStatus(merchant, account, used), "0");
    int refused = 0;
    QString firstOfBurst;
    for (int i = 0; i < 50000; ++i) {
        const QString ticket = merchant.IssueSessionTicket();
        refused += ticket.isEmpty() ? 1 : 0;
        if (firstOfBurst.isEmpty())
            firstOfBurst = ticket;
    }
    EXPECT_EQ(refused, 50000 - TQBMSService::MaxWaitingTickets + 2);
    EXPECT_EQ(ChargeStatus(merchant, account, signingIn), "0");
    EXPECT_EQ(ChargeStatus(merchant, account, used), "0");

    // An hour on, new tickets take the places of the oldest unused ones; the
    // sessions used since are kept.
    merchant.PassTime(TQBMSService::TicketAge);
    ASSERT_FALSE(merchant.IssueSessionTicket().isEmpty());
    EXPECT_EQ(ChargeStatus(merchant, account, firstOfBurst), "651");
    EXPECT_EQ(ChargeStatus(merchant, account, signingIn), "0");
    EXPECT_EQ(ChargeStatus(merchant, account, used), "0");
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
