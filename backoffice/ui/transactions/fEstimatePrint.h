#pragma once

#include "fBasePrintPage.h"

namespace korv {

// Prints a QuickBooks estimate as the shop's quote.
class TEstimatePrintForm : public TBasePrintForm {
    Q_OBJECT

public:
    explicit TEstimatePrintForm(QWidget *owner = nullptr);
    ~TEstimatePrintForm() override;

    // As TWorkOrderPrintForm::PrintWorkOrder.
    void PrintEstimate(const QString &txnId, const TSchedulerEvent *event, bool preview,
                       const kxEmployeeArray *technicians = nullptr);
};

} // namespace korv
