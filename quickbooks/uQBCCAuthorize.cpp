/*
 * Charges a card through the merchant component and looks after the two tickets this needs. A
 * charge collects the tickets, copies the card data into a fresh component and sends it; a session
 * problem leads to one remedy and one more attempt. The answer is then copied into Response, while
 * a failure keeps only the text of an unreadable answer. Tickets are kept encrypted in the
 * registry, and a missing one is asked for through a prompt shared by the whole process.
 */
#include "uQBCCAuthorize.h"

#include "Registry.h"
#include "ibqQBMSAuthorize.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uQBConst.h"

namespace korv {
namespace {

// Hands out the pointer by reference so that it can be exchanged. The prompt is not owned here:
// whoever sets it must keep it alive until it is replaced.
IQBMerchantTicketPrompt *&Prompt()
{
    static IQBMerchantTicketPrompt *prompt = nullptr;
    return prompt;
}

// A ticket is one word of printable ASCII; what a plain value of an earlier
// version decrypts to is not.
bool IsTicketText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Blanks, control characters, DEL (0x7F) and everything beyond ASCII rule a text out.
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

} // namespace

IQBMerchantTicketPrompt *SetQBMerchantTicketPrompt(IQBMerchantTicketPrompt *prompt)
{
    return std::exchange(Prompt(), prompt);
}

IQBMerchantTicketPrompt *QBMerchantTicketPrompt()
{
    return Prompt();
}

QString ReadMerchantTicket(const QString &registryKey, const QString &valueName)
{
    if (registryKey.isEmpty())
        return QString();
    QString stored;
    {
        // This block closes the registry key before SaveMerchantTicket opens the same key for
        // writing.
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(registryKey) || !reg.ValueExists(valueName))
            return QString();
        try {
            stored = reg.ReadString(valueName);
        } catch (const Exception &) {
            return QString();
        }
    }
    if (stored.isEmpty())
        return QString();
    const QString plain = DecryptString(stored);
    // Both tests are needed: decryption may hand the text back unchanged, or turn a clear value
    // into characters no ticket has.
    if (plain != stored && IsTicketText(plain))
        return plain;
    // Stored in clear by an earlier version: use it, and keep it encrypted from now on.
    SaveMerchantTicket(registryKey, valueName, stored);
    // The result of the save is ignored, so the ticket still serves when the key cannot be
    // written.
    return stored;
}

