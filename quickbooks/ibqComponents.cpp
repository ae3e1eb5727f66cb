/*
 * Turns property names and values into qbXML requests, sends them through ibqTransport and keeps
 * the answer as the component's new state. That state is one element tree, m_ret, read and written
 * through a table of fields that maps property names to element paths; the table's order is also
 * the order in which WriteElements sends the elements. Queries go through Request and changes
 * through ChangeRequest; both end in Response, which turns status codes into failures, and
 * TakeResponse then replaces the tree. An Update sends the id and EditSequence found in the tree,
 * so a record must have been read or added first. A search keeps its result nodes in a list of its
 * own.
 */
#include "ibqComponents.h"

#include "XmlTree.h"
#include "ibqTransport.h"
#include "uQBMoney.h"

#include <QRegularExpression>

#include <algorithm>

namespace korv {
namespace {

// Walks the path one element at a time, taking the first child of each name: "ParentRef/ListID"
// goes to ParentRef, then to its ListID. With create, missing steps are added on the way; without
// it the first gap gives null. The result points into the tree and is owned by it.
TXmlNode *Find(const TXmlNode &node, const QString &path, bool create)
{
    // The cast lets one walk serve reading and writing. The tree changes only when create is true,
    // so callers holding a const node must pass false.
    TXmlNode *current = const_cast<TXmlNode *>(&node);
    for (const QString &part : path.split(u'/')) {
        TXmlNode *next = current->FirstChild(part);
        if (!next) {
            if (!create)
                return nullptr;
            next = current->AddChild(part);
        }
        current = next;
    }
    return current;
}

// Reads "<a/><b/>" or "<Ret>...</Ret>" alike: one element with children is
// taken as the aggregate, anything else as the aggregate's content.
std::unique_ptr<TXmlNode> ParseAggregate(const QString &text, const QString &retName)
{
    // The added root lets the text hold several elements side by side, which alone would not be a
    // well-formed document.
    auto wrapper = ParseXmlTree(QStringLiteral("<ibqAggregate>") + text + QStringLiteral("</ibqAggregate>"));
    // "<CustomerRet><Name>A</Name></CustomerRet>" is unwrapped here, as its one child has
    // children. "<Name>A</Name>" has a child without any, so the wrapper stays and takes the name
    // retName below.
    if (wrapper->ChildCount() == 1 && wrapper->Child(0)->ChildCount() > 0)
        return wrapper->TakeChild(0);
    wrapper->SetName(retName);
    return wrapper;
}

// messageSet: the attribute naming a message set, with its leading blank.
QString Envelope(const QString &version, const QString &request, const QString &messageSet = QString())
{
    // The request is joined on rather than passed to arg, so a percent sign followed by a digit in
    // a customer's data is not taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"%1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\"%2>")
               .arg(version, messageSet) +
           request + QStringLiteral("</QBXMLMsgsRq></QBXML>");
}

// An empty id gives no attribute at all, so the envelope then carries no message set.
QString MessageSetAttribute(const char *name, const QString &id)
{
    return id.isEmpty() ? QString() : QStringLiteral(" %1=\"%2\"").arg(QLatin1StringView(name), XmlEscape(id));
}

// The two-argument arg fills both places in one pass, so a value such as "5%1" comes through
// unchanged. The value is escaped here and must be handed over as plain text.
QString Element(const QString &name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, XmlEscape(value));
}

} // namespace

// ---- the base ----

TibqComponent::TibqComponent(QString retName, QList<TField> fields)
    : m_retName(std::move(retName)), m_fields(std::move(fields)), m_ret(std::make_unique<TXmlNode>(m_retName))
{
}

TibqComponent::~TibqComponent() = default;

// Includes the properties set since the last answer, not only what QuickBooks sent.
QString TibqComponent::QBResponseAggregate() const
{
    return m_ret->OuterXml();
}

// The new tree is assigned only once the text has been parsed, so an unreadable aggregate leaves
// the old one in place. Texts registered with AppendAfter belong to the old aggregate and are
// dropped with it.
void TibqComponent::SetQBResponseAggregate(const QString &aggregate)
{
    try {
        m_ret = ParseAggregate(aggregate, m_retName);
    } catch (const Exception &e) {
        Fail(ibq::ErrBadArgument, QStringLiteral("The aggregate cannot be read: %1").arg(e.Message()));
    }
    m_appendAfter.clear();
}

// Takes a copy, so the caller keeps its node. The copy also keeps its own element name, where the
// text form may put m_retName on the root.
void TibqComponent::SetQBResponseAggregate(const TXmlNode &aggregate)
{
    m_ret = aggregate.Clone();
    m_appendAfter.clear();
}

// Names match without regard to case: "website" on a company gives "CompanyWebSite". A name that
// is not in the table is used as the path itself, so it may hold slashes and reach nested
// elements.
QString TibqComponent::PathFor(const QString &name) const
{
    for (const TField &field : m_fields)
        if (name.compare(QLatin1StringView(field.Name), Qt::CaseInsensitive) == 0)
            return QLatin1StringView(field.Path);
    return name; // an element of the aggregate by its own name
}

