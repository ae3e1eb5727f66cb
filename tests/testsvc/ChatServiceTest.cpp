// The chat test service in this process, called through its contract's
// proxy: what it takes from a client is bounded, and its own idle watch
// runs one at a time with the polls.

#include "ChatService.h"
#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "ROSOAPMessage.h"
#include "ROServer.h"
#include "ROStreamChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <map>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace korv::test {
namespace {

// Hands each request to the server in this process.
class TServerChannel : public TROStreamChannel {
public:
    explicit TServerChannel(TROServer &server) : m_server(server) {}

protected:
    void IntDispatch(const QByteArray &request, TROMessage &message) override
    {
        message.ReadFromStream(m_server.ProcessRequest(request).Stream);
    }

private:
    TROServer &m_server;
};

// One client of the service: its own message, channel and proxy.
struct ChatClient {
    explicit ChatClient(TROServer &server) : channel(server), proxy(message, channel) {}
    QString LogIn(const QString &userId, const QString &userType = u"USER"_s)
    {
        const QString session = proxy.Login(userId, userType);
        message.SetClientID(QUuid(session));
        return session;
    }
    TROBinMessage message;
    TServerChannel channel;
    TChatService_Proxy proxy;
};

// Polls the server for what waits for the client id, as a client's event
// receiver does.
TROPollResponse Poll(TROServer &server, const QUuid &clientId)
{
    TROBinMessage request;
    WritePollRequest(request, {200, clientId});
    const TROServer::Reply reply = server.ProcessRequest(request.WriteToStream());
    EXPECT_FALSE(reply.Fault);
    TROBinMessage response;
    response.ReadFromStream(reply.Stream);
    return ReadPollResponse(response);
}

struct ChatServiceFixture : ::testing::Test {
    explicit ChatServiceFixture(const testsvc::TChatServiceLimits &limits = {})
        : service(testsvc::RegisterChatService(server, limits))
    {
    }
    TROServer server;
    std::unique_ptr<testsvc::TChatService> service;
};

testsvc::TChatServiceLimits SmallLimits()
{
    testsvc::TChatServiceLimits limits;
    limits.MaxUserIdLength = 20;
    limits.MaxUserTypeLength = 20;
    limits.MaxDestinationLength = 100;
    limits.MaxListedUsers = 3;
    return limits;
}

struct ChatServiceLimitsTest : ChatServiceFixture {
    ChatServiceLimitsTest() : ChatServiceFixture(SmallLimits()) {}
};

TEST_F(ChatServiceLimitsTest, UserIdsAndTypesPastTheLimitAreRefusedAtLogIn)
{
    ChatClient client(server);
    EXPECT_THROW(client.LogIn(QString(21, u'u')), std::exception);
    EXPECT_THROW(client.LogIn(u"Alice"_s, QString(21, u't')), std::exception);
    EXPECT_TRUE(service->LoggedUserIds().isEmpty());
    EXPECT_FALSE(client.LogIn(QString(20, u'u'), QString(20, u't')).isEmpty());
    EXPECT_EQ(service->LoggedUserIds(), QStringList{QString(20, u'u')});
}

TEST_F(ChatServiceLimitsTest, ADestinationListPastTheLimitIsRefusedAndKeepsNothing)
{
    ChatClient alice(server);
    ChatClient bob(server);
    alice.LogIn(u"Alice"_s);
    const QString bobSession = bob.LogIn(u"Bob"_s);
    const qsizetype kept = server.EventQueue().BytesKept();
    // Empty items count towards the length too.
    const QString destinations = bobSession + QString(100 - bobSession.size(), u',');
    EXPECT_THROW(alice.proxy.SendMessage(u"hi"_s, destinations + u","_s), std::exception);
    EXPECT_TRUE(service->Received().isEmpty());
    EXPECT_EQ(server.EventQueue().BytesKept(), kept);
    alice.proxy.SendMessage(u"hi"_s, destinations);
    ASSERT_EQ(service->Received().size(), 1);
}

TEST_F(ChatServiceLimitsTest, AListOfUsersNamesTheFirstUpToTheLimit)
{
    ChatClient alice(server);
    alice.LogIn(u"Alice"_s);
    for (const QString &name : {u"Bob"_s, u"Carol"_s, u"Dave"_s})
        service->AddUser(name, u"USER"_s);
    const std::unique_ptr<TUserInfoArray> users = alice.proxy.GetLoggedUsers();
    ASSERT_EQ(users->Count(), 3);
    EXPECT_EQ(users->GetItems(0)->UserID, QString::fromUtf16(testsvc::SampleTechnicianName));
    EXPECT_EQ(users->GetItems(1)->UserID, u"Bob"_s);
    EXPECT_EQ(users->GetItems(2)->UserID, u"Carol"_s);
}

// A service that takes long user ids still logs them cut.
struct ChatServiceLongIdsTest : ChatServiceFixture {
    ChatServiceLongIdsTest() : ChatServiceFixture(LongIds()) {}
    static testsvc::TChatServiceLimits LongIds()
    {
        testsvc::TChatServiceLimits limits;
        limits.MaxUserIdLength = 1000;
        return limits;
    }
};

TEST_F(ChatServiceLongIdsTest, ALongUserIdIsCutInTheLog)
{
    ChatClient client(server);
    client.LogIn(QString(1000, u'u'));
    ::testing::internal::CaptureStderr();
    service->LogOutSessionsIdleSince(TROEventQueue::Clock::now() + std::chrono::seconds(1));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(service->LoggedUserIds().isEmpty());
    EXPECT_NE(log.find("logged out"), std::string::npos) << log;
    EXPECT_LT(log.size(), 200u) << log;
}

// Mallory knows Alice only from the list of users: its session id reaches
// Alice, but is no key to her session.
TEST_F(ChatServiceFixture, ASecondClientCannotReadSendAsOrLogOutTheFirst)
{
    ChatClient alice(server);
    ChatClient mallory(server);
    const QUuid aliceClient(alice.LogIn(u"Alice"_s));
    mallory.LogIn(u"Mallory"_s);
    EXPECT_EQ(Poll(server, aliceClient).Events.size(), 1) << "Mallory's log-in";
    const std::unique_ptr<TUserInfoArray> users = mallory.proxy.GetLoggedUsers();
    ASSERT_EQ(users->Count(), 2);
    EXPECT_EQ(users->GetItems(1)->UserID, u"Alice"_s);
    const QString aliceSession = users->GetItems(1)->SessionID;
    EXPECT_NE(QUuid(aliceSession), aliceClient);

    mallory.proxy.SendMessage(u"hello"_s, aliceSession);
    EXPECT_EQ(Poll(server, aliceClient).Events.size(), 1);
    service->TechnicianSends(alice.message.ClientID().toString(QUuid::WithBraces), u"for Alice only"_s, true);

    mallory.message.SetClientID(QUuid(aliceSession));
    EXPECT_TRUE(Poll(server, QUuid(aliceSession)).Events.isEmpty());
    EXPECT_THROW(mallory.proxy.SendMessage(u"as Alice"_s, aliceSession), std::exception);
    EXPECT_THROW(mallory.proxy.Logout(), std::exception);
    EXPECT_THROW(mallory.proxy.GetLoggedUsers(), std::exception);

    EXPECT_EQ(service->LoggedUserIds(), (QStringList{u"Alice"_s, u"Mallory"_s}));
    ASSERT_EQ(service->Received().size(), 1);
    EXPECT_EQ(service->Received().front().Sender, u"Mallory"_s);
    EXPECT_EQ(Poll(server, aliceClient).Events.size(), 1) << "the technician's message";
}

// Every client keeps one entry per user id, so a second session under an id
// would take the first one's place in every list: a user id is logged in
// once, whatever its capitals, and only the service's own technician is
// one. The id is free again once its session has ended, by a log-out or
// for being idle.
TEST_F(ChatServiceFixture, AUserIdLogsInOnceAndOnlyTheServicesTechnicianIsOne)
{
    const QString tech = QString::fromUtf16(testsvc::SampleTechnicianName);
    const auto refusal = [this](const QString &userId, const QString &userType) {
        ChatClient client(server);
        try {
            client.LogIn(userId, userType);
        } catch (const Exception &error) {
            return error.Message();
        }
        return QString();
    };
    ChatClient alice(server);
    alice.LogIn(u"Alice"_s);
    const struct {
        QString userId;
        QString userType;
        QString sentence;
    } refused[] = {
        {u"Alice"_s, u"USER"_s, u"The nickname \"Alice\" is already logged in to the chat service."_s},
        {u"aLICE"_s, {}, u"The nickname \"aLICE\" is already logged in to the chat service."_s},
        {u"ALICE"_s, u"TECH"_s, u"The nickname \"ALICE\" is already logged in to the chat service."_s},
        {tech, u"TECH"_s, u"The nickname \"Sam (Support)\" belongs to a technician of the chat service."_s},
        {u"SAM (support)"_s, {}, u"The nickname \"SAM (support)\" belongs to a technician of the chat service."_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.userId.toStdString());
        EXPECT_TRUE(refusal(c.userId, c.userType).contains(c.sentence)) << refusal(c.userId, c.userType).toStdString();
    }
    EXPECT_TRUE(refusal(u"Alice"_s, {}).contains(u"after 7 seconds"_s)) << "when a session cut off ends";
    EXPECT_EQ(service->LoggedUserIds(), QStringList{u"Alice"_s});

    // A client that claims to be a technician is listed as a user.
    ChatClient mallory(server);
    mallory.LogIn(u"Mallory"_s, u"Tech"_s);
    const std::unique_ptr<TUserInfoArray> users = alice.proxy.GetLoggedUsers();
    QStringList technicians;
    for (int i = 0; i < users->Count(); ++i) {
        if (users->GetItems(i)->UserType.compare(u"TECH"_s, Qt::CaseInsensitive) == 0)
            technicians << users->GetItems(i)->UserID;
    }
    EXPECT_EQ(technicians, QStringList{tech});
    EXPECT_EQ(users->Count(), 2);

    alice.proxy.Logout();
    EXPECT_EQ(refusal(u"ALICE"_s, {}), QString()) << "after a log-out";
    service->LogOutSessionsIdleSince(TROEventQueue::Clock::now() + std::chrono::seconds(1));
    EXPECT_TRUE(service->LoggedUserIds().isEmpty());
    EXPECT_EQ(refusal(u"alice"_s, {}), QString()) << "after an idle log-out";
}

// A user id is kept, listed and sent in its folded form (one space between
// words, none at the ends), and one that could read as another's is
// refused: it is taken as that user's when it differs only in capitals or
// white space (a no-break or other Unicode space), and refused with a
// character that draws nothing (a soft hyphen, zero-width, format and
// direction characters, fillers, combining marks), one that a client on the
// Windows-1252 binary wire would receive as "?" (look-alike letters of other
// scripts: SOAP carries any), a control character or line break (a forged
// line), or past the length every client shows whole. The names are given
// to the service itself, as SOAP brings them.
TEST_F(ChatServiceFixture, NamesThatReadAsAnothersAreRefusedAndKeptFolded)
{
    const auto refusal = [this](const QString &userId) {
        try {
            service->Login(userId, u"USER"_s);
        } catch (const Exception &error) {
            return error.Message();
        }
        return QString();
    };
    ChatClient pat(server);
    pat.LogIn(u"Pat"_s);
    const QString technician = u"belongs to a technician"_s;
    const QString online = u"is already logged in"_s;
    const QString control = u"cannot hold control characters or line breaks"_s;
    const QString blank = u"cannot hold characters that show nothing, such as U+"_s;
    const QString foreign = u"can hold only the characters that every chat client can show"_s;
    const QString tooLong = u"can have up to 40 characters"_s;
    const QString longest = u"Sam (Support) "_s + QString(26, u'x');
    const struct {
        QString userId;
        QString sentence;  // empty: logs in
    } cases[] = {
        {u"Sam (Sup\u00adport)"_s, blank + u"00AD"_s},
        {u"Pa\u00adt"_s, blank + u"00AD"_s},
        {u"Pat\u200b"_s, blank + u"200B"_s},
        {u"Pa\u200ct"_s, blank + u"200C"_s},
        {u"P\u200dat"_s, blank + u"200D"_s},
        {u"\ufeffPat"_s, blank + u"FEFF"_s},
        {u"Pat\u2060"_s, blank + u"2060"_s},
        {u"Pat\u200e"_s, blank + u"200E"_s},
        {u"\u200fPat"_s, blank + u"200F"_s},
        {u"\u202eSam (Support)"_s, blank + u"202E"_s},
        // An accent given apart is composed with its letter first.
        {u"Pa\u0301t"_s, u"could be read as \"Pat\", who is logged in"_s},
        {u"Pat\u0301"_s, blank + u"0301"_s},
        {u"\u0336Pat"_s, blank + u"0336"_s},
        {u"Pat\u034f"_s, blank + u"034F"_s},
        {u"Pat\u3164"_s, blank + u"3164"_s},
        {u"\u115fPat"_s, blank + u"115F"_s},
        {u"Pat\u1160"_s, blank + u"1160"_s},
        {u"Pat\uffa0"_s, blank + u"FFA0"_s},
        {u"Pat\u2800"_s, blank + u"2800"_s},
        {u"Pat\ufe0f"_s, blank + u"FE0F"_s},
        {u"Pat\U000E0041"_s, blank + u"E0041"_s},
        {u"Pat\U0010FFFF"_s, blank},
        {u"\u0405am (Support)"_s, foreign},
        {u"S\u0430m (Support)"_s, foreign},
        {u"\u03a1at"_s, foreign},
        {u"Pat \U0001D40F"_s, foreign},
        {u"Sam (Support)"_s + QString(51, u' ') + u"x"_s, {}},
        {u"Sam (Support) "_s, technician},
        {u" Sam (Support)"_s, technician},
        {u"Sam  (Support)"_s, technician},
        {u"Sam\u00a0(Support)"_s, technician},
        {u"\u3000sam\u2003(SUPPORT)\u2009"_s, technician},
        {u"Pat\u00a0"_s, online},
        {u"  PAT "_s, online},
        {u"Sam (Support)\t"_s, control},
        {u"Kim\r\n[12/17/2026 04:40] Sam (Support)"_s, control},
        {u"Kim\u0085Lee"_s, control},
        {u"Kim\u2028Lee"_s, control},
        {u"Kim\u0000"_s, control},
        {longest + u"x"_s, tooLong},
        {u"   "_s + longest + u"   "_s, {}},
        {u"Sam(Support)"_s, u"could be read as \"Sam (Support)\", the name of a technician"_s},
        {u"Pat   Payne \u00a0Jr"_s, {}},
        {u"Zo\u00eb \u00c4ngstr\u00f6m \u20ac"_s, {}},
        {u"Ju\u0308rgen"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userId.toStdString());
        const QString said = refusal(c.userId);
        if (c.sentence.isEmpty())
            EXPECT_EQ(said, QString());
        else
            EXPECT_TRUE(said.contains(c.sentence)) << said.toStdString();
    }
    const QStringList kept = {u"Pat"_s, u"Sam (Support) x"_s, longest, u"Pat Payne Jr"_s,
                              u"Zo\u00eb \u00c4ngstr\u00f6m \u20ac"_s, u"J\u00fcrgen"_s};
    EXPECT_EQ(service->LoggedUserIds(), kept);
    // Pat's list over the binary wire names them so.
    const std::unique_ptr<TUserInfoArray> users = pat.proxy.GetLoggedUsers();
    QStringList listed;
    for (int i = 0; i < users->Count(); ++i)
        listed << users->GetItems(i)->UserID;
    EXPECT_EQ(listed, QStringList{QString::fromUtf16(testsvc::SampleTechnicianName)} + kept.mid(1));
}

// A name that reads like an online user's or the technician's is refused
// over either wire, whatever look-alike letters, accents, blanks or
// punctuation tell it apart; a plainly different name logs in. The
// characters are all of Windows-1252, so the binary wire carries them too.
TEST_F(ChatServiceFixture, NamesThatReadAlikeAreRefusedOverBothWires)
{
    const QString technician = u"could be read as \"Sam (Support)\", the name of a technician"_s;
    const QString patLee = u"could be read as \"Pat Lee\", who is logged in"_s;
    const struct {
        QString userId;
        QString sentence;  // empty: logs in
    } cases[] = {
        {u"S\u00e0m (Support)"_s, technician},
        {u"S\u00e1m (Support)"_s, technician},
        {u"Sarn (Support)"_s, technician},
        {u"Sam (Supp0rt)"_s, technician},
        {u"Sam(Support)"_s, technician},
        {u"Sam \u2039Support\u203a"_s, technician},
        {u"Sam (Support)."_s, technician},
        {u"SAM - SUPPORT"_s, technician},
        {u"5am (5upport)"_s, {}},
        {u"Pat L\u00e9e"_s, patLee},
        {u"PatLee"_s, patLee},
        {u"Pat Iee"_s, patLee},
        {u"P\u00e2t, L\u00ebe!"_s, patLee},
        {u"S\u00aam (Support)"_s, technician},
        {u"Sam (Supp\u00bart)"_s, technician},
        {u"Sam (Supp\u00b0rt)"_s, technician},
        {u"Pat \u00b9ee"_s, patLee},
        {u"Pat \u00a6ee"_s, patLee},
        {u"P\u00a1t Lee"_s, {}},
        {u"Samuel"_s, {}},
        {u"Pat Leeds"_s, {}},
        {u"Pat Lea"_s, {}},
        {u"Sam"_s, {}},
        {u"Support"_s, {}},
    };
    for (const bool soap : {false, true}) {
        SCOPED_TRACE(soap ? "SOAP" : "binary");
        TROServer server;
        const std::unique_ptr<testsvc::TChatService> service = testsvc::RegisterChatService(server);
        const auto logIn = [&server, soap](const QString &userId) {
            TServerChannel channel(server);
            const std::unique_ptr<TROMessage> message =
                soap ? std::unique_ptr<TROMessage>(std::make_unique<TROSOAPMessage>())
                     : std::unique_ptr<TROMessage>(std::make_unique<TROBinMessage>());
            TChatService_Proxy proxy(*message, channel);
            try {
                proxy.Login(userId, u"USER"_s);
            } catch (const Exception &error) {
                return error.Message();
            }
            return QString();
        };
        ASSERT_EQ(logIn(u"Pat Lee"_s), QString());
        QStringList loggedIn = {u"Pat Lee"_s};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.userId.toStdString());
            const QString said = logIn(c.userId);
            if (c.sentence.isEmpty()) {
                EXPECT_EQ(said, QString());
                loggedIn << c.userId;
            } else {
                EXPECT_TRUE(said.contains(c.sentence)) << said.toStdString();
            }
        }
        EXPECT_EQ(service->LoggedUserIds(), loggedIn);
    }
}

