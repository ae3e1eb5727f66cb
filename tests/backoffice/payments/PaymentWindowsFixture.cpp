// The payment window tests' fixture: the merchant test service over HTTP,
// the dialogs answered and counted, the charge dialog driven.

#include "BackOfficeUi.h"
#include "qelStringFuncs.h"
#include "CrashReporter.h"
#include "HTTPServiceHost.h"
#include "QBDemoCompany.h"
#include "QBMSService.h"
#include "Registry.h"
#include "PaymentWindowsFixture.h"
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

namespace korv::test {

// Collects the RefNumber of each applied invoice in the order the messages arrive. The code is
// checked first because it decides what the std::any holds; messages with other codes are ignored.
void TReceived::Receive(int code, const std::any &object, TkxMessageReceiver *)
{
    if (code == InvoicePaymentAppliedCode)
        Invoices << MessageObject<TQBInvoicePayment>(code, object)->RefNumber;
}

// Builds on the base fixture, then puts hooks in place for dialogs, error reports and the charge
// form so that no window waits for a user. The hooks capture this fixture, so TearDown has to take
// each of them out again.
void PaymentWindowsTest::SetUp()
{
    SchedulingDataTest::SetUp();
    m_merchantHost = std::make_unique<testsvc::THTTPServiceHost>(m_merchantServer);
    m_merchantHost->AddRoutes([this](testsvc::THTTPRoutes &http) { m_merchant.Install(http); });
    m_merchantHost->Start();
    Settings().SetString(u"QBMSGatewayURL"_s, m_merchantHost->BaseURL() + u"/j/AppGateway"_s);
    SaveMerchantTicket(m_key, QString::fromUtf16(QBMSConnectionTicketValue), m_merchant.IssueConnectionTicket());
    // A journal left by an earlier test could otherwise raise its offer when a payment form opens
    // in this one.
    QFile::remove(TChargeJournal::DefaultFileName());
    // Every task dialog is recorded, then answered from m_answers by its instruction, or with mrOk
    // if the test set nothing. A dialog without an instruction is recorded by its content alone
    // and looked up under the empty string.
    m_previousAnswerer = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        m_dialogs << (dialog.Instruction().isEmpty() ? dialog.Content()
                                                      : dialog.Instruction() + u": "_s + dialog.Content());
        // Keyed by instruction, so a second dialog with the same instruction replaces the text of
        // the first.
        m_expandedTexts[dialog.Instruction()] = dialog.ExpandedText();
        TaskDialogResult result;
        result.modalResult = mrOk;
        const auto answer = m_answers.find(dialog.Instruction());
        if (answer != m_answers.end())
            result.modalResult = answer->second;
        // The general default of mrOk must not apply to the receipt question, so a test that wants
        // a receipt has to set its answer explicitly.
        if (dialog.Instruction() == u"Print payment receipt"_s && answer == m_answers.end())
            result.modalResult = mrNone;   // "Don't Print"
        return result;
    });
    CrashReporter::Instance().SetPresenter([this](const CrashReport &report) { m_errors << report.message; });
    // Runs in place of the charge dialog's own loop: fills the form, charges, and returns
    // m_chargeResult whatever the charge itself did.
    TChargeCardForm::SetRunner([this](TChargeCardForm &form) {
        // Read before anything is typed, so the texts are those the form opened with.
        m_chargeFormTexts.clear();
        for (QLineEdit *edit : form.findChildren<QLineEdit *>())
            m_chargeFormTexts << edit->text();
        // With m_chargeCard empty, the number already in the form is the one charged.
        if (!m_chargeCard.isEmpty()) {
            form.CreditCardEdit()->setFocus();
            form.CreditCardEdit()->clear();
            // Typed key by key so that the edit's own key handling takes part, which setText would
            // bypass.
            QTest::keyClicks(form.CreditCardEdit(), m_chargeCard);
        }
        form.VeriCodeEdit()->setText(TestCode);
        form.ChargeActionExecute();
        return m_chargeResult;
    });
    ApplicationContext()->GetMessageDispatcher()->AddReceiver(&m_received);
}

// Undoes SetUp while the fixture's members still exist, with the base fixture last because SetUp
// began with it.
void PaymentWindowsTest::TearDown()
{
    ApplicationContext()->GetMessageDispatcher()->RemoveReceiver(&m_received);
    TChargeCardForm::SetRunner({});
    CrashReporter::Instance().SetPresenter({});
    // Unlike the other hooks, which are emptied, this one gets back the answerer found by SetUp.
    TaskDialog::SetAnswerer(m_previousAnswerer);
    TRegistry reg;
    reg.DeleteKey(m_key);
    m_merchantHost->Stop();
    SchedulingDataTest::TearDown();
}

// Events queued while the frame is built are handled before the customer is selected, so they
// cannot come in after the selection.
std::unique_ptr<TApplyPaymentsFrame> PaymentWindowsTest::Frame(const char *listId, const char *name)
{
    auto frame = std::make_unique<TApplyPaymentsFrame>(nullptr);
    QCoreApplication::processEvents();
    frame->SelectCustomer(QString::fromLatin1(listId), QString::fromLatin1(name));
    return frame;
}

