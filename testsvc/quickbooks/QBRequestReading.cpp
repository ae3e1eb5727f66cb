/*
 * Holds a table of add, modify and delete requests with the elements each one takes, and checks a
 * request against it. The table is built once, on first use, as a tree of shapes whose elements
 * point to the shapes nested in them. ReadRequest finds the shape by the request's name and walks
 * both side by side, throwing EStatus at the first element that does not fit. It returns that
 * shape, so a caller can go on with its element lists and the kinds a reference may name. Elements
 * that are absent are not reported here, just unknown, repeated or wrongly filled ones.
 */
#include "QBRequestReading.h"

#include "QBAmounts.h"
#include "QBStatus.h"
#include "XmlTree.h"

#include <QString>

#include <deque>
#include <map>
#include <vector>

namespace korv::testsvc {

namespace {

using TElement = TTakenElement;
using TShape = TTakenShape;

// The plain case: a single element that holds text and no elements of its own.
TElement Value(const char *name)
{
    return {QLatin1StringView(name)};
}

// Has its text checked as a number by Read, unless it is blank.
TElement Amount(const char *name)
{
    return {QLatin1StringView(name), false, true};
}

TElement Aggregate(const char *name, const TShape *shape)
{
    return {QLatin1StringView(name), false, false, shape};
}

// A reference to an entry of one of these kinds.
TElement Reference(const char *name, const TShape *shape, QStringList kinds)
{
    // Read does not look at the kinds; they travel with the shape that ReadRequest returns.
    return {QLatin1StringView(name), false, false, shape, std::move(kinds)};
}

// Takes a finished element and lifts the limit of one, so it can wrap what the other helpers
// return, as in Many(Aggregate(...)).
TElement Many(TElement element)
{
    element.Many = true;
    return element;
}

// What each add, modify and delete request of the stand-in takes: the
// elements QuickBooks takes that the stand-in keeps or carries out, and
// those korv's requests write. What QuickBooks works out itself (totals,
// what was paid, the balance, whether it is paid or invoiced) no request
// takes. Order is not read: korv writes its elements in an order of its own.
class TDefinitions {
public:
    static const TDefinitions &Get()
    {
        // Built by the first call and kept until the program ends, so the shape pointers handed
        // out stay valid. Hand it on by reference: the pointers in a copy would still lead into
        // the original's shapes.
        static const TDefinitions definitions;
        return definitions;
    }

