/*
 * Exercises how a received payment is spread over open invoices, charged to a card, added to
 * QuickBooks, printed on a receipt and found again by search. The first tests work mostly on
 * values in memory; those on PaymentSaveTest talk to a demo company served in process and to a
 * merchant service over HTTP. There rows are loaded, an amount is entered and
 * SavePaymentToQuickBooks journals the charge, charges the card and adds the payment, while
 * RecordJournalPayment finishes a row whose add failed. Tests inject faults or canned gateway
 * answers, then compare the merchant's charge count, the journal rows and the payments QuickBooks
 * lists.
 */
#include "HTTPServiceHost.h"
#include "QBDemoCompany.h"
#include "QBMSService.h"
#include "QBStandInFixture.h"
#include "ROServer.h"
#include "Registry.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "uChargeJournal.h"
#include "uPaymentApplication.h"
#include "uPaymentReceipt.h"
#include "uPaymentSave.h"
#include "uPaymentSearch.h"
#include "uQBConnection.h"
#include "DateTime.h"
#include "uQBCCAuthorize.h"
#include "uQBReceivedPayments.h"
#include "uQBRequest.h"
#include "XmlTree.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>

#include <cmath>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace korv;
namespace demo = korv::testsvc::qbdemo;
using korv::testsvc::TQBMSService;
using korv::testsvc::TQBStandIn;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString and not in the anonymous one below. With it a failed comparison shows readable
// text rather than the string's elements.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Turns a decimal literal into a Currency counted in ten-thousandths, so 1240.105 becomes
// 12401050.
Currency Money(double value)
{
    // Rounds instead of casting: a product such as 1234.56 * 10000 can land a hair under the whole
    // number in binary, and truncation would then lose a unit and break the exact comparisons.
    return Currency(std::llround(value * 10000));
}

// Rows as the frame adds them: invoices due 80 and 50, in that order.
TPaymentApplication EightyAndFifty()
{
    TPaymentApplication application;
    // Both rows start unticked with a payment of 0. The two equal amounts are the original amount
    // and the amount due, so neither invoice is partly paid yet, and the last field is the
    // transaction id that ends up in TxnID.
    application.Rows = {{false, QDate(2010, 4, 1), "4401", Money(80), Money(80), 0, demo::InvoicePayne80},
                        {false, QDate(2010, 4, 2), "4402", Money(50), Money(50), 0, demo::InvoicePayne50}};
    return application;
}

// Renders the rows as one line, such as "+80.00 -0.00": plus for a ticked row, minus for an
// unticked one, then its payment. The payment is written for unticked rows too, so one left with
// money on it would show up.
QString Marks(const TPaymentApplication &application)
{
    QStringList marks;
    for (const TOpenInvoiceRow &row : application.Rows)
        marks << QStringLiteral("%1%2").arg(row.Pay ? "+" : "-", FormatCurrency00(row.Payment));
    return marks.join(u' ');
}

// AmountDue sums the whole balance of the ticked rows and leaves the others out. An amount of 100
// pays 80 and then 20, which ticks both rows, so 80 + 50 = 130 is due and 30 is short. An amount
// of 80 stops at the first row, so 80 is due and nothing is short.
TEST(PaymentApplication, AmountIsSpreadInRecordOrder)
{
    struct Case {
        double amount;
        const char *marks;
        double due, applied, difference;
        const char *caption;
    } cases[] = {
        {100, "+80.00 +20.00", 130, 100, 30, "Underpayment:"},
        {150, "+80.00 +50.00", 130, 130, 20, "Overpayment:"},
        {80, "+80.00 -0.00", 80, 80, 0, "Overpayment:"},
        {0, "-0.00 -0.00", 0, 0, 0, "Overpayment:"},
    };
    // Each case takes fresh rows, because ticks and payments left by the case before would change
    // where the next amount goes.
    for (const Case &c : cases) {
        TPaymentApplication application = EightyAndFifty();
        application.EnterAmount(Money(c.amount));
        EXPECT_EQ(Marks(application), c.marks) << c.amount;
        const TPaymentTotals totals = application.Totals();
        EXPECT_EQ(totals.AmountDue, Money(c.due)) << c.amount;
        EXPECT_EQ(totals.Applied, Money(c.applied)) << c.amount;
        // The size of the difference is compared here; its direction is checked through the
        // caption, where an exact payment and an empty one both read "Overpayment:".
        EXPECT_EQ(std::abs(totals.Difference), Money(c.difference)) << c.amount;
        EXPECT_EQ(totals.Caption(), c.caption) << c.amount;
        // Entering 0 counts as no amount typed, which decides how a later tick behaves: with an
        // amount typed, a tick may use just what is left of it.
        EXPECT_EQ(application.AmountEntered, c.amount != 0);
    }
    TPaymentApplication application = EightyAndFifty();
    // Caught by hand instead of with EXPECT_THROW because the message shown to the user is part of
    // what is checked. ADD_FAILURE reports the case where nothing is thrown.
    try {
        application.EnterAmount(-Money(1));
        ADD_FAILURE();
    } catch (const EPaymentInput &error) {
        EXPECT_EQ(error.Message(), "Payments cannot be negative.");
    }
}

// SetPayMark returns whether the change was accepted. It behaves differently with and without a
// typed amount, so both are walked through, followed by payments typed straight into a row.
TEST(PaymentApplication, PayMarksAndPaymentCells)
{
    // No amount typed: a tick pays the row whole and raises the amount.
    TPaymentApplication application;
    application.Rows = {{false, QDate(2010, 4, 1), "1", Money(45.10), Money(45.10), 0, "T1"},
                        {false, QDate(2010, 4, 2), "2", Money(50), Money(50), 0, "T2"}};
    EXPECT_TRUE(application.SetPayMark(0, true));
    EXPECT_EQ(application.Rows[0].Payment, Money(45.10));
    EXPECT_EQ(application.Amount, Money(45.10));
    EXPECT_TRUE(application.SetPayMark(0, false));
    EXPECT_EQ(application.Rows[0].Payment, 0);
    EXPECT_EQ(application.Amount, Money(45.10));   // never lowered

    // 100 typed and fully applied: a further tick is taken back.
    application = EightyAndFifty();
    application.EnterAmount(Money(100));
    // Unticking the second row frees its 20 while the amount stays at 100. That 20 is what the
    // next tick finds, so the row comes back with 20 and not with its full 50.
    application.SetPayMark(1, false);
    EXPECT_EQ(Marks(application), "+80.00 -0.00");
    EXPECT_TRUE(application.SetPayMark(1, true));
    EXPECT_EQ(Marks(application), "+80.00 +20.00");
    // By now 80 + 20 uses up the typed 100, so a third row has nothing to draw on. The tick is
    // refused and the rows before it keep their payments.
    application.Rows.push_back({false, QDate(2010, 4, 3), "3", Money(10), Money(10), 0, "T3"});
    EXPECT_FALSE(application.SetPayMark(2, true));
    EXPECT_EQ(Marks(application), "+80.00 +20.00 -0.00");

    // Payment cells.
    const struct {
        double value;
        const char *error;
    } cells[] = {{-1, "Payments cannot be negative."}, {50.01, "You may not pay more than the amount due."}};
    for (const auto &cell : cells) {
        try {
            // Row 1 has 50 due, so 50.01 is the smallest excess in whole cents, and -1 tests the
            // lower bound. Both have to throw; the accepted limit of exactly 50 follows below.
            application.SetRowPayment(1, Money(cell.value));
            ADD_FAILURE() << cell.value;
        } catch (const EPaymentInput &error) {
            EXPECT_EQ(error.Message(), cell.error);
        }
    }
    application.SetRowPayment(1, Money(50));
    EXPECT_EQ(application.Amount, Money(130));   // raised to what is applied
    // A payment of 0 also takes the tick away, so a row cannot stay marked as paid with nothing
    // applied to it.
    application.SetRowPayment(0, 0);
    EXPECT_FALSE(application.Rows[0].Pay);
}

