#pragma once

#include <functional>
#include <vector>

namespace korv {
class TXmlNode;
}

namespace korv::testsvc {

// The line amounts QuickBooks works out itself, top down, over lines that
// already hold an Amount: a subtotal item's line totals the lines above it
// back to the previous subtotal; a line with a RatePercent takes that share
// of the nearest line above without one (a subtotal included), to the cent,
// halves away from zero. Whatever amount the request gave such a line is
// replaced. Raises EStatus (StatusBadAmount) for an amount QuickBooks would
// not hold.
void WorkOutLineAmounts(const std::vector<TXmlNode *> &lines,
                        const std::function<bool(const TXmlNode &line)> &isSubtotal);

} // namespace korv::testsvc
