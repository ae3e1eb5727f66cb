// Event polling: the server's queue per client id, the poll bytes, and the
// receiver that brings the chat service's events to this thread in order.

#include "ChatSession.h"
#include "ChatTestSupport.h"
#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROEventReceiver.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QUuid A(u"{00000000-0000-0000-0000-00000000000A}"_s);
const QUuid B(u"{00000000-0000-0000-0000-00000000000B}"_s);
const QUuid C(u"{00000000-0000-0000-0000-00000000000C}"_s);

TEST(EventQueue, RoutesEventsToTheSessionsTheyAreFor)
{
    struct Case {
        const char *name;
        bool excludeSender;
        bool excludeSessions;
        QString sessions;
        QList<QUuid> receivers;
    };
    const Case cases[] = {
        {"to all but the sender", true, true, {}, {B, C}},
        {"to all, sender included", false, true, {}, {A, B, C}},
        {"to the listed only", true, false, B.toString() + u","_s + C.toString(), {B, C}},
        {"to all but the listed", true, true, C.toString(), {B}},
        {"to no one", true, false, {}, {}},
    };
    for (const Case &c : cases) {
        TROEventQueue queue;
        for (const QUuid &id : {A, B, C})
            queue.AddSession(id);
        queue.StoreEventData(A, "event", c.excludeSender, c.excludeSessions, c.sessions);
        QList<QUuid> got;
        for (const QUuid &id : {A, B, C})
            if (!queue.Take(id, 10).Events.isEmpty())
                got << id;
        EXPECT_EQ(got, c.receivers) << c.name;
    }
}

TEST(EventQueue, HandsOutBatchesOldestFirstAndForgetsRemovedSessions)
{
    TROEventQueue queue;
    queue.AddSession(A);
    queue.AddSession(B);
    for (int i = 0; i < 12; ++i)
        queue.StoreEventData(A, QByteArray::number(i), true, true, {});
    const TROPollResponse first = queue.Take(B, 10);
    ASSERT_EQ(first.Events.size(), 10);
    EXPECT_EQ(first.Events.front(), "0");
    EXPECT_EQ(first.Waiting, 2);
    EXPECT_EQ(queue.Take(B, 10).Events, (QList<QByteArray>{"10", "11"}));
    queue.RemoveSession(B);
    queue.StoreEventData(A, "late", true, true, {});
    EXPECT_TRUE(queue.Take(B, 10).Events.isEmpty());
}

TEST(EventPolling, PollBytesAsTheWireFormatsGiveThem)
{
    TROBinMessage message;
    WritePollRequest(message, {10, B});
    const QByteArray stream = message.WriteToStream();
    QByteArray expected("RO107\x00\x80\x00\x00\x00\x00\x00", 12);
    const QByteArray guid = QByteArray::fromHex("0000000000000000000000000000000B");
    // Data1..Data3 little-endian: all zero here; Data4 as written.
    expected += guid;
    expected += QByteArray("\x0A\x00\x00\x00", 4) + guid;
    EXPECT_EQ(stream.toHex(), expected.toHex());

    TROBinMessage reply;
    WritePollResponse(reply, {{"abc"}, 3});
    const QByteArray replyStream = reply.WriteToStream();
    EXPECT_EQ(replyStream.mid(28).toHex(), QByteArray("\x01\x00\x00\x00\x03\x00\x00\x00\x01\x03\x00\x00\x00" "abc", 16).toHex());
    TROBinMessage read;
    read.ReadFromStream(replyStream);
    const TROPollResponse back = ReadPollResponse(read);
    EXPECT_EQ(back.Events, QList<QByteArray>{"abc"});
    EXPECT_EQ(back.Waiting, 3);

    // A count that the body cannot hold is refused, not allocated.
    TROBinMessage damaged;
    damaged.InitializeRawMessage(TROMessageType::PollResponse);
    damaged.BodyWriter().WriteInt32(1 << 30);
    damaged.BodyWriter().WriteInt32(0);
    TROBinMessage readDamaged;
    readDamaged.ReadFromStream(damaged.WriteToStream());
    EXPECT_THROW(ReadPollResponse(readDamaged), EROStreamError);
}

