#pragma once

#include "ibqErrors.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <vector>

namespace korv {

class TXmlNode;

// The integrator's components: each holds one QuickBooks object as its
// qbXML return aggregate and offers the object's values as properties (by
// name) and configuration values ("Name=value" sets, "Name" reads), writes
// the add and modify requests from them and reads the answers back. Money
// properties are whole cents; qbXML carries them as decimals with ".".
// Every request goes through ibqTransport::Send.
class TibqComponent {
public:
    virtual ~TibqComponent();
    TibqComponent(const TibqComponent &) = delete;
    TibqComponent &operator=(const TibqComponent &) = delete;

    QString QBConnectionString;
    QString QBXMLVersion = QStringLiteral("2.0");
    // QuickBooks' error recovery: the next add or modify goes in a message
    // set of this id (empty: none), whose answer QuickBooks keeps.
    QString NewMessageSetID;
    // What QuickBooks says of a message set asked about.
    enum class TMessageSet { Ran, NeverRan, RanAnswerNotKept };
    // Asks QuickBooks for the kept answer of that message set, running
    // nothing: Ran when it ran (its answer is then taken as the add's or
    // modify's, its error status raised as theirs); NeverRan when it never
    // ran, and never will; RanAnswerNotKept when it ran but QuickBooks no
    // longer keeps its answer. Raises ibq::ErrNoQuickBooks, or the user's
    // Cancel, when QuickBooks cannot say.
    TMessageSet TakeMessageSetAnswer(const QString &id);

    // The object as a return aggregate; setting one replaces every value.
    QString QBResponseAggregate() const;
    void SetQBResponseAggregate(const QString &aggregate);
    // The same from an aggregate element read already (a search's result).
    void SetQBResponseAggregate(const TXmlNode &aggregate);

    // Named properties of the component (see docs/quickbooks.md).
    QString Property(const QString &name) const;
    void SetProperty(const QString &name, const QString &value);
    qint64 Cents(const QString &name) const;
    void SetCents(const QString &name, qint64 cents);

    // "Name=value" sets a configuration value and answers ""; "Name" reads
    // one. "Items[i].Field" addresses a line; "AppendAfter:Element=<xml>"
    // places raw elements after that element in the next add.
    QString Config(const QString &setting);

    struct TField {
        const char *Name;     // property or configuration name
        const char *Path;     // element path below the aggregate, "/" between levels
        char Kind;            // 't' text, 'c' cents, 'x' an aggregate's inner XML
    };

protected:
    TibqComponent(QString retName, QList<TField> fields);

    // Raises the component's own error class.
    [[noreturn]] void Fail(int code, const QString &text) const
    {
        Throw(code, text);
        std::abort();
    }
    virtual void Throw(int code, const QString &text) const = 0;
    // Sends one request element (its text) at the component's version and
    // gives the response element; statuses become errors of the component.
    std::unique_ptr<TXmlNode> Request(const QString &requestXml, bool emptyIsNotFound = false);
    // The same for a request that changes the company file: in the message set NewMessageSetID.
    std::unique_ptr<TXmlNode> ChangeRequest(const QString &requestXml);
    // The first response element of an answer; statuses become errors.
    std::unique_ptr<TXmlNode> Response(const QString &answer, bool emptyIsNotFound);
    // The request element of an add or modify: the aggregate's values in the
    // field table's order, bookkeeping elements left out.
    QString WriteElements(const TXmlNode &source, const QStringList &skip) const;
    void TakeResponse(const TXmlNode &response);

