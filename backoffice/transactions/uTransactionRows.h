#pragma once

// The transactions page's search without its widgets: the rows that a set of
// criteria finds in QuickBooks, through the transaction query when the
// company file accepts qbXML 4.1, else through the integrator's object
// search, one search per kind.

#include "DateTime.h"
#include "uQBMoney.h"
#include "uTransactionSearch.h"

#include <QString>

#include <functional>
#include <optional>

namespace korv {

class TOutputProgress;
class TSchedulingData;
class TibqTransaction;

struct TTransactionAddress {
    QString Line1, Line2;   // the aggregate's Addr2 and Addr3 (Addr1 holds the name)
    QString City, State, PostalCode, Country;
};

// One row of the page. Dates are 0 and the optional values empty where the
// kind of row has none.
struct TTransactionRow {
    QString TypeText;   // "Estimate", "Work Order", "Invoice" or the query's type text
    QString TxnID;
    QString CustomerListID, CustomerName;
    QString CustomerMessageId, CustomerMessageName;
    QString RefNumber;
    std::optional<qint64> AmountCents;   // work orders: the amount as the integrator gives it
    TTransactionAddress Billing, Shipping;
    TDateTime DueDate = 0;
    std::optional<bool> FullyInvoiced, ManuallyClosed, ToBePrinted;
    QString Memo, PONumber;
    QString SalesRepId, SalesRepName;
    std::optional<Currency> SalesTaxTotal;
    TDateTime ShipDate = 0;
    QString ShipMethodId, ShipMethodName;
    std::optional<Currency> Subtotal, Total;
    QString TaxItemId, TaxItemName, TermsId, TermsName;
    TDateTime TxnDate = 0;
    std::optional<Currency> OpenBalance;
};

// The row of an estimate, sales order or invoice that the integrator read
// or saved.
TTransactionRow TransactionRowOf(const TibqTransaction &transaction);

// Whether the transaction query is sent the customer's name: only for a date
// span of more than two whole months (of 30.4375 days), or an open one, so
// that a short span stays the query's filter.
bool TransactionQuerySendsCustomer(TDateTime fromDate, TDateTime toDate);

// Whether a transaction of the query passes the criteria (amounts inclusive,
// the customer compared exactly, the dates by their date part).
bool TransactionMatches(const TTransactionSearchCriteria &criteria, const QString &customerName, TDateTime txnDate,
                        Currency amount);

// Hands each row found to `add`, in the order QuickBooks gives them (for
// Type 0 on the object search: estimates, then sales orders, then
// invoices). A search by reference number shows every transaction the query
// returns. QuickBooks errors pass on; rows handed over before stay. A
// search for an unknown customer finds nothing and asks QuickBooks nothing.
// With a progress, each row handed over is a step; false when it was
// cancelled, and no row is handed over after that.
bool SearchTransactions(TSchedulingData &data, const TTransactionSearchCriteria &criteria,
                        const std::function<void(TTransactionRow &&row)> &add, TOutputProgress *progress = nullptr);

} // namespace korv
