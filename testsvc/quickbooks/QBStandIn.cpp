/*
 * Answers qbXML requests as QuickBooks would out of an SQLite file that plays the company file.
 * Serve takes a connection, begins one write transaction and passes the request to ServeFile,
 * which logs it, decides on refusals and runs its elements in turn through TEngine. The engine
 * reads an element against its definition, picks a handler by name, and keeps objects as columns
 * beside an XML body whose totals it works out after a change. Triggers made by
 * TDatabase::MakeCurrent fill the derived columns, so it has to precede writes. The open company's
 * name and idle connections are process-wide, under mutexes.
 */
#include "QBStandIn.h"

#include "AtomicFile.h"
#include "BlockingCall.h"
#include "Exception.h"
#include "QBAmounts.h"
#include "QBLineAmounts.h"
#include "QBMessageSets.h"
#include "QBRequestReading.h"
#include "QBStatus.h"
#include "QBWrittenBody.h"
#include "XmlTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringEncoder>
#include <QUtf8StringView>
#include <QVersionNumber>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korv::testsvc {

// WriteDemoCompany runs both texts inside one transaction, the schema first, because the rows go
// into the tables it creates.
extern const char *QBStandInSchemaSql;
extern const char *QBDemoCompanySql;

namespace {

using TRets = std::vector<std::unique_ptr<TXmlNode>>;

// How long a request waits for another host (korv, the connector, "send")
// to finish with the company file before it is refused.
constexpr int CompanyFileLockWaitMs = 5000;

// QuickBooks keeps a line's quantity and rate to five decimals, and works
// out its amount from them exactly, rounded once to cents.
constexpr int FactorDecimals = 5;
// Two factors of five decimals multiply to units of 10^-10, and this divisor brings them to cents.
// A quantity of 2.5 at a rate of 1.25 is 250000 * 125000 = 31,250,000,000; divided by 100,000,000
// that is 312.5, which MulRound makes 313 cents.
constexpr qint64 FactorUnitsPerCent = 100'000'000; // 10^5 * 10^5 / 10^2

// A line's quantity or rate to the five decimals QuickBooks keeps, in the
// range of any amount.
qint64 LineFactor(const TXmlNode &line, const QString &field)
{
    const QString text = line.ChildText(field);
    // An absent or blank field counts as zero, so a line that gives neither an amount nor a
    // quantity and rate comes to 0.00 in ComputeTotals instead of being refused.
    if (text.trimmed().isEmpty())
        return 0;
    // Called for its check of the text, under the field's name for the error. The value itself
    // comes from ScaledDecimal below, because hundredths would lose the last three of the five
    // decimals: "1.23456" has to come back as 123456.
    CheckedHundredths(field, text);
    return ScaledDecimal(text, FactorDecimals).value_or(0);
}

// A decimal below zero by its text: "-0.001" is negative although it
// rounds to no cents.
bool IsNegative(const QString &text)
{
    const QString t = text.trimmed();
    // The minus sign counts only with a nonzero digit somewhere behind it, so "-0" and "-0.00"
    // pass as zero and are not refused as negative amounts.
    return t.startsWith(u'-') && std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

// A payment brings money in: its total is not negative, and what it applies
// to invoices is in all no more than that total (the stand-in keeps no
// credits a payment could use besides). The total is kept in cents.
void CheckPaymentCovers(TXmlNode &payment)
{
    // Expects the payment as it will be stored, with its applications already turned into
    // AppliedToTxnRet. A change that names no invoices still has the old ones here, so lowering
    // the total below what they take is refused as well.
    const QString totalText = payment.ChildText(QStringLiteral("TotalAmount"));
    const qint64 total = Hundredths(totalText);
    if (IsNegative(totalText))
        throw EStatus{StatusInvalidValue, QStringLiteral("The \"TotalAmount\" field has an invalid value \"%1\": a "
                                                         "payment cannot be negative.").arg(Shown(totalText.trimmed()))};
    // The text is replaced in the element that is there, which keeps its place in the body. A
    // payment without a TotalAmount gets none added and counts as 0, so that it can apply nothing
    // to an invoice.
    if (TXmlNode *given = payment.FirstChild(QStringLiteral("TotalAmount")))
        given->SetText(Decimal(total));
    // Summed in 128 bits: many applications, each within range, cannot overflow the sum before it
    // is compared with the total.
    __int128 applied = 0;
    for (int i = 0; i < payment.ChildCount(); ++i)
        if (payment.Child(i)->Name() == QStringLiteral("AppliedToTxnRet"))
            applied += Hundredths(payment.Child(i)->ChildText(QStringLiteral("Amount")));
    if (applied > total)
        throw EStatus{StatusInvalidValue,
                      QStringLiteral("The payment applies %1 in all to invoices, more than its total amount of %2.")
                          .arg(Decimal(CheckedResult(QStringLiteral("PaymentAmount"), applied)), Decimal(total))};
}

// Money paid stays with the customer who paid it: an invoice with payments
// applied, or a payment applied to invoices, keeps its customer.
void CheckCustomerKept(const TXmlNode &request, const QStringList &clearedRefs, const TXmlNode &stored,
                       const QString &kind)
{
    // `request` must have been through ResolveRefs, and `stored` must still be the body as it was
    // before the change; otherwise the old and new customer cannot be told apart.
    const TXmlNode *given = request.FirstChild(QStringLiteral("CustomerRef"));
    const TXmlNode *held = stored.FirstChild(QStringLiteral("CustomerRef"));
    // There is nothing to guard when the transaction has no customer or the change leaves it
    // alone. ResolveRefs takes an empty CustomerRef out of the request, so an attempt to clear the
    // customer shows in clearedRefs and not in `given`.
    if (!held || (!given && !clearedRefs.contains(QStringLiteral("CustomerRef"))))
        return;
    // ResolveRefs has put the entry's ListID into the reference even where the request gave just a
    // FullName, so comparing ListIDs covers both ways of naming the customer. Naming the same
    // customer again is no change.
    if (given && given->ChildText(QStringLiteral("ListID")).compare(held->ChildText(QStringLiteral("ListID")),
                                                                    Qt::CaseInsensitive) == 0)
        return;
    const QString customer = held->ChildText(QStringLiteral("FullName"));
    // AppliedAmount is kept as a negative number: 50.00 paid is stored as -50.00. The message
    // therefore turns the sign round to show what was paid.
    const qint64 paid = Hundredths(stored.ChildText(QStringLiteral("AppliedAmount")));
    if (kind == QStringLiteral("Invoice") && paid != 0)
        throw EStatus{StatusModifyRefused,
                      QStringLiteral("The customer of invoice \"%1\" cannot be changed: payments of %2 by \"%3\" are "
                                     "applied to it.")
                          .arg(stored.ChildText(QStringLiteral("RefNumber")), Decimal(-paid), customer)};
    // For a payment the presence of an application decides, whatever its amount. A payment that
    // applies to no invoice may go to another customer.
    if (kind == QStringLiteral("ReceivePayment") && stored.FirstChild(QStringLiteral("AppliedToTxnRet")))
        throw EStatus{StatusModifyRefused, QStringLiteral("The customer of a payment applied to invoices cannot be "
                                                          "changed: the payment is applied to invoices of \"%1\".")
                                               .arg(customer)};
}

// The elements that apply a payment to invoices: in an add, and in a change
// (where those given replace what the payment applied before).
bool IsApplication(const QString &name)
{
    return name == QStringLiteral("AppliedToTxnAdd") || name == QStringLiteral("AppliedToTxnMod");
}

// a * b / divisor, rounded half away from zero; the product is exact.
__int128 MulRound(qint64 a, qint64 b, qint64 divisor)
{
    // Integer division cuts towards zero, so half the divisor is first added on the product's own
    // side. With a divisor of 100, 250 becomes 300 / 100 = 3 and -250 becomes -300 / 100 = -3. The
    // divisor has to be positive.
    const __int128 product = __int128(a) * b;
    return (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
}

// ---- the company file ----

// The file format the stand-in writes: PRAGMA user_version. Format 0 had
// only the tables of schema.sql; format 1 keeps what queries filter on in
// indexed columns beside each body (UpgradeStatements); format 2 keeps the
// answers of message sets; format 3 keeps their ids apart from the answers
// (TQBMessageSets); format 4 indexes the parent references and orders the
// ids given up; format 5 orders the ids of sets that ran; format 6 keeps a
// filter of the ids of sets that ran that it let go.
constexpr int CompanyFormat = 6;

// The columns of a transaction that are read from its body, kept current by
// the connection's triggers whoever writes the row (the engine, a test's SQL).
// open_amount: what the transaction adds to its customer's balance, an
// invoice its balance remaining, a payment minus what it left unapplied.
const char *const DerivedTxnColumns =
    "customer_name = qb_text(body, 'CustomerRef', 'FullName'), "
    "is_paid = ifnull(lower(trim(qb_text(body, 'IsPaid'))) = 'true', 0), "
    "amount = ifnull(qb_text(body, 'TotalAmount'), ''), memo = ifnull(qb_text(body, 'Memo'), ''), "
    "ref_value = CASE WHEN length(ref_number) BETWEEN 1 AND 18 AND ref_number NOT GLOB '*[^0-9]*' "
    "THEN CAST(ref_number AS INTEGER) END, "
    "open_amount = qb_open_amount(kind, body)";

// From format 0 to 1: the derived columns, the indexes, and the customers'
// opening balances (so that every balance reads as it did before).
const char *const UpgradeStatements[] = {
    "ALTER TABLE txns ADD COLUMN customer_name TEXT",
    "ALTER TABLE txns ADD COLUMN is_paid INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE txns ADD COLUMN amount TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE txns ADD COLUMN memo TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE txns ADD COLUMN ref_value INTEGER",
    "ALTER TABLE txns ADD COLUMN open_amount INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE lists ADD COLUMN open_balance INTEGER NOT NULL DEFAULT 0",
    "UPDATE txns SET %DERIVED%",
    "CREATE INDEX lists_kind_name ON lists(kind, full_name COLLATE NOCASE)",
    "CREATE INDEX lists_name ON lists(full_name COLLATE NOCASE)",
    "CREATE INDEX txns_kind_date ON txns(kind, txn_date, ref_number)",
    // All that a TransactionQuery over dates answers: the bodies are not read.
    "CREATE INDEX txns_date ON txns(txn_date, ref_number, kind, txn_id, customer_id, customer_name, amount, memo)",
    "CREATE INDEX txns_customer ON txns(customer_id COLLATE NOCASE, open_amount)",
    "CREATE INDEX txns_customer_name ON txns(customer_name COLLATE NOCASE)",
    "CREATE INDEX txns_ref ON txns(ref_number COLLATE NOCASE)",
    "CREATE INDEX txns_kind_ref_value ON txns(kind, ref_value)",
    // After the indexes: each customer's sum is then a lookup, not a scan.
    "UPDATE lists SET open_balance = qb_cents(qb_text(body, 'Balance')) - (SELECT ifnull(sum(open_amount), 0) "
    "FROM txns WHERE customer_id = lists.list_id COLLATE NOCASE) WHERE kind = 'Customer'",
};

// Triggers of this connection only (TEMP): the file's schema names no
// function of the stand-in, so any SQLite reads it.
const char *const DerivedTxnTriggers[] = {
    "CREATE TEMP TRIGGER txns_derive_insert AFTER INSERT ON txns BEGIN "
    "UPDATE txns SET %DERIVED% WHERE rowid = NEW.rowid; END",
    "CREATE TEMP TRIGGER txns_derive_update AFTER UPDATE OF kind, ref_number, body ON txns BEGIN "
    "UPDATE txns SET %DERIVED% WHERE rowid = NEW.rowid; END",
};

// The SQL functions the derived columns are read with. One body is parsed
// once for the several columns read from it.
class TBodyFunctions {
public:
    // qb_text is registered for a body with one element name and for a body with a path of two.
    // SQLite keeps `self` as the functions' user data, so the object has to outlive the
    // connection.
    static void Register(sqlite3 *db, TBodyFunctions *self)
    {
        // The same arguments give the same result whether or not the body was still parsed from
        // the call before, so the functions may be declared deterministic, which lets SQLite reuse
        // a result within a statement.
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function(db, "qb_text", 2, flags, self, &Text, nullptr, nullptr);
        sqlite3_create_function(db, "qb_text", 3, flags, self, &Text, nullptr, nullptr);
        sqlite3_create_function(db, "qb_open_amount", 2, flags, self, &OpenAmount, nullptr, nullptr);
        sqlite3_create_function(db, "qb_cents", 1, flags, self, &Cents, nullptr, nullptr);
    }

private:
    static QString Arg(sqlite3_value *value)
    {
        // The text is asked for before its length: sqlite3_value_text may convert the value to
        // UTF-8, and sqlite3_value_bytes then counts the bytes of that form. SQL NULL gives a null
        // pointer and becomes a null string.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
    }
    // Holds the last body parsed together with its text, so the calls one UPDATE makes on the same
    // row parse it once. The node returned belongs to m_parsed and is valid until a call with
    // another text.
    const TXmlNode *Body(sqlite3_context *context, sqlite3_value *value)
    {
        const QString text = Arg(value);
        if (!m_parsed || text != m_text) {
            m_parsed.reset();
            try {
                // A body is a run of sibling elements without a root, which is not a document by
                // itself. The "b" element around it supplies the root here and wherever else a
                // body is parsed.
                m_parsed = ParseXmlTree(QStringLiteral("<b>") + text + QStringLiteral("</b>"));
            } catch (const Exception &e) {
                sqlite3_result_error(context, e.Message().toUtf8().constData(), -1);
                return nullptr;
            }
            m_text = text;
        }
        return m_parsed.get();
    }
    static void Text(sqlite3_context *context, int argc, sqlite3_value **argv)
    {
        auto *self = static_cast<TBodyFunctions *>(sqlite3_user_data(context));
        const TXmlNode *node = self->Body(context, argv[0]);
        // Goes one element deeper for each name given: qb_text(body, 'CustomerRef', 'FullName')
        // reads the name inside the reference. A step that finds nothing ends in SQL NULL, for
        // which the ifnull calls of DerivedTxnColumns put a default; customer_name stays NULL.
        for (int i = 1; node && i < argc; ++i)
            node = node->FirstChild(Arg(argv[i]));
        if (!node)
            return sqlite3_result_null(context);
        const QByteArray text = node->Text().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since `text` is gone when the
        // function returns.
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // An invoice of 100.00 with 30.00 applied adds 7000 cents, and the payment of 50.00 that paid
    // those 30.00 adds -5000 + 3000 = -2000. The customer owes their sum, 50.00. Kinds other than
    // these two add nothing.
    static void OpenAmount(sqlite3_context *context, int, sqlite3_value **argv)
    {
        auto *self = static_cast<TBodyFunctions *>(sqlite3_user_data(context));
        const QString kind = Arg(argv[0]);
        const TXmlNode *body = self->Body(context, argv[1]);
        if (!body)
            return;
        // The work goes in as a lambda so that Hundredths runs, and may throw, inside the try
        // block of Result.
        Result(context, [&] {
            qint64 open = 0;
            if (kind == QStringLiteral("Invoice")) {
                open = Hundredths(body->ChildText(QStringLiteral("BalanceRemaining")));
            } else if (kind == QStringLiteral("ReceivePayment")) {
                open = -Hundredths(body->ChildText(QStringLiteral("TotalAmount")));
                for (int i = 0; i < body->ChildCount(); ++i)
                    if (body->Child(i)->Name() == QStringLiteral("AppliedToTxnRet"))
                        open += Hundredths(body->Child(i)->ChildText(QStringLiteral("Amount")));
            }
            return open;
        });
    }
    static void Cents(sqlite3_context *context, int, sqlite3_value **argv)
    {
        Result(context, [&] { return Hundredths(Arg(argv[0])); });
    }
    // An amount the file cannot hold fails the statement; no exception
    // passes through SQLite.
    template <typename F>
    static void Result(sqlite3_context *context, F amount)
    {
        try {
            sqlite3_result_int64(context, amount());
        } catch (const Exception &e) {
            sqlite3_result_error(context, e.Message().toUtf8().constData(), -1);
        }
    }

    // m_text is set once parsing has succeeded and so tells which body m_parsed was read from.
    // After a failure m_parsed is empty, and the same text is parsed again on the next call.
    QString m_text;
    std::unique_ptr<TXmlNode> m_parsed;
};

// Decided by the text of the name alone. Such a name is handed to SQLite as a URI, skips the test
// that a file exists, and has no file times by which TIdleConnections could compare it.
bool IsInMemory(const QString &fileName)
{
    return fileName.startsWith(QStringLiteral("file:")) && fileName.contains(QStringLiteral("mode=memory"));
}

// One SQLite connection with its functions, triggers and prepared statements. It has no lock of
// its own, so one thread may use it at a time; TIdleConnections sees to that by handing it out to
// one request. It cannot be copied because it owns the handle.
class TDatabase {
public:
    explicit TDatabase(const QString &fileName, bool create = false)
    {
        // A company held in memory by the process that named it (a fuzz
        // target's, made fresh for each input) opens as a file would.
        const bool inMemory = IsInMemory(fileName);
        if (!create && !inMemory && !QFile::exists(fileName))
            throw Exception(QStringLiteral("The company file \"%1\" does not exist.").arg(fileName));
        // Without `create` SQLite is not allowed to make the file, so a company removed after the
        // test above fails to open instead of coming back as an empty database.
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | (inMemory ? SQLITE_OPEN_URI : 0);
        if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            // The message belongs to the handle and has to be copied before the close. SQLite may
            // hand back a handle even when opening fails, hence the close on this path.
            const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            throw Exception(QStringLiteral("Cannot open the company file \"%1\": %2").arg(fileName, reason));
        }
        // Applies to the statements of this connection that meet another's lock. BeginWrite
        // reports the same time in its message.
        sqlite3_busy_timeout(m_db, CompanyFileLockWaitMs);
        // A request whose caller no longer waits stops where it is and
        // leaves the file as it was.
        sqlite3_progress_handler(m_db, 100, [](void *) { return BlockingCall::Abandoned() ? 1 : 0; }, nullptr);
        m_fileName = fileName;
        // The functions come before MakeCurrent, whose upgrade statements and triggers call them.
        TBodyFunctions::Register(m_db, &m_functions);
        // A database being created has no tables yet, so there is nothing to upgrade.
        // WriteDemoCompany calls MakeCurrent itself after it has run the schema.
        if (!create) {
            try {
                MakeCurrent();
            } catch (...) {
                sqlite3_close(m_db);
                throw;
            }
        }
    }

    // Brings a file of an earlier format to the current one, and keeps the
    // derived columns current for this connection's writes.
    void MakeCurrent()
    {
        // This first read takes no write lock, so opening a current file does not wait for
        // writers. Upgrade reads the number again once the lock is held.
        if (Value(QStringLiteral("PRAGMA user_version")).toInt() < CompanyFormat) {
            BeginWrite();
            try {
                Upgrade();
                Exec(QStringLiteral("COMMIT"));
            } catch (...) {
                // Run through sqlite3_exec with its result dropped, because a rollback that failed
                // and threw would take the place of the exception that tells what went wrong.
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        // TEMP triggers live with the connection, so they are made on each opening, after the
        // upgrade has added the columns they fill. The update trigger watches kind, ref_number and
        // body, none of which the derived assignments set, so its own UPDATE does not set it off
        // again.
        for (const char *statement : DerivedTxnTriggers)
            Exec(WithDerived(statement));
    }
    // Within a write transaction: the file as the current format has it,
    // whoever wrote it since this connection opened it (another program may
    // have upgraded it while this one waited).
    void Upgrade()
    {
        // Each step is guarded by the format the file had at the start, and the new number is
        // written last in the same transaction. A step that fails therefore leaves the old number
        // and the old tables together.
        const int format = Value(QStringLiteral("PRAGMA user_version")).toInt();
        if (format >= CompanyFormat)
            return;
        // These statements must not run twice on a file: ALTER TABLE ADD COLUMN fails for a column
        // that is already there.
        if (format < 1)
            for (const char *statement : UpgradeStatements)
                Exec(WithDerived(statement));
        // The message sets upgrade their own tables. They are given a way to run SQL on this
        // connection, and so inside this transaction, and the format to start from.
        TQBMessageSets::MakeCurrent([this](const QString &sql, const QStringList &args) { return Query(sql, args); },
                                    format);
        if (format < 4)
            Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS lists_parent ON lists(parent_id)"));
        Exec(QStringLiteral("PRAGMA user_version = %1").arg(CompanyFormat));
    }
    // A transaction still open is rolled back by the close. Serve counts on this when an exception
    // destroys the connection in mid-request.
    ~TDatabase()
    {
        // The statements are finalized first, because sqlite3_close refuses to close a connection
        // that still has prepared ones.
        for (const auto &[sql, kept] : m_statements)
            sqlite3_finalize(kept.Statement);
        sqlite3_close(m_db);
    }
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // The one place that runs SQL scripts (the schema and the fixtures).
    void RunScript(const QString &script)
    {
        char *error = nullptr;
        // sqlite3_exec runs the statements of a script one after another, where Query prepares and
        // runs just the first of its text. The script takes no arguments.
        if (sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied before it is freed. The pointer may be
            // null.
            const QString reason = QString::fromUtf8(error ? error : "unknown error");
            sqlite3_free(error);
            throw Exception(QStringLiteral("Company file script failed: %1").arg(reason));
        }
    }

    using TRow = QList<QString>;
    // Copies the rows out before it returns, so the caller may run further queries or change the
    // same tables while it goes through them. Numbers arrive as their text and NULL as a null
    // string.
    QList<TRow> Query(const QString &sql, const QStringList &args = {})
    {
        const TStatement guard(*this, sql, args);
        sqlite3_stmt *statement = guard.Get();
        QList<TRow> rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            TRow row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
            rows << row;
        }
        if (rc != SQLITE_DONE)
            throw Exception(QStringLiteral("Company file query failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        return rows;
    }
    void Exec(const QString &sql, const QStringList &args = {}) { Query(sql, args); }
    // Hands each result row to `row` as SQLite holds it, for answers of
    // thousands of rows that need no copies of their columns.
    void Scan(const QString &sql, const QStringList &args, const std::function<void(sqlite3_stmt *)> &row)
    {
        const TStatement guard(*this, sql, args);
        sqlite3_stmt *statement = guard.Get();
        int rc;
        // What the callback reads from the row belongs to SQLite and is gone at the next step, so
        // it copies what it keeps. A return from the callback goes on to the next row, and an
        // exception ends the scan with the statement reset by the guard.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        if (rc != SQLITE_DONE)
            throw Exception(QStringLiteral("Company file query failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    // The first column of the first row. No row, NULL and an empty text look alike here, so
    // callers that test for existence select a column that is not empty, such as an id or the
    // number 1.
    QString Value(const QString &sql, const QStringList &args = {})
    {
        const auto rows = Query(sql, args);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }

    // A write transaction taken before the first read, so a second writer
    // waits for the lock (up to CompanyFileLockWaitMs) rather than failing
    // the moment the two meet.
    void BeginWrite()
    {
        // Stepped by hand instead of through Exec, so that a lock held too long can be told from
        // other failures and gets a message of its own. SQLite has by then waited out the busy
        // timeout.
        const TStatement begin(*this, QStringLiteral("BEGIN IMMEDIATE"), {});
        const int rc = sqlite3_step(begin.Get());
        if (rc == SQLITE_BUSY)
            throw Exception(QStringLiteral("The company file \"%1\" stayed locked by another program for %2 seconds.")
                                .arg(m_fileName)
                                .arg(CompanyFileLockWaitMs / 1000));
        if (rc != SQLITE_DONE)
            throw Exception(QStringLiteral("Company file query failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    // A missing key reads as empty. Settings compared with "1", such as DialogOpen and
    // AllowEveryApplication, are then off, while EmployeeAccess, compared with "0", then grants
    // access.
    QString Setting(const QString &key) { return Value(QStringLiteral("SELECT value FROM standin WHERE key = ?"), {key}); }
    void SetSetting(const QString &key, const QString &value)
    {
        Exec(QStringLiteral("INSERT OR REPLACE INTO standin(key, value) VALUES (?, ?)"), {key, value});
    }
    // Runs within the request's write transaction, so no other writer can come between the
    // increment and the read, and a request that is rolled back gives its number back. A counter
    // at 41 goes to 42, which gives "0000002A-1262304000".
    QString NextId(const QString &counter)
    {
        Exec(QStringLiteral("UPDATE counters SET value = value + 1 WHERE name = ?"), {counter});
        const QString value = Value(QStringLiteral("SELECT value FROM counters WHERE name = ?"), {counter});
        return QStringLiteral("%1-1262304000").arg(value.toLongLong(), 8, 16, QLatin1Char('0')).toUpper();
    }

private:
    // The upgrade and both triggers get their assignments from the same text, so a row filled by
    // one agrees with a row filled by another.
    static QString WithDerived(const char *statement)
    {
        return QString::fromUtf8(statement).replace(QStringLiteral("%DERIVED%"), QLatin1StringView(DerivedTxnColumns));
    }

    // A connection runs the same few hundred statements request after
    // request: each is prepared once and kept, up to a bound.
    static constexpr size_t KeptStatements = 256;
    // InUse is set while a TStatement holds the statement. Resetting or rebinding it then would
    // disturb the rows still being read from it.
    struct TKeptStatement {
        sqlite3_stmt *Statement = nullptr;
        bool InUse = false;
    };

    // A statement of the connection with its arguments bound, for one run;
    // left reset and unbound. One already running (a query made inside
    // another's rows) is prepared afresh and finalized after.
    class TStatement {
    public:
        // Ends with a statement ready to step. A failure to prepare throws before m_kept is set,
        // so no entry is left marked as in use.
        TStatement(TDatabase &db, const QString &sql, const QStringList &args)
        {
            // Looked up by the whole SQL text. Queries that differ in their number of
            // placeholders, such as "IN (?)" and "IN (?, ?)", are separate entries and add to the
            // count.
            auto kept = db.m_statements.find(sql);
            if (kept != db.m_statements.end() && !kept->second.InUse) {
                m_kept = &kept->second;
                m_statement = m_kept->Statement;
            } else {
                const QByteArray text = sql.toUtf8();
                // False when the text is known but its statement is running. The second statement
                // then gets no entry, m_kept stays null, and the destructor finalizes it instead
                // of putting it back.
                const bool keep = kept == db.m_statements.end();
                const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
                if (sqlite3_prepare_v3(db.m_db, text.constData(), int(text.size()), flags, &m_statement, nullptr) !=
                    SQLITE_OK)
                    throw Exception(QStringLiteral("Company file query failed: %1")
                                        .arg(QString::fromUtf8(sqlite3_errmsg(db.m_db))));
                if (keep && m_statement) {
                    // At the bound the idle statements go all at once and fill up again with use.
                    // Running ones stay, so the map can be above the bound for a while when
                    // queries are nested.
                    if (db.m_statements.size() >= KeptStatements)
                        db.ForgetStatements();
                    m_kept = &db.m_statements.try_emplace(sql, TKeptStatement{m_statement}).first->second;
                }
            }
            if (m_kept)
                m_kept->InUse = true;
            // SQLite counts parameters from 1. The arguments are bound as text; a comparison with
            // an INTEGER column such as is_paid still works, because SQLite applies the column's
            // affinity to the text "1". SQLITE_TRANSIENT copies the bytes, which last for one turn
            // of the loop.
            for (int i = 0; i < args.size(); ++i) {
                const QByteArray bound = args[i].toUtf8();
                sqlite3_bind_text(m_statement, i + 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
            }
        }
        ~TStatement()
        {
            // Without an entry in the map this object is the statement's owner.
            if (!m_kept) {
                sqlite3_finalize(m_statement);
                return;
            }
            // The reset ends a read that may still be open, as when an exception left the rows
            // half read. Clearing the bindings lets go of the copied texts, and just then is the
            // entry free for the next run.
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
            m_kept->InUse = false;
        }
        TStatement(const TStatement &) = delete;
        TStatement &operator=(const TStatement &) = delete;
        sqlite3_stmt *Get() const { return m_statement; }

    private:
        sqlite3_stmt *m_statement = nullptr;
        TKeptStatement *m_kept = nullptr;
    };

    // Finalizes the kept statements that are not running.
    void ForgetStatements()
    {
        // The iterator moves on by hand, since erase returns the next entry and the one erased may
        // not be stepped from.
        for (auto it = m_statements.begin(); it != m_statements.end();) {
            if (it->second.InUse) {
                ++it;
                continue;
            }
            sqlite3_finalize(it->second.Statement);
            it = m_statements.erase(it);
        }
    }

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    // SQLite holds a pointer to this member as user data. The destructor's body closes the
    // connection before the members are destroyed, so the pointer does not outlive it.
    TBodyFunctions m_functions;
    // Node-based: a running statement's entry stays where it is while others
    // are added or forgotten.
    std::unordered_map<QString, TKeptStatement> m_statements;
};

// Local time to the second and without a zone offset. Two changes within one second get the same
// time, so EditSequence, and not the time, tells versions of an object apart.
QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// ---- list and transaction kinds ----

struct TKind {
    QString Name;  // "Customer", "ItemService", "Estimate", ...
    bool IsTxn;
};

// Told by the prefix alone, so sales tax items, groups, subtotals and payment items count as items
// too.
bool IsItemKind(const QString &kind)
{
    return kind.startsWith(QStringLiteral("Item"));
}

// The query request names and the kinds they read.
QStringList KindsOfQuery(const QString &request)
{
    // TermsQueryRq reads two kinds at once. A name not in the table gives an empty list, which
    // Answer takes as "no such query"; it must not be passed on to ListQuery, where an empty list
    // stands for items of any kind.
    static const QHash<QString, QStringList> map = {
        {QStringLiteral("CustomerQueryRq"), {QStringLiteral("Customer")}},
        {QStringLiteral("EmployeeQueryRq"), {QStringLiteral("Employee")}},
        {QStringLiteral("ItemGroupQueryRq"), {QStringLiteral("ItemGroup")}},
        {QStringLiteral("SalesRepQueryRq"), {QStringLiteral("SalesRep")}},
        {QStringLiteral("StandardTermsQueryRq"), {QStringLiteral("StandardTerms")}},
        {QStringLiteral("DateDrivenTermsQueryRq"), {QStringLiteral("DateDrivenTerms")}},
        {QStringLiteral("TermsQueryRq"), {QStringLiteral("StandardTerms"), QStringLiteral("DateDrivenTerms")}},
        {QStringLiteral("SalesTaxCodeQueryRq"), {QStringLiteral("SalesTaxCode")}},
        {QStringLiteral("ItemSalesTaxQueryRq"), {QStringLiteral("ItemSalesTax")}},
        {QStringLiteral("CustomerMsgQueryRq"), {QStringLiteral("CustomerMsg")}},
        {QStringLiteral("ClassQueryRq"), {QStringLiteral("Class")}},
        {QStringLiteral("PaymentMethodQueryRq"), {QStringLiteral("PaymentMethod")}},
        {QStringLiteral("CustomerTypeQueryRq"), {QStringLiteral("CustomerType")}},
        {QStringLiteral("PriceLevelQueryRq"), {QStringLiteral("PriceLevel")}},
        {QStringLiteral("ShipMethodQueryRq"), {QStringLiteral("ShipMethod")}},
        {QStringLiteral("EstimateQueryRq"), {QStringLiteral("Estimate")}},
        {QStringLiteral("SalesOrderQueryRq"), {QStringLiteral("SalesOrder")}},
        {QStringLiteral("InvoiceQueryRq"), {QStringLiteral("Invoice")}},
        {QStringLiteral("ReceivePaymentQueryRq"), {QStringLiteral("ReceivePayment")}},
    };
    return map.value(request);
}

// The kinds that can be queried by name, added, changed and deleted. SalesReceipt is not among
// them, although GeneralSummaryReport counts such rows where a file holds them.
const QStringList &TxnKinds()
{
    static const QStringList kinds{QStringLiteral("Estimate"), QStringLiteral("SalesOrder"), QStringLiteral("Invoice"),
                                   QStringLiteral("ReceivePayment")};
    return kinds;
}

bool IsTxnKind(const QString &kind)
{
    return TxnKinds().contains(kind, Qt::CaseInsensitive);
}

// Gives the spelling that the rows hold, as the SQL compares kind exactly: "invoice" becomes
// "Invoice". An unknown kind comes back as it was, for the caller to refuse by name.
QString CanonicalKind(const QString &kind)
{
    for (const QString &k : TxnKinds())
        if (k.compare(kind, Qt::CaseInsensitive) == 0)
            return k;
    return kind;
}

// Appends UTF-8 text to UTF-8 XML as XmlEscape writes it: the four
// characters escaped, and what XML 1.0 cannot carry (a control other than
// tab and line breaks, U+FFFE, U+FFFF) as a blank.
void AppendXmlText(QByteArray &out, const char *text, int size)
{
    // Works on bytes, which is enough for UTF-8: the characters to escape are single bytes below
    // 0x80, and such bytes do not occur inside a longer sequence.
    for (int i = 0; i < size; ++i) {
        // char may be signed, and a byte from 0x80 up would then be negative and be taken for a
        // control character below.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t': case '\n': case '\r': out += char(c); break;
        default:
            if (c < 0x20) {
                out += ' ';
            } else if (c == 0xEF && i + 2 < size && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                       (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
                // The bytes EF BF BE are U+FFFE and EF BF BF are U+FFFF; the mask 0xFE drops the
                // bit in which they differ. The three bytes become one blank, so two more are
                // stepped over.
                out += ' ';
                i += 2;
            } else {
                out += char(c);
            }
        }
    }
}

// The qbXML versions there are, oldest first.
const QStringList &QBXMLVersions()
{
    // ServeFile looks versions up here by their exact text, so "13" is not a known version
    // although "13.0" is. HostQuery answers them in this order.
    static const QStringList versions{QStringLiteral("1.0"),  QStringLiteral("1.1"),  QStringLiteral("2.0"),
                                      QStringLiteral("2.1"),  QStringLiteral("3.0"),  QStringLiteral("4.0"),
                                      QStringLiteral("4.1"),  QStringLiteral("5.0"),  QStringLiteral("6.0"),
                                      QStringLiteral("7.0"),  QStringLiteral("8.0"),  QStringLiteral("9.0"),
                                      QStringLiteral("10.0"), QStringLiteral("11.0"), QStringLiteral("12.0"),
                                      QStringLiteral("13.0")};
    return versions;
}

// Requests the log keeps; applications let in, and the length of their names.
constexpr int KeptLogLines = 1000;
constexpr int KeptApplications = 1000;
constexpr qsizetype MaxApplicationName = 256;

// ---- the engine ----

class TEngine {
public:
    // version: the request's qbXML version (elements newer than it are refused).
    TEngine(TDatabase &db, QVersionNumber version) : m_db(db), m_version(std::move(version)) {}

    // The answer to one request; *status is its statusCode.
    QString Process(const TXmlNode &request, int *status);

private:
    QString Answer(const TXmlNode &request);
    // Lists
    std::unique_ptr<TXmlNode> ListRet(const TDatabase::TRow &row, bool withDataExt);
    // kinds: an empty list asks for items of any kind.
    QString ListQuery(const TXmlNode &rq, const QStringList &kinds);
    // taken: what the kind's add or modify aggregate takes.
    QString ListAddMod(const TXmlNode &rq, const QString &kind, bool add, const TTakenShape &taken);
    // Transactions
    std::unique_ptr<TXmlNode> TxnRet(const TDatabase::TRow &row, bool withLines, bool withLinked);
    QString TxnQuery(const TXmlNode &rq, const QString &kind);
    QString TxnAddMod(const TXmlNode &rq, const QString &kind, bool add, const TTakenShape &taken);
    QString TxnDel(const TXmlNode &rq);
    QString TransactionQuery(const TXmlNode &rq);
    QString CompanyQuery(const TXmlNode &rq);
    QString HostQuery(const TXmlNode &rq);
    QString GeneralSummaryReport(const TXmlNode &rq);

    // The stored row of an object a modify request names, once it may be
    // changed: it exists, no QuickBooks window holds it, its EditSequence is current.
    TDatabase::TRow EditableRow(const QString &sql, const QString &kind, const QString &id, const TXmlNode &request,
                                int editSeqColumn, int nameColumn);
    // Gives each reference of an aggregate read against `taken` the ListID
    // and FullName of the entry it names, which must be of a kind it may
    // name; ListID and FullName given must name the same one. An empty
    // reference leaves the request; its name goes to cleared (a modify
    // empties it).
    void ResolveRefs(TXmlNode &node, const TTakenShape &taken, QStringList *cleared = nullptr);
    // Works on the body in place and may be run on it again: sums from an earlier run are
    // replaced. For an invoice it derives the balance and IsPaid from the AppliedAmount in the
    // body, so it has to follow a change of that amount.
    void ComputeTotals(TXmlNode &body, const QString &kind);
    // The kind of a list entry ("ItemPayment"); empty for none.
    QString ItemKind(const QString &listId);
    // Subtotals, sales taxes and their groups, payments and item groups
    // carry no tax code and are never taxed.
    static bool IsNeverTaxed(const QString &itemKind);
    // The customer's own tax code reference, if it has one.
    std::unique_ptr<TXmlNode> CustomerTaxCode(const QString &customerListId);
    // A sales tax item's rate, or the sum of a sales tax group's members',
    // in ten-thousandths of a percent.
    qint64 TaxItemRate(const QString &listId);
    static QString PercentText(qint64 tenThousandths);
    // Gives the invoices a payment applies to back what it paid on them.
    void GiveBack(const TXmlNode &payment);
    // The quantity of the item on sales orders still open, in hundredths.
    qint64 QuantityOnSalesOrder(const QString &itemListId);
    QString NextRefNumber(const QString &kind);
    // The IncludeRetElement names of a request, in lower case; empty: all.
    static QStringList Includes(const TXmlNode &rq);
    static void ApplyIncludes(TXmlNode &ret, const QStringList &includes);
    QString Response(const TXmlNode &rq, TRets rets, int status = 0, const QString &message = QString());
    // The same with the answered aggregates already written out.
    QString TextResponse(const TXmlNode &rq, const QString &rets, int status = 0, const QString &message = QString());

    // Not owned. The engine begins and ends no transaction; the savepoint around a request is
    // ServeFile's.
    TDatabase &m_db;
    QVersionNumber m_version;
    int m_status = 0; // of the last answer made
};

// The texts used when the caller of Response gives none. Error statuses have no text here, so they
// come with a message of their own.
QString StatusText(int status)
{
    return status == 0 ? QStringLiteral("Status OK")
           : status == StatusNoMatch ? QStringLiteral("A query request did not find a matching object in QuickBooks")
                                     : QString();
}

QString TEngine::Response(const TXmlNode &rq, TRets rets, int status, const QString &message)
{
    QString text;
    for (const auto &ret : rets)
        text += ret->OuterXml();
    return TextResponse(rq, text, status, message);
}

QString TEngine::TextResponse(const TXmlNode &rq, const QString &rets, int status, const QString &message)
{
    // The handlers return text, so the status is remembered here for Process to hand out. An
    // answer made later in the same call replaces it.
    m_status = status;
    QString name = rq.Name();
    // Takes the "Rq" off the end and puts "Rs" in its place: "InvoiceAddRq" is answered by
    // "InvoiceAddRs".
    name.chop(2);
    name += QStringLiteral("Rs");
    TXmlNode rs(name);
    rs.SetAttribute(QStringLiteral("statusCode"), QString::number(status));
    rs.SetAttribute(QStringLiteral("statusSeverity"), status == 0 || status == StatusNoMatch ? QStringLiteral("Info")
                                                                                           : QStringLiteral("Error"));
    rs.SetAttribute(QStringLiteral("statusMessage"), message.isEmpty() ? StatusText(status) : message);
    QString xml = rs.OuterXml();
    // The aggregates go in just before the end tag, whose length is the name plus three
    // characters: 15 for "InvoiceAddRs". This relies on OuterXml writing an end tag for an element
    // without content too. Inserting text saves building a tree from aggregates that are written
    // already.
    xml.insert(xml.size() - name.size() - 3, rets);
    return xml;
}

QStringList TEngine::Includes(const TXmlNode &rq)
{
    QStringList includes;
    for (int i = 0; i < rq.ChildCount(); ++i)
        if (rq.Child(i)->Name().compare(QStringLiteral("IncludeRetElement"), Qt::CaseInsensitive) == 0)
            includes << rq.Child(i)->Text().trimmed().toLower();
    return includes;
}

void TEngine::ApplyIncludes(TXmlNode &ret, const QStringList &includes)
{
    if (includes.isEmpty())
        return;
    // Goes from the last child to the first, so that taking one out does not move those still to
    // be looked at.
    for (int i = ret.ChildCount() - 1; i >= 0; --i)
        if (!includes.contains(ret.Child(i)->Name().toLower()))
            ret.TakeChild(i);
}

// A missing ActiveStatus and a text other than the two known ones let active and inactive entries
// through alike.
bool ActiveStatusAllows(const TXmlNode &rq, bool isActive)
{
    const QString status = rq.ChildText(QStringLiteral("ActiveStatus")).trimmed();
    if (status.compare(QStringLiteral("ActiveOnly"), Qt::CaseInsensitive) == 0)
        return isActive;
    if (status.compare(QStringLiteral("InactiveOnly"), Qt::CaseInsensitive) == 0)
        return !isActive;
    return true;
}

// A list entry's row: its columns, its parent's full name, and for a
// customer its balance (opening balance and what its transactions leave
// open) and its total balance (with its jobs'), in cents.
const QString ListSelect = QStringLiteral(
    "SELECT kind, list_id, name, full_name, parent_id, is_active, edit_seq, time_created, time_modified, body, "
    "(SELECT p.full_name FROM lists p WHERE p.list_id = l.parent_id), "
    "CASE WHEN kind = 'Customer' THEN open_balance + (SELECT ifnull(sum(open_amount), 0) FROM txns "
    "WHERE customer_id = l.list_id COLLATE NOCASE) END, "
    // The jobs are found by their parent references, not by their names:
    // UNION stops at an entry met twice, should a file hold a loop.
    "CASE WHEN kind = 'Customer' THEN (WITH RECURSIVE tree(id) AS (SELECT l.list_id UNION SELECT d.list_id "
    "FROM lists d JOIN tree ON d.parent_id = tree.id WHERE d.kind = 'Customer') SELECT ifnull(sum(c.open_balance + "
    "(SELECT ifnull(sum(t.open_amount), 0) FROM txns t WHERE t.customer_id = c.list_id COLLATE NOCASE)), 0) "
    "FROM tree JOIN lists c ON c.list_id = tree.id) END, "
    "open_balance FROM lists l ");
// Positions of the worked-out columns in a row of ListSelect; 0 to 9 are the table columns before
// them. The enum, the SELECT and the row ListAddMod builds for a new entry have to keep the same
// order of 14 columns.
enum TListColumn { lcParentName = 10, lcBalance, lcTotalBalance, lcOpenBalance };

// Expects a row of ListSelect. What is kept in columns comes first, then the elements of the body
// in the order they are stored, so a column and a body element of the same name would both appear;
// ListAddMod keeps the two apart.
std::unique_ptr<TXmlNode> TEngine::ListRet(const TDatabase::TRow &row, bool withDataExt)
{
    // kind, list_id, name, full_name, parent_id, is_active, edit_seq, time_created, time_modified, body, ...
    auto ret = std::make_unique<TXmlNode>(row[0] + QStringLiteral("Ret"));
    ret->AddChild(QStringLiteral("ListID"), row[1]);
    ret->AddChild(QStringLiteral("TimeCreated"), row[7]);
    ret->AddChild(QStringLiteral("TimeModified"), row[8]);
    ret->AddChild(QStringLiteral("EditSequence"), row[6]);
    ret->AddChild(QStringLiteral("Name"), row[2]);
    const bool customer = row[0] == QStringLiteral("Customer");
    // These kinds have entries below entries and answer with FullName and Sublevel. The sublevel
    // is the number of colons in the full name, so "A:B:C" is at 2.
    const bool hierarchic = customer || row[0] == QStringLiteral("Class") || IsItemKind(row[0]);
    if (hierarchic)
        ret->AddChild(QStringLiteral("FullName"), row[3]);
    ret->AddChild(QStringLiteral("IsActive"), row[5] == QStringLiteral("1") ? QStringLiteral("true")
                                                                          : QStringLiteral("false"));
    // The parent's name comes from the parent's own row at the time of the query, so it is right
    // after a rename without a change to this entry.
    if (!row[4].isEmpty()) {
        TXmlNode *parent = ret->AddChild(QStringLiteral("ParentRef"));
        parent->AddChild(QStringLiteral("ListID"), row[4]);
        parent->AddChild(QStringLiteral("FullName"), row[lcParentName]);
    }
    // As QuickBooks does, top-level entries of a hierarchy at sublevel 0.
    if (hierarchic)
        ret->AddChild(QStringLiteral("Sublevel"), QString::number(row[3].count(u':')));
    // A customer's balances are worked out, in the place the body keeps for them.
    const auto addBalances = [&] {
        ret->AddChild(QStringLiteral("Balance"), Decimal(row[lcBalance].toLongLong()));
        ret->AddChild(QStringLiteral("TotalBalance"), Decimal(row[lcTotalBalance].toLongLong()));
    };
    bool balancesAdded = false;
    // The elements are moved out of this tree one by one from the front, which keeps their order
    // without copying them.
    const auto body = ParseXmlTree(QStringLiteral("<b>") + row[9] + QStringLiteral("</b>"));
    while (body->ChildCount() > 0) {
        auto child = body->TakeChild(0);
        if (!withDataExt && child->Name() == QStringLiteral("DataExtRet"))
            continue;
        // Stored balances mark a place and their values are not used. The first of the two that is
        // met brings in both worked-out values, and what follows of them is dropped, so neither
        // appears twice.
        if (customer && (child->Name() == QStringLiteral("Balance") || child->Name() == QStringLiteral("TotalBalance"))) {
            if (!balancesAdded)
                addBalances();
            balancesAdded = true;
            continue;
        }
        ret->AddChild(std::move(child));
    }
    // A body without the two elements still gets its balances, at the end.
    if (customer && !balancesAdded)
        addBalances();
    if (row[0] == QStringLiteral("ItemInventory")) {
        // Worked out from the open orders at each answer, in place of a value the body may hold.
        // It costs a read of those orders for each inventory item answered.
        ret->RemoveChildren(QStringLiteral("QuantityOnSalesOrder"));
        ret->AddChild(QStringLiteral("QuantityOnSalesOrder"), QString::number(QuantityOnSalesOrder(row[1]) / 100));
    }
    return ret;
}

// As QuickBooks numbers a transaction given without one: the next after
// the highest all-digit number of its kind, so a number is never handed out
// twice, also after a deletion. A number whose next would have 19 digits is
// left out; when the next is taken as well, no number is left to give.
QString TEngine::NextRefNumber(const QString &kind)
{
    // The highest number of 18 digits. ref_value is NULL for a number with other characters or
    // more digits, so those do not take part.
    static const QString last = QStringLiteral("999999999999999999");
    // With 1041 as the highest number the next is 1042. A kind without numbers gives an empty
    // value, which reads as 0 and leads to 1.
    const qint64 next =
        m_db.Value(QStringLiteral("SELECT MAX(ref_value) FROM txns WHERE kind = ? AND ref_value < ?"), {kind, last})
            .toLongLong() + 1;
    // The next number can be taken in one case: it is 999999999999999999 itself, which the MAX
    // above left out. A smaller one would have been the maximum.
    if (!m_db.Value(QStringLiteral("SELECT 1 FROM txns WHERE kind = ? AND ref_value = ?"), {kind, QString::number(next)})
             .isEmpty())
        throw EStatus{StatusBadRequest, QStringLiteral("No number is left to give the new %1: every number after the "
                                                       "highest one would have 19 digits. Give it a number.")
                                            .arg(kind)};
    return QString::number(next);
}

qint64 TEngine::QuantityOnSalesOrder(const QString &itemListId)
{
    qint64 total = 0;
    // Orders closed by hand or invoiced in full have is_closed set and reserve nothing. The lines
    // exist only in the bodies, hence the parsing.
    const auto rows = m_db.Query(QStringLiteral("SELECT body FROM txns WHERE kind = 'SalesOrder' AND is_closed = 0"));
    for (const auto &row : rows) {
        const auto body = ParseXmlTree(QStringLiteral("<b>") + row[0] + QStringLiteral("</b>"));
        for (int i = 0; i < body->ChildCount(); ++i) {
            const TXmlNode *line = body->Child(i);
            const TXmlNode *item = line->FirstChild(QStringLiteral("ItemRef"));
            // The name is tested as well as the reference, because other elements of an order may
            // hold an ItemRef that is not a line's.
            if (line->Name() == QStringLiteral("SalesOrderLineRet") && item &&
                item->ChildText(QStringLiteral("ListID")).compare(itemListId, Qt::CaseInsensitive) == 0)
                total += Hundredths(line->ChildText(QStringLiteral("Quantity")));
        }
    }
    return total;
}

// "?, ?, ..." for a list of values bound in turn.
QString Placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

// The conditions of a request's date range filter, if it has one.
void AddDateRange(const TXmlNode *dates, QStringList &where, QStringList &args)
{
    // `where` and `args` have to grow together, since the arguments are bound to the question
    // marks by position.
    if (!dates)
        return;
    // Dates are compared as text, which gives the order of time as long as they are written year,
    // month, day with leading zeros. Both ends belong to the range, and a blank end leaves that
    // side open.
    const QString from = dates->ChildText(QStringLiteral("FromTxnDate")).trimmed();
    const QString to = dates->ChildText(QStringLiteral("ToTxnDate")).trimmed();
    if (!from.isEmpty()) {
        where << QStringLiteral("txn_date >= ?");
        args << from;
    }
    if (!to.isEmpty()) {
        where << QStringLiteral("txn_date <= ?");
        args << to;
    }
}

// Whether a text is plain ASCII, where SQLite's NOCASE and Qt's
// case-insensitive comparisons agree.
bool IsAscii(const QString &text)
{
    // SQLite's NOCASE folds A to Z and no other letters, so "CAFÉ" and "café" differ for it and
    // are equal for Qt. A filter with such a text is left out of the SQL and decided by the checks
    // on the rows.
    for (const QChar c : text)
        if (c.unicode() >= 0x7F)
            return false;
    return true;
}

QString TEngine::ListQuery(const TXmlNode &rq, const QStringList &kinds)
{
    // Tested before the filters are read, so a refused application does not learn whether an
    // employee exists.
    if (kinds.contains(QStringLiteral("Employee")) && m_db.Setting(QStringLiteral("EmployeeAccess")) == QStringLiteral("0"))
        return Response(rq, {}, StatusNotAllowed,
                        QStringLiteral("Access to employee data is not allowed for this application."));
    QStringList ids, names;
    // Both elements may be repeated. An entry has to satisfy the two lists where both are given.
    for (int i = 0; i < rq.ChildCount(); ++i) {
        const TXmlNode *c = rq.Child(i);
        if (c->Name().compare(QStringLiteral("ListID"), Qt::CaseInsensitive) == 0)
            ids << c->Text().trimmed();
        else if (c->Name().compare(QStringLiteral("FullName"), Qt::CaseInsensitive) == 0)
            names << c->Text().trimmed();
    }
    const TXmlNode *nameFilter = rq.FirstChild(QStringLiteral("NameFilter"));
    const TXmlNode *rangeFilter = rq.FirstChild(QStringLiteral("NameRangeFilter"));
    // Custom fields, stored as DataExtRet, are answered when the request names the owner 0, and
    // left out otherwise.
    const bool withDataExt = rq.ChildText(QStringLiteral("OwnerID")).trimmed() == QStringLiteral("0");
    const QStringList includes = Includes(rq);
    // The filters that an index serves are asked of SQLite; the rows it
    // answers are checked again here as they always were.
    QStringList where;
    QStringList args;
    // GLOB distinguishes case and matches the prefix as IsItemKind does. A kind that differs would
    // be turned away by the check below in any case.
    if (kinds.isEmpty()) {
        where << QStringLiteral("l.kind GLOB 'Item*'");
    } else {
        where << QStringLiteral("l.kind IN (%1)").arg(Placeholders(kinds.size()));
        args << kinds;
    }
    if (!ids.isEmpty()) {
        where << QStringLiteral("l.list_id IN (%1)").arg(Placeholders(ids.size()));
        args << ids;
    }
    // One name that is not ASCII takes the whole name filter out of the SQL. Asked for "Acme" and
    // "Café", SQLite would find the first and might miss the second in another spelling; without
    // the filter the loop below sees both.
    if (!names.isEmpty() && std::all_of(names.cbegin(), names.cend(), IsAscii)) {
        where << QStringLiteral("l.full_name COLLATE NOCASE IN (%1)").arg(Placeholders(names.size()));
        args << names;
    }
    QString prefix;
    if (nameFilter) {
        const QString how = nameFilter->ChildText(QStringLiteral("MatchCriterion")).trimmed().toLower();
        // A criterion that is neither "contains" nor "endswith" is treated as a match at the
        // start, here and in the check on the rows. Just that form can be written as a range of
        // names.
        if (how != QStringLiteral("contains") && how != QStringLiteral("endswith"))
            prefix = nameFilter->ChildText(QStringLiteral("Name")).toLower();
    }
    if (!prefix.isEmpty() && IsAscii(prefix)) {
        QString after = prefix;
        // Raising the last character gives the first text past the prefix: "ab" asks for names
        // from "ab" up to but not including "ac". IsAscii has kept 0x7F out, so the raised
        // character is still ASCII and compares in SQLite as expected.
        after.back() = QChar(after.back().unicode() + 1);
        where << QStringLiteral("l.full_name COLLATE NOCASE >= ? AND l.full_name COLLATE NOCASE < ?");
        args << prefix << after;
    }
    TRets rets;
    const auto rows = m_db.Query(ListSelect + QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) +
                                     QStringLiteral(" ORDER BY l.full_name COLLATE NOCASE"),
                                 args);
    for (const auto &row : rows) {
        const bool kindMatches = kinds.isEmpty() ? IsItemKind(row[0]) : kinds.contains(row[0]);
        if (!kindMatches)
            continue;
        if (!ids.isEmpty() && !ids.contains(row[1], Qt::CaseInsensitive))
            continue;
        if (!names.isEmpty() && !names.contains(row[3], Qt::CaseInsensitive))
            continue;
        // An entry asked for by its ListID or FullName is answered even when inactive; the status
        // filter belongs to open searches.
        if (ids.isEmpty() && names.isEmpty() && !ActiveStatusAllows(rq, row[5] == QStringLiteral("1")))
            continue;
        if (nameFilter) {
            const QString name = nameFilter->ChildText(QStringLiteral("Name"));
            const QString how = nameFilter->ChildText(QStringLiteral("MatchCriterion")).trimmed().toLower();
            const bool hit = how == QStringLiteral("contains")   ? row[3].contains(name, Qt::CaseInsensitive)
                             : how == QStringLiteral("endswith") ? row[3].endsWith(name, Qt::CaseInsensitive)
                                                                 : row[3].startsWith(name, Qt::CaseInsensitive);
            if (!hit)
                continue;
        }
        // Not asked of SQLite, so it is decided here in Qt's order. Both ends belong to the range,
        // but as whole names: with "M" as the ToName, "Maple" is past the end.
        if (rangeFilter) {
            const QString from = rangeFilter->ChildText(QStringLiteral("FromName"));
            const QString to = rangeFilter->ChildText(QStringLiteral("ToName"));
            if (!from.isEmpty() && row[3].compare(from, Qt::CaseInsensitive) < 0)
                continue;
            if (!to.isEmpty() && row[3].compare(to, Qt::CaseInsensitive) > 0)
                continue;
        }
        auto ret = ListRet(row, withDataExt);
        ApplyIncludes(*ret, includes);
        rets.push_back(std::move(ret));
    }
    // An error arises when none of the entries named was found. If one of two exists, the answer
    // is that one with status 0.
    if (rets.empty() && (!ids.isEmpty() || !names.isEmpty()))
        return Response(rq, {}, StatusNotFound,
                        QStringLiteral("The query request has not been fully completed. There was a required element "
                                       "(\"%1\") that could not be found in QuickBooks.")
                            .arg(ids.isEmpty() ? names.first() : ids.first()));
    // Told before `rets` is moved into the call, since it is empty afterwards.
    const int found = rets.empty() ? StatusNoMatch : 0;
    return Response(rq, std::move(rets), found);
}

TDatabase::TRow TEngine::EditableRow(const QString &sql, const QString &kind, const QString &id,
                                     const TXmlNode &request, int editSeqColumn, int nameColumn)
{
    // The SQL has to take the id first and the kind second, and to give the columns at the two
    // positions named. The kind is part of the search, so the id of an invoice does not answer for
    // an estimate.
    const auto rows = m_db.Query(sql, {id, kind});
    if (rows.isEmpty())
        throw EStatus{StatusNotFound,
                      QStringLiteral("There is an invalid reference to QuickBooks %1 \"%2\" in the request.").arg(kind, id)};
    const TDatabase::TRow &row = rows.first();
    // The lock is tested before the edit sequence, so an object held by a window reports that,
    // even to a caller whose copy is out of date.
    if (!m_db.Value(QStringLiteral("SELECT id FROM edit_locks WHERE id = ?"), {id}).isEmpty())
        throw EStatus{StatusInUse, QStringLiteral("The object \"%1\" cannot be edited because it is in use by someone "
                                                  "else.").arg(row[nameColumn])};
    const QString editSequence = request.ChildText(QStringLiteral("EditSequence")).trimmed();
    // Compared as text. A request without an EditSequence gives an empty one, which no stored
    // number equals, so it is refused like an old one.
    if (editSequence != row[editSeqColumn])
        throw EStatus{StatusEditSequence,
                      QStringLiteral("The provided edit sequence \"%1\" is out-of-date.").arg(editSequence)};
    return row;
}

// Whether a list entry of that kind is one a reference may name ("Item":
// an item of any kind).
bool NamesKind(const QStringList &kinds, const QString &kind)
{
    return std::any_of(kinds.cbegin(), kinds.cend(), [&kind](const QString &k) {
        return k == kind || (k == QStringLiteral("Item") && IsItemKind(kind));
    });
}

void TEngine::ResolveRefs(TXmlNode &node, const TTakenShape &taken, QStringList *cleared)
{
    // Works in place and may take children out, so the count is read anew at each turn.
    for (int i = 0; i < node.ChildCount(); ++i) {
        TXmlNode *child = node.Child(i);
        const TTakenElement *element = taken.Find(child->Name());
        if (!element)
            continue; // not read against `taken`: the caller's to check
        if (element->Names.isEmpty()) {
            // `cleared` is not passed down: an empty reference inside a line is removed, but its
            // name is not reported, as the caller would otherwise clear an element of the same
            // name on the transaction.
            if (element->Of)
                ResolveRefs(*child, *element->Of);
            continue;
        }
        const QString id = child->ChildText(QStringLiteral("ListID")).trimmed();
        const QString name = child->ChildText(QStringLiteral("FullName")).trimmed();
        if (id.isEmpty() && name.isEmpty()) {
            if (cleared)
                *cleared << child->Name();
            // The next child moves to the place of the one taken out, so the index goes back by
            // one to meet it.
            node.TakeChild(i--);
            continue;
        }
        // kind, list_id, full_name; by FullName several kinds may hold the name.
        const auto rows =
            id.isEmpty()
                ? m_db.Query(QStringLiteral("SELECT kind, list_id, full_name FROM lists WHERE full_name = ? COLLATE NOCASE"),
                             {name})
                : m_db.Query(QStringLiteral("SELECT kind, list_id, full_name FROM lists WHERE list_id = ?"), {id});
        const auto entry = std::find_if(rows.cbegin(), rows.cend(),
                                        [element](const TDatabase::TRow &row) { return NamesKind(element->Names, row[0]); });
        // An id or name that exists but belongs to another kind gets the longer message, which
        // tells what it names. A customer's ListID in an ItemRef is an example.
        if (entry == rows.cend())
            throw EStatus{StatusNotFound,
                          QStringLiteral("There is an invalid reference to QuickBooks %1 \"%2\" in the request%3.")
                              .arg(child->Name(), Shown(id.isEmpty() ? name : id),
                                   rows.isEmpty() ? QString()
                                                  : QStringLiteral(": it names the %1 \"%2\"")
                                                        .arg(rows.first()[0], rows.first()[2]))};
        // The ListID found the entry; the FullName given with it is compared here, without regard
        // to case. When the lookup went by name there is nothing to compare.
        if (!id.isEmpty() && !name.isEmpty() && name.compare((*entry)[2], Qt::CaseInsensitive) != 0)
            throw EStatus{StatusNotFound,
                          QStringLiteral("There is an invalid reference to QuickBooks %1 in the request: its ListID "
                                         "\"%2\" names \"%3\", and its FullName \"%4\".")
                              .arg(child->Name(), Shown(id), (*entry)[2], Shown(name))};
        // After this a resolved reference has both parts, spelled as the list spells them,
        // whichever one the request gave. Later steps read the ListID without looking up the name
        // again, such as the customer test and the tax codes.
        child->RemoveChildren(QStringLiteral("ListID"));
        child->RemoveChildren(QStringLiteral("FullName"));
        child->AddChild(QStringLiteral("ListID"), (*entry)[1]);
        child->AddChild(QStringLiteral("FullName"), (*entry)[2]);
    }
}

// What QuickBooks does with a customer beyond storing its elements: a new
// one's opening balance (answered) starts its balance (the balance date is
// kept by QuickBooks' own books only), and a card aggregate in a change keeps
// the card fields it does not name, so a number left out stays on file.
qint64 CustomerAddMod(TXmlNode &body, const TXmlNode &stored, bool add)
{
    if (add) {
        // Returned to the caller in cents for the open_balance column, to which ListSelect adds
        // what the transactions leave open. An opening balance of 100.00 and an unpaid invoice of
        // 50.00 thus answer 150.00.
        const qint64 opening = Hundredths(body.ChildText(QStringLiteral("OpenBalance")));
        body.RemoveChildren(QStringLiteral("OpenBalance"));
        body.RemoveChildren(QStringLiteral("OpenBalanceDate"));
        body.RemoveChildren(QStringLiteral("Balance"));
        body.RemoveChildren(QStringLiteral("TotalBalance"));
        // Where the answers place the worked-out balances.
        body.AddChild(QStringLiteral("Balance"), Decimal(opening));
        body.AddChild(QStringLiteral("TotalBalance"), Decimal(opening));
        return opening;
    }
    TXmlNode *card = body.FirstChild(QStringLiteral("CreditCardInfo"));
    const TXmlNode *old = stored.FirstChild(QStringLiteral("CreditCardInfo"));
    // ListAddMod replaces the stored card as a whole by the one in the request, so the fields the
    // request leaves out are copied into it first. A field given blank counts as given and is not
    // restored.
    if (card && old) {
        for (int i = 0; i < old->ChildCount(); ++i)
            if (!card->FirstChild(old->Child(i)->Name()))
                card->AddChild(old->Child(i)->Clone());
    }
    // A change leaves the opening balance alone; the caller uses the result for an add only.
    return 0;
}

// Adds and changes take the same path: resolve the references, check name and parent, merge the
// request into the stored body, write the whole row, then rename what lies below. Refusals are
// thrown as EStatus, and the savepoint in ServeFile undoes what was written before them.
QString TEngine::ListAddMod(const TXmlNode &rq, const QString &kind, bool add, const TTakenShape &taken)
{
    const TXmlNode *data = rq.FirstChild(kind + (add ? QStringLiteral("Add") : QStringLiteral("Mod")));
    if (!data)
        return Response(rq, {}, StatusBadRequest, QStringLiteral("The request has no %1 element.").arg(kind));
    auto body = data->Clone();
    ResolveRefs(*body, taken);
    const QString listId = add ? m_db.NextId(QStringLiteral("list")) : body->ChildText(QStringLiteral("ListID")).trimmed();
    TDatabase::TRow row;
    if (!add) {
        // 6 and 3 are the positions of edit_seq and full_name in a row of ListSelect.
        row = EditableRow(ListSelect + QStringLiteral("WHERE l.list_id = ? AND l.kind = ?"), kind, listId, *body, 6, 3);
    } else {
        // A row in the shape of ListSelect for an entry that is not in the table yet: active,
        // without a parent, with edit_seq 0, which becomes 1 below.
        row = {kind, listId, QString(), QString(), QString(), QStringLiteral("1"), QStringLiteral("0"), Now(), Now(),
               QString(), QString(), QString(), QString(), QStringLiteral("0")};
    }
    const TXmlNode *nameNode = body->FirstChild(QStringLiteral("Name"));
    // A change without a Name keeps the old one. A Name that is given but blank is not replaced by
    // the old one and ends in the error below.
    QString name = nameNode ? nameNode->Text().trimmed() : row[2];
    if (name.isEmpty())
        throw EStatus{StatusMissingElement, QStringLiteral("There is a missing element: \"Name\".")};
    // The colon joins a job's name to its customer's in the full name.
    if (name.contains(u':'))
        throw EStatus{StatusInvalidValue, QStringLiteral("The \"Name\" field has an invalid value \"%1\": a name "
                                                         "cannot hold a colon.").arg(Shown(name))};
    // A change without a ParentRef leaves the entry where it is.
    QString parentId = row[4];
    if (const TXmlNode *parent = body->FirstChild(QStringLiteral("ParentRef")))
        parentId = parent->ChildText(QStringLiteral("ListID"));
    // An entry sits below its parent: never below itself or one of its jobs.
    QSet<QString> above;
    // Climbs from the new parent to the top. Placing A below its own job A:B is found at the
    // second step: B is not A, but the parent of B is. The set ends the climb if the file already
    // holds a loop further up.
    for (QString up = parentId; !up.isEmpty() && !above.contains(up.toUpper());) {
        if (up.compare(listId, Qt::CaseInsensitive) == 0)
            throw EStatus{StatusInvalidValue, QStringLiteral("\"%1\" cannot be placed below itself or one of its own "
                                                             "jobs.").arg(row[3].isEmpty() ? name : row[3])};
        above.insert(up.toUpper());
        up = m_db.Value(QStringLiteral("SELECT parent_id FROM lists WHERE list_id = ?"), {up});
    }
    const QString parentName =
        parentId.isEmpty() ? QString() : m_db.Value(QStringLiteral("SELECT full_name FROM lists WHERE list_id = ?"), {parentId});
    const QString fullName = parentName.isEmpty() ? name : parentName + u':' + name;
    // Looks for another entry with the full name, without regard to case and across the list
    // kinds. The entry's own id is left out, so one that keeps its name, or changes just its
    // capitals, does not stand in its own way.
    const auto claim = [this](const QString &full, const QString &id) {
        const QString holder = m_db.Value(QStringLiteral("SELECT list_id FROM lists WHERE full_name = ? COLLATE NOCASE "
                                                         "AND list_id <> ?"),
                                          {full, id});
        if (!holder.isEmpty())
            throw EStatus{StatusNameInUse, QStringLiteral("The name \"%1\" of the list element is already in use.").arg(full)};
    };
    claim(fullName, listId);
    // Kept before the row is overwritten, to tell afterwards whether the names below have to
    // follow.
    const QString formerFullName = row[3];
    // A text other than "false" makes the entry active. Without the element the status stays as it
    // is.
    if (const TXmlNode *active = body->FirstChild(QStringLiteral("IsActive")))
        row[5] = active->Text().trimmed().compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 ? QStringLiteral("0")
                                                                                                   : QStringLiteral("1");
    // The stored body: what the old one held, with the elements the request names replaced.
    auto stored = ParseXmlTree(QStringLiteral("<b>") + row[9] + QStringLiteral("</b>"));
    if (kind == QStringLiteral("Customer")) {
        const qint64 opening = CustomerAddMod(*body, *stored, add);
        if (add)
            row[lcOpenBalance] = QString::number(opening);
    }
    // These are kept in columns, and ListRet writes them from there. In the body as well they
    // would be answered twice.
    static const QStringList bookkeeping{QStringLiteral("ListID"), QStringLiteral("EditSequence"), QStringLiteral("Name"),
                                         QStringLiteral("IsActive"), QStringLiteral("ParentRef")};
    // Removing and adding are separate passes: an element the request gives more than once would
    // otherwise lose its first copy when the second is handled.
    for (int i = 0; i < body->ChildCount(); ++i) {
        const TXmlNode *c = body->Child(i);
        if (bookkeeping.contains(c->Name(), Qt::CaseInsensitive))
            continue;
        stored->RemoveChildren(c->Name());
    }
    for (int i = 0; i < body->ChildCount(); ++i) {
        const TXmlNode *c = body->Child(i);
        if (!bookkeeping.contains(c->Name(), Qt::CaseInsensitive))
            stored->AddChild(c->Clone());
    }
    row[2] = name;
    row[3] = fullName;
    row[4] = parentId;
    // The new number is what makes an EditSequence read before this change out of date in
    // EditableRow.
    row[6] = QString::number(row[6].toLongLong() + 1);
    row[8] = Now();
    row[9] = stored->InnerXml();
    // The first ten columns of the row go in as they are, followed by the opening balance. The
    // parent's name and the two balances between them are worked out by the query and not stored.
    m_db.Exec(QStringLiteral("INSERT OR REPLACE INTO lists(kind, list_id, name, full_name, parent_id, is_active, edit_seq, "
                             "time_created, time_modified, body, open_balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              row.mid(0, 10) << row[lcOpenBalance]);
    // A renamed or moved entry's jobs, and theirs, carry its new full name.
    if (!add && formerFullName != fullName) {
        QList<std::pair<QString, QString>> pending{{listId, fullName}};
        // Ids already given their new name. A loop of parent references in the file would
        // otherwise keep the queue from running empty.
        QSet<QString> renamed{listId.toUpper()};
        while (!pending.isEmpty()) {
            const auto [parent, parentFull] = pending.takeFirst();
            for (const auto &job : m_db.Query(QStringLiteral("SELECT list_id, name FROM lists WHERE parent_id = ?"), {parent})) {
                if (renamed.contains(job[0].toUpper()))
                    continue;
                renamed.insert(job[0].toUpper());
                const QString jobFull = parentFull + u':' + job[1];
                // The name built for a job may clash with an entry that was there before. The
                // exception then undoes the rename as a whole, the jobs done so far included.
                claim(jobFull, job[0]);
                // The job's edit_seq stays, so a caller who read the job before its customer was
                // renamed can still change it.
                m_db.Exec(QStringLiteral("UPDATE lists SET full_name = ? WHERE list_id = ?"), {jobFull, job[0]});
                pending.append(std::make_pair(job[0], jobFull));
            }
        }
    }
    TRets rets;
    // Read back through ListSelect instead of answered from `row`, whose parent name and balances
    // are not those of the entry as it is now stored.
    rets.push_back(ListRet(m_db.Query(ListSelect + QStringLiteral("WHERE l.list_id = ?"), {listId}).first(), false));
    return Response(rq, std::move(rets));
}

// ---- transactions ----

std::unique_ptr<TXmlNode> TEngine::TxnRet(const TDatabase::TRow &row, bool withLines, bool withLinked)
{
    // kind, txn_id, ref_number, customer_id, txn_date, edit_seq, time_created, time_modified, is_closed, body
    auto ret = std::make_unique<TXmlNode>(row[0] + QStringLiteral("Ret"));
    ret->AddChild(QStringLiteral("TxnID"), row[1]);
    ret->AddChild(QStringLiteral("TimeCreated"), row[6]);
    ret->AddChild(QStringLiteral("TimeModified"), row[7]);
    ret->AddChild(QStringLiteral("EditSequence"), row[5]);
    const auto body = ParseXmlTree(QStringLiteral("<b>") + row[9] + QStringLiteral("</b>"));
    while (body->ChildCount() > 0) {
        auto child = body->TakeChild(0);
        // Line elements are told by "LineRet" in their names, which covers the four kinds.
        // TxnQuery has the same two tests for bodies it copies as text.
        if (!withLines && child->Name().contains(QStringLiteral("LineRet")))
            continue;
        if (!withLinked && child->Name() == QStringLiteral("LinkedTxn"))
            continue;
        ret->AddChild(std::move(child));
    }
    return ret;
}

bool IsTrue(const QString &text)
{
    return text.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// Whether a transaction answers a query's customer and paid-status filters,
// told by its customer id, its IsPaid and its customer's full name.
bool PassesRetFilters(const TXmlNode *entity, const QString &paid, const QString &customerId, const QString &isPaid,
                      const std::function<QString()> &customerName)
{
    // The ListID and the FullName each have to match where given. The customer's name is passed as
    // a function because finding it means looking into the reference, which is spared when the
    // filter gives no name.
    if (entity) {
        const QString id = entity->ChildText(QStringLiteral("ListID")).trimmed();
        const QString name = entity->ChildText(QStringLiteral("FullName")).trimmed();
        if ((!id.isEmpty() && id.compare(customerId, Qt::CaseInsensitive) != 0) ||
            (!name.isEmpty() && name.compare(customerName(), Qt::CaseInsensitive) != 0))
            return false;
    }
    // A transaction without an IsPaid, such as an estimate, counts as not paid, as is_paid does in
    // its column. An unknown status text filters nothing.
    if (!paid.isEmpty() && paid != QStringLiteral("all")) {
        const bool paidOff = IsTrue(isPaid);
        if ((paid == QStringLiteral("paidonly") && !paidOff) || (paid == QStringLiteral("notpaidonly") && paidOff))
            return false;
    }
    return true;
}

// The pointer leads into the vector and is valid until the vector is filled for the next body.
const TBodyElement *FirstWritten(const std::vector<TBodyElement> &elements, const char *name)
{
    for (const TBodyElement &element : elements)
        if (QLatin1StringView(element.Name).compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return &element;
    return nullptr;
}

// TXmlNode::ChildText over split elements.
QString WrittenChildText(const std::vector<TBodyElement> &elements, const char *name)
{
    // An element that holds other elements gives an empty text, like one that is absent.
    const TBodyElement *element = FirstWritten(elements, name);
    return element && element->Leaf ? WrittenText(element->Inner) : QString();
}

// Whether the columns before the body read back as they are stored.
bool IsValidUtf8Row(sqlite3_stmt *statement)
{
    // The short path of TxnQuery copies these bytes into its answer as they are. Bytes that are
    // not valid UTF-8 have to take the long path, where the conversion to QString replaces them.
    for (int c = 0; c < 9; ++c) {
        const QByteArrayView value(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                   sqlite3_column_bytes(statement, c));
        if (!QUtf8StringView(value).isValidUtf8())
            return false;
    }
    return true;
}

// There are two ways to an answer that have to give the same text: a body SplitWrittenBody can
// take apart is copied piece by piece, and another is parsed and built by TxnRet. A change to what
// an answer holds has to be made in both.
QString TEngine::TxnQuery(const TXmlNode &rq, const QString &kind)
{
    QStringList ids, refs;
    for (int i = 0; i < rq.ChildCount(); ++i) {
        const TXmlNode *c = rq.Child(i);
        if (c->Name().compare(QStringLiteral("TxnID"), Qt::CaseInsensitive) == 0)
            ids << c->Text().trimmed();
        else if (c->Name().compare(QStringLiteral("RefNumber"), Qt::CaseInsensitive) == 0)
            refs << c->Text().trimmed();
    }
    const TXmlNode *refFilter = rq.FirstChild(QStringLiteral("RefNumberFilter"));
    const TXmlNode *dates = rq.FirstChild(QStringLiteral("TxnDateRangeFilter"));
    const TXmlNode *entity = rq.FirstChild(QStringLiteral("EntityFilter"));
    const QString paid = rq.ChildText(QStringLiteral("PaidStatus")).trimmed().toLower();
    const bool withLines = IsTrue(rq.ChildText(QStringLiteral("IncludeLineItems")));
    const bool withLinked = IsTrue(rq.ChildText(QStringLiteral("IncludeLinkedTxns")));
    const QStringList includes = Includes(rq);
    // The filters that an index serves are asked of SQLite; the rows it
    // answers are checked again here as they always were.
    QStringList where{QStringLiteral("kind = ?")};
    QStringList args{kind};
    if (!ids.isEmpty()) {
        where << QStringLiteral("txn_id IN (%1)").arg(Placeholders(ids.size()));
        args << ids;
    }
    // As with the names in ListQuery, one number that is not ASCII leaves the whole filter to the
    // check on the rows.
    if (!refs.isEmpty() && std::all_of(refs.cbegin(), refs.cend(), IsAscii)) {
        where << QStringLiteral("ref_number COLLATE NOCASE IN (%1)").arg(Placeholders(refs.size()));
        args << refs;
    }
    AddDateRange(dates, where, args);
    if (entity) {
        const QString id = entity->ChildText(QStringLiteral("ListID")).trimmed();
        const QString name = entity->ChildText(QStringLiteral("FullName")).trimmed();
        if (!id.isEmpty() && IsAscii(id)) {
            where << QStringLiteral("customer_id = ? COLLATE NOCASE");
            args << id;
        }
        if (!name.isEmpty() && IsAscii(name)) {
            where << QStringLiteral("customer_name = ? COLLATE NOCASE");
            args << name;
        }
        // A customer's few rows come from its index and are sorted, rather
        // than every row of the kind read in date order ("+" keeps SQLite
        // from taking the kind's date index).
        if (where.size() > 1 && where.last().startsWith(QLatin1StringView("customer_")))
            where.first() = QStringLiteral("+kind = ?");
    }
    // Other texts, "all" among them, add no condition. The derived column answers this without a
    // look at the body.
    if (paid == QStringLiteral("paidonly") || paid == QStringLiteral("notpaidonly")) {
        where << QStringLiteral("is_paid = ?");
        args << (paid == QStringLiteral("paidonly") ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Each answer is written from the stored body's text where that is
    // already what reading and writing it gives (SplitWrittenBody), so that
    // thousands of payments are not each read into a tree and written out.
    const QString refText = refFilter ? refFilter->ChildText(QStringLiteral("RefNumber")) : QString();
    const QString refHow =
        refFilter ? refFilter->ChildText(QStringLiteral("MatchCriterion")).trimmed().toLower() : QString();
    const QString fromDate = dates ? dates->ChildText(QStringLiteral("FromTxnDate")).trimmed() : QString();
    const QString toDate = dates ? dates->ChildText(QStringLiteral("ToTxnDate")).trimmed() : QString();
    // A written element's name is ASCII: it is one of these or none.
    QList<QByteArray> asciiIncludes;
    for (const QString &include : includes)
        if (IsAscii(include))
            asciiIncludes << include.toLatin1();
    QByteArray answered;
    int count = 0;
    // Declared outside the callback so that its storage is used again from row to row.
    std::vector<TBodyElement> elements;
    const auto text = [](sqlite3_stmt *row, int column) {
        return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                              sqlite3_column_bytes(row, column));
    };
    m_db.Scan(QStringLiteral("SELECT kind, txn_id, ref_number, customer_id, txn_date, edit_seq, time_created, "
                             "time_modified, is_closed, body FROM txns WHERE ") +
                  where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY txn_date, ref_number"),
              args, [&](sqlite3_stmt *statement) {
        // The nine columns before the body, as strings for the checks. The body is left as bytes,
        // since many rows are turned away or copied without it being converted.
        TDatabase::TRow row;
        for (int c = 0; c < 9; ++c)
            row << QString::fromUtf8(text(statement, c));
        if (!ids.isEmpty() && !ids.contains(row[1], Qt::CaseInsensitive))
            return;
        if (!refs.isEmpty() && !refs.contains(row[2], Qt::CaseInsensitive))
            return;
        if (refFilter) {
            const bool hit = refHow == QStringLiteral("contains")   ? row[2].contains(refText, Qt::CaseInsensitive)
                             : refHow == QStringLiteral("endswith") ? row[2].endsWith(refText, Qt::CaseInsensitive)
                                                                    : row[2].startsWith(refText, Qt::CaseInsensitive);
            if (!hit)
                return;
        }
        // The SQL has already applied the same bounds; the comparison is again one of texts.
        if ((!fromDate.isEmpty() && row[4] < fromDate) || (!toDate.isEmpty() && row[4] > toDate))
            return;
        const QByteArrayView body = text(statement, 9);
        if (!SplitWrittenBody(body, elements) || !IsValidUtf8Row(statement)) {
            // Read whole, as any body the engine did not write.
            row << QString::fromUtf8(body);
            auto ret = TxnRet(row, withLines, withLinked);
            if (!PassesRetFilters(entity, paid, row[3], ret->ChildText(QStringLiteral("IsPaid")),
                                  [&ret] {
                                      const TXmlNode *customer = ret->FirstChild(QStringLiteral("CustomerRef"));
                                      return customer ? customer->ChildText(QStringLiteral("FullName")) : QString();
                                  }))
                return;
            // Comes after the filters, which read IsPaid and CustomerRef from this same tree. A
            // request that does not ask for those elements would otherwise have them gone before
            // they are tested.
            ApplyIncludes(*ret, includes);
            answered += ret->OuterXml().toUtf8();
            ++count;
            return;
        }
        // The customer's name is found by splitting the reference's inner text a second time. A
        // reference that cannot be split gives an empty name, which matches no filter with a name.
        if (!PassesRetFilters(entity, paid, row[3], WrittenChildText(elements, "IsPaid"), [&elements] {
                const TBodyElement *customer = FirstWritten(elements, "CustomerRef");
                std::vector<TBodyElement> parts;
                return customer && !customer->Leaf && SplitWrittenBody(customer->Inner, parts)
                           ? WrittenChildText(parts, "FullName")
                           : QString();
            }))
            return;
        ++count;
        const QByteArrayView kind = text(statement, 0);
        // Emptiness is tested on `includes`, not on the ASCII names: a request whose one name is
        // not ASCII still filters, and gets an aggregate without elements.
        const auto wanted = [&](QByteArrayView name) {
            return includes.isEmpty() ||
                   std::any_of(asciiIncludes.cbegin(), asciiIncludes.cend(), [name](const QByteArray &include) {
                       return QLatin1StringView(include).compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
                   });
        };
        // Columns hold plain text and are escaped on the way out. The pieces of the body below are
        // XML already and are copied as they stand; escaping them would double the entities.
        const auto element = [&](const char *name, int column) {
            if (!wanted(name))
                return;
            answered += '<';
            answered += name;
            answered += '>';
            const QByteArrayView value = text(statement, column);
            AppendXmlText(answered, value.data(), int(value.size()));
            answered += "</";
            answered += name;
            answered += '>';
        };
        answered += '<';
        answered += kind;
        answered += "Ret>";
        element("TxnID", 1);
        element("TimeCreated", 6);
        element("TimeModified", 7);
        element("EditSequence", 5);
        // The same rules and the same order as in TxnRet: first the four columns, then the body's
        // elements as stored.
        for (const TBodyElement &child : elements) {
            if (!withLines && child.Name.contains("LineRet"))
                continue;
            if (!withLinked && child.Name == "LinkedTxn")
                continue;
            if (wanted(child.Name))
                answered += child.Outer;
        }
        answered += "</";
        answered += kind;
        answered += "Ret>";
    });
    // A missing TxnID is an error, while a RefNumber without a match is a search that found
    // nothing and gives StatusNoMatch. As with lists, one id found out of several is enough.
    if (count == 0 && !ids.isEmpty())
        return Response(rq, {}, StatusNotFound,
                        QStringLiteral("The query request has not been fully completed. There was a required element "
                                       "(\"%1\") that could not be found in QuickBooks.")
                            .arg(ids.first()));
    return TextResponse(rq, QString::fromUtf8(answered), count == 0 ? StatusNoMatch : 0);
}

QString TEngine::ItemKind(const QString &listId)
{
    return m_db.Value(QStringLiteral("SELECT kind FROM lists WHERE list_id = ?"), {listId});
}

bool TEngine::IsNeverTaxed(const QString &itemKind)
{
    static const QStringList kinds{QStringLiteral("ItemSubtotal"), QStringLiteral("ItemSalesTax"),
                                   QStringLiteral("ItemSalesTaxGroup"), QStringLiteral("ItemPayment"),
                                   QStringLiteral("ItemGroup")};
    return kinds.contains(itemKind);
}

std::unique_ptr<TXmlNode> TEngine::CustomerTaxCode(const QString &customerListId)
{
    // A customer that does not exist gives an empty body, and so no code. The code is cloned
    // because the tree it sits in ends with this function.
    const auto customer = ParseXmlTree(QStringLiteral("<b>") +
                                       m_db.Value(QStringLiteral("SELECT body FROM lists WHERE list_id = ?"), {customerListId}) +
                                       QStringLiteral("</b>"));
    const TXmlNode *code = customer->FirstChild(QStringLiteral("SalesTaxCodeRef"));
    return code ? code->Clone() : nullptr;
}

qint64 TEngine::TaxItemRate(const QString &listId)
{
    const auto item = ParseXmlTree(QStringLiteral("<b>") +
                                   m_db.Value(QStringLiteral("SELECT body FROM lists WHERE list_id = ?"), {listId}) +
                                   QStringLiteral("</b>"));
    // A rate of "7.25" gives 72500. An item without a readable rate counts as 0.
    if (ItemKind(listId) != QStringLiteral("ItemSalesTaxGroup"))
        return ScaledDecimal(item->ChildText(QStringLiteral("TaxRate")), 4).value_or(0);
    qint64 rate = 0;
    for (int i = 0; i < item->ChildCount(); ++i)
        if (item->Child(i)->Name() == QStringLiteral("ItemSalesTaxRef")) {
            // Members are followed when they are plain sales tax items, so the recursion is one
            // level deep and a group inside a group adds nothing. Members of 6.25 and 1.5 percent
            // give 62500 + 15000 = 77500.
            const QString member = item->Child(i)->ChildText(QStringLiteral("ListID"));
            if (ItemKind(member) == QStringLiteral("ItemSalesTax"))
                rate += TaxItemRate(member);
        }
    return rate;
}

// "8.125", "7.25", "7": as QuickBooks writes a percentage.
QString TEngine::PercentText(qint64 tenThousandths)
{
    // Four decimals are written and trailing zeros cut: 72500 goes from "7.2500" to "7.25". The
    // point stops the cutting, so 100000 goes from "10.0000" to "10." and then "10", not "1".
    QString text = QString::number(double(tenThousandths) / 10'000.0, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The order matters: lines get amounts, payment and tax lines are adjusted, the running amounts
// are worked out, and then the lines are summed, taxed and totalled. Each stage reads what the one
// before it wrote into the lines.
void TEngine::ComputeTotals(TXmlNode &body, const QString &kind)
{
    if (kind == QStringLiteral("ReceivePayment"))
        return;
    const QString lineName = kind + QStringLiteral("LineRet");
    qint64 subtotal = 0, taxable = 0;
    std::vector<TXmlNode *> lines;
    for (int i = 0; i < body.ChildCount(); ++i) {
        TXmlNode *line = body.Child(i);
        if (line->Name() != lineName)
            continue;
        lines.push_back(line);
        // An amount given stands, even where quantity times rate would differ. One that is missing
        // is worked out: 3 at 19.99 is 300000 * 1999000 / 100,000,000 = 5997, so 59.97.
        if (line->ChildText(QStringLiteral("Amount")).trimmed().isEmpty()) {
            line->RemoveChildren(QStringLiteral("Amount"));
            // The product may be far outside the range of an amount though both factors are within
            // it. It stays in 128 bits until CheckedResult has tested it.
            const qint64 amount = CheckedResult(
                QStringLiteral("Amount"),
                MulRound(LineFactor(*line, QStringLiteral("Quantity")), LineFactor(*line, QStringLiteral("Rate")),
                         FactorUnitsPerCent));
            line->AddChild(QStringLiteral("Amount"), Decimal(amount));
        }
    }
    // A line without an item, such as a plain description, has an empty kind. It matches none of
    // the special cases and is counted with its amount.
    const auto lineKind = [this](const TXmlNode &line) {
        const TXmlNode *item = line.FirstChild(QStringLiteral("ItemRef"));
        return item ? ItemKind(item->ChildText(QStringLiteral("ListID"))) : QString();
    };
    for (TXmlNode *line : lines) {
        const QString itemKind = lineKind(*line);
        if (itemKind == QStringLiteral("ItemPayment")) {
            // A payment lowers what is owed, whichever sign it came with.
            for (const QString &field : {QStringLiteral("Rate"), QStringLiteral("Amount")}) {
                const QString text = line->ChildText(field).trimmed();
                // A blank or zero field is left as it was; a minus sign before it would give "-0"
                // or a lone "-".
                if (text.isEmpty() || ScaledDecimal(text, FactorDecimals).value_or(0) == 0)
                    continue;
                // The sign is set on the text, not on a number, so that a rate keeps the decimals
                // it was given. "5" and "+5" become "-5", and "-5" stays.
                line->RemoveChildren(field);
                line->AddChild(field, text.startsWith(u'-') ? text : u'-' + (text.startsWith(u'+') ? text.mid(1) : text));
            }
        } else if ((itemKind == QStringLiteral("ItemSalesTax") || itemKind == QStringLiteral("ItemSalesTaxGroup")) &&
                   line->ChildText(QStringLiteral("RatePercent")).trimmed().isEmpty()) {
            // A sales tax as a line charges its rate (a group the sum of its
            // members') on the line above.
            line->AddChild(QStringLiteral("RatePercent"),
                           PercentText(TaxItemRate(line->FirstChild(QStringLiteral("ItemRef"))->ChildText(QStringLiteral("ListID")))));
        }
    }
    const auto isSubtotal = [&lineKind](const TXmlNode &line) { return lineKind(line) == QStringLiteral("ItemSubtotal"); };
    // By now payment lines are negative and sales tax lines have their RatePercent. The sums below
    // read the Amount of the lines as this call leaves it.
    WorkOutLineAmounts(lines, isSubtotal);
    for (TXmlNode *line : lines) {
        const QString itemKind = lineKind(*line);
        // A subtotal is not counted again.
        if (itemKind == QStringLiteral("ItemSubtotal"))
            continue;
        const qint64 amount = Hundredths(line->ChildText(QStringLiteral("Amount")));
        // Tested at each addition, so the 64-bit sum is within range before the next line is added
        // to it.
        subtotal = CheckedResult(QStringLiteral("Subtotal"), __int128(subtotal) + amount);
        // A line is taxable when its code's stored body holds the literal text of a true IsTaxable
        // element. That body therefore has to be written without blanks inside the element and
        // with a small "true".
        const TXmlNode *code = line->FirstChild(QStringLiteral("SalesTaxCodeRef"));
        if (code && !IsNeverTaxed(itemKind) &&
            m_db.Value(QStringLiteral("SELECT body FROM lists WHERE list_id = ?"), {code->ChildText(QStringLiteral("ListID"))})
                .contains(QStringLiteral("<IsTaxable>true</IsTaxable>")))
            taxable = CheckedResult(QStringLiteral("Subtotal"), __int128(taxable) + amount);
    }
    qint64 ratePercent = 0; // ten-thousandths of a percent: the rate as kept, never cut to hundredths
    // Without a sales tax item the rate stays 0, and so does the tax, whatever the lines' codes
    // say.
    if (const TXmlNode *tax = body.FirstChild(QStringLiteral("ItemSalesTaxRef"))) {
        ratePercent = TaxItemRate(tax->ChildText(QStringLiteral("ListID")));
        body.RemoveChildren(QStringLiteral("SalesTaxPercentage"));
        body.AddChild(QStringLiteral("SalesTaxPercentage"), PercentText(ratePercent));
    }
    // Cents times ten-thousandths of a percent, over 10^4 * 100. 100.00 taxable at 8.125 percent
    // is 10000 * 81250 / 1,000,000 = 812.5, rounded to 813 cents. The tax is rounded once on the
    // whole sum, not line by line.
    const qint64 tax = CheckedResult(QStringLiteral("SalesTaxTotal"), MulRound(taxable, ratePercent, 1'000'000));
    // Called for the test alone. Once it has passed, the plain additions below cannot overflow.
    CheckedResult(QStringLiteral("TotalAmount"), __int128(subtotal) + tax);
    // AddChild appends, so sums from an earlier run are removed first; ChildText might otherwise
    // read the old one.
    for (const QString &name : {QStringLiteral("Subtotal"), QStringLiteral("SalesTaxTotal"), QStringLiteral("TotalAmount")})
        body.RemoveChildren(name);
    body.AddChild(QStringLiteral("Subtotal"), Decimal(subtotal));
    body.AddChild(QStringLiteral("SalesTaxTotal"), Decimal(tax));
    body.AddChild(QStringLiteral("TotalAmount"), Decimal(subtotal + tax));
    if (kind == QStringLiteral("Invoice")) {
        // Payments are held as a negative amount, so the balance is a plain sum: a total of 100.00
        // with -30.00 applied leaves 70.00. A new invoice has no such element and starts at 0.
        const qint64 applied = Hundredths(body.ChildText(QStringLiteral("AppliedAmount")));
        body.RemoveChildren(QStringLiteral("AppliedAmount"));
        body.RemoveChildren(QStringLiteral("BalanceRemaining"));
        body.RemoveChildren(QStringLiteral("IsPaid"));
        body.AddChild(QStringLiteral("AppliedAmount"), Decimal(applied));
        body.AddChild(QStringLiteral("BalanceRemaining"), Decimal(subtotal + tax + applied));
        // A balance of zero or less counts as paid, so an invoice with a total of 0.00 is paid
        // from the start.
        body.AddChild(QStringLiteral("IsPaid"), subtotal + tax + applied <= 0 ? QStringLiteral("true")
                                                                             : QStringLiteral("false"));
    }
}

// The stored body is rebuilt in steps: fields, then lines, then links, then what a payment
// applies, then totals; the columns are copied from the result. A payment changes its invoices
// before it is stored itself, and a refusal after that relies on ServeFile's savepoint to undo
// them.
QString TEngine::TxnAddMod(const TXmlNode &rq, const QString &kind, bool add, const TTakenShape &taken)
{
    const TXmlNode *data = rq.FirstChild(kind + (add ? QStringLiteral("Add") : QStringLiteral("Mod")));
    if (!data)
        return Response(rq, {}, StatusBadRequest, QStringLiteral("The request has no %1 element.").arg(kind));
    auto request = data->Clone();
    QStringList clearedRefs;
    // The names of references given empty at the top level. They have left the request by now, and
    // are removed from the stored body below.
    ResolveRefs(*request, taken, &clearedRefs);
    TDatabase::TRow row;
    const QString txnId = add ? m_db.NextId(QStringLiteral("txn")) : request->ChildText(QStringLiteral("TxnID")).trimmed();
    std::unique_ptr<TXmlNode> stored;
    if (add) {
        row = {kind, txnId, QString(), QString(), QString(), QStringLiteral("0"), Now(), Now(), QStringLiteral("0"), QString()};
        stored = std::make_unique<TXmlNode>(QStringLiteral("b"));
    } else {
        // The last two arguments are the positions of edit_seq and ref_number in this SELECT,
        // whose order is also the one TxnRet expects.
        row = EditableRow(QStringLiteral("SELECT kind, txn_id, ref_number, customer_id, txn_date, edit_seq, "
                                         "time_created, time_modified, is_closed, body FROM txns WHERE txn_id = ? AND kind = ?"),
                          kind, txnId, *request, 5, 2);
        stored = ParseXmlTree(QStringLiteral("<b>") + row[9] + QStringLiteral("</b>"));
        // Has to come before the request is merged, while the stored body still shows the former
        // customer.
        CheckCustomerKept(*request, clearedRefs, *stored, kind);
    }
    const QString lineAdd = kind + QStringLiteral("LineAdd"), lineMod = kind + QStringLiteral("LineMod");
    // Lines are replaced as a set. A change without lines keeps those stored; one that names two
    // of three lines drops the third.
    bool linesGiven = false;
    for (int i = 0; i < request->ChildCount(); ++i) {
        const QString name = request->Child(i)->Name();
        if (name == lineAdd || name == lineMod)
            linesGiven = true;
    }
    // The lines a change may name: the transaction's own.
    QStringList ownLines;
    // Collected before the stored lines are removed, as they are what a changed line's id is
    // checked against. A new transaction has none, so an id given in an add is refused.
    for (int i = 0; i < stored->ChildCount(); ++i)
        if (stored->Child(i)->Name() == kind + QStringLiteral("LineRet"))
            ownLines << stored->Child(i)->ChildText(QStringLiteral("TxnLineID")).trimmed();
    if (linesGiven)
        stored->RemoveChildren(kind + QStringLiteral("LineRet"));
    for (const QString &name : clearedRefs)
        stored->RemoveChildren(name);
    static const QStringList bookkeeping{QStringLiteral("TxnID"), QStringLiteral("EditSequence"),
                                         QStringLiteral("LinkToTxnID")};
    for (int i = 0; i < request->ChildCount(); ++i) {
        const TXmlNode *c = request->Child(i);
        // These need more than copying and are dealt with below: lines get ids and tax codes, and
        // applications have to change the invoices. The ids and the edit sequence are kept in
        // columns.
        if (bookkeeping.contains(c->Name(), Qt::CaseInsensitive) || c->Name() == lineAdd || c->Name() == lineMod ||
            (kind == QStringLiteral("ReceivePayment") && IsApplication(c->Name())))
            continue;
        stored->RemoveChildren(c->Name());
        stored->AddChild(c->Clone());
    }
    // Every transaction here is a customer's: one left without is refused.
    const TXmlNode *owner = stored->FirstChild(QStringLiteral("CustomerRef"));
    if (!owner)
        throw EStatus{StatusMissingElement, QStringLiteral("There is a missing element: \"CustomerRef\".")};
    const QString ownerId = owner->ChildText(QStringLiteral("ListID"));
    // A new invoice linked to a sales order of its customer that is not invoiced yet.
    QString linkedOrder;
    // A request that came without a version is let through the version test, as m_version is null
    // then.
    if (const TXmlNode *link = request->FirstChild(QStringLiteral("LinkToTxnID"))) {
        // An invoice links to its sales order from qbXML 6.0 on.
        if (!m_version.isNull() && m_version < QVersionNumber(6, 0))
            throw EStatus{StatusBadRequest, QStringLiteral("LinkToTxnID needs qbXML 6.0 or later.")};
        const QString given = link->Text().trimmed();
        const auto orders =
            m_db.Query(QStringLiteral("SELECT txn_id, kind, customer_id, ref_number, body FROM txns WHERE txn_id = ?"), {given});
        // An order invoiced already is refused as such, whoever asks.
        if (!orders.isEmpty() && orders.first()[1] == QStringLiteral("SalesOrder")) {
            const auto order = ParseXmlTree(QStringLiteral("<b>") + orders.first()[4] + QStringLiteral("</b>"));
            for (int i = 0; i < order->ChildCount(); ++i)
                if (order->Child(i)->Name() == QStringLiteral("LinkedTxn") &&
                    order->Child(i)->ChildText(QStringLiteral("TxnType")).trimmed() == QStringLiteral("Invoice"))
                    throw EStatus{StatusAlreadyLinked, QStringLiteral("The sales order \"%1\" already has a linked "
                                                                      "invoice.").arg(orders.first()[3])};
        }
        // The cases are tried in this order because the later ones read orders.first(), which
        // exists once the first case is ruled out. An empty text means that the link is good.
        const QString why = orders.isEmpty() ? QStringLiteral("the file holds no such transaction")
                            : orders.first()[1] != QStringLiteral("SalesOrder")
                                ? QStringLiteral("an invoice links to a sales order, and this is a %1").arg(orders.first()[1])
                            : orders.first()[2].compare(ownerId, Qt::CaseInsensitive) != 0
                                ? QStringLiteral("the sales order is another customer's")
                                : QString();
        if (!why.isEmpty())
            throw EStatus{StatusNotFound, QStringLiteral("There is an invalid reference to QuickBooks transaction \"%1\" in "
                                                         "the request: %2.").arg(Shown(given), why)};
        linkedOrder = orders.first()[0];
    }
    QSet<QString> changedLines;
    for (int i = 0; i < request->ChildCount(); ++i) {
        const TXmlNode *c = request->Child(i);
        if (c->Name() != lineAdd && c->Name() != lineMod)
            continue;
        auto line = c->Clone();
        line->SetName(kind + QStringLiteral("LineRet"));
        const QString lineId = line->ChildText(QStringLiteral("TxnLineID")).trimmed();
        line->RemoveChildren(QStringLiteral("TxnLineID"));
        // A line without an id, or with -1, is a new one and draws an id from the counter. In a
        // change new and kept lines may be mixed, and they are stored in the order of the request.
        if (lineId.isEmpty() || lineId == QStringLiteral("-1")) {
            line->AddChild(QStringLiteral("TxnLineID"), m_db.NextId(QStringLiteral("line")));
        } else {
            // A line changed is one of the transaction's own, named once.
            const auto own = std::find_if(ownLines.cbegin(), ownLines.cend(), [&lineId](const QString &id) {
                return id.compare(lineId, Qt::CaseInsensitive) == 0;
            });
            if (own == ownLines.cend())
                throw EStatus{StatusNotFound, QStringLiteral("There is an invalid reference to QuickBooks %1 line \"%2\" "
                                                             "in the request: the %1 has no such line.")
                                                  .arg(kind, Shown(lineId))};
            if (changedLines.contains(*own))
                throw EStatus{StatusBadRequest, QStringLiteral("Two lines of the request change the %1 line \"%2\".")
                                                    .arg(kind, *own)};
            changedLines.insert(*own);
            // The id is written as the stored line had it, whatever the capitals in the request.
            line->AddChild(QStringLiteral("TxnLineID"), *own);
        }
        if (const TXmlNode *item = line->FirstChild(QStringLiteral("ItemRef"))) {
            const auto items = m_db.Query(QStringLiteral("SELECT body FROM lists WHERE list_id = ?"),
                                          {item->ChildText(QStringLiteral("ListID"))});
            const QString itemBody = items.isEmpty() ? QString() : items.first()[0];
            // The line's own tax code comes first, then the item's, then the customer's. The last
            // is skipped for kinds that carry no code. A line that ends up without a code is not
            // taxed.
            if (!line->FirstChild(QStringLiteral("SalesTaxCodeRef")) && !itemBody.isEmpty()) {
                const auto parsed = ParseXmlTree(QStringLiteral("<b>") + itemBody + QStringLiteral("</b>"));
                if (const TXmlNode *code = parsed->FirstChild(QStringLiteral("SalesTaxCodeRef")))
                    line->AddChild(code->Clone());
                else if (!IsNeverTaxed(ItemKind(item->ChildText(QStringLiteral("ListID")))))
                    // An item without a code of its own takes the customer's.
                    if (const auto customer = CustomerTaxCode(ownerId))
                        line->AddChild(customer->Clone());
            }
        }
        stored->AddChild(std::move(line));
    }
    if (!linkedOrder.isEmpty()) {
        // One half of the link. The order gets the other half once the invoice is stored.
        TXmlNode *linked = stored->AddChild(QStringLiteral("LinkedTxn"));
        linked->AddChild(QStringLiteral("TxnID"), linkedOrder);
        linked->AddChild(QStringLiteral("TxnType"), QStringLiteral("SalesOrder"));
    }
    if (kind == QStringLiteral("ReceivePayment")) {
        // Apply the payment to the invoices it names: the customer's own, up
        // to what each has open. A change that names any replaces them all.
        bool reapplied = false;
        // One application in the request is enough to replace the whole set. Without any, the
        // stored ones stay and the invoices are not touched.
        for (int i = 0; i < request->ChildCount(); ++i)
            reapplied = reapplied || IsApplication(request->Child(i)->Name());
        if (reapplied && !add) {
            // The old amounts go back first, so that the invoices show what is open without this
            // payment. An invoice of 100.00 paid in full has 0.00 open; changing the payment to
            // 60.00 would be refused if the 100.00 were not returned before the test.
            GiveBack(*stored);
            stored->RemoveChildren(QStringLiteral("AppliedToTxnRet"));
        }
        const TXmlNode *payer = stored->FirstChild(QStringLiteral("CustomerRef"));
        const QString payerId = payer ? payer->ChildText(QStringLiteral("ListID")).trimmed() : QString();
        for (int i = 0; i < request->ChildCount(); ++i) {
            const TXmlNode *applied = request->Child(i);
            if (!IsApplication(applied->Name()))
                continue;
            const QString invoiceId = applied->ChildText(QStringLiteral("TxnID")).trimmed();
            // The payer is part of the search, so an invoice of another customer is reported as
            // not found.
            const auto invoices = m_db.Query(QStringLiteral("SELECT body, ref_number, txn_date, edit_seq FROM txns "
                                                            "WHERE txn_id = ? AND kind = 'Invoice' "
                                                            "AND customer_id = ? COLLATE NOCASE"),
                                             {invoiceId, payerId});
            if (invoices.isEmpty())
                throw EStatus{StatusNotFound, QStringLiteral("There is an invalid reference to QuickBooks invoice \"%1\" "
                                                             "in the request.").arg(invoiceId)};
            // Read from the table at each turn. Two applications to one invoice in the same
            // request therefore see each other: the second finds the balance the first has left.
            auto invoice = ParseXmlTree(QStringLiteral("<b>") + invoices.first()[0] + QStringLiteral("</b>"));
            const QString amountText = applied->ChildText(QStringLiteral("PaymentAmount"));
            const qint64 amount = Hundredths(amountText);
            if (IsNegative(amountText))
                throw EStatus{StatusInvalidValue, QStringLiteral("The \"%1 PaymentAmount\" field has an invalid value "
                                                                 "\"%2\": a payment cannot apply a negative amount.")
                                                      .arg(applied->Name(), Shown(amountText.trimmed()))};
            const qint64 open = Hundredths(invoice->ChildText(QStringLiteral("BalanceRemaining")));
            // An amount equal to the balance is allowed and leaves the invoice paid.
            if (amount > open)
                throw EStatus{StatusBadRequest, QStringLiteral("The payment amount %1 applied to invoice \"%2\" is more "
                                                               "than its balance due of %3.")
                                                    .arg(Decimal(amount), invoices.first()[1], Decimal(open))};
            const qint64 before = Hundredths(invoice->ChildText(QStringLiteral("AppliedAmount")));
            invoice->RemoveChildren(QStringLiteral("AppliedAmount"));
            // Paying 30.00 on an invoice that has -20.00 applied gives -50.00. GiveBack adds the
            // same amount to undo it.
            invoice->AddChild(QStringLiteral("AppliedAmount"), Decimal(before - amount));
            ComputeTotals(*invoice, QStringLiteral("Invoice"));
            // The raised edit_seq makes a copy of the invoice read before the payment out of date.
            // The update of the body sets off the trigger that refreshes is_paid and open_amount.
            m_db.Exec(QStringLiteral("UPDATE txns SET body = ?, edit_seq = edit_seq + 1 WHERE txn_id = ?"),
                      {invoice->InnerXml(), invoiceId});
            TXmlNode *ret = stored->AddChild(QStringLiteral("AppliedToTxnRet"));
            ret->AddChild(QStringLiteral("TxnID"), invoiceId);
            ret->AddChild(QStringLiteral("TxnType"), QStringLiteral("Invoice"));
            ret->AddChild(QStringLiteral("TxnDate"), invoices.first()[2]);
            ret->AddChild(QStringLiteral("RefNumber"), invoices.first()[1]);
            // The balance right after this application. It is stored with the payment and does not
            // follow later changes of the invoice.
            ret->AddChild(QStringLiteral("BalanceRemaining"), invoice->ChildText(QStringLiteral("BalanceRemaining")));
            ret->AddChild(QStringLiteral("Amount"), Decimal(amount));
        }
        // Runs for payments without applications as well, so that the total is tested and brought
        // to cents in each case.
        CheckPaymentCovers(*stored);
    }
    ComputeTotals(*stored, kind);
    // Tested apart from the balance below, so that an invoice without payments gets a message
    // about its total and not about money applied to it.
    if (kind == QStringLiteral("Invoice") && Hundredths(stored->ChildText(QStringLiteral("TotalAmount"))) < 0)
        throw EStatus{StatusInvalidValue, QStringLiteral("The \"TotalAmount\" field has an invalid value \"%1\": "
                                                         "an invoice's total cannot be below zero.")
                                              .arg(stored->ChildText(QStringLiteral("TotalAmount")))};
    // What was paid on an invoice stays paid on it: a change may not take
    // its total below that.
    if (kind == QStringLiteral("Invoice") && Hundredths(stored->ChildText(QStringLiteral("BalanceRemaining"))) < 0)
        throw EStatus{StatusModifyRefused,
                      QStringLiteral("Invoice \"%1\" cannot come to %2: payments of %3 are applied to it. Take "
                                     "them off it first.")
                          .arg(stored->ChildText(QStringLiteral("RefNumber")),
                               stored->ChildText(QStringLiteral("TotalAmount")),
                               Decimal(-Hundredths(stored->ChildText(QStringLiteral("AppliedAmount")))))};
    // Written as year, month, day, which the date filters need for comparing texts.
    if (!stored->FirstChild(QStringLiteral("TxnDate")))
        stored->AddChild(QStringLiteral("TxnDate"), QDate::currentDate().toString(Qt::ISODate));
    // Just a new transaction draws a number; a change that empties its number leaves it empty.
    // Payments are not numbered, as their RefNumber is the payer's, such as a check number.
    if (add && stored->ChildText(QStringLiteral("RefNumber")).trimmed().isEmpty() &&
        kind != QStringLiteral("ReceivePayment")) {
        // An empty element in the request counts as none given.
        stored->RemoveChildren(QStringLiteral("RefNumber"));
        stored->AddChild(QStringLiteral("RefNumber"), NextRefNumber(kind));
    }
    const TXmlNode *customer = stored->FirstChild(QStringLiteral("CustomerRef"));
    // The columns are taken from the finished body, so that a search by column and the answer from
    // the body agree.
    row[2] = stored->ChildText(QStringLiteral("RefNumber"));
    row[3] = customer ? customer->ChildText(QStringLiteral("ListID")) : QString();
    row[4] = stored->ChildText(QStringLiteral("TxnDate"));
    row[5] = QString::number(row[5].toLongLong() + 1);
    row[7] = Now();
    // Either mark closes the transaction. QuantityOnSalesOrder leaves closed orders out by this
    // column.
    row[8] = IsTrue(stored->ChildText(QStringLiteral("IsManuallyClosed"))) ||
                     IsTrue(stored->ChildText(QStringLiteral("IsFullyInvoiced")))
                 ? QStringLiteral("1")
                 : QStringLiteral("0");
    row[9] = stored->InnerXml();
    // A change replaces the row too, which sets the derived columns back to their defaults; the
    // insert trigger fills them from the new body in the same statement.
    m_db.Exec(QStringLiteral("INSERT OR REPLACE INTO txns(kind, txn_id, ref_number, customer_id, txn_date, edit_seq, "
                             "time_created, time_modified, is_closed, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              row);
    // Follows the insert, so the order does not point to an invoice that is not stored.
    if (!linkedOrder.isEmpty()) {
        // The order now carries its invoice and counts as invoiced.
        auto order = ParseXmlTree(QStringLiteral("<b>") +
                                  m_db.Value(QStringLiteral("SELECT body FROM txns WHERE txn_id = ?"), {linkedOrder}) +
                                  QStringLiteral("</b>"));
        TXmlNode *linked = order->AddChild(QStringLiteral("LinkedTxn"));
        linked->AddChild(QStringLiteral("TxnID"), txnId);
        linked->AddChild(QStringLiteral("TxnType"), QStringLiteral("Invoice"));
        order->RemoveChildren(QStringLiteral("IsFullyInvoiced"));
        order->AddChild(QStringLiteral("IsFullyInvoiced"), QStringLiteral("true"));
        // is_closed is set here directly, as the order does not pass through the code above that
        // works it out from the body. The derived columns follow through the trigger.
        m_db.Exec(QStringLiteral("UPDATE txns SET body = ?, is_closed = 1, edit_seq = edit_seq + 1 WHERE txn_id = ?"),
                  {order->InnerXml(), linkedOrder});
    }
    TRets rets;
    // Answered from the row just written, with its lines and links, whether or not the request
    // asked for them.
    rets.push_back(TxnRet(row, true, true));
    return Response(rq, std::move(rets));
}

// Lists transactions of different kinds side by side, including kinds that have no query of their
// own here. It writes its answer in the same manner as the short path of TxnQuery, but from
// columns alone.
QString TEngine::TransactionQuery(const TXmlNode &rq)
{
    QStringList types;
    if (const TXmlNode *filter = rq.FirstChild(QStringLiteral("TransactionTypeFilter")))
        for (int i = 0; i < filter->ChildCount(); ++i)
            types << filter->Child(i)->Text().trimmed();
    const QString ref = rq.ChildText(QStringLiteral("RefNumber")).trimmed();
    const TXmlNode *entity = rq.FirstChild(QStringLiteral("TransactionEntityFilter"));
    const QString entityName = entity ? entity->ChildText(QStringLiteral("FullName")).trimmed() : QString();
    const TXmlNode *dates = rq.FirstChild(QStringLiteral("TransactionDateRangeFilter"));
    // Everything a TransactionRet holds is kept in columns: no body is read.
    QStringList where{QStringLiteral("1")};
    // The "1" in `where` is a condition that holds for any row. It keeps the statement valid when
    // the request gives no filter.
    QStringList args;
    if (!types.isEmpty() && std::all_of(types.cbegin(), types.cend(), IsAscii)) {
        where << QStringLiteral("kind COLLATE NOCASE IN (%1)").arg(Placeholders(types.size()));
        args << types;
    }
    if (!ref.isEmpty() && IsAscii(ref)) {
        where << QStringLiteral("ref_number = ? COLLATE NOCASE");
        args << ref;
    }
    if (!entityName.isEmpty() && IsAscii(entityName)) {
        where << QStringLiteral("customer_name = ? COLLATE NOCASE");
        args << entityName;
    }
    AddDateRange(dates, where, args);
    // A year holds thousands: each answer is written out as UTF-8 text
    // straight from the columns, as its element tree would write it.
    const QStringList includes = Includes(rq);
    const auto wanted = [&](const char *name) {
        return includes.isEmpty() || includes.contains(QString::fromLatin1(name).toLower());
    };
    // Decided once for the whole query instead of once per row, since it depends on the request
    // alone.
    const bool withType = wanted("TxnType"), withId = wanted("TxnID"), withDate = wanted("TxnDate"),
               withEntity = wanted("EntityRef"), withRef = wanted("RefNumber"), withAmount = wanted("Amount"),
               withMemo = wanted("Memo");
    QByteArray answered;
    int count = 0;
    const auto text = [](sqlite3_stmt *row, int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                 sqlite3_column_bytes(row, column));
    };
    const auto element = [&](const char *name, sqlite3_stmt *row, int column) {
        answered += '<';
        answered += name;
        answered += '>';
        AppendXmlText(answered, reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                      sqlite3_column_bytes(row, column));
        answered += "</";
        answered += name;
        answered += '>';
    };
    m_db.Scan(QStringLiteral("SELECT kind, txn_id, ref_number, txn_date, customer_id, customer_name, "
                             "customer_name IS NOT NULL, amount, memo FROM txns WHERE ") +
                  where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY txn_date, ref_number"),
              args, [&](sqlite3_stmt *row) {
                  // Filters that are not ASCII were left out of the SQL and are decided here; for
                  // the others this repeats what SQLite has found.
                  if (!types.isEmpty() && !types.contains(text(row, 0), Qt::CaseInsensitive))
                      return;
                  if (!ref.isEmpty() && ref.compare(text(row, 2), Qt::CaseInsensitive) != 0)
                      return;
                  // Asked as a column of its own because NULL and an empty text look the same once
                  // read as text. NULL means that the body has no customer name, and the row then
                  // gets no EntityRef.
                  const bool hasCustomer = sqlite3_column_int(row, 6) != 0;
                  if (!entityName.isEmpty() &&
                      (!hasCustomer || entityName.compare(text(row, 5), Qt::CaseInsensitive) != 0))
                      return;
                  ++count;
                  answered += "<TransactionRet>";
                  if (withType)
                      element("TxnType", row, 0);
                  if (withId)
                      element("TxnID", row, 1);
                  if (withDate)
                      element("TxnDate", row, 3);
                  if (hasCustomer && withEntity) {
                      answered += "<EntityRef>";
                      // A row without a customer id still names its customer, but without an empty
                      // ListID element.
                      if (sqlite3_column_bytes(row, 4) > 0)
                          element("ListID", row, 4);
                      element("FullName", row, 5);
                      answered += "</EntityRef>";
                  }
                  if (withRef)
                      element("RefNumber", row, 2);
                  if (withAmount)
                      element("Amount", row, 7);
                  if (withMemo)
                      element("Memo", row, 8);
                  answered += "</TransactionRet>";
              });
    return TextResponse(rq, QString::fromUtf8(answered), count == 0 ? StatusNoMatch : 0);
}

// The reverse of applying a payment. The payment itself is not changed: its callers remove the
// applications or delete it right afterwards, since a second call would give the same money back
// again.
void TEngine::GiveBack(const TXmlNode &payment)
{
    for (int i = 0; i < payment.ChildCount(); ++i) {
        const TXmlNode *applied = payment.Child(i);
        if (applied->Name() != QStringLiteral("AppliedToTxnRet"))
            continue;
        const QString invoiceId = applied->ChildText(QStringLiteral("TxnID")).trimmed();
        const QString stored =
            m_db.Value(QStringLiteral("SELECT body FROM txns WHERE txn_id = ? AND kind = 'Invoice'"), {invoiceId});
        // An invoice that is no longer in the file has no balance to restore.
        if (stored.isEmpty())
            continue;
        auto invoice = ParseXmlTree(QStringLiteral("<b>") + stored + QStringLiteral("</b>"));
        const qint64 before = Hundredths(invoice->ChildText(QStringLiteral("AppliedAmount")));
        invoice->RemoveChildren(QStringLiteral("AppliedAmount"));
        // With -50.00 applied, giving back 30.00 leaves -20.00. ComputeTotals then raises the
        // balance by the same 30.00 and sets IsPaid anew.
        invoice->AddChild(QStringLiteral("AppliedAmount"),
                          Decimal(before + Hundredths(applied->ChildText(QStringLiteral("Amount")))));
        ComputeTotals(*invoice, QStringLiteral("Invoice"));
        m_db.Exec(QStringLiteral("UPDATE txns SET body = ?, edit_seq = edit_seq + 1, time_modified = ? WHERE txn_id = ?"),
                  {invoice->InnerXml(), Now(), invoiceId});
    }
}

// Deletes a transaction as QuickBooks does: a deleted payment gives the
// invoices it paid their balances back; a deleted invoice leaves what was
// paid on it unapplied on its payments. Its customer's balance follows.
QString TEngine::TxnDel(const TXmlNode &rq)
{
    // The type is accepted in whatever capitals, then brought to the spelling that the rows and
    // the comparisons below use.
    const QString kind = CanonicalKind(rq.ChildText(QStringLiteral("TxnDelType")).trimmed());
    const QString txnId = rq.ChildText(QStringLiteral("TxnID")).trimmed();
    if (!IsTxnKind(kind))
        throw EStatus{StatusBadRequest, QStringLiteral("The stand-in does not delete \"%1\".").arg(kind)};
    const auto rows = m_db.Query(QStringLiteral("SELECT body, customer_id, ref_number FROM txns WHERE txn_id = ? AND kind = ?"),
                                 {txnId, kind});
    if (rows.isEmpty())
        throw EStatus{StatusNotFound,
                      QStringLiteral("There is an invalid reference to QuickBooks %1 \"%2\" in the request.").arg(kind, txnId)};
    if (!m_db.Value(QStringLiteral("SELECT id FROM edit_locks WHERE id = ?"), {txnId}).isEmpty())
        throw EStatus{StatusInUse, QStringLiteral("The object \"%1\" cannot be edited because it is in use by someone "
                                                  "else.").arg(rows.first()[2])};
    const auto parse = [](const QString &body) { return ParseXmlTree(QStringLiteral("<b>") + body + QStringLiteral("</b>")); };
    // An order or estimate stays while the invoices made from it link it.
    if (kind != QStringLiteral("Invoice") && kind != QStringLiteral("ReceivePayment")) {
        const auto own = parse(rows.first()[0]);
        for (int i = 0; i < own->ChildCount(); ++i) {
            const TXmlNode *link = own->Child(i);
            if (link->Name() != QStringLiteral("LinkedTxn"))
                continue;
            const QString ref = m_db.Value(QStringLiteral("SELECT ref_number FROM txns WHERE txn_id = ?"),
                                           {link->ChildText(QStringLiteral("TxnID")).trimmed()});
            // A link to a transaction that is gone from the file yields no number and does not
            // hold the order back.
            if (!ref.isEmpty())
                throw EStatus{StatusModifyRefused,
                              QStringLiteral("The %1 \"%2\" cannot be deleted: the %3 \"%4\" is linked to it. Delete "
                                             "that first.")
                                  .arg(kind, rows.first()[2], link->ChildText(QStringLiteral("TxnType")), ref)};
        }
    }
    if (kind == QStringLiteral("ReceivePayment")) {
        GiveBack(*parse(rows.first()[0]));
    } else if (kind == QStringLiteral("Invoice")) {
        // Whoever paid it: an invoice may have been moved from its payer by
        // an earlier stand-in. LIKE finds the candidates, the loop the matches.
        const auto payments = m_db.Query(QStringLiteral("SELECT txn_id, body FROM txns WHERE kind = 'ReceivePayment' "
                                                        "AND body LIKE ?"),
                                         {QStringLiteral("%<TxnID>") + txnId + QStringLiteral("</TxnID>%")});
        for (const auto &row : payments) {
            auto payment = parse(row[1]);
            bool changed = false;
            // Goes backwards because applications are taken out on the way.
            for (int i = payment->ChildCount() - 1; i >= 0; --i) {
                const TXmlNode *applied = payment->Child(i);
                if (applied->Name() == QStringLiteral("AppliedToTxnRet") &&
                    applied->ChildText(QStringLiteral("TxnID")).trimmed().compare(txnId, Qt::CaseInsensitive) == 0) {
                    // The payment keeps its total, so what it had applied becomes unapplied. A
                    // payment of 50.00 with 30.00 on this invoice goes from -20.00 to -50.00 in
                    // its customer's balance.
                    payment->TakeChild(i);
                    changed = true;
                }
            }
            if (changed)
                m_db.Exec(QStringLiteral("UPDATE txns SET body = ?, edit_seq = edit_seq + 1, time_modified = ? "
                                         "WHERE txn_id = ?"),
                          {payment->InnerXml(), Now(), row[0]});
        }
    }
    // Deleted before the search for links, so the transaction does not come up among those that
    // refer to it.
    m_db.Exec(QStringLiteral("DELETE FROM txns WHERE txn_id = ?"), {txnId});
    // What linked the deleted transaction lets go of it: a sales order
    // whose invoice went is open for invoicing again, unless closed by hand.
    const auto linking = m_db.Query(QStringLiteral("SELECT txn_id, body FROM txns WHERE body LIKE ?"),
                                    {QStringLiteral("%<TxnID>") + txnId + QStringLiteral("</TxnID>%")});
    for (const auto &row : linking) {
        auto other = parse(row[1]);
        bool changed = false;
        for (int i = other->ChildCount() - 1; i >= 0; --i) {
            const TXmlNode *link = other->Child(i);
            if (link->Name() == QStringLiteral("LinkedTxn") &&
                link->ChildText(QStringLiteral("TxnID")).trimmed().compare(txnId, Qt::CaseInsensitive) == 0) {
                other->TakeChild(i);
                changed = true;
            }
        }
        // The search in the text also finds bodies that hold the id in another role. Those are not
        // written, and keep their edit_seq.
        if (!changed)
            continue;
        // An order may be linked to a further invoice that still exists. It then stays invoiced in
        // full.
        bool invoiced = false;
        for (int i = 0; i < other->ChildCount(); ++i)
            invoiced = invoiced || (other->Child(i)->Name() == QStringLiteral("LinkedTxn") &&
                                    other->Child(i)->ChildText(QStringLiteral("TxnType")).trimmed() ==
                                        QStringLiteral("Invoice"));
        if (!invoiced && other->FirstChild(QStringLiteral("IsFullyInvoiced"))) {
            other->RemoveChildren(QStringLiteral("IsFullyInvoiced"));
            other->AddChild(QStringLiteral("IsFullyInvoiced"), QStringLiteral("false"));
        }
        // Worked out by the same rule as in TxnAddMod, so an order closed by hand stays closed
        // after its invoice has gone.
        const QString closed = IsTrue(other->ChildText(QStringLiteral("IsManuallyClosed"))) ||
                                       IsTrue(other->ChildText(QStringLiteral("IsFullyInvoiced")))
                                   ? QStringLiteral("1")
                                   : QStringLiteral("0");
        m_db.Exec(QStringLiteral("UPDATE txns SET body = ?, is_closed = ?, edit_seq = edit_seq + 1, time_modified = ? "
                                 "WHERE txn_id = ?"),
                  {other->InnerXml(), closed, Now(), row[0]});
    }
    TRets answer;
    // The answer to a deletion holds these three elements directly, without an aggregate around
    // them.
    answer.push_back(std::make_unique<TXmlNode>(QStringLiteral("TxnDelType"), kind));
    answer.push_back(std::make_unique<TXmlNode>(QStringLiteral("TxnID"), txnId));
    answer.push_back(std::make_unique<TXmlNode>(QStringLiteral("TimeDeleted"), Now()));
    return Response(rq, std::move(answer));
}

QString TEngine::CompanyQuery(const TXmlNode &rq)
{
    // The setting holds the finished CompanyRet aggregate as XML. It is parsed and written out
    // again, so one that is not well-formed raises an exception here.
    auto ret = ParseXmlTree(m_db.Setting(QStringLiteral("CompanyRet")));
    TRets rets;
    rets.push_back(std::move(ret));
    return Response(rq, std::move(rets));
}

QString TEngine::HostQuery(const TXmlNode &rq)
{
    auto ret = std::make_unique<TXmlNode>(QStringLiteral("HostRet"));
    ret->AddChild(QStringLiteral("ProductName"), QStringLiteral("QuickBooks stand-in"));
    const QVersionNumber highest = QVersionNumber::fromString(m_db.Setting(QStringLiteral("HighestVersion")));
    // Compared as version numbers: as texts, "10.0" would come before "9.0" and the list would be
    // wrong.
    for (const QString &v : QBXMLVersions())
        if (QVersionNumber::fromString(v) <= highest)
            ret->AddChild(QStringLiteral("SupportedQBXMLVersion"), v);
    TRets rets;
    rets.push_back(std::move(ret));
    return Response(rq, std::move(rets));
}

// Sales by item summary: the item lines of invoices and sales receipts dated
// in the period (ReportPeriod, or the macros "LastWeek" and "All"), one data
// row per item in full-name order, then the total row.
QString TEngine::GeneralSummaryReport(const TXmlNode &rq)
{
    const QString type = rq.ChildText(QStringLiteral("GeneralSummaryReportType")).trimmed();
    if (type.compare(QStringLiteral("SalesByItemSummary"), Qt::CaseInsensitive) != 0)
        throw EStatus{StatusBadRequest, QStringLiteral("The stand-in does not answer the report \"%1\".").arg(type)};
    QString from;
    QString to;
    const QString macro = rq.ChildText(QStringLiteral("ReportDateMacro")).trimmed();
    // A period given in the request wins over a macro. With neither, or with "All", both dates
    // stay empty and the report covers the whole file.
    if (const TXmlNode *period = rq.FirstChild(QStringLiteral("ReportPeriod"))) {
        from = period->ChildText(QStringLiteral("FromReportDate")).trimmed();
        to = period->ChildText(QStringLiteral("ToReportDate")).trimmed();
    } else if (macro.compare(QStringLiteral("LastWeek"), Qt::CaseInsensitive) == 0) {
        // QuickBooks' weeks run from Sunday to Saturday.
        const QDate today = QDate::currentDate();
        // Qt counts Monday as 1 and Sunday as 7, and the remainder makes Sunday 0. On a Wednesday
        // this goes back 3 + 7 = 10 days, to the Sunday that began the week before; on a Sunday it
        // goes back 7.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % 7) - 7);
        from = sunday.toString(Qt::ISODate);
        to = sunday.addDays(6).toString(Qt::ISODate);
    } else if (!macro.isEmpty() && macro.compare(QStringLiteral("All"), Qt::CaseInsensitive) != 0) {
        throw EStatus{StatusBadRequest, QStringLiteral("The stand-in does not know the date macro \"%1\".").arg(macro)};
    }
    struct TSold {
        QString Name;
        qint64 Quantity = 0;   // hundredths
        qint64 Amount = 0;     // cents
    };
    QMap<QString, TSold> sold;   // by full name, without regard to case
    // The dates are bound twice each, once to ask whether they are empty and once to compare. An
    // empty date switches its condition off, so one statement serves the open and the bounded
    // report.
    const auto rows = m_db.Query(QStringLiteral("SELECT kind, txn_date, body FROM txns "
                                                "WHERE kind IN ('Invoice', 'SalesReceipt') AND (? = '' OR txn_date >= ?) "
                                                "AND (? = '' OR txn_date <= ?) ORDER BY txn_date, txn_id"),
                                 {from, from, to, to});
    for (const auto &row : rows) {
        const auto body = ParseXmlTree(QStringLiteral("<b>") + row[2] + QStringLiteral("</b>"));
        const QString lineName = row[0] + QStringLiteral("LineRet");
        for (int i = 0; i < body->ChildCount(); ++i) {
            const TXmlNode *line = body->Child(i);
            const TXmlNode *item = line->Name().compare(lineName, Qt::CaseInsensitive) == 0
                                       ? line->FirstChild(QStringLiteral("ItemRef"))
                                       : nullptr;
            if (!item)
                continue;
            const QString listId = item->ChildText(QStringLiteral("ListID")).trimmed();
            const auto names = m_db.Query(QStringLiteral("SELECT name, full_name FROM lists WHERE list_id = ?"), {listId});
            // The item's present name is used, so sales made before a rename are counted under the
            // new name. For an item no longer in the list the name kept on the line serves, and
            // its last part after the colon becomes the short name.
            const QString fullName = names.isEmpty() ? item->ChildText(QStringLiteral("FullName")) : names.first()[1];
            // The map is ordered by its key, which gives the rows their order by full name. Lines
            // with the same name in different capitals meet in one entry, which starts at zero.
            TSold &entry = sold[fullName.toLower()];
            entry.Name = names.isEmpty() ? fullName.section(u':', -1) : names.first()[0];
            entry.Quantity += Hundredths(line->ChildText(QStringLiteral("Quantity")));
            entry.Amount += Hundredths(line->ChildText(QStringLiteral("Amount")));
        }
    }
    // A quantity is written without trailing zeros: 250 hundredths give "2.5", and 300 go from
    // "3.00" to "3." and then "3".
    const auto quantity = [](qint64 hundredths) {
        QString text = Decimal(hundredths);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    };
    auto ret = std::make_unique<TXmlNode>(QStringLiteral("ReportRet"));
    ret->AddChild(QStringLiteral("ReportTitle"), QStringLiteral("Sales by Item Summary"));
    ret->AddChild(QStringLiteral("ReportSubtitle"), from.isEmpty() ? QStringLiteral("All Transactions")
                                                                   : from + QStringLiteral(" through ") + to);
    ret->AddChild(QStringLiteral("ReportBasis"), QStringLiteral("Accrual"));
    // One more than the items, for the total row, which is also there when nothing was sold.
    ret->AddChild(QStringLiteral("NumRows"), QString::number(sold.size() + 1));
    ret->AddChild(QStringLiteral("NumColumns"), QStringLiteral("3"));
    const char *columns[][2] = {{"1", "Label"}, {"2", "Quantity"}, {"3", "Amount"}};
    for (const auto &column : columns) {
        TXmlNode *desc = ret->AddChild(QStringLiteral("ColDesc"));
        desc->SetAttribute(QStringLiteral("colID"), QLatin1StringView(column[0]));
        desc->AddChild(QStringLiteral("ColType"), QLatin1StringView(column[1]));
    }
    TXmlNode *data = ret->AddChild(QStringLiteral("ReportData"));
    int number = 0;
    qint64 total = 0;
    qint64 totalQuantity = 0;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
        TXmlNode *row = data->AddChild(QStringLiteral("DataRow"));
        row->SetAttribute(QStringLiteral("rowNumber"), QString::number(++number));
        TXmlNode *rowData = row->AddChild(QStringLiteral("RowData"));
        rowData->SetAttribute(QStringLiteral("rowType"), QStringLiteral("item"));
        rowData->SetAttribute(QStringLiteral("value"), it->Name);
        const QString values[] = {it->Name, quantity(it->Quantity), Decimal(it->Amount)};
        for (int c = 0; c < 3; ++c) {
            TXmlNode *col = row->AddChild(QStringLiteral("ColData"));
            col->SetAttribute(QStringLiteral("colID"), QString::number(c + 1));
            col->SetAttribute(QStringLiteral("value"), values[c]);
        }
        total += it->Amount;
        totalQuantity += it->Quantity;
    }
    TXmlNode *totalRow = data->AddChild(QStringLiteral("TotalRow"));
    totalRow->SetAttribute(QStringLiteral("rowNumber"), QString::number(++number));
    TXmlNode *totalData = totalRow->AddChild(QStringLiteral("RowData"));
    totalData->SetAttribute(QStringLiteral("rowType"), QStringLiteral("label"));
    totalData->SetAttribute(QStringLiteral("value"), QStringLiteral("TOTAL"));
    const QString totals[] = {QStringLiteral("TOTAL"), quantity(totalQuantity), Decimal(total)};
    for (int c = 0; c < 3; ++c) {
        TXmlNode *col = totalRow->AddChild(QStringLiteral("ColData"));
        col->SetAttribute(QStringLiteral("colID"), QString::number(c + 1));
        col->SetAttribute(QStringLiteral("value"), totals[c]);
    }
    TRets rets;
    rets.push_back(std::move(ret));
    return Response(rq, std::move(rets));
}

// Answer goes through Response or TextResponse on its way out, also when it refuses, so m_status
// belongs to this request when it is copied.
QString TEngine::Process(const TXmlNode &rq, int *status)
{
    const QString answer = Answer(rq);
    *status = m_status;
    return answer;
}

QString TEngine::Answer(const TXmlNode &rq)
{
    // Names as qbXML spells them: "invoiceaddrq" is no request.
    const QString name = rq.Name();
    try {
        // Inside the try block, so an element the request may not have becomes an error answer. It
        // runs ahead of the handlers, which can thus rely on a defined request's elements being
        // known ones.
        const TTakenShape *taken = ReadRequest(rq);
        if (name == QStringLiteral("CompanyQueryRq"))
            return CompanyQuery(rq);
        if (name == QStringLiteral("HostQueryRq"))
            return HostQuery(rq);
        if (name == QStringLiteral("TransactionQueryRq"))
            return TransactionQuery(rq);
        if (name == QStringLiteral("TxnDelRq"))
            return TxnDel(rq);
        if (name == QStringLiteral("ItemQueryRq"))
            return ListQuery(rq, {});
        if (name == QStringLiteral("GeneralSummaryReportQueryRq"))
            return GeneralSummaryReport(rq);
        const QStringList kinds = KindsOfQuery(name);
        // An empty list means that the name is no query in the table. The first kind decides
        // between the two handlers, as no query mixes lists and transactions.
        if (!kinds.isEmpty())
            return IsTxnKind(kinds.first()) ? TxnQuery(rq, kinds.first()) : ListQuery(rq, kinds);
        if (taken) {
            // "InvoiceAddRq": one InvoiceAdd, read above.
            const TTakenElement &aggregate = taken->Elements.front();
            // "AddRq" and "ModRq" are both five characters long: "InvoiceModRq" leaves "Invoice".
            const QString kind = name.left(name.size() - 5);
            const bool add = name.endsWith(QStringLiteral("AddRq"));
            if (IsTxnKind(kind))
                return TxnAddMod(rq, kind, add, *aggregate.Of);
            if (kind == QStringLiteral("Customer"))
                return ListAddMod(rq, kind, add, *aggregate.Of);
        }
        return Response(rq, {}, StatusBadRequest, QStringLiteral("The stand-in does not answer \"%1\".").arg(name));
    } catch (const EStatus &status) {
        // A refusal is answered as the request's status, and the set may go on. An exception of
        // another type leaves the engine and reaches Serve, where the transaction is lost as a
        // whole.
        return Response(rq, {}, status.Code, status.Message);
    }
}

// ---- serving ----

QMutex &KeptMutex()
{
    static QMutex mutex;
    return mutex;
}

// The company file named by the last "open", empty after a "close". It is shared by the
// connections of the process, and is read and written with KeptMutex held.
QString &KeptCompany()
{
    static QString company;
    return company;
}

// Found by searching the text and not the parsed tree, so it works for a text that was not parsed.
// A missing instruction or a version without its closing quote gives an empty string.
QString TextVersion(const QString &text)
{
    static const QString marker = QStringLiteral("<?qbxml version=\"");
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype end = text.indexOf(u'"', at + marker.size());
    return end < 0 ? QString() : text.mid(at + marker.size(), end - at - marker.size());
}

// The code is given as a number for the caller and again at the front of the text.
TQBStandInReply Refuse(int code, const QString &message)
{
    return {code, QStringLiteral("%1: %2").arg(code).arg(message)};
}

// Injections of lost replies are kept under the request's kind with this prefix.
const QString LostReplyPrefix = QStringLiteral("lost:");

// Runs inside the transaction of Serve. A refusal returned from here is committed like an answer,
// so its log line and a newly met application are kept; an exception loses both. The order of the
// tests decides which refusal a request gets when several apply.
TQBStandInReply ServeFile(TDatabase &db, const TQBStandInRequest &request)
{
    // The request's kind: its first request element, or the connection action.
    QString kind = request.Action;
    std::unique_ptr<TXmlNode> document;
    if (kind.isEmpty()) {
        try {
            document = ParseXmlTree(request.Text);
        } catch (const Exception &e) {
            return Refuse(StatusBadRequest, QStringLiteral("The request is not well-formed qbXML: %1").arg(e.Message()));
        }
        const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRq"));
        // A set is logged, and matched with injected errors, by its first request alone. For a set
        // without requests TQBMessageSets names the kind.
        kind = messages && messages->ChildCount() > 0 ? messages->Child(0)->Name()
                                                      : TQBMessageSets::AskingKind(messages);
    }
    const QString textVersion = TextVersion(request.Text);
    // The log keeps the newest requests, each in a line of bounded length.
    db.Exec(QStringLiteral("INSERT INTO request_log(kind, version, text_version) VALUES (?, ?, ?)"),
            {Shown(kind), Shown(request.Version), Shown(textVersion)});
    // Counts back from the newest id instead of counting rows. With 5000 as the newest id, those
    // up to 4000 go.
    db.Exec(QStringLiteral("DELETE FROM request_log WHERE id <= (SELECT max(id) FROM request_log) - ?"),
            {QString::number(KeptLogLines)});

    // An injected error stays in the table and meets each request of its kind until InjectError
    // clears it. It comes after the log, so a request refused this way is still recorded.
    const auto injected = db.Query(QStringLiteral("SELECT code, message FROM injections WHERE kind = ? COLLATE NOCASE"), {kind});
    if (!injected.isEmpty())
        return Refuse(injected.first()[0].toInt(), injected.first()[1]);
    const QVersionNumber highest = QVersionNumber::fromString(db.Setting(QStringLiteral("HighestVersion")));
    // The version of the connection and that of the text are both tested. The loops are separate
    // so that an unknown version in either one is reported before a known one that is too high.
    for (const QString &version : {request.Version, textVersion})
        if (!version.isEmpty() && !QBXMLVersions().contains(version))
            return Refuse(751, QStringLiteral("Unsupported qbXML version \"%1\": QuickBooks knows no such version.")
                                   .arg(Shown(version)));
    for (const QString &version : {request.Version, textVersion})
        if (!version.isEmpty() && QVersionNumber::fromString(version) > highest)
            return Refuse(751, QStringLiteral("Unsupported qbXML version %1; this QuickBooks accepts up to %2.")
                                   .arg(version, highest.toString()));
    {
        // The block lets go of the mutex before the queries that follow. With no company open, a
        // request for any file may pass.
        QMutexLocker lock(&KeptMutex());
        if (!KeptCompany().isEmpty() && KeptCompany() != request.CompanyFile)
            return Refuse(602, QStringLiteral("A different company file is open in QuickBooks."));
    }
    if (db.Setting(QStringLiteral("DialogOpen")) == QStringLiteral("1"))
        return Refuse(608, QStringLiteral("A QuickBooks dialog is open and prevents the connection."));
    // An application the file does not know is refused with 611 and written down, so its next
    // request passes. The refusal is returned and not thrown, since the new row would otherwise be
    // rolled back.
    if (db.Setting(QStringLiteral("AllowEveryApplication")) != QStringLiteral("1") &&
        db.Value(QStringLiteral("SELECT name FROM applications WHERE name = ? COLLATE NOCASE"), {request.Application}).isEmpty()) {
        // The user's answer to QuickBooks' question, taken as yes; a name
        // past the bounds is asked about each time and kept never.
        if (request.Application.size() <= MaxApplicationName &&
            db.Value(QStringLiteral("SELECT count(*) FROM applications")).toInt() < KeptApplications)
            db.Exec(QStringLiteral("INSERT INTO applications(name) VALUES (?)"), {request.Application});
        return Refuse(611, QStringLiteral("This application has not accessed this QuickBooks company file before."));
    }
    // Opening and closing pass through the tests above like other requests. Another company can
    // therefore not be opened until the present one is closed.
    if (request.Action == QStringLiteral("open")) {
        QMutexLocker lock(&KeptMutex());
        KeptCompany() = request.CompanyFile;
        return {0, QString()};
    }
    if (request.Action == QStringLiteral("close")) {
        QMutexLocker lock(&KeptMutex());
        KeptCompany().clear();
        return {0, QString()};
    }

    const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRq"));
    TQBMessageSets sets([&db](const QString &sql, const QStringList &args) { return db.Query(sql, args); },
                        request.Application);
    // When there is an answer here, it goes out as it is and none of the set's requests runs. The
    // log line written above stays.
    if (messages)
        if (std::optional<QString> answer = sets.AnswerWithoutRunning(*messages))
            return {0, *answer};
    // The version in the text governs how the requests are read, and that of the connection serves
    // when the text names none.
    TEngine engine(db, QVersionNumber::fromString(textVersion.isEmpty() ? request.Version : textVersion));
    QString answers;
    if (messages) {
        // A missing or unknown onError stops at the first error; going on has to be asked for.
        const bool stopOnError =
            messages->Attribute(QStringLiteral("onError")).compare(QStringLiteral("continueOnError"), Qt::CaseInsensitive) != 0;
        for (int i = 0; i < messages->ChildCount(); ++i) {
            // A request answered with an error leaves the file as it found it.
            db.Exec(QStringLiteral("SAVEPOINT request"));
            int status = 0;
            answers += engine.Process(*messages->Child(i), &status);
            // A query that found nothing is an answer, not a failure, and does not stop the set.
            const bool failed = status != 0 && status != StatusNoMatch;
            if (failed)
                db.Exec(QStringLiteral("ROLLBACK TO request"));
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the release is
            // needed on both paths. Without it savepoints of the same name would pile up inside
            // the transaction.
            db.Exec(QStringLiteral("RELEASE request"));
            // The requests left get no answer element at all, and what the earlier ones did stays
            // done.
            if (failed && stopOnError)
                break;
        }
    }
    // Kept before the test for a lost reply below. That refusal is committed too, so the answer is
    // on file although the caller has not received it.
    if (messages)
        sets.Keep(*messages, answers);
    // A reply lost on its way back: the work is done, the caller hears an error.
    const auto lost = db.Query(QStringLiteral("SELECT code, message FROM injections WHERE kind = ? COLLATE NOCASE"),
                               {LostReplyPrefix + kind});
    if (!lost.isEmpty())
        return Refuse(lost.first()[0].toInt(), lost.first()[1]);
    return {0, TQBMessageSets::Document(messages ? TQBMessageSets::Attributes(*messages) : QString(), answers)};
}

// The files SQLite keeps beside a database while it writes.
constexpr const char *SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// The schema and the demo company's rows into a new database, in one
// transaction and without a journal file: an unfinished one is thrown away.
void WriteDemoCompany(TDatabase &db)
{
    // Sent by itself ahead of BEGIN, because SQLite does not change the journal mode inside a
    // transaction.
    db.RunScript(QStringLiteral("PRAGMA journal_mode = MEMORY;"));
    db.RunScript(QStringLiteral("BEGIN;\n") + QString::fromUtf8(QBStandInSchemaSql) + u'\n' +
                 QString::fromUtf8(QBDemoCompanySql) + QStringLiteral("\nCOMMIT;"));
    // Comes after the rows. They were inserted without triggers, and the upgrade's UPDATE fills
    // the derived columns for them in one go.
    db.MakeCurrent();
}

// What tells one company file from another under the same name: the file
// itself, and its size and times, which any write other than through SQLite
// changes. A company in memory is its name alone.
struct TFileIdentity {
    // Compares the five fields below, which IdentityOf fills in the order of their declaration.
    bool operator==(const TFileIdentity &) const = default;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    qint64 Modified = 0;
    // The time of the last change to the file's status, in nanoseconds like Modified. It moves
    // even where a program has set the modification time back after writing.
    qint64 Changed = 0;
};

std::optional<TFileIdentity> IdentityOf(const QString &fileName)
{
    // The same identity each time, so a connection to a company in memory counts as unchanged.
    if (IsInMemory(fileName))
        return TFileIdentity{};
    struct stat info {};
    // No identity means that no kept connection matches. Take then opens the file anew, and that
    // is where a missing one is reported.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino, info.st_size,
                         qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                         qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

// Connections to company files kept open between requests, so that a
// request does not open the file, read its schema and prepare its
// statements again. One is taken by one request at a time, and only while
// the file is the one it was left with after its last commit: a file
// replaced, removed or written by another program (whose changes SQLite
// would see, but a test's bytes written over the file it would not) gets a
// new connection. A connection that failed is closed, which rolls back what
// it left undone.
class TIdleConnections {
public:
    struct TKept {
        QString FileName;
        TFileIdentity Identity;
        std::unique_ptr<TDatabase> Db;
    };

    // A connection to the file, and the file it was taken for.
    std::unique_ptr<TDatabase> Take(const QString &fileName, std::optional<TFileIdentity> *taken)
    {
        const std::optional<TFileIdentity> identity = IdentityOf(fileName);
        *taken = identity;
        std::unique_ptr<TDatabase> found;
        // Connections to be dropped are moved here and closed when the function returns, after the
        // mutex is let go. Closing a database can take time that other requests would spend
        // waiting.
        std::vector<std::unique_ptr<TDatabase>> stale;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_kept.begin(); it != m_kept.end();) {
                if (it->FileName != fileName) {
                    ++it;
                } else if (!found && identity && it->Identity == *identity) {
                    found = std::move(it->Db);
                    it = m_kept.erase(it);
                } else {
                    stale.push_back(std::move(it->Db));
                    it = m_kept.erase(it);
                }
            }
        }
        // Opened outside the lock as well. This is also the path for the first request to a file.
        return found ? std::move(found) : std::make_unique<TDatabase>(fileName);
    }

    // Keeps the connection if the file under the name is still the one it
    // was taken for (one replaced meanwhile may be the one it opened).
    void Give(const QString &fileName, const std::optional<TFileIdentity> &taken, std::unique_ptr<TDatabase> db)
    {
        const std::optional<TFileIdentity> identity = IdentityOf(fileName);
        // Only device and inode are compared with what was taken: the request's own commit has
        // changed the size and the times. On a mismatch the connection is closed as `db` goes out
        // of scope.
        if (!identity || !taken || identity->Device != taken->Device || identity->Inode != taken->Inode)
            return;
        // Declared ahead of the lock and so destroyed after it, which closes the displaced
        // connection once the mutex is free again.
        std::unique_ptr<TDatabase> oldest;
        QMutexLocker lock(&m_mutex);
        if (m_kept.size() >= Bound) {
            oldest = std::move(m_kept.front().Db);
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back({fileName, *identity, std::move(db)});
    }

    void CloseAll()
    {
        // The list is emptied under the lock, and the connections are closed after it. A
        // connection in use by a request is not in the list and may be given back later.
        std::vector<TKept> kept;
        {
            QMutexLocker lock(&m_mutex);
            kept.swap(m_kept);
        }
    }

private:
    // A host serves one file from a few threads at a time.
    static constexpr size_t Bound = 4;
    QMutex m_mutex;
    std::vector<TKept> m_kept;
};

TIdleConnections &IdleConnections()
{
    // Never destroyed: a request whose caller stopped waiting may end after
    // the program began to exit. What is idle then is closed all the same.
    static auto *const connections = new TIdleConnections;
    static const struct TCloseAtExit {
        ~TCloseAtExit() { connections->CloseAll(); }
    } closeAtExit;
    return *connections;
}

} // namespace

// Reports failures as a reply with an error code instead of throwing. A query takes the write lock
// too, since it leaves a line in the log.
TQBStandInReply TQBStandIn::Serve(const TQBStandInRequest &request)
{
    try {
        std::optional<TFileIdentity> file;
        std::unique_ptr<TDatabase> db = IdleConnections().Take(request.CompanyFile, &file);
        // One request, refusals and their log lines included, is one
        // transaction; an exception leaves it uncommitted, and closing the
        // file rolls it back.
        db->BeginWrite();
        // A kept connection was upgraded when it was opened, and this looks again now that the
        // lock is held. For a current file it costs one read of the version number.
        db->Upgrade();
        const TQBStandInReply reply = ServeFile(*db, request);
        // The commit comes before Give, which records the file's size and times as they are after
        // it. Recorded earlier, they would differ at the next Take and the connection would be
        // dropped.
        db->Exec(QStringLiteral("COMMIT"));
        IdleConnections().Give(request.CompanyFile, file, std::move(db));
        return reply;
    } catch (const Exception &e) {
        // By the time this runs the connection has been destroyed on the way out of the try block
        // and its changes are rolled back. A lock held too long ends here as well.
        return Refuse(600, QStringLiteral("QuickBooks could not open the company file: %1").arg(e.Message()));
    }
}

// Builds the company under another name and renames it when it is complete, so that a file under
// the company's own name is a finished one even if the program stops halfway.
void TQBStandIn::SeedDemoCompany(const QString &fileName)
{
    if (QFile::exists(fileName))
        throw Exception(QStringLiteral("The company file \"%1\" exists already.").arg(fileName));
    // A journal whose company is gone would be played into the new one.
    for (const char *suffix : SideFileSuffixes)
        QFile::remove(fileName + QLatin1String(suffix));
    // The partial file is in the company's own directory, so the rename stays within one file
    // system. For "demo.db" it is ".demo.db.partial".
    const QFileInfo info(fileName);
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".partial");
    // What a run cut short left behind is never finished, only replaced.
    QFile::remove(partial);
    try {
        try {
            // The connection ends with the inner block, so the database is closed before the file
            // is renamed.
            TDatabase db(partial, true);
            WriteDemoCompany(db);
        } catch (const Exception &e) {
            // The partial file is ours alone: the error names the company file.
            throw Exception(QStringLiteral("Cannot write the company file \"%1\". %2").arg(fileName, e.Message()));
        }
        QFile built(partial);
        // QFile::rename does not replace an existing file, so a company that appeared under the
        // name in the meantime is kept and this call fails.
        if (!built.rename(fileName))
            throw Exception(QStringLiteral("Cannot give the company file the name \"%1\": %2")
                                .arg(fileName, built.errorString()));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

// Returns a description of the first problem found, or an empty string. Opening the file brings it
// to the current format first, so this is not a mere look at it.
QString TQBStandIn::DemoCompanyProblem(const QString &fileName)
{
    try {
        TDatabase file(fileName);
        if (const QString check = file.Value(QStringLiteral("PRAGMA quick_check")); check != QStringLiteral("ok"))
            return QStringLiteral("SQLite finds it damaged: %1").arg(check);
        // A fresh demo company in memory serves as the measure, so the check follows the schema
        // and the rows without a list of its own.
        TDatabase demo(QStringLiteral(":memory:"), true);
        WriteDemoCompany(demo);
        // Tables first: the later queries need them.
        const struct {
            const char *query;
            const char *what;
        } parts[] = {
            {"SELECT name FROM sqlite_master WHERE type = 'table'", "table"},
            {"SELECT key FROM standin", "setting"},
            {"SELECT name FROM counters", "counter"},
            {"SELECT list_id FROM lists", "list entry"},
            {"SELECT txn_id FROM txns", "transaction"},
        };
        for (const auto &part : parts) {
            const QString query = QString::fromLatin1(part.query);
            QSet<QString> present;
            for (const TDatabase::TRow &row : file.Query(query))
                present.insert(row.value(0));
            for (const TDatabase::TRow &row : demo.Query(query)) {
                // Looks for what is missing and nothing else. Entries added since, and demo
                // entries whose content was changed, are no problem.
                if (!present.contains(row.value(0)))
                    return QStringLiteral("the %1 \"%2\" is missing").arg(QString::fromLatin1(part.what), row.value(0));
            }
        }
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

QString TQBStandIn::SetCompanyAside(const QString &fileName, QString *error)
{
    // The new name, or an empty string if the file could not be moved. The side files stay where
    // they are in that case, with the database they belong to.
    const QString aside = SetFileAside(fileName, error);
    if (!aside.isEmpty()) {
        for (const char *suffix : SideFileSuffixes) {
            if (QFile::exists(fileName + QLatin1String(suffix)))
                QFile::rename(fileName + QLatin1String(suffix), aside + QLatin1String(suffix));
        }
    }
    return aside;
}

void TQBStandIn::RunSql(const QString &fileName, const QString &script)
{
    // Goes through TDatabase so that the connection's triggers fill the derived columns of
    // transactions the script writes.
    TDatabase(fileName).RunScript(script);
}

void TQBStandIn::SetHighestVersion(const QString &fileName, const QString &version)
{
    // Written by its own connection and in effect from the next request on, because ServeFile
    // reads the settings for each one.
    TDatabase(fileName).SetSetting(QStringLiteral("HighestVersion"), version);
}

void TQBStandIn::SetAllowEveryApplication(const QString &fileName, bool allow)
{
    TDatabase(fileName).SetSetting(QStringLiteral("AllowEveryApplication"), allow ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQBStandIn::SetDialogOpen(const QString &fileName, bool open)
{
    TDatabase(fileName).SetSetting(QStringLiteral("DialogOpen"), open ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQBStandIn::SetEmployeeAccess(const QString &fileName, bool allowed)
{
    TDatabase(fileName).SetSetting(QStringLiteral("EmployeeAccess"), allowed ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQBStandIn::InjectError(const QString &fileName, const QString &kind, int code, const QString &message)
{
    TDatabase db(fileName);
    // The old entry goes first, so a kind has at most one error set through this call. A code of 0
    // ends here and just clears it.
    db.Exec(QStringLiteral("DELETE FROM injections WHERE kind = ? COLLATE NOCASE"), {kind});
    if (code != 0)
        db.Exec(QStringLiteral("INSERT INTO injections(kind, code, message) VALUES (?, ?, ?)"),
                {kind, QString::number(code), message});
}

void TQBStandIn::InjectLostReply(const QString &fileName, const QString &kind, int code, const QString &message)
{
    // The prefix keeps this entry apart from an error injected for the same kind, so both can be
    // set at once. ServeFile then gives the plain error, which comes before the work. A code of 0
    // clears the entry.
    InjectError(fileName, LostReplyPrefix + kind, code, message);
}

void TQBStandIn::SetEditedInQuickBooks(const QString &fileName, const QString &id, bool edited)
{
    TDatabase db(fileName);
    // The id may be that of a list entry or of a transaction, since EditableRow and TxnDel look in
    // the same table. IGNORE lets an object be marked twice without an error.
    db.Exec(edited ? QStringLiteral("INSERT OR IGNORE INTO edit_locks(id) VALUES (?)")
                   : QStringLiteral("DELETE FROM edit_locks WHERE id = ?"),
            {id});
}

QStringList TQBStandIn::RequestLog(const QString &fileName)
{
    QStringList log;
    // A line reads "kind version text_version", oldest request first. Trimming takes off the
    // blanks that absent versions leave at the end.
    for (const auto &row : TDatabase(fileName).Query(QStringLiteral("SELECT kind, version, text_version FROM request_log ORDER BY id")))
        log << row.join(u' ').trimmed();
    return log;
}

void TQBStandIn::ClearRequestLog(const QString &fileName)
{
    TDatabase(fileName).Exec(QStringLiteral("DELETE FROM request_log"));
}

// A frame is a line "QBSTANDIN 1", lines of the form "Key: value", an empty line, and the
// request's text. One that does not follow this gives a request with its fields empty.
TQBStandInRequest TQBStandIn::DecodeRequest(const QByteArray &frame)
{
    TQBStandInRequest request;
    const qsizetype split = frame.indexOf("\n\n");
    if (!frame.startsWith("QBSTANDIN 1\n") || split < 0)
        return request;
    // The first line is dropped. A header is split at its first colon and blank, so a value may
    // hold more of them; lines without one and unknown keys are passed over.
    for (const QByteArray &line : frame.left(split).split('\n').mid(1)) {
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 2));
        if (key == "Company")
            request.CompanyFile = value;
        else if (key == "Application")
            request.Application = value;
        else if (key == "Version")
            request.Version = value;
        else if (key == "Action")
            request.Action = value;
    }
    // The first empty line ends the headers, so the text itself may hold empty lines.
    request.Text = QString::fromUtf8(frame.mid(split + 2));
    return request;
}

QByteArray TQBStandIn::EncodeReply(const TQBStandInReply &reply)
{
    if (reply.Error != 0)
        return QStringLiteral("ERROR %1\n%2").arg(reply.Error).arg(reply.Text).toUtf8();
    // The answer is encoded once, straight behind its first line.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray frame("OK\n");
    // 3 is the length of "OK" and its line break. requiredSpace gives an upper bound for the
    // encoded text, and the frame is cut below to the bytes really written.
    frame.resize(3 + encoder.requiredSpace(reply.Text.size()));
    char *end = encoder.appendToBuffer(frame.data() + 3, reply.Text);
    frame.truncate(end - frame.constData());
    return frame;
}

void TQBStandIn::ResetKeptConnection()
{
    {
        // Held for the name alone and let go before the connections are closed, which have a mutex
        // of their own.
        QMutexLocker lock(&KeptMutex());
        KeptCompany().clear();
    }
    CloseIdleConnections();
}

void TQBStandIn::CloseIdleConnections()
{
    // Connections that requests are using at the moment are not affected and may become idle again
    // after this returns.
    IdleConnections().CloseAll();
}

} // namespace korv::testsvc