// The flag passed to PaymentCents and CardChargeProblem says whether an overpayment is kept as a
// credit. It decides whether the recorded amount is the typed one or just what was applied, and
// the card may not be charged above it.
TEST(PaymentApplication, OneAmountForQuickBooksAndTheCard)
{
    // 150 received, one invoice of 100 ticked.
    TPaymentApplication application;
    application.Rows = {{false, QDate(2010, 4, 1), "1", Money(100), Money(100), 0, "T-1"}};
    application.EnterAmount(Money(150));
    EXPECT_EQ(application.Applied(), Money(100));
    // With the credit kept, all 150 is recorded, giving 15000 cents. Without it the payment stops
    // at the 100 applied, giving 10000 cents, which is why a card charge of 150 is then reported
    // as a problem.
    EXPECT_EQ(application.PaymentCents(true), 15000);
    EXPECT_EQ(application.PaymentCents(false), 10000);
    EXPECT_EQ(application.CardChargeProblem(true), "");
    EXPECT_EQ(application.CardChargeProblem(false).toStdString(),
              "The card would be charged more than this payment records. Tick \"Keep overpayment as a credit to be "
              "used later\" or lower the amount.");
    EXPECT_EQ(application.AppliedToTransactionDetails(),
              "<AppliedToTxnAdd><TxnID>T-1</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");

    // Nothing ticked: the typed amount, for future transactions.
    application.SetPayMark(0, false);
    EXPECT_EQ(application.PaymentCents(false), 15000);
    EXPECT_EQ(application.CardChargeProblem(false), "");
    TibqReceivePayment component;
    // The component has to agree with PaymentCents: the same 15000 cents, and a target of future
    // transactions since no row is ticked.
    application.FillPaymentComponent(component, false);
    EXPECT_EQ(component.ApplyTo, TibqReceivePayment::atFutureTransactions);
    EXPECT_EQ(component.Cents("Amount"), 15000);
}

// The request text goes to QuickBooks, not to a reader, so it must not follow the user's locale.
// German would write 1.234,56, with a comma for the decimals and a point between the thousands.
TEST(PaymentApplication, AppliedAmountsUseAPointInAnyLocale)
{
    // A default-constructed QLocale takes the current default, so this keeps the setting that is
    // restored below.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TPaymentApplication application = EightyAndFifty();
    application.Rows[0].AmountDue = Money(1234.56);
    // The first row takes 1234.56 of the 1240.105, which leaves 5.545 for the second. That is
    // written with two decimals as 5.55, so the half cent is rounded up.
    application.EnterAmount(Money(1240.105));
    const QString text = application.AppliedToTransactionDetails();
    // The default locale belongs to the whole process. It is put back before the comparison so
    // that later tests do not run under German formats.
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("<AppliedToTxnAdd><TxnID>%1</TxnID><PaymentAmount>1234.56</PaymentAmount>"
                                   "</AppliedToTxnAdd><AppliedToTxnAdd><TxnID>%2</TxnID><PaymentAmount>5.55"
                                   "</PaymentAmount></AppliedToTxnAdd>")
                        .arg(demo::InvoicePayne80, demo::InvoicePayne50));
}

// The buffer itself is looked at, because IsEmpty would also be true if just the length were reset
// and the digits were still in memory.
TEST(CardSecret, ClearingOverwritesTheBuffer)
{
    TCardSecret code(QStringLiteral("0123"));
    EXPECT_EQ(code.Reveal(), "0123");   // the leading zero stays
    TCardSecret number(QStringLiteral("4012888888881881"));
    EXPECT_EQ(number.Masked(), "xxxxxxxxxxxx1881");
    EXPECT_EQ(number.LastFour(), "1881");
    // Pointer and capacity are noted before Clear, so that the same memory can be read again
    // afterwards.
    const char16_t *buffer = number.RawBuffer();
    const int capacity = number.Capacity();
    number.Clear();
    EXPECT_TRUE(number.IsEmpty());
    // An ASSERT, because the next line reads through the old pointer. If Clear had swapped the
    // buffer, that pointer might refer to freed memory and the test must stop here.
    ASSERT_EQ(number.RawBuffer(), buffer);
    EXPECT_TRUE(std::all_of(buffer, buffer + capacity, [](char16_t c) { return c == 0; }));
    // A shorter value leaves nothing of the longer one behind it.
    number.Assign(QStringLiteral("4111111111111111"));
    number.Assign(QStringLiteral("42"));
    // "42" fills the first two characters, so every one from index 2 to the end of the capacity
    // has to be zero, including those where the sixteen digits stood.
    EXPECT_TRUE(std::all_of(number.RawBuffer() + 2, number.RawBuffer() + number.Capacity(),
                            [](char16_t c) { return c == 0; }));
    // A move has to empty its source, or the secret would live on in two objects. Reading number
    // after the move is therefore intended.
    TCardSecret moved(std::move(number));
    EXPECT_EQ(moved.Reveal(), "42");
    EXPECT_TRUE(number.IsEmpty());
}

// A payment with invoice rows of the given balances and amounts applied.
std::unique_ptr<TQBReceivedPayment> Payment(int invoices, Currency balance, Currency amount)
{
    auto payment = std::make_unique<TQBReceivedPayment>();
    for (int i = 0; i < invoices; ++i) {
        TQBInvoicePayment *invoice = payment->InvoicePayments->AddNew();
        invoice->BalanceRemaining = balance;
        invoice->Amount = amount;
        // The total due is kept by hand as the sum of the row balances; three invoices of 10 make
        // 30.
        payment->AmountDue += balance;
    }
    return payment;
}

