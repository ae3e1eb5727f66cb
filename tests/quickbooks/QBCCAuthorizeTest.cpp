/*
 * Checks card charges from end to end: TQBCCAuthorize reads its tickets from a registry key and
 * posts the charge to a test merchant service, and the tests look at what that service received.
 * MerchantTest wires the parts together and points QBMSGatewayURL at the service. When a ticket is
 * wanted, the authorizer calls PastingPrompt, which saves one under the same key, and the charge
 * goes on. Results show in the response or exception, in LastCharge and ChargeCount of the
 * service, and in the stored registry values.
 */
#include "Exception.h"
#include "HTTPServiceHost.h"
#include "QBMSService.h"
#include "ROServer.h"
#include "Registry.h"
#include "RegistryHive.h"
#include "TestEnvironment.h"
#include "ibqQBMSAuthorize.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uQBCCAuthorize.h"
#include "uQBConst.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace korv;
using korv::testsvc::TQBMSService;

namespace {

const QString Key = QStringLiteral("Software\\Quellton, Inc.\\KORV\\QBMS\\");

// Answers the ticket dialogs as a user does: opens the page of the merchant
// service and pastes the ticket it shows, or closes the dialog.
class PastingPrompt : public IQBMerchantTicketPrompt {
public:
    // The prompt is a global setting. The one in force before is kept here and put back by the
    // destructor, so a test does not leave a pointer to a destroyed prompt behind.
    explicit PastingPrompt(TQBMSService &service) : m_service(service) { m_previous = SetQBMerchantTicketPrompt(this); }
    ~PastingPrompt() override { SetQBMerchantTicketPrompt(m_previous); }
    // Nothing is returned to the authorizer: the ticket reaches it through the registry key alone.
    // With pasteConnection false the call is counted but nothing is saved, which is how a closed
    // dialog looks.
    void ShowConnectionSetup(const QString &registryKey) override
    {
        ++setups;
        if (pasteConnection)
            SaveMerchantTicket(registryKey, QString::fromUtf16(QBMSConnectionTicketValue), m_service.IssueConnectionTicket());
    }
    // Works as the setup dialog does, but for the session ticket, which the service asks for only
    // after SetRequireSession or when it has expired.
    void ShowSessionLogin(const QString &registryKey) override
    {
        ++logins;
        if (pasteSession)
            SaveMerchantTicket(registryKey, QString::fromUtf16(QBMSSessionTicketValue), m_service.IssueSessionTicket());
    }
    int setups = 0, logins = 0;
    bool pasteConnection = true, pasteSession = true;

private:
    TQBMSService &m_service;
    IQBMerchantTicketPrompt *m_previous;
};

// Returns the raw stored text, still encrypted. A key that does not exist gives an empty string,
// the same result as a ticket that was forgotten.
QString StoredValue(const QString &name)
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(Key) ? reg.ReadString(name) : QString();
}

void StoreValue(const QString &name, const QString &value)
{
    TRegistry reg;
    // The second argument creates the key if it is missing. A failed ASSERT leaves this helper
    // only; the test that called it runs on.
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString(name, value);
}

class MerchantTest : public ::testing::Test {
protected:
    // Routes are added before the host starts, and the gateway setting is written after it,
    // because BaseURL belongs to the running host.
    MerchantTest() : m_host(m_server), m_prompt(m_merchant)
    {
        m_host.AddRoutes([this](testsvc::THTTPRoutes &http) { m_merchant.Install(http); });
        m_host.Start();
        m_context.GetSettings()->SetString(QStringLiteral("QBMSGatewayURL"), m_host.BaseURL() + "/j/AppGateway");
        m_authorizer.SetRegistryKey(Key);
    }
    // Removes the tickets a test has stored. Otherwise a later test would find a connection ticket
    // and the setup dialog would not be counted.
    ~MerchantTest() override
    {
        TRegistry reg;
        reg.DeleteKey(Key);
    }
    // Gives a charge the service accepts. Amounts are in ten-thousandths, so 125000 is 12.50, and
    // the year 30 is taken as 2030.
    static TQBCCCharge Charge(Currency amount = 125000)
    {
        TQBCCCharge charge;
        charge.SetCardNumber(QStringLiteral("4111111111111111"));
        charge.SetExpirationMonth(12);
        charge.SetExpirationYear(30);
        charge.SetSecurityCode(QStringLiteral("123"));
        charge.SetNameOnCard(QStringLiteral("Bob Smith"));
        charge.SetStreetAddress(QStringLiteral("12 Main St"));
        charge.SetPostalCode(QStringLiteral("97205"));
        charge.SetAmount(amount);
        return charge;
    }
    // Returns the code of a service error, or 0 if f raised nothing. An exception of another type
    // passes through and fails the test.
    template <class F> static int CodeOf(F f)
    {
        try {
            f();
        } catch (const EibqQBMSAuthorize &e) {
            return e.Code();
        }
        return 0;
    }

    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
    TQBMSService m_merchant;
    TkxApplicationContext m_context;
    // Declared after m_merchant, to which it keeps a reference, and so destroyed before it.
    PastingPrompt m_prompt;
    TQBCCAuthorize m_authorizer;
};

} // namespace

