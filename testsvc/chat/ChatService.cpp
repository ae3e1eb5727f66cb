/*
 * Keeps the sessions of a chat in memory and turns log-ins, log-outs and messages into events in
 * the server's queue. Each session has a client id, under which its calls arrive and its events
 * are queued, and a public id, which the others see; the tables that link the two, the names and
 * the log-in order change together in AddSession and EndSession. The contract's operations take
 * the service's mutex, check for a failure ordered by a test, and then act. A watch thread ends
 * sessions that stop polling; it and the hooks that write events take the server's operation lock
 * first.
 */
#include "ChatService.h"

#include "LookalikeNames.h"
#include "ROServer.h"
#include "VisibleText.h"
#include "Windows1252.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace korv::testsvc {

namespace {

// Reads up to the terminating zero, so the text must be a zero-terminated constant.
QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The one written form of an id in lists, events and answers: braces and upper case. Ids that come
// in are parsed to QUuid before they are compared, so their letter case does not matter there.
QString SessionText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

std::unique_ptr<TUserInfo> UserInfo(const QString &userId, const QString &sessionId, const QString &userType)
{
    auto info = std::make_unique<TUserInfo>();
    info->UserID = userId;
    info->SessionID = sessionId;
    info->UserType = userType;
    return info;
}

// How a value sent by a client appears in the log: a long one is cut.
QByteArray LogText(const QString &value)
{
    // The count in the log is that of the whole value: 100 characters give the first 80 and "...
    // (100 characters)".
    constexpr qsizetype MaxLoggedCharacters = 80;
    if (value.size() <= MaxLoggedCharacters)
        return value.toUtf8();
    return value.left(MaxLoggedCharacters).toUtf8() + "... (" + QByteArray::number(value.size()) + " characters)";
}

// User ids are one user's without regard to case or white space: ids that
// differ only in spaces of any kind, or at their ends, read the same.
QString NameKey(const QString &userId)
{
    return FoldedWhiteSpace(userId).toCaseFolded();
}

// Why a folded user id could read as another's; empty when it cannot.
QString NameRefusal(const QString &userId, qsizetype maxLength)
{
    // The order picks the message: a character that shows nothing is reported before one outside
    // Windows-1252, and the length comes last. An id of 41 ordinary characters passes both
    // character tests and is refused under a limit of 40.
    if (const auto blank = FirstCharacterDrawingNothing(userId))
        return QStringLiteral("A nickname cannot hold characters that show nothing, such as %1, which can make it "
                              "read as another's. Choose another nickname in the settings.")
            .arg(CodePointName(*blank));
    if (const auto foreign = FirstOutsideWindows1252(userId))
        return QStringLiteral("A nickname can hold only the characters that every chat client can show (the letters "
                              "of Western European languages, digits and common signs); \"%1\" (%2) is not one. "
                              "Choose another nickname in the settings.")
            .arg(QString::fromUcs4(&*foreign, 1), CodePointName(*foreign));
    if (userId.size() > maxLength)
        return QStringLiteral("A nickname can have up to %1 characters, so that chat windows show it whole; this one "
                              "has %2. Choose a shorter nickname in the settings.")
            .arg(maxLength)
            .arg(userId.size());
    return QString();
}

// A control character or line break in a user id would let it break or
// start a line where clients show it.
bool HasControlCharacter(const QString &userId)
{
    // Tabs and line feeds are in the control category; the Unicode line and paragraph separators
    // have categories of their own and need the other two tests.
    return std::any_of(userId.cbegin(), userId.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph;
    });
}

// A user id as a sentence for the user quotes it: a long one is cut.
QString QuotedName(const QString &userId)
{
    constexpr qsizetype MaxQuotedCharacters = 80;
    if (userId.size() <= MaxQuotedCharacters)
        return u'"' + userId + u'"';
    // When the 80th unit is the first half of a surrogate pair, the cut moves back to 79, so that
    // the quote does not end in half a character.
    const qsizetype end = userId.at(MaxQuotedCharacters - 1).isHighSurrogate() ? MaxQuotedCharacters - 1
                                                                                 : MaxQuotedCharacters;
    return u'"' + userId.left(end) + QChar(0x2026) + u'"';
}