// Follows one payment through the receipt: 80 + 20 = 100 applied, 150 - 100 = 50 change, 130 - 100
// = 30 still due. What the customer owes beyond these invoices is the customer balance less the
// amount due, here 130 - 130 = 0.
TEST(PaymentReceipt, TotalsCountWhatWasApplied)
{
    // 150 received for invoices due 80 and 50 (80 and 20 applied), a balance of 130.
    auto payment = std::make_unique<TQBReceivedPayment>();
    payment->TotalAmount = Money(150);
    payment->AmountDue = Money(130);
    payment->CustomerBalance = Money(130);
    payment->KeepCredit = true;
    TQBInvoicePayment *first = payment->InvoicePayments->AddNew();
    first->BalanceRemaining = Money(80);
    first->Amount = Money(80);
    TQBInvoicePayment *second = payment->InvoicePayments->AddNew();
    second->BalanceRemaining = Money(50);
    second->Amount = Money(20);
    TReceiptTotals totals = ComputeReceiptTotals(*payment);
    EXPECT_EQ(totals.AmountDue, Money(130));
    EXPECT_EQ(totals.Applied, Money(100));
    EXPECT_EQ(totals.Change, Money(50));
    EXPECT_EQ(totals.ChangeCaption, "Credit:");
    EXPECT_EQ(totals.BalanceDue, Money(30));
    EXPECT_TRUE(totals.HasOtherDue);
    EXPECT_EQ(totals.OtherDue, 0);

    // Without the credit the same 50 is handed back, so the caption changes and the figure does
    // not. A balance of 200 against 130 due leaves 70 owed elsewhere.
    payment->KeepCredit = false;
    payment->CustomerBalance = Money(200);
    totals = ComputeReceiptTotals(*payment);
    EXPECT_EQ(totals.ChangeCaption, "Change:");
    EXPECT_EQ(totals.OtherDue, Money(70));
    // With a customer balance of 0, under the 130 due, the receipt has no other amount to show,
    // and HasOtherDue says so instead of giving a negative figure.
    payment->CustomerBalance = 0;
    payment->TotalAmount = Money(90);   // less than applied: no change
    totals = ComputeReceiptTotals(*payment);
    EXPECT_FALSE(totals.HasOtherDue);
    EXPECT_EQ(totals.Change, 0);
}

// 25.00 in cash with no invoice ticked and "Keep overpayment as a credit"
// unchecked: QuickBooks keeps all of it unapplied, so the receipt says so.
TEST(PaymentReceipt, MoneyAppliedToNothingIsACredit)
{
    auto payment = std::make_unique<TQBReceivedPayment>();
    payment->TotalAmount = Money(25);
    // With this flag off and invoices paid, the excess is captioned "Change:", as the test above
    // shows. Here Applied is 0, and that alone turns the caption to "Credit:".
    payment->KeepCredit = false;
    const TReceiptTotals totals = ComputeReceiptTotals(*payment);
    EXPECT_EQ(totals.Applied, 0);
    EXPECT_EQ(totals.Change, Money(25));
    EXPECT_EQ(totals.ChangeCaption, "Credit:");
}

// The pair is the page's first row and the one after its last, both counted from 0. Thirty
// invoices make two pages, and the second covers {29, 30}, a single row. No invoices still give
// one page with the empty range {0, 0}.
TEST(PaymentReceipt, TwentyNineRowsToAPage)
{
    const struct {
        int invoices, pages;
        std::pair<int, int> last;
    } cases[] = {{0, 1, {0, 0}}, {29, 1, {0, 29}}, {30, 2, {29, 30}}, {58, 2, {29, 58}}, {59, 3, {58, 59}}};
    for (const auto &c : cases) {
        const auto payment = Payment(c.invoices, Money(10), Money(10));
        EXPECT_EQ(ReceiptPageCount(*payment), c.pages) << c.invoices;
        // Pages are counted from 0 here, so the last one is the page count less one.
        EXPECT_EQ(ReceiptPageRows(*payment, c.pages - 1), c.last) << c.invoices;
    }
}

// The journal is the record of a charge that QuickBooks does not have yet. It has to outlive the
// program, be closed to other users of the machine and hold no full card number or security code.
TEST(ChargeJournal, RowsSurviveAndAreOwnerOnly)
{
    const QString file = test::Folders().root + QStringLiteral("/journal-survives/ChargeJournal.db");
    qint64 id = 0;
    {
        // The inner scope destroys this journal before the file is opened again, so what is
        // checked later was read back from disk and not from memory.
        TChargeJournal journal(file);
        TChargeJournalEntry entry;
        entry.CustomerName = QStringLiteral("Pat Payne");
        entry.AmountCents = 15000;
        entry.MaskedCardNumber = QStringLiteral("4012888888881881");   // masked on the way in
        id = journal.BeginCharge(entry);
        // The XML goes in with the full number and the security code. Read back below, it has the
        // number masked and the code element gone altogether.
        journal.MarkCharged(id, QStringLiteral("TEST-1"), QStringLiteral("A1"),
                            QStringLiteral("<CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>"
                                           "4012888888881881</CreditCardNumber><CardSecurityCode>0123"
                                           "</CardSecurityCode></CreditCardTxnInputInfo></CreditCardTxnInfo>"));
        // The program stops here, between the charge and the add.
    }
    const QFile::Permissions permissions = QFile::permissions(file);
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    TChargeJournal reopened(file);
    const auto open = reopened.OpenEntries();
    // Stops the test if the count is wrong, since first() on an empty list is not allowed.
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().State, TChargeState::Charged);
    EXPECT_EQ(open.first().MaskedCardNumber, "xxxxxxxxxxxx1881");
    EXPECT_EQ(open.first().CardTxnInfo, "<CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>"
                                        "xxxxxxxxxxxx1881</CreditCardNumber></CreditCardTxnInputInfo></CreditCardTxnInfo>");
    // A recorded row leaves the open list but stays in the journal, so the history of the charge
    // can still be read.
    reopened.MarkRecorded(id, QStringLiteral("T-9"), QStringLiteral("by user"));
    EXPECT_TRUE(reopened.OpenEntries().isEmpty());
    EXPECT_EQ(reopened.AllEntries().size(), 1);
}

// Not the card on file, which QuickBooks holds by the customer's leave.
const QString TestCard = QStringLiteral("4242424242424242");
// The leading zero shows whether the code travels as text; passed through a number it would reach
// the merchant as 123.
const QString TestCode = QStringLiteral("0123");

