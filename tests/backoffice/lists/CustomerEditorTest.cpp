// The customer form's load and save against the QuickBooks stand-in's demo
// company: what reaches QuickBooks, the cache and the pickers.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "kxMessageDispatcher.h"
#include "uCustomerEditor.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

class CustomerEditorTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_intercept = [this](const testsvc::TQBStandInRequest &request) {
            m_texts << request.Text;
            return QByteArray();
        };
        // Keeps the code together with the customer's FullName, so that one comparison checks both
        // the kind of message and whom it is about.
        m_receiver.OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
            m_messages << std::make_pair(code, MessageObject<TibqCustomer>(code, object)->Property(u"FullName"_s));
        };
        m_context->GetMessageDispatcher()->AddReceiver(&m_receiver);
    }
    void TearDown() override
    {
        // Must come before the base class takes its part down: the dispatcher was given the
        // address of a member of this fixture, and it is still reached through m_context here.
        m_context->GetMessageDispatcher()->RemoveReceiver(&m_receiver);
        SchedulingDataTest::TearDown();
    }
    // The customer as the stand-in holds it now.
    std::unique_ptr<TibqCustomer> Stored(const QString &listId)
    {
        auto customer = std::make_unique<TibqCustomer>();
        customer->QBConnectionString = m_data->GetQBConnection()->ConnectionString();
        customer->QBXMLVersion = u"6.0"_s;
        customer->GetCustomer(listId);
        return customer;
    }
    // The customer requests sent since the last call.
    QStringList CustomerRequests()
    {
        QStringList texts;
        // Taking the texts also empties m_texts, so each call starts a new count; some tests call
        // it just to discard what came before. Texts without an add or modify request are dropped,
        // so a load between two saves does not change the count.
        for (const QString &text : std::exchange(m_texts, {}))
            if (text.contains(u"<CustomerAddRq>"_s) || text.contains(u"<CustomerModRq>"_s))
                texts << text;
        return texts;
    }

    QStringList m_texts;
    TkxMessageReceiver m_receiver;
    QList<std::pair<int, QString>> m_messages;
};

TEST(CustomerNames, FormatsAndYears)
{
    // The comma follows the last name even when nothing comes after it.
    EXPECT_EQ(CustomerNameLastFirst({}, {}, u"Jones"_s), u"Jones,"_s);
    EXPECT_EQ(CustomerNameFirstFirst({}, {}, u"Jones"_s), u"Jones"_s);
    EXPECT_EQ(CustomerNameFirstFirst(u"Jill"_s, {}, u"Jones"_s), u"Jill Jones"_s);
    EXPECT_EQ(CustomerNameLastFirst(u"Jill"_s, {}, u"Jones"_s), u"Jones, Jill"_s);
    EXPECT_EQ(CustomerNameFirstFirst(u"Dana"_s, u"R"_s, u"Baxter"_s), u"Dana R Baxter"_s);
    EXPECT_EQ(CustomerNameLastFirst(u"Dana"_s, u"R"_s, u"Baxter"_s), u"Baxter, Dana R"_s);
    // Years from 1 to 999 get 2000 added, so 7 becomes 2007 and 999 becomes 2999. From 1000 on the
    // year stays as it is, and 0 stays 0.
    EXPECT_EQ(CardExpirationYear(7), 2007);
    EXPECT_EQ(CardExpirationYear(999), 2999);
    EXPECT_EQ(CardExpirationYear(1000), 1000);
    EXPECT_EQ(CardExpirationYear(0), 0);
    // The name is taken from between the quotes of the error text; when none can be taken, the
    // general sentence is used.
    EXPECT_EQ(CustomerExistsText(u"The name \"Jill Jones\" of the list element is already in use."_s),
              u"The customer \"Jill Jones\" already exists in QuickBooks."_s);
    // A quoted name must be followed by more text.
    EXPECT_EQ(CustomerExistsText(u"Name in use: \"Jill Jones\""_s),
              u"The specified customer already exists in QuickBooks."_s);
    EXPECT_EQ(CustomerExistsText(u"Name in use"_s), u"The specified customer already exists in QuickBooks."_s);
}