// Needed beside KindOf, which answers 'x' both for listed XML fields and for names that are not
// listed.
bool TibqComponent::IsKnown(const QString &name) const
{
    for (const TField &field : m_fields)
        if (name.compare(QLatin1StringView(field.Name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// 'x' marks a field whose value is XML rather than text. Names outside the table count as 'x' too,
// which lets SetProperty put markup into elements the table does not know.
char TibqComponent::KindOf(const QString &name) const
{
    for (const TField &field : m_fields)
        if (name.compare(QLatin1StringView(field.Name), Qt::CaseInsensitive) == 0)
            return field.Kind;
    return 'x';
}

// A field of kind 'x' gives the markup inside its element, the other kinds give its text. A
// missing element reads as an empty string, so the result does not tell it apart from an empty
// one.
QString TibqComponent::Property(const QString &name) const
{
    const TXmlNode *node = Find(*m_ret, PathFor(name), false);
    if (!node)
        return QString();
    // An element of its own name is read whole when it holds elements.
    const bool whole = IsKnown(name) ? KindOf(name) == 'x' : node->ChildCount() > 0;
    return whole ? node->InnerXml() : node->Text();
}

// Creates the element and the parents it lacks. An empty value leaves an empty element behind,
// where SetItemProperty would remove it from a line.
void TibqComponent::SetProperty(const QString &name, const QString &value)
{
    TXmlNode *node = Find(*m_ret, PathFor(name), true);
    // Only a value with a '<' in it is parsed as markup; for an XML field without one, the value
    // is set as text like that of the other kinds.
    if (KindOf(name) == 'x' && value.contains(u'<')) {
        // Parsed before the old children are taken away, so a value that cannot be read leaves the
        // old content standing. The exception goes on to the caller as it is.
        auto content = ParseXmlTree(QStringLiteral("<v>") + value + QStringLiteral("</v>"));
        while (node->ChildCount() > 0)
            node->TakeChild(0);
        node->SetText(content->Text());
        // Each TakeChild shortens the list, so index 0 is the next child until none is left. The
        // nodes are moved, not copied, and keep their order.
        while (content->ChildCount() > 0)
            node->AddChild(content->TakeChild(0));
    } else {
        node->SetText(value);
    }
}

// Amounts stay in the tree as text and are converted at each access; no number is kept beside
// them.
qint64 TibqComponent::Cents(const QString &name) const
{
    return CentsFromQBAmount(Property(name));
}

void TibqComponent::SetCents(const QString &name, qint64 cents)
{
    SetProperty(name, FormatQBAmount(cents));
}

// Takes one setting as text: "Memo=Paid" sets a property, a bare "Memo" returns it,
// "Items[2].Quantity=5" sets a field of the third line. Settings that write return an empty
// string.
QString TibqComponent::Config(const QString &setting)
{
    static const QRegularExpression item(QStringLiteral("^Items\\[(\\d+)\\]\\.(\\w+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only the first '=' divides, so a value may contain more of them. The name is trimmed, the
    // value is kept with its blanks.
    const qsizetype eq = setting.indexOf(u'=');
    const QString name = (eq < 0 ? setting : setting.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : setting.mid(eq + 1);
    if (name.startsWith(QStringLiteral("AppendAfter:"), Qt::CaseInsensitive)) {
        // 12 is the length of "AppendAfter:". The element name is stored in lower case because
        // WriteElements looks it up that way; the value is kept as raw XML for the next request.
        m_appendAfter.insert(name.mid(12).toLower(), value);
        return QString();
    }
    const QRegularExpressionMatch m = item.match(name);
    if (m.hasMatch()) {
        // Item lines exist only in transactions, while this method serves every component, so the
        // type has to be found out at run time.
        auto *transaction = dynamic_cast<TibqTransaction *>(this);
        if (!transaction)
            Fail(ibq::ErrBadArgument, QStringLiteral("This component has no item lines."));
        const int index = m.captured(1).toInt();
        if (eq < 0)
            return transaction->ItemProperty(index, m.captured(2));
        // Indexes count from 0, and a line that does not exist yet is added together with those
        // before it.
        transaction->SetItemProperty(index, m.captured(2), value);
        return QString();
    }
    if (eq < 0)
        return Property(name);
    SetProperty(name, value);
    return QString();
}

// For queries: the envelope carries no message set id. Only the sending stands inside the try, so
// transport errors are passed to Fail with their own code and text, while failures raised by
// Response are not caught here again.
std::unique_ptr<TXmlNode> TibqComponent::Request(const QString &requestXml, bool emptyIsNotFound)
{
    QString answer;
    try {
        answer = ibqTransport::Send(QBConnectionString, QBXMLVersion, Envelope(QBXMLVersion, requestXml));
    } catch (const EIBizQB &e) {
        Fail(e.Code(), e.Text());
    }
    return Response(answer, emptyIsNotFound);
}

// For requests that change the company file. When NewMessageSetID is set, the request carries it,
// and the same id given to TakeMessageSetAnswer later tells whether the change went through after
// an answer was lost. An empty answer is no failure here.
std::unique_ptr<TXmlNode> TibqComponent::ChangeRequest(const QString &requestXml)
{
    QString answer;
    try {
        answer = ibqTransport::Send(QBConnectionString, QBXMLVersion,
                                    Envelope(QBXMLVersion, requestXml,
                                             MessageSetAttribute("newMessageSetID", NewMessageSetID)));
    } catch (const EIBizQB &e) {
        Fail(e.Code(), e.Text());
    }
    return Response(answer, false);
}

// Asks about an earlier message set by sending its id with no request inside. The result says
// whether the set ran; whatever leaves that open fails with ErrNoQuickBooks instead, so a caller
// must not take such a failure for NeverRan. The id must not be empty, or no set would be named.
TibqComponent::TMessageSet TibqComponent::TakeMessageSetAnswer(const QString &id)
{
    QString answer;
    try {
        answer = ibqTransport::Send(QBConnectionString, QBXMLVersion,
                                    Envelope(QBXMLVersion, QString(), MessageSetAttribute("oldMessageSetID", id)));
    } catch (const EIBizQB &e) {
        // Whatever kept QuickBooks from answering (a dialog open, the file
        // busy) says nothing of the set.
        Fail(ibq::ErrNoQuickBooks, e.Text());
    }
    std::unique_ptr<TXmlNode> document;
    try {
        document = ParseXmlTree(answer);
    } catch (const Exception &e) {
        Fail(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave an answer that cannot be read: %1").arg(e.Message()));
    }
    const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    // The status is read from the element around the responses, not from a response: it tells how
    // the lookup went. When the element or the attribute is missing, the string is empty and ends
    // in the failure below.
    const QString status = messages ? messages->Attribute(QStringLiteral("messageSetStatusCode")) : QString();
    if (status == QStringLiteral("9002"))
        return TMessageSet::NeverRan;
    if (status == QStringLiteral("9005"))
        return TMessageSet::RanAnswerNotKept;
    if (status != QStringLiteral("0"))
        Fail(ibq::ErrNoQuickBooks, status.isEmpty()
                                       ? QStringLiteral("QuickBooks keeps no answers of message sets.")
                                       : QStringLiteral("QuickBooks could not look up the message set (status %1).")
                                             .arg(status));
    // A set that was found may still hold a refused request. Response checks the kept answer's own
    // status, so a refusal fails here with its code and does not come back as Ran.
    TakeResponse(*Response(answer, false));
    return TMessageSet::Ran;
}

// Checks an answer and returns its first response element, now owned by the caller.
// emptyIsNotFound decides whether an answer without matches is a failure or a response with no
// children.
std::unique_ptr<TXmlNode> TibqComponent::Response(const QString &answer, bool emptyIsNotFound)
{
    // Stored before anything is checked, so the raw text can still be looked at when the parsing
    // or the status fails.
    m_lastResponse = answer;
    std::unique_ptr<TXmlNode> document;
    try {
        document = ParseXmlTree(answer);
    } catch (const Exception &e) {
        Fail(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave an answer that cannot be read: %1").arg(e.Message()));
    }
    TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    if (!messages || messages->ChildCount() == 0)
        Fail(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave no answer to the request."));
    // An envelope built here carries one request, so the first response is the one that belongs to
    // it. Taking it out of the tree lets it outlive the document, which ends with this method.
    auto response = messages->TakeChild(0);
    const int status = response->Attribute(QStringLiteral("statusCode")).toInt();
    const QString message = response->Attribute(QStringLiteral("statusMessage"));
    switch (status) {
    case 0: return response;
    // The query ran but matched nothing. The caller chooses through emptyIsNotFound whether that
    // counts as an error.
    case 1:
        if (emptyIsNotFound)
            Fail(ibq::ErrNotFound, message);
        return response;
    // These cases have no break: they rely on Fail not returning. Codes with a meaning for the
    // program get a constant of their own; the others reach the caller under QuickBooks' number.
    case 500: Fail(ibq::ErrNotFound, message);
    case 3100: Fail(ibq::ErrNameInUse, message);
    case 3120: Fail(ibq::ErrMissingName, message);
    case 3175: Fail(ibq::ErrInUse, message);
    case 3180: Fail(ibq::ErrAlreadyLinked, message);
    case 3250: Fail(ibq::ErrNotAllowed, message);
    default: Fail(status, message);
    }
}

// Writes the children of source in the order of the field table, because qbXML expects the
// elements of a request in a fixed sequence, whatever order the properties were set in. Children
// whose names the table lacks, such as item lines, are left out and must be added by the caller.
// skip holds names of top elements, not of properties.
QString TibqComponent::WriteElements(const TXmlNode &source, const QStringList &skip) const
{
    QString xml;
    QStringList written;
    const auto write = [&](const TXmlNode &child) {
        xml += child.OuterXml();
        // The text goes in unescaped right behind its element. It is sent only if that element is:
        // when the element is missing or skipped, its text stays out too.
        const auto raw = m_appendAfter.constFind(child.Name().toLower());
        if (raw != m_appendAfter.constEnd())
            xml += raw.value();
    };
    for (const TField &field : m_fields) {
        // Several fields can share one element: "ParentRef/ListID" and "ParentRef/FullName" both
        // give ParentRef. It is written whole at the first of them, and the list of written names
        // keeps the second from repeating it.
        const QString top = QString::fromLatin1(field.Path).section(u'/', 0, 0);
        if (written.contains(top, Qt::CaseInsensitive) || skip.contains(top, Qt::CaseInsensitive))
            continue;
        written << top;
        if (const TXmlNode *child = source.FirstChild(top))
            write(*child);
    }
    return xml;
}

// Makes the first record of a response the component's state. The node is cloned because callers
// pass a response that ends with their statement. A response without records leaves the old
// aggregate as it was.
void TibqComponent::TakeResponse(const TXmlNode &response)
{
    if (response.ChildCount() > 0)
        m_ret = response.Child(0)->Clone();
    // The texts hold for one request. After a failed request this point is not reached, so they
    // are still there for another try.
    m_appendAfter.clear();
}

// ---- the generic object ----

TibqQBObject::TibqQBObject() : TibqComponentOf(QStringLiteral("Ret"), {}) {}

// There is no field table to give an order here, so the children go out as they stand in the
// aggregate, and the caller must set them in the sequence qbXML expects. Texts from AppendAfter
// are not used. With the ObjectName "Vendor" the request becomes VendorAddRq with a VendorAdd
// inside.
void TibqQBObject::Add()
{
    QString xml;
    for (int i = 0; i < Ret().ChildCount(); ++i)
        xml += Ret().Child(i)->OuterXml();
    TakeResponse(*ChangeRequest(QStringLiteral("<%1AddRq><%1Add>%2</%1Add></%1AddRq>").arg(ObjectName, xml)));
}

// Sends the caller's text as it is, so it must be a whole qbXML document with its own envelope.
// The answer comes back raw: no status is checked, and neither the aggregate nor m_lastResponse
// changes.
QString TibqQBObject::ProcessQBXMLRequest(const QString &request)
{
    try {
        return ibqTransport::Send(QBConnectionString, QBXMLVersion, request);
    } catch (const EIBizQB &e) {
        Fail(e.Code(), e.Text());
    }
}

// Uses QBConnectionString as it stands at the call, and CloseQBConnection does the same, so it
// should keep its value between the two. Transport errors become failures of this component.
void TibqQBObject::OpenQBConnection()
{
    try {
        ibqTransport::OpenConnection(QBConnectionString);
    } catch (const EIBizQB &e) {
        Fail(e.Code(), e.Text());
    }
}

void TibqQBObject::CloseQBConnection()
{
    try {
        ibqTransport::CloseConnection(QBConnectionString);
    } catch (const EIBizQB &e) {
        Fail(e.Code(), e.Text());
    }
}

// ---- company, address, employee ----

TibqCompany::TibqCompany()
    : TibqComponentOf(QStringLiteral("CompanyRet"), {{"CompanyName", "CompanyName", 't'},
                                                      {"LegalCompanyName", "LegalCompanyName", 't'},
                                                      {"Address", "Address", 'x'},
                                                      {"Phone", "Phone", 't'},
                                                      {"Fax", "Fax", 't'},
                                                      {"Email", "Email", 't'},
                                                      {"WebSite", "CompanyWebSite", 't'}})
{
}

// The query has no filter. The first element of the response becomes the aggregate.
void TibqCompany::GetCompanyInfo()
{
    TakeResponse(*Request(QStringLiteral("<CompanyQueryRq></CompanyQueryRq>")));
}

// Gives names to the parts of an address held by another component. The BillingAddress of a
// customer reads as "<Addr1>...</Addr1><City>...</City>"; handed to SetQBResponseAggregate, it is
// wrapped in an Address element and its parts can be read one by one.
TibqAddress::TibqAddress()
    : TibqComponentOf(QStringLiteral("Address"), {{"Addr1", "Addr1", 't'}, {"Addr2", "Addr2", 't'},
                                                   {"Addr3", "Addr3", 't'}, {"Addr4", "Addr4", 't'},
                                                   {"City", "City", 't'}, {"State", "State", 't'},
                                                   {"PostalCode", "PostalCode", 't'}, {"Country", "Country", 't'}})
{
}

// A result of a qtEmployees search can be handed to SetQBResponseAggregate; EmployeeId then reads
// its ListID and EmployeeName its Name.
TibqEmployee::TibqEmployee()
    : TibqComponentOf(QStringLiteral("EmployeeRet"), {{"EmployeeId", "ListID", 't'},
                                                       {"EmployeeName", "Name", 't'},
                                                       {"FirstName", "FirstName", 't'},
                                                       {"LastName", "LastName", 't'},
                                                       {"Phone", "Phone", 't'},
                                                       {"Email", "Email", 't'}})
{
}

// ---- customers ----

TibqCustomer::TibqCustomer()
    : TibqComponentOf(QStringLiteral("CustomerRet"),
                      {{"CustomerId", "ListID", 't'},
                       {"EditSequence", "EditSequence", 't'},
                       {"CustomerName", "Name", 't'},
                       {"FullName", "FullName", 't'},
                       {"IsActive", "IsActive", 't'},
                       {"ParentId", "ParentRef/ListID", 't'},
                       {"ParentName", "ParentRef/FullName", 't'},
                       {"CompanyName", "CompanyName", 't'},
                       {"Salutation", "Salutation", 't'},
                       {"FirstName", "FirstName", 't'},
                       {"MiddleInitial", "MiddleName", 't'},
                       {"LastName", "LastName", 't'},
                       {"BillingAddress", "BillAddress", 'x'},
                       {"ShippingAddress", "ShipAddress", 'x'},
                       {"Phone", "Phone", 't'},
                       {"AltPhone", "AltPhone", 't'},
                       {"Fax", "Fax", 't'},
                       {"Email", "Email", 't'},
                       {"ContactName", "Contact", 't'},
                       {"AltContactName", "AltContact", 't'},
                       {"CustomerTypeId", "CustomerTypeRef/ListID", 't'},
                       {"CustomerTypeName", "CustomerTypeRef/FullName", 't'},
                       {"TermsId", "TermsRef/ListID", 't'},
                       {"TermsName", "TermsRef/FullName", 't'},
                       {"SalesRepId", "SalesRepRef/ListID", 't'},
                       {"SalesRepName", "SalesRepRef/FullName", 't'},
                       {"OpeningBalance", "OpenBalance", 't'},
                       {"OpeningBalanceDate", "OpenBalanceDate", 't'},
                       {"TaxCodeId", "SalesTaxCodeRef/ListID", 't'},
                       {"TaxCodeName", "SalesTaxCodeRef/FullName", 't'},
                       {"TaxItemId", "ItemSalesTaxRef/ListID", 't'},
                       {"TaxItemName", "ItemSalesTaxRef/FullName", 't'},
                       {"ResaleNumber", "ResaleNumber", 't'},
                       {"AccountNumber", "AccountNumber", 't'},
                       {"CreditLimit", "CreditLimit", 'c'},
                       {"PreferredPaymentMethodId", "PreferredPaymentMethodRef/ListID", 't'},
                       {"PreferredPaymentMethodName", "PreferredPaymentMethodRef/FullName", 't'},
                       {"CreditCardNumber", "CreditCardInfo/CreditCardNumber", 't'},
                       {"CreditCardExpMonth", "CreditCardInfo/ExpirationMonth", 't'},
                       {"CreditCardExpYear", "CreditCardInfo/ExpirationYear", 't'},
                       {"NameOnCard", "CreditCardInfo/NameOnCard", 't'},
                       {"CreditCardAddress", "CreditCardInfo/CreditCardAddress", 't'},
                       {"CreditCardPostalCode", "CreditCardInfo/CreditCardPostalCode", 't'},
                       {"PriceLevelId", "PriceLevelRef/ListID", 't'},
                       {"PriceLevelName", "PriceLevelRef/FullName", 't'},
                       {"ShipMethodId", "ShipMethodRef/ListID", 't'},
                       {"ShipMethodName", "ShipMethodRef/FullName", 't'},
                       {"Balance", "Balance", 'c'}})
{
}

void TibqCustomer::GetCustomer(const QString &listId)
{
    TakeResponse(*Request(QStringLiteral("<CustomerQueryRq>%1</CustomerQueryRq>").arg(Element(QStringLiteral("ListID"), listId))));
}

// Needs a name that is not blank, which is checked before anything is sent and fails with the code
// that status 3120 also gets. On success the aggregate is the record as QuickBooks stored it, so
// an Update can follow without reading it again.
void TibqCustomer::Add()
{
    if (Property(QStringLiteral("CustomerName")).trimmed().isEmpty())
        Fail(ibq::ErrMissingName, QStringLiteral("The customer has no name."));
    // These elements are set by QuickBooks itself and have no place in an add request, though they
    // are in the aggregate when it came from an earlier answer.
    const QString body = WriteElements(Ret(), {QStringLiteral("ListID"), QStringLiteral("EditSequence"),
                                               QStringLiteral("FullName"), QStringLiteral("Balance")});
    TakeResponse(*ChangeRequest(QStringLiteral("<CustomerAddRq><CustomerAdd>%1</CustomerAdd></CustomerAddRq>").arg(body)));
}

// Works on the record last read or added. QuickBooks compares the EditSequence with its own and
// refuses the change if the record has been altered since, so both values must come from the
// latest answer.
void TibqCustomer::Update()
{
    if (Property(QStringLiteral("CustomerName")).trimmed().isEmpty())
        Fail(ibq::ErrMissingName, QStringLiteral("The customer has no name."));
    // The id and the sequence are written by hand at the front and skipped in WriteElements, so
    // they appear once and first. The opening balance and its date are sent only when a customer
    // is added, which is why this list is longer than the one in Add.
    const QString body = Element(QStringLiteral("ListID"), Property(QStringLiteral("CustomerId"))) +
                         Element(QStringLiteral("EditSequence"), Property(QStringLiteral("EditSequence"))) +
                         WriteElements(Ret(), {QStringLiteral("ListID"), QStringLiteral("EditSequence"),
                                               QStringLiteral("FullName"), QStringLiteral("Balance"),
                                               QStringLiteral("OpenBalance"), QStringLiteral("OpenBalanceDate")});
    TakeResponse(*ChangeRequest(QStringLiteral("<CustomerModRq><CustomerMod>%1</CustomerMod></CustomerModRq>").arg(body)));
}

// ---- transactions ----

namespace {

// Shared by the transactions of every kind. Unlike the tables of the components, its order does
// not matter for sending: lines are cloned whole, with their elements as they stand.
const QList<TibqComponent::TField> &LineFields()
{
    static const QList<TibqComponent::TField> fields{{"ItemLineId", "TxnLineID", 't'},
                                                    {"ItemId", "ItemRef/ListID", 't'},
                                                    {"ItemName", "ItemRef/FullName", 't'},
                                                    {"ItemGroupId", "ItemGroupRef/ListID", 't'},
                                                    {"ItemGroupName", "ItemGroupRef/FullName", 't'},
                                                    {"ItemDescription", "Desc", 't'},
                                                    {"Quantity", "Quantity", 't'},
                                                    {"ItemRate", "Rate", 'c'},
                                                    {"ItemRatePercent", "RatePercent", 't'},
                                                    {"ItemPriceLevelId", "PriceLevelRef/ListID", 't'},
                                                    {"ItemPriceLevelName", "PriceLevelRef/FullName", 't'},
                                                    {"ItemClassId", "ClassRef/ListID", 't'},
                                                    {"ItemClassName", "ClassRef/FullName", 't'},
                                                    {"ItemAmount", "Amount", 'c'},
                                                    {"ItemTaxCodeId", "SalesTaxCodeRef/ListID", 't'},
                                                    {"ItemTaxCodeName", "SalesTaxCodeRef/FullName", 't'},
                                                    {"ItemMarkupRate", "MarkupRate", 't'},
                                                    {"ItemMarkupRatePercent", "MarkupRatePercent", 't'}};
    return fields;
}

// Null means the name is not in the table, and callers then use it as a path. The pointer stays
// valid, since the list is static and does not change.
const TibqComponent::TField *LineField(const QString &name)
{
    for (const auto &field : LineFields())
        if (name.compare(QLatin1StringView(field.Name), Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

} // namespace

// The kind is the prefix of all element names: "Invoice" gives InvoiceRet for the aggregate,
// InvoiceLineRet for its lines and InvoiceAddRq for a request. One table serves all kinds, since
// WriteElements passes over fields that have no element in the aggregate.
TibqTransaction::TibqTransaction(const QString &kind)
    : TibqComponent(kind + QStringLiteral("Ret"),
                    {{"TxnId", "TxnID", 't'},
                     {"EditSequence", "EditSequence", 't'},
                     {"CustomerId", "CustomerRef/ListID", 't'},
                     {"CustomerName", "CustomerRef/FullName", 't'},
                     {"ClassId", "ClassRef/ListID", 't'},
                     {"ClassName", "ClassRef/FullName", 't'},
                     {"TransactionDate", "TxnDate", 't'},
                     {"RefNumber", "RefNumber", 't'},
                     {"BillingAddress", "BillAddress", 'x'},
                     {"ShippingAddress", "ShipAddress", 'x'},
                     {"PONumber", "PONumber", 't'},
                     {"TermsId", "TermsRef/ListID", 't'},
                     {"TermsName", "TermsRef/FullName", 't'},
                     {"DueDate", "DueDate", 't'},
                     {"SalesRepId", "SalesRepRef/ListID", 't'},
                     {"SalesRepName", "SalesRepRef/FullName", 't'},
                     {"ShipDate", "ShipDate", 't'},
                     {"ShipMethodId", "ShipMethodRef/ListID", 't'},
                     {"ShipMethodName", "ShipMethodRef/FullName", 't'},
                     {"TaxItemId", "ItemSalesTaxRef/ListID", 't'},
                     {"TaxItemName", "ItemSalesTaxRef/FullName", 't'},
                     {"IsManuallyClosed", "IsManuallyClosed", 't'},
                     {"Memo", "Memo", 't'},
                     {"CustomerMessageId", "CustomerMsgRef/ListID", 't'},
                     {"CustomerMessageName", "CustomerMsgRef/FullName", 't'},
                     {"IsToBePrinted", "IsToBePrinted", 't'},
                     {"CustomerSalesTaxId", "CustomerSalesTaxCodeRef/ListID", 't'},
                     {"CustomerSalesTaxName", "CustomerSalesTaxCodeRef/FullName", 't'},
                     // An invoice added linked to its sales order (qbXML 6.0).
                     {"LinkToTxnID", "LinkToTxnID", 't'},
                     {"Subtotal", "Subtotal", 'c'},
                     {"SalesTaxTotal", "SalesTaxTotal", 'c'},
                     {"Amount", "TotalAmount", 'c'},
                     {"AppliedAmount", "AppliedAmount", 'c'},
                     {"BalanceRemaining", "BalanceRemaining", 'c'},
                     {"IsPaid", "IsPaid", 't'},
                     {"IsFullyInvoiced", "IsFullyInvoiced", 't'}}),
      m_kind(kind), m_lineName(kind + QStringLiteral("LineRet"))
{
}

// Every line operation walks the aggregate's children once at most: a save
// sets each field of each line, so anything more grows with the lines' cube.
bool TibqTransaction::IsLine(const TXmlNode &node) const
{
    // The exact comparison comes first because it is the cheap and usual case; the one that
    // ignores case runs only when it fails.
    return node.Name() == m_lineName || node.Name().compare(m_lineName, Qt::CaseInsensitive) == 0;
}

// The index counts lines only, not the other children. With the children TxnID, line, Memo, line,
// index 1 gives the fourth child: seen grows only at a line, because the && stops before it
// otherwise. An index out of range, negative ones included, gives null.
TXmlNode *TibqTransaction::Line(int index) const
{
    int seen = 0;
    for (int i = 0; i < Ret().ChildCount(); ++i)
        if (IsLine(*Ret().Child(i)) && seen++ == index)
            return Ret().Child(i);
    return nullptr;
}

int TibqTransaction::ItemCount() const
{
    int count = 0;
    for (int i = 0; i < Ret().ChildCount(); ++i)
        if (IsLine(*Ret().Child(i)))
            ++count;
    return count;
}

void TibqTransaction::SetItemCount(int count)
{
    int have = ItemCount();
    for (; have < count; ++have)
        Ret().AddChild(m_lineName);
    for (int i = Ret().ChildCount() - 1; i >= 0 && have > count; --i)
        if (IsLine(*Ret().Child(i))) {
            Ret().TakeChild(i);
            --have;
        }
}

// A missing line, a missing element and an empty one all read as an empty string. Reading does not
// add lines or elements.
QString TibqTransaction::ItemProperty(int index, const QString &name) const
{
    const TField *field = LineField(name);
    const TXmlNode *line = Line(index);
    const TXmlNode *node = line ? Find(*line, field ? QLatin1StringView(field->Path) : name, false) : nullptr;
    return node ? node->Text() : QString();
}

void TibqTransaction::SetItemProperty(int index, const QString &name, const QString &value)
{
    TXmlNode *line = Line(index);
    if (!line) {
        SetItemCount(index + 1);
        line = Line(index);
    }
    const TField *field = LineField(name);
    const QString path = field ? QLatin1StringView(field->Path) : name;
    if (value.isEmpty()) {
        // An empty value leaves the field out of the line, so QuickBooks works it out.
        TXmlNode *parent = path.contains(u'/') ? Find(*line, path.section(u'/', 0, -2), false) : line;
        if (parent)
            parent->RemoveChildren(path.section(u'/', -1));
        return;
    }
    Find(*line, path, true)->SetText(value);
}

qint64 TibqTransaction::ItemCents(int index, const QString &name) const
{
    return CentsFromQBAmount(ItemProperty(index, name));
}

// Stored as the same text a caller would pass to SetItemProperty, so a field can be written in
// cents and read as text or the other way round.
void TibqTransaction::SetItemCents(int index, const QString &name, qint64 cents)
{
    SetItemProperty(index, name, FormatQBAmount(cents));
}

// QuickBooks leaves lines and linked transactions out of an answer unless asked for them. The
// lines are needed for Update, which builds its request from those in the aggregate.
void TibqTransaction::Get(const QString &txnId)
{
    TakeResponse(*Request(QStringLiteral("<%1QueryRq>%2<IncludeLineItems>true</IncludeLineItems>"
                                         "<IncludeLinkedTxns>true</IncludeLinkedTxns></%1QueryRq>")
                              .arg(m_kind, Element(QStringLiteral("TxnID"), txnId))));
}

// Sends the head fields first and then the lines, which the field table does not list. The totals,
// the paid and invoiced states and the ids are skipped, since QuickBooks sets them.
void TibqTransaction::Add()
{
    QString body = WriteElements(Ret(), {QStringLiteral("TxnID"), QStringLiteral("EditSequence"),
                                         QStringLiteral("Subtotal"), QStringLiteral("SalesTaxTotal"),
                                         QStringLiteral("TotalAmount"), QStringLiteral("AppliedAmount"),
                                         QStringLiteral("BalanceRemaining"), QStringLiteral("IsPaid"),
                                         QStringLiteral("IsFullyInvoiced"), QStringLiteral("IsManuallyClosed")});
    for (int i = 0; i < Ret().ChildCount(); ++i) {
        if (!IsLine(*Ret().Child(i)))
            continue;
        // Works on a copy, so the aggregate keeps its lines and their ids if the request fails.
        // The id is dropped because a line of a new transaction has none yet, as when an aggregate
        // that was read before is added again.
        auto line = Ret().Child(i)->Clone();
        line->RemoveChildren(QStringLiteral("TxnLineID"));
        line->SetName(m_kind + QStringLiteral("LineAdd"));
        body += line->OuterXml();
    }
    TakeResponse(*ChangeRequest(QStringLiteral("<%1AddRq><%1Add>%2</%1Add></%1AddRq>").arg(m_kind, body)));
}

// Sends every line of the aggregate, not only the changed ones. It differs from Add in the head
// fields too: IsManuallyClosed can be changed here, while LinkToTxnID is sent only when a
// transaction is added.
void TibqTransaction::Update()
{
    QString body = Element(QStringLiteral("TxnID"), Property(QStringLiteral("TxnId"))) +
                   Element(QStringLiteral("EditSequence"), Property(QStringLiteral("EditSequence"))) +
                   WriteElements(Ret(), {QStringLiteral("TxnID"), QStringLiteral("EditSequence"),
                                         QStringLiteral("Subtotal"), QStringLiteral("SalesTaxTotal"),
                                         QStringLiteral("TotalAmount"), QStringLiteral("AppliedAmount"),
                                         QStringLiteral("BalanceRemaining"), QStringLiteral("IsPaid"),
                                         QStringLiteral("IsFullyInvoiced"), QStringLiteral("LinkToTxnID")});
    for (int i = 0; i < Ret().ChildCount(); ++i) {
        if (!IsLine(*Ret().Child(i)))
            continue;
        auto line = Ret().Child(i)->Clone();
        // Lines added since the last answer have no id. They are sent with -1, the value that
        // marks a new line in a qbXML modify request.
        if (line->ChildText(QStringLiteral("TxnLineID")).isEmpty())
            line->AddChild(QStringLiteral("TxnLineID"), QStringLiteral("-1"));
        line->SetName(m_kind + QStringLiteral("LineMod"));
        body += line->OuterXml();
    }
    TakeResponse(*ChangeRequest(QStringLiteral("<%1ModRq><%1Mod>%2</%1Mod></%1ModRq>").arg(m_kind, body)));
}

// ---- received payments ----

TibqReceivePayment::TibqReceivePayment()
    : TibqComponentOf(QStringLiteral("ReceivePaymentRet"), {{"TxnId", "TxnID", 't'},
                                                             {"CustomerId", "CustomerRef/ListID", 't'},
                                                             {"CustomerName", "CustomerRef/FullName", 't'},
                                                             {"TransactionDate", "TxnDate", 't'},
                                                             {"RefNumber", "RefNumber", 't'},
                                                             {"Amount", "TotalAmount", 'c'},
                                                             {"PaymentMethodId", "PaymentMethodRef/ListID", 't'},
                                                             {"PaymentMethodName", "PaymentMethodRef/FullName", 't'},
                                                             {"Memo", "Memo", 't'},
                                                             {"AppliedToTransactionDetails", "AppliedToTxnAdd", 'x'}})
{
}

// AppliedToTxnAdd is held back from the head fields because how it is written depends on ApplyTo.
// CreditCardTxnInfo goes in as it is, so it must be empty or complete XML.
void TibqReceivePayment::Add()
{
    QString body = WriteElements(Ret(), {QStringLiteral("TxnID"), QStringLiteral("AppliedToTxnAdd")});
    body += CreditCardTxnInfo;
    if (ApplyTo == atCustom) {
        // The configuration value holds whole AppliedToTxnAdd aggregates.
        if (const TXmlNode *details = Ret().FirstChild(QStringLiteral("AppliedToTxnAdd")))
            body += details->InnerXml();
    } else {
        // For the other values of ApplyTo QuickBooks is told not to spread the payment over open
        // invoices by itself.
        body += QStringLiteral("<IsAutoApply>false</IsAutoApply>");
    }
    TakeResponse(*ChangeRequest(QStringLiteral("<ReceivePaymentAddRq><ReceivePaymentAdd>%1</ReceivePaymentAdd>"
                                         "</ReceivePaymentAddRq>")
                              .arg(body)));
}

// ---- the object search ----

TibqObjSearch::TibqObjSearch() : TibqComponentOf(QStringLiteral("Ret"), {}) {}

TibqObjSearch::~TibqObjSearch() = default;

// Clears the filters and the results but leaves QueryType as it is. A TotalBalanceMin below 0
// means no minimum, so 0 would not do as the resting value.
void TibqObjSearch::Reset()
{
    NameStartsWith.clear();
    NameRangeStart.clear();
    NameRangeEnd.clear();
    EntityName.clear();
    RefNumber.clear();
    RefNumberContains.clear();
    TransactionDateStart.clear();
    TransactionDateEnd.clear();
    SpecialQueryType.clear();
    ActiveStatus = asAll;
    PaidStatus = psAll;
    TotalBalanceMin = -1;
    m_results.clear();
}

// Builds a query from QueryType and the filters that are set, and keeps the records of the answer
// in m_results. Transactions and lists take different filters; those of the other sort are
// ignored.
void TibqObjSearch::Search()
{
    // Cleared before anything can fail, so a failed search does not leave the results of the one
    // before.
    m_results.clear();
    QString request;
    bool transaction = false;
    // The name chosen here becomes the prefix of the request: "Invoice" gives InvoiceQueryRq.
    switch (QueryType) {
    case qtEmployees: request = QStringLiteral("Employee"); break;
    case qtEstimates: request = QStringLiteral("Estimate"); transaction = true; break;
    case qtInvoices: request = QStringLiteral("Invoice"); transaction = true; break;
    case qtCustomers: request = QStringLiteral("Customer"); break;
    case qtSalesOrders: request = QStringLiteral("SalesOrder"); transaction = true; break;
    case qtItems: request = QStringLiteral("Item"); break;
    case qtPriceLevels: request = QStringLiteral("PriceLevel"); break;
    case qtCustomerTypes: request = QStringLiteral("CustomerType"); break;
    case qtPaymentMethods: request = QStringLiteral("PaymentMethod"); break;
    case qtShipMethods: request = QStringLiteral("ShipMethod"); break;
    case qtSpecial:
        static const QStringList special{QStringLiteral("SalesRep"), QStringLiteral("StandardTerms"),
                                         QStringLiteral("DateDrivenTerms"), QStringLiteral("SalesTaxCode"),
                                         QStringLiteral("ItemSalesTax"), QStringLiteral("CustomerMsg"),
                                         QStringLiteral("Class")};
        // The name is matched in any case but taken from the table, because XML element names must
        // be spelled exactly.
        for (const QString &name : special)
            if (name.compare(SpecialQueryType, Qt::CaseInsensitive) == 0)
                request = name;
        if (request.isEmpty())
            Fail(ibq::ErrBadArgument, QStringLiteral("Unknown special query \"%1\".").arg(SpecialQueryType));
        break;
    default: Fail(ibq::ErrBadArgument, QStringLiteral("Unknown query type %1.").arg(QueryType));
    }
    QString filters;
    // Set when the search asks for a certain customer or number. An answer without matches is then
    // a failure, while a search by date or paid state simply ends with no results.
    bool byCustomerOrNumber = false;
    if (transaction) {
        // An exact number stands alone: dates, customer, partial number and paid state are not
        // sent with it.
        if (!RefNumber.isEmpty()) {
            filters = Element(QStringLiteral("RefNumber"), RefNumber);
            byCustomerOrNumber = true;
        } else {
            // Either end may be left out, which makes the range open on that side.
            if (!TransactionDateStart.isEmpty() || !TransactionDateEnd.isEmpty()) {
                filters += QStringLiteral("<TxnDateRangeFilter>");
                if (!TransactionDateStart.isEmpty())
                    filters += Element(QStringLiteral("FromTxnDate"), TransactionDateStart);
                if (!TransactionDateEnd.isEmpty())
                    filters += Element(QStringLiteral("ToTxnDate"), TransactionDateEnd);
                filters += QStringLiteral("</TxnDateRangeFilter>");
            }
            if (!EntityName.isEmpty()) {
                filters += QStringLiteral("<EntityFilter>") + Element(QStringLiteral("FullName"), EntityName) +
                           QStringLiteral("</EntityFilter>");
                byCustomerOrNumber = true;
            }
            if (!RefNumberContains.isEmpty()) {
                filters += QStringLiteral("<RefNumberFilter><MatchCriterion>Contains</MatchCriterion>") +
                           Element(QStringLiteral("RefNumber"), RefNumberContains) + QStringLiteral("</RefNumberFilter>");
                byCustomerOrNumber = true;
            }
            // Only invoice queries get this filter; for estimates and sales orders PaidStatus has
            // no effect.
            if (QueryType == qtInvoices && PaidStatus != psAll)
                filters += Element(QStringLiteral("PaidStatus"), PaidStatus == psPaidOnly ? QStringLiteral("PaidOnly")
                                                                                       : QStringLiteral("NotPaidOnly"));
        }
        filters += QStringLiteral("<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>");
    } else {
        // ActiveStatus is the index into this table, so its enumerators must keep the same order
        // as these names.
        static const char *statuses[] = {"All", "ActiveOnly", "InactiveOnly"};
        filters = Element(QStringLiteral("ActiveStatus"), QLatin1StringView(statuses[ActiveStatus]));
        // The start of the name takes precedence: when it is given, the range is not sent.
        if (!NameStartsWith.isEmpty())
            filters += QStringLiteral("<NameFilter><MatchCriterion>StartsWith</MatchCriterion>") +
                       Element(QStringLiteral("Name"), NameStartsWith) + QStringLiteral("</NameFilter>");
        else if (!NameRangeStart.isEmpty() || !NameRangeEnd.isEmpty())
            filters += QStringLiteral("<NameRangeFilter>") + Element(QStringLiteral("FromName"), NameRangeStart) +
                       Element(QStringLiteral("ToName"), NameRangeEnd) + QStringLiteral("</NameRangeFilter>");
    }
    const auto response =
        Request(QStringLiteral("<%1QueryRq>%2</%1QueryRq>").arg(request, filters), transaction && byCustomerOrNumber);
    // The results are kept as read: taken from the back, then put in order.
    for (int i = response->ChildCount() - 1; i >= 0; --i) {
        const TXmlNode *ret = response->Child(i);
        // The minimum is in cents and is applied here, not in the request: with 5000, a total of
        // 49.99 is dropped and 50.00 stays. If this drops every record, the search still succeeds,
        // with no results.
        if (TotalBalanceMin >= 0 && CentsFromQBAmount(ret->ChildText(QStringLiteral("TotalAmount"))) < TotalBalanceMin)
            continue;
        // Taking a child shifts only those behind it, which have been visited already, so the next
        // index is still right. The node moves into the list and outlives the response.
        m_results.push_back(response->TakeChild(i));
    }
    std::reverse(m_results.begin(), m_results.end());
}

// The text can be handed to SetQBResponseAggregate of the matching component, for example an
// InvoiceRet to an invoice, to read its fields by name.
QString TibqObjSearch::ResultAggregate(int index) const
{
    return Result(index).OuterXml();
}

} // namespace korv
