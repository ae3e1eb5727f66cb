/*
 * Fills the list with the sales orders of a date range, passed on as ISO text, and finds one by
 * id.
 */
#include "uQBSalesOrders.h"

#include "qelStringFuncs.h"

namespace korv {

void TQBSalesOrderList::Populate(TDateTime fromDate, TDateTime toDate)
{
    Refill(FormatIsoDate(fromDate), FormatIsoDate(toDate));
}

int TQBSalesOrderList::IndexOfTxnID(const QString &txnId) const
{
    // The first match wins.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Property(QStringLiteral("TxnId")).compare(txnId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace korv
