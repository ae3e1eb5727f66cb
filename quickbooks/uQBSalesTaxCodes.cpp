/*
 * Loads a sales tax code from an integrator object, the common entity fields first, then its own
 * three.
 */
#include "uQBSalesTaxCodes.h"

namespace korv {

void TQBSalesTaxCode::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    IsTaxable = QBStrictBoolean("IsTaxable", object.Property(QStringLiteral("IsTaxable")));
    Name = object.Property(QStringLiteral("Name"));
    Desc = object.Property(QStringLiteral("Desc"));
}

} // namespace korv
