#pragma once

#include "uQBSearchList.h"

namespace korv {

// Terms due a number of days after the transaction.
class TQBStandardTerm : public TQBEntity {
public:
    QString Name;
    int StdDueDays = 0;
    int StdDiscountDays = 0;
    double DiscountPct = 0;
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBStandardTermList : public TQBEntityList<TQBStandardTerm> {
public:
    TQBStandardTermList() : TQBEntityList(TQBListKind::StandardTerms) {}
};

} // namespace korv
