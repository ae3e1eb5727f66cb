/*
 * Charges a credit card through a merchant gateway in one HTTP call and turns the outcome into
 * text for the payment record. AuthorizeAndCapture checks the gateway address, posts what
 * BuildRequest makes and hands the body to ReadResponse, which stores the result values only after
 * both statuses in it are approved. The card fields are copied once ReadResponse has returned, and
 * GetCardTxnInfo builds its text from those copies and the stored results, so it belongs after a
 * successful charge. Errors carry either the service's own refusal code or one of the integrator's
 * codes, where ErrNoQuickBooks also covers a charge whose outcome is not known.
 */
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
    // Plain http passes only for the name localhost or a numeric loopback address. Any other host
    // name gives a null QHostAddress, which is not loopback, so a name is refused even if it would
    // resolve to this computer.
    const QString host = url.host();
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QString QbmsElement(const QString &name, const QString &value)
{
    // The value is escaped but the name is not, so names must be literals fit for XML. The
    // two-argument arg fills both places in one pass, so a "%1" inside a value stays as it is.
    return QStringLiteral("<%1>%2</%1>").arg(name, XmlEscape(value));
}

} // namespace

// Puts the sign-on block ahead of the charge block, both made from the current properties, and
// checks none of them: an empty property becomes an empty element. The result holds the full card
// number and security code, so it must not reach a log or an error message.
QString TibqQBMSAuthorize::BuildRequest(const QString &requestId) const
{
    QString signon = QbmsElement(QStringLiteral("ClientDateTime"),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) +
                     QbmsElement(QStringLiteral("ApplicationLogin"), ApplicationLogin) +
                     QbmsElement(QStringLiteral("ConnectionTicket"), ConnectionTicket);
    // Without a session ticket the element is left out altogether, not sent empty.
    if (!SessionTicket.isEmpty())
        signon += QbmsElement(QStringLiteral("SessionTicket"), SessionTicket);
    const QString charge = QbmsElement(QStringLiteral("TransRequestID"), requestId) +
                           QbmsElement(QStringLiteral("CreditCardNumber"), CardNumber) +
                           QbmsElement(QStringLiteral("ExpirationMonth"), CardExpMonth) +
                           QbmsElement(QStringLiteral("ExpirationYear"), CardExpYear) +
                           QStringLiteral("<IsCardPresent>false</IsCardPresent>") +
                           QbmsElement(QStringLiteral("Amount"), TransactionAmount) +
                           QbmsElement(QStringLiteral("NameOnCard"), NameOnCard) +
                           QbmsElement(QStringLiteral("CreditCardAddress"), StreetAddress) +
                           QbmsElement(QStringLiteral("CreditCardPostalCode"), PostalCode) +
                           QbmsElement(QStringLiteral("CardSecurityCode"), CardSecurityCode);
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbmsxml version=\"4.1\"?><QBMSXML><SignonMsgsRq>"
                          "<SignonDesktopRq>%1</SignonDesktopRq></SignonMsgsRq><QBMSXMLMsgsRq>"
                          "<CustomerCreditCardChargeRq>%2</CustomerCreditCardChargeRq></QBMSXMLMsgsRq></QBMSXML>")
        .arg(signon, charge);
}

void TibqQBMSAuthorize::AuthorizeAndCapture()
{
    // Cleared before the first check that can throw, so the text never comes from an earlier call.
    m_unreadableAnswer.clear();
    const QUrl url(GatewayURL);
    if (!url.isValid() || url.host().isEmpty())
        throw EibqQBMSAuthorize(ibq::ErrBadConnection, QStringLiteral("The merchant gateway address is not valid."));
    // This must come before BuildRequest and Post, as it is the only check that keeps card data
    // off an unencrypted connection.
    if (!MaySendCardData(url))
        throw EibqQBMSAuthorize(ibq::ErrBadConnection,
                                QStringLiteral("Card data is sent only over https (or to this computer); the merchant "
                                               "gateway address %1 is refused.")
                                    .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    TROHTTPClient client;
    client.SetServiceName(QStringLiteral("the merchant service"));
    client.SetConnectTimeoutSeconds(30);
    client.SetStallTimeoutSeconds(90);
    // A charge's answer is a few hundred bytes and comes at once.
    client.SetCallTimeoutSeconds(120);
    client.SetMaxReplySize(1024 * 1024);
    TROHTTPClient::Reply reply;
    try {
        // The request id is new for each call and is not kept. The XML declaration names no
        // encoding, which means UTF-8, hence toUtf8 here and fromUtf8 for the answer.
        reply = client.Post(url.toString(), BuildRequest(QUuid::createUuid().toString(QUuid::WithoutBraces)).toUtf8(),
                            {{"Content-Type", "application/x-qbmsxml"}});
    } catch (const EROTransportError &e) {
        // A transport error does not tell whether the service got the request, so it takes the
        // same code as an answer that cannot be read.
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, e.Message());
    }
    if (reply.Status != 200)
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks,
                                QStringLiteral("The merchant service answered with HTTP status %1.").arg(reply.Status));
    try {
        // Both an unreadable answer and a refusal leave ReadResponse as the same class; only the
        // code tells them apart. ErrNoQuickBooks keeps the body, while a refusal such as 10400
        // passes through without it.
        ReadResponse(QString::fromUtf8(reply.Body));
    } catch (const EibqQBMSAuthorize &e) {
        // Kept for the user to quote to the merchant service; refusals are understood.
        if (e.Code() == ibq::ErrNoQuickBooks)
            m_unreadableAnswer = QString::fromUtf8(reply.Body);
        throw;
    }
    // Copied only now that the charge is approved, so GetCardTxnInfo still describes the charged
    // card if the properties change afterwards. The security code is deliberately not among the
    // copies.
    m_chargedCard = CardNumber;
    m_chargedMonth = CardExpMonth;
    m_chargedYear = CardExpYear;
    m_chargedName = NameOnCard;
    m_chargedStreet = StreetAddress;
    m_chargedPostal = PostalCode;
}

