/*
 * Fills the sales tax picker from the cached list and turns its focused row back into the cached
 * entry. The selection outlives an empty grid: a ListID set before the rows arrive is still
 * answered while it waits.
 */
#include "fSalesTaxSelect.h"

#include "dmScheduling.h"
#include "uQBItemSalesTaxes.h"
#include "widgets/DataGrid.h"

namespace korv {

namespace {

using F = TSalesTaxSelectFrame;
using C = TListColumn<TQBItemSalesTax>;
// The rate goes through text and back, so 8.1234567 becomes 8.12346 but remains a number to the
// grid.
constexpr C Columns[] = {
    C{F::ListIdColumn, "List Id", [](const TQBItemSalesTax &t) -> QVariant { return t.ListID; }}.Hidden(),
    {F::NameColumn, "Name", [](const TQBItemSalesTax &t) -> QVariant { return t.Name; }},
    {F::DescriptionColumn, "Description", [](const TQBItemSalesTax &t) -> QVariant { return t.ItemDesc; }},
    C{F::VendorNameColumn, "Vendor", [](const TQBItemSalesTax &t) -> QVariant { return t.TaxVendorFullName; }}.Hidden(),
    // A number, to six significant digits.
    {F::TaxRateColumn, "Tax Rate",
     [](const TQBItemSalesTax &t) -> QVariant { return QString::number(t.TaxRate).toDouble(); }},
};
static_assert(ColumnsInOrder(Columns));

} // namespace

TSalesTaxSelectFrame::TSalesTaxSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("SalesTaxView"), TColumnTable<TQBItemSalesTax>(Columns))
{
    setObjectName(QStringLiteral("SalesTaxSelect"));
}

void TSalesTaxSelectFrame::FillRows()
{
    SetRows(*SchedulingData()->GetItemSalesTaxes());
}

TQBItemSalesTax *TSalesTaxSelectFrame::GetSelectedTax() const
{
    return SelectedEntry(SchedulingData()->GetItemSalesTaxes());
}

QString TSalesTaxSelectFrame::GetSelectedListID() const
{
    // With no entry behind the focus, as before the first Populate, the answer is the ListID that
    // SelectListID stored, or "" if none waits.
    if (const TQBItemSalesTax *tax = GetSelectedTax())
        return tax->ListID;
    return WaitingListID();
}

QString TSalesTaxSelectFrame::GetSelectedName() const
{
    const TQBItemSalesTax *tax = GetSelectedTax();
    return tax ? tax->Name : QString();
}

} // namespace korv
