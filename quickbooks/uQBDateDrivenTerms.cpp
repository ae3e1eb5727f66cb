/*
 * Fills a date-driven term from a QuickBooks object: the base entity's fields first, so a bad
 * IsActive raises before any term field changes, then the name, three integers and the discount
 * percent.
 */
#include "uQBDateDrivenTerms.h"

namespace korv {

void TQBDateDrivenTerm::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Name = object.Property(QStringLiteral("Name"));
    DayOfMonthDue = QBLenientInteger(object.Property(QStringLiteral("DayOfMonthDue")));
    DueNextMonthDays = QBLenientInteger(object.Property(QStringLiteral("DueNextMonthDays")));
    DiscountDayOfMonth = QBLenientInteger(object.Property(QStringLiteral("DiscountDayOfMonth")));
    DiscountPct = QBLenientFloat(object.Property(QStringLiteral("DiscountPct")));
}

} // namespace korv
