#pragma once

#include "uQBEntity.h"

#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TQBConnection;

// One line of an item group. The quantity keeps its fraction (1.5 hours).
struct TQBGroupItem {
    QString ItemFullName;
    QString ItemListID;
    double Quantity = 0;
};

class TQBGroupItemList {
public:
    int Count() const { return int(m_items.size()); }
    TQBGroupItem *GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    TQBGroupItem *AddNew();

private:
    std::vector<std::unique_ptr<TQBGroupItem>> m_items;
};

class TQBInventoryGroup : public TQBEntity {
public:
    QString Name;
    TQBGroupItemList Items;
};

// The item groups with their lines, inactive ones included.
class TQBInventoryGroupList : public TQBOwnedList<TQBInventoryGroup> {
public:
    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    TQBConnection *Connection() const { return m_connection; }
    // By qbXML; the IncludeRetElement names and version 4.1 only when
    // QuickBooks accepts 4.1.
    void Populate();

private:
    TQBConnection *m_connection = nullptr;
};

} // namespace korv
