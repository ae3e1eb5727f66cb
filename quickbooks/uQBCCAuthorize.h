#pragma once

#include "uQBMoney.h"

#include <QString>

#include <memory>

namespace korv {

class TibqQBMSAuthorize;

// A card charge as the caller fills it. The security code is text, so a
// leading zero survives ("012" goes out as "012"); it is never stored or
// logged.
class TQBCCCharge {
public:
    QString SecurityCode;
    int ExpirationMonth = 0;
    int ExpirationYear = 0; // a year below 1000 is taken as 2000 + year
    QString CardNumber;
    QString NameOnCard;
    QString PostalCode;
    QString StreetAddress;
    Currency Amount = 0;

    void SetSecurityCode(const QString &value) { SecurityCode = value; }
    void SetExpirationMonth(int value) { ExpirationMonth = value; }
    void SetExpirationYear(int value) { ExpirationYear = value < 1000 ? value + 2000 : value; }
    void SetCardNumber(const QString &value) { CardNumber = value; }
    void SetNameOnCard(const QString &value) { NameOnCard = value; }
    void SetPostalCode(const QString &value) { PostalCode = value; }
    void SetStreetAddress(const QString &value) { StreetAddress = value; }
    void SetAmount(Currency value) { Amount = value; }
};

// The merchant service's answer to the last successful charge.
class TQBCCResponse {
public:
    QString AuthCode;
    QString AuthStamp;
    QString AuthTime;
    QString AVSStreet;
    QString AVSZip;
    QString BatchId;
    QString CardTxnInfo; // the CreditCardTxnInfo a received payment takes
    int Code = 0;
    QString CSCMatch;
    QString GroupingCode;
    QString MerchantAccount;
    QString Message;
    QString PaymentStatus;
    QString TransactionId;
};

// Names of the two stored tickets below the authorizer's key.
inline constexpr char16_t QBMSConnectionTicketValue[] = u"QBMSConnectionTicket";
inline constexpr char16_t QBMSSessionTicketValue[] = u"QBMSSessionTicket";

// A stored ticket below HKEY_CURRENT_USER, decrypted. A value stored in
// clear by an earlier version is used as it is and stored encrypted at
// once. A key that cannot be opened reads as no ticket.
QString ReadMerchantTicket(const QString &registryKey, const QString &valueName);
// Stores a ticket encrypted (empty: stored empty), creating the key; does
// nothing when the key path is empty or cannot be created. True when stored.
bool SaveMerchantTicket(const QString &registryKey, const QString &valueName, const QString &ticket);

// How the authorizer asks the user for a ticket: the setup dialog (a
// connection ticket) and the sign-in dialog (a session ticket), each saving
// what the user pastes under the key. The widgets answer it; without an
// answer no dialog is shown.
class IQBMerchantTicketPrompt {
public:
    virtual ~IQBMerchantTicketPrompt() = default;
    virtual void ShowConnectionSetup(const QString &registryKey) = 0;
    virtual void ShowSessionLogin(const QString &registryKey) = 0;
};
// Returns the prompt it replaces.
IQBMerchantTicketPrompt *SetQBMerchantTicketPrompt(IQBMerchantTicketPrompt *prompt);
IQBMerchantTicketPrompt *QBMerchantTicketPrompt();

// Charges cards through the merchant service with the tickets stored under
// RegistryKey (HKEY_CURRENT_USER; empty: none stored), asking the user for
// them when the service wants them.
class TQBCCAuthorize {
public:
    TQBCCAuthorize();
    virtual ~TQBCCAuthorize();
    TQBCCAuthorize(const TQBCCAuthorize &) = delete;
    TQBCCAuthorize &operator=(const TQBCCAuthorize &) = delete;

    QString ApplicationLogin;
    QString ApplicationId;
    QString RegistryKey;
    std::unique_ptr<TQBCCResponse> Response;
    // After a failed charge: the merchant's answer that could not be read,
    // else empty (no answer, or a refusal).
    QString UnreadableAnswer;

    void SetApplicationId(const QString &value) { ApplicationId = value; }
    void SetApplicationLogin(const QString &value) { ApplicationLogin = value; }
    void SetRegistryKey(const QString &value) { RegistryKey = value; }

    // Charges the card and returns Response, refilled. A refused session
    // (651) is forgotten and a required one (653) asked for, each once;
    // every other failure passes on and leaves Response as it was.
    TQBCCResponse *ChargeCard(const TQBCCCharge &charge);
    // The stored connection ticket; when none is stored, the setup dialog
    // first.
    QString GetConnectionTicket();
    QString GetSessionTicket();
    void SaveSessionTicket(const QString &ticket);
    void ShowSessionLogin();

    void PrepareComponent(TibqQBMSAuthorize &component);
    static void FillCharge(TibqQBMSAuthorize &component, const TQBCCCharge &charge);
    void ReadResponse(const TibqQBMSAuthorize &component);
};

} // namespace korv
