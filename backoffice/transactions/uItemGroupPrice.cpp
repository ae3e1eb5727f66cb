/*
 * Prices an item group by walking its members in order; percentage members rest on the last
 * fixed-price amount before them, so the order of members matters.
 */
#include "uItemGroupPrice.h"

#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"

#include <cmath>

namespace korv {

double RoundTo4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

double RoundTo2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double ItemGroupPrice(const TQBInventoryGroup *group, const TQBInventoryItemList &items)
{
    if (!group)
        return 0;
    double total = 0;
    double lastFixed = 0;
    for (int i = 0; i < group->Items.Count(); ++i) {
        const TQBGroupItem *member = group->Items.GetItem(i);
        const int index = items.IndexOfListID(member->ItemListID);
        if (index < 0)
            continue;
        const TQBInventoryItem *item = items.GetItem(index);
        // A discount (a negative percent) follows the line above as a charge does.
        if (item->TaxRate != 0) {
            // Two of an item at 1050 make 21.00; a following -10 percent adds -2.10, total 18.90.
            // lastFixed stays 21.00, so a second percentage works on it too, and one before any
            // fixed price adds 0.
            total += RoundTo4(item->TaxRate / 100.0 * lastFixed);
        } else {
            lastFixed = member->Quantity * double(item->SalesPrice) / 100.0;
            total += lastFixed;
        }
    }
    return RoundTo4(total);
}

} // namespace korv
