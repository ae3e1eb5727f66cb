/*
 * Holds the fixed tables of QuickBooks names and works out the addresses of the merchant service.
 * The item table is searched in both directions, from element name to shown name and back. Each
 * merchant address comes from a setting or, without one, from the content host; the confirm and
 * session pages both build on the sign-in origin, while sign-up and gateway have settings of their
 * own.
 */
#include "uQBConst.h"

#include "MachineSettings.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"

#include <QHostAddress>
#include <QUrl>

namespace korv {

const QList<TQBItemType> &QBItemTypes()
{
    // Both lookups walk this table and take the first match, so each element name and each shown
    // name must occur once. The names are read as Latin-1, so other characters would come out
    // wrong.
    static const QList<TQBItemType> types{
        {"ItemServiceRet", "Service"},
        {"ItemNonInventoryRet", "Non-inventory Part"},
        {"ItemOtherChargeRet", "Other Charge"},
        {"ItemInventoryRet", "Inventory Part"},
        {"ItemInventoryAssemblyRet", "Inventory Assembly"},
        {"ItemFixedAssetRet", "Fixed Asset"},
        {"ItemSubtotalRet", "Subtotal"},
        {"ItemDiscountRet", "Discount"},
        {"ItemPaymentRet", "Payment"},
        {"ItemSalesTaxRet", "Sales Tax"},
        {"ItemSalesTaxGroupRet", "Sales Tax Group"},
        {"ItemGroupRet", "Item Group"},
    };
    return types;
}

// Unlike the item table, these lists are filled during program start, so static initialisers in
// other files must not count on them.
const QStringList QBSalesTaxItemElements{QStringLiteral("ItemSalesTaxRet")};
// Sales tax items stand in this list as well as in the one above, so a caller that uses both meets
// them twice.
const QStringList QBServiceLikeItemElements{QStringLiteral("ItemServiceRet"), QStringLiteral("ItemNonInventoryRet"),
                                            QStringLiteral("ItemOtherChargeRet"), QStringLiteral("ItemSalesTaxRet")};

// A colon steps into an aggregate: BillAddress:City is the City inside BillAddress, and the
// aggregate itself is listed too. The card number and its expiry are among the names, so a record
// read with this list can hold card data.
const QStringList QBCustomerIncludeElements{
    QStringLiteral("TimeCreated"), QStringLiteral("TimeModified"), QStringLiteral("IsActive"),
    QStringLiteral("ListID"), QStringLiteral("FullName"), QStringLiteral("Balance"), QStringLiteral("Name"),
    QStringLiteral("Phone"), QStringLiteral("AltPhone"), QStringLiteral("Contact"), QStringLiteral("Fax"),
    QStringLiteral("ParentRef"), QStringLiteral("ParentRef:ListID"), QStringLiteral("ParentRef:FullName"),
    QStringLiteral("BillAddress"), QStringLiteral("BillAddress:Addr1"), QStringLiteral("BillAddress:Addr2"),
    QStringLiteral("BillAddress:Addr3"), QStringLiteral("BillAddress:Addr4"), QStringLiteral("BillAddress:City"),
    QStringLiteral("BillAddress:State"), QStringLiteral("BillAddress:PostalCode"), QStringLiteral("BillAddress:Country"),
    QStringLiteral("CreditCardInfo"),
    QStringLiteral("CreditCardInfo:CreditCardNumber"), QStringLiteral("CreditCardInfo:ExpirationMonth"),
    QStringLiteral("CreditCardInfo:ExpirationYear"), QStringLiteral("CreditCardInfo:NameOnCard"),
    QStringLiteral("CreditCardInfo:CreditCardAddress"), QStringLiteral("CreditCardInfo:CreditCardPostalCode"),
    QStringLiteral("PreferredPaymentMethodRef"), QStringLiteral("PreferredPaymentMethodRef:ListID"),
    QStringLiteral("PreferredPaymentMethodRef:FullName"), QStringLiteral("TermsRef"), QStringLiteral("TermsRef:ListID"),
    QStringLiteral("TermsRef:FullName"), QStringLiteral("SalesRepRef"), QStringLiteral("SalesRepRef:ListID"),
    QStringLiteral("SalesRepRef:FullName"), QStringLiteral("SalesTaxCodeRef"), QStringLiteral("ItemSalesTaxRef"),
    QStringLiteral("ItemSalesTaxRef:ListID"), QStringLiteral("ItemSalesTaxRef:FullName"), QStringLiteral("Email"),
    // The rest of what the customer picker can show.
    QStringLiteral("CompanyName"), QStringLiteral("AltContact"), QStringLiteral("CustomerTypeRef"),
    QStringLiteral("CustomerTypeRef:ListID"), QStringLiteral("CustomerTypeRef:FullName"), QStringLiteral("ShipAddress"),
    QStringLiteral("ShipAddress:Addr1"), QStringLiteral("ShipAddress:Addr2"), QStringLiteral("ShipAddress:Addr3"),
    QStringLiteral("ShipAddress:Addr4"), QStringLiteral("ShipAddress:City"), QStringLiteral("ShipAddress:State"),
    QStringLiteral("ShipAddress:PostalCode"), QStringLiteral("ShipAddress:Country"), QStringLiteral("AccountNumber"),
    QStringLiteral("ResaleNumber"), QStringLiteral("CreditLimit"), QStringLiteral("Notes")};

// Spans several item types, and no item has all of these. An inventory part carries SalesPrice
// directly, while a service item keeps its price inside SalesOrPurchase or SalesAndPurchase.
const QStringList QBItemIncludeElements{
    QStringLiteral("ListID"), QStringLiteral("Name"), QStringLiteral("FullName"), QStringLiteral("ParentRef"),
    QStringLiteral("SalesTaxCodeRef"), QStringLiteral("SalesDesc"), QStringLiteral("SalesPrice"),
    QStringLiteral("QuantityOnHand"), QStringLiteral("QuantityOnOrder"), QStringLiteral("QuantityOnSalesOrder"),
    QStringLiteral("TimeCreated"), QStringLiteral("TimeModified"), QStringLiteral("IsActive"),
    QStringLiteral("ReorderPoint"), QStringLiteral("PurchaseDesc"), QStringLiteral("PurchaseCost"),
    QStringLiteral("DataExtRet"), QStringLiteral("SalesOrPurchase"), QStringLiteral("SalesAndPurchase"),
    QStringLiteral("ItemDesc"), QStringLiteral("PricePercent"), QStringLiteral("TaxRate"),
    QStringLiteral("DiscountRate"), QStringLiteral("DiscountRatePercent"), QStringLiteral("ItemSalesTaxRef")};

// There is no FullName or ParentRef here because item groups do not nest under a parent; the
// members come in ItemGroupLine.
const QStringList QBItemGroupIncludeElements{QStringLiteral("ListID"), QStringLiteral("TimeCreated"),
                                             QStringLiteral("TimeModified"), QStringLiteral("Name"),
                                             QStringLiteral("IsActive"), QStringLiteral("ItemDesc"),
                                             QStringLiteral("ItemGroupLine")};

// These names fit transactions of different kinds, so TxnType tells them apart and EntityRef can
// be a customer as well as another party.
const QStringList QBTransactionIncludeElements{QStringLiteral("TxnID"), QStringLiteral("TxnType"),
                                               QStringLiteral("TxnDate"), QStringLiteral("EntityRef"),
                                               QStringLiteral("EntityRef:ListID"), QStringLiteral("EntityRef:FullName"),
                                               QStringLiteral("RefNumber"), QStringLiteral("Amount"),
                                               QStringLiteral("Memo")};

// CreditCardTxnInfo ties a payment to its card charge, and AppliedToTxnRet names the transactions
// it pays.
const QStringList QBReceivedPaymentIncludeElements{QStringLiteral("TxnID"), QStringLiteral("CustomerRef"),
                                                   QStringLiteral("TxnDate"), QStringLiteral("RefNumber"),
                                                   QStringLiteral("TotalAmount"), QStringLiteral("PaymentMethodRef"),
                                                   QStringLiteral("CreditCardTxnInfo"), QStringLiteral("AppliedToTxnRet")};

const QStringList QBSalesTransactionIncludeElements{
    QStringLiteral("TxnID"), QStringLiteral("TxnDate"), QStringLiteral("CustomerRef"),
    QStringLiteral("CustomerRef:ListID"), QStringLiteral("CustomerRef:FullName"), QStringLiteral("RefNumber"),
    QStringLiteral("Subtotal"), QStringLiteral("SalesTaxTotal"), QStringLiteral("BalanceRemaining")};

// Letter case does not matter: "itemserviceret" also gives "Service".
QString ItemTypeDisplayName(const QString &elementName)
{
    for (const TQBItemType &type : QBItemTypes())
        if (elementName.compare(QLatin1StringView(type.ElementName), Qt::CaseInsensitive) == 0)
            return QLatin1StringView(type.DisplayName);
    return QStringLiteral("Unknown");
}

QString ItemTypeFromDisplayName(const QString &displayName)
{
    for (const TQBItemType &type : QBItemTypes())
        if (displayName.compare(QLatin1StringView(type.DisplayName), Qt::CaseInsensitive) == 0)
            return QLatin1StringView(type.ElementName);
    // Text that is not in the table counts as an inventory part. The two lookups therefore do not
    // undo each other for unlisted elements: those show as "Unknown", and "Unknown" comes back as
    // ItemInventoryRet.
    return QStringLiteral("ItemInventoryRet");
}

bool IsCashPaymentMethod(const QString &name)
{
    // The whole name must match: "CASH" does, "Petty cash" and a name with blanks around it do
    // not.
    return name.compare(QStringLiteral("cash"), Qt::CaseInsensitive) == 0;
}

bool IsCheckPaymentMethod(const QString &name)
{
    // Compared in the same way, so "Cheque" or "E-Check" is not taken as a check.
    return name.compare(QStringLiteral("check"), Qt::CaseInsensitive) == 0;
}

namespace {

QString ContentHostOrigin(const QString &scheme)
{
    // An empty scheme lets the host decide; a given one is used as it is.
    try {
        const QString host = GetContentHost();
        QString chosen = scheme;
        if (chosen.isEmpty()) {
            const QString name = QUrl(QStringLiteral("http://") + host).host();
            const bool local = name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
                               QHostAddress(name).isLoopback();
            chosen = local ? QStringLiteral("http") : QStringLiteral("https");
        }
        return chosen + QStringLiteral("://") + host;
    } catch (const EMachineSettingMissing &) {
        // Without a content host there is no merchant service to reach.
        return QString();
    }
}

QString MerchantSetting(const QString &name, const QString &fallback)
{
    // The settings hang on the application context; before there is one, the fallback is the
    // answer.
    TkxApplicationContext *context = ApplicationContext();
    return context ? context->GetSettings()->GetString(name, fallback) : fallback;
}

} // namespace

QString GetMerchantSignInOrigin()
{
    // The fallback is worked out before the setting is read. That is why a missing content host
    // must give an empty text and not an exception, which would keep a configured origin from
    // being used.
    return MerchantSetting(QStringLiteral("QBMSSignInOrigin"), ContentHostOrigin(QString()));
}

QString GetMerchantSignUpUrl()
{
    // The scheme is fixed to http here, whatever the content host is.
    return MerchantSetting(QStringLiteral("QBMSSignUpURL"),
                           ContentHostOrigin(QStringLiteral("http")) + QStringLiteral("/services/merchant_service/"));
}

QString GetMerchantGatewayUrl()
{
    // With neither a setting nor a content host this is the bare path and not an empty text, so
    // testing for empty does not show that the gateway is unknown.
    return MerchantSetting(QStringLiteral("QBMSGatewayURL"),
                           ContentHostOrigin(QString()) + QStringLiteral("/j/AppGateway"));
}

QString GetMerchantConfirmUrl()
{
    // Ends in "appid=", and the caller must add the application's id. The path begins with a
    // slash, so a configured origin should not end in one.
    return GetMerchantSignInOrigin() + QStringLiteral("/j/qbn/sdkapp/confirm?serviceid=1002&appid=");
}

QString GetMerchantSessionUrl()
{
    // Follows the same sign-in origin as the confirm page, so one setting moves both; here too the
    // id is added by the caller.
    return GetMerchantSignInOrigin() + QStringLiteral("/j/qbn/sdkapp/sessionauth2?serviceid=1002&appid=");
}

} // namespace korv