    const TShape *Request(const QString &name) const
    {
        // Names compare exactly, case included, and an unknown one gives null instead of an error.
        const auto found = m_requests.find(name);
        return found == m_requests.end() ? nullptr : found->second;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const auto &[name, shape] : m_requests)
            names << name;
        return names;
    }

private:
    // Builds from the inside out: an element stores a pointer to its nested shape, so that shape
    // must exist first. This also keeps the shapes free of cycles.
    TDefinitions()
    {
        // One shape serves every reference. Read lets a reference give either element, both or
        // neither, but each at most once.
        const TShape *ref = Shape({Value("ListID"), Value("FullName")});
        // What each reference may name; ParentRef is a customer's parent.
        const std::map<QString, QStringList> named{
            {QStringLiteral("CustomerRef"), {QStringLiteral("Customer")}},
            {QStringLiteral("ParentRef"), {QStringLiteral("Customer")}},
            {QStringLiteral("ItemRef"), {QStringLiteral("Item")}},
            {QStringLiteral("ItemGroupRef"), {QStringLiteral("ItemGroup")}},
            {QStringLiteral("ItemSalesTaxRef"), {QStringLiteral("ItemSalesTax"), QStringLiteral("ItemSalesTaxGroup")}},
            {QStringLiteral("PriceLevelRef"), {QStringLiteral("PriceLevel")}},
            {QStringLiteral("ClassRef"), {QStringLiteral("Class")}},
            {QStringLiteral("SalesTaxCodeRef"), {QStringLiteral("SalesTaxCode")}},
            {QStringLiteral("CustomerSalesTaxCodeRef"), {QStringLiteral("SalesTaxCode")}},
            {QStringLiteral("TermsRef"), {QStringLiteral("StandardTerms"), QStringLiteral("DateDrivenTerms")}},
            {QStringLiteral("SalesRepRef"), {QStringLiteral("SalesRep")}},
            {QStringLiteral("ShipMethodRef"), {QStringLiteral("ShipMethod")}},
            {QStringLiteral("CustomerMsgRef"), {QStringLiteral("CustomerMsg")}},
            {QStringLiteral("PaymentMethodRef"), {QStringLiteral("PaymentMethod")}},
            {QStringLiteral("PreferredPaymentMethodRef"), {QStringLiteral("PaymentMethod")}},
            {QStringLiteral("CustomerTypeRef"), {QStringLiteral("CustomerType")}},
            {QStringLiteral("JobTypeRef"), {QStringLiteral("JobType")}},
        };
        // A name without an entry in the map makes at() throw, which ends the construction and
        // with it the call to Get. Add a new reference to the map before listing it in a request.
        const auto refs = [ref, &named](std::initializer_list<const char *> names) {
            std::vector<TElement> elements;
            for (const char *name : names)
                elements.push_back(Reference(name, ref, named.at(QLatin1StringView(name))));
            return elements;
        };
        const TShape *address = Shape({Value("Addr1"), Value("Addr2"), Value("Addr3"), Value("Addr4"), Value("Addr5"),
                                       Value("City"), Value("State"), Value("PostalCode"), Value("Country"),
                                       Value("Note")});

        // Six requests come out of these two loops. For "Invoice" with add false, the line gains
        // TxnLineID, the transaction gains TxnID and EditSequence, the line element is
        // InvoiceLineMod and the request InvoiceModRq.
        for (const char *kind : {"Estimate", "SalesOrder", "Invoice"}) {
            const QString k = QLatin1StringView(kind);
            for (const bool add : {true, false}) {
                // A line: ItemGroupRef on a line is how korv writes a group's line.
                std::vector<TElement> line = refs({"ItemRef", "ItemGroupRef", "PriceLevelRef", "ClassRef",
                                                   "SalesTaxCodeRef"});
                // Amount marks a number to check, not just money: Quantity and RatePercent go
                // through the same test in Read as the line's Amount.
                for (TElement element : {Value("Desc"), Amount("Quantity"), Value("UnitOfMeasure"), Amount("Rate"),
                                         Amount("RatePercent"), Amount("Amount"), Value("ServiceDate"),
                                         Value("Other1"), Value("Other2")})
                    line.push_back(element);
                if (k == QStringLiteral("Estimate")) {
                    line.push_back(Amount("MarkupRate"));
                    line.push_back(Amount("MarkupRatePercent"));
                }
                // An element left out of a list is refused, so an Add that gives a TxnLineID for a
                // line fails.
                if (!add)
                    line.push_back(Value("TxnLineID"));
                // Lines take this in SalesOrderMod alone, while the transaction itself takes it in
                // the Add as well.
                if (!add && k == QStringLiteral("SalesOrder"))
                    line.push_back(Value("IsManuallyClosed"));

                std::vector<TElement> txn = refs({"CustomerRef", "ClassRef", "TermsRef", "SalesRepRef",
                                                  "ShipMethodRef", "ItemSalesTaxRef", "CustomerMsgRef",
                                                  "CustomerSalesTaxCodeRef"});
                for (TElement element :
                     {Value("TxnDate"), Value("RefNumber"), Aggregate("BillAddress", address),
                      Aggregate("ShipAddress", address), Value("PONumber"), Value("DueDate"), Value("FOB"),
                      Value("ShipDate"), Value("Memo"), Value("IsToBePrinted"), Value("IsToBeEmailed"),
                      Value("IsTaxIncluded"), Value("Other")})
                    txn.push_back(element);
                if (k == QStringLiteral("Invoice"))
                    txn.push_back(Value("IsPending"));
                if (k == QStringLiteral("Estimate"))
                    txn.push_back(Value("IsActive"));
                if (k == QStringLiteral("SalesOrder"))
                    txn.push_back(Value("IsManuallyClosed"));
                // QuickBooks links an invoice to one transaction, though
                // the element's definition lets it repeat.
                if (add && k == QStringLiteral("Invoice"))
                    txn.push_back(Value("LinkToTxnID"));
                if (!add) {
                    txn.push_back(Value("TxnID"));
                    txn.push_back(Value("EditSequence"));
                }
                const QString lineName = k + (add ? QStringLiteral("LineAdd") : QStringLiteral("LineMod"));
                // Written out because the helpers take a literal and this name is put together at
                // run time. The true lets the line repeat; the moves are fine since both lists are
                // made afresh in each round.
                txn.push_back({lineName, true, false, Shape(std::move(line))});
                AddRequest(k + (add ? QStringLiteral("Add") : QStringLiteral("Mod")), Shape(std::move(txn)));
            }
        }

        const TShape *cardTxn = Shape({
            Aggregate("CreditCardTxnInputInfo",
                      Shape({Value("CreditCardNumber"), Value("ExpirationMonth"), Value("ExpirationYear"),
                             Value("NameOnCard"), Value("CreditCardAddress"), Value("CreditCardPostalCode"),
                             Value("CommercialCardCode"), Value("TransactionMode"), Value("CreditCardTxnMode"),
                             Value("CreditCardTxnType")})),
            Aggregate("CreditCardTxnResultInfo",
                      Shape({Value("ResultCode"), Value("ResultMessage"), Value("CreditCardTransID"),
                             Value("MerchantAccountNumber"), Value("AuthorizationCode"), Value("AVSStreet"),
                             Value("AVSZip"), Value("CardSecurityCodeMatch"), Value("ReconBatchID"),
                             Value("PaymentGroupingCode"), Value("PaymentStatus"), Value("TxnAuthorizationTime"),
                             Value("TxnAuthorizationStamp"), Value("ClientTransID")})),
        });
        // Shared by AppliedToTxnAdd and AppliedToTxnMod. A ReceivePaymentMod takes both names, a
        // ReceivePaymentAdd just the first.
        const TShape *application = Shape({Value("TxnID"), Amount("PaymentAmount")});
        for (const bool add : {true, false}) {
            std::vector<TElement> payment = refs({"CustomerRef", "PaymentMethodRef"});
            for (TElement element : {Value("TxnDate"), Value("RefNumber"), Amount("TotalAmount"), Value("Memo"),
                                     Aggregate("CreditCardTxnInfo", cardTxn), Many(Aggregate("AppliedToTxnAdd", application))})
                payment.push_back(element);
            if (add) {
                payment.push_back(Value("IsAutoApply"));
            } else {
                // A change that names applications replaces the payment's earlier ones.
                payment.push_back(Value("TxnID"));
                payment.push_back(Value("EditSequence"));
                payment.push_back(Many(Aggregate("AppliedToTxnMod", application)));
            }
            AddRequest(add ? QStringLiteral("ReceivePaymentAdd") : QStringLiteral("ReceivePaymentMod"),
                       Shape(std::move(payment)));
        }

        const TShape *card = Shape({Value("CreditCardNumber"), Value("ExpirationMonth"), Value("ExpirationYear"),
                                    Value("NameOnCard"), Value("CreditCardAddress"), Value("CreditCardPostalCode")});
        // The two customer requests share this long list and differ in the few elements added at
        // the end: the opening balance for a new customer, the ListID and EditSequence for an
        // existing one.
        for (const bool add : {true, false}) {
            std::vector<TElement> customer = refs({"ParentRef", "CustomerTypeRef", "TermsRef", "SalesRepRef",
                                                   "SalesTaxCodeRef", "ItemSalesTaxRef", "PreferredPaymentMethodRef",
                                                   "JobTypeRef", "PriceLevelRef", "ShipMethodRef"});
            for (TElement element :
                 {Value("Name"), Value("IsActive"), Value("CompanyName"), Value("Salutation"), Value("FirstName"),
                  Value("MiddleName"), Value("LastName"), Value("Suffix"), Value("JobTitle"),
                  Aggregate("BillAddress", address), Aggregate("ShipAddress", address), Value("PrintAs"),
                  Value("Phone"), Value("Mobile"), Value("Pager"), Value("AltPhone"), Value("Fax"), Value("Email"),
                  Value("Cc"), Value("Contact"), Value("AltContact"), Value("ResaleNumber"), Value("AccountNumber"),
                  Amount("CreditLimit"), Aggregate("CreditCardInfo", card), Value("JobStatus"),
                  Value("JobStartDate"), Value("JobProjectedEndDate"), Value("JobEndDate"), Value("JobDesc"),
                  Value("Notes"), Value("PreferredDeliveryMethod")})
                customer.push_back(element);
            if (add) {
                // An opening balance only starts a customer.
                customer.push_back(Amount("OpenBalance"));
                customer.push_back(Value("OpenBalanceDate"));
            } else {
                customer.push_back(Value("ListID"));
                customer.push_back(Value("EditSequence"));
            }
            AddRequest(add ? QStringLiteral("CustomerAdd") : QStringLiteral("CustomerMod"), Shape(std::move(customer)));
        }

        // Holds its values directly, with no aggregate between, so it does not go through
        // AddRequest and takes no IncludeRetElement.
        m_requests.emplace(QStringLiteral("TxnDelRq"), Shape({Value("TxnDelType"), Value("TxnID")}));
    }

