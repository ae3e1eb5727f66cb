/*
 * Records each card payment as one row of an SQLite table and moves that row through its states as
 * the charge and its QuickBooks payment proceed. BeginCharge inserts the row and answers the id
 * that the later calls take; MarkCharged, NoteMessageSet and MarkRecorded then follow in that
 * order, or MarkRefused or MarkNotCharged closes the row. The order is the caller's to keep, as
 * the updates match on the id alone. Writes go through Exec and entries are read through Select,
 * both on the one connection the constructor opens. Card numbers are masked on the way in, not on
 * reading.
 */
#include "uChargeJournal.h"

#include "Exception.h"
#include "qelStringFuncs.h"
#include "uDataFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace korv {

namespace {

// Indexed by the value of TChargeState, so the order must match the enum. The words are also what
// the table stores: after renaming one, rows already written would no longer be recognised by
// StateOf or by the query in OpenEntries.
const char *const StateNames[] = {"charging", "charged", "recorded", "refused"};

// The reverse of ChargeStateText. A text that matches none of the names reads as Charging, the
// state that claims nothing about the outcome. The 4 must grow with StateNames.
TChargeState StateOf(const QString &text)
{
    for (int i = 0; i < 4; ++i)
        if (text == QLatin1StringView(StateNames[i]))
            return TChargeState(i);
    return TChargeState::Charging;
}

// Select reads these by position, id as 0 up to company as 20, so a new column belongs at the end,
// with a matching line in Select.
const char Columns[] = "id, state, created, customer_list_id, customer_name, txn_date, amount_cents, "
                       "payment_method_id, memo, ref_number, applied_details, masked_card, card_txn_info, "
                       "merchant_txn_id, auth_code, txn_id, resolution, qbxml_version, answer, message_set_id, company";

} // namespace

QString ChargeStateText(TChargeState state)
{
    return QLatin1StringView(StateNames[int(state)]);
}

// Copies the text piece by piece: what lies between two matches goes over unchanged, and each
// match goes through MaskAllButLastFour. The pattern is greedy, so a run of 16 digits is one match
// and keeps 4 digits, while a run of 12 is left as it is.
QString MaskCardNumbers(const QString &text)
{
    // A card number is at least 13 digits.
    static const QRegularExpression number(QStringLiteral("\\d{13,}"));
    QString masked;
    qsizetype last = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        masked += text.mid(last, match.capturedStart() - last) + MaskAllButLastFour(match.captured());
        last = match.capturedEnd();
    }
    // The rest after the last match, or the whole text when nothing matched.
    return masked + text.mid(last);
}

// Works on the element names, so a card number is masked here whatever its length or spacing,
// unlike in MaskCardNumbers. The security code goes with its tags, since not even a masked form of
// it is to be kept.
QString MaskCardTxnInfo(const QString &cardTxnInfo)
{
    static const QRegularExpression number(QStringLiteral("(<CreditCardNumber>)([^<]*)(</CreditCardNumber>)"));
    static const QRegularExpression code(QStringLiteral("<CardSecurityCode>[^<]*</CardSecurityCode>"));
    QString text = cardTxnInfo;
    text.remove(code);
    QString masked;
    qsizetype last = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        masked += text.mid(last, match.capturedStart(2) - last) + MaskAllButLastFour(match.captured(2));
        // The end of the number, not of the whole match: the closing tag is then copied with the
        // next piece of text.
        last = match.capturedEnd(2);
    }
    return masked + text.mid(last);
}

