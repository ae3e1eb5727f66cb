/*
 * Holds customer messages as plain named entities, in a list made for the CustomerMessages kind.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBCustomerMessage : public TQBNamedEntity {
};

class TQBCustomerMessageList : public TQBEntityList<TQBCustomerMessage> {
public:
    TQBCustomerMessageList() : TQBEntityList(TQBListKind::CustomerMessages) {}
};

} // namespace korv
