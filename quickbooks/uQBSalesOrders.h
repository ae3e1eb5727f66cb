#pragma once

#include "DateTime.h"
#include "uQBSearchList.h"

namespace korv {

// The sales orders (work orders) of a date range as the integrator's
// sales order components.
class TQBSalesOrderList : public TQBComponentList<TibqSalesOrder> {
public:
    TQBSalesOrderList() : TQBComponentList(TQBListKind::SalesOrders) {}
    void Populate(TDateTime fromDate, TDateTime toDate);
    int IndexOfTxnID(const QString &txnId) const;
};

} // namespace korv
