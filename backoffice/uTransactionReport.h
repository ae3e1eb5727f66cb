#pragma once

#include "uTransactionSearch.h"

#include <QString>

namespace korv {

namespace uQBTransactions {
class TQBTransaction;
}

// The customer name the transaction query asks for: a span of more than two
// whole months (or an open one) is queried by customer, a shorter one by
// date with the customer filtered here.
QString TransactionQueryName(const TTransactionSearchCriteria &criteria);
// Whether a transaction the query gave is listed: of the customer (exact
// name), within both dates (their date parts) and within both amounts of
// its total. With a reference number every transaction the query gave is.
bool TransactionPassesSearch(const uQBTransactions::TQBTransaction &transaction,
                             const TTransactionSearchCriteria &criteria);

} // namespace korv
