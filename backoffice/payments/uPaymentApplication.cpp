/*
 * Spreads a customer's payment over the open invoices and turns the result into the fields of a
 * QuickBooks receive-payment. LoadOpenInvoices fills Rows; the amount can then lead, with
 * EnterAmount distributing it over the rows, or the rows can lead, with SetPayMark and
 * SetRowPayment raising Amount to what they apply. AmountEntered tells SetPayMark which of the two
 * holds. PaymentCents decides how much is recorded, and both the card check and
 * FillPaymentComponent rely on it.
 */
#include "uPaymentApplication.h"

#include "ibqComponents.h"
#include "ibqErrors.h"

#include <algorithm>
#include <memory>

namespace korv {

QString TPaymentTotals::Caption() const
{
    return IsOverpayment() ? QStringLiteral("Overpayment:") : QStringLiteral("Underpayment:");
}

void TPaymentApplication::Clear()
{
    Rows.clear();
    CustomerBalance = 0;
}

void TPaymentApplication::LoadOpenInvoices(const QString &connectionString, const QString &customerFullName)
{
    Clear();
    auto search = std::make_unique<TibqObjSearch>();
    search->EntityName = customerFullName;
    search->QBConnectionString = connectionString;
    search->QBXMLVersion = QStringLiteral("2.1");
    search->PaidStatus = TibqObjSearch::psUnpaid;
    search->QueryType = TibqObjSearch::qtInvoices;
    try {
        search->Search();
    } catch (const EibqObjSearch &error) {
        // A customer without unpaid invoices is a normal case and leaves the list empty; other
        // errors go on to the caller.
        if (error.Code() != ibq::ErrNotFound)
            throw;
    }
    TibqInvoice invoice;
    for (int i = 0; i < search->ResultCount(); ++i) {
        invoice.SetQBResponseAggregate(search->Result(i));
        const qint64 balance = invoice.Cents(QStringLiteral("BalanceRemaining"));
        if (balance > 0)
            AddInvoiceRow(invoice);
        // Added outside the condition: the customer's balance counts every invoice found, while
        // only those with something left to pay become rows.
        CustomerBalance += CurrencyFromCents(balance);
    }
}

void TPaymentApplication::AddInvoiceRow(const TibqInvoice &invoice)
{
    TOpenInvoiceRow row;
    row.Number = invoice.Property(QStringLiteral("RefNumber"));
    row.Date = QDate::fromString(invoice.Property(QStringLiteral("TransactionDate")), Qt::ISODate);
    row.OriginalAmount =
        CurrencyFromCents(invoice.Cents(QStringLiteral("Subtotal")) + invoice.Cents(QStringLiteral("SalesTaxTotal")));
    row.AmountDue = CurrencyFromCents(invoice.Cents(QStringLiteral("BalanceRemaining")));
    row.TransactionId = invoice.Property(QStringLiteral("TxnId"));
    Rows.push_back(row);
}

// An amount of 0 counts as not entered, which hands the lead back to the pay marks. Each call
// distributes anew and replaces the payments the rows had.
void TPaymentApplication::EnterAmount(Currency amount)
{
    if (amount < 0)
        throw EPaymentInput(QString::fromUtf16(PaymentNegativeText));
    Amount = amount;
    AmountEntered = amount != 0;
    DistributeAmount(amount);
}

// Pays the rows in list order until the money runs out: 120 over invoices of 100 and 50 gives 100
// and 20. What is left after the last row stays unapplied.
void TPaymentApplication::DistributeAmount(Currency amount)
{
    Currency rest = amount;
    for (TOpenInvoiceRow &row : Rows) {
        row.Payment = std::max<Currency>(0, std::min(row.AmountDue, rest));
        row.Pay = row.Payment > 0;
        rest -= row.Payment;
    }
}

// Answers false when a mark was asked for but no money was left for it, and the row then stays
// unmarked. With 100 entered and 80 applied to other rows, marking an unpaid invoice of 50 gives
// it 20; with all 100 applied, it gets nothing.
bool TPaymentApplication::SetPayMark(int index, bool checked)
{
    TOpenInvoiceRow &row = Rows.at(size_t(index));
    Currency proposed = checked ? row.AmountDue : 0;
    const Currency applied = Applied();
    if (AmountEntered) {
        const Currency rest = Amount - applied;
        proposed = std::min(proposed, std::max<Currency>(0, rest));
    }
    row.Payment = proposed;
    row.Pay = checked && proposed > 0;
    if (!AmountEntered)
        RaiseAmountToApplied();
    return !(checked && proposed == 0);
}

// Both limits are checked before anything changes, so a refused value leaves the row as it was.
// Unlike SetPayMark, this raises Amount even when the user entered it.
void TPaymentApplication::SetRowPayment(int index, Currency value)
{
    TOpenInvoiceRow &row = Rows.at(size_t(index));
    if (value < 0)
        throw EPaymentInput(QString::fromUtf16(PaymentNegativeText));
    if (value > row.AmountDue)
        throw EPaymentInput(QString::fromUtf16(PaymentAboveDueText));
    row.Payment = value;
    row.Pay = value > 0;
    RaiseAmountToApplied();
}

// Keeps Amount from falling below the sum of the rows. It never lowers it.
void TPaymentApplication::RaiseAmountToApplied()
{
    Amount = std::max(Amount, Applied());
}

void TPaymentApplication::ResetAmounts()
{
    Amount = 0;
    for (TOpenInvoiceRow &row : Rows) {
        row.Payment = 0;
        row.Pay = false;
    }
}

Currency TPaymentApplication::Applied() const
{
    Currency applied = 0;
    for (const TOpenInvoiceRow &row : Rows)
        applied += row.Payment;
    return applied;
}

bool TPaymentApplication::HasPayMarks() const
{
    return std::any_of(Rows.begin(), Rows.end(), [](const TOpenInvoiceRow &row) { return row.Pay; });
}

TPaymentTotals TPaymentApplication::Totals() const
{
    TPaymentTotals totals;
    for (const TOpenInvoiceRow &row : Rows) {
        totals.Applied += row.Payment;
        if (row.Payment > 0)
            totals.AmountDue += row.AmountDue;
    }
    // Measured against the full amount due of the invoices being paid, not against what is
    // applied: 70 paid on a single invoice of 100 gives -30.
    totals.Difference = Amount - totals.AmountDue;
    return totals;
}

namespace {

// Currency to whole cents, halves away from zero.
qint64 CurrencyCents(Currency value)
{
    // Currency counts ten-thousandths, so 100 of them make a cent: 12.345 is 123450, and with 50
    // added the division gives 1235. The sign is split because integer division cuts towards zero.
    return value >= 0 ? (value + 50) / 100 : (value - 50) / 100;
}

} // namespace

// With Amount 100.00 and 80.00 applied, keepCredit records 10000 cents and leaves 20.00 as credit;
// without it, only 8000 are recorded. With no row marked, the whole amount is recorded either way.
qint64 TPaymentApplication::PaymentCents(bool keepCredit) const
{
    const Currency applied = Applied();
    if (!HasPayMarks() || (keepCredit && applied < Amount))
        return CurrencyCents(Amount);
    return CurrencyCents(applied);
}

// In the case of 100.00 with 80.00 applied and no credit kept, the card would be charged more than
// the payment records, so a text is returned. Empty means no objection.
QString TPaymentApplication::CardChargeProblem(bool keepCredit) const
{
    return CurrencyCents(Amount) > PaymentCents(keepCredit) ? QString::fromUtf16(CardAboveRecordedText) : QString();
}

QString TPaymentApplication::AppliedToTransactionDetails() const
{
    QString text;
    for (const TOpenInvoiceRow &row : Rows) {
        if (row.Payment <= 0)
            continue;
        // The id is escaped because this text is XML assembled by hand.
        text += QStringLiteral("<AppliedToTxnAdd><TxnID>") + row.TransactionId.toHtmlEscaped() +
                QStringLiteral("</TxnID><PaymentAmount>") + FormatCurrency00(row.Payment) +
                QStringLiteral("</PaymentAmount></AppliedToTxnAdd>");
    }
    return text;
}

void TPaymentApplication::FillPaymentComponent(TibqReceivePayment &component, bool keepCredit) const
{
    component.SetCents(QStringLiteral("Amount"), PaymentCents(keepCredit));
    // No marked row means there are no invoices to name, so QuickBooks is left to hold the money
    // for later transactions.
    if (!HasPayMarks()) {
        component.ApplyTo = TibqReceivePayment::atFutureTransactions;
        return;
    }
    component.ApplyTo = TibqReceivePayment::atCustom;
    component.Config(QStringLiteral("AppliedToTransactionDetails=") + AppliedToTransactionDetails());
}

} // namespace korv
