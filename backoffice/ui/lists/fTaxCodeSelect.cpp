/*
 * Fills the tax code picker from the cached list and resolves the focused row to its cached entry
 * through the hidden ListID. The choice column stays at the base's 1, here the name, so a host's
 * edit shows and matches code names.
 */
#include "fTaxCodeSelect.h"

#include "dmScheduling.h"
#include "uQBSalesTaxCodes.h"

namespace korv {

namespace {

using F = TTaxCodeSelectFrame;
using C = TListColumn<TQBSalesTaxCode>;
constexpr C Columns[] = {
    C{F::ListIdColumn, "List Id", [](const TQBSalesTaxCode &c) -> QVariant { return c.ListID; }}.Hidden(),
    {F::NameColumn, "Name", [](const TQBSalesTaxCode &c) -> QVariant { return c.Name; }},
    {F::DescriptionColumn, "Description", [](const TQBSalesTaxCode &c) -> QVariant { return c.Desc; }},
    C{F::IsTaxableColumn, "Is Taxable", [](const TQBSalesTaxCode &c) -> QVariant { return c.IsTaxable; }}.AsCheck(),
};
static_assert(ColumnsInOrder(Columns));

} // namespace

TTaxCodeSelectFrame::TTaxCodeSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("TaxCodeView"), TColumnTable<TQBSalesTaxCode>(Columns))
{
    setObjectName(QStringLiteral("TaxCodeSelect"));
}

void TTaxCodeSelectFrame::FillRows()
{
    // Copies whatever the cache holds now; later changes to the list show only after another
    // Populate.
    SetRows(*SchedulingData()->GetSalesTaxCodes());
}

TQBSalesTaxCode *TTaxCodeSelectFrame::GetSelectedCode() const
{
    return SelectedEntry(SchedulingData()->GetSalesTaxCodes());
}

// An empty string means no focused row or a ListID no longer in the list.
QString TTaxCodeSelectFrame::GetSelectedName() const
{
    const TQBSalesTaxCode *code = GetSelectedCode();
    return code ? code->Name : QString();
}

} // namespace korv
