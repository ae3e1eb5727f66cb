#pragma once

// The customer form's work without its widgets: loading a customer fresh
// from QuickBooks into the values the form shows, and saving them back
// through the integrator's customer component (add or modify), with the
// form's own request for the preferred payment method, the customer cache
// brought up to date and the change told to every customer picker.

#include "ibqComponents.h"
#include "qelSettings.h"
#include "uCustomerAddress.h"

#include <QDate>
#include <QString>

namespace korv {

class TSchedulingData;

// Dispatcher codes: the object is the form's TibqCustomer holding
// QuickBooks' answer.
inline constexpr int CustomerAddedCode = 1026;
inline constexpr int CustomerChangedCode = 1027;

// -1 ask, 0 first-name-first, 1 last-name-first.
inline const TSettingKey<int> NameFormatSetting{u"NameFormat", -1};
// The ListID of the sales tax item new customers get.
inline const TSettingKey<QString> DefaultTaxItemSetting{u"DefaultTaxItem", QString()};

// "Jill A Jones": the parts joined by blanks, trimmed, double blanks made single.
QString CustomerNameFirstFirst(const QString &first, const QString &initial, const QString &last);
// "Jones, Jill A"; with no first name "Jones,".
QString CustomerNameLastFirst(const QString &first, const QString &initial, const QString &last);
// A year typed as 1 to 999 means 2001 to 2999.
int CardExpirationYear(int typed);
// The warning for QuickBooks' "name in use" (805): the name between the
// first pair of double quotes of its message, when one stands there.
QString CustomerExistsText(const QString &integratorMessage);

// One list reference of the form: sent only when its control was changed;
// an empty ListID then clears it.
struct TCustomerRefChoice {
    bool Modified = false;
    QString ListID;
    QString Name;
};

struct TCustomerFormValues {
    QString CustomerName, CompanyName, Salutation, FirstName, MiddleInitial, LastName;
    QString Contact, AltContact, Phone, AltPhone, Fax, Email;
    QString BillingMemo, ShippingMemo;
    // A new customer's opening balance and its date; an existing one's
    // balance, shown only.
    qint64 Balance = 0; // cents
    QDate AsOfDate;
    QString AccountNumber;
    qint64 CreditLimit = 0; // cents
    // The card number on file reaches the form only masked. A number the
    // user typed replaces it; untyped, none is sent and QuickBooks keeps its own.
    QString CardNumberMasked;
    bool CardNumberTyped = false;
    QString CardNumber;
    int ExpMonth = 0, ExpYear = 0;
    QString NameOnCard, CardAddress, CardPostalCode;
    // The ship method box is a list to look at: its choice is neither loaded nor saved.
    TCustomerRefChoice CustomerType, Terms, SalesRep, TaxCode, TaxItem, PriceLevel, PaymentMethod;
    QString ResaleNumber;
    // "Set as default tax item".
    bool DefaultTaxItem = false;
};

class TCustomerEditor {
public:
    explicit TCustomerEditor(TSchedulingData &data);
    // Drops the card data the component still holds.
    ~TCustomerEditor();
    TCustomerEditor(const TCustomerEditor &) = delete;
    TCustomerEditor &operator=(const TCustomerEditor &) = delete;

    // The component: after a save it holds QuickBooks' answer.
    TibqCustomer &QBCustomer() { return m_customer; }
    bool IsEditing() const { return !m_listId.isEmpty(); }
    const QString &ListID() const { return m_listId; }

    // Reads the customer by its ListID; the form shows what it gives.
    TCustomerFormValues Load(const QString &listId);
    // Adds or changes the customer. Address lines beyond what the company
    // file keeps give false and the message, nothing sent. Integrator errors
    // (EibqCustomer: 201 no name, 805 name in use, ...) pass on.
    bool Save(const TCustomerFormValues &values, QString &error);
    // Price levels need qbXML 4.1.
    bool SupportsPriceLevels();
    // The card number of the component forgotten (the form closes).
    void DropCardData();

private:
    void SendPaymentMethod(const QString &paymentMethodListId);
    void UpdateCache();

    TSchedulingData &m_data;
    TibqCustomer m_customer;
    QString m_listId;
    QString m_editSequence;
    TQBAddressFields m_billing, m_shipping;
    QString m_nameOnCard, m_cardAddress, m_cardPostalCode;
};

} // namespace korv
