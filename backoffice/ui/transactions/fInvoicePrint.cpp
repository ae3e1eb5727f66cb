/*
 * Prints an invoice after settling two things the base form does not work out itself: whether line
 * prices appear and which received payment belongs to the invoice. PrintInvoice puts both answers
 * in a page source and passes it, with the member invoice object, to PrintTransaction, which
 * drives the pages. The price answer comes from a held key, a stored setting or a dialog, in that
 * order.
 */
#include "fInvoicePrint.h"

#include "Exception.h"
#include "dmScheduling.h"
#include "fInvoicePrintPage.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uQBReceivedPayments.h"
#include "widgets/TaskDialog.h"

namespace korv {

namespace {
const QString PrintPricesKey = QStringLiteral("PrintPrices");
constexpr int PricesAnswer = 0;
constexpr int NoPricesAnswer = 1;
} // namespace

TInvoicePrintForm::TInvoicePrintForm(QWidget *owner)
    : TBasePrintForm(TPrintFormKind::Invoice, QStringLiteral("InvoiceLink"), owner),
      m_invoice(std::make_unique<TibqInvoice>())
{
}

TInvoicePrintForm::~TInvoicePrintForm() = default;

std::unique_ptr<TaskDialog> TInvoicePrintForm::MakePricesDialog()
{
    auto dialog = std::make_unique<TaskDialog>();
    dialog->SetTitle(QStringLiteral("Print invoice"));
    dialog->SetInstruction(QStringLiteral("Print invoice with price breakdown"));
    dialog->SetContent(QStringLiteral("The print out for this invoice can be printed with, or without, the prices of "
                                      "the individual line items. You may wish to hide the individual prices if you "
                                      "are making a package sale."));
    dialog->SetMainIcon(TaskDialogIcon::Confirmation);
    // ChoosePrices tests for command link index 0, so this link must stay the first one added.
    dialog->AddCommandLink(QStringLiteral("Print with Prices"),
                           QStringLiteral("Print the invoice with individual prices for each line item."), mrYes);
    dialog->AddCommandLink(QStringLiteral("Do not Print Prices"),
                           QStringLiteral("Do not print the indivdual prices of line items on the invoice."), mrNo);
    dialog->SetDefaultResult(mrYes);
    dialog->SetCancelResult(mrNo);
    dialog->SetVerificationText(QStringLiteral("Assume this response from now on."));
    return dialog;
}

bool TInvoicePrintForm::ChoosePrices()
{
    // A held key decides this run alone: both returns come before the settings are read or
    // written.
    if (KeyDown(VK_SHIFT))
        return true;
    if (KeyDown(VK_CONTROL))
        return false;
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("The scheduling data is not available."));
    TqelSettings &settings = *data->GetSettings();
    // The default of -1 stands for a missing key, so the dialog opens until an answer has been
    // stored.
    const int stored = settings.GetInteger(PrintPricesKey, -1);
    if (stored != -1)
        return stored == PricesAnswer;
    const TaskDialogResult result = MakePricesDialog()->Execute(parentWidget());
    // Only the first link prints prices; any other way out prints without.
    const int answer = result.commandLink == 0 ? PricesAnswer : NoPricesAnswer;
    if (result.verificationChecked)
        settings.SetInteger(PrintPricesKey, answer);
    return answer == PricesAnswer;
}

TQBReceivedPayment *TInvoicePrintForm::FindPayment(const TQBReceivedPaymentList *payments, const QString &txnId)
{
    // Runs from the last index down, so with three payments 2 is tested before 1 and 0. A null
    // list starts at -1, which skips the loop and gives nullptr.
    for (int i = payments ? payments->Count() - 1 : -1; i >= 0; --i) {
        TQBReceivedPayment *payment = payments->GetItem(i);
        const TQBInvoicePaymentList *applied = payment->InvoicePayments.get();
        for (int j = 0; applied && j < applied->Count(); ++j)
            if (applied->GetItem(j)->TxnID.compare(txnId, Qt::CaseInsensitive) == 0)
                return payment;
    }
    return nullptr;
}

void TInvoicePrintForm::PrintInvoice(const QString &txnId, const TSchedulerEvent *event, bool preview,
                                     const TQBReceivedPaymentList *payments, const kxEmployeeArray *technicians)
{
    TPrintPageSource source;
    source.ShowPrices = ChoosePrices();
    // The source holds a bare pointer to a payment from the caller's list, so that payment must
    // stay alive until PrintTransaction returns.
    source.Payment = FindPayment(payments, txnId);
    PrintTransaction(*m_invoice, txnId, event, preview, technicians,
                     [](QWidget *form) { return new TInvoicePrintPage(form); }, source);
}

} // namespace korv
