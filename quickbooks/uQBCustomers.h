#pragma once

#include "uQBEntity.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace korv {

class TQBConnection;
class TXmlNode;

// A cached QuickBooks customer (or job), read from and written as a
// CustomerRet text. The card fields stay in memory: they go only to the
// integrator's customer component (SaveToXML), never into a message, log
// or file of ours.
class TQBCustomer : public TQBEntity {
public:
    QString Name;
    QString FullName;
    QString CompanyName;
    QString BillAddr1, BillAddr2, BillAddr3, BillAddr4, BillAddr5;
    QString BillCity, BillState, BillPostalCode, BillCountry;
    QString ShipAddr1, ShipAddr2, ShipAddr3, ShipAddr4;
    QString ShipCity, ShipState, ShipPostalCode, ShipCountry;
    QString Contact, AltContact, Phone, AltPhone, Fax, Email;
    qint64 Balance = 0; // cents
    std::optional<qint64> CreditLimit; // cents; none when QuickBooks holds no limit
    QString AccountNumber, ResaleNumber, Notes;
    QString CustomerTypeListID, CustomerTypeFullName;
    QString CreditCardNumber;
    int CreditCardExpirationMonth = 0;
    int CreditCardExpirationYear = 0;
    QString CreditCardNameOnCard, CreditCardAddress, CreditCardPostalCode;
    QString ParentListID, ParentFullName;
    QString PaymentMethodListID, PaymentMethodFullName;
    QString SalesRepListID, SalesRepFullName;
    QString SalesTaxCodeListID, SalesTaxCodeFullName;
    QString ItemSalesTaxListID, ItemSalesTaxFullName;
    QString TermsListID, TermsFullName;

    // A text whose document element is a CustomerRet.
    void LoadFromXML(const QString &text);
    // The children of a CustomerRet; absent elements leave their fields as they are.
    void LoadFromNode(const TXmlNode &node);
    // The customer as a CustomerRet text, for the integrator's customer component.
    QString SaveToXML() const;
};

// The customers of one bucket and its fresh period.
class TQBCustomerList : public TQBOwnedList<TQBCustomer> {
};

// One bucket: the customers whose names start with Key, or, with Key empty,
// those between FromName and ToName.
class TQBCustomerCache {
public:
    std::unique_ptr<TQBCustomerList> Customers = std::make_unique<TQBCustomerList>();
    QString Key;
    QString FromName;
    QString ToName;
};

// The customer cache: buckets by first letter and by name range, filled from
// QuickBooks on demand. Buckets are never removed while the cache lives.
class TQBCustomerCacheList {
public:
    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    TQBConnection *Connection() const { return m_connection; }
    int Count() const { return int(m_caches.size()); }
    TQBCustomerCache *GetItem(int index) const { return m_caches.at(std::size_t(index)).get(); }
    TQBCustomerCache *AddNew();

    int RefreshInterval() const { return m_refreshInterval; }
    // Also sets every bucket's interval.
    void SetRefreshInterval(int milliseconds);

    // The bucket of the names starting with text, filled and fresh; a fresh
    // one is answered from memory.
    TQBCustomerCache *GetStartsWithCache(const QString &text);
    // The bucket of the names between the two, filled anew on every call.
    TQBCustomerCache *GetRangeCache(const QString &fromName, const QString &toName);
    TQBCustomer *FindByListID(const QString &listId) const;
    // The bucket of exactly these names as the cache holds it, neither made
    // nor filled; nothing when the cache has none.
    TQBCustomerCache *FindBucket(const QString &key, const QString &fromName, const QString &toName) const;
    // The bucket a new customer of that name belongs in (a new, stale one
    // when none fits); nothing for an empty name.
    TQBCustomerCache *FindCacheForName(const QString &name);

private:
    // The bucket of these names; a new one is made before any request, so
    // a call made while it is being filled finds it.
    TQBCustomerCache *Bucket(const QString &key, const QString &fromName, const QString &toName);
    void QueryStartsWith(const QString &text, TQBCustomerCache &bucket);
    void QueryRange(const QString &fromName, const QString &toName, TQBCustomerCache &bucket);
    void SearchStartsWith(const QString &text, TQBCustomerCache &bucket);
    void SearchRange(const QString &fromName, const QString &toName, TQBCustomerCache &bucket);
    void ParseResponse(const QString &response, TQBCustomerCache &bucket);
    void Search(const QString &version, const QString &startsWith, const QString &fromName, const QString &toName,
                TQBCustomerCache &bucket);
    // Empties the bucket and fills it, by qbXML when 4.1 is accepted, else
    // by the object search; a fill that raises leaves it empty.
    void Fill(TQBCustomerCache &bucket, bool range);

    std::vector<std::unique_ptr<TQBCustomerCache>> m_caches;
    TQBConnection *m_connection = nullptr;
    int m_refreshInterval = 300000;
};

} // namespace korv
