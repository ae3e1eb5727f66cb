/*
 * Plays a card-payment service for tests: its web pages hand out connection and session tickets,
 * and a gateway path takes one card charge as qbmsXML and answers it. Install ties the paths to
 * the issuing methods and to Process, which reads the charge, records it, checks its tickets and
 * then its card data. A connection ticket waits until its first sign-on and is then kept as signed
 * on, in the merchant_tickets table when there is a store and in two lists otherwise; session
 * tickets live in memory alone. m_mutex guards the shared state, and the helpers that Process
 * calls for tickets expect it to be held already. Where the store's lock is needed too, it is
 * taken after m_mutex.
 */
#include "QBMSService.h"

#include "Exception.h"
#include "SampleData.h"
#include "XmlTree.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

#include <httplib.h>

namespace korv::testsvc {
namespace {

// Draws from letters and digits without I, O, l, 0 and 1, which are easily mistaken for one
// another when a ticket is copied by hand.
QString RandomText(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString text;
    // The array's size counts its closing NUL, so one is taken off: 57 characters give indexes 0
    // to 56, as bounded() leaves out its upper limit.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

// The Luhn check over 13 to 19 digits; a blank or dash in the number fails it. Going from the
// right, every second digit is doubled, and the sum must be a multiple of ten. For
// 4111111111111111 the eight plain digits add 8, seven doubled ones add 14 and the doubled 4 adds
// 8: 30, so it passes.
bool LuhnValid(const QString &number)
{
    if (number.size() < 13 || number.size() > 19)
        return false;
    int sum = 0;
    bool twice = false;
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        if (!number.at(i).isDigit())
            return false;
        int d = number.at(i).digitValue();
        // Taking 9 from a two-digit product equals adding its digits: 7 doubles to 14 and counts
        // as 5, the same as 1 + 4.
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// Builds one response element; code 0 is the only one marked INFO. The inner text must be finished
// markup, as it goes in unescaped, while the message is escaped here.
QString Status(const QString &element, int code, const QString &message, const QString &inner = QString())
{
    // The last three texts go in with a single arg call, so a percent sign followed by a digit
    // inside the message or the inner markup is not taken for a place marker.
    return QStringLiteral("<%1 statusCode=\"%2\" statusSeverity=\"%3\" statusMessage=\"%4\">%5</%1>")
        .arg(element)
        .arg(code)
        .arg(code == 0 ? QStringLiteral("INFO") : QStringLiteral("ERROR"), XmlEscape(message), inner);
}

// Wraps the sign-on status and, if there is one, the charge's status. A request refused at sign-on
// passes no messages, and its answer then has no QBMSXMLMsgsRs element at all.
QString Answer(const QString &signon, const QString &messages = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" ?><QBMSXML><SignonMsgsRs>") + signon +
           QStringLiteral("</SignonMsgsRs>") +
           (messages.isEmpty() ? QString() : QStringLiteral("<QBMSXMLMsgsRs>") + messages + QStringLiteral("</QBMSXMLMsgsRs>")) +
           QStringLiteral("</QBMSXML>");
}

QString Element(const QString &name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, XmlEscape(value));
}

std::string Page(const QString &title, const QString &what, const QString &ticket)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                          "<h1>%1</h1><p>Test service of the merchant service. Copy your %2 and paste it into "
                          "the program:</p><p><code id=\"ticket\">%3</code></p></body></html>")
        .arg(title.toHtmlEscaped(), what.toHtmlEscaped(), ticket.toHtmlEscaped())
        .toStdString();
}

// The page sent in place of a ticket when none could be issued. The s after the second marker
// makes the plural: "session ticket" reads as "session tickets".
std::string Refusal(const QString &title, const QString &what)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                          "<h1>%1</h1><p>Test service of the merchant service. Too many %2s wait to be used: "
                          "try again later.</p></body></html>")
        .arg(title.toHtmlEscaped(), what.toHtmlEscaped())
        .toStdString();
}

} // namespace

