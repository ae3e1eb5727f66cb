/*
 * Fills a list of named ship methods through the shared refill's ShipMethods row.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBShipMethod : public TQBNamedEntity {
};

class TQBShipMethodList : public TQBEntityList<TQBShipMethod> {
public:
    TQBShipMethodList() : TQBEntityList(TQBListKind::ShipMethods) {}
};

} // namespace korv
