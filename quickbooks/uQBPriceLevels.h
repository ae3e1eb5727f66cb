/*
 * Declares price levels as named entities that add no fields, and their list.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBPriceLevel : public TQBNamedEntity {
};

class TQBPriceLevelList : public TQBEntityList<TQBPriceLevel> {
public:
    TQBPriceLevelList() : TQBEntityList(TQBListKind::PriceLevels) {}
};

} // namespace korv
