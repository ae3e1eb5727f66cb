#include "uPaymentReceipt.h"

#include "uQBReceivedPayments.h"

#include <algorithm>

namespace korv {

TReceiptTotals ComputeReceiptTotals(const TQBReceivedPayment &payment)
{
    TReceiptTotals totals;
    totals.AmountDue = payment.AmountDue;
    const TQBInvoicePaymentList *invoices = payment.InvoicePayments.get();
    for (int i = 0; invoices && i < invoices->Count(); ++i) {
        const TQBInvoicePayment *invoice = invoices->GetItem(i);
        totals.Applied += invoice->Amount;
        totals.BalanceDue += invoice->BalanceRemaining - invoice->Amount;
    }
    // What was received beyond the invoices: handed back, or kept as a
    // credit. A payment applied to nothing is kept whole, whatever the box
    // said, so the receipt says what QuickBooks keeps.
    totals.Change = std::max<Currency>(0, payment.TotalAmount - totals.Applied);
    const bool keptWhole = totals.Applied == 0;
    totals.ChangeCaption = totals.Change > 0 && (payment.KeepCredit || keptWhole) ? QStringLiteral("Credit:")
                                                                                  : QStringLiteral("Change:");
    if (payment.CustomerBalance > 0) {
        totals.HasOtherDue = true;
        totals.OtherDue = payment.CustomerBalance - totals.Applied - totals.BalanceDue;
    }
    return totals;
}

int ReceiptPageCount(const TQBReceivedPayment &payment)
{
    const int count = payment.InvoicePayments ? payment.InvoicePayments->Count() : 0;
    return std::max(1, (count + ReceiptRowsPerPage - 1) / ReceiptRowsPerPage);
}

std::pair<int, int> ReceiptPageRows(const TQBReceivedPayment &payment, int page)
{
    const int count = payment.InvoicePayments ? payment.InvoicePayments->Count() : 0;
    const int first = std::min(count, page * ReceiptRowsPerPage);
    return {first, std::min(count, first + ReceiptRowsPerPage)};
}

} // namespace korv
