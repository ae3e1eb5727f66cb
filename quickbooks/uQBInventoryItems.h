#pragma once

#include "uQBEntity.h"

#include <QString>
#include <QStringList>

namespace korv {

class TQBConnection;
class TXmlNode;

// A cached QuickBooks item of any of the twelve kinds.
class TQBInventoryItem : public TQBEntity {
public:
    QString ItemType; // the display name of its kind ("Service", ...)
    QString Name;
    QString FullName;
    QString ParentListID, ParentFullName;
    QString SalesDesc;
    qint64 SalesPrice = 0; // cents
    QString PurchaseDesc;
    qint64 PurchaseCost = 0; // cents
    int QuantityOnHand = 0;
    int QuantityOnOrder = 0;
    int QuantityOnSalesOrder = 0;
    int ReorderPoint = 0;
    QString SalesTaxCodeListID, SalesTaxCodeFullName;
    double TaxRate = 0; // percent: a sales tax item's rate or an item's price percent
    // A sales tax group's members (sales tax items): its rate is the sum of theirs.
    QStringList TaxItemListIDs;
    // "Name=value" per public custom field ("UPC", "SKU", "Manufacturer").
    QStringList CustomFields;
    TQBConnection *Connection = nullptr;

    QString GetDisplayName() const { return FullName.isEmpty() ? Name : FullName; }
    // The value of a custom field; "" when the item has none of that name.
    QString CustomField(const QString &name) const;
    // Reads the item of that ListID from QuickBooks into this one, inactive
    // items included; custom fields stay as they are, and so does the whole
    // item when QuickBooks does not know the ListID.
    void Refresh(const QString &listId);
    // An item return element as text (a result of the object search).
    void LoadFromXML(const QString &text);
    // An item return element; its name gives ItemType. Absent elements leave
    // their fields as they are, a later element overwrites an earlier one.
    void LoadFromNode(const TXmlNode &node);
};

// One of the twelve item return element names, in any case.
bool IsItemRetElement(const QString &name);

class TQBInventoryItemList : public TQBOwnedList<TQBInventoryItem> {
public:
    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    TQBConnection *Connection() const { return m_connection; }
    // A new item with the list's connection, appended.
    TQBInventoryItem *AddNew();
    int IndexOfListID(const QString &listId) const;

    // The active items: by qbXML when 4.1 is accepted (with the custom
    // fields when asked for), else by the object search (without them).
    void Populate(bool includeCustomFields);

private:
    QString BuildQuery(bool includeCustomFields) const;
    void QueryItems(bool includeCustomFields);
    void SearchItems();
    void ParseResponse(const QString &text);

    TQBConnection *m_connection = nullptr;
};

} // namespace korv
