// The receive payments window: the amount spread over the invoices, the
// three ways of taking more than is due, closing with entries.

#include "PaymentWindowsFixture.h"
#include "BlockingCall.h"
#include "ProgressWindowEscaper.h"

#include "QBDemoCompany.h"
#include "fCustomerSelect.h"
#include "fPaymentPrint.h"
#include "fPaymentPrintPage.h"
#include "fReceivePayments.h"
#include "uCardNumberEdit.h"
#include "uDisabledBeep.h"
#include "uDropDownEdit.h"
#include "uQBReceivedPayments.h"
#include "widgets/BlockingCallWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;
using korv::testsvc::TQBMSService;
using korv::testsvc::TQBStandIn;

namespace {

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

// Receive Payments waits for QuickBooks as a search does, under the windows
// the program sets up: Escape while another customer's invoices load, or
// while the payment is saved, leaves at once, with no error, and the dialog
// as it was: the customer named before, her invoices and the amount typed.
TEST_F(PaymentWindowsTest, EscapeWhileQuickBooksIsHeldLeavesReceivePaymentsAsItWas)
{
    const TBlockingCallWindows windows(u"Waiting for QuickBooks"_s);
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    EnterAmount(*frame, u"10"_s);
    const QString rows = Payments(*frame);
    ASSERT_FALSE(frame->Application().Rows.empty());
    {
        HoldRequests(u"InvoiceQueryRq"_s);
        korv::test::TProgressWindowEscaper escaper;
        frame->SelectCustomer(QString::fromLatin1(demo::CustomerCarter), u"Chris Carter"_s);
        EXPECT_EQ(escaper.Shown(), 1);
        ReleaseHeld();
    }
    EXPECT_EQ(frame->CustomerListId(), QString::fromLatin1(demo::CustomerPayne));
    EXPECT_EQ(frame->CustomerPopupEdit()->text(), u"Pat Payne"_s);
    EXPECT_EQ(Payments(*frame), rows);
    {
        HoldRequests(u"ReceivePaymentAddRq"_s);
        korv::test::TProgressWindowEscaper escaper;
        EXPECT_FALSE(frame->ApplyActionExecute());
        EXPECT_EQ(escaper.Shown(), 1);
        ReleaseHeld();
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(frame->AmountEdit()->text(), u"10"_s);
    EXPECT_EQ(Payments(*frame), rows);
    // A name typed stays as typed: its first letter left the customer named
    // before, and the form shows no customer's invoices, as before the load.
    {
        HoldRequests(u"InvoiceQueryRq"_s);
        korv::test::TProgressWindowEscaper escaper;
        frame->CustomerPopupEdit()->selectAll();
        QTest::keyClicks(frame->CustomerPopupEdit(), u"Chris Carter"_s);
        EXPECT_EQ(escaper.Shown(), 1);
        ReleaseHeld();
    }
    EXPECT_EQ(frame->CustomerPopupEdit()->text(), u"Chris Carter"_s);
    EXPECT_EQ(frame->CustomerListId(), QString());
    EXPECT_TRUE(frame->Application().Rows.empty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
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

// Enter applies: Apply is the shown window's default button, and stays so
// after another button had the focus.
TEST_F(PaymentWindowsTest, EnterInTheReceivePaymentsWindowApplies)
{
    TReceivePaymentsForm form(nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    TApplyPaymentsFrame &frame = *form.ApplyPayments();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    frame.SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
    frame.MethodComboBox()->setEditText(u"Check"_s);
    EnterAmount(frame, u"10"_s);
    frame.HelpButton()->setFocus(Qt::TabFocusReason);
    frame.AmountEdit()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(frame.OkButton()->isDefault());
    for (const QPushButton *button : form.findChildren<QPushButton *>())
        EXPECT_EQ(button->isDefault(), button == frame.OkButton()) << button->text().toStdString();
    QTest::keyClick(frame.AmountEdit(), Qt::Key_Return);
    EXPECT_EQ(Adds().size(), 1) << m_dialogs.join(u'|').toStdString();
    EXPECT_EQ(PaymentsInQuickBooks().size(), 1);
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

// A key goes where the keyboard sends it: to the focused control, else to
// the active window.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

void Type(const QString &text)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
}

// A known customer's name, typed or picked from the list, loads her invoices,
// and one Tab goes on to the amount: the amount typed next is the amount.
TEST_F(PaymentWindowsTest, OneTabAfterAKnownNameGoesOnToTheAmount)
{
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked from the list" : "typed");
        TReceivePaymentsForm form(nullptr);
        form.show();
        QApplication::setActiveWindow(&form);
        TApplyPaymentsFrame &frame = *form.ApplyPayments();
        frame.CustomerPopupEdit()->setFocus(Qt::TabFocusReason);
        if (picked) {
            Type(u"p"_s);
            Press(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(frame.CustomerPopupEdit()->IsPopupVisible());
            frame.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(demo::CustomerPayne));
            Press(Qt::Key_Return);
        } else {
            Type(u"pat payne"_s);
        }
        ASSERT_EQ(frame.CustomerBalanceLabel()->text(), "$130.00");
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), frame.AmountEdit());
        Type(u"50"_s);
        Press(Qt::Key_Tab);
        EXPECT_EQ(frame.AmountEdit()->text(), "50");
        EXPECT_EQ(frame.CustomerPopupEdit()->text(), picked ? u"Pat Payne"_s : u"pat payne"_s);
        EXPECT_EQ(frame.CustomerBalanceLabel()->text(), "$130.00");
        EXPECT_EQ(Payments(frame), "+50.00 -0.00");
        form.hide();
    }
}

// The invoice grid is one stop of the Tab walk: Tab past the last row's
// Payment goes on to "Keep overpayment", Apply and Done, Shift+Tab from the
// first row's Pay back to the box before the grid, and Ctrl+Tab leaves it
// from any cell.
TEST_F(PaymentWindowsTest, TabAndCtrlTabLeaveTheInvoiceGrid)
{
    TReceivePaymentsForm form(nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    TApplyPaymentsFrame &frame = *form.ApplyPayments();
    frame.SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
    EnterAmount(frame, u"100"_s);
    QTableView *view = frame.InvoiceGrid()->View();
    QAbstractItemModel *model = view->model();
    ASSERT_EQ(model->rowCount(), 2);
    const auto focusCell = [&](int row, int column) {
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model->index(row, column));
    };

    focusCell(1, TApplyPaymentsFrame::PaymentColumn);
    QList<QWidget *> reached;
    for (int i = 0; i < 8 && QApplication::focusWidget() != frame.CancelButton(); ++i) {
        Press(Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(reached.value(0), frame.CreditCheckBox());
    EXPECT_TRUE(reached.contains(frame.OkButton()));
    EXPECT_TRUE(reached.contains(frame.CancelButton()));
    EXPECT_FALSE(reached.contains(view));

    focusCell(0, TApplyPaymentsFrame::PayColumn);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), view);
    EXPECT_FALSE(frame.InvoiceGrid()->isAncestorOf(QApplication::focusWidget()));

    focusCell(0, TApplyPaymentsFrame::NumberColumn);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), frame.CreditCheckBox());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList());
}

} // namespace