// Creates the file empty, restricts it, and only then lets SQLite open it; SQLite takes an empty
// file as a new database. The table is then created or brought up to date, so the other methods
// can count on all the columns.
TChargeJournal::TChargeJournal(const QString &fileName) : m_fileName(fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Owner-only before the first byte of a payment goes in.
    if (!QFile::exists(fileName)) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("The charge journal \"%1\" cannot be created: %2").arg(fileName, file.errorString()));
    }
    // Outside the condition above, so a file that already existed is restricted as well.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // The message belongs to the connection and must be copied before the close. A failed open
        // can still leave a handle, which has to be closed too.
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Exception(QStringLiteral("The charge journal \"%1\" cannot be opened: %2").arg(fileName, error));
    }
    // Waits up to 5000 milliseconds for another connection's lock before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // Makes SQLite sync to the disk at the critical moments of a commit, so a finished step
        // should outlast a power failure.
        Exec(QStringLiteral("PRAGMA synchronous = FULL"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS charges (id INTEGER PRIMARY KEY, state TEXT NOT NULL, "
                            "created TEXT NOT NULL, customer_list_id TEXT NOT NULL, customer_name TEXT NOT NULL, "
                            "txn_date TEXT NOT NULL, amount_cents INTEGER NOT NULL, payment_method_id TEXT NOT NULL, "
                            "memo TEXT NOT NULL, ref_number TEXT NOT NULL, applied_details TEXT NOT NULL, "
                            "masked_card TEXT NOT NULL, card_txn_info TEXT NOT NULL DEFAULT '', "
                            "merchant_txn_id TEXT NOT NULL DEFAULT '', auth_code TEXT NOT NULL DEFAULT '', "
                            "txn_id TEXT NOT NULL DEFAULT '', resolution TEXT NOT NULL DEFAULT '', "
                            "qbxml_version TEXT NOT NULL DEFAULT '', answer TEXT NOT NULL DEFAULT '')"));
        // Journals written before the merchant's unreadable answers were kept.
        if (!HasColumn(QStringLiteral("answer")))
            Exec(QStringLiteral("ALTER TABLE charges ADD COLUMN answer TEXT NOT NULL DEFAULT ''"));
        // ... and before each add's message set was noted with it.
        if (!HasColumn(QStringLiteral("message_set_id")))
            Exec(QStringLiteral("ALTER TABLE charges ADD COLUMN message_set_id TEXT NOT NULL DEFAULT ''"));
        // A new file gets this column and message_set_id here too, as the CREATE TABLE above does
        // not list them. SQLite adds a NOT NULL column only with a default that is not null, hence
        // the empty text.
        if (!HasColumn(QStringLiteral("company")))
            Exec(QStringLiteral("ALTER TABLE charges ADD COLUMN company TEXT NOT NULL DEFAULT ''"));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

TChargeJournal::~TChargeJournal()
{
    sqlite3_close(m_db);
}

QString TChargeJournal::DefaultFileName()
{
    return DataFolder() + QStringLiteral("/ChargeJournal.db");
}

// Runs one statement to its end, with the arguments bound in order to its question marks. All are
// bound as text; the INTEGER columns turn them into numbers when storing or comparing, so "1250"
// is stored as 1250. An UPDATE whose id matches no row still ends in SQLITE_DONE and raises
// nothing.
void TChargeJournal::Exec(const QString &sql, const QStringList &arguments) const
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw Exception(QStringLiteral("The charge journal cannot be written: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray value = arguments.at(i).toUtf8();
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, which is
        // needed because value is gone at the end of each turn.
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE)
        throw Exception(QStringLiteral("The charge journal cannot be written: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
}

// Takes the payment's own fields from the entry but not its Id, State or Created, which are set
// here. Columns not named in the INSERT start with their default, the empty text.
qint64 TChargeJournal::BeginCharge(const TChargeJournalEntry &entry)
{
    Exec(QStringLiteral("INSERT INTO charges (state, created, customer_list_id, customer_name, txn_date, amount_cents, "
                        "payment_method_id, memo, ref_number, applied_details, masked_card, qbxml_version) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {ChargeStateText(TChargeState::Charging), QDateTime::currentDateTime().toString(Qt::ISODate),
          entry.CustomerListID, entry.CustomerName, entry.TxnDate, QString::number(entry.AmountCents),
          entry.PaymentMethodId, entry.Memo, entry.RefNumber, entry.AppliedToTransactionDetails,
          MaskAllButLastFour(entry.MaskedCardNumber), entry.QBXMLVersion});
    // The id column is an INTEGER PRIMARY KEY and therefore the row id itself.
    return sqlite3_last_insert_rowid(m_db);
}

void TChargeJournal::MarkCharged(qint64 id, const QString &merchantTransactionId, const QString &authCode,
                                 const QString &cardTxnInfo)
{
    Exec(QStringLiteral("UPDATE charges SET state = ?, merchant_txn_id = ?, auth_code = ?, card_txn_info = ? WHERE id = ?"),
         {ChargeStateText(TChargeState::Charged), merchantTransactionId, authCode, MaskCardTxnInfo(cardTxnInfo),
          QString::number(id)});
}

void TChargeJournal::MarkRefused(qint64 id, const QString &reason)
{
    Exec(QStringLiteral("UPDATE charges SET state = ?, resolution = ? WHERE id = ?"),
         {ChargeStateText(TChargeState::Refused), reason, QString::number(id)});
}

// Leaves the state column alone, so OpenEntries goes on listing the row until another call settles
// it.
void TChargeJournal::MarkUnreadable(qint64 id, const QString &answer)
{
    Exec(QStringLiteral("UPDATE charges SET answer = ? WHERE id = ?"),
         {MaskCardNumbers(answer.left(MaxKeptAnswerLength)), QString::number(id)});
}

// Shares the state Refused with a refusal by the merchant; the resolution text tells the two
// apart.
void TChargeJournal::MarkNotCharged(qint64 id)
{
    Exec(QStringLiteral("UPDATE charges SET state = ?, resolution = ? WHERE id = ?"),
         {ChargeStateText(TChargeState::Refused), QStringLiteral("not charged, by user"), QString::number(id)});
}

// Lets the constructor add a column only when it is absent, since SQLite has no IF NOT EXISTS for
// ADD COLUMN.
bool TChargeJournal::HasColumn(const QString &name) const
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info('charges')", -1, &statement, nullptr) != SQLITE_OK)
        throw Exception(QStringLiteral("The charge journal cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    bool found = false;
    while (!found && sqlite3_step(statement) == SQLITE_ROW)
        found = name == QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return found;
}

// Overwrites the set of an earlier attempt and does not touch the state: a noted add is not yet a
// recorded payment.
void TChargeJournal::NoteMessageSet(qint64 id, const QString &messageSetId, const QString &company)
{
    Exec(QStringLiteral("UPDATE charges SET message_set_id = ?, company = ? WHERE id = ?"),
         {messageSetId, company, QString::number(id)});
}

void TChargeJournal::MarkRecorded(qint64 id, const QString &txnId, const QString &resolution)
{
    Exec(QStringLiteral("UPDATE charges SET state = ?, txn_id = ?, resolution = ? WHERE id = ?"),
         {ChargeStateText(TChargeState::Recorded), txnId, resolution, QString::number(id)});
}

// The where text is either empty or a whole WHERE clause, and becomes part of the SQL. Values
// belong in the arguments, which are bound to its question marks. Ordering by id gives the order
// of insertion.
QList<TChargeJournalEntry> TChargeJournal::Select(const QString &where, const QStringList &arguments) const
{
    sqlite3_stmt *statement = nullptr;
    const QString sql = QStringLiteral("SELECT %1 FROM charges %2 ORDER BY id").arg(QLatin1StringView(Columns), where);
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw Exception(QStringLiteral("The charge journal cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray value = arguments.at(i).toUtf8();
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    QList<TChargeJournalEntry> entries;
    const auto text = [statement](int column) {
        // SQLite's pointer holds only until the next step, so the text is copied into a QString at
        // once.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    };
    while (sqlite3_step(statement) == SQLITE_ROW) {
        TChargeJournalEntry entry;
        entry.Id = sqlite3_column_int64(statement, 0);
        entry.State = StateOf(text(1));
        entry.Created = text(2);
        entry.CustomerListID = text(3);
        entry.CustomerName = text(4);
        entry.TxnDate = text(5);
        entry.AmountCents = sqlite3_column_int64(statement, 6);
        entry.PaymentMethodId = text(7);
        entry.Memo = text(8);
        entry.RefNumber = text(9);
        entry.AppliedToTransactionDetails = text(10);
        entry.MaskedCardNumber = text(11);
        entry.CardTxnInfo = text(12);
        entry.MerchantTransactionId = text(13);
        entry.AuthCode = text(14);
        entry.TxnID = text(15);
        entry.Resolution = text(16);
        entry.QBXMLVersion = text(17);
        entry.UnreadableAnswer = text(18);
        entry.MessageSetID = text(19);
        entry.Company = text(20);
        entries << entry;
    }
    sqlite3_finalize(statement);
    return entries;
}

std::optional<TChargeJournalEntry> TChargeJournal::Entry(qint64 id) const
{
    const auto entries = Select(QStringLiteral("WHERE id = ?"), {QString::number(id)});
    return entries.isEmpty() ? std::nullopt : std::optional(entries.first());
}

// Compares the stored words, so a state counts as open only if it is named here.
QList<TChargeJournalEntry> TChargeJournal::OpenEntries() const
{
    return Select(QStringLiteral("WHERE state IN (?, ?)"),
                  {ChargeStateText(TChargeState::Charging), ChargeStateText(TChargeState::Charged)});
}

QList<TChargeJournalEntry> TChargeJournal::AllEntries() const
{
    return Select(QString(), {});
}

} // namespace korv
