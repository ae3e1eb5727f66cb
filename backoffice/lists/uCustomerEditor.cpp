/*
 * Moves one customer between QuickBooks and the plain values a form shows. Load reads the customer
 * into m_customer and remembers its ListID, EditSequence, addresses and card texts, which steer a
 * later Save. Save checks the addresses, builds a bare request in m_customer, sends it as a change
 * or an addition, then tells the dispatcher and the customer cache. Without a Load before it, Save
 * adds a new customer. A changed payment method of an existing customer goes out in a second
 * request, which needs the EditSequence the first one brought back.
 */
#include "uCustomerEditor.h"

#include "XmlTree.h"
#include "dmScheduling.h"
#include "kxApplicationContext.h"
#include "kxMessageDispatcher.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"
#include "uQBMoney.h"

namespace korv {
namespace {

// One pass over double blanks is enough for a missing initial: "Jill" and "Jones" join with two
// blanks between them and come out as "Jill Jones". Blanks left by a missing first or last part go
// with the trim.
QString JoinNameParts(const QString &text)
{
    return text.trimmed().replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString Ref(const char *element, const QString &listId)
{
    return QStringLiteral("<%1><ListID>%2</ListID></%1>").arg(QLatin1StringView(element), XmlEscape(listId));
}

} // namespace

QString CustomerNameFirstFirst(const QString &first, const QString &initial, const QString &last)
{
    return JoinNameParts(first + u' ' + initial + u' ' + last);
}

QString CustomerNameLastFirst(const QString &first, const QString &initial, const QString &last)
{
    return JoinNameParts(last + QStringLiteral(", ") + first + u' ' + initial);
}

// 27 becomes 2027, while 2027 itself and anything else from 1000 up pass unchanged, as do 0 and
// negative numbers.
int CardExpirationYear(int typed)
{
    return typed >= 1 && typed <= 999 ? typed + 2000 : typed;
}

QString CustomerExistsText(const QString &integratorMessage)
{
    const qsizetype open = integratorMessage.indexOf(u'"');
    const qsizetype close = open < 0 ? -1 : integratorMessage.indexOf(u'"', open + 1);
    // In a message that starts with: The name "Jones" is in use, the quotes stand at 9 and 15, so
    // five characters from 10 are taken. An empty pair, a single quote or none fails the first
    // test; a closing quote that ends the message fails the second. Both lead to the general
    // wording.
    if (close > open + 1 && close + 1 < integratorMessage.size())
        return QStringLiteral("The customer \"%1\" already exists in QuickBooks.")
            .arg(integratorMessage.mid(open + 1, close - open - 1));
    return QStringLiteral("The specified customer already exists in QuickBooks.");
}

TCustomerEditor::TCustomerEditor(TSchedulingData &data) : m_data(data) {}

TCustomerEditor::~TCustomerEditor()
{
    DropCardData();
}

void TCustomerEditor::DropCardData()
{
    if (!m_customer.Property(QStringLiteral("CreditCardNumber")).isEmpty())
        m_customer.SetProperty(QStringLiteral("CreditCardNumber"), QString());
}

bool TCustomerEditor::SupportsPriceLevels()
{
    return m_data.GetQBConnection()->SupportsVersion41();
}

TCustomerFormValues TCustomerEditor::Load(const QString &listId)
{
    TQBConnection &connection = *m_data.GetQBConnection();
    m_customer.QBConnectionString = connection.ConnectionString();
    if (connection.SupportsVersion30())
        m_customer.QBXMLVersion = QStringLiteral("3.0");
    m_customer.GetCustomer(listId);
    // The id comes from the answer, not from the argument, and once it is filled IsEditing is
    // true. The EditSequence has to go with the next change, because QuickBooks refuses a
    // modification that carries an outdated one.
    m_listId = m_customer.Property(QStringLiteral("CustomerId"));
    m_editSequence = m_customer.Property(QStringLiteral("EditSequence"));

    const auto text = [this](const char *name) { return m_customer.Property(QLatin1StringView(name)); };
    const auto ref = [&text](const char *id, const char *name) {
        TCustomerRefChoice choice;
        choice.ListID = text(id);
        choice.Name = text(name);
        return choice;
    };
    TCustomerFormValues values;
    values.CustomerName = text("CustomerName");
    values.CompanyName = text("CompanyName");
    values.Salutation = m_customer.Config(QStringLiteral("Salutation"));
    values.FirstName = m_customer.Config(QStringLiteral("FirstName"));
    values.MiddleInitial = m_customer.Config(QStringLiteral("MiddleInitial"));
    values.LastName = m_customer.Config(QStringLiteral("LastName"));
    values.Contact = text("ContactName");
    values.AltContact = text("AltContactName");
    values.Phone = FormatPhoneNumber(text("Phone"));
    values.AltPhone = FormatPhoneNumber(text("AltPhone"));
    values.Fax = FormatPhoneNumber(text("Fax"));
    values.Email = text("Email");
    m_billing = AddressFromXml(text("BillingAddress"));
    m_shipping = AddressFromXml(text("ShippingAddress"));
    values.BillingMemo = AddressToMemo(m_billing);
    values.ShippingMemo = AddressToMemo(m_shipping);
    values.Balance = m_customer.Cents(QStringLiteral("Balance"));
    values.AsOfDate = QDate::currentDate();
    values.AccountNumber = text("AccountNumber");
    values.CreditLimit = m_customer.Cents(QStringLiteral("CreditLimit"));
    values.CardNumberMasked = MaskAllButLastFour(text("CreditCardNumber"));
    values.ExpMonth = text("CreditCardExpMonth").trimmed().toInt();
    values.ExpYear = text("CreditCardExpYear").trimmed().toInt();
    // Each card text goes to the form and to a member, because Save needs the loaded text to tell
    // a box the user cleared from one that was empty all along.
    values.NameOnCard = m_nameOnCard = text("NameOnCard");
    values.CardAddress = m_cardAddress = text("CreditCardAddress");
    values.CardPostalCode = m_cardPostalCode = text("CreditCardPostalCode");
    values.CustomerType = ref("CustomerTypeId", "CustomerTypeName");
    values.PriceLevel.ListID = m_customer.Config(QStringLiteral("PriceLevelId"));
    values.PriceLevel.Name = m_customer.Config(QStringLiteral("PriceLevelName"));
    values.Terms = ref("TermsId", "TermsName");
    values.SalesRep = ref("SalesRepId", "SalesRepName");
    values.TaxCode = ref("TaxCodeId", "TaxCodeName");
    values.TaxItem = ref("TaxItemId", "TaxItemName");
    values.PaymentMethod = ref("PreferredPaymentMethodId", "PreferredPaymentMethodName");
    values.ResaleNumber = text("ResaleNumber");
    const QString defaultTaxItem = DefaultTaxItemSetting.Get(*m_data.GetSettings());
    // Both ids must be filled, or a customer without a tax item would seem to have the default
    // when no default is stored.
    values.DefaultTaxItem = !defaultTaxItem.isEmpty() && !values.TaxItem.ListID.isEmpty() &&
                            values.TaxItem.ListID.compare(defaultTaxItem, Qt::CaseInsensitive) == 0;
    return values;
}

bool TCustomerEditor::Save(const TCustomerFormValues &values, QString &error)
{
    TQBConnection &connection = *m_data.GetQBConnection();
    const int lineLimit = AddressLineLimit(connection.SupportsVersion60());
    TQBAddressFields billing, shipping;
    // Both memos are checked before m_customer is touched, so a refusal leaves the component as it
    // was. The parsed addresses wait in locals until QuickBooks has accepted the save.
    if (!AddressFromMemo(values.BillingMemo, m_billing, lineLimit, billing, error) ||
        !AddressFromMemo(values.ShippingMemo, m_shipping, lineLimit, shipping, error))
        return false;

    // The request names only what the form sets: an existing customer starts
    // from its id and EditSequence, so untouched references are not sent.
    if (IsEditing())
        m_customer.SetQBResponseAggregate(QStringLiteral("<CustomerRet><ListID>%1</ListID><EditSequence>%2</EditSequence>"
                                                         "</CustomerRet>")
                                              .arg(XmlEscape(m_listId), XmlEscape(m_editSequence)));
    else
        m_customer.SetQBResponseAggregate(QString());
    m_customer.QBConnectionString = connection.ConnectionString();

    const auto set = [this](const char *name, const QString &value) {
        m_customer.SetProperty(QLatin1StringView(name), value);
    };
    set("CustomerName", values.CustomerName);
    set("CompanyName", values.CompanyName);
    m_customer.Config(QStringLiteral("Salutation=") + values.Salutation);
    m_customer.Config(QStringLiteral("FirstName=") + values.FirstName);
    m_customer.Config(QStringLiteral("MiddleInitial=") + values.MiddleInitial);
    m_customer.Config(QStringLiteral("LastName=") + values.LastName);
    set("ContactName", values.Contact);
    set("AltContactName", values.AltContact);
    set("Phone", FormatPhoneNumber(values.Phone));
    set("AltPhone", FormatPhoneNumber(values.AltPhone));
    set("Fax", FormatPhoneNumber(values.Fax));
    set("Email", values.Email);
    set("BillingAddress", AddressToXml(billing));
    set("ShippingAddress", AddressToXml(shipping));
    // QuickBooks takes an opening balance only with a new customer.
    if (!IsEditing()) {
        m_customer.Config(QStringLiteral("OpeningBalance=") + FormatQBAmount(values.Balance));
        // An invalid date would format as an empty text, so no date is given then.
        if (values.AsOfDate.isValid())
            m_customer.Config(QStringLiteral("OpeningBalanceDate=") + values.AsOfDate.toString(Qt::ISODate));
    }
    set("AccountNumber", values.AccountNumber);
    m_customer.SetCents(QStringLiteral("CreditLimit"), values.CreditLimit);
    if (values.CardNumberTyped)
        set("CreditCardNumber", values.CardNumber);
    if (values.ExpMonth > 0)
        set("CreditCardExpMonth", QString::number(values.ExpMonth));
    if (values.ExpYear > 0)
        set("CreditCardExpYear", QString::number(CardExpirationYear(values.ExpYear)));
    // A blank card text is set only when there is something to clear. With "J Jones" loaded and
    // the box emptied, an empty text is set; with nothing loaded and nothing typed, the property
    // is not touched.
    const auto setCard = [&set](const char *name, const QString &value, const QString &loaded) {
        if (!value.isEmpty() || !loaded.isEmpty())
            set(name, value);
    };
    setCard("NameOnCard", values.NameOnCard, m_nameOnCard);
    setCard("CreditCardAddress", values.CardAddress, m_cardAddress);
    setCard("CreditCardPostalCode", values.CardPostalCode, m_cardPostalCode);

    const auto setRef = [&set](const char *name, const TCustomerRefChoice &choice) {
        if (choice.Modified)
            set(name, choice.ListID);
    };
    setRef("CustomerTypeId", values.CustomerType);
    setRef("TermsId", values.Terms);
    setRef("SalesRepId", values.SalesRep);
    // A new customer takes the payment method inside the add request, placed behind the credit
    // limit because qbXML demands a fixed order of elements. An existing one gets it from
    // SendPaymentMethod after the update. Below qbXML 3.0 it is not sent.
    const bool version30 = connection.SupportsVersion30();
    if (!IsEditing() && version30 && values.PaymentMethod.Modified)
        m_customer.Config(QStringLiteral("AppendAfter:CreditLimit=") +
                          Ref("PreferredPaymentMethodRef", values.PaymentMethod.ListID));
    setRef("TaxCodeId", values.TaxCode);
    setRef("TaxItemId", values.TaxItem);
    // The stored default is replaced only when a tax item was newly chosen with the box ticked;
    // removing the tick alone leaves the setting as it is.
    if (values.TaxItem.Modified && values.DefaultTaxItem && !values.TaxItem.ListID.isEmpty())
        DefaultTaxItemSetting.Set(*m_data.GetSettings(), values.TaxItem.ListID);
    set("ResaleNumber", values.ResaleNumber);
    // Without qbXML 4.1 the company file has no price levels.
    if (values.PriceLevel.Modified && connection.SupportsVersion41())
        m_customer.Config(QStringLiteral("PriceLevelId=") + values.PriceLevel.ListID);

    // Addr5 came with qbXML 6.0.
    if (!billing.Addr[4].isEmpty() || !shipping.Addr[4].isEmpty())
        m_customer.QBXMLVersion = QStringLiteral("6.0");
    else if (connection.SupportsVersion41())
        m_customer.QBXMLVersion = QStringLiteral("4.1");
    else if (version30)
        m_customer.QBXMLVersion = QStringLiteral("3.0");

    TkxMessageDispatcher *dispatcher = ApplicationContext() ? ApplicationContext()->GetMessageDispatcher() : nullptr;
    if (IsEditing()) {
        // An error thrown here skips the notice, the cache and the remembered values below, so the
        // same editor can save again after a correction.
        m_customer.Update();
        if (version30 && values.PaymentMethod.Modified)
            SendPaymentMethod(values.PaymentMethod.ListID);
        // Read only after both requests, since QuickBooks gives a customer a new EditSequence with
        // each accepted change and the next Save must send the latest.
        m_editSequence = m_customer.Property(QStringLiteral("EditSequence"));
        // The notice goes out before the cache is reloaded, so a receiver finds the new data in
        // the component it is handed, not yet in the cache.
        if (dispatcher)
            dispatcher->Dispatch(CustomerChangedCode, &m_customer, nullptr);
        if (TQBCustomer *cached = m_data.GetCustomerCache()->FindByListID(m_listId))
            cached->LoadFromXML(m_customer.QBResponseAggregate());
    } else {
        m_customer.Add();
        if (dispatcher)
            dispatcher->Dispatch(CustomerAddedCode, &m_customer, nullptr);
        // A customer with a parent is filed by the parent's name: for ParentName "Jones" the cache
        // for "Jones" is looked up. Without a parent its own name decides. When no cache is found
        // for the name, nothing is added.
        const QString parent = m_customer.Property(QStringLiteral("ParentName"));
        if (TQBCustomerCache *bucket = m_data.GetCustomerCache()->FindCacheForName(
                parent.isEmpty() ? m_customer.Property(QStringLiteral("CustomerName")) : parent))
            bucket->Customers->AddNew()->LoadFromXML(m_customer.QBResponseAggregate());
    }
    m_billing = billing;
    m_shipping = shipping;
    // Taken from the component rather than from the form, so that setCard compares the next save
    // with what the component holds after this one.
    m_nameOnCard = m_customer.Property(QStringLiteral("NameOnCard"));
    m_cardAddress = m_customer.Property(QStringLiteral("CreditCardAddress"));
    m_cardPostalCode = m_customer.Property(QStringLiteral("CreditCardPostalCode"));
    return true;
}

// Sends a change that names just the id, the EditSequence and the payment method. Update has to
// come first: its answer holds the current EditSequence, which is read from m_customer because
// m_editSequence still has the old one.
void TCustomerEditor::SendPaymentMethod(const QString &paymentMethodListId)
{
    TibqQBObject request;
    request.QBConnectionString = m_customer.QBConnectionString;
    request.QBXMLVersion = QStringLiteral("3.0");
    const QString text =
        QStringLiteral("<?xml version=\"1.0\"?><?qbxml version=\"3.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                       "<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>")
            .arg(XmlEscape(m_listId), XmlEscape(m_customer.Property(QStringLiteral("EditSequence")))) +
        Ref("PreferredPaymentMethodRef", paymentMethodListId) +
        QStringLiteral("</CustomerMod></CustomerModRq></QBXMLMsgsRq></QBXML>");
    const QString answer = request.ProcessQBXMLRequest(text);
    // A refused change is reported, and the accepted one's answer is the
    // customer as it now stands.
    std::unique_ptr<TXmlNode> document;
    // A parser failure is turned into the component's own exception type, so callers meet one kind
    // of error for both requests.
    try {
        document = ParseXmlTree(answer);
    } catch (const Exception &) {
        throw EibqCustomer(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave an answer that cannot be read."));
    }
    const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    const TXmlNode *response = messages ? messages->FirstChild(QStringLiteral("CustomerModRs")) : nullptr;
    if (!response)
        throw EibqCustomer(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave no answer to the request."));
    const int status = response->Attribute(QStringLiteral("statusCode")).toInt();
    if (status != 0)
        throw EibqCustomer(status, response->Attribute(QStringLiteral("statusMessage")));
    // Save reads the EditSequence and reloads the cache from this aggregate; without the
    // replacement both would show the customer as it was before this request.
    if (const TXmlNode *ret = response->FirstChild(QStringLiteral("CustomerRet")))
        m_customer.SetQBResponseAggregate(ret->OuterXml());
}

} // namespace korv
