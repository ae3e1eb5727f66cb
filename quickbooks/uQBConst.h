#pragma once

#include <QString>
#include <QStringList>

namespace korv {

struct TQBItemType {
    const char *ElementName;
    const char *DisplayName;
};

// The twelve item return elements and their display names, in order.
const QList<TQBItemType> &QBItemTypes();

// Name lists of the requests; names with ":" stand for sub-elements and are
// not written.
extern const QStringList QBSalesTaxItemElements;
extern const QStringList QBServiceLikeItemElements;
extern const QStringList QBCustomerIncludeElements;      // 62
extern const QStringList QBItemIncludeElements;          // 24
extern const QStringList QBItemGroupIncludeElements;     // 7
extern const QStringList QBTransactionIncludeElements;   // 9
extern const QStringList QBReceivedPaymentIncludeElements; // 8
extern const QStringList QBSalesTransactionIncludeElements; // 9

QString ItemTypeDisplayName(const QString &elementName);  // "Unknown" when not listed
QString ItemTypeFromDisplayName(const QString &displayName); // "ItemInventoryRet" when not listed
bool IsCashPaymentMethod(const QString &name);
bool IsCheckPaymentMethod(const QString &name);

// The merchant service's addresses, settings of the program key whose
// defaults lie on the machine's content host ("ContentHost"): https, or
// plain http while that host is this computer (the test service).
// "QBMSSignInOrigin": the sign-in host, "QBMSSignUpURL": the public sign-up
// page (plain http), "QBMSGatewayURL": where charges go.
QString GetMerchantSignInOrigin();
QString GetMerchantSignUpUrl();
QString GetMerchantGatewayUrl();
// The connection and session sign-in pages, each ending in "appid=".
QString GetMerchantConfirmUrl();
QString GetMerchantSessionUrl();

} // namespace korv
