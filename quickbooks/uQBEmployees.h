#pragma once

#include "uQBSearchList.h"

namespace korv {

// The employees (the installers) as the integrator's employee components.
// When QuickBooks refuses employee data (817) the list stays empty.
class TQBEmployeeList : public TQBComponentList<TibqEmployee> {
public:
    TQBEmployeeList() : TQBComponentList(TQBListKind::Employees) {}
    void Populate() { Refill(); }
};

} // namespace korv