TQBMSService::TQBMSService(TSampleDatabase &store) : m_store(&store)
{
    // A data file made before the service kept its tickets gains the table;
    // one made before it told used tickets from waiting ones counts every
    // ticket it holds as used, as korv may have stored any of them; waiting
    // tickets of one made before they had an age count as old, and tickets
    // of one made before they had an owner belong to no client and count as
    // used long ago.
    QMutexLocker lock(&m_store->Lock());
    TSampleWrite write(*m_store);
    m_store->Execute("CREATE TABLE IF NOT EXISTS merchant_tickets (ticket TEXT PRIMARY KEY, "
                     "signed_on INTEGER NOT NULL DEFAULT 1)");
    // SQLite's ADD COLUMN has no "if not exists", so the column is looked up first; that lets this
    // run on every start. SQLite also demands a default other than NULL for a NOT NULL column
    // added to an existing table, so a new column's definition here needs one.
    const auto addColumn = [this](const char *name, const char *definition) {
        if (m_store->Select("SELECT 1 FROM pragma_table_info('merchant_tickets') WHERE name = ?1",
                            {QString::fromLatin1(name)}, [](const TSampleRow &) {}) == 0)
            m_store->Execute((QByteArray("ALTER TABLE merchant_tickets ADD COLUMN ") + name + ' ' + definition).constData());
    };
    // A table just created has this column already and is left as it is; the call serves files
    // whose table held the ticket alone.
    addColumn("signed_on", "INTEGER NOT NULL DEFAULT 1");
    addColumn("issued", "INTEGER NOT NULL DEFAULT 0");
    addColumn("client", "TEXT NOT NULL DEFAULT ''");
    addColumn("used", "INTEGER NOT NULL DEFAULT 0");
    // Sign-ons with the ticket; those of a file from before it counted them
    // count as in use.
    addColumn("uses", "INTEGER NOT NULL DEFAULT 2");
    // A file grown before signed-on tickets were bounded keeps the newest.
    m_store->Execute("DELETE FROM merchant_tickets WHERE signed_on = 1 AND rowid NOT IN (SELECT rowid FROM "
                     "merchant_tickets WHERE signed_on = 1 ORDER BY used DESC, rowid DESC LIMIT ?1)",
                     {MaxSignedOnTickets});
    write.Commit();
}

// The clock by which tickets age, moved ahead by PassTime. Callers hold m_mutex, which guards
// m_clockAhead.
qint64 TQBMSService::Now() const
{
    // Wall-clock seconds: the data file keeps them from run to run.
    return QDateTime::currentSecsSinceEpoch() + m_clockAhead;
}

// Frees a place in the list for one more ticket of the client, or returns false when nothing may
// give way. It relies on the list's order: tickets are appended when issued and moved to the end
// when used, so the first match is the one longest untouched.
bool TQBMSService::MakeRoom(QList<TKept> &kept, const QString &client, qint64 now, qsizetype total, bool anyAge)
{
    const auto own = [&client](const TKept &k) { return k.Client == client; };
    // A client at its share loses its own oldest ticket, even when the list has room. One out and
    // one in leaves the size as it was, so the total need not be checked.
    if (std::count_if(kept.cbegin(), kept.cend(), own) >= TicketsPerClient) {
        kept.erase(std::find_if(kept.begin(), kept.end(), own));
        return true;
    }
    if (kept.size() < total)
        return true;
    // In a full list a ticket that was not used yet may go at once, a used one only when its last
    // use is at least TicketAge back. If every ticket is used and younger than that, the caller
    // has to refuse.
    const auto old = std::find_if(kept.begin(), kept.end(), [now, anyAge](const TKept &k) {
        return anyAge || !k.Used || k.Since <= now - qint64(TicketAge.count());
    });
    if (old == kept.end())
        return false;
    kept.erase(old);
    return true;
}

