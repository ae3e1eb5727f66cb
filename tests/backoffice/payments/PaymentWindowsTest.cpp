// The payment windows through their real widgets, offscreen, against the
// demo company served in process and the merchant test service over HTTP.

#include "BackOfficeUi.h"
#include "qelStringFuncs.h"
#include "CrashReporter.h"
#include "HTTPServiceHost.h"
#include "QBDemoCompany.h"
#include "QBMSService.h"
#include "Registry.h"
#include "SchedulingFixture.h"
#include "fApplyPayments.h"
#include "fChargeCard.h"
#include "fCustomerSelect.h"
#include "fPaymentPrint.h"
#include "fPaymentPrintPage.h"
#include "fPaymentSelect.h"
#include "fPayments.h"
#include "fReceivePayments.h"
#include "fTransactionSelect.h"
#include "kxMessageDispatcher.h"
#include "uCardNumberEdit.h"
#include "uChargeJournal.h"
#include "uDisabledBeep.h"
#include "uDropDownEdit.h"
#include "uGridViews.h"
#include "uQBCCAuthorize.h"
#include "uQBReceivedPayments.h"
#include "widgets/DataGrid.h"
#include "widgets/FixedPageReportLink.h"
#include "widgets/PrintingSystem.h"
#include "widgets/TaskDialog.h"
#include "XmlTree.h"
#include "ibqComponents.h"
#include "uQBRequest.h"
#include "WidgetTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <httplib.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;
using korv::testsvc::TQBMSService;
using korv::testsvc::TQBStandIn;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Not the card on file.
const QString TestCard = u"4242424242424242"_s;
const QString TestCode = u"0123"_s;

// Counts what the dispatcher carries.
class TReceived : public TkxMessageReceiver {
public:
    QStringList Invoices;
    void Receive(int code, void *object, TkxMessageReceiver *) override
    {
        if (code == InvoicePaymentAppliedCode)
            Invoices << static_cast<TQBInvoicePayment *>(object)->RefNumber;
    }
};

class PaymentWindowsTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_merchantHost = std::make_unique<testsvc::THTTPServiceHost>(m_merchantServer);
        m_merchantHost->AddRoutes([this](httplib::Server &http) { m_merchant.Install(http); });
        m_merchantHost->Start();
        Settings().SetString(u"QBMSGatewayURL"_s, m_merchantHost->BaseURL() + u"/j/AppGateway"_s);
        SaveMerchantTicket(m_key, QString::fromUtf16(QBMSConnectionTicketValue), m_merchant.IssueConnectionTicket());
        QFile::remove(TChargeJournal::DefaultFileName());
        m_previousAnswerer = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_dialogs << (dialog.Instruction().isEmpty() ? dialog.Content()
                                                          : dialog.Instruction() + u": "_s + dialog.Content());
            TaskDialogResult result;
            result.modalResult = mrOk;
            const auto answer = m_answers.find(dialog.Instruction());
            if (answer != m_answers.end())
                result.modalResult = answer->second;
            if (dialog.Instruction() == u"Print payment receipt"_s && answer == m_answers.end())
                result.modalResult = mrNone;   // "Don't Print"
            return result;
        });
        CrashReporter::Instance().SetPresenter([this](const CrashReport &report) { m_errors << report.message; });
        TChargeCardForm::SetRunner([this](TChargeCardForm &form) {
            m_chargeFormTexts.clear();
            for (QLineEdit *edit : form.findChildren<QLineEdit *>())
                m_chargeFormTexts << edit->text();
            if (!m_chargeCard.isEmpty()) {
                form.CreditCardEdit()->setFocus();
                form.CreditCardEdit()->clear();
                QTest::keyClicks(form.CreditCardEdit(), m_chargeCard);
            }
            form.VeriCodeEdit()->setText(TestCode);
            form.ChargeActionExecute();
            return m_chargeResult;
        });
        ApplicationContext()->GetMessageDispatcher()->AddReceiver(&m_received);
    }
    void TearDown() override
    {
        ApplicationContext()->GetMessageDispatcher()->RemoveReceiver(&m_received);
        TChargeCardForm::SetRunner({});
        CrashReporter::Instance().SetPresenter({});
        TaskDialog::SetAnswerer(m_previousAnswerer);
        TRegistry reg;
        reg.DeleteKey(m_key);
        m_merchantHost->Stop();
        SchedulingDataTest::TearDown();
    }

    std::unique_ptr<TApplyPaymentsFrame> Frame(const char *listId, const char *name)
    {
        auto frame = std::make_unique<TApplyPaymentsFrame>(nullptr);
        QCoreApplication::processEvents();   // the journal's offer
        frame->SelectCustomer(QString::fromLatin1(listId), QString::fromLatin1(name));
        return frame;
    }
    static void EnterAmount(TApplyPaymentsFrame &frame, const QString &amount)
    {
        frame.AmountEdit()->setText(amount);
        emit frame.AmountEdit()->editingFinished();
    }
    static QString Payments(const TApplyPaymentsFrame &frame)
    {
        QStringList cells;
        QStandardItemModel *model = frame.InvoiceModel();
        for (int r = 0; r < model->rowCount(); ++r)
            cells << (model->item(r, TApplyPaymentsFrame::PayColumn)->checkState() == Qt::Checked ? u"+"_s : u"-"_s) +
                         QString::number(model->item(r, TApplyPaymentsFrame::PaymentColumn)->data(Qt::DisplayRole).toDouble(), 'f', 2);
        return cells.join(u' ');
    }
    QStringList Adds() const
    {
        QStringList adds;
        for (const QString &line : Requests())
            if (line.startsWith(u"ReceivePaymentAddRq"_s))
                adds << line;
        return adds;
    }
    // The customer's payments in QuickBooks: "amount/card transaction".
    QStringList PaymentsInQuickBooks(const QString &customer = u"Pat Payne"_s)
    {
        TibqQBObject object;
        object.QBConnectionString = m_data->GetConnectionString();
        object.QBXMLVersion = u"4.1"_s;
        const QString answer = object.ProcessQBXMLRequest(
            u"<?xml version=\"1.0\"?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
            "<ReceivePaymentQueryRq><EntityFilter><FullName>%1</FullName></EntityFilter>"
            "</ReceivePaymentQueryRq></QBXMLMsgsRq></QBXML>"_s.arg(customer));
        QStringList payments;
        QBWalkResponse(answer, u"ReceivePaymentQueryRs"_s, [](const QString &name) { return name == u"ReceivePaymentRet"; },
                       [&](const TXmlNode &ret) {
                           const TXmlNode *info = ret.FirstChild(u"CreditCardTxnInfo"_s);
                           const TXmlNode *result = info ? info->FirstChild(u"CreditCardTxnResultInfo"_s) : nullptr;
                           payments << ret.ChildText(u"TotalAmount"_s) + u'/' +
                                           (result ? result->ChildText(u"CreditCardTransID"_s) : QString());
                       });
        return payments;
    }
    // Neither the test card nor its code in any file the test wrote.
    void ExpectNoCardInFiles()
    {
        const QByteArray card = TestCard.toUtf8();
        const QByteArray wide(reinterpret_cast<const char *>(TestCard.utf16()), TestCard.size() * 2);
        for (QDirIterator it(Folders().root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains(card)) << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains(wide)) << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains("SecurityCode>" + TestCode.toUtf8())) << file.fileName().toStdString();
        }
    }
    static QStringList WidgetTexts(QWidget *root)
    {
        QStringList texts;
        for (QLineEdit *edit : root->findChildren<QLineEdit *>())
            texts << edit->text() << edit->displayText();
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
    void PayByCard(TApplyPaymentsFrame &frame)
    {
        frame.MethodComboBox()->setCurrentText(u"Visa"_s);
        frame.ProcessCheckBox()->setChecked(true);
    }

    QString m_key = u"Software\\Quellton, Inc.\\KORV\\QBMS\\"_s;
    TROServer m_merchantServer;
    std::unique_ptr<testsvc::THTTPServiceHost> m_merchantHost;
    TQBMSService m_merchant;
    TaskDialog::Answerer m_previousAnswerer;
    QStringList m_dialogs;
    std::map<QString, int> m_answers;   // by instruction
    QStringList m_errors;
    QString m_chargeCard;               // typed into the charge dialog
    int m_chargeResult = QDialog::Accepted;
    QStringList m_chargeFormTexts;
    TReceived m_received;
};

