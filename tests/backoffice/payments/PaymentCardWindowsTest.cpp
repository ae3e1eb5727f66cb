// Card payments through the receive payments window: the charge, the card
// kept or forgotten, and charges that QuickBooks did not record.

#include "PaymentWindowsFixture.h"

#include "BackOfficeUi.h"
#include "QBDemoCompany.h"
#include "ibqComponents.h"
#include "qelStringFuncs.h"
#include "uCardNumberEdit.h"
#include "uCardSecret.h"
#include "fTransactionEditor.h"
#include "uChargeJournal.h"
#include "widgets/Scheduler.h"
#include "uQBCCAuthorize.h"
#include "uQBReceivedPayments.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;
using korv::testsvc::TQBMSService;
using korv::testsvc::TQBStandIn;

namespace {

TEST_F(PaymentWindowsTest, ACardIsChargedWhatIsRecordedAndForgotten)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"100"_s);
    // A declined card: the merchant's refusal shown, nothing recorded, the entries kept.
    m_chargeCard = QString::fromLatin1(TQBMSService::DeclinedCard);
    EXPECT_FALSE(frame->ApplyActionExecute());
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(Adds().isEmpty());
    EXPECT_EQ(frame->AmountEdit()->text(), "100");
    EXPECT_EQ(TChargeJournal().AllEntries().first().State, TChargeState::Refused);
    m_errors.clear();
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;   // "Do not Update"
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    // The dialog was filled from the card on file, masked.
    EXPECT_TRUE(m_chargeFormTexts.contains(u"xxxxxxxxxxxx1881"_s)) << m_chargeFormTexts.join(u'|').toStdString();
    EXPECT_TRUE(m_chargeFormTexts.contains(u"Pat Payne"_s));
    ASSERT_TRUE(m_merchant.LastCharge());
    EXPECT_EQ(m_merchant.LastCharge()->CardNumber, TestCard);
    EXPECT_EQ(m_merchant.LastCharge()->CardSecurityCode, TestCode);
    EXPECT_EQ(m_merchant.LastCharge()->Amount, "100.00");
    const QStringList recorded = PaymentsInQuickBooks();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded.first().startsWith(u"100.00/"_s));
    EXPECT_TRUE(m_dialogs.contains(u"Credit card information changed: The credit card information you entered is "
                                   "different from what is on file. Would you like to save this new credit card "
                                   "information now so it is available for later payments?"_s));

    // The received payment keeps the last four digits; nothing shows more.
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    EXPECT_EQ(payment->Charge->CardNumber, "xxxxxxxxxxxx4242");
    EXPECT_TRUE(payment->Charge->SecurityCode.isEmpty());
    EXPECT_TRUE(frame->CreditCardEdit()->HeldCardNumber().IsEmpty());
    for (const QString &text : WidgetTexts(frame.get()))
        EXPECT_FALSE(text.contains(u"42424"_s)) << text.toStdString();
    const auto rows = TChargeJournal().AllEntries();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().State, TChargeState::Recorded);
    EXPECT_EQ(rows.last().AmountCents, 10000);
    frame.reset();
    ExpectNoCardInFiles();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PaymentWindowsTest, ANewCardGoesOnTheCustomerWhenTheUserSaysSo)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"80"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrYes;   // "Update Customer Information"
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    TibqCustomer customer;
    customer.QBConnectionString = m_data->GetConnectionString();
    customer.QBXMLVersion = u"6.0"_s;
    customer.GetCustomer(QString::fromLatin1(demo::CustomerPayne));
    EXPECT_EQ(customer.Property(u"CreditCardNumber"_s), TestCard);
    // The frame holds the card now on file, shown masked.
    EXPECT_EQ(frame->CreditCardEdit()->text(), "xxxxxxxxxxxx4242");
    EXPECT_TRUE(frame->CreditCardEdit()->HeldCardNumber().Equals(TestCard));
    EXPECT_EQ(frame->ReceivedPayments()->Last()->Charge->CardNumber, "xxxxxxxxxxxx4242");
}