// A payment whose answer is lost is asked for, never sent twice: made, it
// counts as saved and the user is told so; held past the wait and passed on
// later, it is not saved, the late arrival changes nothing, and Apply saves
// it once.
TEST_F(PaymentWindowsTest, APaymentWhoseAnswerIsLostIsSavedOnce)
{
    const QByteArray lost = "ERROR 600\n600: The remote connector could not be reached: Operation too slow";
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    EnterAmount(*frame, u"10"_s);
    bool lose = true;
    m_intercept = [&](const testsvc::TQBStandInRequest &request) {
        if (!lose || !request.Text.contains(u"<ReceivePaymentAddRq>"_s))
            return QByteArray();
        lose = false;
        TQBStandIn::Serve(request);
        return lost;
    };
    m_dialogs.clear();
    ASSERT_TRUE(frame->ApplyActionExecute());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s}));
    EXPECT_EQ(m_dialogs.filter(QRegularExpression(u"^The payment of \\$10.00 from Pat Payne .* was saved\\."_s)).size(), 1)
        << m_dialogs.join(u'\n').toStdString();
    EXPECT_EQ(frame->ReceivedPayments()->Count(), 1);

    EnterAmount(*frame, u"10"_s);
    std::optional<testsvc::TQBStandInRequest> held;
    m_intercept = [&](const testsvc::TQBStandInRequest &request) {
        if (held || !request.Text.contains(u"<ReceivePaymentAddRq>"_s))
            return QByteArray();
        held = request;
        return lost;
    };
    m_dialogs.clear();
    EXPECT_FALSE(frame->ApplyActionExecute());
    const QStringList told = m_dialogs + m_errors;
    EXPECT_EQ(told.filter(QRegularExpression(u"^The payment of \\$10.00 from Pat Payne .* was not saved\\."_s)).size(), 1)
        << told.join(u'\n').toStdString();
    ASSERT_TRUE(held);
    TQBStandIn::Serve(*held);
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s}));
    ASSERT_TRUE(frame->ApplyActionExecute());
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s, u"10.00/"_s}));
    EXPECT_EQ(frame->ReceivedPayments()->Count(), 2);
}