TEST(QBCCCharge, AYearBelow1000IsInThisCentury)
{
    // The year is completed when it is set: 9 is below 1000 and becomes 2009, while 1999 and 2012
    // are kept.
    TQBCCCharge charge;
    charge.SetExpirationYear(9);
    EXPECT_EQ(charge.ExpirationYear, 2009);
    charge.SetExpirationYear(1999);
    EXPECT_EQ(charge.ExpirationYear, 1999);
    charge.SetExpirationYear(2012);
    EXPECT_EQ(charge.ExpirationYear, 2012);
}

TEST_F(MerchantTest, TheChargeGoesOutAsTheServiceReadsIt)
{
    // Pairs the values as set with the text the service should receive. An amount is rounded to
    // cents: 10050 is 1.0050 and goes out as 1.01. The code is text, so the leading zeros of 012
    // and 0001 must survive, and a month goes out without padding.
    struct Case {
        int year, month;
        Currency amount;
        QString code;
        const char *year_, *month_, *amount_;
    } cases[] = {
        {9, 3, 125000, "012", "2009", "3", "12.50"},
        {1999, 11, 12345000, "7", "1999", "11", "1234.50"},
        {2031, 1, 10050, "0001", "2031", "1", "1.01"},
    };
    for (const Case &c : cases) {
        TQBCCCharge charge = Charge(c.amount);
        charge.SetExpirationYear(c.year);
        charge.SetExpirationMonth(c.month);
        charge.SetSecurityCode(c.code);
        // A year of the past declines only at a real bank: the test service takes it.
        m_authorizer.ChargeCard(charge);
        const auto received = m_merchant.LastCharge();
        // Stops before the received charge is dereferenced, in case none has arrived.
        ASSERT_TRUE(received);
        EXPECT_EQ(received->ExpirationYear, c.year_);
        EXPECT_EQ(received->ExpirationMonth, c.month_);
        EXPECT_EQ(received->Amount, c.amount_);
        EXPECT_EQ(received->CardSecurityCode, c.code);
        EXPECT_EQ(received->CardNumber, "4111111111111111");
        EXPECT_EQ(received->NameOnCard, "Bob Smith");
        EXPECT_EQ(received->CreditCardAddress, "12 Main St");
        EXPECT_EQ(received->CreditCardPostalCode, "97205");
    }
}

TEST_F(MerchantTest, AFirstChargeAsksForTheTicketAndGoesOn)
{
    const TQBCCResponse *response = m_authorizer.ChargeCard(Charge());
    EXPECT_EQ(m_prompt.setups, 1);
    // The missing ticket is noticed before anything is sent, so the service sees one charge and
    // not a refused one followed by a repeat.
    EXPECT_EQ(m_merchant.ChargeCount(), 1) << "the same charge went on";
    // The returned pointer refers to the object the authorizer holds in Response; the caller does
    // not own it.
    EXPECT_EQ(response, m_authorizer.Response.get());
    EXPECT_EQ(response->Code, 0);
    EXPECT_EQ(response->Message, "Status OK");
    EXPECT_EQ(response->TransactionId, "TEST-000001");
    EXPECT_EQ(response->AuthCode, "100001");
    EXPECT_EQ(response->AVSStreet, "Pass");
    EXPECT_EQ(response->AVSZip, "Pass");
    EXPECT_EQ(response->CSCMatch, "Pass");
    EXPECT_EQ(response->PaymentStatus, "Completed");
    EXPECT_EQ(response->GroupingCode, "5");
    EXPECT_FALSE(response->MerchantAccount.isEmpty());
    EXPECT_FALSE(response->BatchId.isEmpty());
    EXPECT_FALSE(response->AuthTime.isEmpty());
    EXPECT_FALSE(response->AuthStamp.isEmpty());
    EXPECT_TRUE(response->CardTxnInfo.startsWith("<CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>"
                                                 "xxxxxxxxxxxx1111</CreditCardNumber>"));
    EXPECT_TRUE(response->CardTxnInfo.contains("<CreditCardTransID>TEST-000001</CreditCardTransID>"));
    // The transaction text keeps the last four digits behind a mask. Neither the full number nor
    // the security code may appear in it.
    EXPECT_FALSE(response->CardTxnInfo.contains("4111111111111111"));
    EXPECT_FALSE(response->CardTxnInfo.contains("123"));

    // The registry holds the ticket only as cipher text.
    const QString ticket = m_merchant.LastCharge()->ConnectionTicket;
    const QString stored = StoredValue(QStringLiteral("QBMSConnectionTicket"));
    EXPECT_NE(stored, ticket);
    EXPECT_FALSE(stored.contains(ticket));
    EXPECT_EQ(DecryptString(stored), ticket);

    m_authorizer.ChargeCard(Charge());
    EXPECT_EQ(m_prompt.setups, 1) << "the saved ticket serves the next charge";
    EXPECT_EQ(m_merchant.LastCharge()->ConnectionTicket, ticket);
}

