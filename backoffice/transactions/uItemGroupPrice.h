#pragma once

namespace korv {

class TQBInventoryGroup;
class TQBInventoryItemList;

// The price of an item group in currency units: its fixed-price members'
// quantity times price, and for each percentage member that percent of the
// last fixed-price member's amount (kept to four decimals). Members not in
// the item list are skipped; no group gives 0.
double ItemGroupPrice(const TQBInventoryGroup *group, const TQBInventoryItemList &items);

// Rounds to four decimals, halves away from zero.
double RoundTo4(double value);
// Rounds to two decimals, halves away from zero.
double RoundTo2(double value);

} // namespace korv