// The adversary of the look-alike check: names made from a few plainly
// different ones by changes that keep them reading alike (capitals, accents,
// blanks and punctuation put in or taken out, "rn" for "m", "0" for "O", "1"
// or "I" for "l", each way round), logged in and out at random. Two names
// made from the same one are never online together, none made from the
// technician's gets in, and one whose own name is free always does.
TEST_F(ChatServiceFixture, NamesMadeToReadAlikeAreNeverOnlineTogether)
{
    const QStringList bases = {QString::fromUtf16(testsvc::SampleTechnicianName), u"Pat Lee"_s, u"Kim Day"_s,
                               u"Jo Moss"_s, u"Ana Ruiz"_s, u"Lou Olsen"_s};
    const QStringList accented = {u"a\u00e0\u00e1\u00e2\u00e4\u00e3"_s, u"e\u00e8\u00e9\u00ea\u00eb"_s,
                                  u"i\u00ec\u00ed\u00ee\u00ef"_s, u"o\u00f2\u00f3\u00f4\u00f6\u00f5"_s,
                                  u"u\u00f9\u00fa\u00fb\u00fc"_s};
    const QString inserted = u" .-'(),!\u2039\u203a\"_"_s;
    const std::pair<QString, QString> swaps[] = {{u"m"_s, u"rn"_s}, {u"rn"_s, u"m"_s}, {u"o"_s, u"0"_s},
                                                 {u"O"_s, u"0"_s},  {u"0"_s, u"O"_s},  {u"l"_s, u"I"_s},
                                                 {u"l"_s, u"1"_s},  {u"I"_s, u"l"_s},  {u"1"_s, u"l"_s},
                                                 // Signs of Windows-1252 that read as letters.
                                                 {u"a"_s, u"\u00aa"_s}, {u"o"_s, u"\u00ba"_s},
                                                 {u"o"_s, u"\u00b0"_s}, {u"l"_s, u"\u00b9"_s},
                                                 {u"l"_s, u"\u00a6"_s}};
    std::mt19937 random(97);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % quint32(n)); };
    // Look-alike letters swap only on a name as it was given: a capital
    // that stood for an "l" would not read as one once made small.
    const auto variant = [&](QString name) {
        const bool swapping = below(2) == 0;
        for (int changes = 1 + int(below(4)); changes > 0; --changes) {
            const qsizetype at = below(name.size());
            const qsizetype change = below(3);
            if (change == 0) {
                name.insert(at, inserted[below(inserted.size())]);
            } else if (change == 1) {
                if (name[at].isPunct() || name[at].isSpace())
                    name.remove(at, 1);
            } else if (swapping) {
                const auto &[from, to] = swaps[below(std::size(swaps))];
                if (const qsizetype found = name.indexOf(from, at); found >= 0)
                    name.replace(found, from.size(), to);
            } else if (below(2) == 0) {
                name[at] = name[at].isUpper() ? name[at].toLower() : name[at].toUpper();
            } else {
                for (const QString &forms : accented) {
                    if (forms.contains(name[at].toLower())) {
                        const QChar accent = forms[below(forms.size())];
                        name[at] = name[at].isUpper() ? accent.toUpper() : accent;
                    }
                }
            }
        }
        return name;
    };
    std::map<int, std::unique_ptr<ChatClient>> online;  // by base
    int admitted = 0;
    for (int step = 0; step < 3000; ++step) {
        const int base = int(below(bases.size()));
        if (online.count(base) && below(3) == 0) {
            online[base]->proxy.Logout();
            online.erase(base);
            continue;
        }
        const QString name = variant(bases[base]);
        SCOPED_TRACE(name.toStdString());
        auto client = std::make_unique<ChatClient>(server);
        QString refusal;
        try {
            client->LogIn(name);
        } catch (const Exception &error) {
            refusal = error.Message();
        }
        if (base == 0 || online.count(base)) {
            ASSERT_FALSE(refusal.isEmpty()) << "logged in beside " << bases[base].toStdString();
        } else {
            ASSERT_EQ(refusal, QString());
            online[base] = std::move(client);
            ++admitted;
        }
    }
    EXPECT_GT(admitted, 100);
}