TEST_F(PaymentWindowsTest, TheAmountIsSpreadAndTotalled)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    EXPECT_EQ(frame->CustomerListId(), QString::fromLatin1(demo::CustomerPayne));
    EXPECT_EQ(frame->CustomerBalanceLabel()->text(), "$130.00");
    EXPECT_EQ(frame->MethodComboBox()->currentText(), "Visa");
    EXPECT_EQ(frame->CreditCardEdit()->text(), "xxxxxxxxxxxx1881");
    EXPECT_EQ(frame->MonthEdit()->text(), "11");
    EXPECT_FALSE(frame->ApplyAction()->isEnabled());

    EnterAmount(*frame, u"100"_s);
    EXPECT_EQ(Payments(*frame), "+80.00 +20.00");
    EXPECT_EQ(frame->AmountDueLabel()->text(), "$130.00");
    EXPECT_EQ(frame->AppliedLabel()->text(), "$100.00");
    EXPECT_EQ(frame->PaymentLabel()->text(), "Underpayment:");
    EXPECT_EQ(frame->OverpaymentLabel()->text(), "$30.00");
    EXPECT_TRUE(frame->ApplyAction()->isEnabled());
    EXPECT_EQ(frame->InvoiceGrid()->SummaryText(TApplyPaymentsFrame::PaymentColumn), "$100.00");

    // Fully applied: a further tick is taken back with the warning.
    frame->InvoiceModel()->item(1, TApplyPaymentsFrame::PayColumn)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Payments(*frame), "+80.00 -0.00");
    frame->InvoiceModel()->item(1, TApplyPaymentsFrame::PayColumn)->setCheckState(Qt::Checked);
    EXPECT_EQ(Payments(*frame), "+80.00 +20.00");
    // A payment cell above its amount due is refused.
    frame->InvoiceModel()->item(0, TApplyPaymentsFrame::PaymentColumn)->setData(80.01, Qt::DisplayRole);
    EXPECT_EQ(Payments(*frame), "+80.00 +20.00");
    ASSERT_FALSE(m_dialogs.isEmpty());
    EXPECT_EQ(m_dialogs.last(), "You may not pay more than the amount due.");
    EnterAmount(*frame, u"-5"_s);
    EXPECT_EQ(m_dialogs.last(), "Payments cannot be negative.");

    // With no amount typed, a tick pays the row whole and raises the amount.
    auto untyped = Frame(demo::CustomerPayne, "Pat Payne");
    untyped->InvoiceModel()->item(1, TApplyPaymentsFrame::PayColumn)->setCheckState(Qt::Checked);
    EXPECT_EQ(Payments(*untyped), "-0.00 +50.00");
    EXPECT_EQ(untyped->AmountEdit()->text(), "50.00");

    // The method: check relabels the reference, cash and check disable the card.
    frame->MethodComboBox()->setCurrentText(u"check"_s);
    EXPECT_EQ(frame->RefNumLabel()->text(), "Check #");
    EXPECT_FALSE(frame->CreditCardEdit()->isEnabledTo(frame.get()));
    frame->MethodComboBox()->setCurrentText(u"CASH"_s);
    EXPECT_EQ(frame->RefNumLabel()->text(), "Reference #");
    EXPECT_FALSE(frame->ProcessCheckBox()->isEnabledTo(frame.get()));
    frame->MethodComboBox()->setCurrentText(u"Visa"_s);
    EXPECT_TRUE(frame->ProcessCheckBox()->isEnabledTo(frame.get()));

    // No open invoices: an empty grid and no balance.
    auto none = Frame(demo::CustomerNopay, "Nora Nopay");
    EXPECT_EQ(none->InvoiceModel()->rowCount(), 0);
    EXPECT_EQ(none->CustomerBalanceLabel()->text(), "$0.00");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PaymentWindowsTest, OneHundredFiftyOverOneHundredInTheThreeWays)
{
    // By check with the credit box: the 150 received, 100 of it applied.
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    EnterAmount(*frame, u"150"_s);
    frame->InvoiceModel()->item(1, TApplyPaymentsFrame::PaymentColumn)->setData(20.0, Qt::DisplayRole);
    EXPECT_EQ(Payments(*frame), "+80.00 +20.00");
    frame->CreditCheckBox()->setChecked(true);
    ASSERT_TRUE(frame->ApplyActionExecute());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"150.00/"}));
    EXPECT_EQ(m_received.Invoices, QStringList({"4401", "4402"}));
    // The list now shows what is left, the entries are reset.
    EXPECT_EQ(Payments(*frame), "-0.00");
    EXPECT_EQ(frame->CustomerBalanceLabel()->text(), "$30.00");
    EXPECT_EQ(frame->AmountEdit()->text(), "");
    ASSERT_EQ(frame->ReceivedPayments()->Count(), 1);
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    EXPECT_EQ(payment->TotalAmount, 150 * 10000);
    EXPECT_TRUE(payment->KeepCredit);
    EXPECT_EQ(payment->InvoicePayments->Count(), 2);
    EXPECT_TRUE(m_dialogs.contains(u"Print payment receipt: Payment has been applied. Would you like to print a payment receipt?"_s));

    // By check without it: what is applied, 30.
    EnterAmount(*frame, u"150"_s);
    frame->CreditCheckBox()->setChecked(false);
    ASSERT_TRUE(frame->ApplyActionExecute());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"150.00/", "30.00/"}));

    // By card without it: refused before anything is charged.
    auto fleet = Frame(demo::CustomerFleet, "Fleet Thirty");
    PayByCard(*fleet);
    EnterAmount(*fleet, u"1000"_s);
    m_dialogs.clear();
    EXPECT_FALSE(fleet->ApplyActionExecute());
    ASSERT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(m_dialogs.first().startsWith(u"The card would be charged more than this payment records."_s));
    EXPECT_EQ(m_merchant.ChargeCount(), 0);
    EXPECT_EQ(Adds().size(), 2);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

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
    auto next = Frame(demo::CustomerNopay, "Nora Nopay");
    ASSERT_EQ(m_dialogs.filter(u"A card payment is missing from QuickBooks"_s).size(), 1) << m_dialogs.join(u'\n').toStdString();
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"80.00/"_s + transaction}));
    EXPECT_TRUE(TChargeJournal().OpenEntries().isEmpty());
    auto again = Frame(demo::CustomerNopay, "Nora Nopay");
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
    EXPECT_EQ(m_merchant.ChargeCount(), 1);
    EXPECT_EQ(m_errors.size(), 0) << m_errors.join(u'\n').toStdString();
}

