#include "fTaxCodeSelect.h"

#include "dmScheduling.h"
#include "uQBSalesTaxCodes.h"

namespace korv {

TTaxCodeSelectFrame::TTaxCodeSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("TaxCodeView"),
                       {QStringLiteral("List Id"), QStringLiteral("Name"), QStringLiteral("Description"),
                        QStringLiteral("Is Taxable")})
{
    setObjectName(QStringLiteral("TaxCodeSelect"));
    SetBooleanColumn(IsTaxableColumn);
}

int TTaxCodeSelectFrame::EntryCount() const
{
    return SchedulingData()->GetSalesTaxCodes()->Count();
}

QStringList TTaxCodeSelectFrame::EntryValues(int index) const
{
    const TQBSalesTaxCode *code = SchedulingData()->GetSalesTaxCodes()->GetItem(index);
    return {code->ListID, code->Name, code->Desc, code->IsTaxable ? QStringLiteral("1") : QStringLiteral("0")};
}

TQBSalesTaxCode *TTaxCodeSelectFrame::GetSelectedCode() const
{
    return SelectedEntry(SchedulingData()->GetSalesTaxCodes());
}

QString TTaxCodeSelectFrame::GetSelectedName() const
{
    const TQBSalesTaxCode *code = GetSelectedCode();
    return code ? code->Name : QString();
}

} // namespace korv
