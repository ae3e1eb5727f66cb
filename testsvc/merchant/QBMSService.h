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

    // Every kind of ticket is bounded, and so is each client's (by its
    // address) share of it, so that one client's burst of views or sign-ons
    // can neither refuse nor push out anyone else's tickets: a client holds
    // at most TicketsPerClient tickets of each kind, its new one taking the
    // place of its own least lately issued or used one. In all, at most
    // MaxWaitingTickets connection tickets wait to be used, and as many
    // session tickets; past that the oldest ticket not used yet gives way,
    // whatever its age, so that views from many addresses cannot refuse an
    // honest sign-up its page. A session used within TicketAge (counted
    // from its last sign-on) is never dropped to make room; while every
    // session is, the sign-in page issues none. A connection ticket that
    // signed on is the account's; at most MaxSignedOnTickets are kept: past
    // them the newest of those that signed on only once gives way, so that
    // sign-ons from many addresses never push out a ticket in use (signed on
    // again); only when every one is, the least lately used.
    static constexpr int TicketsPerClient = 16;
    static constexpr int MaxWaitingTickets = 256;
    static constexpr int MaxSignedOnTickets = 1024;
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

    // A ticket for this client (its address); a session ticket is empty
    // when none can be issued now (see MaxWaitingTickets).
    QString IssueConnectionTicket(const QString &client = {});
    QString IssueSessionTicket(const QString &client = {});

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

    // One qbmsXML request from this client (its address) and its answer.
    QString Process(const QString &request, const QString &client = {});

private:
    // Tickets of one kind, the least lately issued or used first.
    struct TKept {
        QString Ticket;
        QString Client;
        qint64 Since; // seconds of the tickets' clock
        bool Used = false;
    };
    // Room for one more ticket of the client (see TicketsPerClient); past
    // `total`, the oldest one not used yet or past TicketAge gives way, or
    // any when `anyAge`. False when there is none.
    static bool MakeRoom(QList<TKept> &kept, const QString &client, qint64 now, qsizetype total, bool anyAge);
    qint64 Now() const;
    bool KnowsConnectionTicket(const QString &ticket) const;
    void KeepConnectionTicket(const QString &ticket, const QString &client);
    bool UseSessionTicket(const QString &ticket);

    mutable std::mutex m_mutex;
    TSampleDatabase *m_store = nullptr;
    QList<TKept> m_connectionTickets; // without a store: signed on
    QList<TKept> m_waitingTickets;    // without a store: not used yet
    QList<TKept> m_sessionTickets;
    qint64 m_clockAhead = 0;
    bool m_requireSession = false;
    int m_ticketNumber = 0;
    int m_chargeCount = 0;
    std::optional<TCharge> m_lastCharge;
    std::optional<QString> m_cannedAnswer;
};

} // namespace korv::testsvc
