/*
 * Declares the payment method, a named entity without further fields, and its list.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBPaymentMethod : public TQBNamedEntity {
};

class TQBPaymentMethodList : public TQBEntityList<TQBPaymentMethod> {
public:
    TQBPaymentMethodList() : TQBEntityList(TQBListKind::PaymentMethods) {}
};

} // namespace korv