TEST_F(MerchantTest, NoTicketAfterTheSetupDialogChargesNothing)
{
    m_prompt.pasteConnection = false;
    try {
        m_authorizer.ChargeCard(Charge());
        FAIL() << "charged";
    } catch (const EibqQBMSAuthorize &) {
        // Service errors have a handler of their own, ahead of the general one, so that a charge
        // which was sent is told apart from the refusal expected here.
        FAIL() << "reached the service";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  "A QuickBooks Merchant Services connection ticket is required to process credit cards.");
    }
    EXPECT_EQ(m_prompt.setups, 1);
    EXPECT_EQ(m_merchant.ChargeCount(), 0);
}

TEST_F(MerchantTest, ARefusedSessionIsForgottenAndTheChargeRetriedOnce)
{
    m_authorizer.ChargeCard(Charge());
    // Plants a session ticket that the service did not issue.
    SaveMerchantTicket(Key, QString::fromUtf16(QBMSSessionTicketValue), QStringLiteral("V1-0-stale"));
    m_authorizer.ChargeCard(Charge());
    // The first charge counts one. The second is sent with the stale session and refused, then
    // sent again without it, which makes three. The service does not require a session here, so no
    // sign-in dialog opens.
    EXPECT_EQ(m_merchant.ChargeCount(), 3);
    EXPECT_EQ(m_merchant.LastCharge()->SessionTicket, QString());
    EXPECT_EQ(StoredValue(QStringLiteral("QBMSSessionTicket")), QString());
    EXPECT_EQ(m_prompt.logins, 0);
}

TEST_F(MerchantTest, ARequiredSessionIsAskedForOncePerCharge)
{
    m_authorizer.ChargeCard(Charge());
    m_merchant.SetRequireSession(true);
    m_authorizer.ChargeCard(Charge());
    EXPECT_EQ(m_prompt.logins, 1);
    // One charge before the session was required, one refused for lack of it, and one sent again
    // with the ticket from the dialog.
    EXPECT_EQ(m_merchant.ChargeCount(), 3);
    const QString session = m_merchant.LastCharge()->SessionTicket;
    EXPECT_FALSE(session.isEmpty());
    EXPECT_EQ(DecryptString(StoredValue(QStringLiteral("QBMSSessionTicket"))), session);
    m_authorizer.ChargeCard(Charge());
    EXPECT_EQ(m_prompt.logins, 1) << "the stored session serves";

    // Expired: forgotten, retried without, and the service wants one again.
    m_merchant.ExpireSessions();
    // The refusal of the stored session uses up the single retry, so the second refusal goes to
    // the caller without a dialog.
    EXPECT_EQ(CodeOf([&] { m_authorizer.ChargeCard(Charge()); }), ibq::ErrSessionRequired);
    EXPECT_EQ(m_prompt.logins, 1);

    // The user closes the sign-in dialog: the second 653 reaches the caller.
    m_prompt.pasteSession = false;
    const int before = m_merchant.ChargeCount();
    EXPECT_EQ(CodeOf([&] { m_authorizer.ChargeCard(Charge()); }), ibq::ErrSessionRequired);
    EXPECT_EQ(m_prompt.logins, 2);
    // With no session stored, the charge is sent, the dialog opens and saves nothing, and the
    // charge is sent once more. Both attempts count.
    EXPECT_EQ(m_merchant.ChargeCount(), before + 2);
}