namespace {

// A typed payment method takes the entry it names (case and runs of blanks
// do not count), spelled as the list spells it, and the receipt prints what
// was saved; a method that names none is refused before anything is saved.
TEST_F(PaymentWindowsTest, ATypedPaymentMethodTakesTheListsEntryOrIsRefused)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    QComboBox *method = frame->MethodComboBox();
    ASSERT_EQ(method->currentText(), "Visa");
    EnterAmount(*frame, u"10"_s);
    for (const QString &typed : {u"VisaCheck"_s, u"Check Visa"_s}) {
        SCOPED_TRACE(typed.toStdString());
        m_dialogs.clear();
        method->setEditText(typed);
        EXPECT_FALSE(frame->ApplyActionExecute());
        ASSERT_EQ(m_dialogs.size(), 1);
        EXPECT_TRUE(m_dialogs.first().contains(u"no payment method named \""_s + typed + u'"'))
            << m_dialogs.first().toStdString();
        EXPECT_TRUE(PaymentMethodsInQuickBooks().isEmpty());
        EXPECT_EQ(method->currentText(), typed);
    }

    m_dialogs.clear();
    method->setEditText(u"  cHECK   "_s);
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_dialogs.join(u'|').toStdString();
    EXPECT_EQ(method->currentText(), u"Check"_s);
    EXPECT_EQ(PaymentMethodsInQuickBooks(), QStringList{u"Check"_s});
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->PaymentMethodName, u"Check"_s);
    TPaymentPrintForm print(nullptr);
    print.BuildPages(*payment, true);
    ASSERT_FALSE(print.Pages().isEmpty());
    EXPECT_TRUE(print.Pages().first()->NotesLabel()->text().startsWith(u"Payment Method: Check\r\n"_s))
        << print.Pages().first()->NotesLabel()->text().toStdString();
}

} // namespace

