/*
 * Fills a sales tax item from a QuickBooks object, base fields first, then its texts, its rate and
 * its vendor's full name.
 */
#include "uQBItemSalesTaxes.h"

namespace korv {

void TQBItemSalesTax::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Name = object.Property(QStringLiteral("Name"));
    ItemDesc = object.Property(QStringLiteral("ItemDesc"));
    TaxRate = QBStrictFloat("TaxRate", object.Property(QStringLiteral("TaxRate")));
    TaxVendorFullName = QBRefFullName(object, QStringLiteral("TaxVendorRef"));
}

} // namespace korv