TEST_F(MerchantTest, APlainTicketOfAnEarlierVersionWorksAndIsStoredEncrypted)
{
    const QString ticket = m_merchant.IssueConnectionTicket();
    StoreValue(QStringLiteral("QBMSConnectionTicket"), ticket);
    // The plain ticket is accepted as it stands, and the charge itself replaces it with cipher
    // text; no dialog is needed for the change.
    m_authorizer.ChargeCard(Charge());
    EXPECT_EQ(m_prompt.setups, 0);
    EXPECT_EQ(m_merchant.LastCharge()->ConnectionTicket, ticket);
    const QString stored = StoredValue(QStringLiteral("QBMSConnectionTicket"));
    EXPECT_NE(stored, ticket);
    EXPECT_EQ(DecryptString(stored), ticket);
}

TEST_F(MerchantTest, ADeclinePassesOnAndThePreviousResponseStays)
{
    m_authorizer.ChargeCard(Charge());
    TQBCCCharge declined = Charge();
    declined.SetCardNumber(QString::fromLatin1(TQBMSService::DeclinedCard));
    try {
        m_authorizer.ChargeCard(declined);
        FAIL() << "charged";
    } catch (const EibqQBMSAuthorize &e) {
        EXPECT_EQ(e.Code(), 10401);
        EXPECT_TRUE(e.Message().startsWith("10401: "));
        EXPECT_FALSE(e.Message().contains(declined.CardNumber));
    }
    // A refused charge leaves Response alone, so it still describes the first charge.
    EXPECT_EQ(m_authorizer.Response->TransactionId, "TEST-000001");
    EXPECT_TRUE(m_authorizer.Response->CardTxnInfo.contains("1111<"));
}

TEST_F(MerchantTest, CardDataGoesOnlyOverHttpsOrToThisComputer)
{
    m_context.GetSettings()->SetString(QStringLiteral("QBMSGatewayURL"), QStringLiteral("http://192.0.2.1/j/AppGateway"));
    // Plain http to a host other than this computer is turned down with ErrBadConnection.
    EXPECT_EQ(CodeOf([&] { m_authorizer.ChargeCard(Charge()); }), ibq::ErrBadConnection);
    EXPECT_EQ(m_merchant.ChargeCount(), 0);
}

TEST_F(MerchantTest, TheAddressesLieOnTheContentHost)
{
    // The fixture has set a gateway address, which would win over the derived one. The settings
    // are cleared and the stored value deleted, so that the addresses follow ContentHost.
    m_context.GetSettings()->Clear(false);
    {
        TRegistry reg;
        if (reg.OpenKey(QString::fromUtf16(ProgramKey), false))
            reg.DeleteValue(QStringLiteral("QBMSGatewayURL"));
    }
    EXPECT_EQ(GetMerchantConfirmUrl(), "http://127.0.0.1:8377/j/qbn/sdkapp/confirm?serviceid=1002&appid=");
    EXPECT_EQ(GetMerchantSessionUrl(), "http://127.0.0.1:8377/j/qbn/sdkapp/sessionauth2?serviceid=1002&appid=");
    EXPECT_EQ(GetMerchantSignUpUrl(), "http://127.0.0.1:8377/services/merchant_service/");
    EXPECT_EQ(GetMerchantGatewayUrl(), "http://127.0.0.1:8377/j/AppGateway");

    RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    hive->SetValue({"Software", "Quellton, Inc.", "KORV"}, RegValue::FromString("ContentHost", "content.example:8443"));
    // Settings read so far belong to the old host. They are dropped, and the three stored
    // addresses below are deleted, before the new host is looked at.
    m_context.GetSettings()->Clear(false);
    {
        TRegistry reg;
        if (reg.OpenKey(QString::fromUtf16(ProgramKey), false))
            for (const char *name : {"QBMSGatewayURL", "QBMSSignInOrigin", "QBMSSignUpURL"})
                reg.DeleteValue(QString::fromLatin1(name));
    }
    // For a host that is not this computer, the confirm and gateway addresses switch to https,
    // while the sign-up page stays on http.
    EXPECT_EQ(GetMerchantConfirmUrl(), "https://content.example:8443/j/qbn/sdkapp/confirm?serviceid=1002&appid=");
    EXPECT_EQ(GetMerchantSignUpUrl(), "http://content.example:8443/services/merchant_service/");
    EXPECT_EQ(GetMerchantGatewayUrl(), "https://content.example:8443/j/AppGateway");
    // The hive entry for ContentHost outlasts this test, so the test machine settings are written
    // anew at the end.
    test::WriteTestMachineSettings();
}