// Issues a waiting ticket for the client; an empty result means there was no room. With a store,
// older waiting tickets are deleted to make the room instead.
QString TQBMSService::IssueConnectionTicket(const QString &client)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = Now();
    // The counter is shared with session tickets and needs m_mutex; the random part keeps a ticket
    // from being guessed from the one before.
    const auto issue = [this] { return QStringLiteral("TGT-%1-%2").arg(++m_ticketNumber).arg(RandomText(22)); };
    if (!m_store) {
        if (!MakeRoom(m_waitingTickets, client, now, MaxWaitingTickets, false))
            return {};
        const QString ticket = issue();
        m_waitingTickets.append({ticket, client, now});
        return ticket;
    }
    QMutexLocker storeLock(&m_store->Lock());
    TSampleWrite write(*m_store);
    int own = 0;
    int waiting = 0;
    // The CASE gives NULL for other clients' rows, which count() passes over, so one query yields
    // both the number of waiting tickets and the client's own.
    m_store->Select("SELECT count(*), count(CASE WHEN client = ?1 THEN 1 END) FROM merchant_tickets "
                    "WHERE signed_on = 0",
                    {client}, [&](const TSampleRow &row) {
                        waiting = row.Int(0);
                        own = row.Int(1);
                    });
    // The limits leave one place free for the new ticket: a client exactly at its share loses 1
    // ticket, one that is 2 over loses 3. The total is looked at only when the client is below its
    // share, since otherwise its own deletion has made the place.
    if (own >= TicketsPerClient)
        waiting -= m_store->Execute("DELETE FROM merchant_tickets WHERE rowid IN (SELECT rowid FROM merchant_tickets "
                                    "WHERE signed_on = 0 AND client = ?1 ORDER BY issued, rowid LIMIT ?2)",
                                    {client, own - TicketsPerClient + 1});
    else if (waiting >= MaxWaitingTickets)
        m_store->Execute("DELETE FROM merchant_tickets WHERE rowid IN (SELECT rowid FROM merchant_tickets "
                         "WHERE signed_on = 0 ORDER BY issued, rowid LIMIT ?1)",
                         {waiting - MaxWaitingTickets + 1});
    const QString ticket = issue();
    // The columns used and uses stay at their defaults here. That does not matter while the ticket
    // waits: the first sign-on sets both, and the queries that sort by them look at signed-on
    // tickets alone.
    m_store->Execute("INSERT INTO merchant_tickets (ticket, signed_on, issued, client) VALUES (?1, 0, ?2, ?3)",
                     {ticket, now, client});
    write.Commit();
    return ticket;
}

// True for waiting and signed-on tickets alike, so a first sign-on passes. The caller holds
// m_mutex.
bool TQBMSService::KnowsConnectionTicket(const QString &ticket) const
{
    const auto named = [&ticket](const TKept &k) { return k.Ticket == ticket; };
    if (!m_store)
        return std::any_of(m_connectionTickets.cbegin(), m_connectionTickets.cend(), named) ||
               std::any_of(m_waitingTickets.cbegin(), m_waitingTickets.cend(), named);
    return m_store->Select("SELECT 1 FROM merchant_tickets WHERE ticket = ?1", {ticket}, [](const TSampleRow &) {}) > 0;
}