TEST_F(CustomerEditorTest, LoadShowsTheCustomerWithTheCardMasked)
{
    TCustomerEditor editor(*m_data);
    const TCustomerFormValues values = editor.Load(QString::fromLatin1(demo::CustomerBaxter));
    EXPECT_TRUE(editor.IsEditing());
    EXPECT_EQ(values.CustomerName, u"Baxter Marine"_s);
    EXPECT_EQ(values.FirstName, u"Dana"_s);
    EXPECT_EQ(values.MiddleInitial, u"R"_s);
    EXPECT_EQ(values.Phone, u"206-555-0140"_s);
    EXPECT_EQ(values.BillingMemo, u"Baxter Marine Supply\nAttn: Dana Baxter\nPier 9\nSeattle, WA 98101\nUSA"_s);
    EXPECT_EQ(values.ShippingMemo, u"Dock 4\nTacoma, WA 98402\nUSA"_s);
    // Amounts are whole cents: 25000 is 250.00.
    EXPECT_EQ(values.Balance, 25000);
    EXPECT_EQ(values.CreditLimit, 500000);
    // The form gets only the masked text. CardNumber stays empty and CardNumberTyped false, so a
    // save can tell a card left alone from one typed in and never takes the mask for a number.
    EXPECT_EQ(values.CardNumberMasked, u"xxxxxxxxxxx0005"_s);
    EXPECT_FALSE(values.CardNumberTyped);
    EXPECT_TRUE(values.CardNumber.isEmpty());
    EXPECT_EQ(values.ExpMonth, 8);
    EXPECT_EQ(values.ExpYear, 2031);
    EXPECT_EQ(values.PaymentMethod.Name, u"Visa"_s);
    EXPECT_EQ(values.PriceLevel.Name, u"Dealer 10% off"_s);
    EXPECT_EQ(values.CustomerType.ListID, QString::fromLatin1(demo::CustomerTypeRetail));
    EXPECT_EQ(values.TaxItem.Name, u"State Tax"_s);
    EXPECT_FALSE(values.DefaultTaxItem);

    // The flag depends on the setting as well as on the customer. It was false above; once the
    // setting names this customer's tax item, a new load turns it on.
    DefaultTaxItemSetting.Set(Settings(), QString::fromLatin1(demo::ItemSalesTax));
    EXPECT_TRUE(editor.Load(QString::fromLatin1(demo::CustomerBaxter)).DefaultTaxItem);

    // Closing the form drops the number the component read.
    editor.DropCardData();
    EXPECT_TRUE(editor.QBCustomer().Property(u"CreditCardNumber"_s).isEmpty());
}

TEST_F(CustomerEditorTest, AnUntouchedSaveSendsNoReferenceNorCardAndKeepsTheAddress)
{
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values = editor.Load(QString::fromLatin1(demo::CustomerBaxter));
    m_texts.clear();
    // Typed as bare digits; the request below must carry it as 206-555-0199.
    values.Phone = u"2065550199"_s;
    QString error;
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();

    const QStringList sent = CustomerRequests();
    ASSERT_EQ(sent.size(), 1);
    // None of these was touched, so none may be in the request. The last entry is the stored card
    // number itself, which must not appear under some other element either.
    for (const char *absent : {"CustomerTypeRef", "TermsRef", "SalesRepRef", "SalesTaxCodeRef", "ItemSalesTaxRef",
                               "PriceLevelRef", "PreferredPaymentMethodRef", "CreditCardNumber", "OpenBalance",
                               "378282246310005"})
        EXPECT_FALSE(sent.first().contains(QLatin1StringView(absent))) << absent;
    EXPECT_TRUE(sent.first().contains(u"<Phone>206-555-0199</Phone>"_s));

    // Leaving an element out has to mean that QuickBooks keeps its value, so the card and the
    // references are read back and must be as before the save.
    const auto stored = Stored(QString::fromLatin1(demo::CustomerBaxter));
    EXPECT_EQ(stored->Property(u"CreditCardNumber"_s), u"378282246310005"_s);
    EXPECT_EQ(stored->Property(u"CustomerTypeName"_s), u"Retail"_s);
    EXPECT_EQ(stored->Property(u"PreferredPaymentMethodName"_s), u"Visa"_s);
    EXPECT_EQ(stored->Property(u"PriceLevelName"_s), u"Dealer 10% off"_s);
    // The billing memo was passed back as loaded. Pier 9 must still be the third street line and
    // the city line must still be in its own fields, not turned into a fourth street line.
    const TQBAddressFields billing = AddressFromXml(stored->Property(u"BillingAddress"_s));
    EXPECT_EQ(billing.Addr[2], u"Pier 9"_s);
    EXPECT_EQ(billing.City, u"Seattle"_s);
    EXPECT_EQ(billing.PostalCode, u"98101"_s);
    EXPECT_EQ(billing.Country, u"USA"_s);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages.first(), std::make_pair(CustomerChangedCode, u"Baxter Marine"_s));

    // A second save goes with the new EditSequence.
    values.Fax = u"2065550100"_s;
    // The same editor and values are used without another load, so the editor itself has to carry
    // over what the first save returned.
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();
}