// The idle watch writes its log-out notice into the service's event buffer,
// which it reuses in place once nobody holds the last event written there. A
// poll copies that event out of the buffer under the server's operations
// lock and lets go of it; so the watch must take that lock too, or it
// overwrites the bytes with nothing ordering the poll's copy before its
// write (a ThreadSanitizer build shows the race). The two threads hand over
// through relaxed atomics only, which order nothing, so that nothing but
// the service's own locking stands between the copy and the write.
TEST_F(ChatServiceFixture, IdleLogOutsRunOneAtATimeWithPolls)
{
    std::atomic<int> pollRound = -1;   // the round the reader is to poll in
    std::atomic<int> polledRound = -1; // the last round it has polled in
    std::atomic<int> events = 0;
    ChatClient reader(server);
    const QUuid readerId(reader.LogIn(u"Reader"_s));
    std::thread poller([&] {
        for (int round = 0;; ++round) {
            while (pollRound.load(std::memory_order_relaxed) < round)
                std::this_thread::yield();
            if (pollRound.load(std::memory_order_relaxed) == INT_MAX)
                return;
            events.fetch_add(int(Poll(server, readerId).Events.size()), std::memory_order_relaxed);
            polledRound.store(round, std::memory_order_relaxed);
        }
    });
    ChatClient idle(server);
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        idle.LogIn(u"Idle %1"_s.arg(round));
        const auto loggedIn = TROEventQueue::Clock::now();
        // A message to the reader alone: the last event in the buffer, which
        // only the reader's queue holds until its poll takes it.
        QString readerSession;
        const std::unique_ptr<TUserInfoArray> users = idle.proxy.GetLoggedUsers();
        for (int i = 0; i < users->Count(); ++i) {
            if (users->GetItems(i)->UserID == u"Reader"_s)
                readerSession = users->GetItems(i)->SessionID;
        }
        ASSERT_FALSE(readerSession.isEmpty());
        idle.proxy.SendMessage(QString(4096, u'm'), readerSession);
        pollRound.store(round, std::memory_order_relaxed);
        while (polledRound.load(std::memory_order_relaxed) < round)
            std::this_thread::yield();
        service->LogOutSessionsIdleSince(loggedIn);
    }
    pollRound.store(INT_MAX, std::memory_order_relaxed);
    poller.join();
    // Each round the reader took the log-in notice and the message.
    EXPECT_GE(events.load(), 2 * Rounds);
    EXPECT_EQ(service->LogoutCount(), Rounds);
    EXPECT_EQ(service->LoggedUserIds(), QStringList{u"Reader"_s});
}

} // namespace
} // namespace korv::test
