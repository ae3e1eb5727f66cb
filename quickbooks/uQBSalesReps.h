#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBSalesRep : public TQBEntity {
public:
    QString Initial;
    QString FullName; // of the employee, vendor or other name behind the initials
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBSalesRepList : public TQBEntityList<TQBSalesRep> {
public:
    TQBSalesRepList() : TQBEntityList(TQBListKind::SalesReps) {}
};

} // namespace korv
