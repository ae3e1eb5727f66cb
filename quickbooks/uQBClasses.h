#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBClass : public TQBEntity {
public:
    QString Name;
    QString FullName;
    int Sublevel = 0;
    TQBParentRef ParentRef; // empty for a top-level class
    // Sublevel must be a whole number.
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBClassList : public TQBEntityList<TQBClass> {
public:
    TQBClassList() : TQBEntityList(TQBListKind::Classes) {}
};

} // namespace korv