// The demo company in process, the merchant service over HTTP, a journal.
class PaymentSaveTest : public QBStandInTest {
protected:
    // The host is built over m_server, so m_server has to be declared before m_host: members are
    // constructed in the order of their declaration, not of this list.
    PaymentSaveTest() : m_host(m_server)
    {
        // Routes go in before the host starts to serve. The body of the constructor is late enough
        // for this, as m_merchant is declared after m_host and exists by now.
        m_host.AddRoutes([this](testsvc::THTTPRoutes &http) { m_merchant.Install(http); });
        m_host.Start();
        // The address comes from the running host and is put where the card charge looks for its
        // gateway, so charges in these tests go to m_merchant.
        m_context.GetSettings()->SetString(QStringLiteral("QBMSGatewayURL"), m_host.BaseURL() + "/j/AppGateway");
        m_authorizer.SetRegistryKey(m_key);
        // The ticket is stored under the same key the authorizer was given. With two different
        // keys the authorizer would not find the ticket it signs on with.
        SaveMerchantTicket(m_key, QString::fromUtf16(QBMSConnectionTicketValue), m_merchant.IssueConnectionTicket());
    }
    ~PaymentSaveTest() override
    {
        TRegistry reg;
        // The registry outlives the fixture, so the key with the ticket is removed here.
        reg.DeleteKey(m_key);
    }
    void SetUp() override
    {
        // The base class sets up first, then the journal is opened on a path made from m_file.
        // Tests count its rows from zero, so it has to start empty.
        QBStandInTest::SetUp();
        m_journal = std::make_unique<TChargeJournal>(m_file + QStringLiteral(".journal"));
    }

    // Loads the rows from the company on every call, so calling it after a save shows what
    // QuickBooks now holds open and not what the test computed.
    TPaymentApplication Payne()
    {
        TPaymentApplication application;
        application.LoadOpenInvoices(Connection(), QStringLiteral("Pat Payne"));
        return application;
    }
    TPaymentHeader Header(bool keepCredit)
    {
        TPaymentHeader header;
        header.ConnectionString = Connection();
        header.CustomerListID = demo::CustomerPayne;
        header.CustomerName = QStringLiteral("Pat Payne");
        header.PaymentMethodId = demo::PaymentVisa;
        header.Memo = QStringLiteral("counter");
        header.RefNumber = QStringLiteral("R-1");
        header.TxnDate = QDate(2010, 5, 3);
        header.KeepCredit = keepCredit;
        // Selects the newer message form; the journal row of a card payment made with this header
        // carries version 4.1.
        header.SupportsVersion41 = true;
        return header;
    }
    // Builds a new card for each payment, because a save empties the number and the code of the
    // one it is given.
    static TCardChargeData Card(const QString &number = TestCard)
    {
        TCardChargeData card;
        card.NameOnCard = QStringLiteral("Pat Payne");
        card.CardNumber.Assign(number);
        card.SecurityCode.Assign(TestCode);
        card.ExpirationMonth = 11;
        card.ExpirationYear = 2031;
        card.StreetAddress = QStringLiteral("9 Bay Rd");
        card.PostalCode = QStringLiteral("97210");
        return card;
    }
    // Counts the add requests in the company's log, not the payments. An add that was carried out
    // but whose reply was lost counts too, so a second attempt would show.
    int Adds() const { return int(Log().filter(QStringLiteral("ReceivePaymentAddRq")).size()); }
    // The customer's payments in QuickBooks: "amount/card transaction".
    QStringList PaymentsInQuickBooks()
    {
        // Asks the company with a query of its own, so the result does not rest on what the save
        // returned.
        TibqQBObject object;
        object.QBConnectionString = Connection();
        object.QBXMLVersion = QStringLiteral("4.1");
        const QString answer = object.ProcessQBXMLRequest(QStringLiteral(
            "<?xml version=\"1.0\"?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
            "<ReceivePaymentQueryRq><EntityFilter><FullName>Pat Payne</FullName></EntityFilter>"
            "</ReceivePaymentQueryRq></QBXMLMsgsRq></QBXML>"));
        QStringList payments;
        QBWalkResponse(answer, QStringLiteral("ReceivePaymentQueryRs"),
                       [](const QString &name) { return name == u"ReceivePaymentRet"; },
                       [&](const TXmlNode &ret) {
                           // A check payment has no card block, so the part after the slash stays
                           // empty, as in "100.00/". Both levels are tested for null before they
                           // are read.
                           const TXmlNode *info = ret.FirstChild(QStringLiteral("CreditCardTxnInfo"));
                           const TXmlNode *result = info ? info->FirstChild(QStringLiteral("CreditCardTxnResultInfo")) : nullptr;
                           payments << ret.ChildText(QStringLiteral("TotalAmount")) + u'/' +
                                           (result ? result->ChildText(QStringLiteral("CreditCardTransID")) : QString());
                       });
        return payments;
    }

    // Shared by the authorizer and the stored ticket, and deleted by the destructor.
    QString m_key = QStringLiteral("Software\\Quellton, Inc.\\KORV\\QBMS\\");
    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
    TQBMSService m_merchant;
    TkxApplicationContext m_context;
    TQBCCAuthorize m_authorizer;
    // Held by pointer because it is opened in SetUp and not in the constructor.
    std::unique_ptr<TChargeJournal> m_journal;
};

// A customer without open invoices gives no rows and a balance of 0 rather than an error. Row
// order matters as well as the count, since entered amounts are spread from the first row on.
TEST_F(PaymentSaveTest, OpenInvoicesOfTheDemoCustomers)
{
    const struct {
        const char *name;
        int rows;
        double balance;
    } cases[] = {{"Pat Payne", 2, 130}, {"Fleet Thirty", 30, 765}, {"Nora Nopay", 0, 0}};
    for (const auto &c : cases) {
        TPaymentApplication application;
        application.LoadOpenInvoices(Connection(), c.name);
        EXPECT_EQ(int(application.Rows.size()), c.rows) << c.name;
        EXPECT_EQ(application.CustomerBalance, Money(c.balance)) << c.name;
    }
    const TPaymentApplication payne = Payne();
    EXPECT_EQ(payne.Rows[0].Number, "4401");
    EXPECT_EQ(payne.Rows[0].AmountDue, Money(80));
    EXPECT_EQ(payne.Rows[0].OriginalAmount, Money(80));
    EXPECT_EQ(payne.Rows[0].Date, QDate(2010, 4, 1));
    EXPECT_EQ(payne.Rows[1].TransactionId, demo::InvoicePayne50);
    EXPECT_TRUE(Log().contains("InvoiceQueryRq 2.1 2.1")) << Log().join(u'\n').toStdString();
}

