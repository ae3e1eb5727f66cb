#pragma once

#include "HTTPRoutes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

namespace korv::testsvc {

class TSampleDatabase;

// The merchant service's test double (docs/merchant.md): its sign-up and
// sign-in pages issue tickets to paste, and its gateway charges cards
// POSTed as qbmsXML, signing on with the connection ticket and, where the
// account wants one, a session ticket. Test cards decline. Served by
// korv-testsvc's HTTP host (and by tests in process); thread-safe.
class TQBMSService {
public:
    // Connection tickets last as long as the service...
    TQBMSService() = default;
    // ...or are kept in the services' data set (table merchant_tickets), so
    // that a ticket stored by korv still signs on after a restart. Session
    // tickets expire with the service either way.
    explicit TQBMSService(TSampleDatabase &store);

    // A connection ticket that has signed on once is the account's and is
    // kept. Of those issued and not used yet at most MaxWaitingTickets stay
    // valid, so that views of the pages fill neither memory nor the data
    // file; likewise of the session tickets, a session's age counting from
    // its last sign-on. A ticket younger than TicketAge is never dropped to
    // make room: a new one takes the place of the oldest that is older, and
    // while none is, the page issues none (a burst of views cannot push out
    // the ticket of someone still signing up).
    static constexpr int MaxWaitingTickets = 256;
    static constexpr std::chrono::seconds TicketAge{3600};

    // A charge as the gateway received it.
    struct TCharge {
        QString ConnectionTicket;
        QString SessionTicket;
        QString CardNumber;
        QString ExpirationMonth;
        QString ExpirationYear;
        QString CardSecurityCode;
        QString Amount;
        QString NameOnCard;
        QString CreditCardAddress;
        QString CreditCardPostalCode;
    };

    // Cards that decline (10401) and the one whose address check fails.
    static constexpr char DeclinedCard[] = "4000000000000002";
    static constexpr char AddressMismatchCard[] = "4000000000000010";
    // A card whose answer gives a word for its status code (a faulty gateway).
    static constexpr char WordStatusCard[] = "4000000000000028";

    // Adds the pages and the gateway to an HTTP server before it starts.
    void Install(THTTPRoutes &server);

    // Empty when no ticket can be issued now (see MaxWaitingTickets).
    QString IssueConnectionTicket();
    QString IssueSessionTicket();

    // Hooks: every account asks for a session sign-in; the sessions issued
    // so far expire.
    void SetRequireSession(bool require);
    void ExpireSessions();
    // Hook: the tickets' clock runs ahead by this much more.
    void PassTime(std::chrono::seconds time);
    // Hook: every charge from now on is answered with this text as it
    // stands (received and counted as usual); nullopt: the service's own
    // answers again.
    void SetCannedAnswer(std::optional<QString> answer);
    std::optional<TCharge> LastCharge() const;
    int ChargeCount() const;

    // One qbmsXML request and its answer.
    QString Process(const QString &request);

private:
    // Tickets waiting to be used, the least lately issued or used first.
    struct TWaiting {
        QString Ticket;
        qint64 Since; // seconds of the tickets' clock
    };
    static bool MakeRoom(QList<TWaiting> &waiting, qint64 now);
    qint64 Now() const;
    bool KnowsConnectionTicket(const QString &ticket) const;
    void KeepConnectionTicket(const QString &ticket);
    bool UseSessionTicket(const QString &ticket);

    mutable std::mutex m_mutex;
    TSampleDatabase *m_store = nullptr;
    QStringList m_connectionTickets;  // without a store: signed on
    QList<TWaiting> m_waitingTickets; // without a store: not used yet
    QList<TWaiting> m_sessionTickets;
    qint64 m_clockAhead = 0;
    bool m_requireSession = false;
    int m_ticketNumber = 0;
    int m_chargeCount = 0;
    std::optional<TCharge> m_lastCharge;
    std::optional<QString> m_cannedAnswer;
};

} // namespace korv::testsvc