// After a Cancel during Apply another payment is typed: the one saved is
// recorded as saved, with the "invoice paid" messages and its own receipt,
// the user hears which it was, and the one typed stays for its own Apply.
TEST_F(PaymentWindowsTest, APaymentFoundSavedAfterACancelIsRecordedAndTheOneTypedStays)
{
    auto frame = Frame(demo::CustomerPayne, "Pat Payne");
    frame->MethodComboBox()->setCurrentText(u"Check"_s);
    frame->RefNumberEdit()->setText(u"1001"_s);
    EnterAmount(*frame, u"10"_s);
    ASSERT_FALSE(frame->Application().Rows.empty());
    const Currency firstDue = frame->Application().Rows.front().AmountDue;
    CancelledThenMade(u"<ReceivePaymentAddRq>"_s, [&] { EXPECT_FALSE(frame->ApplyActionExecute()); });
    ASSERT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s}));
    EXPECT_EQ(frame->ReceivedPayments()->Count(), 0);

    frame->RefNumberEdit()->setText(u"1002"_s);
    EnterAmount(*frame, u"20"_s);
    m_dialogs.clear();
    m_received.Invoices.clear();
    QString receipt;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) { receipt = link.DocumentCaption(); };
    m_answers[u"Print payment receipt"_s] = mrYes;
    EXPECT_FALSE(frame->ApplyActionExecute());
    PrintingSeams().Preview = {};
    m_answers.erase(u"Print payment receipt"_s);
    EXPECT_EQ(m_dialogs.filter(QRegularExpression(u"^The payment of \\$10.00 from Pat Payne .*\\(number 1001\\) was "
                                                  "saved.*The payment entered now is not saved yet"_s,
                                                  QRegularExpression::DotMatchesEverythingOption))
                  .size(),
              1)
        << m_dialogs.join(u'\n').toStdString();
    ASSERT_EQ(frame->ReceivedPayments()->Count(), 1);
    const TQBReceivedPayment *saved = frame->ReceivedPayments()->Last();
    EXPECT_EQ(saved->RefNumber, u"1001"_s);
    EXPECT_EQ(saved->TotalAmount, 10 * 10000);   // ten-thousandths
    EXPECT_FALSE(saved->TxnID.isEmpty());
    EXPECT_FALSE(m_received.Invoices.isEmpty());
    EXPECT_EQ(receipt, u"Receipt 1001"_s);
    // The payment typed is still there, laid over what the customer owes
    // after the one found saved, and Apply saves it once.
    ASSERT_FALSE(frame->Application().Rows.empty());
    EXPECT_EQ(frame->Application().Rows.front().AmountDue, firstDue - 10 * 10000);
    EXPECT_EQ(frame->Application().Applied(), 20 * 10000);
    EXPECT_EQ(frame->AmountEdit()->text(), u"20"_s);
    EXPECT_EQ(frame->RefNumberEdit()->text(), u"1002"_s);
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s}));
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s, u"20.00/"_s}));
    ASSERT_EQ(frame->ReceivedPayments()->Count(), 2);
    EXPECT_EQ(frame->ReceivedPayments()->Last()->RefNumber, u"1002"_s);
}

// The same payment applied again after a Cancel, or the window closed: the
// payment saved is told and recorded once, and nothing is left to apply.
TEST_F(PaymentWindowsTest, APaymentCancelledDuringApplyIsSettledByApplyAgainOrByDone)
{
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "Done" : "Apply again");
        auto form = OpenReceivePayments();
        TApplyPaymentsFrame *frame = form->ApplyPayments();
        frame->SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
        frame->MethodComboBox()->setCurrentText(u"Check"_s);
        frame->RefNumberEdit()->setText(done ? u"2002"_s : u"2001"_s);
        EnterAmount(*frame, u"10"_s);
        CancelledThenMade(u"<ReceivePaymentAddRq>"_s, [&] { EXPECT_FALSE(frame->ApplyActionExecute()); });
        m_dialogs.clear();
        if (done)
            EXPECT_NE(frame->ConfirmClose(), mrCancel);
        else
            EXPECT_FALSE(frame->ApplyActionExecute());
        EXPECT_EQ(m_dialogs.filter(u"was saved"_s).size(), 1) << m_dialogs.join(u'\n').toStdString();
        EXPECT_TRUE(m_dialogs.filter(u"You have not applied"_s).isEmpty()) << m_dialogs.join(u'\n').toStdString();
        EXPECT_EQ(frame->ReceivedPayments()->Count(), 1);
        EXPECT_FALSE(frame->ApplyAction()->isEnabled());
    }
    EXPECT_EQ(PaymentsInQuickBooks(), QStringList({u"10.00/"_s, u"10.00/"_s}));
}
