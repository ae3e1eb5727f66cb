#include "fSalesRepSelect.h"

#include "dmScheduling.h"
#include "uQBSalesReps.h"

namespace korv {

TSalesRepSelectFrame::TSalesRepSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("SalesRepView"),
                       {QStringLiteral("List Id"), QStringLiteral("Initials"), QStringLiteral("Name")})
{
    setObjectName(QStringLiteral("SalesRepSelect"));
}

int TSalesRepSelectFrame::EntryCount() const
{
    return SchedulingData()->GetSalesReps()->Count();
}

QStringList TSalesRepSelectFrame::EntryValues(int index) const
{
    const TQBSalesRep *rep = SchedulingData()->GetSalesReps()->GetItem(index);
    return {rep->ListID, rep->Initial, rep->FullName};
}

TQBSalesRep *TSalesRepSelectFrame::GetSelectedRep() const
{
    return SelectedEntry(SchedulingData()->GetSalesReps());
}

QString TSalesRepSelectFrame::GetSelectedInitial() const
{
    const TQBSalesRep *rep = GetSelectedRep();
    return rep ? rep->Initial : QString();
}

} // namespace korv
