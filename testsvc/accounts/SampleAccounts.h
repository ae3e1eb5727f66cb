#pragma once

// The sample account data of the test services: one shop with its users,
// and the sessions opened on it. The names and passwords here are test data
// of this project, known to the tests and to the set-up script's seeding.

#include "DateTime.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <vector>

namespace korv::testsvc {

// The user that tests and the seeded settings log in with.
inline constexpr char16_t SampleUserName[] = u"harbor.installer";
inline constexpr char16_t SamplePassword[] = u"Bench-Test-2025";
// A user of the same shop whose account is switched off: its login faults.
inline constexpr char16_t DisabledUserName[] = u"former.installer";
inline constexpr char16_t DisabledPassword[] = u"Retired-Test-2019";

// Two users of the shop with fewer rights: one may neither edit shared
// values nor keep local ones, the other may keep local values only.
inline constexpr char16_t ReaderUserName[] = u"harbor.apprentice";
inline constexpr char16_t ReaderPassword[] = u"Apprentice-Test-2025";
inline constexpr char16_t LocalUserName[] = u"harbor.counter";
inline constexpr char16_t LocalPassword[] = u"Counter-Test-2025";

inline constexpr qint32 SampleCompanyId = 1001;
inline constexpr qint32 SampleUserId = 2001;
inline constexpr qint32 SampleForumAuthorId = 3001;

// How a call with an unknown session is refused: as the remoting platform's
// session-not-found fault, or as the account contract's kxInvalidSession
// with "Session is invalid" in its message. Both make the client log in again.
enum class TSessionFault { SessionNotFound, InvalidSession };

// How long sessions are kept unused: an open session closes after IdleClose
// (ReLogin opens it again, as after a server restart), and any session is
// forgotten after Forget (it can no longer be renewed).
struct TSessionLimits {
    std::chrono::milliseconds IdleClose = std::chrono::hours(1);
    std::chrono::milliseconds Forget = std::chrono::hours(24);
};

struct TSampleUser {
    qint32 UserId = 0;
    QString Username;
    QString Password;
    QString UserEmail;
    QString CreateDate;
    bool Active = true;
    bool CanAdmin = false;
    bool CanSelect = false;
    bool CanEdit = false;
    bool CanLocal = false;
    bool CanSynch = false;
    bool CanCall = false;
    bool CanTask = false;
    bool CanWebAdmin = false;
};

struct TSampleCompany {
    qint32 CompanyId = 0;
    QString CompanyName;
    QString Address1;
    QString Address2;
    QString City;
    QString Region;
    QString PostalCode;
    QString Country;
    QString Phone;
    QString Fax;
    QString Email;
    QString Contact;
    TDateTime CreateDate = 0;
    qint32 VrennLevel = 0;
    qint32 ForumAuthorId = 0;
    QString HomepagePath;
    QString SerialPrefix;
    // When the server's attribute, document, product, common-install and
    // horizontal structures last changed.
    TDateTime AttributesDate = 0;
    TDateTime DocumentsDate = 0;
    TDateTime ProductsDate = 0;
    TDateTime CommonInstallsDate = 0;
    TDateTime HorizontalStructureDate = 0;
    TDateTime LastNPDSubmission = 0;
    bool SchedulingEnabled = false;
    bool SchedulingSetup = false;
    qint32 AllowedVehicles = 0;
    std::vector<qint32> SubscribedVehicleIds;
};

// The sample shop and its sessions. Safe to use from the server's threads
// and a test's thread at once.
class TSampleAccounts {
public:
    using Clock = std::chrono::steady_clock;

    TSampleAccounts();

    TSampleCompany Company() const;
    // The user of the shop with this name (compared without regard to case),
    // or nullptr.
    const TSampleUser *FindUser(const QString &userName) const;
    std::vector<TSampleUser> Users() const;

    // Opens a session for the user when the password is right; answers the
    // new session id ("{...}") or an empty text.
    QString OpenSession(const TSampleUser &user, const QString &password);
    // Ends a session; false when it was not open.
    bool EndSession(const QString &sessionId);
    // Makes a session id that this server handed out valid again when the
    // name and password are those of the user it was handed out to; false
    // otherwise.
    bool RenewSession(const QString &sessionId, const QString &userName, const QString &password);
    bool IsOpen(const QString &sessionId) const;
    // The user of an open session; raises the session fault otherwise.
    TSampleUser CheckSession(const QString &sessionId) const;

    // Test hooks: forget an open session as a restarted server would, and
    // choose how unknown sessions are refused.
    void DropSession(const QString &sessionId);
    void SetSessionFault(TSessionFault fault);
    int OpenSessionCount() const;
    // Sessions known, open or closed but still renewable.
    int KeptSessionCount() const;
    void SetSessionLimits(const TSessionLimits &limits);
    // Where the time of last use comes from (tests move it on).
    void SetClock(std::function<Clock::time_point()> clock);
    // The change dates of the content tables that the next logins report.
    void SetContentTableDates(TDateTime commonInstalls, TDateTime horizontalStructure);
    // The change dates of the attribute, document and product structures.
    void SetStructureDates(TDateTime attributes, TDateTime documents, TDateTime products);
    // Where Company() reads the last weekly report submission of a company
    // (the scheduling service's record); 0 from it keeps the built-in value.
    void SetLastNPDSubmissionSource(std::function<TDateTime(qint32 companyId)> source);

private:
    static QUuid SessionKey(const QString &sessionId);
    bool PasswordMatches(const TSampleUser &user, const QString &password) const;

    struct Session {
        qint32 UserId = 0;
        bool Open = true;
        Clock::time_point LastUse;
    };
    // The open session's record, its use noted; nullptr when not open.
    const Session *UseOpen(const QUuid &key) const;
    // Closes and forgets idle sessions, at most every little while so that
    // a call costs the same however many sessions there are.
    void ExpireIdleSessions() const;

    mutable QMutex m_mutex;
    TSampleCompany m_company;
    std::vector<TSampleUser> m_users;
    // Every session handed out and not yet forgotten. Mutable: a check of a
    // session is a use of it.
    mutable QHash<QUuid, Session> m_sessions;
    mutable Clock::time_point m_lastExpiry;
    TSessionLimits m_limits;
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
    TSessionFault m_fault = TSessionFault::SessionNotFound;
    std::function<TDateTime(qint32)> m_lastNPDSubmission;
};

} // namespace korv::testsvc
