/*
 * Turns the search boxes of a frame into payment criteria and has the payments page run the
 * search. FindActionExecute takes the typed dates, opens the page, reads the criteria and calls
 * Find; an unknown customer still goes through Find, which empties the grid, before the message is
 * shown. The page comes from the provider when one is set, otherwise from the main window.
 */
#include "fPaymentSelect.h"

#include "fCustomerSelect.h"
#include "fMain.h"
#include "fPayments.h"
#include "qelMiscFuncs.h"
#include "uDropDownEdit.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QTableView>

#include <cmath>

namespace korv {

namespace {

TPaymentSelectFrame::TPageProvider &PageProvider()
{
    static TPaymentSelectFrame::TPageProvider provider;
    return provider;
}

TPaymentsPage *OpenPaymentsPage()
{
    if (PageProvider())
        return PageProvider()();
    TMainForm *form = MainForm();
    return form ? form->OpenPage<TPaymentsPage>() : nullptr;
}

} // namespace

void TPaymentSelectFrame::SetPageProvider(TPageProvider provider)
{
    PageProvider() = std::move(provider);
}

TPaymentSelectFrame::TPaymentSelectFrame(QWidget *owner)
    : TSearchCriteriaFrame(owner, QStringLiteral("Browse Payments"), QStringLiteral("       Find Payments"), true)
{
    setObjectName(QStringLiteral("PaymentSelectFrame"));
}

void TPaymentSelectFrame::OpenResultsPage()
{
    OpenPaymentsPage();
}

TPaymentSearchCriteria TPaymentSelectFrame::Criteria() const
{
    const auto cents = [](std::optional<double> amount) -> std::optional<Currency> {
        if (!amount)
            return std::nullopt;
        // Currency counts ten-thousandths, so 12.34 becomes 123400.
        return Currency(std::llround(*amount * 10000));
    };
    TPaymentSearchCriteria criteria;
    const std::optional<QString> customer = SearchedCustomerName();
    // Text that names no known customer is passed on as typed, with CustomerUnknown set beside it.
    criteria.CustomerName = customer.value_or(CustomerPopupEdit()->text().trimmed());
    criteria.CustomerUnknown = !customer;
    criteria.RefNumber = RefNumberEdit()->text();
    if (!FromDateEdit()->IsEmpty())
        criteria.FromDate = FromDateEdit()->date();
    if (!ToDateEdit()->IsEmpty())
        criteria.ToDate = ToDateEdit()->date();
    criteria.FromAmount = cents(AmountOf(FromBalanceEdit()));
    criteria.ToAmount = cents(AmountOf(ToBalanceEdit()));
    return criteria;
}

void TPaymentSelectFrame::FindActionExecute()
{
    if (!TakeTypedDates())
        return;
    TPaymentsPage *page = OpenPaymentsPage();
    if (!page)
        return;
    const TPaymentSearchCriteria criteria = Criteria();
    {
        // This block ends the busy cursor and the window's disabling before the message is shown
        // and the focus is set.
        BusyCursorScope busy;
        TActiveWindowDisabled disabled;
        page->Find(criteria);
    }
    if (criteria.CustomerUnknown)
        SayNoCustomerNamed();
    // The keys go to the rows found, also after a Cancel.
    page->PaymentGrid()->View()->setFocus();
}

} // namespace korv