    TXmlNode &Ret() const { return *m_ret; }
    QString PathFor(const QString &name) const;
    bool IsKnown(const QString &name) const;
    char KindOf(const QString &name) const;
    QString m_retName;
    QList<TField> m_fields;
    std::unique_ptr<TXmlNode> m_ret;
    QMap<QString, QString> m_appendAfter;
    QString m_lastResponse;
};

template <class E> class TibqComponentOf : public TibqComponent {
protected:
    using TibqComponent::TibqComponent;
    void Throw(int code, const QString &text) const override { throw E(code, text); }
};

// The generic object: ObjectType "List" or "Txn" and ObjectName name the
// object; properties are its direct elements (inner XML).
class TibqQBObject : public TibqComponentOf<EibqQBObject> {
public:
    TibqQBObject();
    QString ObjectType = QStringLiteral("List");
    QString ObjectName;
    // Adds the object built from the properties set; its answer becomes the aggregate.
    void Add();
    // Sends a raw qbXML request and gives the raw answer; statuses are not examined.
    QString ProcessQBXMLRequest(const QString &request);
    void OpenQBConnection();
    void CloseQBConnection();
};

class TibqCompany : public TibqComponentOf<EibqCompany> {
public:
    TibqCompany();
    void GetCompanyInfo();
};

class TibqAddress : public TibqComponentOf<EibqAddress> {
public:
    TibqAddress();
};

class TibqEmployee : public TibqComponentOf<EibqEmployee> {
public:
    TibqEmployee();
};

class TibqCustomer : public TibqComponentOf<EibqCustomer> {
public:
    TibqCustomer();
    void GetCustomer(const QString &listId);
    void Add();
    void Update();
};

// Estimates, sales orders and invoices: a header and item lines.
class TibqTransaction : public TibqComponent {
public:
    void Get(const QString &txnId);
    void Add();
    void Update();

    int ItemCount() const;
    void SetItemCount(int count);
    QString ItemProperty(int index, const QString &name) const;
    void SetItemProperty(int index, const QString &name, const QString &value);
    qint64 ItemCents(int index, const QString &name) const;
    void SetItemCents(int index, const QString &name, qint64 cents);

protected:
    TibqTransaction(const QString &kind);
    QString m_kind;
    QString m_lineName;   // "<kind>LineRet"
    bool IsLine(const TXmlNode &node) const;
    TXmlNode *Line(int index) const;
};

template <class E> class TibqTransactionOf : public TibqTransaction {
protected:
    using TibqTransaction::TibqTransaction;
    void Throw(int code, const QString &text) const override { throw E(code, text); }
};

class TibqEstimate : public TibqTransactionOf<EibqEstimate> {
public:
    TibqEstimate() : TibqTransactionOf(QStringLiteral("Estimate")) {}
};
class TibqSalesOrder : public TibqTransactionOf<EibqSalesOrder> {
public:
    TibqSalesOrder() : TibqTransactionOf(QStringLiteral("SalesOrder")) {}
};
class TibqInvoice : public TibqTransactionOf<EibqInvoice> {
public:
    TibqInvoice() : TibqTransactionOf(QStringLiteral("Invoice")) {}
};

class TibqReceivePayment : public TibqComponentOf<EibqReceivePayment> {
public:
    enum TApplyTo { atFutureTransactions, atCustom };
    TibqReceivePayment();
    TApplyTo ApplyTo = atFutureTransactions;
    // The merchant card transaction text that a charge gave.
    QString CreditCardTxnInfo;
    void Add();
};

// The object search: a query type, criteria, and the results as return aggregates.
class TibqObjSearch : public TibqComponentOf<EibqObjSearch> {
public:
    enum TActiveStatus { asAll, asActiveOnly, asInactiveOnly };
    enum TPaidStatus { psAll, psPaidOnly, psUnpaid };
    // Query types (docs/quickbooks.md).
    static constexpr int qtEmployees = 2, qtEstimates = 3, qtInvoices = 4, qtCustomers = 12, qtSalesOrders = 14,
                         qtItems = 18, qtPriceLevels = 22, qtCustomerTypes = 24, qtPaymentMethods = 26,
                         qtShipMethods = 29, qtSpecial = 101;

    TibqObjSearch();
    ~TibqObjSearch() override;
    int QueryType = qtCustomers;
    QString NameStartsWith, NameRangeStart, NameRangeEnd, EntityName, RefNumber, RefNumberContains;
    QString TransactionDateStart, TransactionDateEnd, SpecialQueryType;
    TActiveStatus ActiveStatus = asAll;
    TPaidStatus PaidStatus = psAll;
    qint64 TotalBalanceMin = -1; // cents; below 0: none

    void Reset();
    void Search();
    int ResultCount() const { return int(m_results.size()); }
    QString ResultAggregate(int index) const;
    // A result as read from the answer, for SetQBResponseAggregate.
    const TXmlNode &Result(int index) const { return *m_results.at(std::size_t(index)); }

private:
    std::vector<std::unique_ptr<TXmlNode>> m_results;
};

} // namespace korv
