/*
 * Fills in the Amount of subtotal and percentage lines in one pass from top to bottom, carrying a
 * running sum and a base from line to line. A computed amount takes part in what the lines below
 * it get.
 */
#include "QBLineAmounts.h"

#include "QBAmounts.h"
#include "XmlTree.h"

namespace korv::testsvc {

namespace {

constexpr int PercentDecimals = 4;
constexpr qint64 WholePercent = 1'000'000; // 100 %, in ten-thousandths of a percent

const QString AmountName = QStringLiteral("Amount");
const QString PercentName = QStringLiteral("RatePercent");

bool IsPercentage(const TXmlNode &line)
{
    return !line.ChildText(PercentName).trimmed().isEmpty();
}

void SetAmount(TXmlNode &line, qint64 hundredths)
{
    line.RemoveChildren(AmountName);
    line.AddChild(AmountName, Decimal(hundredths));
}

} // namespace

void WorkOutLineAmounts(const std::vector<TXmlNode *> &lines,
                        const std::function<bool(const TXmlNode &line)> &isSubtotal)
{
    __int128 sinceSubtotal = 0;
    qint64 base = 0; // the nearest line above without a percentage
    for (TXmlNode *line : lines) {
        if (isSubtotal(*line)) {
            const qint64 subtotal = CheckedResult(AmountName, sinceSubtotal);
            SetAmount(*line, subtotal);
            sinceSubtotal = 0;
            base = subtotal;
            continue;
        }
        if (IsPercentage(*line)) {
            // Adding half, with the product's sign, before the truncating division rounds halves
            // away from zero: 8.25 is 82500, times a base of 1999 is 164917500, plus 500000 and
            // divided gives 165.
            const __int128 product = __int128(ScaledDecimal(line->ChildText(PercentName), PercentDecimals).value_or(0)) * base;
            SetAmount(*line, CheckedResult(AmountName, (product >= 0 ? product + WholePercent / 2
                                                                      : product - WholePercent / 2) / WholePercent));
        }
        const qint64 amount = Hundredths(line->ChildText(AmountName));
        // A percentage line leaves the base alone, so two in a row both apply to the same line
        // above.
        if (!IsPercentage(*line))
            base = amount;
        sinceSubtotal += amount;
    }
}

} // namespace korv::testsvc