// Records a sign-on with the ticket. A first sign-on turns a waiting ticket into a signed-on one
// owned by the client signing on, who need not be the one it was issued to; a later one refreshes
// it and leaves the owner unchanged. An unknown ticket is ignored. The caller holds m_mutex.
void TQBMSService::KeepConnectionTicket(const QString &ticket, const QString &client)
{
    const qint64 now = Now();
    if (!m_store) {
        const auto named = [&ticket](const TKept &k) { return k.Ticket == ticket; };
        const auto kept = std::find_if(m_connectionTickets.begin(), m_connectionTickets.end(), named);
        TKept used{ticket, client, now};
        if (kept != m_connectionTickets.end()) {
            // The ticket stays with its first owner, so another client signing on with it does not
            // have it counted in its own share.
            used.Client = kept->Client;
            used.Used = true; // signed on again: in use
            m_connectionTickets.erase(kept);
        } else if (m_waitingTickets.removeIf(named) == 0) {
            // The removeIf above both tests and acts: it has taken a waiting ticket out of its
            // list, and a count of 0 means the ticket was in neither list.
            return;
        } else {
            // Sign-ons append to the list, so the first of the client's tickets found is its least
            // lately used. As in MakeRoom, the share comes before the bound, because swapping one
            // ticket for another does not grow the list.
            const auto own = [&client](const TKept &k) { return k.Client == client; };
            if (std::count_if(m_connectionTickets.cbegin(), m_connectionTickets.cend(), own) >= TicketsPerClient) {
                m_connectionTickets.erase(std::find_if(m_connectionTickets.begin(), m_connectionTickets.end(), own));
            } else if (m_connectionTickets.size() >= MaxSignedOnTickets) {
                // The newest ticket that signed on only once gives way; a
                // ticket in use only when every one is.
                const auto once = std::find_if(m_connectionTickets.rbegin(), m_connectionTickets.rend(),
                                               [](const TKept &k) { return !k.Used; });
                // A reverse iterator's base() points one past its element, so it is advanced
                // first: for the ticket at index 3, base() gives 4 and std::next(once).base()
                // gives 3, the one to erase.
                if (once != m_connectionTickets.rend())
                    m_connectionTickets.erase(std::next(once).base());
                else
                    m_connectionTickets.removeFirst();
            }
        }
        m_connectionTickets.append(used);
        return;
    }
    QMutexLocker storeLock(&m_store->Lock());
    // The order of the two updates matters. The second does not ask whether the ticket is still
    // waiting; it may leave that out because it runs only after the first found no signed-on row.
    // A ticket not in the table changes no row in either, and the trimming is skipped.
    TSampleWrite write(*m_store);
    // Used again: the least lately used give way first. A first sign-on
    // makes the ticket its client's, within its share and the bound.
    if (m_store->Execute("UPDATE merchant_tickets SET used = ?2, uses = uses + 1 WHERE ticket = ?1 AND signed_on = 1",
                         {ticket, now}) == 0 &&
        m_store->Execute("UPDATE merchant_tickets SET signed_on = 1, used = ?2, client = ?3, uses = 1 WHERE ticket = ?1",
                         {ticket, now, client}) > 0) {
        // SQLite takes a negative LIMIT as no limit. Here that is wanted: LIMIT -1 with an OFFSET
        // deletes everything after the client's most lately used tickets. In the next statement
        // max(0, ...) prevents it, or a table below its bound would lose all signed-on tickets but
        // the one at hand. There "uses > 1" sorts as 0 or 1, putting tickets used once first, and
        // the minus signs turn their order round to newest first.
        m_store->Execute("DELETE FROM merchant_tickets WHERE rowid IN (SELECT rowid FROM merchant_tickets "
                         "WHERE signed_on = 1 AND client = ?1 ORDER BY used DESC, rowid DESC LIMIT -1 OFFSET ?2)",
                         {client, TicketsPerClient});
        // Past the bound the newest tickets that signed on only once give
        // way, the one at hand aside; one in use only when every one is, the
        // least lately used first.
        m_store->Execute("DELETE FROM merchant_tickets WHERE rowid IN (SELECT rowid FROM merchant_tickets "
                         "WHERE signed_on = 1 AND ticket <> ?1 ORDER BY uses > 1, "
                         "CASE WHEN uses > 1 THEN used ELSE -used END, CASE WHEN uses > 1 THEN rowid ELSE -rowid END "
                         "LIMIT max(0, (SELECT count(*) FROM merchant_tickets WHERE signed_on = 1) - ?2))",
                         {ticket, MaxSignedOnTickets});
    }
    write.Commit();
}