TEST_F(PaymentWindowsTest, APaymentWhoseReplyWasLostIsFoundNotWrittenTwice)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    PayByCard(*frame);
    EnterAmount(*frame, u"80"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    m_answers[u"The card was charged but QuickBooks lacks the payment"_s] = mrNo;
    TQBStandIn::InjectLostReply(m_file, u"ReceivePaymentAddRq"_s, 600, u"The connection to QuickBooks was lost."_s);
    EXPECT_FALSE(frame->ApplyActionExecute());
    TQBStandIn::InjectLostReply(m_file, u"ReceivePaymentAddRq"_s, 0, QString());
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
    m_dialogs.clear();
    auto next = Frame(demo::CustomerNopay, "Nora Nopay");
    EXPECT_TRUE(m_dialogs.filter(u"missing"_s).isEmpty()) << m_dialogs.join(u'\n').toStdString();
    EXPECT_TRUE(TChargeJournal().OpenEntries().isEmpty());
    EXPECT_EQ(TChargeJournal().AllEntries().first().Resolution, "found");
    EXPECT_EQ(Adds().size(), 1);
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
}

TEST_F(PaymentWindowsTest, ConfirmCloseStaysOpenWhenTheSaveFails)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    EXPECT_EQ(frame->ConfirmClose(), mrOk);   // nothing to apply
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    EnterAmount(*frame, u"50"_s);
    m_answers[u"Receive payments from customer"_s] = mrYes;   // "Apply"
    TQBStandIn::InjectError(m_file, u"ReceivePaymentAddRq"_s, 3180, u"There was an error when saving a Receive Payment."_s);
    EXPECT_EQ(frame->ConfirmClose(), mrCancel);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains(u"3180"_s)) << m_errors.first().toStdString();
    EXPECT_EQ(frame->AmountEdit()->text(), "50");
    // Without a method "Apply" stays too; "Don't Apply" closes.
    frame->MethodComboBox()->setCurrentText(QString());
    EXPECT_EQ(frame->ConfirmClose(), mrCancel);
    m_answers[u"Receive payments from customer"_s] = mrNo;
    EXPECT_EQ(frame->ConfirmClose(), mrNo);
    TQBStandIn::InjectError(m_file, u"ReceivePaymentAddRq"_s, 0, QString());
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    m_answers[u"Receive payments from customer"_s] = mrYes;
    EXPECT_EQ(frame->ConfirmClose(), mrYes);
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({"50.00/"}));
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
    EXPECT_EQ(TChargeJournal().OpenEntries().size(), 1);
    // Recorded now: with its card transaction, the invoice of 80 paid.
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

