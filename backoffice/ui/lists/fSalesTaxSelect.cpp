#include "fSalesTaxSelect.h"

#include "dmScheduling.h"
#include "uQBItemSalesTaxes.h"
#include "widgets/DataGrid.h"

namespace korv {

TSalesTaxSelectFrame::TSalesTaxSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("SalesTaxView"),
                       {QStringLiteral("List Id"), QStringLiteral("Name"), QStringLiteral("Description"),
                        QStringLiteral("Vendor"), QStringLiteral("Tax Rate")})
{
    setObjectName(QStringLiteral("SalesTaxSelect"));
    m_grid->SetColumnVisible(VendorNameColumn, false);
    SetNumberColumn(TaxRateColumn);
}

int TSalesTaxSelectFrame::EntryCount() const
{
    return SchedulingData()->GetItemSalesTaxes()->Count();
}

QStringList TSalesTaxSelectFrame::EntryValues(int index) const
{
    const TQBItemSalesTax *tax = SchedulingData()->GetItemSalesTaxes()->GetItem(index);
    return {tax->ListID, tax->Name, tax->ItemDesc, tax->TaxVendorFullName, QString::number(tax->TaxRate)};
}

TQBItemSalesTax *TSalesTaxSelectFrame::GetSelectedTax() const
{
    return SelectedEntry(SchedulingData()->GetItemSalesTaxes());
}

QString TSalesTaxSelectFrame::GetSelectedListID() const
{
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