// Records the chat events it receives, with the thread they arrive on.
class Recorder : public IChatEvents, public IChatServerEvents {
public:
    QStringList Events;
    bool OffThread = false;
    void Note(const QString &text)
    {
        OffThread = OffThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        Events << text;
    }
    void OnLogin(TUserInfo *aUserInfo) override { Note(u"login "_s + aUserInfo->UserID); }
    void OnLogout(const QString &aUserID) override { Note(u"logout "_s + aUserID); }
    void OnSendMessage(const QString &aSenderUserID, const QString &aMessage, bool aIsPrivateMessage) override
    {
        Note(aSenderUserID + u": "_s + aMessage + (aIsPrivateMessage ? u""_s : u" (public)"_s));
    }
    void OnSystemShutdown(qint32 aShutdownDelay, const QString &aReason) override
    {
        Note(u"shutdown %1 %2"_s.arg(aShutdownDelay).arg(aReason));
    }
    void OnMandatoryClose(const QString &aClientID, const QString &aReason) override
    {
        Note(u"close "_s + aClientID + u" "_s + aReason);
    }
};

TEST(ChatSessionTest, EventsOfTheServiceArriveHereInOrder)
{
    test::ChatServiceHost host;
    Recorder first;
    Recorder second;
    chat::TChatSession one(first);
    chat::TChatSession two(second);
    one.Receiver().SetInterval(50);
    one.LogIn(host.URL(), u"Alice"_s, {});
    two.LogIn(host.URL(), u"Bob"_s, {});
    EXPECT_NE(one.ClientID(), two.ClientID()) << "a new client id per log-in";
    // Alice's list holds the technician only; Bob sees Alice too.
    ASSERT_EQ(one.Users()->Count(), 1);
    EXPECT_EQ(one.Users()->GetItems(0)->UserType, u"TECH"_s);
    ASSERT_NE(two.FindUser(u"alice"_s), nullptr);
    const QString aliceSession = two.FindUser(u"Alice"_s)->SessionID;

    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(two.Send(aliceSession, u"line %1"_s.arg(i)));
    host.Service().TechnicianSends(one.ClientID().toString(QUuid::WithBraces).toUpper(), u"to everyone"_s, false);
    host.Service().QueueSystemShutdown(5, u"maintenance"_s);
    ASSERT_TRUE(test::WaitFor([&] { return first.Events.size() >= 15; }));
    QStringList expected{u"login Bob"_s};
    for (int i = 1; i <= 12; ++i)
        expected << u"Bob: line %1"_s.arg(i);
    expected << (QString::fromUtf16(testsvc::SampleTechnicianName) + u": to everyone (public)"_s)
             << u"shutdown 5 maintenance"_s;
    EXPECT_EQ(first.Events, expected);
    EXPECT_FALSE(first.OffThread);

    // Bob's log-out reaches Alice; after her own she hears nothing more.
    EXPECT_TRUE(two.LogOut());
    ASSERT_TRUE(test::WaitFor([&] { return first.Events.contains(u"logout Bob"_s); }));
    EXPECT_TRUE(one.LogOut());
    EXPECT_FALSE(one.LoggedIn());
    EXPECT_EQ(one.Users(), nullptr);
    EXPECT_TRUE(host.Service().LoggedUserIds().isEmpty());
}

TEST(ChatSessionTest, StoppedServiceEndsLoggedOutAfter41TriesAndASendReportsFailure)
{
    test::ChatServiceHost host;
    Recorder events;
    chat::TChatSession session(events);
    int logoutPauses = 0;
    int sendPauses = 0;
    session.LogoutPause = [&](int ms) {
        EXPECT_EQ(ms, 250);
        ++logoutPauses;
    };
    session.SendPause = [&](int) { ++sendPauses; };
    session.LogIn(host.URL(), u"Alice"_s, {});
    const QString tech = session.Users()->GetItems(0)->SessionID;

    host.Service().FailNextCalls(u"SendMessage"_s, 3);
    EXPECT_TRUE(session.Send(tech, u"fourth try"_s));
    EXPECT_EQ(host.Service().Received().size(), 1);

    host.Stop();
    EXPECT_FALSE(session.Send(tech, u"lost"_s));
    EXPECT_FALSE(session.LogOut());
    EXPECT_EQ(logoutPauses, 40) << "41 tries, a pause between each";
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_FALSE(session.Receiver().Active());
}

} // namespace