TEST_F(CustomerEditorTest, ChangedReferencesCardAndPaymentMethodReachQuickBooks)
{
    // The cached customer follows the change.
    m_data->PopulateCustomers(u"B"_s);
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values = editor.Load(QString::fromLatin1(demo::CustomerBaxter));
    // A picked reference is given with true, its ListID and its name. The values from Load, saved
    // without such a change in the test above, sent no reference at all.
    values.CustomerType = {true, QString::fromLatin1(demo::CustomerTypeDealer), u"Dealer"_s};
    values.PaymentMethod = {true, QString::fromLatin1(demo::PaymentMasterCard), u"MasterCard"_s};
    // The number is given together with this flag, which a load leaves false.
    values.CardNumberTyped = true;
    values.CardNumber = u"4012888888881881"_s;
    values.ExpYear = 7;
    // The line "Attn: Dana Baxter" is gone and the postal code is new, so this memo no longer
    // matches the loaded address and is split anew: Pier 9 moves up to Addr[1] and Addr[2] becomes
    // empty.
    values.BillingMemo = u"Baxter Marine Supply\nPier 9\nSeattle, WA 98104\nUSA"_s;
    QString error;
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();

    const QStringList sent = CustomerRequests();
    // Changing the payment method of an existing customer takes a second request, which has its
    // own qbXML version 3.0 in the header. A new customer needs only one, with the payment method
    // inside it.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(1).contains(u"<?qbxml version=\"3.0\"?>"_s));
    EXPECT_TRUE(sent.at(1).contains(u"<PreferredPaymentMethodRef><ListID>80000033-1262304000</ListID>"_s));
    const auto stored = Stored(QString::fromLatin1(demo::CustomerBaxter));
    EXPECT_EQ(stored->Property(u"CustomerTypeName"_s), u"Dealer"_s);
    EXPECT_EQ(stored->Property(u"PreferredPaymentMethodName"_s), u"MasterCard"_s);
    EXPECT_EQ(stored->Property(u"CreditCardNumber"_s), u"4012888888881881"_s);
    // The year 7 was widened by the rule of CardExpirationYear before it was sent.
    EXPECT_EQ(stored->Property(u"CreditCardExpYear"_s), u"2007"_s);
    const TQBAddressFields billing = AddressFromXml(stored->Property(u"BillingAddress"_s));
    // The edited city line still reads as one: its fields take it.
    EXPECT_TRUE(billing.Addr[2].isEmpty());
    EXPECT_EQ(billing.City, u"Seattle"_s);
    EXPECT_EQ(billing.PostalCode, u"98104"_s);
    EXPECT_EQ(billing.Country, u"USA"_s);

    const TQBCustomer *cached = m_data->GetCustomerCache()->FindByListID(QString::fromLatin1(demo::CustomerBaxter));
    ASSERT_NE(cached, nullptr);
    // Nothing populates the cache again after the save, so these new values show that the save
    // itself updated the cached entry.
    EXPECT_EQ(cached->PaymentMethodFullName, u"MasterCard"_s);
    EXPECT_EQ(cached->BillPostalCode, u"98104"_s);

    // 1000 stays as typed.
    values = editor.Load(QString::fromLatin1(demo::CustomerBaxter));
    values.ExpYear = 1000;
    ASSERT_TRUE(editor.Save(values, error));
    EXPECT_EQ(Stored(QString::fromLatin1(demo::CustomerBaxter))->Property(u"CreditCardExpYear"_s), u"1000"_s);
}

