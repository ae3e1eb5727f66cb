#pragma once

#include "fBasePrintPage.h"

namespace korv {

class TibqSalesOrder;

// Prints a QuickBooks sales order as the shop's work order.
class TWorkOrderPrintForm : public TBasePrintForm {
    Q_OBJECT

public:
    explicit TWorkOrderPrintForm(QWidget *owner = nullptr);
    ~TWorkOrderPrintForm() override;

    // The event is the editor's appointment (nullptr for none); the
    // technicians are the appointment's own (nullptr: the scheduling data's
    // current list).
    void PrintWorkOrder(const QString &txnId, const TSchedulerEvent *event, bool preview,
                        const kxEmployeeArray *technicians = nullptr);

private:
    std::unique_ptr<TibqSalesOrder> m_salesOrder;
};

} // namespace korv
