/*
 * Fills a TQBClass from a QuickBooks record: the shared fields first, then its own, and last the
 * parent from the response XML.
 */
#include "uQBClasses.h"

#include "XmlTree.h"
#include "uQBRequest.h"

namespace korv {

void TQBClass::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Name = object.Property(QStringLiteral("Name"));
    FullName = object.Property(QStringLiteral("FullName"));
    Sublevel = QBStrictInteger("Sublevel", object.Property(QStringLiteral("Sublevel")));
    const auto aggregate = ParseXmlTree(object.QBResponseAggregate());
    // Without this element ParentRef is left as it was.
    if (const TXmlNode *parent = aggregate->FirstChild(QStringLiteral("ParentRef")))
        QBReadRef(*parent, ParentRef.ListID, ParentRef.FullName);
}

} // namespace korv