TEST_F(PaymentSaveTest, CheckPaymentLowersTheBalances)
{
    // 150 by check over 80 and 50 without the credit box: 100 over the two, and the extra 50 not recorded.
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(100));
    TPaymentHeader header = Header(false);
    header.PaymentMethodId = demo::PaymentCheck;
    // A payment by check needs no card, authorizer or journal, so all three are null, and below
    // neither a charge nor a journal row may appear.
    const TSavedPayment saved = SavePaymentToQuickBooks(application, header, nullptr, nullptr, nullptr);
    EXPECT_EQ(saved.Cents, 10000);
    EXPECT_FALSE(saved.TxnID.isEmpty());
    EXPECT_EQ(saved.JournalId, 0);
    EXPECT_EQ(m_merchant.ChargeCount(), 0);
    EXPECT_TRUE(m_journal->AllEntries().isEmpty());
    // The 100 paid 80 and then 20 of the 50. The first invoice is settled and no longer listed;
    // the second stays with 30 due.
    const TPaymentApplication left = Payne();
    ASSERT_EQ(left.Rows.size(), 1u);
    EXPECT_EQ(left.Rows[0].Number, "4402");
    EXPECT_EQ(left.Rows[0].AmountDue, Money(30));
    EXPECT_EQ(left.CustomerBalance, Money(30));
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"100.00/"}));

    // Nothing ticked: for future transactions, the typed amount.
    TPaymentApplication future = Payne();
    future.EnterAmount(Money(25));
    // EnterAmount has spread the 25 over the open row. The reset takes that away, and the amount
    // is then set directly, since entering it again would tick the row once more.
    future.ResetAmounts();
    future.Amount = Money(25);
    SavePaymentToQuickBooks(future, header, nullptr, nullptr, nullptr);
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"100.00/", "25.00/"}));
    // The balance stays at 30 because the 25 was applied to no invoice.
    EXPECT_EQ(Payne().CustomerBalance, Money(30));
}

TEST_F(PaymentSaveTest, CardIsChargedWhatQuickBooksRecords)
{
    // 150 over the invoice of 80 alone, the excess kept as a credit.
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(150));
    // Entering 150 paid 80 and 50. Taking the second row back leaves 80 applied but the amount at
    // 150, and with the credit kept all of it is recorded and charged.
    application.SetRowPayment(1, 0);
    TCardChargeData card = Card();
    const TSavedPayment saved = SavePaymentToQuickBooks(application, Header(true), &card, &m_authorizer, m_journal.get());
    EXPECT_EQ(saved.Cents, 15000);
    ASSERT_TRUE(m_merchant.LastCharge());
    EXPECT_EQ(m_merchant.LastCharge()->Amount, "150.00");
    EXPECT_EQ(m_merchant.LastCharge()->CardNumber, TestCard);
    EXPECT_EQ(m_merchant.LastCharge()->CardSecurityCode, TestCode);
    // The payment in QuickBooks carries the merchant's transaction id, which ties the two records
    // of the charge together.
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"150.00/" + saved.MerchantTransactionId}));
    // After the charge the number and code are gone; the last four stay.
    EXPECT_TRUE(card.CardNumber.IsEmpty());
    EXPECT_TRUE(card.SecurityCode.IsEmpty());
    EXPECT_EQ(card.LastFour, "4242");
    const auto row = m_journal->Entry(saved.JournalId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->State, TChargeState::Recorded);
    EXPECT_EQ(row->TxnID, saved.TxnID);
    EXPECT_EQ(row->AmountCents, 15000);
    EXPECT_EQ(row->MaskedCardNumber, "xxxxxxxxxxxx4242");
    EXPECT_EQ(row->QBXMLVersion, "4.1");

    // Nothing of the card in the journal, the hives or any other file of the test.
    for (QDirIterator it(test::Folders().root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        // Looks for the number as single bytes and, below, as the UTF-16 that a QString holds,
        // because a file could contain either form. Sixteen characters make 32 bytes there.
        EXPECT_FALSE(bytes.contains(TestCard.toUtf8())) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(TestCard.utf16()), TestCard.size() * 2)))
            << file.fileName().toStdString();
        // The code is searched for together with its tag, as four digits alone could turn up in a
        // file by chance.
        EXPECT_FALSE(bytes.contains("CardSecurityCode>" + TestCode.toUtf8())) << file.fileName().toStdString();
    }
}

TEST_F(PaymentSaveTest, CardAboveTheRecordedAmountIsRefusedBeforeAnyCharge)
{
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(150));   // 130 applied, no credit
    TCardChargeData card = Card();
    try {
        // The check has to come before the first lasting step. Made later, it would leave a charge
        // of 150 against a payment of 130, so no charge, no journal row and no add may exist
        // afterwards.
        SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get());
        ADD_FAILURE();
    } catch (const EPaymentInput &error) {
        EXPECT_TRUE(error.Message().startsWith("The card would be charged more than this payment records."));
    }
    EXPECT_EQ(m_merchant.ChargeCount(), 0);
    EXPECT_TRUE(m_journal->AllEntries().isEmpty());
    EXPECT_EQ(Adds(), 0);
}

TEST_F(PaymentSaveTest, FailedAddLeavesAChargedRowRecordedOnceLater)
{
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(100));
    // The company refuses the add while the merchant still accepts the charge. That leaves money
    // taken and no payment, the state the journal is there for.
    TQBStandIn::InjectError(m_file, QStringLiteral("ReceivePaymentAddRq"), 3180,
                            QStringLiteral("There was an error when saving a Receive Payment."));
    TCardChargeData card = Card();
    qint64 id = 0;
    try {
        SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get());
        ADD_FAILURE();
    } catch (const EPaymentNotRecorded &error) {
        // The error carries the journal id, so the caller can lead the user to the row that is
        // still open.
        id = error.JournalId();
        EXPECT_TRUE(error.Charged().startsWith("$100.00 was charged to the card xxxxxxxxxxxx4242 (transaction "))
            << error.Charged().toStdString();
        EXPECT_TRUE(error.Reason().contains("3180")) << error.Reason().toStdString();
        EXPECT_TRUE(error.Message().contains("QuickBooks did not record the payment: ")) << error.Message().toStdString();
    }
    // The charge went through, so the number and code are cleared even though the save as a whole
    // failed.
    EXPECT_TRUE(card.CardNumber.IsEmpty());
    const auto open = m_journal->OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().Id, id);
    EXPECT_EQ(open.first().State, TChargeState::Charged);
    EXPECT_TRUE(PaymentsInQuickBooks().isEmpty());

    // QuickBooks takes it at the next opening: once, with the same amount and card transaction.
    TQBStandIn::InjectError(m_file, QStringLiteral("ReceivePaymentAddRq"), 0, QString());
    // Works from the journal row alone: the card data is gone by now, and the charge must not be
    // made again.
    const QString txnId = RecordJournalPayment(Connection(), *m_journal, open.first());
    EXPECT_FALSE(txnId.isEmpty());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"100.00/" + open.first().MerchantTransactionId}));
    EXPECT_TRUE(m_journal->OpenEntries().isEmpty());
    // "added" means that the payment had to be sent now. A payment that QuickBooks turned out to
    // have already is resolved as "found" in the tests below.
    EXPECT_EQ(m_journal->Entry(id)->Resolution, "added");
    EXPECT_EQ(m_merchant.ChargeCount(), 1);
    // Its invoices were paid by it.
    EXPECT_EQ(Payne().CustomerBalance, Money(30));
}

