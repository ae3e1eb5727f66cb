/*
 * Declares the sales tax item and its list; the list only names its kind, and the item's override
 * reads the fields beyond the base ones.
 */
#pragma once

#include "uQBSearchList.h"

namespace korv {

class TQBItemSalesTax : public TQBEntity {
public:
    QString Name;
    QString ItemDesc;
    double TaxRate = 0; // percent
    QString TaxVendorFullName;
    // TaxRate must be a number.
    void LoadFromQBObject(TibqQBObject &object) override;
};

class TQBItemSalesTaxList : public TQBEntityList<TQBItemSalesTax> {
public:
    TQBItemSalesTaxList() : TQBEntityList(TQBListKind::ItemSalesTaxes) {}
};

} // namespace korv
