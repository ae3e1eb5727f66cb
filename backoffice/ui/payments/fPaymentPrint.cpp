/*
 * Lays out a payment's receipt as a stack of page widgets on a form kept off the screen, then
 * previews or prints them. PrintPayment runs BuildPages first, which loads customer and company
 * once and fills each page from them, and then hands the report link over for output. The link
 * refers to page widgets that the form owns, so it is cleared before they are deleted.
 */
#include "fPaymentPrint.h"

#include "dmScheduling.h"
#include "fPaymentPrintPage.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "uPaymentReceipt.h"
#include "uQBReceivedPayments.h"
#include "widgets/FixedPageReportLink.h"
#include "uReportOutput.h"
#include "widgets/PrintingSystem.h"

namespace korv {

TPaymentPrintForm::TPaymentPrintForm(QWidget *owner)
    : QWidget(owner), m_link(std::make_unique<TFixedPageReportLink>(QStringLiteral("PaymentLink"), this))
{
    setObjectName(QStringLiteral("PaymentPrintForm"));
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(TFixedPageReportLink::DefaultDesignSize);
    // Letter paper; header, footer, bottom and right margins of half an inch.
    TPrinterPage &page = m_link->PrinterPage();
    page.MarginBottom = page.MarginRight = page.Header = page.Footer = 500;
}

TPaymentPrintForm::~TPaymentPrintForm()
{
    // The pages are children of the form and go only in QWidget's destructor, after m_link, so the
    // link drops them while both still exist.
    m_link->ClearPages();
}

void TPaymentPrintForm::BuildPages(const TQBReceivedPayment &payment, bool showOriginalAmount)
{
    m_link->ClearPages();
    qDeleteAll(m_pages);
    m_pages.clear();
    QString customer;
    QString company;
    if (TSchedulingData *data = SchedulingData()) {
        TibqCustomer component;
        // A payment without a customer ID leaves the aggregate empty; FillPage then has only
        // payment.CustomerName to show.
        if (!payment.CustomerListID.isEmpty()) {
            data->LoadCustomerInto(payment.CustomerListID, component);
            customer = component.QBResponseAggregate();
        }
        company = data->GetCompany()->QBResponseAggregate();
    }
    m_link->SetDocumentCaption(PrintDocumentCaption(QStringLiteral("Receipt"), payment.RefNumber));
    const int pages = ReceiptPageCount(payment);
    for (int index = 0; index < pages; ++index) {
        auto *page = new TPaymentPrintPage(this);
        page->setGeometry(0, index * height(), width(), height());
        page->show();
        page->FillPage(index, payment, showOriginalAmount, customer, company);
        m_pages << page;
        m_link->AddPage(page);
    }
}

void TPaymentPrintForm::PrintPayment(const TQBReceivedPayment &payment, bool preview, bool showOriginalAmount)
{
    {
        // The busy cursor ends with this block, before a preview opens.
        BusyCursorScope busy;
        BuildPages(payment, showOriginalAmount);
    }
    PreviewOrPrintPlainReportLink(*m_link, preview, window());
}

} // namespace korv