// A time as a sentence says it, rounded up.
QString Duration(std::chrono::milliseconds time)
{
    // Both divisions round up, so the user is not told to come back too early: 6001 ms reads as 7
    // seconds, and 61 seconds as 2 minutes. Zero and negative times read as a second.
    const qint64 seconds = std::max<qint64>(1, (time.count() + 999) / 1000);
    if (seconds < 60)
        return seconds == 1 ? QStringLiteral("a second") : QStringLiteral("%1 seconds").arg(seconds);
    const qint64 minutes = (seconds + 59) / 60;
    return minutes == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(minutes);
}

} // namespace

// The members are built in the order they are declared, which fixes the lock order: the server's
// operation lock, then the service's mutex, released the other way round. Swapping the two
// declarations would reverse it. Hooks that write no events, such as FailNextCalls and Received,
// do without this and take the mutex alone.
struct TChatService::OutsideRequestLock {
    explicit OutsideRequestLock(TChatService &service)
        : operations(service.m_server.LockOperations()), own(&service.m_mutex)
    {
    }
    std::unique_lock<QMutex> operations;
    QMutexLocker<QMutex> own;
};

TChatService::TChatService(TROServer &server, const TChatServiceLimits &limits)
    : m_server(server), m_limits(limits)
{
    m_eventMessage.SetUseCompression(false);
    m_server.EventQueue().SetMaxEventsPerSession(m_limits.MaxEventsPerSession);
    m_server.EventQueue().SetMaxEventBytes(m_limits.MaxEventBytesPerSession, m_limits.MaxEventBytesInAll);
    // Started last, when the queue has its limits and the members the thread uses are all built.
    m_watch = std::thread([this] { WatchIdleSessions(); });
}