namespace {

QString UnreadableAnswerText()
{
    return QStringLiteral("The merchant service gave an answer that cannot be read.");
}

[[noreturn]] void FailUnreadable()
{
    throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, UnreadableAnswerText());
}

// The merchant answer is read by its exact names: an element or attribute
// spelt otherwise is not the one the service means. Two of an element that
// comes once, or two status codes told apart only by case, leave open which
// one holds, so the answer cannot be read.

// The one child of that exact name; nullptr when there is none.
const TXmlNode *OnlyChild(const TXmlNode &node, const QString &name)
{
    // The loop runs on after a match, because stopping at the first would hide a second element of
    // the same name.
    const TXmlNode *found = nullptr;
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode *child = node.Child(i);
        if (child->Name() != name)
            continue;
        if (found)
            FailUnreadable();
        found = child;
    }
    return found;
}

QString ExactChildText(const TXmlNode &node, const QString &name)
{
    // A missing element and an empty one both give an empty text; a repeated one raises.
    const TXmlNode *child = OnlyChild(node, name);
    return child ? child->Text() : QString();
}

QString ExactAttribute(const TXmlNode &node, const QString &name)
{
    // Spellings are counted without regard to case, but only the exact one gives a value.
    // "StatusCode" alone yields an empty text, and "statusCode" beside "STATUSCODE" raises,
    // whatever their values.
    QString value;
    int spellings = 0;
    for (const auto &[key, text] : node.Attributes()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (++spellings > 1)
            FailUnreadable();
        if (key == name)
            value = text;
    }
    return value;
}

// Only a status of exactly "0" approves. A code of other digits is the
// service's refusal and passes on with its message. Anything else (no code,
// a word, a sign, blanks) cannot be read: whether the card was charged is
// not known, so it passes on as an unanswered call does, with the service's
// message only as a quote (it may well say "Status OK").
void RequireApproval(const TXmlNode &rs)
{
    const QString code = ExactAttribute(rs, QStringLiteral("statusCode"));
    // Read before the code is judged, so an ambiguous message attribute makes even a status of "0"
    // unreadable.
    const QString message = ExactAttribute(rs, QStringLiteral("statusMessage")).trimmed();
    if (code == u"0")
        return;
    bool numeric = !code.isEmpty();
    for (const QChar c : code)
        numeric = numeric && c >= u'0' && c <= u'9';
    // toInt clears numeric when the digits overflow an int. So "10400" is a refusal with code
    // 10400, while "99999999999" falls through to the unreadable case, as does "00", whose value
    // is 0 without being exactly "0".
    const int value = numeric ? code.toInt(&numeric) : 0;
    if (numeric && value != 0)
        throw EibqQBMSAuthorize(
            value, message.isEmpty() ? QStringLiteral("The merchant service refused the charge.") : message);
    // The arg call binds to the quoted part alone, before the two texts are joined.
    throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks,
                            message.isEmpty() ? UnreadableAnswerText()
                                              : UnreadableAnswerText() + QStringLiteral(" It said: \"%1\"").arg(message));
}

} // namespace

