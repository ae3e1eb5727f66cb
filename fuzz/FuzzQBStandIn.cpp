// Feeds the QuickBooks stand-in sets of requests written from its own table
// of what each request takes (QBRequestReading.h): the input's bytes choose
// the requests, which elements each gives, how often, which ids, names and
// amounts they hold, and which names come in another case. The ids and names
// are those of the company file as it stands, of the right kind or not. After
// each set the books must balance, as the stand-in's own answers show them:
// - each customer's balance is its opening balance and the open amounts of
//   its invoices and payments, and its total balance adds its jobs';
// - every transaction belongs to a customer of the file, and every
//   reference names an entry of its kind (the name it keeps is the one the
//   entry had then: a renamed customer is no fault of the books);
// - every payment applied pays an invoice of its own customer, no more than
//   it has, and each invoice's payments are what it counts as paid (beyond
//   what the demo company's own invoices counted paid from the start);
// - a sales order's invoice is its customer's, a line id is one line's;
// - what is kept holds no element a request writes (a line or application
//   to add or change) and no name in a case the table does not give.
// - each customer's full name is its parent's and its own name, which holds
//   no colon; its total balance adds its jobs' by their parent references,
//   and no customer is its own parent or its jobs' job;
// - every link names a transaction of the file that links it back.
// A set whose requests that change the file were all refused leaves the file
// as it was; so does a set delivered again under an id it ran or gave up
// with, and an ask for a set by its id, whose answer tells what became of
// it. A set answered with an error, or an answer that is no document, is a
// finding too. The demo company is copied fresh in memory for each input.
// The books of a file that was read and checked before are taken again: what
// the stand-in answers and the checks find depend on the file's rows alone,
// less the times a change was made, which nothing checked reads.

#include "Exception.h"
#include "QBRequestReading.h"
#include "QBStandIn.h"
#include "XmlTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace korv;
using namespace korv::testsvc;

