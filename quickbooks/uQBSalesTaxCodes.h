/*
 * Declares a sales tax code, which adds a taxable flag, name and description to the common entity,
 * and its list.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBSalesTaxCode : public TQBEntity {
public:
    bool IsTaxable = false;
    QString Name;
    QString Desc;
    // IsTaxable must be a Boolean.
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBSalesTaxCodeList : public TQBEntityList<TQBSalesTaxCode> {
public:
    TQBSalesTaxCodeList() : TQBEntityList(TQBListKind::SalesTaxCodes) {}
};

} // namespace korv