TEST_F(CustomerEditorTest, ANewCustomerGetsItsOpeningBalanceAndJoinsItsBucket)
{
    // The bucket is loaded and empty before the save, so the one customer counted in it at the end
    // can only have come from the save.
    TQBCustomerCache *bucket = m_data->PopulateCustomers(u"K"_s);
    ASSERT_EQ(bucket->Customers->Count(), 0);
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values;
    values.CustomerName = u"Kim Kowalski"_s;
    values.FirstName = u"Kim"_s;
    values.LastName = u"Kowalski"_s;
    values.BillingMemo = u"Kim Kowalski\n9 Oak St\nEugene, OR 97401"_s;
    // In cents as well: 12345 goes out as 123.45, with AsOfDate as its date.
    values.Balance = 12345;
    values.AsOfDate = QDate(2010, 2, 1);
    values.PaymentMethod = {true, QString::fromLatin1(demo::PaymentCheck), u"Check"_s};
    values.PriceLevel = {true, QString::fromLatin1(demo::PriceLevelDealer), u"Dealer 10% off"_s};
    QString error;
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();

    const QString listId = editor.QBCustomer().Property(u"CustomerId"_s);
    ASSERT_FALSE(listId.isEmpty());
    const QStringList sent = CustomerRequests();
    ASSERT_EQ(sent.size(), 1);
    // The balance and its date are matched as one piece of text, so they must also stand next to
    // each other in this order.
    EXPECT_TRUE(sent.first().contains(u"<OpenBalance>123.45</OpenBalance><OpenBalanceDate>2010-02-01</OpenBalanceDate>"_s));
    // The payment method right after the credit limit.
    EXPECT_TRUE(sent.first().contains(
        u"</CreditLimit><PreferredPaymentMethodRef><ListID>80000031-1262304000</ListID></PreferredPaymentMethodRef>"_s));
    const auto stored = Stored(listId);
    EXPECT_EQ(stored->Cents(u"Balance"_s), 12345);
    EXPECT_EQ(stored->Property(u"PreferredPaymentMethodName"_s), u"Check"_s);
    EXPECT_EQ(stored->Property(u"PriceLevelName"_s), u"Dealer 10% off"_s);
    ASSERT_EQ(bucket->Customers->Count(), 1);
    EXPECT_EQ(bucket->Customers->GetItem(0)->ListID, listId);
    // The cached entry has the opening balance too, not just the name and id.
    EXPECT_EQ(bucket->Customers->GetItem(0)->Balance, 12345);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages.first(), std::make_pair(CustomerAddedCode, u"Kim Kowalski"_s));
}

TEST_F(CustomerEditorTest, RefusalsLeaveNothingSent)
{
    // A refusal shows itself in two ways: the component throws EibqCustomer with a code, while the
    // form's own address check makes Save return false and fills the error text. Callers of Save
    // have to handle both.
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values;
    QString error;
    // No name: the component refuses before sending.
    try {
        editor.Save(values, error);
        // Reached only if Save did not throw. FAIL also leaves the test, so the later steps do not
        // run on a customer saved by mistake.
        FAIL() << "saved without a name";
    } catch (const EibqCustomer &e) {
        EXPECT_EQ(e.Code(), 201);
    }
    // This name already belongs to a customer of the demo company. The text of the exception is
    // the input CustomerExistsText is made for.
    values.CustomerName = u"Jill Jones"_s;
    try {
        editor.Save(values, error);
        FAIL() << "saved a name in use";
    } catch (const EibqCustomer &e) {
        EXPECT_EQ(e.Code(), 805);
        EXPECT_EQ(CustomerExistsText(e.Text()), u"The customer \"Jill Jones\" already exists in QuickBooks."_s);
    }
    // Neither exception may have announced a customer, since nothing was added or changed.
    EXPECT_TRUE(m_messages.isEmpty());

    // Five lines before qbXML 6.0 are refused by the form.
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"5.0"_s);
    // The data is built again after the version is lowered, and the new editor after that, so that
    // the limit of 4 street lines applies to it.
    MakeData(false);
    TCustomerEditor older(*m_data);
    // Discards the requests of the attempts above, so that the empty list at the end speaks for
    // this save alone.
    CustomerRequests();
    values.CustomerName = u"Five Lines"_s;
    values.BillingMemo = u"1\n2\n3\n4\n5"_s;
    EXPECT_FALSE(older.Save(values, error));
    EXPECT_TRUE(error.contains(u"keeps only 4"_s));
    EXPECT_TRUE(CustomerRequests().isEmpty());
}