bool SaveMerchantTicket(const QString &registryKey, const QString &valueName, const QString &ticket)
{
    if (registryKey.isEmpty())
        return false;
    try {
        TRegistry reg;
        if (!reg.OpenKey(registryKey, true))
            return false;
        // An empty ticket is how a session is forgotten, as ReadMerchantTicket treats an empty
        // value like a missing one.
        reg.WriteString(valueName, EncryptString(ticket));
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// Created up front, because ReadResponse fills it without a null check.
TQBCCAuthorize::TQBCCAuthorize() : Response(std::make_unique<TQBCCResponse>()) {}

TQBCCAuthorize::~TQBCCAuthorize() = default;

QString TQBCCAuthorize::GetConnectionTicket()
{
    QString ticket = ReadMerchantTicket(RegistryKey, QString::fromUtf16(QBMSConnectionTicketValue));
    if (ticket.isEmpty()) {
        if (IQBMerchantTicketPrompt *prompt = QBMerchantTicketPrompt())
            prompt->ShowConnectionSetup(RegistryKey);
        // The dialog returns nothing and saves under the key, so the ticket is read again. It is
        // still empty when the user gave none or no prompt is set.
        ticket = ReadMerchantTicket(RegistryKey, QString::fromUtf16(QBMSConnectionTicketValue));
    }
    return ticket;
}

QString TQBCCAuthorize::GetSessionTicket()
{
    return ReadMerchantTicket(RegistryKey, QString::fromUtf16(QBMSSessionTicketValue));
}

void TQBCCAuthorize::SaveSessionTicket(const QString &ticket)
{
    SaveMerchantTicket(RegistryKey, QString::fromUtf16(QBMSSessionTicketValue), ticket);
}

void TQBCCAuthorize::ShowSessionLogin()
{
    if (IQBMerchantTicketPrompt *prompt = QBMerchantTicketPrompt())
        prompt->ShowSessionLogin(RegistryKey);
}

void TQBCCAuthorize::PrepareComponent(TibqQBMSAuthorize &component)
{
    component.GatewayURL = GetMerchantGatewayUrl();
    component.ApplicationId = ApplicationId;
    component.ApplicationLogin = ApplicationLogin;
    component.ConnectionTicket = GetConnectionTicket();
    // Without a connection ticket nothing is sent. The session ticket may stay empty; the service
    // says when it needs one.
    if (component.ConnectionTicket.isEmpty())
        throw Exception(QStringLiteral("A QuickBooks Merchant Services connection ticket is required to process "
                                       "credit cards."));
    component.SessionTicket = GetSessionTicket();
}

void TQBCCAuthorize::FillCharge(TibqQBMSAuthorize &component, const TQBCCCharge &charge)
{
    component.NameOnCard = charge.NameOnCard;
    component.CardNumber = charge.CardNumber;
    // Month and year go out as plain numbers, so March is "3" without a leading zero.
    component.CardExpMonth = QString::number(charge.ExpirationMonth);
    component.CardExpYear = QString::number(charge.ExpirationYear);
    component.CardSecurityCode = charge.SecurityCode;
    component.TransactionAmount = FormatCurrency00(charge.Amount);
    component.StreetAddress = charge.StreetAddress;
    component.PostalCode = charge.PostalCode;
}

void TQBCCAuthorize::ReadResponse(const TibqQBMSAuthorize &component)
{
    TQBCCResponse &r = *Response;
    r.AuthCode = component.ResponseAuthCode();
    r.AuthStamp = component.ResponseAuthStamp();
    r.AuthTime = component.ResponseAuthTime();
    r.AVSStreet = component.ResponseAVSStreet();
    r.AVSZip = component.ResponseAVSZip();
    r.BatchId = component.ResponseBatchId();
    // " 10 " gives 10, while an empty or non-numeric code gives 0, so a 0 in Code may also mean
    // that no number came.
    bool ok = false;
    const int code = component.ResponseCode().trimmed().toInt(&ok);
    r.Code = ok ? code : 0;
    r.CSCMatch = component.ResponseCSCMatch();
    r.GroupingCode = component.ResponseGroupingCode();
    r.MerchantAccount = component.ResponseMerchantAccount();
    r.Message = component.ResponseMessage();
    r.PaymentStatus = component.ResponsePaymentStatus();
    r.TransactionId = component.ResponseTransactionId();
    r.CardTxnInfo = component.GetCardTxnInfo();
}

TQBCCResponse *TQBCCAuthorize::ChargeCard(const TQBCCCharge &charge)
{
    BusyCursorScope busy;
    TibqQBMSAuthorize component;
    PrepareComponent(component);
    FillCharge(component, charge);
    UnreadableAnswer.clear();
    try {
        try {
            component.AuthorizeAndCapture();
        } catch (const EibqQBMSAuthorize &e) {
            // A required session is asked for, and the stored ticket is read back whatever the
            // user did. A refused one is dropped from both the component and the registry, so the
            // second attempt goes out without it.
            if (e.Code() == ibq::ErrSessionRequired) {
                ShowSessionLogin();
                component.SessionTicket = GetSessionTicket();
            } else if (e.Code() == ibq::ErrSessionRefused) {
                component.SessionTicket.clear();
                SaveSessionTicket(QString());
            } else {
                throw;
            }
            // Outside the inner try, so a second refusal is not handled again and the loop ends
            // here. Other failures are not repeated, as after an unreadable answer the card may
            // already be charged.
            component.AuthorizeAndCapture();
        }
    } catch (...) {
        // Must be taken before the exception leaves, since the component is destroyed with this
        // call.
        UnreadableAnswer = component.UnreadableAnswer();
        throw;
    }
    ReadResponse(component);
    // The object stays owned here, and the next successful charge overwrites it, so a caller must
    // copy what it wants to keep.
    return Response.get();
}

} // namespace korv
