#pragma once

#include "Exception.h"
#include "uCardSecret.h"

#include <QDate>
#include <QString>

namespace korv {

class TChargeJournal;
class TPaymentApplication;
class TQBCCAuthorize;
class TQBUnsettledChange;
struct TChargeJournalEntry;

// The payment's header as the frame holds it.
struct TPaymentHeader {
    QString ConnectionString;
    QString CustomerListID;
    QString CustomerName;
    QString PaymentMethodId;
    QString Memo;
    QString RefNumber;
    QDate TxnDate;
    bool KeepCredit = false;
    bool SupportsVersion41 = false;   // the company file takes the card transaction
};

// The card data of one charge. The number and the code are cleared as soon
// as the charge is over, whatever its outcome; the last four digits stay.
struct TCardChargeData {
    QString NameOnCard;
    TCardSecret CardNumber;
    TCardSecret SecurityCode;
    int ExpirationMonth = 0;
    int ExpirationYear = 0;
    QString StreetAddress;
    QString PostalCode;
    QString LastFour;   // of the number charged, once cleared
};

// A card was charged but QuickBooks did not say that it took the payment:
// what was charged, and why. When the add's answer never came (a Cancel, or
// QuickBooks could not be asked) the payment may be there all the same, and
// the words say so. The journal row stays "charged".
class EPaymentNotRecorded : public Exception {
public:
    EPaymentNotRecorded(qint64 journalId, const QString &charged, const QString &reason, bool mayBeRecorded = false)
        : Exception(QStringLiteral("%1 %2%3").arg(charged, NotRecordedText(mayBeRecorded), reason)),
          m_journalId(journalId), m_charged(charged), m_reason(reason), m_mayBeRecorded(mayBeRecorded)
    {
    }
    qint64 JournalId() const { return m_journalId; }
    const QString &Charged() const { return m_charged; }
    const QString &Reason() const { return m_reason; }
    bool MayBeRecorded() const { return m_mayBeRecorded; }
    // "QuickBooks did not record the payment: ", or its uncertain form.
    static QString NotRecordedText(bool mayBeRecorded)
    {
        return mayBeRecorded ? QStringLiteral("QuickBooks may have recorded the payment or not; korv asks it before "
                                              "recording it again: ")
                             : QStringLiteral("QuickBooks did not record the payment: ");
    }

private:
    qint64 m_journalId;
    QString m_charged;
    QString m_reason;
    bool m_mayBeRecorded;
};

struct TSavedPayment {
    qint64 Cents = 0;        // recorded, and charged when a card was
    QString TxnID;
    qint64 JournalId = 0;    // 0 without a charge
    QString MerchantTransactionId;
    // An earlier save whose answer was lost turned out made: this payment
    // is that one, as QuickBooks holds it, not the one entered now.
    bool Earlier = false;
};

// Saves a payment: the one amount worked out once, for a card payment the
// refusal of a charge above it, the journal row before the charge, the
// charge, the row "charged", the add, the row "recorded". Without card data
// nothing is charged. Merchant and QuickBooks errors pass on; an add that
// fails after a charge raises EPaymentNotRecorded. An add whose answer is
// lost is asked for (TQBUnsettledChange); without a card, one whose outcome
// stays unknown is kept in `unsettled`, and the next save asks about it
// first: made, that payment is the one saved (Earlier), and nothing is sent.
TSavedPayment SavePaymentToQuickBooks(const TPaymentApplication &application, const TPaymentHeader &header,
                                      TCardChargeData *card, TQBCCAuthorize *authorizer, TChargeJournal *journal,
                                      TQBUnsettledChange *unsettled = nullptr);

// The text of a charge for the user: "$150.00 was charged to the card
// xxxxxxxxxxxx1881 (transaction 1234)."
QString ChargedText(const TChargeJournalEntry &entry);
// The dialog's text for a row whose charge never answered.
inline constexpr char16_t ChargeOutcomeUnknownText[] =
    u"The outcome of this charge is unknown; check the merchant account.";

// A journal row's payment in QuickBooks: the customer's payment of that
// date that carries the row's card transaction (or, without one, its
// amount and reference). Its TxnID, or empty.
QString FindJournalPayment(const QString &connectionString, const TChargeJournalEntry &entry);
// Records an open "charged" row: found in QuickBooks it is only marked
// ("found"); else its payment is added from the row ("added"). Answers the
// TxnID. A "charging" row is left alone (its outcome is unknown) and
// answers empty.
QString RecordJournalPayment(const QString &connectionString, TChargeJournal &journal, const TChargeJournalEntry &entry);

} // namespace korv