TEST_F(PaymentSaveTest, PaymentTakenWithItsReplyLostIsFoundNotWrittenTwice)
{
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(80));
    // The company carries out the add, but the caller gets error 600 in place of the reply. From
    // the caller's side this looks just like an add that did not arrive.
    TQBStandIn::InjectLostReply(m_file, QStringLiteral("ReceivePaymentAddRq"), 600,
                                QStringLiteral("The connection to QuickBooks was lost."));
    {
        // Asked for at once, it is recorded.
        TCardChargeData card = Card();
        // The save does not throw: it asks QuickBooks about the message set it sent and finds the
        // payment. The single add below shows that it asked and did not send again.
        const TSavedPayment saved = SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer,
                                                            m_journal.get());
        EXPECT_FALSE(saved.TxnID.isEmpty());
        EXPECT_TRUE(m_journal->OpenEntries().isEmpty());
        EXPECT_EQ(Adds(), 1);
        EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
    }
    // QuickBooks not to be asked either: the row stays charged, and is found.
    application = Payne();
    application.EnterAmount(Money(50));
    // The question about the earlier message set now fails as well, and the lost reply from above
    // is still in force. The save cannot tell whether the payment exists, so it has to leave the
    // row open.
    TQBStandIn::InjectError(m_file, QStringLiteral("oldMessageSetID"), 600,
                            QStringLiteral("The connection to QuickBooks was lost."));
    TCardChargeData card = Card();
    EXPECT_THROW(SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get()),
                 EPaymentNotRecorded);
    // Code 0 withdraws each injected fault, so the next attempt gets real answers.
    TQBStandIn::InjectLostReply(m_file, QStringLiteral("ReceivePaymentAddRq"), 0, QString());
    TQBStandIn::InjectError(m_file, QStringLiteral("oldMessageSetID"), 0, QString());
    const auto open = m_journal->OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(PaymentsInQuickBooks().size(), 2);
    const QString txnId = RecordJournalPayment(Connection(), *m_journal, open.first());
    EXPECT_FALSE(txnId.isEmpty());
    // Still two adds, one for each save: the payment was found by its message set and not sent a
    // third time.
    EXPECT_EQ(Adds(), 2);
    EXPECT_EQ(PaymentsInQuickBooks().size(), 2);
    EXPECT_EQ(m_journal->Entry(open.first().Id)->Resolution, "found");
}

// A card payment's add held past the wait while QuickBooks cannot be asked:
// "Record the payment now" asks QuickBooks for that add's message set,
// noted in the journal before it was sent, and never adds blind. The held
// add landing later or sooner, the charge is booked once.
TEST_F(PaymentSaveTest, ACardPaymentsHeldAddIsAskedForAndBookedOnce)
{
    // The text a failed transport gives back. It does not say whether the request arrived, and
    // that is the doubt the test is about.
    const QByteArray lost = "ERROR 600\n600: The remote connector could not be reached: Operation too slow";
    bool down = false;
    bool holdNext = false;
    QList<testsvc::TQBStandInRequest> held;
    // Stands between the client and the company. An add can be kept aside here and served later,
    // as if it had been slow on its way.
    ibqTransport::SetLocalServer([&](const QByteArray &frame) {
        const auto request = TQBStandIn::DecodeRequest(frame);
        if (request.Action.isEmpty() && holdNext && request.Text.contains(QStringLiteral("ReceivePaymentAddRq"))) {
            // Cleared at the first add, so the one sent later by RecordJournalPayment goes
            // through.
            holdNext = false;
            held << request;
            return lost;
        }
        if (request.Action.isEmpty() && down)
            return lost;
        return TQBStandIn::EncodeReply(TQBStandIn::Serve(request));
    });
    for (const bool landsFirst : {false, true}) {
        SCOPED_TRACE(landsFirst ? "the held add lands before the payment is recorded" : "it lands after");
        // Counted before the link is cut, as the second round starts with the payment left by the
        // first.
        const int before = int(PaymentsInQuickBooks().size());
        TPaymentApplication application = Payne();
        application.EnterAmount(Money(40));
        TCardChargeData card = Card();
        // The add is held and what follows is cut off, so the save can neither see its add
        // answered nor ask about it.
        holdNext = down = true;
        try {
            SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get());
            ADD_FAILURE();
        } catch (const EPaymentNotRecorded &error) {
            // The add may land yet: the user is not told that QuickBooks lacks it.
            EXPECT_FALSE(error.Message().contains("did not record")) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains("may have recorded the payment")) << error.Message().toStdString();
        }
        down = false;
        const auto open = m_journal->OpenEntries();
        ASSERT_EQ(open.size(), 1);
        // The id has to be in the row before the add leaves. Noted afterwards, it would be missing
        // in this very case, and there would be nothing to ask QuickBooks for.
        EXPECT_FALSE(open.first().MessageSetID.isEmpty()) << "noted before the add was sent";
        ASSERT_EQ(held.size(), 1);
        // In this round the slow add lands first, so the question finds it. In the other it lands
        // after the journal's own add, and the count below has to grow by one all the same.
        if (landsFirst)
            TQBStandIn::Serve(held.takeFirst());
        const QString txnId = RecordJournalPayment(Connection(), *m_journal, open.first());
        EXPECT_FALSE(txnId.isEmpty());
        if (!held.isEmpty())
            TQBStandIn::Serve(held.takeFirst());
        EXPECT_EQ(PaymentsInQuickBooks().size(), before + 1) << PaymentsInQuickBooks().join(u' ').toStdString();
        EXPECT_EQ(m_journal->Entry(open.first().Id)->Resolution, landsFirst ? "found" : "added");
        EXPECT_TRUE(m_journal->OpenEntries().isEmpty());
    }
    // One charge for each of the two rounds; recording a row charges nothing.
    EXPECT_EQ(m_merchant.ChargeCount(), 2);
}

// A payment noted as sent to another company file is recorded only there.
TEST_F(PaymentSaveTest, AChargedRowWaitsForTheCompanyFileItsPaymentWentTo)
{
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(40));
    TQBStandIn::InjectError(m_file, QStringLiteral("ReceivePaymentAddRq"), 3180, QStringLiteral("Refused."));
    TCardChargeData card = Card();
    EXPECT_THROW(SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get()),
                 EPaymentNotRecorded);
    TQBStandIn::InjectError(m_file, QStringLiteral("ReceivePaymentAddRq"), 0, QString());
    const auto open = m_journal->OpenEntries();
    ASSERT_EQ(open.size(), 1);
    const QString other = m_file + QStringLiteral("-other.qbw");
    // The other file gets a demo company as well, so the refusal comes from the row belonging
    // elsewhere and not from a missing company.
    TQBStandIn::SeedDemoCompany(other);
    EXPECT_THROW(RecordJournalPayment(QString(Connection()).replace(m_file, other), *m_journal, open.first()),
                 Exception);
    // The refused attempt must leave the row open, or the payment could no longer be recorded in
    // its own company.
    EXPECT_EQ(m_journal->OpenEntries().size(), 1);
    EXPECT_FALSE(RecordJournalPayment(Connection(), *m_journal, open.first()).isEmpty());
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
}

