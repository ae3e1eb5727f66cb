/*
 * Reads one standard term from the generic object; day counts and percentages that do not convert
 * become 0 instead of stopping the refill.
 */
#include "uQBStandardTerms.h"

namespace korv {

void TQBStandardTerm::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Name = object.Property(QStringLiteral("Name"));
    StdDueDays = QBLenientInteger(object.Property(QStringLiteral("StdDueDays")));
    StdDiscountDays = QBLenientInteger(object.Property(QStringLiteral("StdDiscountDays")));
    DiscountPct = QBLenientFloat(object.Property(QStringLiteral("DiscountPct")));
}

} // namespace korv
