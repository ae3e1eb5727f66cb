#pragma once

#include "Exception.h"
#include "ibqComponents.h"
#include "uQBEntity.h"

#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TQBConnection;

// The cached lists that the integrator's object search fills: terms, sales
// reps, tax codes and tax items, customer messages, classes, payment
// methods, customer types, price levels, ship methods, employees and sales
// orders. They share one refill; what sets each apart is its row here.
enum class TQBListKind {
    DateDrivenTerms,
    StandardTerms,
    SalesReps,
    SalesTaxCodes,
    ItemSalesTaxes,
    CustomerMessages,
    Classes,
    PaymentMethods,
    CustomerTypes,
    PriceLevels,
    ShipMethods,
    Employees,
    SalesOrders,
};

struct TQBListQuery {
    const char *ListName;         // in messages
    int QueryType;                // TibqObjSearch::qt...
    const char *SpecialQueryType; // "" when none
    const char *ObjectName;       // the generic object's; "" for lists of components
    const char *Version;          // "" for the integrator's default
    bool Needs41;                 // searched only when QuickBooks accepts qbXML 4.1
    int SwallowedCode;            // an object-search error that leaves the list empty instead; 0 none
};

const TQBListQuery &QBListQuery(TQBListKind kind);

// A field text that does not convert. The refill puts the list's name in
// front of the message.
class EQBConversionError : public Exception {
public:
    using Exception::Exception;
};

// Strict conversions raise EQBConversionError naming the field and the
// text; lenient ones give 0.
bool QBStrictBoolean(const char *field, const QString &text);
double QBStrictFloat(const char *field, const QString &text);
int QBStrictInteger(const char *field, const QString &text);
int QBLenientInteger(const QString &text);
double QBLenientFloat(const QString &text);
// The FullName of a reference element of the object's aggregate, read
// through a second generic object.
QString QBRefFullName(const TibqQBObject &object, const QString &refName);

class TQBSearchList : public TQBTimedList {
public:
    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    TQBConnection *Connection() const { return m_connection; }
    const TQBListQuery &Query() const { return m_query; }

protected:
    explicit TQBSearchList(TQBListKind kind) : m_query(QBListQuery(kind)) {}
    // The one refill; the dates ("yyyy-mm-dd") only for transactions.
    void Refill(const QString &fromDate = QString(), const QString &toDate = QString());
    virtual void Reserve(int count) = 0;
    // One result; object holds it when the list's row names an object.
    virtual void AddResult(const QString &aggregate, TibqQBObject *object) = 0;

private:
    const TQBListQuery &m_query;
    TQBConnection *m_connection = nullptr;
};

// A list of entries read from a generic object.
template <class TEntry> class TQBEntityList : public TQBOwnedList<TEntry, TQBSearchList> {
public:
    void Populate() { this->Refill(); }
    int IndexOfListID(const QString &listId) const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (this->GetItem(i)->ListID.compare(listId, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

protected:
    using TQBOwnedList<TEntry, TQBSearchList>::TQBOwnedList;
    void Reserve(int count) override { this->SetCapacity(count); }
    void AddResult(const QString &, TibqQBObject *object) override { this->AddNew()->LoadFromQBObject(*object); }
};

// A list of the integrator's own components, one per result.
template <class TComponent> class TQBComponentList : public TQBOwnedList<TComponent, TQBSearchList> {
protected:
    using TQBOwnedList<TComponent, TQBSearchList>::TQBOwnedList;
    void Reserve(int count) override { this->SetCapacity(count); }
    void AddResult(const QString &aggregate, TibqQBObject *) override
    {
        this->AddNew()->SetQBResponseAggregate(aggregate);
    }
};

// An entry that has nothing but its name.
class TQBNamedEntity : public TQBEntity {
public:
    QString Name;
    void LoadFromQBObject(TibqQBObject &object) override;
};

} // namespace korv
