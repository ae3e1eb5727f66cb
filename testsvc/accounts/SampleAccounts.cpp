/*
 * Keeps one shop, its four users and a table of login sessions in memory, guarded by one mutex.
 * The constructor fills in the shop and the users; a session is then opened with a user and
 * password, looked up by its id, and closed by being ended, dropped or left idle. Closing only
 * clears a flag, so the record can still be renewed until a sweep erases it. There is no timer:
 * the sweep of idle sessions runs inside other calls. The private helpers that touch the sessions
 * take no lock and rely on the caller holding the mutex.
 */
#include "SampleAccounts.h"

#include "ROExceptions.h"
#include "kxCommon_Intf.h"

#include <QMutexLocker>

#include <algorithm>

namespace korv::testsvc {

// The user list is filled here and not changed afterwards, which keeps the pointers that FindUser
// returns valid once its lock is released. The ids count up from SampleUserId in the order added:
// 2001, 2002, 2003, 2004.
TSampleAccounts::TSampleAccounts()
{
    TSampleCompany &c = m_company;
    c.CompanyId = SampleCompanyId;
    c.CompanyName = QStringLiteral("Harbor Sound & Security");
    c.Address1 = QStringLiteral("14 Quay Road");
    c.Address2 = QStringLiteral("Unit 3");
    c.City = QStringLiteral("Port Ellis");
    c.Region = QStringLiteral("OR");
    c.PostalCode = QStringLiteral("97001");
    c.Country = QStringLiteral("United States");
    c.Phone = QStringLiteral("555-0142");
    c.Fax = QStringLiteral("555-0143");
    c.Email = QStringLiteral("shop@harbor-sound.example");
    c.Contact = QStringLiteral("Dana Whitlock");
    c.CreateDate = ToDate(QDate(2019, 4, 2));
    c.VrennLevel = 2;
    c.ForumAuthorId = SampleForumAuthorId;
    c.HomepagePath = QStringLiteral("harbor/");
    c.SerialPrefix = QStringLiteral("HSS");
    c.AttributesDate = ToDate(QDate(2025, 3, 3));
    c.DocumentsDate = ToDate(QDate(2025, 2, 17));
    c.ProductsDate = ToDate(QDate(2025, 3, 10));
    c.CommonInstallsDate = ToDate(QDate(2025, 1, 20));
    c.HorizontalStructureDate = ToDate(QDate(2024, 11, 4));
    c.SchedulingEnabled = true;
    c.SchedulingSetup = true;
    c.AllowedVehicles = 25;
    c.SubscribedVehicleIds = {101, 102, 205};

    TSampleUser installer;
    installer.UserId = SampleUserId;
    installer.Username = QString::fromUtf16(SampleUserName);
    installer.Password = QString::fromUtf16(SamplePassword);
    installer.UserEmail = QStringLiteral("installer@harbor-sound.example");
    installer.CreateDate = QStringLiteral("2019-04-02");
    installer.CanAdmin = true;
    installer.CanSelect = true;
    installer.CanEdit = true;
    installer.CanLocal = true;
    installer.CanSynch = true;
    installer.CanCall = true;
    installer.CanTask = true;
    m_users.push_back(installer);

    TSampleUser former;
    former.UserId = SampleUserId + 1;
    former.Username = QString::fromUtf16(DisabledUserName);
    former.Password = QString::fromUtf16(DisabledPassword);
    former.CreateDate = QStringLiteral("2019-05-14");
    former.Active = false;
    former.CanSelect = true;
    m_users.push_back(former);

    TSampleUser reader;
    reader.UserId = SampleUserId + 2;
    reader.Username = QString::fromUtf16(ReaderUserName);
    reader.Password = QString::fromUtf16(ReaderPassword);
    reader.CreateDate = QStringLiteral("2024-09-02");
    reader.CanSelect = true;
    m_users.push_back(reader);

    TSampleUser counter;
    counter.UserId = SampleUserId + 3;
    counter.Username = QString::fromUtf16(LocalUserName);
    counter.Password = QString::fromUtf16(LocalPassword);
    counter.CreateDate = QStringLiteral("2024-10-21");
    counter.CanSelect = true;
    counter.CanLocal = true;
    m_users.push_back(counter);
}

TSampleCompany TSampleAccounts::Company() const
{
    TSampleCompany company;
    std::function<TDateTime(qint32)> source;
    {
        QMutexLocker lock(&m_mutex);
        company = m_company;
        source = m_lastNPDSubmission;
    }
    // The source runs on a copy after the lock is released. The mutex is not recursive, so a
    // source that called back into this object would otherwise block on itself.
    if (source)
        if (const TDateTime submitted = source(company.CompanyId); submitted != 0)
            company.LastNPDSubmission = submitted;
    return company;
}

void TSampleAccounts::SetLastNPDSubmissionSource(std::function<TDateTime(qint32 companyId)> source)
{
    QMutexLocker lock(&m_mutex);
    m_lastNPDSubmission = std::move(source);
}

const TSampleUser *TSampleAccounts::FindUser(const QString &userName) const
{
    QMutexLocker lock(&m_mutex);
    for (const TSampleUser &user : m_users) {
        if (user.Username.compare(userName, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

std::vector<TSampleUser> TSampleAccounts::Users() const
{
    QMutexLocker lock(&m_mutex);
    return m_users;
}

bool TSampleAccounts::PasswordMatches(const TSampleUser &user, const QString &password) const
{
    // A user with an empty stored password matches nothing, not even an empty input. Case counts
    // here, unlike in the comparison of user names.
    return !user.Password.isEmpty() && user.Password == password;
}

// The id goes out in upper case with braces, but the table is keyed by the QUuid itself, so the
// letter case in which a client sends it back does not matter.
QString TSampleAccounts::OpenSession(const TSampleUser &user, const QString &password)
{
    QMutexLocker lock(&m_mutex);
    if (!PasswordMatches(user, password))
        return QString();
    ExpireIdleSessions();
    const QUuid session = QUuid::createUuid();
    m_sessions.insert(session, {user.UserId, true, m_clock()});
    return session.toString(QUuid::WithBraces).toUpper();
}

// The record stays in the table with Open cleared, so RenewSession can still revive it. A second
// call for the same id answers false, as does one for an unknown id.
bool TSampleAccounts::EndSession(const QString &sessionId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(SessionKey(sessionId));
    if (it == m_sessions.end() || !it->Open)
        return false;
    it->Open = false;
    return true;
}

bool TSampleAccounts::RenewSession(const QString &sessionId, const QString &userName,
                                   const QString &password)
{
    QMutexLocker lock(&m_mutex);
    // The sweep has to come before the lookup: it may erase entries, which would invalidate an
    // iterator found earlier, and a session past Forget must not be found.
    ExpireIdleSessions();
    const QUuid key = SessionKey(sessionId);
    const auto session = m_sessions.find(key);
    if (key.isNull() || session == m_sessions.end())
        return false;
    // Name and password must be those of the user the session was opened for; another user's valid
    // login does not take it over. A session that is still open is accepted too and just has its
    // idle time restarted.
    for (const TSampleUser &user : m_users) {
        if (user.UserId == session->UserId && user.Active
            && user.Username.compare(userName, Qt::CaseInsensitive) == 0 && PasswordMatches(user, password)) {
            session->Open = true;
            session->LastUse = m_clock();
            return true;
        }
    }
    return false;
}

// Asking counts as a use: UseOpen restarts the idle time of an open session.
bool TSampleAccounts::IsOpen(const QString &sessionId) const
{
    QMutexLocker lock(&m_mutex);
    return UseOpen(SessionKey(sessionId)) != nullptr;
}

TSampleUser TSampleAccounts::CheckSession(const QString &sessionId) const
{
    QMutexLocker lock(&m_mutex);
    if (const Session *open = UseOpen(SessionKey(sessionId))) {
        for (const TSampleUser &user : m_users) {
            if (user.UserId == open->UserId)
                return user;
        }
    }
    if (m_fault == TSessionFault::InvalidSession)
        throw kxInvalidSession(QStringLiteral("Session is invalid or has expired"));
    throw EROSessionNotFound(QStringLiteral("Session %1 could not be found").arg(sessionId));
}

// The pointer leads into the hash, so it holds only while the caller keeps m_mutex locked and
// nothing is inserted or erased.
const TSampleAccounts::Session *TSampleAccounts::UseOpen(const QUuid &key) const
{
    ExpireIdleSessions();
    const auto it = m_sessions.find(key);
    if (it == m_sessions.end() || !it->Open)
        return nullptr;
    it->LastUse = m_clock();
    return &*it;
}

void TSampleAccounts::ExpireIdleSessions() const
{
    const Clock::time_point now = m_clock();
    // A quarter of IdleClose, held between 1 ms and 1 minute. One hour gives 15 minutes, cut to 1
    // minute; 2 seconds gives 500 ms; 3 ms divides to 0 and is raised to 1 ms. A session can thus
    // stay open a little past its limit.
    const auto every = std::clamp(std::chrono::duration_cast<Clock::duration>(m_limits.IdleClose / 4),
                                  Clock::duration(std::chrono::milliseconds(1)),
                                  Clock::duration(std::chrono::minutes(1)));
    if (now - m_lastExpiry < every)
        return;
    m_lastExpiry = now;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        const auto idle = now - it->LastUse;
        // Forget is measured from the last use, not from the closing, and is tested first because
        // such an entry is erased rather than closed.
        if (idle >= m_limits.Forget) {
            it = m_sessions.erase(it);
            continue;
        }
        if (idle >= m_limits.IdleClose)
            it->Open = false;
        ++it;
    }
}

// Both dates change under one lock, so Company() cannot copy one new and one old.
void TSampleAccounts::SetContentTableDates(TDateTime commonInstalls, TDateTime horizontalStructure)
{
    QMutexLocker lock(&m_mutex);
    m_company.CommonInstallsDate = commonInstalls;
    m_company.HorizontalStructureDate = horizontalStructure;
}

void TSampleAccounts::SetStructureDates(TDateTime attributes, TDateTime documents, TDateTime products)
{
    QMutexLocker lock(&m_mutex);
    m_company.AttributesDate = attributes;
    m_company.DocumentsDate = documents;
    m_company.ProductsDate = products;
}

void TSampleAccounts::DropSession(const QString &sessionId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(SessionKey(sessionId));
    if (it != m_sessions.end())
        it->Open = false;
}

void TSampleAccounts::SetSessionFault(TSessionFault fault)
{
    QMutexLocker lock(&m_mutex);
    m_fault = fault;
}

int TSampleAccounts::OpenSessionCount() const
{
    QMutexLocker lock(&m_mutex);
    ExpireIdleSessions();
    return int(std::count_if(m_sessions.cbegin(), m_sessions.cend(), [](const Session &s) { return s.Open; }));
}

int TSampleAccounts::KeptSessionCount() const
{
    QMutexLocker lock(&m_mutex);
    ExpireIdleSessions();
    return int(m_sessions.size());
}

// The new limits also apply to sessions already open, from the next sweep on.
void TSampleAccounts::SetSessionLimits(const TSessionLimits &limits)
{
    QMutexLocker lock(&m_mutex);
    m_limits = limits;
}

void TSampleAccounts::SetClock(std::function<Clock::time_point()> clock)
{
    QMutexLocker lock(&m_mutex);
    // An empty function restores the steady clock, because m_clock is called without a test.
    m_clock = clock ? std::move(clock) : [] { return Clock::now(); };
    // The last sweep was timed by the old clock. If the new one ran behind it, the difference
    // would be negative and sweeps would be skipped.
    m_lastExpiry = {};
}

QUuid TSampleAccounts::SessionKey(const QString &sessionId)
{
    // Session ids travel as GUID texts, with or without braces.
    const QString text = sessionId.trimmed();
    // Text that is no GUID parses to the null QUuid, a key that OpenSession does not hand out.
    return QUuid::fromString(text.startsWith(u'{') ? text : u'{' + text + u'}');
}

} // namespace korv::testsvc
