/*
 * Keeps customer types as named entities in a list of the CustomerTypes kind.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBCustomerType : public TQBNamedEntity {
};

class TQBCustomerTypeList : public TQBEntityList<TQBCustomerType> {
public:
    TQBCustomerTypeList() : TQBEntityList(TQBListKind::CustomerTypes) {}
};

} // namespace korv
