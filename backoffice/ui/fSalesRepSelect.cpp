/*
 * Feeds the sales reps from the scheduling data to a selection grid, whose base class asks for a
 * row count and the texts of each row. The selected rep is found again by list id, not by row
 * number.
 */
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
    // The order must match the column titles given in the constructor.
    return {rep->ListID, rep->Initial, rep->FullName};
}

// Null when no row is focused or the id is no longer in the list.
TQBSalesRep *TSalesRepSelectFrame::GetSelectedRep() const
{
    const QString listId = FocusedListID();
    if (listId.isEmpty())
        return nullptr;
    TQBSalesRepList *reps = SchedulingData()->GetSalesReps();
    const int index = reps->IndexOfListID(listId);
    return index < 0 ? nullptr : reps->GetItem(index);
}

QString TSalesRepSelectFrame::GetSelectedInitial() const
{
    const TQBSalesRep *rep = GetSelectedRep();
    return rep ? rep->Initial : QString();
}

} // namespace korv