// The frame is built out of its window, so Apply is its own default button
// without becoming the dialog's.
TEST_F(PaymentWindowsTest, ApplyIsTheFramesDefaultButtonNotTheWindows)
{
    TReceivePaymentsForm form(nullptr);
    QList<const QPushButton *> defaults;
    for (const QPushButton *button : form.findChildren<QPushButton *>())
        if (button->isDefault())
            defaults << button;
    EXPECT_EQ(defaults, QList<const QPushButton *>{form.ApplyPayments()->OkButton()});
}

TEST_F(PaymentWindowsTest, TheReceivePaymentsWindowStaysOpenWhileAsked)
{
    TReceivePaymentsForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Receive Payments");
    EXPECT_EQ(form.minimumSize(), QSize(583, 580));
    form.show();
    QCoreApplication::processEvents();
    form.ApplyPayments()->SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
    EXPECT_EQ(form.ApplyPayments()->CustomerBalanceLabel()->text(), "$130.00");
    EXPECT_TRUE(form.isEnabled());
    // Disabled (a customer loading), a press on the window only beeps.
    int beeps = 0;
    const auto previous = TDisabledBeep::SetBeeper([&] { ++beeps; });
    form.setEnabled(false);
    QTest::mouseClick(form.ApplyPayments()->CancelButton(), Qt::LeftButton);
    form.setEnabled(true);
    TDisabledBeep::SetBeeper(previous);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(form.isVisible());
    EnterAmount(*form.ApplyPayments(), u"30"_s);
    m_answers[u"Receive payments from customer"_s] = mrCancel;
    form.ApplyPayments()->CancelButton()->click();
    EXPECT_TRUE(form.isVisible());
    m_answers[u"Receive payments from customer"_s] = mrNo;
    form.ApplyPayments()->CancelButton()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(PaymentsInQuickBooks().isEmpty());
}