TChatService::~TChatService()
{
    {
        // The flag is set under the watch's mutex. Otherwise it could change between the watch's
        // test and its wait, the wake-up would be lost, and join would last until the interval ran
        // out.
        std::lock_guard lock(m_watchMutex);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    // The thread uses this object's members, so it must have ended before they go; destroying a
    // std::thread that is still joinable would also terminate the process.
    m_watch.join();
}

void TChatService::WatchIdleSessions()
{
    using namespace std::chrono;
    const milliseconds idle = std::max(m_limits.IdleLogout, milliseconds(1));
    std::unique_lock lock(m_watchMutex);
    // wait_for answers false when the interval ran out, which starts a look, and true once a stop
    // is asked for, which ends the loop. The watch's mutex is held during the look, so the
    // destructor waits for it to finish. Whoever destroys the service must therefore not hold the
    // server's operation lock, which the look may be waiting for.
    while (!m_watchWake.wait_for(lock, WatchInterval(), [this] { return m_watchStop; }))
        LogOutSessionsIdleSince(steady_clock::now() - idle);
}

std::chrono::milliseconds TChatService::WatchInterval() const
{
    using namespace std::chrono;
    // A sixth of the idle limit, kept between 10 ms and 5 s: the default 6 s gives a look each
    // second, a limit of one minute would give 10 s and is cut to 5 s, and 30 ms would give 5 ms
    // and is raised to 10 ms.
    return std::clamp(std::max(m_limits.IdleLogout, milliseconds(1)) / 6, milliseconds(10), milliseconds(5000));
}

void TChatService::LogOutSessionsIdleSince(std::chrono::steady_clock::time_point time)
{
    // One at a time: the calls of the others go on between them.
    for (const QUuid &id : m_server.EventQueue().SessionsIdleSince(time)) {
        OutsideRequestLock lock(*this);
        // The list was made before the lock was taken, so a session in it may have logged out
        // since. EndSession must not be called for such an id.
        if (!m_sessions.contains(id))
            continue;
        std::fprintf(stderr, "chat service: %s logged out, no poll for too long\n",
                     LogText(m_sessions[id].UserID).constData());
        EndSession(id);
    }
}

// The id must be that of an open session. For an unknown one, take would answer a default Session,
// whose Order of 0 is the key of the first session added, and that session's entry in m_order
// would be erased. Logout and the idle watch check before they call.
void TChatService::EndSession(const QUuid &id)
{
    const Session session = m_sessions.take(id);
    const QString userId = session.UserID;
    // The name is freed only if it points to this session. AddUser can add a second session under
    // a name in use, and the end of that one must leave the first one's entry alone.
    if (const auto name = m_names.constFind(NameKey(userId)); name != m_names.constEnd() && *name == id)
        m_names.erase(name);
    // The keys are worked out again from the user id, so they match those AddSession entered as
    // long as the id is stored unchanged.
    for (const QString &key : LookalikeKeys(userId)) {
        if (const auto name = m_lookalikes.constFind(key); name != m_lookalikes.constEnd() && *name == id)
            m_lookalikes.erase(name);
    }
    m_order.erase(session.Order);
    m_clients.remove(session.PublicID);
    // Removed from the queue before the log-out event is written, so that the event goes to the
    // sessions that remain.
    m_server.EventQueue().RemoveSession(id);
    ++m_logouts;
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.ExcludeSessionList = true;
    writer.OnLogout(id, userId);
}

QString TChatService::TechnicianSession() const
{
    return Text(SampleTechnicianSession);
}

QString TChatService::TechnicianAnswer(const QString &userId, const QString &text)
{
    // The three values go in with a single arg call: a "%2" inside the user's text stays as typed,
    // where chained calls would replace it.
    return QStringLiteral("Hello %1, this is %2. I have your message: \"%3\"")
        .arg(userId, Text(SampleTechnicianName), text);
}

// Needs the service's mutex. Operations call it before they look at the caller or the arguments,
// so a call that would be refused anyway uses up one of the ordered failures too. After
// FailNextCalls("login", 2), two log-ins throw and the third goes on.
void TChatService::CheckFailure(const QString &operation)
{
    int &left = m_failures[operation.toLower()];
    if (left > 0) {
        --left;
        throw EROException(QStringLiteral("The chat service failed %1 on purpose").arg(operation));
    }
}

QString TChatService::LoginRefusal(const QString &userId) const
{
    // Equal names are tested before look-alikes, because an equal name has the same look-alike
    // keys and would otherwise get the less exact message. The technician's name is refused even
    // while he is offline.
    const QString key = NameKey(userId);
    if (key == NameKey(Text(SampleTechnicianName)))
        return QStringLiteral("The nickname %1 belongs to a technician of the chat service. Choose another "
                              "nickname in the settings.")
            .arg(QuotedName(userId));
    // The wait named is the longest the idle watch needs: with the default limits 6 s and one look
    // of 1 s, so "7 seconds".
    if (m_names.contains(key))
        return QStringLiteral("The nickname %1 is already logged in to the chat service. Choose another nickname "
                              "in the settings, or, if that session is your own and was cut off, log in again "
                              "after %2, when the service has logged it out.")
            .arg(QuotedName(userId), Duration(m_limits.IdleLogout + WatchInterval()));
    // A name that differs only in look-alike letters, accents, blanks or
    // punctuation would pass for the other in every list and on every tab.
    static const QStringList technicianKeys = LookalikeKeys(Text(SampleTechnicianName));
    // One shared key is enough to refuse the name. The technician has no entry in m_lookalikes, so
    // his keys are compared separately.
    const QStringList keys = LookalikeKeys(userId);
    for (const QString &lookalike : keys) {
        if (technicianKeys.contains(lookalike))
            return QStringLiteral("The nickname %1 could be read as %2, the name of a technician of the chat "
                                  "service. Choose another nickname in the settings.")
                .arg(QuotedName(userId), QuotedName(Text(SampleTechnicianName)));
    }
    for (const QString &lookalike : keys) {
        if (const auto other = m_lookalikes.constFind(lookalike); other != m_lookalikes.constEnd())
            return QStringLiteral("The nickname %1 could be read as %2, who is logged in to the chat service. "
                                  "Choose another nickname in the settings.")
                .arg(QuotedName(userId), QuotedName(m_sessions.value(*other).UserID));
    }
    return QString();
}

// Needs the service's mutex, and the reference holds only until m_sessions changes. A client whose
// session the idle watch has ended gets the exception at its next call.
const TChatService::Session &TChatService::Caller() const
{
    const auto it = m_sessions.constFind(TROServer::CurrentClientID());
    if (it == m_sessions.constEnd())
        throw EROSessionNotFound(QStringLiteral("Unknown chat session"));
    return *it;
}

QString TChatService::Login(const QString &aUserID, const QString &aUserType)
{
    QMutexLocker lock(&m_mutex);
    CheckFailure(QStringLiteral("Login"));
    if (aUserID.trimmed().isEmpty())
        throw EROException(QStringLiteral("A user id is required"));
    if (aUserType.size() > m_limits.MaxUserTypeLength)
        throw EROException(QStringLiteral("The chat service takes user types of up to %1 characters")
                               .arg(m_limits.MaxUserTypeLength));
    // Tests the id as sent: folding could turn a tab or line break into a plain space, which this
    // test would no longer find.
    if (HasControlCharacter(aUserID))
        throw EROException(QStringLiteral("A nickname cannot hold control characters or line breaks. Choose "
                                          "another nickname in the settings."));
    // Kept, listed and sent to the others as every client shows it, its
    // letters and their accents composed, as Windows-1252 holds them.
    const QString userId = FoldedWhiteSpace(aUserID).normalized(QString::NormalizationForm_C);
    // Composing comes first because it decides the result: an "e" followed by the combining accent
    // U+0301 is now the single letter U+00E9, which is in Windows-1252 and counts as one character
    // towards the limit.
    if (const QString refusal = NameRefusal(userId, m_limits.MaxUserIdLength); !refusal.isEmpty())
        throw EROException(refusal);
    // Another session under the name would take its place in every
    // client's list, which keeps one entry per user id.
    if (const QString refusal = LoginRefusal(userId); !refusal.isEmpty()) {
        std::fprintf(stderr, "chat service: a log-in as %s is refused: the user id is taken\n",
                     LogText(userId).constData());
        throw EROException(refusal);
    }
    // Only the service's own technician is one: a client that claims the
    // type logs in as an ordinary user.
    const QString userType = aUserType.trimmed().compare(u"TECH", Qt::CaseInsensitive) == 0 ? QString() : aUserType;
    const QUuid id = QUuid::createUuid();
    // The reference points into m_sessions; it stays good until the event is written because
    // nothing is added to the table or removed from it in between.
    const Session &session = AddSession(id, userId, userType);
    m_server.EventQueue().AddSession(id);
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    // The new session is already in the queue, so it has to be left out as the sender or it would
    // be told of its own log-in.
    writer.ExcludeSender = true;
    writer.ExcludeSessionList = true;
    writer.OnLogin(id, UserInfo(userId, SessionText(session.PublicID), userType).get());
    // The answer is the client id, while the event above carried the public one. Caller looks
    // sessions up by the client id, so the client has to make its later calls under it.
    return SessionText(id);
}

const TChatService::Session &TChatService::AddSession(const QUuid &id, const QString &userId,
                                                       const QString &userType)
{
    // Numbers are not reused after a log-out, so walking m_order gives the sessions in the order
    // they logged in.
    const quint64 order = m_nextOrder++;
    const QUuid publicId = QUuid::createUuid();
    m_clients.insert(publicId, id);
    m_order.emplace(order, id);
    // Login has refused a name in use before it gets here, but AddUser has not. The first session
    // then keeps the entry, for the name as for each look-alike key.
    if (const QString key = NameKey(userId); !m_names.contains(key))
        m_names.insert(key, id);
    for (const QString &key : LookalikeKeys(userId)) {
        if (!m_lookalikes.contains(key))
            m_lookalikes.insert(key, id);
    }
    // The values go to the fields of Session by position, so this list must follow the order of
    // their declaration.
    return *m_sessions.insert(id, {userId, userType, publicId, order});
}

void TChatService::Logout()
{
    QMutexLocker lock(&m_mutex);
    CheckFailure(QStringLiteral("Logout"));
    // Called for its exception alone: EndSession must not run for an unknown session.
    Caller();
    EndSession(TROServer::CurrentClientID());
}

void TChatService::SendMessage(const QString &aMessageText, const QString &aDestination)
{
    QMutexLocker lock(&m_mutex);
    CheckFailure(QStringLiteral("SendMessage"));
    const QUuid sender = TROServer::CurrentClientID();
    const QString senderId = Caller().UserID;
    if (aMessageText.size() > m_limits.MaxMessageLength)
        throw EROException(QStringLiteral("The chat service takes messages of up to %1 characters; this one has %2")
                               .arg(m_limits.MaxMessageLength)
                               .arg(aMessageText.size()));
    if (aDestination.size() > m_limits.MaxDestinationLength)
        throw EROException(QStringLiteral("The chat service takes destination lists of up to %1 characters; "
                                          "this one has %2")
                               .arg(m_limits.MaxDestinationLength)
                               .arg(aDestination.size()));
    // Recorded before the destinations are looked at, so a message that reaches nobody is in the
    // record as well.
    m_received.push_back({senderId, aMessageText, aDestination});
    m_receivedCharacters += aMessageText.size() + aDestination.size();
    // Drops the oldest entries until both limits hold, but keeps the newest even if it exceeds the
    // character limit by itself. What is subtracted must be what was added, text and destination
    // without the sender, or the total would drift.
    while (m_received.size() > 1
           && (qsizetype(m_received.size()) > m_limits.MaxReceivedMessages
               || m_receivedCharacters > m_limits.MaxReceivedCharacters)) {
        m_receivedCharacters -= m_received.front().Text.size() + m_received.front().Destination.size();
        m_received.pop_front();
    }
    // Destinations name sessions by the ids the user list shows; their
    // events go to the clients behind them.
    QStringList clients;
    bool toTechnician = false;
    for (const QString &destination : aDestination.split(u',', Qt::SkipEmptyParts)) {
        // Text that is not an id parses to the null QUuid, which is in no table, so malformed and
        // unknown destinations are passed over without an error.
        const QUuid publicId(destination.trimmed());
        // The technician has no session in m_clients and is recognised by his fixed id. As this is
        // a flag, naming him twice still brings one answer.
        toTechnician = toTechnician || publicId == QUuid(TechnicianSession());
        if (const auto client = m_clients.constFind(publicId); client != m_clients.constEnd())
            clients << SessionText(*client);
    }
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.SessionList = clients;
    writer.OnSendMessage(sender, senderId, aMessageText, true);

    // Written after the message itself, and addressed to the sender's client id. While he is
    // offline the message is recorded but not answered.
    if (toTechnician && m_technicianOnline) {
        TChatEvents_Writer answer(m_eventMessage, m_server.EventQueue());
        answer.SessionList = {SessionText(sender)};
        answer.OnSendMessage(QUuid(TechnicianSession()), Text(SampleTechnicianName),
                             TechnicianAnswer(senderId, aMessageText), true);
    }
}

std::unique_ptr<TUserInfoArray> TChatService::GetLoggedUsers()
{
    QMutexLocker lock(&m_mutex);
    CheckFailure(QStringLiteral("GetLoggedUsers"));
    const QUuid caller = TROServer::CurrentClientID();
    // Refuses callers without a session; the result is not needed.
    Caller();
    auto users = std::make_unique<TUserInfoArray>();
    if (m_technicianOnline)
        users->Add(UserInfo(Text(SampleTechnicianName), TechnicianSession(), QStringLiteral("TECH")));
    for (const auto &[order, id] : m_order) {
        // The technician counts towards the limit: with 5000, he and the first 4999 others are
        // listed. The caller is left out and takes up no place.
        if (users->Count() >= m_limits.MaxListedUsers)
            break;
        if (id != caller) {
            const Session &session = m_sessions[id];
            users->Add(UserInfo(session.UserID, SessionText(session.PublicID), session.UserType));
        }
    }
    return users;
}

void TChatService::SetTechnicianOnline(bool online)
{
    OutsideRequestLock lock(*this);
    // Setting the state he is already in sends nothing, so clients do not see a second log-in or
    // log-out.
    if (m_technicianOnline == online)
        return;
    m_technicianOnline = online;
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.ExcludeSessionList = true;
    if (online)
        writer.OnLogin(QUuid(TechnicianSession()),
                       UserInfo(Text(SampleTechnicianName), TechnicianSession(), QStringLiteral("TECH")).get());
    else
        writer.OnLogout(QUuid(TechnicianSession()), Text(SampleTechnicianName));
}

void TChatService::FailNextCalls(const QString &operation, int count)
{
    QMutexLocker lock(&m_mutex);
    // Replaces what is left of an earlier order instead of adding to it; a count of 0 cancels it.
    m_failures[operation.toLower()] = count;
}

void TChatService::QueueSystemShutdown(qint32 delay, const QString &reason)
{
    OutsideRequestLock lock(*this);
    TChatServerEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.ExcludeSender = false;
    writer.ExcludeSessionList = true;
    // The server itself speaks here, so the sender is the null id.
    writer.OnSystemShutdown(QUuid(), delay, reason);
}

void TChatService::QueueMandatoryClose(const QString &clientId, const QString &reason)
{
    OutsideRequestLock lock(*this);
    TChatServerEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.ExcludeSender = false;
    writer.ExcludeSessionList = true;
    // The client id travels as a value of the event and is not put in SessionList; the event is
    // queued in the same way as a shutdown.
    writer.OnMandatoryClose(QUuid(), clientId, reason);
}

void TChatService::TechnicianSends(const QString &clientId, const QString &text, bool isPrivate)
{
    OutsideRequestLock lock(*this);
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    // Takes the client id, not the session id of the user list; ClientOf turns one into the other.
    // The message goes out even while the technician is set offline.
    writer.SessionList = {clientId};
    writer.OnSendMessage(QUuid(TechnicianSession()), Text(SampleTechnicianName), text, isPrivate);
}

// Goes round the checks of Login: the id is kept as given, unfolded, and the type "TECH" is kept
// too. The session is not added to the event queue, as no client would fetch its events.
QString TChatService::AddUser(const QString &userId, const QString &userType)
{
    OutsideRequestLock lock(*this);
    const QUuid id = QUuid::createUuid();
    const QString publicId = SessionText(AddSession(id, userId, userType).PublicID);
    TChatEvents_Writer writer(m_eventMessage, m_server.EventQueue());
    writer.ExcludeSessionList = true;
    writer.OnLogin(id, UserInfo(userId, publicId, userType).get());
    return publicId;
}

QString TChatService::ClientOf(const QString &sessionId) const
{
    QMutexLocker lock(&m_mutex);
    // Parsing makes the lookup indifferent to letter case and outer blanks. The technician's
    // session id has no client behind it and answers an empty string.
    const auto it = m_clients.constFind(QUuid(sessionId.trimmed()));
    return it == m_clients.constEnd() ? QString() : SessionText(*it);
}

QList<TReceivedChatMessage> TChatService::Received() const
{
    QMutexLocker lock(&m_mutex);
    return QList<TReceivedChatMessage>(m_received.begin(), m_received.end());
}

QStringList TChatService::LoggedUserIds() const
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    // The method is const, so this operator[] reads without adding an entry. The technician is not
    // in m_order and so not among the ids.
    for (const auto &[order, id] : m_order)
        ids << m_sessions[id].UserID;
    return ids;
}

int TChatService::LogoutCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_logouts;
}

std::unique_ptr<TChatService> RegisterChatService(TROServer &server, const TChatServiceLimits &limits)
{
    ChatLibrary_Intf_Initialize();
    auto service = std::make_unique<TChatService>(server, limits);
    // The invoker is given a reference while the caller gets ownership, so destroying the service
    // early would leave the server calling a dead object.
    server.RegisterService(std::make_unique<TChatService_Invoker>(*service));
    return service;
}

TROServerLimits ChatServerLimits(const TChatServiceLimits &limits)
{
    TROServerLimits server;
    // Allows four bytes a character for all the texts and 64 KiB for the rest of the request. With
    // the default limits that is 4 * 132136 + 65536 = 594080 bytes.
    server.MaxRequestSize =
        4 * (limits.MaxMessageLength + limits.MaxDestinationLength + limits.MaxUserIdLength + limits.MaxUserTypeLength)
        + 64 * 1024;
    return server;
}

} // namespace korv::testsvc
