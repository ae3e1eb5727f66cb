/*
 * Prints an estimate by handing a local transaction object and a page factory to the base form's
 * PrintTransaction, which reads the data, builds the pages and outputs them.
 */
#include "fEstimatePrint.h"

#include "fEstimatePrintPage.h"
#include "ibqComponents.h"

namespace korv {

TEstimatePrintForm::TEstimatePrintForm(QWidget *owner)
    : TBasePrintForm(TPrintFormKind::Estimate, QStringLiteral("EstimateLink"), owner)
{
}

TEstimatePrintForm::~TEstimatePrintForm() = default;

void TEstimatePrintForm::PrintEstimate(const QString &txnId, const TSchedulerEvent *event, bool preview,
                                       const kxEmployeeArray *technicians)
{
    // The estimate is read for this run only.
    TibqEstimate estimate;
    // The empty source keeps its defaults: line prices shown and no payment.
    PrintTransaction(estimate, txnId, event, preview, technicians,
                     [](QWidget *form) { return new TEstimatePrintPage(form); }, {});
}

} // namespace korv
