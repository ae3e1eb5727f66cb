#pragma once

#include "ibqErrors.h"

#include <QString>

namespace korv {

class EibqQBMSAuthorize : public EIBizQB {
public:
    using EIBizQB::EIBizQB;
};

namespace ibq {
inline constexpr int ErrSessionRefused = 651;  // the session ticket is expired or unknown
inline constexpr int ErrSessionRequired = 653; // the account needs a session sign-in
} // namespace ibq

// The merchant service's card component: one card charge, POSTed as
// qbmsXML to the merchant gateway (docs/merchant.md). Card data goes only
// over https or to this computer; a refusal of the service raises
// EibqQBMSAuthorize with its status code. Neither card data nor tickets
// enter a message.
class TibqQBMSAuthorize {
public:
    // Where the qbmsXML goes.
    QString GatewayURL;

    QString ApplicationId;
    QString ApplicationLogin;
    QString ConnectionTicket;
    QString SessionTicket;
    QString NameOnCard;
    QString CardNumber;
    QString CardExpMonth;
    QString CardExpYear;
    QString CardSecurityCode;
    QString TransactionAmount;
    QString StreetAddress;
    QString PostalCode;

    // Charges the card; on success the Response* values hold the answer.
    void AuthorizeAndCapture();

    QString ResponseAuthCode() const { return m_authCode; }
    QString ResponseAuthStamp() const { return m_authStamp; }
    QString ResponseAuthTime() const { return m_authTime; }
    QString ResponseAVSStreet() const { return m_avsStreet; }
    QString ResponseAVSZip() const { return m_avsZip; }
    QString ResponseBatchId() const { return m_batchId; }
    QString ResponseCode() const { return m_code; }
    QString ResponseCSCMatch() const { return m_cscMatch; }
    QString ResponseGroupingCode() const { return m_groupingCode; }
    QString ResponseMerchantAccount() const { return m_merchantAccount; }
    QString ResponseMessage() const { return m_message; }
    QString ResponsePaymentStatus() const { return m_paymentStatus; }
    QString ResponseTransactionId() const { return m_transactionId; }
    // The CreditCardTxnInfo aggregate of the last charge, as a received
    // payment takes it; the card number in it is masked.
    QString GetCardTxnInfo() const;
    // The last answer that came back and could not be read (whether the
    // card was charged is then unknown); empty otherwise.
    QString UnreadableAnswer() const { return m_unreadableAnswer; }

    // The qbmsXML request of a charge (tests compare it).
    QString BuildRequest(const QString &requestId) const;

private:
    void ReadResponse(const QString &xml);

    QString m_authCode, m_authStamp, m_authTime, m_avsStreet, m_avsZip, m_batchId, m_code, m_cscMatch,
        m_groupingCode, m_merchantAccount, m_message, m_paymentStatus, m_transactionId;
    QString m_unreadableAnswer;
    QString m_chargedCard, m_chargedMonth, m_chargedYear, m_chargedName, m_chargedStreet, m_chargedPostal;
};

} // namespace korv
