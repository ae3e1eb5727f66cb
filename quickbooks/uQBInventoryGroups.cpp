/*
 * Reads the item groups and their lines from QuickBooks by one qbXML query. Populate runs inside
 * RunRefill, sends the request and walks the response; each returned group is appended to the list
 * and then filled by ReadGroup, which passes every line element to ReadLine. The connection must
 * be set before Populate, which uses it without a check.
 */
#include "uQBInventoryGroups.h"

#include "XmlTree.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBRequest.h"

namespace korv {

TQBGroupItem *TQBGroupItemList::AddNew()
{
    // Each line has its own allocation, so the returned pointer stays valid when the vector grows.
    m_items.push_back(std::make_unique<TQBGroupItem>());
    return m_items.back().get();
}

namespace {

void ReadLine(const TXmlNode &node, TQBGroupItem &line)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &c = *node.Child(i);
        // Other elements are passed over. A line without a quantity keeps 0, and text that is no
        // number also gives 0.
        if (QBIsElement(c.Name(), "ItemRef"))
            QBReadRef(c, line.ItemListID, line.ItemFullName);
        else if (QBIsElement(c.Name(), "Quantity"))
            line.Quantity = c.Text().trimmed().toDouble();
    }
}

void ReadGroup(const TXmlNode &node, TQBInventoryGroup &group)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &c = *node.Child(i);
        const QString &name = c.Name();
        if (QBIsElement(name, "ListID"))
            group.ListID = c.Text();
        else if (QBIsElement(name, "TimeCreated"))
            group.TimeCreated = ParseIsoDateTime(c.Text());
        else if (QBIsElement(name, "TimeModified"))
            group.TimeModified = ParseIsoDateTime(c.Text());
        else if (QBIsElement(name, "Name"))
            group.Name = c.Text();
        else if (QBIsElement(name, "IsActive"))
            group.IsActive = QBBoolean(c.Text());
        else if (QBIsElement(name, "ItemGroupLine"))
            ReadLine(c, *group.Items.AddNew());
    }
}

} // namespace

void TQBInventoryGroupList::Populate()
{
    RunRefill([this] {
        const bool v41 = m_connection->SupportsVersion41();
        const QString request = QBRequestText(
            QStringLiteral("4.0"), QStringLiteral("<ItemGroupQueryRq>") +
                                       (v41 ? QBIncludeRetElements(QBItemGroupIncludeElements) : QString()) +
                                       QStringLiteral("</ItemGroupQueryRq>"));
        // A group joins the list before it is read. If reading raises, RunRefill discards it with
        // the rest of the unfinished list.
        QBWalkResponse(QBSendRequest(*m_connection, v41 ? QStringLiteral("4.1") : QString(), request), QStringLiteral("ItemGroupQueryRs"),
                       [](const QString &name) { return QBIsElement(name, "ItemGroupRet"); },
                       [this](const TXmlNode &ret) { ReadGroup(ret, *AddNew()); });
    });
}

} // namespace korv
