/*
 * Adds the payment block to the invoice's totals panel and fills it. The constructor creates the
 * labels, and FillExtra later looks them up by name, writes the balance and takes one of two
 * paths, with or without a payment. Both paths set the same fields, so no text from an earlier
 * fill remains.
 */
#include "fInvoicePrintPage.h"

#include "ibqComponents.h"
#include "uPaymentReceipt.h"
#include "uQBReceivedPayments.h"

#include <QFrame>
#include <QLabel>

#include <cmath>

namespace korv {

TInvoicePrintPage::TInvoicePrintPage(QWidget *parent) : TBasePrintPage(TPrintFormKind::Invoice, parent)
{
    QFrame *totals = TotalsPanel();
    AddTotalLine(totals, "PaidOnInvoiceLabel", 824, QStringLiteral("Paid on Invoice:"));
    AddTotalLine(totals, "PaidOnOtherLabel", 840, QStringLiteral("Paid on Other:"));
    AddTotalLine(totals, "MethodLabel", 856, QStringLiteral("Method:"));
    AddTotalLine(totals, "PreviousPaymentsLabel", 872, QStringLiteral("Previous Payments:"));
    AddTotalLine(totals, "ChangeLabel", 902, QStringLiteral("Change:"));
    AddTotalLine(totals, "BalanceLabel", 918, QStringLiteral("Balance:"));
}

void TInvoicePrintPage::FillExtra(const TPrintPageSource &source)
{
    Label("BalanceLabel")->setText(Dollars(source.Transaction->Cents(QStringLiteral("BalanceRemaining"))));
    if (source.Payment)
        FillPayment(*source.Payment, *source.Transaction);
    else
        FillNoPayment(*source.Transaction);
}

void TInvoicePrintPage::FillPayment(const TQBReceivedPayment &payment, const TibqTransaction &invoice)
{
    const QString txnId = invoice.Property(QStringLiteral("TxnId"));
    Currency onInvoice = 0;
    Currency onOther = 0;
    const TQBInvoicePaymentList *applied = payment.InvoicePayments.get();
    for (int i = 0; applied && i < applied->Count(); ++i) {
        // Splits the payment by target: entries of 60.00 for this invoice and 40.00 for another
        // give onInvoice 60.00 and onOther 40.00. Repeated entries for one invoice add up.
        const TQBInvoicePayment *entry = applied->GetItem(i);
        (entry->TxnID.compare(txnId, Qt::CaseInsensitive) == 0 ? onInvoice : onOther) += entry->Amount;
    }
    Label("PaidOnInvoiceLabel")->setText(DollarsOf(onInvoice));
    Label("PaidOnOtherLabel")->setText(DollarsOf(onOther));
    Label("MethodLabel")->setText(payment.PaymentMethodName);
    // The sign of AppliedAmount is dropped before this payment's share comes off: -15000 cents
    // with 100.00 from this payment leaves 50.00 as previous.
    const Currency previous =
        CurrencyFromCents(std::llabs(invoice.Cents(QStringLiteral("AppliedAmount")))) - onInvoice;
    Label("PreviousPaymentsLabel")->setText(DollarsOf(previous));
    // The change as the receipt gives it: received less applied.
    const TReceiptTotals totals = ComputeReceiptTotals(payment);
    Label("ChangeLabelCaption")->setText(totals.ChangeCaption);
    Label("ChangeLabel")->setText(DollarsOf(totals.Change));
}

void TInvoicePrintPage::FillNoPayment(const TibqTransaction &invoice)
{
    Label("PaidOnInvoiceLabel")->setText(DollarsOf(0));
    Label("PaidOnOtherLabel")->setText(DollarsOf(0));
    Label("MethodLabel")->setText(QStringLiteral("None"));
    // With no payment to take off, the whole applied amount counts as previous.
    Label("PreviousPaymentsLabel")
        ->setText(Dollars(std::llabs(invoice.Cents(QStringLiteral("AppliedAmount")))));
    // FillPayment replaces this caption with the receipt's own, so it is set back here.
    Label("ChangeLabelCaption")->setText(QStringLiteral("Change:"));
    Label("ChangeLabel")->setText(DollarsOf(0));
}

} // namespace korv
