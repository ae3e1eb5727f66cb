#include "ibqQBMSAuthorize.h"

#include "ROHTTPClient.h"
#include "XmlTree.h"
#include "qelStringFuncs.h"

#include <QDateTime>
#include <QHostAddress>
#include <QUrl>
#include <QUuid>

namespace korv {
namespace {

// Card data travels only encrypted, or not beyond this computer.
bool MaySendCardData(const QUrl &url)
{
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QString Element(const QString &name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, XmlEscape(value));
}

} // namespace

QString TibqQBMSAuthorize::BuildRequest(const QString &requestId) const
{
    QString signon = Element(QStringLiteral("ClientDateTime"),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) +
                     Element(QStringLiteral("ApplicationLogin"), ApplicationLogin) +
                     Element(QStringLiteral("ConnectionTicket"), ConnectionTicket);
    if (!SessionTicket.isEmpty())
        signon += Element(QStringLiteral("SessionTicket"), SessionTicket);
    const QString charge = Element(QStringLiteral("TransRequestID"), requestId) +
                           Element(QStringLiteral("CreditCardNumber"), CardNumber) +
                           Element(QStringLiteral("ExpirationMonth"), CardExpMonth) +
                           Element(QStringLiteral("ExpirationYear"), CardExpYear) +
                           QStringLiteral("<IsCardPresent>false</IsCardPresent>") +
                           Element(QStringLiteral("Amount"), TransactionAmount) +
                           Element(QStringLiteral("NameOnCard"), NameOnCard) +
                           Element(QStringLiteral("CreditCardAddress"), StreetAddress) +
                           Element(QStringLiteral("CreditCardPostalCode"), PostalCode) +
                           Element(QStringLiteral("CardSecurityCode"), CardSecurityCode);
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbmsxml version=\"4.1\"?><QBMSXML><SignonMsgsRq>"
                          "<SignonDesktopRq>%1</SignonDesktopRq></SignonMsgsRq><QBMSXMLMsgsRq>"
                          "<CustomerCreditCardChargeRq>%2</CustomerCreditCardChargeRq></QBMSXMLMsgsRq></QBMSXML>")
        .arg(signon, charge);
}

void TibqQBMSAuthorize::AuthorizeAndCapture()
{
    const QUrl url(GatewayURL);
    if (!url.isValid() || url.host().isEmpty())
        throw EibqQBMSAuthorize(ibq::ErrBadConnection, QStringLiteral("The merchant gateway address is not valid."));
    if (!MaySendCardData(url))
        throw EibqQBMSAuthorize(ibq::ErrBadConnection,
                                QStringLiteral("Card data is sent only over https (or to this computer); the merchant "
                                               "gateway address %1 is refused.")
                                    .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    TROHTTPClient client;
    client.SetConnectTimeoutSeconds(30);
    client.SetStallTimeoutSeconds(90);
    // A charge's answer is a few hundred bytes and comes at once.
    client.SetCallTimeoutSeconds(120);
    client.SetMaxReplySize(1024 * 1024);
    TROHTTPClient::Reply reply;
    try {
        reply = client.Post(url.toString(), BuildRequest(QUuid::createUuid().toString(QUuid::WithoutBraces)).toUtf8(),
                            {{"Content-Type", "application/x-qbmsxml"}});
    } catch (const EROTransportError &e) {
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks,
                                QStringLiteral("The merchant service could not be reached: %1").arg(e.Message()));
    }
    if (reply.Status != 200)
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks,
                                QStringLiteral("The merchant service answered with HTTP status %1.").arg(reply.Status));
    ReadResponse(QString::fromUtf8(reply.Body));
    m_chargedCard = CardNumber;
    m_chargedMonth = CardExpMonth;
    m_chargedYear = CardExpYear;
    m_chargedName = NameOnCard;
    m_chargedStreet = StreetAddress;
    m_chargedPostal = PostalCode;
}