namespace {

QString g_set;      // the set last sent, for a finding's report
QString g_answered; // and its answer
QString g_reply;    // the answer last read

[[noreturn]] void Finding(const QString &what)
{
    std::fprintf(stderr, "finding: %s\nafter the set: %s\nanswered: %s\n", qPrintable(what), qPrintable(g_set),
                 qPrintable(g_answered));
    std::abort();
}

// The input's bytes as decisions; past its end every decision is 0.
class TChoices {
public:
    TChoices(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // 0 .. count-1
    int Pick(qsizetype count) { return count <= 0 ? 0 : int(Byte() % unsigned(count)); }
    // True with a chance of n in 8; false once the bytes ran out.
    bool Sometimes(unsigned n) { return (Byte() & 7) >= 8 - n; }
    // True with a chance of n in 8; true once the bytes ran out.
    bool Mostly(unsigned n) { return !Sometimes(8 - n); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct TEntry {
    QString Kind, Id, Name;
};

struct TTxn {
    QString Kind, Id, EditSequence, Customer;
    QStringList Lines;
};

using TRets = std::vector<std::shared_ptr<const TXmlNode>>;

// What the file holds, as the stand-in answers it.
struct TBooks {
    QList<TEntry> Entries;             // list entries, from the file
    QHash<QString, qsizetype> EntryAt; // Entries' index by ListID, case folded
    QHash<QString, qint64> Openings;   // customer ListID: opening balance
    QList<TTxn> Txns;
    TRets Rets;                        // the transactions' Ret elements
    std::vector<std::unique_ptr<TXmlNode>> Customers;
};

// The kinds of transaction the books hold, and the query for each. What the
// stand-in answers for one depends on the file's rows of that kind alone.
struct TTxnKind {
    const char *Kind;
    const char *Query;
};
constexpr TTxnKind TxnKinds[] = {
    {"Invoice", "<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                "</InvoiceQueryRq>"},
    {"ReceivePayment", "<ReceivePaymentQueryRq/>"},
    {"SalesOrder", "<SalesOrderQueryRq><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
                   "</IncludeLinkedTxns></SalesOrderQueryRq>"},
    {"Estimate", "<EstimateQueryRq><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                 "</EstimateQueryRq>"},
};
constexpr size_t TxnKindCount = std::size(TxnKinds);

// The company of the input at hand, in memory: the stand-in opens it by its
// name while `g_books` holds it open; `g_pristine` is the demo company.
const QString g_file = QStringLiteral("file:fuzz-qbstandin?mode=memory&cache=shared");
sqlite3 *g_books = nullptr;
sqlite3 *g_pristine = nullptr;

qint64 Cents(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        Finding(QStringLiteral("an answered amount is no number: \"%1\"").arg(t));
    return qRound64(value * 100);
}

// attributes: more of QBXMLMsgsRq's, with a leading blank.
std::unique_ptr<TXmlNode> SendSet(const QString &requests, bool continueOnError = false,
                                  const QString &attributes = QString())
{
    TQBStandInRequest frame;
    frame.CompanyFile = g_file;
    frame.Application = QStringLiteral("KORV");
    frame.Version = QStringLiteral("13.0");
    frame.Text = QStringLiteral("<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"%1\"%2>")
                     .arg(continueOnError ? QStringLiteral("continueOnError") : QStringLiteral("stopOnError"),
                          attributes) +
                 requests + QStringLiteral("</QBXMLMsgsRq></QBXML>");
    const TQBStandInReply reply = TQBStandIn::Serve(frame);
    g_reply = reply.Text;
    if (reply.Error != 0)
        Finding(QStringLiteral("the set was answered with error %1: %2\n%3").arg(reply.Error).arg(reply.Text, frame.Text));
    std::unique_ptr<TXmlNode> document;
    try {
        document = ParseXmlTree(reply.Text);
    } catch (const Exception &e) {
        Finding(QStringLiteral("the answer is no document: %1").arg(e.Message()));
    }
    std::unique_ptr<TXmlNode> rs;
    for (int i = 0; i < document->ChildCount() && !rs; ++i)
        if (document->Child(i)->Name() == QStringLiteral("QBXMLMsgsRs"))
            rs = document->TakeChild(i);
    if (!rs)
        Finding(QStringLiteral("the answer holds no QBXMLMsgsRs"));
    return rs;
}

QList<QStringList> Rows(const char *sql)
{
    sqlite3 *db = g_books;
    sqlite3_stmt *statement = nullptr;
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
            rows << row;
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// All the file holds of the books, as bytes: All, every column; Key, all but
// the times of a change. The buffers keep their room from one set to the next.
struct TContents {
    std::string All, Key;
    std::string Kinds[TxnKindCount]; // Key's rows of each kind of TxnKinds
};

void ReadContents(TContents &out)
{
    static const char *const sql[] = {"SELECT * FROM lists ORDER BY list_id", "SELECT * FROM txns ORDER BY txn_id",
                                      "SELECT * FROM counters ORDER BY name"};
    static sqlite3_stmt *statements[std::size(sql)] = {};
    out.All.clear();
    out.Key.clear();
    for (std::string &kind : out.Kinds)
        kind.clear();
    for (size_t s = 0; s < std::size(sql); ++s) {
        if (!statements[s] &&
            sqlite3_prepare_v3(g_books, sql[s], -1, SQLITE_PREPARE_PERSISTENT, &statements[s], nullptr) != SQLITE_OK)
            Finding(QStringLiteral("the file cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(g_books))));
        sqlite3_stmt *statement = statements[s];
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const size_t keyed = out.Key.size();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                const std::string_view value(text ? text : "", size_t(sqlite3_column_bytes(statement, c)));
                out.All.append(value).push_back('\0');
                if (std::strncmp(sqlite3_column_name(statement, c), "time_", 5) != 0)
                    out.Key.append(value).push_back('\0');
            }
            out.All.push_back('\n');
            out.Key.push_back('\n');
            if (s == 1) // txns: kind first
                for (size_t k = 0; k < TxnKindCount; ++k)
                    if (out.Key.compare(keyed, std::strlen(TxnKinds[k].Kind) + 1, TxnKinds[k].Kind,
                                        std::strlen(TxnKinds[k].Kind) + 1) == 0)
                        out.Kinds[k].append(out.Key, keyed, std::string::npos);
        }
        sqlite3_reset(statement);
    }
}

// Values made from a key, the newest few hundred kept: the oldest goes first.
template <class T>
class TNewest {
public:
    // The value of `key`, empty until the caller makes it there.
    std::shared_ptr<const T> &Slot(const std::string &key)
    {
        auto [at, added] = m_values.try_emplace(key);
        if (added) {
            m_order.push_back(key);
            if (m_order.size() > Bound) {
                m_values.erase(m_order.front());
                m_order.pop_front();
            }
        }
        return at->second;
    }

private:
    static constexpr size_t Bound = 256;
    std::unordered_map<std::string, std::shared_ptr<const T>> m_values;
    std::deque<std::string> m_order;
};

// The transactions of one kind as the stand-in answers them, by Key's rows of
// that kind.
std::shared_ptr<const TRets> &KnownRets(size_t kind, const std::string &rows)
{
    static TNewest<TRets> known[TxnKindCount];
    return known[kind].Slot(rows);
}

TBooks ReadBooks(const TContents &contents)
{
    TBooks books;
    for (const QStringList &row : Rows("SELECT kind, list_id, full_name, open_balance FROM lists")) {
        books.EntryAt.insert(row[1].toCaseFolded(), books.Entries.size());
        books.Entries << TEntry{row[0], row[1], row[2]};
        if (row[0] == QStringLiteral("Customer"))
            books.Openings.insert(row[1], row[3].toLongLong());
    }
    // The customers always (their balances follow every transaction), with
    // what the checks read of them; the transactions of a kind whose rows were
    // not answered before.
    std::shared_ptr<const TRets> *rets[TxnKindCount];
    QString asked = QStringLiteral("<CustomerQueryRq><IncludeRetElement>ListID</IncludeRetElement>"
                                   "<IncludeRetElement>Name</IncludeRetElement><IncludeRetElement>FullName"
                                   "</IncludeRetElement><IncludeRetElement>ParentRef</IncludeRetElement>"
                                   "<IncludeRetElement>Balance</IncludeRetElement><IncludeRetElement>TotalBalance"
                                   "</IncludeRetElement></CustomerQueryRq>");
    for (size_t k = 0; k < TxnKindCount; ++k) {
        rets[k] = &KnownRets(k, contents.Kinds[k]);
        if (!*rets[k])
            asked += QLatin1StringView(TxnKinds[k].Query);
    }
    const auto rs = SendSet(asked);
    for (int i = 0; i < rs->ChildCount(); ++i) {
        TXmlNode *answer = rs->Child(i);
        if (answer->Name() == QStringLiteral("CustomerQueryRs")) {
            while (answer->ChildCount() > 0)
                books.Customers.push_back(answer->TakeChild(0));
            continue;
        }
        for (size_t k = 0; k < TxnKindCount; ++k) {
            if (*rets[k] || answer->Name() != QLatin1StringView(TxnKinds[k].Kind) + QStringLiteral("QueryRs"))
                continue;
            auto taken = std::make_shared<TRets>();
            while (answer->ChildCount() > 0)
                taken->push_back(answer->TakeChild(0));
            *rets[k] = std::move(taken);
        }
    }
    for (size_t k = 0; k < TxnKindCount; ++k) {
        if (!*rets[k])
            Finding(QStringLiteral("the stand-in did not answer the %1 query").arg(QLatin1StringView(TxnKinds[k].Kind)));
        for (const auto &ret : **rets[k]) {
            TTxn txn;
            txn.Kind = ret->Name().chopped(3);
            txn.Id = ret->ChildText(QStringLiteral("TxnID"));
            txn.EditSequence = ret->ChildText(QStringLiteral("EditSequence"));
            if (const TXmlNode *customer = ret->FirstChild(QStringLiteral("CustomerRef")))
                txn.Customer = customer->ChildText(QStringLiteral("ListID"));
            for (int j = 0; j < ret->ChildCount(); ++j)
                if (ret->Child(j)->Name() == txn.Kind + QStringLiteral("LineRet"))
                    txn.Lines << ret->Child(j)->ChildText(QStringLiteral("TxnLineID"));
            books.Txns << txn;
            books.Rets.push_back(ret);
        }
    }
    return books;
}

// ---- the invariants ----

// Each element of the table, at every depth of every request.
void ForEachTaken(const std::function<void(const TTakenElement &)> &visit)
{
    std::function<void(const TTakenShape &)> walk = [&](const TTakenShape &shape) {
        for (const TTakenElement &element : shape.Elements) {
            visit(element);
            if (element.Of)
                walk(*element.Of);
        }
    };
    for (const QString &request : DefinedRequests())
        walk(*TakenBy(request));
}

// Every name the table gives, by its name in lower case.
const QHash<QString, QString> &TableNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> all;
        ForEachTaken([&all](const TTakenElement &element) { all.insert(element.Name.toLower(), element.Name); });
        return all;
    }();
    return names;
}

// The references the table declares, by name: the kinds each may name.
const QHash<QString, QStringList> &ReferenceKinds()
{
    static const QHash<QString, QStringList> kinds = [] {
        QHash<QString, QStringList> all;
        ForEachTaken([&all](const TTakenElement &element) {
            if (!element.Names.isEmpty())
                all.insert(element.Name, element.Names);
        });
        return all;
    }();
    return kinds;
}

bool KindFits(const QString &kind, const QStringList &kinds)
{
    for (const QString &k : kinds)
        if (kind == k || (k == QStringLiteral("Item") && kind.startsWith(QStringLiteral("Item"))))
            return true;
    return false;
}

void CheckKept(const TXmlNode &node, const TBooks &books, const QString &where)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &child = *node.Child(i);
        const QString name = child.Name();
        const QString tableName = TableNames().value(name.toLower());
        if (!tableName.isEmpty() && tableName != name)
            Finding(QStringLiteral("%1 keeps \"%2\", which is no %3").arg(where, name, tableName));
        if (name.endsWith(QStringLiteral("LineAdd"), Qt::CaseInsensitive) ||
            name.endsWith(QStringLiteral("LineMod"), Qt::CaseInsensitive) ||
            name.startsWith(QStringLiteral("AppliedToTxnAdd"), Qt::CaseInsensitive) ||
            name.startsWith(QStringLiteral("AppliedToTxnMod"), Qt::CaseInsensitive) ||
            name.compare(QStringLiteral("LinkToTxnID"), Qt::CaseInsensitive) == 0)
            Finding(QStringLiteral("%1 keeps the request's \"%2\" as it was written").arg(where, name));
        const auto kinds = ReferenceKinds().constFind(name);
        if (kinds != ReferenceKinds().cend()) {
            const QString id = child.ChildText(QStringLiteral("ListID"));
            const qsizetype at = books.EntryAt.value(id.toCaseFolded(), -1);
            if (at < 0)
                Finding(QStringLiteral("%1: %2 names no entry (%3)").arg(where, name, id));
            const TEntry *entry = &books.Entries[at];
            if (!KindFits(entry->Kind, *kinds))
                Finding(QStringLiteral("%1: %2 names the %3 \"%4\"").arg(where, name, entry->Kind, entry->Name));
        } else if (child.ChildCount() > 0) {
            CheckKept(child, books, where + u'/' + name);
        }
    }
}

void CheckBooks(const TBooks &books)
{
    QHash<QString, const TXmlNode *> byId;
    for (const auto &ret : books.Rets)
        byId.insert(ret->ChildText(QStringLiteral("TxnID")).toUpper(), ret.get());
    QHash<QString, qint64> open;     // by customer ListID
    QHash<QString, qint64> paidOn;   // by invoice TxnID: what payments apply to it
    QSet<QString> lineIds;
    QHash<QString, QString> customerNames;
    for (const auto &customer : books.Customers)
        customerNames.insert(customer->ChildText(QStringLiteral("ListID")).toUpper(),
                             customer->ChildText(QStringLiteral("FullName")));
    for (const auto &ret : books.Rets) {
        const QString kind = ret->Name().chopped(3);
        const QString id = ret->ChildText(QStringLiteral("TxnID"));
        const QString where = kind + u' ' + id;
        CheckKept(*ret, books, where);
        const TXmlNode *customerRef = ret->FirstChild(QStringLiteral("CustomerRef"));
        const QString customer = customerRef ? customerRef->ChildText(QStringLiteral("ListID")).toUpper() : QString();
        if (!customerNames.contains(customer))
            Finding(QStringLiteral("%1 belongs to no customer (\"%2\")").arg(where, customer));
        for (int i = 0; i < ret->ChildCount(); ++i) {
            const TXmlNode *line = ret->Child(i);
            if (line->Name() != kind + QStringLiteral("LineRet"))
                continue;
            const QString lineId = line->ChildText(QStringLiteral("TxnLineID")).toUpper();
            if (lineIds.contains(lineId))
                Finding(QStringLiteral("%1 holds the line id %2 given to another line").arg(where, lineId));
            lineIds.insert(lineId);
        }
        // A link joins an invoice and a sales order or estimate, never two
        // invoices; what a change or deletion did to the other end later is
        // no matter of the books.
        for (int i = 0; i < ret->ChildCount(); ++i) {
            const TXmlNode *link = ret->Child(i);
            if (link->Name() != QStringLiteral("LinkedTxn"))
                continue;
            const QString type = link->ChildText(QStringLiteral("TxnType"));
            const bool order = type == QStringLiteral("SalesOrder") || type == QStringLiteral("Estimate");
            const bool fits = kind == QStringLiteral("Invoice") ? order || type == QStringLiteral("ReceivePayment")
                                                               : type == QStringLiteral("Invoice");
            if (!fits)
                Finding(QStringLiteral("%1 links the %2 %3").arg(where, type, link->ChildText(QStringLiteral("TxnID"))));
        }
        if (kind == QStringLiteral("Invoice")) {
            const qint64 total = Cents(ret->ChildText(QStringLiteral("TotalAmount")));
            const qint64 applied = Cents(ret->ChildText(QStringLiteral("AppliedAmount")));
            const qint64 remaining = Cents(ret->ChildText(QStringLiteral("BalanceRemaining")));
            if (remaining != total + applied || remaining < 0 || applied > 0)
                Finding(QStringLiteral("%1 comes to %2, paid %3, and has %4 open").arg(where).arg(total).arg(applied).arg(remaining));
            open[customer] += remaining;
        } else if (kind == QStringLiteral("ReceivePayment")) {
            const qint64 total = Cents(ret->ChildText(QStringLiteral("TotalAmount")));
            qint64 applied = 0;
            for (int i = 0; i < ret->ChildCount(); ++i) {
                const TXmlNode *application = ret->Child(i);
                if (application->Name() != QStringLiteral("AppliedToTxnRet"))
                    continue;
                const qint64 amount = Cents(application->ChildText(QStringLiteral("Amount")));
                const QString invoiceId = application->ChildText(QStringLiteral("TxnID")).toUpper();
                const TXmlNode *invoice = byId.value(invoiceId);
                if (!invoice || invoice->Name() != QStringLiteral("InvoiceRet"))
                    Finding(QStringLiteral("%1 pays %2, which is no invoice of the file").arg(where, invoiceId));
                const TXmlNode *payer = invoice->FirstChild(QStringLiteral("CustomerRef"));
                if (!payer || payer->ChildText(QStringLiteral("ListID")).toUpper() != customer)
                    Finding(QStringLiteral("%1 pays the invoice %2 of another customer").arg(where, invoiceId));
                if (amount < 0)
                    Finding(QStringLiteral("%1 applies %2 to %3").arg(where).arg(amount).arg(invoiceId));
                applied += amount;
                paidOn[invoiceId] += amount;
            }
            if (total < 0 || applied > total)
                Finding(QStringLiteral("%1 of %2 applies %3").arg(where).arg(total).arg(applied));
            open[customer] -= total - applied;
        }
    }
    // The demo company's invoices were paid by payments it does not hold:
    // what one counts as paid beyond its payments stays as it was.
    static QHash<QString, qint64> paidElsewhere;
    static bool first = true;
    for (const auto &ret : books.Rets) {
        if (ret->Name() != QStringLiteral("InvoiceRet"))
            continue;
        const QString id = ret->ChildText(QStringLiteral("TxnID")).toUpper();
        const qint64 elsewhere = -Cents(ret->ChildText(QStringLiteral("AppliedAmount"))) - paidOn.value(id);
        if (first)
            paidElsewhere.insert(id, elsewhere);
        else if (elsewhere != paidElsewhere.value(id))
            Finding(QStringLiteral("Invoice %1 counts %2 as paid, and payments apply %3 to it")
                        .arg(id, ret->ChildText(QStringLiteral("AppliedAmount")))
                        .arg(paidOn.value(id)));
    }
    first = false;
    // The tree of customers and jobs, by their parent references.
    QHash<QString, const TXmlNode *> customers; // by ListID
    QMultiHash<QString, QString> jobs;          // parent ListID: its jobs' ListIDs
    for (const auto &customer : books.Customers) {
        const QString id = customer->ChildText(QStringLiteral("ListID")).toUpper();
        customers.insert(id, customer.get());
        const TXmlNode *parent = customer->FirstChild(QStringLiteral("ParentRef"));
        if (parent)
            jobs.insert(parent->ChildText(QStringLiteral("ListID")).toUpper(), id);
        const qint64 balance = Cents(customer->ChildText(QStringLiteral("Balance")));
        const qint64 expected = books.Openings.value(id) + open.value(id);
        if (balance != expected)
            Finding(QStringLiteral("%1 has a balance of %2; its opening balance and open amounts come to %3")
                        .arg(customer->ChildText(QStringLiteral("FullName")))
                        .arg(balance)
                        .arg(expected));
    }
    for (const auto &customer : books.Customers) {
        const QString name = customer->ChildText(QStringLiteral("Name"));
        const QString fullName = customer->ChildText(QStringLiteral("FullName"));
        if (name.contains(u':'))
            Finding(QStringLiteral("the customer \"%1\" has a colon in its name").arg(fullName));
        const TXmlNode *parentRef = customer->FirstChild(QStringLiteral("ParentRef"));
        QString expected = name;
        if (parentRef) {
            const TXmlNode *parent = customers.value(parentRef->ChildText(QStringLiteral("ListID")).toUpper());
            if (!parent)
                Finding(QStringLiteral("the parent of \"%1\" is no customer of the file").arg(fullName));
            expected = parent->ChildText(QStringLiteral("FullName")) + u':' + name;
        }
        if (fullName != expected)
            Finding(QStringLiteral("the customer \"%1\" has the full name \"%2\"").arg(expected, fullName));
        // Its total: its balance and its jobs', each met once.
        qint64 total = 0;
        QSet<QString> met;
        QStringList next{customer->ChildText(QStringLiteral("ListID")).toUpper()};
        while (!next.isEmpty()) {
            const QString id = next.takeLast();
            if (met.contains(id))
                Finding(QStringLiteral("\"%1\" is below itself").arg(fullName));
            met.insert(id);
            total += Cents(customers.value(id)->ChildText(QStringLiteral("Balance")));
            next << jobs.values(id);
        }
        if (Cents(customer->ChildText(QStringLiteral("TotalBalance"))) != total)
            Finding(QStringLiteral("%1 has a total balance of %2; it and its jobs come to %3")
                        .arg(fullName, customer->ChildText(QStringLiteral("TotalBalance")))
                        .arg(total));
    }
    // A link names a transaction of the file, which links back.
    for (const auto &ret : books.Rets) {
        const QString id = ret->ChildText(QStringLiteral("TxnID")).toUpper();
        for (int i = 0; i < ret->ChildCount(); ++i) {
            const TXmlNode *link = ret->Child(i);
            if (link->Name() != QStringLiteral("LinkedTxn"))
                continue;
            const QString other = link->ChildText(QStringLiteral("TxnID")).toUpper();
            const TXmlNode *linked = byId.value(other);
            if (!linked)
                Finding(QStringLiteral("%1 %2 links %3, which the file no longer holds").arg(ret->Name(), id, other));
            bool back = false;
            for (int j = 0; j < linked->ChildCount(); ++j)
                back = back || (linked->Child(j)->Name() == QStringLiteral("LinkedTxn") &&
                                linked->Child(j)->ChildText(QStringLiteral("TxnID")).toUpper() == id);
            if (!back)
                Finding(QStringLiteral("%1 %2 links %3, which does not link it").arg(ret->Name(), id, other));
        }
    }
}

// A new invoice linked to a transaction links a sales order of its own
// customer, as the file held it before.
// Each taken link is made: none is dropped without a word.
void CheckNewLinks(const TXmlNode &answers, const QStringList &requests, const TBooks &before)
{
    for (int i = 0; i < answers.ChildCount(); ++i) {
        const TXmlNode *ret = answers.Child(i)->FirstChild(QStringLiteral("InvoiceRet"));
        if (answers.Child(i)->Name() != QStringLiteral("InvoiceAddRs") || !ret)
            continue;
        int asked = 0, made = 0;
        const auto request = ParseXmlTree(requests.value(i));
        const TXmlNode *add = request->FirstChild(QStringLiteral("InvoiceAdd"));
        for (int j = 0; add && j < add->ChildCount(); ++j)
            asked += add->Child(j)->Name().compare(QStringLiteral("LinkToTxnID"), Qt::CaseInsensitive) == 0;
        for (int j = 0; j < ret->ChildCount(); ++j)
            made += ret->Child(j)->Name() == QStringLiteral("LinkedTxn");
        if (asked != made)
            Finding(QStringLiteral("a new invoice asked for %1 links was given %2").arg(asked).arg(made));
        const TXmlNode *customer = ret->FirstChild(QStringLiteral("CustomerRef"));
        for (int j = 0; j < ret->ChildCount(); ++j) {
            const TXmlNode *link = ret->Child(j);
            if (link->Name() != QStringLiteral("LinkedTxn"))
                continue;
            const QString id = link->ChildText(QStringLiteral("TxnID"));
            const auto order = std::find_if(before.Txns.cbegin(), before.Txns.cend(),
                                            [&](const TTxn &txn) { return txn.Id.compare(id, Qt::CaseInsensitive) == 0; });
            if (order == before.Txns.cend() || order->Kind != QStringLiteral("SalesOrder") || !customer ||
                order->Customer.compare(customer->ChildText(QStringLiteral("ListID")), Qt::CaseInsensitive) != 0)
                Finding(QStringLiteral("a new invoice of %1 links %2, which was no sales order of its customer")
                            .arg(customer ? customer->ChildText(QStringLiteral("FullName")) : QString(), id));
        }
    }
}

// ---- writing requests from the table ----

const QStringList Amounts{QStringLiteral("10.00"), QStringLiteral("150.00"), QStringLiteral("50"),
                          QStringLiteral("0"),     QStringLiteral("0.01"),   QStringLiteral("-5.00"),
                          QStringLiteral("1.005"), QStringLiteral("1e3"),    QStringLiteral("9999999999.99"),
                          QStringLiteral(" 7 "),   QStringLiteral(".5"),     QStringLiteral("")};

class TWriter {
public:
    TWriter(TChoices &choices, const TBooks &books) : m_choices(choices), m_books(books) {}

    QString Request()
    {
        const QStringList requests = DefinedRequests();
        const QString name = requests[m_choices.Pick(requests.size())];
        const TTakenShape &shape = *TakenBy(name);
        const QString aggregate = shape.Elements.front().Name;
        m_kind = aggregate;
        m_kind.chop(3); // "Add", "Mod"
        m_mod = aggregate.endsWith(QStringLiteral("Mod"));
        m_txn = nullptr;
        if (name == QStringLiteral("TxnDelRq")) {
            const TTxn *txn = AnyTxn();
            const QString kind = m_choices.Mostly(7) && txn ? txn->Kind : QStringLiteral("Invoice");
            return Wrapped(name, Element(QStringLiteral("TxnDelType"), kind) +
                                     Element(QStringLiteral("TxnID"), txn ? txn->Id : QStringLiteral("1-1")));
        }
        if (m_mod && m_kind != QStringLiteral("Customer")) {
            QList<const TTxn *> ofKind;
            for (const TTxn &txn : m_books.Txns)
                if (txn.Kind == m_kind)
                    ofKind << &txn;
            m_txn = ofKind.isEmpty() ? nullptr : ofKind[m_choices.Pick(ofKind.size())];
        }
        if (m_mod && m_kind == QStringLiteral("Customer"))
            m_entry = Entry(QStringList{QStringLiteral("Customer")});
        return Wrapped(name, Element(aggregate, Elements(*shape.Elements.front().Of, 0)));
    }

private:
    QString Wrapped(const QString &name, const QString &inner) { return Element(name, inner); }

    // A name, now and then in another case.
    QString Named(const QString &name)
    {
        if (!m_choices.Sometimes(1) || !m_choices.Sometimes(2))
            return name;
        QString changed = name;
        const int at = m_choices.Pick(name.size());
        changed[at] = changed[at].isUpper() ? changed[at].toLower() : changed[at].toUpper();
        return m_choices.Sometimes(4) ? changed : name.toLower();
    }
    QString Element(const QString &name, const QString &inner) const
    {
        return QStringLiteral("<%1>%2</%1>").arg(name, inner);
    }

    QString Elements(const TTakenShape &shape, int depth)
    {
        QString out;
        for (const TTakenElement &element : shape.Elements) {
            const bool key = depth == 0 && (element.Name == QStringLiteral("TxnID") ||
                                            element.Name == QStringLiteral("ListID") ||
                                            element.Name == QStringLiteral("EditSequence") ||
                                            element.Name == QStringLiteral("CustomerRef"));
            int count = key ? (m_choices.Mostly(7) ? 1 : 0) : (m_choices.Sometimes(2) ? 1 : 0);
            if (element.Many && count > 0)
                count += m_choices.Pick(3);
            else if (count > 0 && m_choices.Sometimes(1) && m_choices.Sometimes(1))
                ++count; // once more than it may be
            for (int i = 0; i < count; ++i)
                out += Written(element, depth);
        }
        return out;
    }

    QString Written(const TTakenElement &element, int depth)
    {
        const QString name = Named(element.Name);
        if (!element.Names.isEmpty())
            return Element(name, Reference(element.Names));
        if (element.Of) {
            if (element.Name.endsWith(QStringLiteral("LineMod")) || element.Name.endsWith(QStringLiteral("LineAdd"))) {
                QString line = Elements(*element.Of, depth + 1);
                if (element.Name.endsWith(QStringLiteral("LineMod")) && m_choices.Mostly(6))
                    line = Element(QStringLiteral("TxnLineID"), LineId()) + line;
                return Element(name, line);
            }
            if (element.Name.startsWith(QStringLiteral("AppliedToTxn")))
                return Element(name, Element(QStringLiteral("TxnID"), TxnIdOf(QStringLiteral("Invoice"))) +
                                         Element(QStringLiteral("PaymentAmount"), AmountText()));
            return Element(name, Elements(*element.Of, depth + 1));
        }
        return Element(name, Value(element, depth).toHtmlEscaped());
    }

    QString Value(const TTakenElement &element, int depth)
    {
        if (element.Amount)
            return AmountText();
        const QString &n = element.Name;
        if (depth == 0 && n == QStringLiteral("TxnID"))
            return m_txn && m_choices.Mostly(7) ? m_txn->Id : AnyTxn() ? AnyTxn()->Id : QString();
        if (depth == 0 && n == QStringLiteral("ListID"))
            return m_entry ? m_entry->Id : QString();
        if (n == QStringLiteral("EditSequence")) {
            if (m_txn && m_choices.Mostly(7))
                return m_txn->EditSequence;
            return m_entry ? Sequence(m_entry->Id) : QStringLiteral("1");
        }
        if (n == QStringLiteral("TxnLineID"))
            return LineId();
        if (n == QStringLiteral("LinkToTxnID")) {
            static const QStringList linked{QStringLiteral("SalesOrder"), QStringLiteral("Estimate"),
                                            QStringLiteral("Invoice")};
            return TxnIdOf(linked[m_choices.Pick(linked.size())]);
        }
        if (n == QStringLiteral("TxnID"))
            return TxnIdOf(QStringLiteral("Invoice"));
        if (n.startsWith(QStringLiteral("Is")))
            return m_choices.Sometimes(4) ? QStringLiteral("true") : QStringLiteral("false");
        if (n.endsWith(QStringLiteral("Date")))
            return QStringLiteral("2011-04-01");
        if (n == QStringLiteral("Name"))
            return m_choices.Sometimes(4) ? QStringLiteral("Fuzz %1").arg(m_choices.Byte())
                                          : Entry({QStringLiteral("Customer")}) ? Entry({QStringLiteral("Customer")})->Name
                                                                                : QString();
        if (n == QStringLiteral("TxnDelType"))
            return m_kind;
        return QStringLiteral("x");
    }

    QString AmountText() { return Amounts[m_choices.Pick(Amounts.size())]; }

    QString Sequence(const QString &listId)
    {
        for (const QStringList &row : Rows("SELECT list_id, edit_seq FROM lists"))
            if (row[0] == listId)
                return row[1];
        return QStringLiteral("1");
    }

    // A ListID and FullName: mostly of one entry of a fitting kind; now and
    // then of any entry, of two entries, in another case, or of none.
    QString Reference(const QStringList &kinds)
    {
        const TEntry *entry = m_choices.Mostly(6) ? Entry(kinds) : Entry({});
        const TEntry *other = m_choices.Sometimes(1) ? Entry({}) : entry;
        QString id = entry ? entry->Id : QStringLiteral("DEADBEEF-1262304000");
        QString name = other ? other->Name : QString();
        if (m_choices.Sometimes(1))
            name = name.toUpper();
        switch (m_choices.Pick(4)) {
        case 0: return Element(QStringLiteral("ListID"), id);
        case 1: return Element(QStringLiteral("FullName"), name.toHtmlEscaped());
        case 2: return Element(QStringLiteral("ListID"), id) + Element(QStringLiteral("FullName"), name.toHtmlEscaped());
        default: return m_choices.Sometimes(4) ? Element(QStringLiteral("ListID"), QStringLiteral("DEADBEEF-1262304000"))
                                               : QString();
        }
    }

    const TEntry *Entry(const QStringList &kinds)
    {
        QList<const TEntry *> fitting;
        for (const TEntry &entry : m_books.Entries)
            if (kinds.isEmpty() || KindFits(entry.Kind, kinds))
                fitting << &entry;
        return fitting.isEmpty() ? nullptr : fitting[m_choices.Pick(fitting.size())];
    }
    const TTxn *AnyTxn()
    {
        return m_books.Txns.isEmpty() ? nullptr : &m_books.Txns[m_choices.Pick(m_books.Txns.size())];
    }
    // Mostly a transaction of that kind of the customer at hand.
    QString TxnIdOf(const QString &kind)
    {
        QList<const TTxn *> fitting;
        const QString customer = m_txn ? m_txn->Customer : QString();
        for (const TTxn &txn : m_books.Txns)
            if (txn.Kind == kind && (customer.isEmpty() || txn.Customer == customer || m_choices.Sometimes(1)))
                fitting << &txn;
        if (fitting.isEmpty() || !m_choices.Mostly(7))
            return AnyTxn() ? AnyTxn()->Id : QString();
        return fitting[m_choices.Pick(fitting.size())]->Id;
    }
    // -1, one of the transaction's own lines, or another's.
    QString LineId()
    {
        switch (m_choices.Pick(4)) {
        case 0: return QStringLiteral("-1");
        case 1:
        case 2:
            if (m_txn && !m_txn->Lines.isEmpty())
                return m_txn->Lines[m_choices.Pick(m_txn->Lines.size())];
            return QStringLiteral("-1");
        default: {
            const TTxn *txn = AnyTxn();
            return txn && !txn->Lines.isEmpty() ? txn->Lines[m_choices.Pick(txn->Lines.size())] : QStringLiteral("-1");
        }
        }
    }

    TChoices &m_choices;
    const TBooks &m_books;
    QString m_kind;
    bool m_mod = false;
    const TTxn *m_txn = nullptr;
    const TEntry *m_entry = nullptr;
};

bool Setup()
{
    // The demo company is written once to a file and kept in memory; each
    // input gets a copy of it.
    static QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const QString seeded = folder.filePath(QStringLiteral("demo.qbw"));
    TQBStandIn::SeedDemoCompany(seeded);
    TQBStandIn::SetAllowEveryApplication(seeded, true);
    sqlite3 *file = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(seeded).constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2("file:fuzz-qbstandin-demo?mode=memory&cache=shared", &g_pristine, flags, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(g_file.toUtf8().constData(), &g_books, flags, nullptr) != SQLITE_OK)
        return false;
    sqlite3_backup *copy = sqlite3_backup_init(g_pristine, "main", file, "main");
    const bool copied = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    sqlite3_backup_finish(copy);
    sqlite3_close(file);
    return copied;
}

// The books of the file as it stands, read and checked, or taken from a file
// of the same rows checked before.
std::shared_ptr<const TBooks> CheckedBooks(const TContents &contents)
{
    static TNewest<TBooks> checked;
    std::shared_ptr<const TBooks> &books = checked.Slot(contents.Key);
    if (!books) {
        auto read = std::make_shared<TBooks>(ReadBooks(contents));
        CheckBooks(*read);
        books = std::move(read);
    }
    return books;
}

// What the input's sets did with message set ids, as the stand-in must
// remember it.
struct TMessageSetIds {
    QSet<QString> Ran;      // a set ran under it
    QSet<QString> GivenUp;  // asked about before any set ran under it
};

// A set under a message set id, or an ask for one: the few ids meet again.
QString MessageSetAttributes(TChoices &choices, bool *ask, QString *id)
{
    *ask = false;
    id->clear();
    if (!choices.Sometimes(3))
        return QString();
    *id = QStringLiteral("set-%1").arg(choices.Pick(4));
    *ask = choices.Sometimes(2);
    return QStringLiteral(" %1=\"%2\"").arg(*ask ? QStringLiteral("oldMessageSetID") : QStringLiteral("newMessageSetID"),
                                             *id);
}

// Whether one of the answers is a change made: a request other than a query
// answered with status 0.
bool ChangedAnything(const TXmlNode &answers)
{
    for (int i = 0; i < answers.ChildCount(); ++i) {
        const TXmlNode *answer = answers.Child(i);
        if (!answer->Name().endsWith(QStringLiteral("QueryRs")) &&
            answer->Attribute(QStringLiteral("statusCode")) == QStringLiteral("0"))
            return true;
    }
    return false;
}

} // namespace

// Where each allocation was made is left out of a report unless asked for
// (ASAN_OPTIONS=malloc_context_size=30): recording it for each of the many
// small strings and trees took a good part of the time. Freed memory waits
// for 32 MB of later frees before it is used again: the default, 256 MB,
// cost a fifth of the speed in recycling and held twice the memory.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=0:quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = Setup();
    if (!ready)
        Finding(QStringLiteral("the demo company cannot be held in memory"));
    sqlite3_backup *copy = sqlite3_backup_init(g_books, "main", g_pristine, "main");
    if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
        Finding(QStringLiteral("the demo company cannot be copied"));
    sqlite3_backup_finish(copy);
    TChoices choices(data, size);
    // The demo company's books are read and checked once.
    static const TContents demoContents = [] {
        TContents read;
        ReadContents(read);
        return read;
    }();
    static const std::shared_ptr<const TBooks> demo = CheckedBooks(demoContents);
    std::shared_ptr<const TBooks> books = demo;
    static TContents contents, before;
    contents = demoContents;
    TMessageSetIds ids;
    for (int set = 0; set < 4 && choices.More(); ++set) {
        bool ask = false;
        QString id;
        const QString attributes = MessageSetAttributes(choices, &ask, &id);
        QStringList requests;
        const int count = ask ? 0 : 1 + choices.Pick(3);
        for (int i = 0; i < count; ++i) {
            TWriter writer(choices, *books);
            requests << writer.Request();
        }
        g_set = attributes + u' ' + requests.join(QString());
        g_answered.clear();
        std::swap(before, contents);
        const auto answers = SendSet(requests.join(QString()), choices.Sometimes(2), attributes);
        g_answered = g_reply;
        ReadContents(contents);
        const QString status = answers->Attribute(QStringLiteral("messageSetStatusCode"));
        const bool known = ids.Ran.contains(id) || ids.GivenUp.contains(id);
        // Nothing runs twice under one id, nor after it was given up, nor
        // for an ask; nothing refused is kept.
        if ((ask || known || !ChangedAnything(*answers)) && contents.All != before.All)
            Finding(QStringLiteral("the file changed, though %1")
                        .arg(ask     ? QStringLiteral("the set only asked what became of another")
                             : known ? QStringLiteral("its id was known")
                                     : QStringLiteral("every change it asked for was refused")));
        if (ask) {
            const QString expected = ids.Ran.contains(id) ? QStringLiteral("0 or 9005") : QStringLiteral("9002");
            if (!expected.split(QStringLiteral(" or ")).contains(status))
                Finding(QStringLiteral("the ask for %1 was answered %2, not %3").arg(id, status, expected));
            if (!ids.Ran.contains(id))
                ids.GivenUp.insert(id);
        } else if (!id.isEmpty()) {
            if (ids.GivenUp.contains(id) && status != QStringLiteral("9002"))
                Finding(QStringLiteral("the set %1, given up, was answered %2").arg(id, status));
            if (!known)
                ids.Ran.insert(id);
        }
        if (!ask && !known)
            CheckNewLinks(*answers, requests, *books);
        // Books that did not change were read and checked already.
        if (contents.All != before.All)
            books = CheckedBooks(contents);
    }
    return 0;
}