TEST_F(PaymentSaveTest, DeclinedAndUnansweredCharges)
{
    TPaymentApplication application = Payne();
    application.EnterAmount(Money(80));
    TCardChargeData declined = Card(QString::fromLatin1(TQBMSService::DeclinedCard));
    // A decline is a definite answer: the row is closed as Refused and no add is sent. The number
    // and code are cleared here too, though nothing was charged.
    EXPECT_THROW(SavePaymentToQuickBooks(application, Header(false), &declined, &m_authorizer, m_journal.get()),
                 EIBizQB);
    EXPECT_TRUE(declined.CardNumber.IsEmpty());
    EXPECT_TRUE(declined.SecurityCode.IsEmpty());
    ASSERT_EQ(m_journal->AllEntries().size(), 1);
    EXPECT_EQ(m_journal->AllEntries().first().State, TChargeState::Refused);
    EXPECT_TRUE(m_journal->OpenEntries().isEmpty());
    EXPECT_EQ(Adds(), 0);

    // A row whose charge never answered stays open and is not recorded by guess.
    TChargeJournalEntry entry;
    entry.CustomerListID = demo::CustomerPayne;
    entry.CustomerName = QStringLiteral("Pat Payne");
    entry.AmountCents = 8000;
    // BeginCharge with no mark after it leaves the row as it would be if the program had stopped
    // while waiting for the merchant.
    const qint64 id = m_journal->BeginCharge(entry);
    // An empty id says that nothing was recorded. It is no error: whether the card was charged is
    // unknown, so the row stays open for the user to settle.
    EXPECT_EQ(RecordJournalPayment(Connection(), *m_journal, *m_journal->Entry(id)), "");
    EXPECT_EQ(m_journal->OpenEntries().size(), 1);
    EXPECT_EQ(Adds(), 0);
}

// A gateway answer: the sign-on's and the charge's status attributes as
// written, the charge's fields (a null charge: no charge answer).
QString GatewayAnswer(const char *signonStatus, const char *chargeStatus,
                      const char *fields = "<CreditCardTransID>GW-1</CreditCardTransID>"
                                           "<AuthorizationCode>777</AuthorizationCode>")
{
    QString answer = QStringLiteral("<?xml version=\"1.0\" ?><QBMSXML><SignonMsgsRs><SignonDesktopRs %1>"
                                    "</SignonDesktopRs></SignonMsgsRs>")
                         .arg(QLatin1StringView(signonStatus));
    // Without a charge status the whole charge message is left out, which gives a sign-on that
    // worked and no answer to the charge.
    if (chargeStatus)
        answer += QStringLiteral("<QBMSXMLMsgsRs><CustomerCreditCardChargeRs %1>%2</CustomerCreditCardChargeRs>"
                                 "</QBMSXMLMsgsRs>")
                      .arg(QLatin1StringView(chargeStatus), QLatin1StringView(fields));
    return answer + QStringLiteral("</QBMSXML>");
}

// A status code counts when it is written plainly in digits. "00", "-0" and "0x2711" could be read
// as numbers by a lenient parser, so here they leave the outcome open instead of passing for an
// approval or a refusal.
TEST_F(PaymentSaveTest, OnlyAnAnswerOfStatusZeroWithATransactionIsACharge)
{
    const char *ok = R"(statusCode="0" statusMessage="Status OK")";
    // The message for an answer that cannot be relied on. Where the gateway sent some text, the
    // save adds it in quotes, so the user has something to go by.
    const QString unreadable = QStringLiteral("600: The merchant service gave an answer that cannot be read.");
    // Charge answers as written, side by side under one message set.
    const auto chargeAnswers = [](const char *first, const char *second) {
        return QStringLiteral("<?xml version=\"1.0\" ?><QBMSXML><SignonMsgsRs><SignonDesktopRs statusCode=\"0\">"
                              "</SignonDesktopRs></SignonMsgsRs><QBMSXMLMsgsRs>%1%2</QBMSXMLMsgsRs></QBMSXML>")
            .arg(QLatin1StringView(first), QLatin1StringView(second));
    };
    const char *approvedAnswer = "<CustomerCreditCardChargeRs statusCode=\"0\"><CreditCardTransID>GW-1"
                                 "</CreditCardTransID></CustomerCreditCardChargeRs>";
    const char *declinedAnswer = "<CustomerCreditCardChargeRs statusCode=\"10401\" statusMessage=\"Declined.\">"
                                 "</CustomerCreditCardChargeRs>";
    // Refused by code: nothing was charged. Unreadable: the outcome is not
    // known, and the journal keeps the row open for the user to check.
    const struct {
        const char *name;
        QString answer;
        // Compared whole, with the code in front, so a change of wording fails here too.
        QString error; // empty: charged
        TChargeState state;
    } cases[] = {
        {"approved", GatewayAnswer(ok, ok), {}, TChargeState::Recorded},
        {"no charge code", GatewayAnswer(ok, R"(statusMessage="Status OK")"), unreadable + " It said: \"Status OK\"",
         TChargeState::Charging},
        {"a word for a code", GatewayAnswer(ok, R"(statusCode="ERROR" statusMessage="Card declined")"),
         unreadable + " It said: \"Card declined\"", TChargeState::Charging},
        {"empty code", GatewayAnswer(ok, R"(statusCode="")"), unreadable, TChargeState::Charging},
        {"hex code", GatewayAnswer(ok, R"(statusCode="0x2711")"), unreadable, TChargeState::Charging},
        {"code with a blank", GatewayAnswer(ok, R"(statusCode="10 401")"), unreadable, TChargeState::Charging},
        {"zero twice", GatewayAnswer(ok, R"(statusCode="00")"), unreadable, TChargeState::Charging},
        {"signed zero", GatewayAnswer(ok, R"(statusCode="-0")"), unreadable, TChargeState::Charging},
        {"sign-on without a code", GatewayAnswer(R"(statusSeverity="INFO")", ok), unreadable, TChargeState::Charging},
        {"sign-on code a word", GatewayAnswer(R"(statusCode="OK")", ok), unreadable, TChargeState::Charging},
        {"approved without a transaction", GatewayAnswer(ok, ok, "<AuthorizationCode>777</AuthorizationCode>"),
         unreadable, TChargeState::Charging},
        {"no charge answer", GatewayAnswer(ok, nullptr),
         "600: The merchant service gave no charge answer.", TChargeState::Charging},
        {"not XML", QStringLiteral("Service Unavailable"), unreadable, TChargeState::Charging},
        {"declined by code", GatewayAnswer(ok, R"(statusCode="10401" statusMessage="Declined.")"),
         "10401: Declined.", TChargeState::Refused},
        {"declined without a message", GatewayAnswer(ok, R"(statusCode="10401")"),
         "10401: The merchant service refused the charge.", TChargeState::Refused},
        {"sign-on refused", GatewayAnswer(R"(statusCode="2000" statusMessage="Bad ticket.")", ok),
         "2000: Bad ticket.", TChargeState::Refused},
        // Names are read as written; two of what comes once leave the outcome open.
        {"two status codes", GatewayAnswer(ok, R"(statusCode="10401" STATUSCODE="0")"), unreadable,
         TChargeState::Charging},
        {"approval under another spelling", GatewayAnswer(ok, R"(STATUSCODE="0")"), unreadable,
         TChargeState::Charging},
        {"sign-on with two status codes", GatewayAnswer(R"(statusCode="2000" StatusCode="0")", ok), unreadable,
         TChargeState::Charging},
        {"approved charge answer spelt otherwise",
         chargeAnswers("<customercreditcardchargers statusCode=\"0\"><CreditCardTransID>GW-1</CreditCardTransID>"
                       "</customercreditcardchargers>",
                       declinedAnswer),
         "10401: Declined.", TChargeState::Refused},
        {"two charge answers", chargeAnswers(approvedAnswer, declinedAnswer), unreadable, TChargeState::Charging},
        {"two transactions", GatewayAnswer(ok, ok, "<CreditCardTransID>GW-1</CreditCardTransID>"
                                                   "<CreditCardTransID>GW-2</CreditCardTransID>"),
         unreadable, TChargeState::Charging},
    };
    // The cases share one company and one journal, so the count runs on. The first case is the one
    // approval, and the expected number stays at 1 through all the others.
    int charges = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_merchant.SetCannedAnswer(c.answer);
        // Loaded again for each case, since the approved one lowers what is due by 10.
        TPaymentApplication application = Payne();
        application.EnterAmount(Money(10));
        TCardChargeData card = Card();
        // Stays empty when nothing is thrown, which is how the table writes a charge that went
        // through.
        QString error;
        try {
            const TSavedPayment saved =
                SavePaymentToQuickBooks(application, Header(false), &card, &m_authorizer, m_journal.get());
            EXPECT_EQ(saved.MerchantTransactionId, "GW-1");
        } catch (const EIBizQB &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
        charges += c.error.isEmpty() ? 1 : 0;
        EXPECT_EQ(Adds(), charges) << "a payment is recorded only for a charge";
        EXPECT_EQ(PaymentsInQuickBooks().size(), charges);
        // The last row belongs to this case, as each save begins a new one. The states are
        // compared as text so that a failure names them.
        EXPECT_EQ(ChargeStateText(m_journal->AllEntries().last().State), ChargeStateText(c.state));
    }
}

} // namespace