void TibqQBMSAuthorize::ReadResponse(const QString &xml)
{
    std::unique_ptr<TXmlNode> document;
    try {
        // Attribute names must stay as written, since ExactAttribute tells spellings apart by
        // case.
        document = ParseXmlTree(xml, 16, TXmlAttributeNames::AsWritten);
    } catch (const Exception &) {
        // The parser's own error is replaced, so that AuthorizeAndCapture sees the code that makes
        // it keep the body.
        FailUnreadable();
    }
    const TXmlNode *signonMsgs = OnlyChild(*document, QStringLiteral("SignonMsgsRs"));
    const TXmlNode *signon = signonMsgs ? OnlyChild(*signonMsgs, QStringLiteral("SignonDesktopRs")) : nullptr;
    if (!signon)
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, QStringLiteral("The merchant service gave no sign-on answer."));
    // The sign-on is judged first, so a refused login is reported with its own code and not as a
    // missing charge answer.
    RequireApproval(*signon);
    const TXmlNode *msgs = OnlyChild(*document, QStringLiteral("QBMSXMLMsgsRs"));
    const TXmlNode *rs = msgs ? OnlyChild(*msgs, QStringLiteral("CustomerCreditCardChargeRs")) : nullptr;
    if (!rs)
        throw EibqQBMSAuthorize(ibq::ErrNoQuickBooks, QStringLiteral("The merchant service gave no charge answer."));
    RequireApproval(*rs);
    // A charge without its transaction cannot be recorded or found again.
    const QString transactionId = ExactChildText(*rs, QStringLiteral("CreditCardTransID"));
    // Blanks alone count as no id, but an id that passes is stored untrimmed, just as the service
    // wrote it.
    if (transactionId.trimmed().isEmpty())
        FailUnreadable();
    // Storing starts only here, after both approvals and the id check. The elements read below may
    // be missing and then give empty texts, but a repeated one still raises.
    m_code = ExactAttribute(*rs, QStringLiteral("statusCode")).trimmed();
    m_message = ExactAttribute(*rs, QStringLiteral("statusMessage"));
    m_transactionId = transactionId;
    m_authCode = ExactChildText(*rs, QStringLiteral("AuthorizationCode"));
    m_avsStreet = ExactChildText(*rs, QStringLiteral("AVSStreet"));
    m_avsZip = ExactChildText(*rs, QStringLiteral("AVSZip"));
    m_cscMatch = ExactChildText(*rs, QStringLiteral("CardSecurityCodeMatch"));
    m_merchantAccount = ExactChildText(*rs, QStringLiteral("MerchantAccountNumber"));
    m_batchId = ExactChildText(*rs, QStringLiteral("ReconBatchID"));
    m_groupingCode = ExactChildText(*rs, QStringLiteral("PaymentGroupingCode"));
    m_paymentStatus = ExactChildText(*rs, QStringLiteral("PaymentStatus"));
    m_authTime = ExactChildText(*rs, QStringLiteral("TxnAuthorizationTime"));
    m_authStamp = ExactChildText(*rs, QStringLiteral("TxnAuthorizationStamp"));
}

// Makes the text from the last stored values without contacting the service. Values the answer
// lacked appear as empty elements.
QString TibqQBMSAuthorize::GetCardTxnInfo() const
{
    // Only the masked card number goes into the text, as it outlives the charge.
    const QString input = QbmsElement(QStringLiteral("CreditCardNumber"), MaskAllButLastFour(m_chargedCard)) +
                          QbmsElement(QStringLiteral("ExpirationMonth"), m_chargedMonth) +
                          QbmsElement(QStringLiteral("ExpirationYear"), m_chargedYear) +
                          QbmsElement(QStringLiteral("NameOnCard"), m_chargedName) +
                          QbmsElement(QStringLiteral("CreditCardAddress"), m_chargedStreet) +
                          QbmsElement(QStringLiteral("CreditCardPostalCode"), m_chargedPostal) +
                          QStringLiteral("<CreditCardTxnMode>CardNotPresent</CreditCardTxnMode>"
                                         "<CreditCardTxnType>Charge</CreditCardTxnType>");
    const QString result = QbmsElement(QStringLiteral("ResultCode"), m_code) +
                           QbmsElement(QStringLiteral("ResultMessage"), m_message) +
                           QbmsElement(QStringLiteral("CreditCardTransID"), m_transactionId) +
                           QbmsElement(QStringLiteral("MerchantAccountNumber"), m_merchantAccount) +
                           QbmsElement(QStringLiteral("AuthorizationCode"), m_authCode) +
                           QbmsElement(QStringLiteral("AVSStreet"), m_avsStreet) +
                           QbmsElement(QStringLiteral("AVSZip"), m_avsZip) +
                           QbmsElement(QStringLiteral("CardSecurityCodeMatch"), m_cscMatch) +
                           QbmsElement(QStringLiteral("ReconBatchID"), m_batchId) +
                           QbmsElement(QStringLiteral("PaymentGroupingCode"), m_groupingCode) +
                           QbmsElement(QStringLiteral("PaymentStatus"), m_paymentStatus) +
                           QbmsElement(QStringLiteral("TxnAuthorizationTime"), m_authTime) +
                           QbmsElement(QStringLiteral("TxnAuthorizationStamp"), m_authStamp);
    // Both parts are filled in one pass, so a "%2" in a cardholder's name is not taken for the
    // place of the result.
    return QStringLiteral("<CreditCardTxnInfo><CreditCardTxnInputInfo>%1</CreditCardTxnInputInfo>"
                          "<CreditCardTxnResultInfo>%2</CreditCardTxnResultInfo></CreditCardTxnInfo>")
        .arg(input, result);
}

} // namespace korv
