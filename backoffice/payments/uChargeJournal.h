#pragma once

#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

namespace korv {

// Where a card payment stands: the charge was sent ("charging"), the
// merchant took it ("charged"), QuickBooks holds the payment ("recorded"),
// or the merchant turned the charge down ("refused": nothing was charged).
enum class TChargeState { Charging, Charged, Recorded, Refused };
QString ChargeStateText(TChargeState state);

// One card payment: all its add needs, with the card-transaction text's
// card number masked to its last four digits and no verification code.
struct TChargeJournalEntry {
    qint64 Id = 0;
    TChargeState State = TChargeState::Charging;
    QString Created;                   // ISO date and time, local
    QString CustomerListID;
    QString CustomerName;
    QString TxnDate;                   // "yyyy-mm-dd"
    qint64 AmountCents = 0;
    QString PaymentMethodId;
    QString Memo;
    QString RefNumber;
    QString AppliedToTransactionDetails;   // empty: applied to future transactions
    QString MaskedCardNumber;
    QString CardTxnInfo;
    QString QBXMLVersion;              // of the add: "4.1" carries the card transaction
    QString MerchantTransactionId;
    QString AuthCode;
    QString TxnID;                     // once recorded
    QString Resolution;                // how it was recorded: "added", "found", "by user"
    QString UnreadableAnswer;          // the merchant's answer that could not be read, card numbers masked
    // The message set of the payment's last add, noted before it was sent,
    // and the company file it went to: QuickBooks is asked for that set's
    // answer, so the payment is never added blind.
    QString MessageSetID;
    QString Company;
};

// The journal of card charges: a SQLite file, readable by its owner alone,
// written through to the disk at each step, so that no charge is lost when
// QuickBooks does not take its payment or the program stops between the
// two. Rows are never deleted.
class TChargeJournal {
public:
    // Opens the file, creating it; raises Exception when it cannot.
    explicit TChargeJournal(const QString &fileName = DefaultFileName());
    ~TChargeJournal();
    TChargeJournal(const TChargeJournal &) = delete;
    TChargeJournal &operator=(const TChargeJournal &) = delete;

    // "ChargeJournal.db" in the program's data folder.
    static QString DefaultFileName();
    QString FileName() const { return m_fileName; }

    // Before the charge: a new row "charging"; answers its id.
    qint64 BeginCharge(const TChargeJournalEntry &entry);
    // After the charge: the merchant's transaction id, authorisation code
    // and card-transaction text.
    void MarkCharged(qint64 id, const QString &merchantTransactionId, const QString &authCode,
                     const QString &cardTxnInfo);
    // The merchant answered with a refusal: nothing to record.
    void MarkRefused(qint64 id, const QString &reason);
    // The merchant's answer came back and could not be read: the row stays
    // "charging" (the outcome is unknown) and keeps the answer to quote.
    void MarkUnreadable(qint64 id, const QString &answer);
    // The user checked with the merchant service: the card was not charged.
    // The row is closed and nothing is recorded.
    void MarkNotCharged(qint64 id);
    // Before the payment's add is sent: its message set, and the company file.
    void NoteMessageSet(qint64 id, const QString &messageSetId, const QString &company);
    // QuickBooks holds the payment.
    void MarkRecorded(qint64 id, const QString &txnId, const QString &resolution);

    std::optional<TChargeJournalEntry> Entry(qint64 id) const;
    // The charges that may lack their payment ("charging", "charged"), oldest first.
    QList<TChargeJournalEntry> OpenEntries() const;
    QList<TChargeJournalEntry> AllEntries() const;

private:
    QList<TChargeJournalEntry> Select(const QString &where, const QStringList &arguments) const;
    void Exec(const QString &sql, const QStringList &arguments = {}) const;
    bool HasColumn(const QString &name) const;

    QString m_fileName;
    sqlite3 *m_db = nullptr;
};

// How much of an unreadable answer is kept: enough to quote.
inline constexpr int MaxKeptAnswerLength = 4000;

// A text with every run of 13 or more digits masked to its last four.
QString MaskCardNumbers(const QString &text);

// A card-transaction text with every card number masked to its last four
// digits and any verification code left out.
QString MaskCardTxnInfo(const QString &cardTxnInfo);

} // namespace korv
