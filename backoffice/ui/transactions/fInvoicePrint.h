#pragma once

#include "fBasePrintPage.h"

namespace korv {

class TQBReceivedPaymentList;
class TaskDialog;
class TibqInvoice;

// Prints a QuickBooks invoice, with or without the line prices, with the
// payment received for it.
class TInvoicePrintForm : public TBasePrintForm {
    Q_OBJECT

public:
    explicit TInvoicePrintForm(QWidget *owner = nullptr);
    ~TInvoicePrintForm() override;

    // As TWorkOrderPrintForm::PrintWorkOrder; the payments are those of the
    // editor's payment frame (nullptr for none).
    void PrintInvoice(const QString &txnId, const TSchedulerEvent *event, bool preview,
                      const TQBReceivedPaymentList *payments, const kxEmployeeArray *technicians = nullptr);

    // The last payment that applies an amount to the invoice, or nullptr.
    static TQBReceivedPayment *FindPayment(const TQBReceivedPaymentList *payments, const QString &txnId);
    // Shift: prices; else Ctrl: none; else "PrintPrices": 0 prices, -1 ask,
    // anything else none.
    bool ChoosePrices();
    // The question with prices or without.
    static std::unique_ptr<TaskDialog> MakePricesDialog();

private:
    std::unique_ptr<TibqInvoice> m_invoice;
};

} // namespace korv
