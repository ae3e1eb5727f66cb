/*
 * Decides which customer name the transaction query gets and which of its transactions are listed,
 * so that criteria left out of the query still apply.
 */
#include "uTransactionReport.h"

#include "uPaymentSearch.h"
#include "uQBTransactions.h"

#include <cmath>

namespace korv {

QString TransactionQueryName(const TTransactionSearchCriteria &criteria)
{
    // The payment search asks by the same rule; an absent date is day 0.
    TPaymentSearchCriteria span;
    span.CustomerName = criteria.CustomerName;
    span.FromDate = DateOf(criteria.FromDate);
    span.ToDate = DateOf(criteria.ToDate);
    return PaymentQueryName(span);
}

bool TransactionPassesSearch(const uQBTransactions::TQBTransaction &transaction,
                             const TTransactionSearchCriteria &criteria)
{
    if (!criteria.RefNumber.isEmpty())
        return true;
    if (!criteria.CustomerName.isEmpty() && transaction.EntityName != criteria.CustomerName)
        return false;
    // Dropping the time keeps the whole last day in: 45000.75 passes a ToDate of 45000.
    const double day = std::floor(transaction.TxnDate);
    if (criteria.FromDate != 0 && day < std::floor(criteria.FromDate))
        return false;
    if (criteria.ToDate != 0 && day > std::floor(criteria.ToDate))
        return false;
    // Amount counts ten-thousandths, so 1234500 is compared as 123.45. Both limits are inclusive.
    const double total = double(transaction.Amount) / 10000;
    if (criteria.FromAmount && total < *criteria.FromAmount)
        return false;
    if (criteria.ToAmount && total > *criteria.ToAmount)
        return false;
    return true;
}

} // namespace korv