namespace {

// A search has two stages: PaymentQueryName decides what QuickBooks is asked for, and
// PaymentPassesSearch then drops what does not fit. Both are checked, because a wrong first stage
// can be hidden by the second.
TEST_F(PaymentSaveTest, SearchByDateCustomerOrReference)
{
    // Payments: Pat Payne 80 on 3 May and 50 on 20 August, Fleet Thirty 11 on 5 May ("F-1").
    const auto pay = [&](const char *customer, const char *name, double amount, QDate date, const char *ref) {
        TPaymentApplication application;
        application.LoadOpenInvoices(Connection(), QString::fromLatin1(name));
        application.EnterAmount(Money(amount));
        // The customer's id and name are set together, as the header helper fills in Pat Payne and
        // one of the payments belongs to another customer.
        TPaymentHeader header = Header(false);
        header.CustomerListID = QString::fromLatin1(customer);
        header.CustomerName = QString::fromLatin1(name);
        header.PaymentMethodId = demo::PaymentCheck;
        header.TxnDate = date;
        header.RefNumber = QString::fromLatin1(ref);
        SavePaymentToQuickBooks(application, header, nullptr, nullptr, nullptr);
    };
    pay(demo::CustomerPayne, "Pat Payne", 80, QDate(2010, 5, 3), "P-1");
    pay(demo::CustomerFleet, "Fleet Thirty", 11, QDate(2010, 5, 5), "F-1");
    pay(demo::CustomerPayne, "Pat Payne", 50, QDate(2010, 8, 20), "P-2");

    // Declared before the list, which is given its address, so that it is destroyed after it.
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBReceivedPaymentList list;
    list.SetConnection(&connection);
    const auto search = [&](const TPaymentSearchCriteria &criteria) {
        // An invalid date is passed as 0, which stands for no limit on that side.
        list.Populate(PaymentQueryName(criteria), criteria.RefNumber, criteria.FromDate.isValid() ? ToDate(criteria.FromDate) : 0,
                      criteria.ToDate.isValid() ? ToDate(criteria.ToDate) : 0);
        QStringList refs;
        for (int i = 0; i < list.Count(); ++i)
            if (PaymentPassesSearch(*list.GetItem(i), criteria))
                refs << list.GetItem(i)->RefNumber;
        return refs;
    };
    // A week is asked for by date, with an empty query name, and four months by customer. From 4
    // May to 1 September the customer query also brings P-1 of 3 May, which the second stage
    // drops. The reference F-1 is found although the name, the dates and the lower amount of 500
    // do not fit it.
    struct Case {
        const char *what;
        TPaymentSearchCriteria criteria;
        const char *queryName;
        QStringList refs;
    } cases[] = {
        {"a week by date, the name exact", {"Pat Payne", false, "", QDate(2010, 5, 1), QDate(2010, 5, 7), {}, {}}, "", {"P-1"}},
        {"a week, the name in another case", {"pat payne", false, "", QDate(2010, 5, 1), QDate(2010, 5, 7), {}, {}}, "", {}},
        {"four months by customer", {"Pat Payne", false, "", QDate(2010, 5, 1), QDate(2010, 9, 1), {}, {}}, "Pat Payne",
         {"P-1", "P-2"}},
        {"four months, dates filtered here", {"Pat Payne", false, "", QDate(2010, 5, 4), QDate(2010, 9, 1), {}, {}},
         "Pat Payne", {"P-2"}},
        {"amounts", {"", false, "", QDate(2010, 5, 1), QDate(2010, 5, 7), Money(11), Money(11)}, "", {"F-1"}},
        {"a reference shows all it finds", {"Pat Payne", false, "F-1", QDate(2010, 1, 1), QDate(2010, 1, 2), Money(500), {}},
         "", {"F-1"}},
    };
    for (const Case &c : cases) {
        // Compared first, so a failure tells whether the choice of query or the filter after it
        // went wrong.
        EXPECT_EQ(PaymentQueryName(c.criteria), c.queryName) << c.what;
        EXPECT_EQ(search(c.criteria), c.refs) << c.what;
    }
}

} // namespace
