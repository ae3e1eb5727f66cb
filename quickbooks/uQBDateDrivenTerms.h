#pragma once

#include "uQBSearchList.h"

namespace korv {

// Terms due on a day of the month.
class TQBDateDrivenTerm : public TQBEntity {
public:
    QString Name;
    int DayOfMonthDue = 0;
    int DueNextMonthDays = 0;
    int DiscountDayOfMonth = 0;
    double DiscountPct = 0;
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBDateDrivenTermList : public TQBEntityList<TQBDateDrivenTerm> {
public:
    TQBDateDrivenTermList() : TQBEntityList(TQBListKind::DateDrivenTerms) {}
};

} // namespace korv
