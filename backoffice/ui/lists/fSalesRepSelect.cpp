/*
 * Feeds the sales rep grid from the cached list, leaving filling, waiting selections and row
 * lookup to TSelectGridFrame. The hidden ListID column ties a row back to its entry.
 */
#include "fSalesRepSelect.h"

#include "dmScheduling.h"
#include "uQBSalesReps.h"

namespace korv {

namespace {

using F = TSalesRepSelectFrame;
using C = TListColumn<TQBSalesRep>;
constexpr C Columns[] = {
    C{F::ListIdColumn, "List Id", [](const TQBSalesRep &r) -> QVariant { return r.ListID; }}.Hidden(),
    {F::InitialsColumn, "Initials", [](const TQBSalesRep &r) -> QVariant { return r.Initial; }},
    {F::FullNameColumn, "Name", [](const TQBSalesRep &r) -> QVariant { return r.FullName; }},
};
static_assert(ColumnsInOrder(Columns));

} // namespace

TSalesRepSelectFrame::TSalesRepSelectFrame(QWidget *owner)
    : TSelectGridFrame(owner, QStringLiteral("SalesRepView"), TColumnTable<TQBSalesRep>(Columns))
{
    setObjectName(QStringLiteral("SalesRepSelect"));
    // The initials become the text that FocusedChoice gives and SelectChoice searches for.
    m_choiceColumn = InitialsColumn;
}

void TSalesRepSelectFrame::FillRows()
{
    SetRows(*SchedulingData()->GetSalesReps());
}

// The grid holds copies, so the entry is looked up anew by ListID; null when no row is focused.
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
