// Event polling: the server's queue per client id, the poll bytes, and the
// receiver that brings the chat service's events to this thread in order.

#include "ChatSession.h"
#include "ChatTestSupport.h"
#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROEventReceiver.h"
#include "ROServer.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The ids differ only in their last byte and are zero elsewhere, so the byte order of the leading
// guid fields cannot affect the expected bytes in the wire format test.
const QUuid A(u"{00000000-0000-0000-0000-00000000000A}"_s);
const QUuid B(u"{00000000-0000-0000-0000-00000000000B}"_s);
const QUuid C(u"{00000000-0000-0000-0000-00000000000C}"_s);

TEST(EventQueue, RoutesEventsToTheSessionsTheyAreFor)
{
    // The sessions field is a comma-separated list of braced ids. excludeSessions decides how it
    // is read: true makes the list the exceptions, false makes it the only receivers. An empty
    // list therefore means everyone in the first case and no one in the second.
    struct Case {
        const char *name;
        bool excludeSender;
        bool excludeSessions;
        QString sessions;
        QList<QUuid> receivers;
    };
    // In the fourth row, for example, A falls out as the sender and C as a listed exception, which
    // leaves B alone.
    const Case cases[] = {
        {"to all but the sender", true, true, {}, {B, C}},
        {"to all, sender included", false, true, {}, {A, B, C}},
        {"to the listed only", true, false, B.toString() + u","_s + C.toString(), {B, C}},
        {"to all but the listed", true, true, C.toString(), {B}},
        {"to no one", true, false, {}, {}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh queue, so an event left over from one row cannot count as
        // received in the next.
        TROEventQueue queue;
        for (const QUuid &id : {A, B, C})
            queue.AddSession(id);
        queue.StoreEventData(A, "event", c.excludeSender, c.excludeSessions, c.sessions);
        // Ids are collected in the order A, B, C and compared as a list, so the receivers of a new
        // case must be given in that order too.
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
    // B has twelve events, "0" to "11". A batch of ten leaves two, and Waiting counts what remains
    // after the batch, not what was there before it.
    const TROPollResponse first = queue.Take(B, 10);
    ASSERT_EQ(first.Events.size(), 10);
    EXPECT_EQ(first.Events.front(), "0");
    EXPECT_EQ(first.Waiting, 2);
    EXPECT_EQ(queue.Take(B, 10).Events, (QList<QByteArray>{"10", "11"}));
    // After removal neither storing an event nor taking for B fails: the event passes B by and
    // Take answers with an empty response.
    queue.RemoveSession(B);
    queue.StoreEventData(A, "late", true, true, {});
    EXPECT_TRUE(queue.Take(B, 10).Events.isEmpty());
}

TEST(EventQueue, AFullQueueDropsItsOldestEventsAndCountsThem)
{
    TROEventQueue queue;
    // With room for three, events "3" and "4" push out "0" and "1", which gives the two drops and
    // the remaining "2", "3", "4" checked below.
    queue.SetMaxEventsPerSession(3);
    queue.AddSession(A);
    queue.AddSession(B);
    for (int i = 0; i < 5; ++i) {
        queue.StoreEventData(A, QByteArray::number(i), true, true, {});
        // This asks for an id that was never added while B's queue is partly filled. The counts
        // checked after the loop show that such a poll disturbs no other session.
        if (i == 1) {
            EXPECT_EQ(queue.Take(C, 10).Events.size(), 0) << "no queue for an unknown session";
        }
    }
    EXPECT_EQ(queue.Dropped(B), 2);
    const TROPollResponse response = queue.Take(B, 10);
    EXPECT_EQ(response.Events, (QList<QByteArray>{"2", "3", "4"}));
    EXPECT_EQ(response.Waiting, 0);
    EXPECT_EQ(queue.Dropped(A), 0) << "the sender's queue stayed empty";
    // Room again after the poll: nothing more is dropped.
    for (int i = 0; i < 3; ++i)
        queue.StoreEventData(A, "again", true, true, {});
    // Dropped is a running total that a poll does not reset. The three new events fill the emptied
    // queue exactly to its limit, so the total stays at 2.
    EXPECT_EQ(queue.Dropped(B), 2);
    EXPECT_EQ(queue.Take(B, 10).Events.size(), 3);
}

// Bytes are bounded per session and in all; an event for every session is
// kept once, however many sessions there are.
TEST(EventQueue, KeepsWithinItsBytesAndStoresASharedEventOnce)
{
    TROEventQueue queue;
    // The first number bounds one session's events, the second all events kept together.
    queue.SetMaxEventBytes(100, 250);
    for (const QUuid &id : {A, B, C})
        queue.AddSession(id);
    // Only B is listed, so only its queue grows. Two events make 80 bytes and a third would make
    // 120, past the 100 allowed, so each event from the third on pushes out the oldest: five
    // stored, three dropped.
    for (int i = 0; i < 5; ++i)
        queue.StoreEventData(A, QByteArray(40, char('0' + i)), true, false, B.toString());
    EXPECT_EQ(queue.Dropped(B), 3) << "two of 40 bytes fit in 100";
    EXPECT_EQ(queue.BytesKept(), 80);
    // The same for C brings another 80 bytes. The two sessions share no event, so the total is 80
    // + 80 = 160.
    for (int i = 0; i < 5; ++i)
        queue.StoreEventData(A, QByteArray(40, 'c'), true, false, C.toString());
    EXPECT_EQ(queue.BytesKept(), 160);
    // Adding 100 bytes to the 160 already held would make 260, past the total of 250, so older
    // events have to give way. The new event fills a session's whole allowance by itself, and
    // exactly 100 bytes is still accepted.
    queue.StoreEventData(A, QByteArray(100, 's'), true, true, {});
    EXPECT_LE(queue.BytesKept(), 250) << "within the bytes set for all";
    const TROPollResponse b = queue.Take(B, 10);
    ASSERT_FALSE(b.Events.isEmpty());
    EXPECT_EQ(b.Events.back(), QByteArray(100, 's')) << "the newest event stays";
    EXPECT_EQ(queue.Take(A, 10).Events.size(), 0) << "the sender hears nothing of its own";

    TROEventQueue many;
    QList<QUuid> sessions;
    // emplace_back returns a reference to the new element, so the same id goes into the list and
    // the queue. The first id acts as the sender, which leaves 4999 receivers; a copy for each
    // would cost nearly 5 MB instead of 1000 bytes.
    for (int i = 0; i < 5000; ++i)
        many.AddSession(sessions.emplace_back(QUuid::createUuid()));
    many.StoreEventData(sessions.front(), QByteArray(1000, 'x'), true, true, {});
    EXPECT_EQ(many.BytesKept(), 1000) << "kept once for 4999 sessions";
    EXPECT_EQ(many.Take(sessions.back(), 10).Events.size(), 1);
    EXPECT_EQ(many.Take(sessions.front(), 10).Events.size(), 0);
    // This session still had the shared event waiting. Joining again under the same id starts with
    // an empty queue and must not bring that event back.
    many.RemoveSession(sessions[1]);
    many.AddSession(sessions[1]);
    EXPECT_EQ(many.Take(sessions[1], 10).Events.size(), 0) << "a session hears only what came after it joined";
}

TEST(EventQueue, ASessionIsIdleUntilItPolls)
{
    TROEventQueue queue;
    queue.AddSession(A);
    queue.AddSession(B);
    queue.AddSession(C);
    // The pauses on both sides of the cutoff keep the joins clearly before it and B's poll clearly
    // after it, even where the clock's steps are coarse.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const TROEventQueue::Clock::time_point since = TROEventQueue::Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Take is what counts as a sign of life, even when it finds no events. A and C have done
    // nothing since they joined, so they are the idle ones.
    queue.Take(B, 10);
    EXPECT_EQ(queue.SessionsIdleSince(since), (QList<QUuid>{A, C}));
    queue.RemoveSession(C);
    EXPECT_EQ(queue.SessionsIdleSince(since), QList<QUuid>{A});
}

TEST(EventPolling, PollBytesAsTheWireFormatsGiveThem)
{
    TROBinMessage message;
    WritePollRequest(message, {10, B});
    const QByteArray stream = message.WriteToStream();
    // The length is passed because the literal contains zero bytes; without it the array would end
    // at the first one. These 12 bytes and the 16 of the client id make up a header of 28 bytes.
    QByteArray expected("RO107\x00\x80\x00\x00\x00\x00\x00", 12);
    const QByteArray guid = QByteArray::fromHex("0000000000000000000000000000000B");
    // Data1..Data3 little-endian: all zero here; Data4 as written.
    expected += guid;
    // The body holds the message limit, 10 as four little-endian bytes, and then the client id
    // once more, so the id stands in both header and body.
    expected += QByteArray("\x0A\x00\x00\x00", 4) + guid;
    EXPECT_EQ(stream.toHex(), expected.toHex());

    TROBinMessage reply;
    WritePollResponse(reply, {{"abc"}, 3});
    const QByteArray replyStream = reply.WriteToStream();
    // Skipping the 28 header bytes leaves the event count 1, the waiting count 3, and the event
    // with its length 3 before its text. The literal is split before "abc" because a, b and c are
    // hex digits and would otherwise be read as part of the last escape.
    EXPECT_EQ(replyStream.mid(28).toHex(), QByteArray("\x01\x00\x00\x00\x03\x00\x00\x00\x01\x03\x00\x00\x00" "abc", 16).toHex());
    TROBinMessage read;
    read.ReadFromStream(replyStream);
    const TROPollResponse back = ReadPollResponse(read);
    EXPECT_EQ(back.Events, QList<QByteArray>{"abc"});
    EXPECT_EQ(back.Waiting, 3);

    // A count that the body cannot hold is refused, not allocated.
    TROBinMessage damaged;
    damaged.InitializeRawMessage(TROMessageType::PollResponse);
    // The body claims 1,073,741,824 events and holds none. The zero written after it is the
    // waiting count, so the read fails on the claimed number of events and not on a missing field.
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
    // Once set this stays set, so a single event on the wrong thread shows at the end of a test.
    bool OffThread = false;
    // Every handler of this class records through here, so the thread check covers each kind of
    // event. The expected thread is the one the application object belongs to.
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
    // The recorders and the host are declared before the sessions and so are destroyed after them;
    // a session that is still ending never reports to a recorder that is gone.
    Recorder first;
    Recorder second;
    chat::TChatSession one(first);
    chat::TChatSession two(second);
    one.Receiver().SetInterval(50);
    // Alice has to log in before Bob: that makes "login Bob" the first event she hears, and puts
    // her in the list Bob gets.
    one.LogIn(host.URL(), u"Alice"_s, {});
    two.LogIn(host.URL(), u"Bob"_s, {});
    EXPECT_NE(one.ClientID(), two.ClientID()) << "a new client id per log-in";
    // Alice's list holds the technician only; Bob sees Alice too.
    ASSERT_EQ(one.Users()->Count(), 1);
    EXPECT_EQ(one.Users()->GetItems(0)->UserType, u"TECH"_s);
    // The name is looked up in lower case here and as "Alice" on the next line; both must find
    // her, since the lookup ignores case.
    ASSERT_NE(two.FindUser(u"alice"_s), nullptr);
    const QString aliceSession = two.FindUser(u"Alice"_s)->SessionID;

    // Together with the log-in, the public message and the shutdown these make 15 events, more
    // than the ten one poll asks for, so the order has to hold across polls as well as within one.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(two.Send(aliceSession, u"line %1"_s.arg(i)));
    // QUuid::toString gives lower-case digits, so the id is turned to upper case before it is
    // passed as a session id. The last argument marks the message as public.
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
    // Alice has to hear of Bob's log-out before she logs out herself, because her own log-out ends
    // the delivery of events.
    ASSERT_TRUE(test::WaitFor([&] { return first.Events.contains(u"logout Bob"_s); }));
    EXPECT_TRUE(one.LogOut());
    EXPECT_FALSE(one.LoggedIn());
    // The user list ends with the session: pointers taken from it earlier must not be used after
    // the log-out.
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
    // The hooks stand in for the real waits and count them. At 250 ms each, the 40 pauses of the
    // failing log-out would otherwise take ten seconds.
    session.LogoutPause = [&](int ms) {
        EXPECT_EQ(ms, 250);
        ++logoutPauses;
    };
    session.SendPause = [&](int) { ++sendPauses; };
    session.LogIn(host.URL(), u"Alice"_s, {});
    const QString tech = session.Users()->GetItems(0)->SessionID;

    // Three failures are followed by a success, so Send has to try at least four times. The
    // service must then hold the message once, not once per try.
    host.Service().FailNextCalls(u"SendMessage"_s, 3);
    EXPECT_TRUE(session.Send(tech, u"fourth try"_s));
    EXPECT_EQ(host.Service().Received().size(), 1);

    host.Stop();
    // With the service gone, Send and LogOut report failure through their result instead of
    // throwing. The log-out still ends the session on this side: it is no longer logged in and its
    // receiver is stopped.
    EXPECT_FALSE(session.Send(tech, u"lost"_s));
    EXPECT_FALSE(session.LogOut());
    EXPECT_EQ(logoutPauses, 40) << "41 tries, a pause between each";
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_FALSE(session.Receiver().Active());
}

// The poller and its timer live on the receiver's thread and end there: a
// log-out warns of no timer stopped from another thread.
TEST(ChatSessionTest, LogOutEndsThePollerOnItsOwnThread)
{
    // A Qt message handler is a plain function pointer, so the lambda below cannot capture
    // anything and reaches the list only because it is static. It is cleared because it outlives
    // one run of the test.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
    {
        // The host and the session live in this inner scope so that their destructors run while
        // the handler is still installed and their warnings are caught too.
        test::ChatServiceHost host;
        Recorder events;
        chat::TChatSession session(events);
        session.Receiver().SetInterval(50);
        session.LogIn(host.URL(), u"Alice"_s, {});
        host.Service().TechnicianSends(session.ClientID().toString(QUuid::WithBraces).toUpper(), u"hi"_s, true);
        // An event that has arrived proves that the poller has been running, so the log-out has a
        // live timer to end. The second log-in and log-out then repeat this with a restarted
        // receiver.
        EXPECT_TRUE(test::WaitFor([&] { return !events.Events.isEmpty(); }));
        EXPECT_TRUE(session.LogOut());
        session.LogIn(host.URL(), u"Alice"_s, {});
        EXPECT_TRUE(session.LogOut());
    }
    qInstallMessageHandler(previous);
    // Qt words its warnings about both starting and stopping a timer from another thread this way,
    // so the fragment covers both. Unrelated warnings do not fail the test.
    EXPECT_TRUE(warnings.filter(u"Timers cannot be"_s).isEmpty()) << warnings.join(u'\n').toStdString();
}

// Keeps the events written to it, in order.
class EventList : public IROEventRepository {
public:
    QList<QByteArray> Events;
    // Sender, flags and session list are ignored, since the route below hands out all the stored
    // bytes whoever polls.
    void StoreEventData(const QUuid &, const QByteArray &event, bool, bool, const QString &) override
    {
        Events << event;
    }
};

// A server that answers every poll with more events than it was asked for:
// the receiver takes what it asked for and logs the rest as dropped.
TEST(EventReceiverTest, AReplyWithMoreEventsThanAskedForGivesOnlyThoseAskedFor)
{
    ChatLibrary_Intf_Initialize();
    EventList written;
    TROBinMessage eventMessage;
    // Each call on the writer encodes one event into the message and stores its bytes in the list,
    // so 25 calls leave 25 events ready to be sent.
    TChatEvents_Writer writer(eventMessage, written);
    for (int i = 1; i <= 25; ++i)
        writer.OnLogout(QUuid(), u"user %1"_s.arg(i));
    TROServer server;
    testsvc::THTTPServiceHost http(server);
    // Atomic because the route sets it on a thread of the HTTP server while the test reads it on
    // its own.
    std::atomic<int> asked{0};
    http.AddRoutes([&](testsvc::THTTPRoutes &routes) {
        routes.Post("/greedy", [&](const httplib::Request &request, httplib::Response &response) {
            TROBinMessage poll;
            poll.ReadFromStream(QByteArray::fromStdString(request.body));
            asked = ReadPollRequest(poll).MaxMessages;
            TROBinMessage reply;
            WritePollResponse(reply, {written.Events, 0});
            const QByteArray bytes = reply.WriteToStream();
            // The size is passed because the reply is binary and its zero bytes would cut a plain
            // C string short.
            response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
        });
    });
    http.Start(0);

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
    Recorder events;
    {
        TROEventReceiver receiver;
        receiver.SetTargetURL(http.BaseURL() + u"/greedy"_s);
        receiver.SetClientID(A);
        receiver.SetInterval(60000);  // one poll
        // The receiver gets a pointer to the recorder, which is why the recorder is declared
        // outside this scope and outlives it.
        receiver.RegisterEventHandlers({u"ChatEvents"_s}, &events);
        receiver.Activate();
        ASSERT_TRUE(test::WaitFor([&] { return events.Events.size() >= asked; }));
        // The condition never holds, so this just lets 300 ms of events through. Any surplus event
        // that was wrongly passed on would arrive here and spoil the comparison below.
        test::WaitFor([] { return false; }, 300);
    }
    qInstallMessageHandler(previous);
    ChatLibrary_Intf_Finalize();
    EXPECT_EQ(asked, DefaultPollMaxMessages);
    QStringList expected;
    for (int i = 1; i <= DefaultPollMaxMessages; ++i)
        expected << u"logout user %1"_s.arg(i);
    EXPECT_EQ(events.Events, expected);
    // 25 events less the 10 asked for leaves 15. One poll means one such warning, so the drop is
    // reported once per reply and not once per event.
    EXPECT_EQ(warnings.filter(u"answered 25 events where 10 were asked for; the other 15 are dropped"_s).size(), 1)
        << warnings.join(u'\n').toStdString();
}

// Compressed events count against a poll's bytes as they inflate: a poll
// takes no more than its bytes' worth, and the rest comes with later polls.
TEST(EventReceiverTest, CompressedEventsCountInflatedAgainstAPollsBytes)
{
    test::ChatServiceHost host;
    Recorder events;
    chat::TChatSession session(events);
    session.LogIn(host.URL(), u"Alice"_s, {});
    // With the receiver stopped, the events pile up in the server's queue until the test itself
    // starts a poll.
    session.Receiver().Deactivate();
    // Events of 10 MiB that take a few KiB each on the wire.
    constexpr qsizetype Size = 10 * 1024 * 1024;
    // The size has to meet both bounds: two events must exceed what one poll may bring, so that a
    // poll brings just one, and a single event must still fit in a reply, or it could never
    // arrive.
    static_assert(2 * Size > MaxBytesPerPoll && Size < chat::MaxChatReplySize);
    TROBinMessage packed;
    // The writer stores straight into the server's queue, past the service and its limit on
    // message length. SessionList then directs the events to this session.
    TChatEvents_Writer writer(packed, host.Server().EventQueue());
    writer.ExcludeSender = false;
    writer.SessionList = {session.ClientID().toString(QUuid::WithBraces).toUpper()};
    const QString text(Size, u'z');  // a byte a character on the wire
    const auto send = [&](int count) {
        events.Events.clear();
        for (int i = 0; i < count; ++i)
            writer.OnSendMessage(QUuid(), u"Bomb"_s, text, true);
    };
    const auto arrived = [&] { return int(events.Events.filter(u"Bomb: zzz"_s).size()); };

    // One poll, the next a minute away: it brings one.
    send(3);
    session.Receiver().SetInterval(60000);
    session.Receiver().Activate();
    ASSERT_TRUE(test::WaitFor([&] { return arrived() >= 1; }));
    // A further second with the event loop turning gives a wrongly included second event the time
    // to show up.
    test::WaitFor([] { return false; }, 1000);
    EXPECT_EQ(arrived(), 1);

    session.Receiver().Deactivate();
    send(3);
    // As a poll brings one such event at most, three can arrive only over several polls, so the
    // short interval is needed here.
    session.Receiver().SetInterval(50);
    session.Receiver().Activate();
    EXPECT_TRUE(test::WaitFor([&] { return arrived() == 3; }));
}

// A poll's events reach the handlers in slices, with the event loop turning
// between them: what else waits (a repaint, a click, a timer) runs while a
// flood is handed out, not after it.
TEST(EventReceiverTest, TheEventLoopTurnsWhileAPollsEventsAreHandedOut)
{
    test::ChatServiceHost host;
    struct Slow : Recorder {
        int Delivered = 0;
        // Stays at -1 until the timer has run, which tells "never ran" from any real count.
        int DeliveredWhenTimerRan = -1;
        void OnSendMessage(const QString &, const QString &, bool) override
        {
            // The first message starts a timer of zero length, which fires as soon as the event
            // loop turns again and notes how many messages had been handed out by then.
            if (Delivered++ == 0)
                QTimer::singleShot(0, [this] { DeliveredWhenTimerRan = Delivered; });
            // At 30 ms each, the ten messages of a full poll take at least 300 ms, long enough for
            // the handing out to be broken into slices.
            QThread::msleep(30);
        }
    } events;
    chat::TChatSession session(events);
    session.Receiver().SetInterval(50);
    session.LogIn(host.URL(), u"Alice"_s, {});
    // Stopping the receiver lets all 20 messages gather first, so that the next poll brings a full
    // batch.
    session.Receiver().Deactivate();
    constexpr int Messages = 20;
    for (int i = 0; i < Messages; ++i)
        host.Service().TechnicianSends(session.ClientID().toString(QUuid::WithBraces).toUpper(), u"hi"_s, true);
    session.Receiver().Activate();
    ASSERT_TRUE(test::WaitFor([&] { return events.Delivered == Messages; }, 30000));
    ASSERT_GT(events.DeliveredWhenTimerRan, 0);
    // If a poll's events were handed out in one go, the timer could not run before all ten were
    // delivered. A count below ten shows that the loop turned within the first batch.
    EXPECT_LT(events.DeliveredWhenTimerRan, DefaultPollMaxMessages);
}

// A message past the service's limit is refused and costs it nothing.
TEST(ChatServiceTest, AMessagePastTheLimitIsRefusedAndKeepsNothing)
{
    testsvc::TChatServiceLimits limits;
    limits.MaxReceivedCharacters = 10;
    test::ChatServiceHost host(limits);
    Recorder events;
    chat::TChatSession session(events);
    // An empty hook keeps a refused send from waiting between tries.
    session.SendPause = [](int) {};
    session.LogIn(host.URL(), u"Alice"_s, {});
    const QString tech = session.Users()->GetItems(0)->SessionID;
    // Taken after the log-in, so that only what the refused message might add can change it.
    const qsizetype kept = host.Server().EventQueue().BytesKept();
    EXPECT_FALSE(session.Send(tech, QString(limits.MaxMessageLength + 1, u'x')));
    EXPECT_TRUE(host.Service().Received().isEmpty());
    EXPECT_EQ(host.Server().EventQueue().BytesKept(), kept);
    // A message of exactly the limit is accepted. Together with "short" it exceeds the record's 10
    // characters, so the older one goes and the five characters of "short" remain.
    ASSERT_TRUE(session.Send(tech, QString(limits.MaxMessageLength, u'y')));
    ASSERT_TRUE(session.Send(tech, u"short"_s));
    // The record of received messages keeps within its characters.
    const auto received = host.Service().Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().Text, u"short"_s);
    EXPECT_TRUE(session.LogOut());
}

// A client that stops polling: its queue keeps only the newest events, the
// record of received messages keeps only the newest, and once it counts as
// idle it is logged out, which the others hear as a log-out.
TEST(ChatServiceTest, AClientThatStopsPollingIsBoundedThenLoggedOut)
{
    testsvc::TChatServiceLimits limits;
    limits.MaxEventsPerSession = 3;
    limits.MaxReceivedMessages = 2;
    test::ChatServiceHost host(limits);
    Recorder silentEvents;
    Recorder activeEvents;
    chat::TChatSession silent(silentEvents);
    chat::TChatSession active(activeEvents);
    silent.LogIn(host.URL(), u"Alice"_s, {});
    // Alice stays logged in but polls no more, and this has to happen before Bob logs in so that
    // his log-in is the first event left in her queue.
    silent.Receiver().Deactivate();
    active.Receiver().SetInterval(50);
    active.LogIn(host.URL(), u"Bob"_s, {});
    const QString aliceSession = active.FindUser(u"Alice"_s)->SessionID;
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(active.Send(aliceSession, u"line %1"_s.arg(i)));

    const auto received = host.Service().Received();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.front().Text, u"line 5"_s);
    TROEventQueue &queue = host.Server().EventQueue();
    // Bob's log-in and six lines make seven events; with room for three, 7 - 3 = 4 are dropped.
    EXPECT_EQ(queue.Dropped(silent.ClientID()), 4) << "Bob's log-in and lines 1 to 3";
    // This Take counts as a poll by Alice, so the cutoff for idleness has to be read after it;
    // otherwise she would not be idle.
    EXPECT_EQ(queue.Take(silent.ClientID(), 10).Events.size(), 3);

    // Bob polls after this point, Alice does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto since = TROEventQueue::Clock::now();
    // The ping is stored after the cutoff, so its arrival proves that Bob has polled since then
    // and must not be logged out with Alice.
    host.Service().TechnicianSends(active.ClientID().toString(QUuid::WithBraces).toUpper(), u"ping"_s, true);
    const QString ping = QString::fromUtf16(testsvc::SampleTechnicianName) + u": ping"_s;
    ASSERT_TRUE(test::WaitFor([&] { return activeEvents.Events.contains(ping); }));

    host.Service().LogOutSessionsIdleSince(since);
    EXPECT_EQ(host.Service().LoggedUserIds(), QStringList{u"Bob"_s});
    EXPECT_EQ(host.Service().LogoutCount(), 1);
    EXPECT_FALSE(queue.HasSession(silent.ClientID()));
    ASSERT_TRUE(test::WaitFor([&] { return activeEvents.Events.contains(u"logout Alice"_s); }));
    EXPECT_TRUE(active.LogOut());
}

TEST(ChatServiceTest, TheServiceLogsOutIdleClientsOnItsOwnButNotUsersWithoutAClient)
{
    testsvc::TChatServiceLimits limits;
    // Short enough for the test to wait for; nothing here calls LogOutSessionsIdleSince, so the
    // service has to act by itself.
    limits.IdleLogout = std::chrono::milliseconds(300);
    test::ChatServiceHost host(limits);
    Recorder events;
    chat::TChatSession silent(events);
    silent.LogIn(host.URL(), u"Alice"_s, {});
    silent.Receiver().Deactivate();
    // Carol is added directly to the service, without a client that could poll, so the idle check
    // must leave her logged in.
    host.Service().AddUser(u"Carol"_s, {});
    EXPECT_TRUE(test::WaitFor([&] { return !host.Service().LoggedUserIds().contains(u"Alice"_s); }));
    EXPECT_EQ(host.Service().LoggedUserIds(), QStringList{u"Carol"_s});
}

} // namespace
