#pragma once

#include "uQBMoney.h"

#include <QString>

namespace korv {

class TQBReceivedPayment;

// Invoice rows on one receipt page.
inline constexpr int ReceiptRowsPerPage = 29;

// The payment details of a receipt, the same on each of its pages.
struct TReceiptTotals {
    Currency AmountDue = 0;
    Currency Applied = 0;        // the sum applied to invoices
    Currency Change = 0;         // received less applied, never below 0
    QString ChangeCaption;       // "Credit:" for a change kept as a credit, else "Change:"
    Currency BalanceDue = 0;     // what the applied invoices still owe
    bool HasOtherDue = false;
    Currency OtherDue = 0;       // the customer's balance less applied less BalanceDue
};

TReceiptTotals ComputeReceiptTotals(const TQBReceivedPayment &payment);
// At least one page; 29 applied invoices to a page.
int ReceiptPageCount(const TQBReceivedPayment &payment);
// The first and one past the last applied invoice of a page.
std::pair<int, int> ReceiptPageRows(const TQBReceivedPayment &payment, int page);

} // namespace korv