TEST_F(CustomerEditorTest, FiveAddressLinesWithQbXml60)
{
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values = editor.Load(QString::fromLatin1(demo::CustomerCarter));
    // Seven lines: five street lines, which is the limit with 6.0, then the city line and the
    // country. The fifth one has to arrive in Addr[4].
    values.BillingMemo = u"Chris Carter\nSuite 5\nFloor 2\nBuilding C\n12 Queen St W\nToronto, ON M5H 2M9\nCanada"_s;
    QString error;
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();
    const TQBAddressFields billing = AddressFromXml(Stored(QString::fromLatin1(demo::CustomerCarter))->Property(u"BillingAddress"_s));
    EXPECT_EQ(billing.Addr[4], u"12 Queen St W"_s);
    EXPECT_EQ(billing.City, u"Toronto"_s);
    EXPECT_EQ(billing.Country, u"Canada"_s);

    values = editor.Load(QString::fromLatin1(demo::CustomerCarter));
    values.BillingMemo = u"1\n2\n3\n4\n5\n6\nToronto, ON M5H 2M9"_s;
    EXPECT_FALSE(editor.Save(values, error));
    EXPECT_TRUE(error.contains(u"keeps only 5"_s));
}

// A new customer's address typed as a user types it: the city line and the
// country line after it go to their fields, and the street lines alone
// count against the five QuickBooks keeps.
TEST_F(CustomerEditorTest, ANewCustomersCityLineAndCountryGoToTheirFields)
{
    TCustomerEditor editor(*m_data);
    TCustomerFormValues values;
    values.CustomerName = u"Morgan North"_s;
    // There is no loaded address to compare with, so the last two lines have to be recognised from
    // the text alone. "Building C, Suite 100" also has a comma and must stay a street line.
    values.BillingMemo = u"Morgan North\n1200 Northwest Blvd\nBuilding C, Suite 100\nEugene, OR 97401\nUSA"_s;
    QString error;
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();
    const QString listId = editor.QBCustomer().Property(u"CustomerId"_s);
    TQBAddressFields billing = AddressFromXml(Stored(listId)->Property(u"BillingAddress"_s));
    EXPECT_EQ(billing.Addr[2], u"Building C, Suite 100"_s);
    // If the city line had been taken as a street line, it would be here.
    EXPECT_TRUE(billing.Addr[3].isEmpty());
    EXPECT_EQ(billing.City, u"Eugene"_s);
    EXPECT_EQ(billing.State, u"OR"_s);
    EXPECT_EQ(billing.PostalCode, u"97401"_s);
    EXPECT_EQ(billing.Country, u"USA"_s);

    // Five street lines fit beside the city line and the country.
    TCustomerEditor second(*m_data);
    values.CustomerName = u"Morgan South"_s;
    values.BillingMemo =
        u"Morgan South\n1200 Northwest Blvd\nBuilding C, Suite 100\nDock 2\nRear door\nEugene, OR 97401\nUSA"_s;
    ASSERT_TRUE(second.Save(values, error)) << error.toStdString();
    billing = AddressFromXml(Stored(second.QBCustomer().Property(u"CustomerId"_s))->Property(u"BillingAddress"_s));
    // The seven lines split into five street lines, the city line and the country, so the save
    // passes the limit of 5 with the last street line in Addr[4].
    EXPECT_EQ(billing.Addr[4], u"Rear door"_s);
    EXPECT_EQ(billing.City, u"Eugene"_s);
    EXPECT_EQ(billing.Country, u"USA"_s);
}

TEST_F(CustomerEditorTest, WithoutQbXml41NoPriceLevelIsSent)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"3.0"_s);
    // Has to follow the change of version, so that the editor made from this data sees 3.0 as the
    // highest one.
    MakeData(false);
    TCustomerEditor editor(*m_data);
    EXPECT_FALSE(editor.SupportsPriceLevels());
    TCustomerFormValues values = editor.Load(QString::fromLatin1(demo::CustomerBrown));
    // Picked on purpose although the editor reports no support for price levels: the save must
    // still succeed and simply leave the reference out, rather than send an element the version
    // does not know.
    values.PriceLevel = {true, QString::fromLatin1(demo::PriceLevelDealer), u"Dealer 10% off"_s};
    QString error;
    // Empties the record, so that the single request counted below is the one from this save.
    CustomerRequests();
    ASSERT_TRUE(editor.Save(values, error)) << error.toStdString();
    const QStringList sent = CustomerRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent.first().contains(u"PriceLevelRef"_s));
}

} // namespace
