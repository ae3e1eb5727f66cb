/*
 * Prints a work order by giving the base form's shared PrintTransaction an order object, the
 * transaction's id and a factory for the work order page.
 */
#include "fWorkOrderPrint.h"

#include "fWorkOrderPrintPage.h"
#include "ibqComponents.h"

namespace korv {

TWorkOrderPrintForm::TWorkOrderPrintForm(QWidget *owner)
    : TBasePrintForm(TPrintFormKind::WorkOrder, QStringLiteral("WorkOrderLink"), owner),
      m_salesOrder(std::make_unique<TibqSalesOrder>())
{
}

TWorkOrderPrintForm::~TWorkOrderPrintForm() = default;

void TWorkOrderPrintForm::PrintWorkOrder(const QString &txnId, const TSchedulerEvent *event, bool preview,
                                         const kxEmployeeArray *technicians)
{
    // The order is passed by reference and owned by the form, so it lives on after this call.
    PrintTransaction(*m_salesOrder, txnId, event, preview, technicians,
                     [](QWidget *form) { return new TWorkOrderPrintPage(form); }, {});
}

} // namespace korv