void TibqQBMSAuthorize::ReadResponse(const QString &xml)
{
    std::unique_ptr<TXmlNode> document;
    try {
        document = ParseXmlTree(xml, 16);
    } catch (const Exception &) {
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, QStringLiteral("The merchant service gave an answer that cannot be read."));
    }
    const auto status = [](const TXmlNode *rs) {
        return rs ? rs->Attribute(QStringLiteral("statusCode")).trimmed().toInt() : -1;
    };
    const TXmlNode *signonMsgs = document->FirstChild(QStringLiteral("SignonMsgsRs"));
    const TXmlNode *signon = signonMsgs ? signonMsgs->FirstChild(QStringLiteral("SignonDesktopRs")) : nullptr;
    if (status(signon) != 0) {
        if (!signon)
            throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, QStringLiteral("The merchant service gave no sign-on answer."));
        throw EibqQBMSAuthorize(status(signon), signon->Attribute(QStringLiteral("statusMessage")));
    }
    const TXmlNode *msgs = document->FirstChild(QStringLiteral("QBMSXMLMsgsRs"));
    const TXmlNode *rs = msgs ? msgs->FirstChild(QStringLiteral("CustomerCreditCardChargeRs")) : nullptr;
    if (!rs)
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, QStringLiteral("The merchant service gave no charge answer."));
    if (status(rs) != 0)
        throw EibqQBMSAuthorize(status(rs), rs->Attribute(QStringLiteral("statusMessage")));
    m_code = rs->Attribute(QStringLiteral("statusCode")).trimmed();
    m_message = rs->Attribute(QStringLiteral("statusMessage"));
    m_transactionId = rs->ChildText(QStringLiteral("CreditCardTransID"));
    m_authCode = rs->ChildText(QStringLiteral("AuthorizationCode"));
    m_avsStreet = rs->ChildText(QStringLiteral("AVSStreet"));
    m_avsZip = rs->ChildText(QStringLiteral("AVSZip"));
    m_cscMatch = rs->ChildText(QStringLiteral("CardSecurityCodeMatch"));
    m_merchantAccount = rs->ChildText(QStringLiteral("MerchantAccountNumber"));
    m_batchId = rs->ChildText(QStringLiteral("ReconBatchID"));
    m_groupingCode = rs->ChildText(QStringLiteral("PaymentGroupingCode"));
    m_paymentStatus = rs->ChildText(QStringLiteral("PaymentStatus"));
    m_authTime = rs->ChildText(QStringLiteral("TxnAuthorizationTime"));
    m_authStamp = rs->ChildText(QStringLiteral("TxnAuthorizationStamp"));
}

QString TibqQBMSAuthorize::GetCardTxnInfo() const
{
    const QString input = Element(QStringLiteral("CreditCardNumber"), MaskAllButLastFour(m_chargedCard)) +
                          Element(QStringLiteral("ExpirationMonth"), m_chargedMonth) +
                          Element(QStringLiteral("ExpirationYear"), m_chargedYear) +
                          Element(QStringLiteral("NameOnCard"), m_chargedName) +
                          Element(QStringLiteral("CreditCardAddress"), m_chargedStreet) +
                          Element(QStringLiteral("CreditCardPostalCode"), m_chargedPostal) +
                          QStringLiteral("<CreditCardTxnMode>CardNotPresent</CreditCardTxnMode>"
                                         "<CreditCardTxnType>Charge</CreditCardTxnType>");
    const QString result = Element(QStringLiteral("ResultCode"), m_code) +
                           Element(QStringLiteral("ResultMessage"), m_message) +
                           Element(QStringLiteral("CreditCardTransID"), m_transactionId) +
                           Element(QStringLiteral("MerchantAccountNumber"), m_merchantAccount) +
                           Element(QStringLiteral("AuthorizationCode"), m_authCode) +
                           Element(QStringLiteral("AVSStreet"), m_avsStreet) +
                           Element(QStringLiteral("AVSZip"), m_avsZip) +
                           Element(QStringLiteral("CardSecurityCodeMatch"), m_cscMatch) +
                           Element(QStringLiteral("ReconBatchID"), m_batchId) +
                           Element(QStringLiteral("PaymentGroupingCode"), m_groupingCode) +
                           Element(QStringLiteral("PaymentStatus"), m_paymentStatus) +
                           Element(QStringLiteral("TxnAuthorizationTime"), m_authTime) +
                           Element(QStringLiteral("TxnAuthorizationStamp"), m_authStamp);
    return QStringLiteral("<CreditCardTxnInfo><CreditCardTxnInputInfo>%1</CreditCardTxnInputInfo>"
                          "<CreditCardTxnResultInfo>%2</CreditCardTxnResultInfo></CreditCardTxnInfo>")
        .arg(input, result);
}

} // namespace korv