TEST_F(PaymentWindowsTest, TheReceiptOfThirtyInvoicesPrintsTwoPages)
{
    // Fleet Thirty pays its 765 by card, 10 more kept as a credit.
    auto frame = Frame(demo::CustomerFleet, "Fleet Thirty");
    PayByCard(*frame);
    frame->CreditCheckBox()->setChecked(true);
    frame->MemoEdit()->setText(u"fleet"_s);
    frame->RefNumberEdit()->setText(u"F-30"_s);
    frame->MonthEdit()->setText(u"12"_s);   // no card on file
    frame->YearEdit()->setText(u"2030"_s);
    EnterAmount(*frame, u"775"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    // The receipt is previewed through the one paint path.
    int previewed = 0;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) {
        previewed = link.RenderPage(0, 30).isNull() ? 0 : link.PageCount();
    };
    m_answers[u"Print payment receipt"_s] = mrYes;
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    PrintingSeams().Preview = {};
    EXPECT_EQ(previewed, 2);
    EXPECT_EQ(m_merchant.LastCharge()->Amount, "775.00");
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    ASSERT_EQ(payment->InvoicePayments->Count(), 30);

    TPaymentPrintForm form(nullptr);
    form.BuildPages(*payment, true);
    ASSERT_EQ(form.Pages().size(), 2);
    EXPECT_EQ(form.Pages()[0]->ItemGrid()->rowCount(), 29);
    EXPECT_EQ(form.Pages()[1]->ItemGrid()->rowCount(), 1);
    for (TPaymentPrintPage *page : form.Pages()) {
        EXPECT_EQ(page->AmountDueLabel()->text(), "$765.00");
        EXPECT_EQ(page->AppliedLabel()->text(), "$765.00");
        EXPECT_EQ(page->ChangeDescLabel()->text(), "Credit:");
        EXPECT_EQ(page->ChangeLabel()->text(), "$10.00");
        EXPECT_EQ(page->BalanceLabel()->text(), "$0.00");
        EXPECT_EQ(page->OtherDueLabel()->text(), "$0.00");
    }
    EXPECT_EQ(form.Pages()[1]->PageNumLabel()->text(), "2");
    const QString file = Folders().root + u"/receipt.pdf"_s;
    TComponentPrinter printer;
    EXPECT_EQ(printer.ExportToPdf(form.PaymentLink(), file), 2);
    QFile::remove(u"/tmp/i44w-receipt.pdf"_s);
    QFile::copy(file, u"/tmp/i44w-receipt.pdf"_s);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (int page : {1, 2}) {
        QProcess process;
        process.start(pdftotext, {u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), file, u"-"_s});
        process.waitForFinished(30000);
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(text.contains(u"Receipt"_s)) << page;
        EXPECT_TRUE(text.contains(u"xxxxxxxxxxxx4242"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"$765.00"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Credit:"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Reference #: F-30"_s)) << text.toStdString();
        EXPECT_EQ(text.contains(u"4411"_s), page == 1) << page;
        EXPECT_EQ(text.contains(u"4440"_s), page == 2) << page;
        EXPECT_FALSE(text.contains(u"42424"_s));
    }
}

