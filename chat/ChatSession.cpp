/*
 * Holds one login to the chat service and restores it after an outage. LogIn() obtains a client id
 * and hands it to the message, the event receiver and the watch, whose findings come back to
 * Checked(). Two flags give the state: logged in, lost, or neither. Drop() moves from logged in to
 * lost, and Checked() leads back by resuming the session or by logging in again with the
 * remembered URL, nickname and user type.
 */
#include "ChatSession.h"

#include "ROExceptions.h"
#include "TransferFailure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

namespace korv::chat {

namespace {

QString Said(const std::exception &error)
{
    const auto *korvError = dynamic_cast<const Exception *>(&error);
    return korvError ? korvError->Message() : QString::fromUtf8(error.what());
}

} // namespace

TChatSession::TChatSession(IROEventSink &handler, QObject *parent)
    : QObject(parent), m_handler(handler), m_service(m_message, m_channel)
{
    ChatLibrary_Intf_Initialize();
    m_message.SetUseCompression(false);
    m_channel.Client().SetServiceName(QStringLiteral("the chat service"));
    m_channel.Client().SetConnectTimeoutSeconds(ChatConnectTimeout);
    m_channel.Client().SetStallTimeoutSeconds(ChatStallTimeout);
    m_channel.Client().SetCallTimeoutSeconds(ChatCallTimeout);
    m_channel.Client().SetMaxReplySize(MaxChatReplySize);
    m_message.SetMaxDecompressedSize(MaxChatReplySize);
    m_receiver.SetMaxReplySize(MaxChatReplySize);
    LogoutPause = [](int ms) { QThread::msleep(ulong(ms)); };
    // Unlike LogoutPause, which blocks the thread, this keeps handling events. Other slots,
    // Checked() among them, can therefore run in the middle of a Send().
    SendPause = [](int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, deadline.remainingTime())));
    };
    connect(&m_watch, &TChatSessionWatch::Checked, this, &TChatSession::Checked);
}

TChatSession::~TChatSession()
{
    // The watch and the receiver stop first, before the handlers are unregistered and the library
    // is finalised.
    m_watch.Stop();
    m_receiver.Deactivate();
    m_receiver.UnregisterEventHandlers(SinkNames(), &m_handler);
    ChatLibrary_Intf_Finalize();
}

QStringList TChatSession::SinkNames()
{
    return {QStringLiteral("ChatEvents"), QStringLiteral("ChatServerEvents")};
}

void TChatSession::LogIn(const QString &url, const QString &nickname, const QString &userType)
{
    m_channel.SetTargetURL(url);
    // Login is called without a client id; one left from an earlier session must not go with it.
    m_message.SetClientID(QUuid());
    const QString id = m_service.Login(nickname, userType);
    const QUuid clientID(id.trimmed());
    // QUuid turns text it cannot parse into a null id, so this catches any answer that is not an
    // id.
    if (clientID.isNull())
        throw EROException(QStringLiteral("The chat service answered \"%1\", which is no client id").arg(id));
    m_message.SetClientID(clientID);
    std::unique_ptr<TUserInfoArray> users = m_service.GetLoggedUsers();
    // A missing list becomes an empty one, because AddUser() ignores users while m_users is null.
    m_users = users ? std::move(users) : std::make_unique<TUserInfoArray>();
    m_nickname = nickname;
    m_receiver.SetTargetURL(url);
    m_receiver.SetClientID(clientID);
    m_receiver.RegisterEventHandlers(SinkNames(), &m_handler);
    m_receiver.Activate();
    // The flags change after the calls above have returned. If one throws while the session is
    // lost, it stays lost and a later finding can try again.
    m_loggedIn = true;
    m_lost = false;
    m_url = url;
    m_userType = userType;
    m_reconnectFailure.clear();
    m_watch.Start(url, clientID);
}

bool TChatSession::LogOut()
{
    m_watch.Stop();
    m_receiver.Deactivate();
    if (m_lost) {
        // The service ended the session or does not answer: nothing to ask.
        m_lost = false;
        return false;
    }
    bool done = false;
    // Pauses between tries but not after the last: a limit of 3 would give at most two pauses.
    for (int failures = 0; !done && failures < ChatCallTries;) {
        try {
            m_receiver.UnregisterEventHandlers(SinkNames(), &m_handler);
            m_service.Logout();
            done = true;
        } catch (const std::exception &) {
            if (++failures < ChatCallTries)
                LogoutPause(LogoutRetryPause);
        }
    }
    // The local session ends even if every try failed; the result tells whether the service took
    // the logout.
    m_users.reset();
    m_loggedIn = false;
    return done;
}