TEST_F(PaymentWindowsTest, AFailedAddIsOfferedAndRecordedOnceAtTheNextOpening)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"80"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    m_answers[u"The card was charged but QuickBooks lacks the payment"_s] = mrNo;   // "Later"
    TQBStandIn::InjectError(m_file, u"ReceivePaymentAddRq"_s, 3180, u"There was an error when saving a Receive Payment."_s);
    EXPECT_FALSE(frame->ApplyActionExecute());
    ASSERT_FALSE(m_dialogs.isEmpty());
    const QString offer = m_dialogs.filter(u"The card was charged"_s).value(0);
    EXPECT_TRUE(offer.contains(u"$80.00 was charged to the card xxxxxxxxxxxx4242"_s)) << offer.toStdString();
    EXPECT_TRUE(offer.contains(u"3180"_s)) << offer.toStdString();
    // The entries are gone, so the card is not charged twice.
    EXPECT_EQ(frame->AmountEdit()->text(), "");
    EXPECT_FALSE(frame->ApplyAction()->isEnabled());
    EXPECT_TRUE(PaymentsInQuickBooks().isEmpty());
    auto open = TChargeJournal().OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().State, TChargeState::Charged);
    const QString transaction = open.first().MerchantTransactionId;

    // The next opening offers it; recorded now, once, with the same amount and card transaction.
    TQBStandIn::InjectError(m_file, u"ReceivePaymentAddRq"_s, 0, QString());
    m_answers[u"A card payment is missing from QuickBooks"_s] = mrYes;
    m_dialogs.clear();
    auto next = OpenReceivePayments();
    ASSERT_EQ(m_dialogs.filter(u"A card payment is missing from QuickBooks"_s).size(), 1) << m_dialogs.join(u'\n').toStdString();
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"80.00/"_s + transaction}));
    EXPECT_TRUE(TChargeJournal().OpenEntries().isEmpty());
    auto again = OpenReceivePayments();
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
    EXPECT_EQ(m_merchant.ChargeCount(), 1);
    EXPECT_EQ(m_errors.size(), 0) << m_errors.join(u'\n').toStdString();
}

// Its reply lost, and QuickBooks not to be asked what became of it: the
// charge journal finds it.
TEST_F(PaymentWindowsTest, APaymentWhoseReplyWasLostIsFoundNotWrittenTwice)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"80"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    m_answers[u"The card was charged; QuickBooks may lack the payment"_s] = mrNo;
    TQBStandIn::InjectLostReply(m_file, u"ReceivePaymentAddRq"_s, 600, u"The connection to QuickBooks was lost."_s);
    TQBStandIn::InjectError(m_file, u"oldMessageSetID"_s, 600, u"The connection to QuickBooks was lost."_s);
    EXPECT_FALSE(frame->ApplyActionExecute());
    // The payment was taken: the offer does not say that QuickBooks lacks it.
    const QString offer = m_dialogs.filter(u"The card was charged"_s).value(0);
    EXPECT_TRUE(offer.contains(u"QuickBooks may have recorded the payment or not"_s)) << offer.toStdString();
    EXPECT_FALSE(offer.contains(u"lacks the payment"_s) || offer.contains(u"did not record"_s)) << offer.toStdString();
    TQBStandIn::InjectLostReply(m_file, u"ReceivePaymentAddRq"_s, 0, QString());
    TQBStandIn::InjectError(m_file, u"oldMessageSetID"_s, 0, QString());
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
    m_dialogs.clear();
    auto next = OpenReceivePayments();
    EXPECT_TRUE(m_dialogs.filter(u"missing"_s).isEmpty()) << m_dialogs.join(u'\n').toStdString();
    EXPECT_TRUE(TChargeJournal().OpenEntries().isEmpty());
    EXPECT_EQ(TChargeJournal().AllEntries().first().Resolution, "found");
    EXPECT_EQ(Adds().size(), 1);
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
}

TEST_F(PaymentWindowsTest, AStoppedProcesssChargeIsOfferedAtTheNextStart)
{
    // The program stopped between the charge and the add: the row is "charged".
    TQBCCCharge charge;
    charge.SetNameOnCard(u"Pat Payne"_s);
    charge.SetCardNumber(TestCard);
    charge.SetSecurityCode(TestCode);
    charge.SetExpirationMonth(11);
    charge.SetExpirationYear(2031);
    charge.SetAmount(80 * 10000);
    qint64 id = 0;
    QString transaction;
    {
        TChargeJournal journal;
        TChargeJournalEntry entry;
        entry.CustomerListID = QString::fromLatin1(demo::CustomerPayne);
        entry.CustomerName = u"Pat Payne"_s;
        entry.TxnDate = u"2010-05-03"_s;
        entry.AmountCents = 8000;
        entry.PaymentMethodId = QString::fromLatin1(demo::PaymentVisa);
        entry.AppliedToTransactionDetails = u"<AppliedToTxnAdd><TxnID>%1</TxnID><PaymentAmount>80.00</PaymentAmount>"
                                            "</AppliedToTxnAdd>"_s.arg(QString::fromLatin1(demo::InvoicePayne80));
        entry.MaskedCardNumber = MaskAllButLastFour(TestCard);
        entry.QBXMLVersion = u"4.1"_s;
        id = journal.BeginCharge(entry);
        const TQBCCResponse *response = m_data->GetCardAuthorizer()->ChargeCard(charge);
        transaction = response->TransactionId;
        journal.MarkCharged(id, response->TransactionId, response->AuthCode, response->CardTxnInfo);
    }
    WipeText(charge.CardNumber);
    WipeText(charge.SecurityCode);
    // The main window's first activation offers it; "Later" keeps it open.
    m_answers[u"A card payment is missing from QuickBooks"_s] = mrNo;
    BackOfficeStartup();
    ASSERT_EQ(m_dialogs.filter(u"A card payment is missing from QuickBooks: $80.00 was charged to the card "
                               "xxxxxxxxxxxx4242"_s).size(), 1) << m_dialogs.join(u'\n').toStdString();
    // Its date reads as korv's dates do, not as the journal keeps it.
    const QString details = m_expandedTexts.value(u"A card payment is missing from QuickBooks"_s);
    EXPECT_TRUE(details.contains(u"Date: "_s + QLocale().toString(QDate(2010, 5, 3), QLocale::ShortFormat)))
        << details.toStdString();
    EXPECT_FALSE(details.contains(u"2010-05-03"_s)) << details.toStdString();
    EXPECT_EQ(TChargeJournal().OpenEntries().size(), 1);
    // Recorded now, at the next start: with its card transaction, the invoice of 80 paid.
    MakeData(false);
    m_answers[u"A card payment is missing from QuickBooks"_s] = mrYes;
    BackOfficeStartup();
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"80.00/"_s + transaction}));
    EXPECT_EQ(TChargeJournal().Entry(id)->State, TChargeState::Recorded);
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    EXPECT_EQ(frame->CustomerBalanceLabel()->text(), "$50.00");

    // A charge that never answered: its outcome is unknown; the user says it is recorded.
    TChargeJournalEntry unknown;
    unknown.CustomerName = u"Pat Payne"_s;
    unknown.AmountCents = 1000;
    unknown.MaskedCardNumber = u"xxxx4242"_s;
    const qint64 charging = TChargeJournal().BeginCharge(unknown);
    m_answers[u"A card charge was not finished"_s] = mrOk;   // "I recorded it in QuickBooks"
    m_dialogs.clear();
    BackOfficeStartup();
    ASSERT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(m_dialogs.first().endsWith(u"The outcome of this charge is unknown; check the merchant account."_s));
    EXPECT_EQ(TChargeJournal().Entry(charging)->Resolution, "by user");
    EXPECT_EQ(TChargeJournal().AllEntries().size(), 2);   // rows are never deleted
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    ExpectNoCardInFiles();
}