TEST_F(PaymentWindowsTest, ThePaymentsPageByDateCustomerOrReference)
{
    // Payne 80 on 3 May and 50 on 20 August, Fleet 11 on 5 May, all by check.
    const auto pay = [&](const char *listId, const char *name, const char *amount, QDate date, const char *ref) {
        auto frame = Frame(listId, name);
        frame->MethodComboBox()->setCurrentText(u"Check"_s);
        frame->DateEdit()->setDate(date);
        frame->RefNumberEdit()->setText(QString::fromLatin1(ref));
        EnterAmount(*frame, QString::fromLatin1(amount));
        ASSERT_TRUE(frame->ApplyActionExecute());
    };
    pay(demo::CustomerPayne, "Pat Payne", "80", QDate(2010, 5, 3), "P-1");
    pay(demo::CustomerFleet, "Fleet Thirty", "11", QDate(2010, 5, 5), "F-1");
    pay(demo::CustomerPayne, "Pat Payne", "50", QDate(2010, 8, 20), "P-2");

    TPaymentsPage page(nullptr);
    TPaymentSelectFrame::SetPageProvider([&page] { return &page; });
    TPaymentSelectFrame select(nullptr);
    const auto find = [&](const QString &customer, QDate from, QDate to, const QString &ref) {
        select.ResetActionExecute();
        select.CustomerPopupEdit()->setText(customer);
        select.FromDateEdit()->setDate(from);
        select.ToDateEdit()->setDate(to);
        select.RefNumberEdit()->setText(ref);
        select.FindAction()->trigger();
        QStringList refs;
        for (int r = 0; r < page.Model()->rowCount(); ++r)
            refs << page.Model()->item(r, TPaymentsPage::RefNumberColumn)->text();
        refs.sort();
        return refs;
    };
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 5, 7), QString()), QStringList({"P-1"}));
    EXPECT_EQ(find(u"pat payne"_s, QDate(2010, 5, 1), QDate(2010, 5, 7), QString()), QStringList());
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 9, 1), QString()), QStringList({"P-1", "P-2"}));
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 1, 1), QDate(2010, 1, 2), u"F-1"_s), QStringList({"F-1"}));
    EXPECT_EQ(page.Criteria().RefNumber, "F-1");
    EXPECT_EQ(page.PaymentGrid()->SummaryText(TPaymentsPage::AmountColumn), "$11.00");

    // Reset empties all six criteria.
    select.FromBalanceEdit()->setText(u"5"_s);
    select.ResetActionExecute();
    const TPaymentSearchCriteria criteria = select.Criteria();
    EXPECT_TRUE(criteria.CustomerName.isEmpty() && criteria.RefNumber.isEmpty() && !criteria.FromDate.isValid() &&
                !criteria.ToDate.isValid() && !criteria.FromAmount && !criteria.ToAmount);

    // The focused payment, its receipt without the Original Amount column, and the export.
    find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 9, 1), QString());
    FocusFirstDataRow(page.PaymentGrid());
    TQBReceivedPayment *selected = page.GetSelectedPayment();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->RefNumber, "P-1");
    int pages = 0;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) { pages = link.RenderPage(0, 30).isNull() ? 0 : link.PageCount(); };
    m_answers.clear();
    m_answers[QString()] = mrYes;   // the question has no instruction
    page.PaymentViewCellDblClick();
    PrintingSeams().Preview = {};
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(m_dialogs.contains(u"Would you like to print the selected payment?"_s));
    const QString written = page.ExportToFile(Folders().root + u"/payments.CSV"_s);
    QFile csv(written);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(u"P-2"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Customer Name"_s));
    TPaymentSelectFrame::SetPageProvider({});
}

// Run by hand under a display: the window on a demo customer and the charge
// dialog, as the screen shows them, into KORV_SCREENSHOT_DIR (else the
// temporary folder).
TEST_F(PaymentWindowsTest, DISABLED_Screens)
{
    const QString folder = qEnvironmentVariable("KORV_SCREENSHOT_DIR", QDir::tempPath());
    TReceivePaymentsForm form(nullptr);
    form.show();
    form.ApplyPayments()->SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
    EnterAmount(*form.ApplyPayments(), u"100"_s);
    form.ApplyPayments()->MemoEdit()->setText(u"Counter payment"_s);
    QTest::qWait(500);
    form.grab().save(folder + u"/receive-payments.png"_s);
    SaveWidgetTree(form, folder + u"/receive-payments.txt"_s);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/screen-receive.png"_s);

    TChargeCardForm charge(&form);
    charge.NameOnCardEdit()->setText(u"Pat Payne"_s);
    charge.SetCardNumber(TestCard);
    charge.MonthEdit()->setText(u"11"_s);
    charge.YearEdit()->setText(u"2031"_s);
    charge.StreetAddressEdit()->setText(u"9 Bay Rd"_s);
    charge.ZipCodeEdit()->setText(u"97210"_s);
    charge.show();
    QTest::qWait(500);
    charge.grab().save(folder + u"/charge-card.png"_s);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/screen-charge.png"_s);
}

} // namespace
