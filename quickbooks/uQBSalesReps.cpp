/*
 * Loads a sales rep: the common entity fields first, then initials and the referenced name.
 */
#include "uQBSalesReps.h"

namespace korv {

void TQBSalesRep::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Initial = object.Property(QStringLiteral("Initial"));
    FullName = QBRefFullName(object, QStringLiteral("SalesRepEntityRef"));
}

} // namespace korv