// A charge whose answer could not be read: the prompt quotes the answer and
// comes at start-up and in Receive Payments, never over an invoice; "Later"
// holds until the next start, "The card was not charged" closes the row.
TEST_F(PaymentWindowsTest, AnUnreadableChargeAnswerIsQuotedAndAnsweredThreeWays)
{
    const QString garbled = u"<QBMSXML><SignonMsgsRs>Status OK"_s;
    m_merchant.SetCannedAnswer(garbled);
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"80"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    EXPECT_FALSE(frame->ApplyActionExecute());
    frame.reset();
    m_merchant.SetCannedAnswer(std::nullopt);
    const auto open = TChargeJournal().OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().State, TChargeState::Charging);
    EXPECT_EQ(open.first().UnreadableAnswer, garbled);
    qint64 id = open.first().Id;

    // An invoice opened in the editor offers nothing.
    m_dialogs.clear();
    TSchedulerEvent event = m_data->CreateNewEvent();
    {
        TTransactionEditorForm editor(*m_data, event);
        editor.SetTransactionType(u"Invoice"_s);
        editor.Initialize();
        editor.show();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join(u'\n').toStdString();

    const QString instruction = u"A card charge was not finished"_s;
    const struct {
        const char *name;
        int answer;
        TChargeState state;
        QString resolution;
    } answers[] = {
        {"the card was not charged", mrIgnore, TChargeState::Refused, u"not charged, by user"_s},
        {"recorded by the user", mrOk, TChargeState::Recorded, u"by user"_s},
        {"later", mrNo, TChargeState::Charging, QString()},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.name);
        if (a.answer != answers[0].answer) {   // the same charge again
            TChargeJournal journal;
            id = journal.BeginCharge(open.first());
            journal.MarkUnreadable(id, garbled);
        }
        MakeData(false);   // a start of korv
        m_dialogs.clear();
        m_answers[instruction] = a.answer;
        BackOfficeStartup();
        ASSERT_EQ(m_dialogs.size(), 1) << m_dialogs.join(u'\n').toStdString();
        EXPECT_TRUE(m_dialogs.first().contains(u"$80.00 to the card xxxxxxxxxxxx4242 for Pat Payne was sent to the "
                                               "merchant service. An answer came back and could not be read:\r\n\r\n\""_s +
                                               garbled + u"\""_s))
            << m_dialogs.first().toStdString();
        const TChargeJournalEntry entry = *TChargeJournal().Entry(id);
        EXPECT_EQ(entry.State, a.state);
        EXPECT_EQ(entry.Resolution, a.resolution);
        // Not again in this run, whatever the answer.
        m_dialogs.clear();
        BackOfficeStartup();
        auto payments = OpenReceivePayments();
        EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join(u'\n').toStdString();
    }
    // Put off, it comes again after a start when Receive Payments opens.
    MakeData(false);
    auto payments = OpenReceivePayments();
    EXPECT_EQ(m_dialogs.filter(instruction).size(), 1) << m_dialogs.join(u'\n').toStdString();
    EXPECT_TRUE(PaymentsInQuickBooks().isEmpty());
    ExpectNoCardInFiles();
}

} // namespace