bool TChatSession::Send(const QString &destination, const QString &text)
{
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (int failures = 0; failures < ChatCallTries;) {
        try {
            m_service.SendMessage(text, destination);
            m_sendFailure.clear();
            return true;
        } catch (const std::exception &error) {
            m_sendFailure = Said(error);
            // The window runs from the first try. If it were 5000 ms and the first try failed
            // after 1200, the pause would be 3801 ms; the window is then over and any remaining
            // tries follow without a pause.
            const qint64 left = SendRetryWindow - sinceFirst.elapsed();
            if (++failures < ChatCallTries && left > 0)
                SendPause(int(left) + 1);
        }
    }
    return false;
}

QString TChatSession::ServiceAddress() const
{
    return TTransferPeer::AddressOf(QUrl(m_url));
}

// Keeps the URL, nickname and user type for a new login. The watch is left running because its
// findings are what bring the session back.
void TChatSession::Drop()
{
    m_receiver.Deactivate();
    m_users.reset();
    m_loggedIn = false;
    m_lost = true;
}

void TChatSession::Checked(TChatSessionWatch::Finding finding, const QString &message)
{
    using Finding = TChatSessionWatch::Finding;
    // Neither flag is set after LogOut(), so a finding that still arrives then is ignored.
    if (!m_loggedIn && !m_lost)
        return;
    if (!m_lost) {
        if (finding == Finding::Known)
            return;
        // Done before the signal, so that its receivers already see the session as lost.
        Drop();
        emit ConnectionLost(finding == Finding::Unknown
                                ? QStringLiteral("The chat service at %1 no longer knows this session: it ends a "
                                                 "session that has not asked for its messages for a few seconds. "
                                                 "parlochat logs in again.")
                                      .arg(ServiceAddress())
                                : message + QStringLiteral(" parlochat logs in again when the service answers."));
        return;
    }
    if (finding == Finding::NoAnswer)
        return;
    if (finding == Finding::Known) {
        // The service was away for less than its time-out: the session goes on.
        try {
            // Drop() discarded the user list, so it is fetched again. If that fails, the session
            // stays lost until a later finding.
            std::unique_ptr<TUserInfoArray> users = m_service.GetLoggedUsers();
            m_users = users ? std::move(users) : std::make_unique<TUserInfoArray>();
        } catch (const std::exception &) {
            return;
        }
        m_receiver.Activate();
        m_loggedIn = true;
        m_lost = false;
        emit ConnectionBack(QStringLiteral("The chat service at %1 answers again; the session goes on.")
                                .arg(ServiceAddress()));
        return;
    }
    try {
        LogIn(m_url, m_nickname, m_userType);
    } catch (const std::exception &error) {
        const QString failure = Said(error);
        // Reports a failure once while its text stays the same, instead of at each finding; a
        // successful LogIn() clears the stored text.
        if (failure != m_reconnectFailure) {
            m_reconnectFailure = failure;
            emit ReconnectFailed(QStringLiteral("parlochat could not log in to the chat service at %1 again: %2")
                                     .arg(ServiceAddress(), failure));
        }
        return;
    }
    emit ConnectionBack(QStringLiteral("Logged in to the chat service at %1 again as \"%2\".")
                            .arg(ServiceAddress(), m_nickname));
}

void TChatSession::AddUser(const TUserInfo &user)
{
    if (!m_users)
        return;
    // Removing first keeps one entry per user id and replaces old details when a known user is
    // announced again.
    RemoveUser(user.UserID);
    auto copy = std::make_unique<TUserInfo>();
    copy->Assign(&user);
    m_users->Add(std::move(copy));
}

bool TChatSession::RemoveUser(const QString &userId)
{
    bool removed = false;
    // Runs from the end because deleting an item shifts those after it, which have already been
    // visited. Without a list it starts at -1 and does nothing.
    for (int i = m_users ? m_users->Count() - 1 : -1; i >= 0; --i) {
        if (m_users->GetItems(i)->UserID.compare(userId, Qt::CaseInsensitive) == 0) {
            m_users->Delete(i);
            removed = true;
        }
    }
    return removed;
}

// Ids match regardless of case, as in RemoveUser(). The pointer refers to an entry of m_users, so
// it should not be kept across a change or reset of the list.
const TUserInfo *TChatSession::FindUser(const QString &userId) const
{
    for (int i = 0; m_users && i < m_users->Count(); ++i) {
        if (m_users->GetItems(i)->UserID.compare(userId, Qt::CaseInsensitive) == 0)
            return m_users->GetItems(i);
    }
    return nullptr;
}

} // namespace korv::chat
