#pragma once

#include "Exception.h"
#include "uQBMoney.h"

#include <QDate>
#include <QString>

#include <vector>

namespace korv {

class TibqInvoice;
class TibqReceivePayment;
class TQBReceivedPayment;

// An entry the user may not make (a negative payment, more than is due);
// the message is shown as it stands.
class EPaymentInput : public Exception {
public:
    using Exception::Exception;
};

inline constexpr char16_t PaymentNegativeText[] = u"Payments cannot be negative.";
inline constexpr char16_t PaymentAboveDueText[] = u"You may not pay more than the amount due.";
inline constexpr char16_t PaymentAboveTotalText[] =
    u"You cannot apply an amount greater than the total payment.\r\n\r\n"
    u"Tip: to apply a discount or credit to an invoice, use the QuickBooks interface.";
inline constexpr char16_t CardAboveRecordedText[] =
    u"The card would be charged more than this payment records. Tick \"Keep overpayment as a credit to be used "
    u"later\" or lower the amount.";

// One open invoice of the customer, as the payment grid shows it.
struct TOpenInvoiceRow {
    bool Pay = false;
    QDate Date;
    QString Number;
    Currency OriginalAmount = 0;
    Currency AmountDue = 0;
    Currency Payment = 0;
    QString TransactionId;
};

// What the totals line shows for an amount.
struct TPaymentTotals {
    Currency AmountDue = 0;   // of the invoices that receive a payment
    Currency Applied = 0;
    Currency Difference = 0;  // amount less due; shown without its sign
    bool IsOverpayment() const { return Difference >= 0; }
    QString Caption() const;  // "Overpayment:" or "Underpayment:"
};

// How a payment is spread over a customer's open invoices: the rows in the
// order they were added, the amount of the amount box, and the rules of the
// pay marks and payment cells. The receive-payment frame shows it; the rules
// live here so that they hold whoever drives them.
class TPaymentApplication {
public:
    std::vector<TOpenInvoiceRow> Rows;   // record order
    Currency Amount = 0;                 // the amount box
    bool AmountEntered = false;          // a non-zero amount the user typed
    Currency CustomerBalance = 0;        // every open invoice of the customer

    void Clear();
    // The customer's unpaid invoices (object search at qbXML 2.1): rows for
    // those with a balance, every balance added to the customer's. No
    // invoice at all is no error.
    void LoadOpenInvoices(const QString &connectionString, const QString &customerFullName);
    void AddInvoiceRow(const TibqInvoice &invoice);

    // The amount box, validated: the amount spread over the rows.
    void EnterAmount(Currency amount);
    // From the first row on, each takes what it is due of the rest.
    void DistributeAmount(Currency amount);
    // Ticks or clears a row's pay mark; false when a tick found nothing left
    // to apply and was taken back (PaymentAboveTotalText is shown).
    bool SetPayMark(int row, bool checked);
    // A payment typed into a row; raises EPaymentInput for a negative one
    // or one above the row's amount due.
    void SetRowPayment(int row, Currency value);
    // The amount never stays below what is applied.
    void RaiseAmountToApplied();
    void ResetAmounts();

    Currency Applied() const;
    bool HasPayMarks() const;
    TPaymentTotals Totals() const;

    // The one amount of the payment, in cents: QuickBooks records it and a
    // card is charged exactly it. The typed amount when nothing is marked or
    // an overpayment is kept as a credit, else what is applied.
    qint64 PaymentCents(bool keepCredit) const;
    // The empty text when a card may be charged for this payment, else why
    // not: a card is never charged more than the payment records.
    QString CardChargeProblem(bool keepCredit) const;
    // "<AppliedToTxnAdd>" aggregates of the rows with a payment, in record
    // order, amounts as "0.00" with "." in any locale.
    QString AppliedToTransactionDetails() const;
    // The payment component's amount, application and applied invoices.
    void FillPaymentComponent(TibqReceivePayment &component, bool keepCredit) const;
};

} // namespace korv
