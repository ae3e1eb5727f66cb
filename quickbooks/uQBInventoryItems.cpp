/*
 * Loads QuickBooks items into the cached list and refreshes single items. Populate chooses between
 * a qbXML query and the object search; both end in LoadFromNode, which maps the elements of every
 * item kind onto one set of fields. Refresh queries one ListID and reads the answer over the
 * existing item through the same method. List and item both need their connection set before they
 * ask QuickBooks, and AddNew hands the list's connection to each new item.
 */
#include "uQBInventoryItems.h"

#include "XmlTree.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBMoney.h"
#include "uQBRequest.h"

#include <cmath>

namespace korv {
namespace {

// Quantities may come with a fraction, which is rounded to the nearest whole with halves away from
// zero: "2.5" gives 3 and "-2.5" gives -3. Text that is no number gives 0.
int WholeNumber(const QString &text)
{
    return int(std::lround(text.trimmed().toDouble()));
}

// Compares only what stands before the first "=", in any case, so "sku" finds "SKU=A1". Gives -1
// when no entry matches.
qsizetype IndexOfField(const QStringList &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QString &ItemQueryHead()
{
    static const QString head = QStringLiteral("<ItemQueryRq>");
    return head;
}

} // namespace

// Serves as the filter of both response walks, so an item kind absent from the QBItemTypes table
// is never loaded.
bool IsItemRetElement(const QString &name)
{
    for (const TQBItemType &type : QBItemTypes())
        if (QBIsElement(name, type.ElementName))
            return true;
    return false;
}

// ---- TQBInventoryItem ----

QString TQBInventoryItem::CustomField(const QString &name) const
{
    const qsizetype at = IndexOfField(CustomFields, name);
    // Takes everything after the first "=", so a value may itself hold one: "SKU=A=1" gives "A=1".
    return at < 0 ? QString() : CustomFields[at].section(u'=', 1);
}

void TQBInventoryItem::LoadFromXML(const QString &text)
{
    LoadFromNode(*ParseXmlTree(text));
}

void TQBInventoryItem::LoadFromNode(const TXmlNode &node)
{
    // The kind is known only from the element's own name, not from a child element.
    ItemType = ItemTypeDisplayName(node.Name());
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &c = *node.Child(i);
        const QString &name = c.Name();
        if (QBIsElement(name, "ListID")) {
            ListID = c.Text();
        } else if (QBIsElement(name, "Name")) {
            Name = c.Text();
        } else if (QBIsElement(name, "FullName")) {
            FullName = c.Text();
        } else if (QBIsElement(name, "PurchaseDesc")) {
            PurchaseDesc = c.Text();
        } else if (QBIsElement(name, "TimeCreated")) {
            TimeCreated = ParseIsoDateTime(c.Text());
        } else if (QBIsElement(name, "TimeModified")) {
            TimeModified = ParseIsoDateTime(c.Text());
        } else if (QBIsElement(name, "IsActive")) {
            IsActive = QBBoolean(c.Text());
        } else if (QBIsElement(name, "SalesDesc") || QBIsElement(name, "ItemDesc")) {
            // Both elements fill the one sales description, so code that shows an item need not
            // know which of them its kind uses.
            SalesDesc = c.Text();
        } else if (QBIsElement(name, "SalesPrice")) {
            SalesPrice = CentsFromQBAmount(c.Text());
        } else if (QBIsElement(name, "PurchaseCost")) {
            PurchaseCost = CentsFromQBAmount(c.Text());
        } else if (QBIsElement(name, "TaxRate")) {
            TaxRate = c.Text().trimmed().toDouble();
        } else if (QBIsElement(name, "DiscountRate")) {
            // A discount subtracts, whichever sign the company file stores.
            SalesPrice = -std::abs(CentsFromQBAmount(c.Text()));
        } else if (QBIsElement(name, "DiscountRatePercent")) {
            // A percent discount shares TaxRate with tax rates and price percents, told apart by
            // its sign: "5" is kept as -5.
            TaxRate = -std::abs(c.Text().trimmed().toDouble());
        } else if (QBIsElement(name, "QuantityOnHand")) {
            QuantityOnHand = WholeNumber(c.Text());
        } else if (QBIsElement(name, "QuantityOnOrder")) {
            QuantityOnOrder = WholeNumber(c.Text());
        } else if (QBIsElement(name, "QuantityOnSalesOrder")) {
            QuantityOnSalesOrder = WholeNumber(c.Text());
        } else if (QBIsElement(name, "ReorderPoint")) {
            ReorderPoint = WholeNumber(c.Text());
        } else if (QBIsElement(name, "SalesTaxCodeRef")) {
            QBReadRef(c, SalesTaxCodeListID, SalesTaxCodeFullName);
        } else if (QBIsElement(name, "ItemSalesTaxRef")) {
            // Only the ListID is kept, so the reference is read into locals. The check for one
            // already listed keeps a Refresh of the same item from adding its members twice.
            QString listId, fullName;
            QBReadRef(c, listId, fullName);
            if (!listId.isEmpty() && !TaxItemListIDs.contains(listId, Qt::CaseInsensitive))
                TaxItemListIDs << listId;
        } else if (QBIsElement(name, "ParentRef")) {
            QBReadRef(c, ParentListID, ParentFullName);
        } else if (QBIsElement(name, "SalesOrPurchase")) {
            // Items that are either sold or bought carry their price in this nested element. Price
            // is money and goes to SalesPrice in cents; PricePercent goes to TaxRate.
            for (int j = 0; j < c.ChildCount(); ++j) {
                const TXmlNode &d = *c.Child(j);
                if (QBIsElement(d.Name(), "Desc"))
                    SalesDesc = d.Text();
                else if (QBIsElement(d.Name(), "Price"))
                    SalesPrice = CentsFromQBAmount(d.Text());
                else if (QBIsElement(d.Name(), "PricePercent"))
                    TaxRate = d.Text().trimmed().toDouble();
            }
        } else if (QBIsElement(name, "SalesAndPurchase")) {
            // Items that are both bought and sold nest the two sides here; they land in the same
            // fields as the direct elements above.
            for (int j = 0; j < c.ChildCount(); ++j) {
                const TXmlNode &d = *c.Child(j);
                if (QBIsElement(d.Name(), "SalesDesc"))
                    SalesDesc = d.Text();
                else if (QBIsElement(d.Name(), "SalesPrice"))
                    SalesPrice = CentsFromQBAmount(d.Text());
                else if (QBIsElement(d.Name(), "PurchaseDesc"))
                    PurchaseDesc = d.Text();
                else if (QBIsElement(d.Name(), "PurchaseCost"))
                    PurchaseCost = CentsFromQBAmount(d.Text());
            }
        } else if (QBIsElement(name, "DataExtRet")) {
            // Only the public data extensions (owner "0") are custom fields.
            const QString field = c.ChildText(QStringLiteral("DataExtName"));
            const QString value = c.ChildText(QStringLiteral("DataExtValue"));
            if (c.ChildText(QStringLiteral("OwnerID")) != QStringLiteral("0") || field.isEmpty())
                continue;
            // One entry is kept per name, in any case. With "SKU=A1" present, a field "sku" of
            // value "B2" turns that entry into "sku=B2" in its old place, and an empty value
            // removes it.
            const qsizetype at = IndexOfField(CustomFields, field);
            if (value.isEmpty()) {
                if (at >= 0)
                    CustomFields.removeAt(at);
            } else if (at >= 0) {
                CustomFields[at] = field + u'=' + value;
            } else {
                CustomFields << field + u'=' + value;
            }
        }
    }
}

void TQBInventoryItem::Refresh(const QString &listId)
{
    BusyCursorScope busy;
    // The ListID is escaped because it becomes XML text. No OwnerID is asked for, which is why the
    // custom fields stay untouched.
    const QString request = QBRequestText(QStringLiteral("4.0"), ItemQueryHead() + QStringLiteral("<ListID>") +
                                                                     QBEscape(listId) + QStringLiteral("</ListID>") +
                                                                     QBIncludeRetElements(QBItemIncludeElements) +
                                                                     QStringLiteral("</ItemQueryRq>"));
    QBWalkResponse(QBSendRequest(*Connection, QStringLiteral("4.1"), request), QStringLiteral("ItemQueryRs"),
                   IsItemRetElement, [this](const TXmlNode &ret) { LoadFromNode(ret); });
}

// ---- TQBInventoryItemList ----

TQBInventoryItem *TQBInventoryItemList::AddNew()
{
    // Hides the base method of the same name, so that items made through this list can call
    // Refresh. An item keeps the connection the list had at that moment, even if SetConnection is
    // called later.
    TQBInventoryItem *item = TQBOwnedList::AddNew();
    item->Connection = m_connection;
    return item;
}

int TQBInventoryItemList::IndexOfListID(const QString &listId) const
{
    // A linear search through the list, so looking up many items costs a full pass for each.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ListID.compare(listId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TQBInventoryItemList::Populate(bool includeCustomFields)
{
    RunRefill([&] {
        // The version is asked for inside the refill, so an error raised here also brings the old
        // entries back.
        if (m_connection->SupportsVersion41())
            QueryItems(includeCustomFields);
        else
            SearchItems();
    });
}

QString TQBInventoryItemList::BuildQuery(bool includeCustomFields) const
{
    // OwnerID 0 asks for the public data extensions, the same owner that LoadFromNode accepts. It
    // stands after the IncludeRetElement names because qbXML fixes the order of a query's
    // elements.
    return QBRequestText(QStringLiteral("4.0"), ItemQueryHead() + QStringLiteral("<ActiveStatus>ActiveOnly</ActiveStatus>") +
                                                    QBIncludeRetElements(QBItemIncludeElements) +
                                                    (includeCustomFields ? QStringLiteral("<OwnerID>0</OwnerID>") : QString()) +
                                                    QStringLiteral("</ItemQueryRq>"));
}

void TQBInventoryItemList::QueryItems(bool includeCustomFields)
{
    ParseResponse(QBSendRequest(*m_connection, QStringLiteral("4.1"), BuildQuery(includeCustomFields)));
}

void TQBInventoryItemList::ParseResponse(const QString &text)
{
    // Items are appended in the order of the response.
    QBWalkResponse(text, QStringLiteral("ItemQueryRs"), IsItemRetElement,
                   [this](const TXmlNode &ret) { AddNew()->LoadFromNode(ret); });
}

void TQBInventoryItemList::SearchItems()
{
    // The search opens from the connection string rather than through the connection object, and
    // its results arrive as one XML text per item, each parsed on its own.
    TibqObjSearch search;
    search.QBConnectionString = m_connection->ConnectionString();
    search.QueryType = TibqObjSearch::qtItems;
    search.ActiveStatus = TibqObjSearch::asActiveOnly;
    search.Search();
    // The number of results is known beforehand, so the vector is sized once.
    SetCapacity(search.ResultCount());
    for (int i = 0; i < search.ResultCount(); ++i)
        AddNew()->LoadFromXML(search.ResultAggregate(i));
}

} // namespace korv