// Issues a session ticket, or returns an empty text when the list is full of sessions used within
// TicketAge. The tickets are not stored, so they end with the process.
QString TQBMSService::IssueSessionTicket(const QString &client)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = Now();
    if (!MakeRoom(m_sessionTickets, client, now, MaxWaitingTickets, false))
        return {};
    const QString ticket = QStringLiteral("V1-%1-%2").arg(++m_ticketNumber).arg(RandomText(22));
    m_sessionTickets.append({ticket, client, now});
    return ticket;
}

// Tells whether the session ticket is held and, if so, marks it as used. Age alone does not end a
// session: an old ticket works until MakeRoom drops it or ExpireSessions clears the list. The
// caller holds m_mutex.
bool TQBMSService::UseSessionTicket(const QString &ticket)
{
    const auto used = std::find_if(m_sessionTickets.begin(), m_sessionTickets.end(),
                                   [&ticket](const TKept &k) { return k.Ticket == ticket; });
    if (used == m_sessionTickets.end())
        return false;
    // A session in use is young again.
    TKept again = *used;
    again.Since = Now();
    again.Used = true;
    // Moving the ticket to the end keeps the list in order of last use, which MakeRoom relies on.
    m_sessionTickets.erase(used);
    m_sessionTickets.append(again);
    return true;
}

void TQBMSService::SetRequireSession(bool require)
{
    std::lock_guard lock(m_mutex);
    m_requireSession = require;
}

// Connection tickets stay valid; a charge that still names one of the dropped session tickets is
// refused with 651.
void TQBMSService::ExpireSessions()
{
    std::lock_guard lock(m_mutex);
    m_sessionTickets.clear();
}

// Adds to what earlier calls moved. Tickets age by it, and the times written to the store include
// it, but the dates in a charge's answer keep to the real clock.
void TQBMSService::PassTime(std::chrono::seconds time)
{
    std::lock_guard lock(m_mutex);
    m_clockAhead += qint64(time.count());
}

// The text is sent as it stands in place of a worked-out answer, until an empty optional is set.
void TQBMSService::SetCannedAnswer(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_cannedAnswer = std::move(answer);
}

// The last charge read, refused ones included; a request without a sign-on or a charge leaves the
// earlier one in place.
std::optional<TQBMSService::TCharge> TQBMSService::LastCharge() const
{
    std::lock_guard lock(m_mutex);
    return m_lastCharge;
}

int TQBMSService::ChargeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_chargeCount;
}