// An answer to the journal's offer must be in m_answers before this call, since the offer is made
// while the events are processed here.
std::unique_ptr<TReceivePaymentsForm> PaymentWindowsTest::OpenReceivePayments()
{
    auto form = std::make_unique<TReceivePaymentsForm>(nullptr);
    QCoreApplication::processEvents();   // the journal's offer
    return form;
}

// QLineEdit's setText does not emit editingFinished, so the signal is sent by hand; without it,
// whatever the frame does when an amount is finished would not run.
void PaymentWindowsTest::EnterAmount(TApplyPaymentsFrame &frame, const QString &amount)
{
    frame.AmountEdit()->setText(amount);
    emit frame.AmountEdit()->editingFinished();
}

// Receives 10 by check, dated 3 May 2010, the date to search for to find it again. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void PaymentWindowsTest::ReceiveCheck(const char *listId, const char *name, const char *ref)
{
    auto frame = Frame(listId, name);
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    frame->DateEdit()->setDate(QDate(2010, 5, 3));
    frame->RefNumberEdit()->setText(QString::fromLatin1(ref));
    EnterAmount(*frame, u"10"_s);
    ASSERT_TRUE(frame->ApplyActionExecute());
}

// One word per invoice row, in row order: a ticked row paying 10 and an unticked one paying
// nothing give "+10.00 -0.00". No rows give an empty string.
QString PaymentWindowsTest::Payments(const TApplyPaymentsFrame &frame)
{
    QStringList cells;
    QStandardItemModel *model = frame.InvoiceModel();
    for (int r = 0; r < model->rowCount(); ++r)
        cells << (model->item(r, TApplyPaymentsFrame::PayColumn)->checkState() == Qt::Checked ? u"+"_s : u"-"_s) +
                     QString::number(model->item(r, TApplyPaymentsFrame::PaymentColumn)->data(Qt::DisplayRole).toDouble(), 'f', 2);
    return cells.join(u' ');
}

QStringList PaymentWindowsTest::Adds() const
{
    QStringList adds;
    for (const QString &line : Requests())
        if (line.startsWith(u"ReceivePaymentAddRq"_s))
            adds << line;
    return adds;
}

// Each payment reads as total/transaction id. One without a card result keeps the slash, as in
// "25.00/".
QStringList PaymentWindowsTest::PaymentsInQuickBooks(const QString &customer)
{
    return StoredPayments(customer, [](const TXmlNode &ret) {
        const TXmlNode *info = ret.FirstChild(u"CreditCardTxnInfo"_s);
        const TXmlNode *result = info ? info->FirstChild(u"CreditCardTxnResultInfo"_s) : nullptr;
        return ret.ChildText(u"TotalAmount"_s) + u'/' + (result ? result->ChildText(u"CreditCardTransID"_s) : QString());
    });
}

// A payment without a method still adds an empty entry, so the list has one entry per payment.
QStringList PaymentWindowsTest::PaymentMethodsInQuickBooks(const QString &customer)
{
    return StoredPayments(customer, [](const TXmlNode &ret) {
        const TXmlNode *method = ret.FirstChild(u"PaymentMethodRef"_s);
        return method ? method->ChildText(u"FullName"_s) : QString();
    });
}

// Asks through a request object of its own, so the result shows what was stored and not what a
// frame remembers. Each ReceivePaymentRet in the answer passes through describe, in the order of
// the answer.
QStringList PaymentWindowsTest::StoredPayments(const QString &customer,
                                               const std::function<QString(const TXmlNode &)> &describe)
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
                   [&](const TXmlNode &ret) { payments << describe(ret); });
    return payments;
}

void PaymentWindowsTest::ExpectNoCardInFiles()
{
    const QByteArray card = TestCard.toUtf8();
    // The same number as UTF-16, two bytes per character: 16 digits make 32 bytes, which the UTF-8
    // search would miss.
    const QByteArray wide(reinterpret_cast<const char *>(TestCard.utf16()), TestCard.size() * 2);
    for (QDirIterator it(Folders().root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(card)) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(wide)) << file.fileName().toStdString();
        // The code is sought only directly behind its element name, as its few characters alone
        // could turn up by chance.
        EXPECT_FALSE(bytes.contains("SecurityCode>" + TestCode.toUtf8())) << file.fileName().toStdString();
    }
}

// Takes both texts of an edit because they differ when the input is masked: text() has the real
// value, displayText() what is seen. Child widgets at any depth count, the root itself does not.
QStringList PaymentWindowsTest::WidgetTexts(QWidget *root)
{
    QStringList texts;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        texts << edit->text() << edit->displayText();
    for (QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Only prepares the frame. The charge comes with ApplyActionExecute, where the runner from SetUp
// enters m_chargeCard, so set that before applying.
void PaymentWindowsTest::PayByCard(TApplyPaymentsFrame &frame)
{
    frame.MethodComboBox()->setCurrentText(u"Visa"_s);
    frame.ProcessCheckBox()->setChecked(true);
}

} // namespace korv::test