    // Stores the list and returns a pointer that lasts as long as this object. Callers keep that
    // pointer in elements of outer shapes or in m_requests.
    const TShape *Shape(std::vector<TElement> elements)
    {
        m_shapes.push_back({std::move(elements)});
        return &m_shapes.back();
    }

    // "InvoiceModRq" holds one InvoiceMod, and may name the elements its answer holds.
    void AddRequest(const QString &aggregate, const TShape *shape)
    {
        // The aggregate is not marked Many, so a request with two InvoiceMod elements is refused.
        // If a name were added twice, emplace would keep the first shape and ignore the second.
        m_requests.emplace(aggregate + QStringLiteral("Rq"),
                           Shape({{aggregate, false, false, shape}, Many(Value("IncludeRetElement"))}));
    }

    // Growing a deque at its end leaves its elements in place; a vector would move them and break
    // the pointers already stored in other shapes.
    std::deque<TShape> m_shapes; // stays where it is as it grows
    // Ordered by name, which is also the order Names gives.
    std::map<QString, const TShape *> m_requests;
};

QString Refusal(const QString &what)
{
    return QStringLiteral("QuickBooks found an error when parsing the request: %1").arg(what);
}

// Goes depth first in document order, for instance InvoiceAddRq, InvoiceAdd, InvoiceLineAdd,
// ItemRef, ListID. An unknown element is refused before its children are read, so the shapes, not
// the request, limit how deep the recursion goes.
void Read(const TXmlNode &node, const TShape &shape)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &child = *node.Child(i);
        const TElement *element = shape.Find(child.Name());
        if (!element)
            throw EStatus{StatusBadRequest, Refusal(QStringLiteral("%1 does not take the element \"%2\".")
                                                        .arg(node.Name(), Shown(child.Name())))};
        if (!element->Many) {
            // Counts all the siblings of that name, not just those read so far, so the refusal
            // comes at the first of them and gives the full number: three Memo elements in an
            // InvoiceAdd report 3.
            int given = 0;
            for (int j = 0; j < node.ChildCount(); ++j)
                given += node.Child(j)->Name() == element->Name;
            if (given > 1)
                throw EStatus{StatusBadRequest,
                              Refusal(QStringLiteral("%1 takes one \"%2\", and the request gives %3.")
                                          .arg(node.Name(), element->Name)
                                          .arg(given))};
        }
        // An empty aggregate passes, since there is no child to refuse. Just an element without a
        // shape reaches the tests below, where the number from CheckedHundredths is dropped and
        // the node keeps its text as it came.
        if (element->Of) {
            Read(child, *element->Of);
        } else if (child.ChildCount() > 0) {
            throw EStatus{StatusBadRequest, Refusal(QStringLiteral("the element \"%1\" of %2 holds a value, not "
                                                                   "elements.").arg(element->Name, node.Name()))};
        } else if (element->Amount && !child.Text().trimmed().isEmpty()) {
            // An empty one counts as none given.
            CheckedHundredths(element->Name, child.Text());
        }
    }
}

} // namespace

// The first match wins, so a name listed twice in a shape would have its later entry ignored. The
// pointer leads into Elements and is good only while that list is unchanged.
const TTakenElement *TTakenShape::Find(const QString &name) const
{
    for (const TTakenElement &element : Elements)
        if (element.Name == name)
            return &element;
    return nullptr;
}

// Expects the full element name, such as "InvoiceAddRq"; "InvoiceAdd" finds nothing. Null also
// comes back for a request outside the table, a query for example.
const TTakenShape *TakenBy(const QString &request)
{
    return TDefinitions::Get().Request(request);
}

QStringList DefinedRequests()
{
    return TDefinitions::Get().Names();
}

// Null means that the request is not in the table and nothing in it was checked, so a caller must
// not take it for a request that passed. A shape comes back only after the whole request was read
// without a refusal.
const TTakenShape *ReadRequest(const TXmlNode &request)
{
    const TShape *shape = TakenBy(request.Name());
    if (shape)
        Read(request, *shape);
    return shape;
}

} // namespace korv::testsvc