// Answers one request. Faults in the form of the request or in its tickets are reported in the
// sign-on part; once the sign-on holds, faults of the card or amount are reported in the charge
// part beside a good sign-on.
QString TQBMSService::Process(const QString &request, const QString &client)
{
    // Declared outside the try block because the node pointers taken below point into this tree,
    // which has to outlive them.
    std::unique_ptr<TXmlNode> document;
    try {
        document = ParseXmlTree(request, 16);
    } catch (const Exception &) {
        return Answer(Status(QStringLiteral("SignonDesktopRs"), 2, QStringLiteral("The request is not well-formed qbmsXML.")));
    }
    const TXmlNode *signonMsgs = document->FirstChild(QStringLiteral("SignonMsgsRq"));
    const TXmlNode *signon = signonMsgs ? signonMsgs->FirstChild(QStringLiteral("SignonDesktopRq")) : nullptr;
    const TXmlNode *msgs = document->FirstChild(QStringLiteral("QBMSXMLMsgsRq"));
    const TXmlNode *rq = msgs ? msgs->FirstChild(QStringLiteral("CustomerCreditCardChargeRq")) : nullptr;
    if (!signon || !rq)
        return Answer(Status(QStringLiteral("SignonDesktopRs"), 2,
                             QStringLiteral("The request needs a desktop sign-on and one card charge.")));

    TCharge charge;
    charge.ConnectionTicket = signon->ChildText(QStringLiteral("ConnectionTicket"));
    charge.SessionTicket = signon->ChildText(QStringLiteral("SessionTicket"));
    charge.CardNumber = rq->ChildText(QStringLiteral("CreditCardNumber"));
    charge.ExpirationMonth = rq->ChildText(QStringLiteral("ExpirationMonth"));
    charge.ExpirationYear = rq->ChildText(QStringLiteral("ExpirationYear"));
    charge.CardSecurityCode = rq->ChildText(QStringLiteral("CardSecurityCode"));
    charge.Amount = rq->ChildText(QStringLiteral("Amount"));
    charge.NameOnCard = rq->ChildText(QStringLiteral("NameOnCard"));
    charge.CreditCardAddress = rq->ChildText(QStringLiteral("CreditCardAddress"));
    charge.CreditCardPostalCode = rq->ChildText(QStringLiteral("CreditCardPostalCode"));

    // Taken after parsing, so a long document does not hold up other requests, and kept to the
    // end, as the ticket helpers below count on it.
    std::lock_guard lock(m_mutex);
    // Recorded and counted before any check, so a test can see what was sent even when the charge
    // is refused or gets the canned answer. The canned answer also leaves the tickets untouched.
    m_lastCharge = charge;
    const int number = ++m_chargeCount;
    if (m_cannedAnswer)
        return *m_cannedAnswer;
    const auto refuse = [](int code, const QString &message) {
        return Answer(Status(QStringLiteral("SignonDesktopRs"), code, message));
    };
    if (!KnowsConnectionTicket(charge.ConnectionTicket))
        return refuse(2000, QStringLiteral("The connection ticket is not valid for this merchant account."));
    // Comes before the session checks: a charge refused for its session has still signed its
    // connection ticket on.
    KeepConnectionTicket(charge.ConnectionTicket, client);
    // A session ticket that is given must be held even when no session is required;
    // m_requireSession only decides whether one may be left out.
    if (!charge.SessionTicket.isEmpty() && !UseSessionTicket(charge.SessionTicket))
        return refuse(651, QStringLiteral("The session ticket has expired or is not valid."));
    if (m_requireSession && charge.SessionTicket.isEmpty())
        return refuse(653, QStringLiteral("This merchant account requires a sign-in; no session ticket was given."));

    const QString signedOn = Status(QStringLiteral("SignonDesktopRs"), 0, QStringLiteral("Status OK"),
                                    Element(QStringLiteral("ServerDateTime"),
                                            QDateTime::currentDateTime().toString(Qt::ISODate)));
    const auto chargeRefused = [&signedOn](int code, const QString &message) {
        return Answer(signedOn, Status(QStringLiteral("CustomerCreditCardChargeRs"), code, message));
    };
    // Text that is not a number gives 0, which the month's range check then refuses.
    const int month = charge.ExpirationMonth.toInt();
    bool amountOk = false;
    const double amount = charge.Amount.toDouble(&amountOk);
    if (!LuhnValid(charge.CardNumber))
        return chargeRefused(10302, QStringLiteral("The credit card number is not valid."));
    if (month < 1 || month > 12 || charge.ExpirationYear.size() != 4)
        return chargeRefused(10303, QStringLiteral("The expiration date is not valid."));
    if (!amountOk || amount <= 0)
        return chargeRefused(10304, QStringLiteral("The amount is not valid."));
    // The special cards are compared after the checks above, so their numbers must pass the Luhn
    // check, and a bad date or amount is reported ahead of their own answers.
    if (charge.CardNumber == QLatin1StringView(DeclinedCard))
        return chargeRefused(10401, QStringLiteral("The request to process this transaction has been declined."));
    // Written out by hand because Status takes a number, and this answer carries a word as its
    // status code.
    if (charge.CardNumber == QLatin1StringView(WordStatusCard))
        return Answer(signedOn, QStringLiteral("<CustomerCreditCardChargeRs statusCode=\"ERROR\" statusSeverity=\"ERROR\" "
                                               "statusMessage=\"Card declined\"></CustomerCreditCardChargeRs>"));

    // Read once, so that the batch date, the time and the stamp in the answer agree.
    const QDateTime now = QDateTime::currentDateTime();
    // A mismatch does not refuse the charge: it completes with status 0, and just the two address
    // results read Fail.
    const bool addressFails = charge.CardNumber == QLatin1StringView(AddressMismatchCard);
    // The identifiers come from the charge count: charge 7 gets TEST-000007, 100007 and q7.
    // Refused charges count as well, so the numbers of completed ones can have gaps.
    const QString fields =
        Element(QStringLiteral("CreditCardTransID"), QStringLiteral("TEST-%1").arg(number, 6, 10, QLatin1Char('0'))) +
        Element(QStringLiteral("AuthorizationCode"), QStringLiteral("%1").arg(100000 + number)) +
        Element(QStringLiteral("AVSStreet"), addressFails ? QStringLiteral("Fail") : QStringLiteral("Pass")) +
        Element(QStringLiteral("AVSZip"), addressFails ? QStringLiteral("Fail") : QStringLiteral("Pass")) +
        Element(QStringLiteral("CardSecurityCodeMatch"),
                charge.CardSecurityCode.isEmpty() ? QStringLiteral("NotAvailable") : QStringLiteral("Pass")) +
        Element(QStringLiteral("MerchantAccountNumber"), QStringLiteral("4269281420247209")) +
        Element(QStringLiteral("ReconBatchID"), now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(" 1TEST")) +
        Element(QStringLiteral("PaymentGroupingCode"), QStringLiteral("5")) +
        Element(QStringLiteral("PaymentStatus"), QStringLiteral("Completed")) +
        Element(QStringLiteral("TxnAuthorizationTime"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) +
        Element(QStringLiteral("TxnAuthorizationStamp"), QString::number(now.toSecsSinceEpoch())) +
        Element(QStringLiteral("ClientTransID"), QStringLiteral("q%1").arg(number));
    return Answer(signedOn, Status(QStringLiteral("CustomerCreditCardChargeRs"), 0, QStringLiteral("Status OK"), fields));
}

// The handlers keep a pointer to this service, so it must outlive the routes; the local helpers
// are captured by copy because they end with this call. An address carries no port, so programs on
// one machine count as one client and share its tickets.
void TQBMSService::Install(THTTPRoutes &server)
{
    const auto answer = [](httplib::Response &response, const QString &title, const QString &what,
                           const QString &ticket) {
        // An empty ticket is how the issuing methods report that there is no room.
        if (ticket.isEmpty())
            response.status = 503;
        response.set_content(ticket.isEmpty() ? Refusal(title, what) : Page(title, what, ticket),
                             "text/html; charset=utf-8");
    };
    // A client is its address.
    const auto client = [](const httplib::Request &request) { return QString::fromStdString(request.remote_addr); };
    server.Get("/services/merchant_service/", [=, this](const httplib::Request &request, httplib::Response &response) {
        answer(response, QStringLiteral("QuickBooks Merchant Services sign-up"), QStringLiteral("connection ticket"),
               IssueConnectionTicket(client(request)));
    });
    server.Get("/j/qbn/sdkapp/confirm", [=, this](const httplib::Request &request, httplib::Response &response) {
        answer(response, QStringLiteral("QuickBooks Merchant Services connection"), QStringLiteral("connection ticket"),
               IssueConnectionTicket(client(request)));
    });
    server.Get("/j/qbn/sdkapp/sessionauth2", [=, this](const httplib::Request &request, httplib::Response &response) {
        answer(response, QStringLiteral("QuickBooks Merchant Services sign-in"), QStringLiteral("session ticket"),
               IssueSessionTicket(client(request)));
    });
    // Refusals travel in the XML's status codes; the HTTP status is not touched here.
    server.Post("/j/AppGateway", [=, this](const httplib::Request &request, httplib::Response &response) {
        const QString answer =
            Process(QString::fromUtf8(request.body.data(), qsizetype(request.body.size())), client(request));
        response.set_content(answer.toStdString(), "application/x-qbmsxml");
    });
}

} // namespace korv::testsvc
