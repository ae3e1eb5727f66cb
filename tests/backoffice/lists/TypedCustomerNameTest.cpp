// Every box that embeds the customer picker names a customer only by its
// whole full name, in any letter case, typed or picked from the list; a
// name that is no customer's is refused: nothing is saved and a search
// finds nothing and says why. Offscreen, against the demo company.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "fApplyPayments.h"
#include "uCardNumberEdit.h"
#include "fCustomerSelect.h"
#include "fListReportSettings.h"
#include "fPaymentSelect.h"
#include "fPayments.h"
#include "fScheduleCustomerSearch.h"
#include "fScheduledTransaction.h"
#include "fTransactionItems.h"
#include "fTransactionSelect.h"
#include "fTransactions.h"
#include "ibqComponents.h"
#include "uDropDownEdit.h"
#include "uQBInventoryItems.h"
#include "uScheduleCustomerPicker.h"
#include "uScheduledTransaction.h"
#include "uTransactionLines.h"
#include "widgets/TaskDialog.h"
#include "Exception.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

// One way of filling a customer box.
struct TNameCase {
    // Passed to SCOPED_TRACE, so a failure inside the loop says which way of filling the box it
    // came from.
    const char *Label;
    QString Text;       // typed; empty: picked from the list
    bool Known;         // names the customer
};

// The customer's full name typed, typed in other case, picked from the
// list, and a name that is no one's under the same letter.
std::vector<TNameCase> NameCases(const QString &fullName, const QString &unknown)
{
    // For "Quinn Rivera" the texts are "Quinn Rivera", "quinn rivera", an empty text and the
    // unknown name given. The unknown case comes last, so a search page shared by the cases
    // already holds rows when the refusal has to empty it.
    return {{"typed", fullName, true},
            {"other case", fullName.toLower(), true},
            {"picked", QString(), true},
            {"unknown", unknown, false}};
}

// Builds the full sentence, since the tests compare whole messages and not parts of them. The
// wording has to match the program's letter for letter, and the name appears as it was typed.
QString Refusal(const QString &name)
{
    return u"No customer is named \"%1\". Choose one from the list, or create it with New Customer."_s.arg(name);
}

// Fixture for the tests below: it answers message dialogs without a user, keeps their texts in
// order, and offers helpers to fill a box and to see what reached QuickBooks.
class TypedCustomerNameTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // A dialog that waited for a user would hang an offscreen run, so an answerer replies at
        // once. The one installed before is kept, to be put back in TearDown.
        m_previous = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            // Noted before the answer is chosen, so the receipt question is recorded too. That is
            // why the payment test compares this list just in its refused case.
            m_dialogs << dialog.Content();
            // "Don't Print" a receipt.
            const int answer = dialog.Instruction() == u"Print payment receipt"_s ? mrNone : mrOk;
            return TaskDialogResult{answer, -1, -1, false};
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to be gone before the fixture is.
        TaskDialog::SetAnswerer(m_previous);
        SchedulingDataTest::TearDown();
    }
    // Types the case's text into the box as a user does, or picks the
    // customer from the list with a click.
    static void Fill(TDropDownEdit *edit, TCustomerSelectPage *picker, const TNameCase &c, const char *listId,
                     const QString &fullName)
    {
        // An empty text means picking. The letter is shown first so that the customer is among the
        // rows when the id is selected; the assertion catches an id that selected no row. A failed
        // ASSERT leaves Fill but not the calling test, which goes on with an unfilled box.
        if (c.Text.isEmpty()) {
            picker->ShowNameLetter(fullName);
            picker->SetSelectedCustomerId(QString::fromLatin1(listId));
            QTreeView *tree = picker->CustomerTreeList();
            ASSERT_TRUE(tree->currentIndex().isValid());
            // A tree view sends clicked for mouse clicks and not for a row made current in code,
            // so the signal is sent by hand to run what a click would run.
            emit tree->clicked(tree->currentIndex());
        } else {
            // The picker shows another letter first, as after an earlier pick.
            picker->ShowNameLetter(u"A"_s);
            // The keys go in one at a time, so the box reacts to each beginning of the name on the
            // way: "Q", "Qu" and so on. Just the whole name may end up naming a customer.
            edit->setFocus();
            QTest::keyClicks(edit, c.Text);
        }
    }
    // Counts the recorded requests whose line begins with the given text. The record keeps growing
    // during a test, so callers take a count before the action and compare it with one taken
    // afterwards.
    int CountRequests(const QString &start) const
    {
        int count = 0;
        for (const QString &line : Requests())
            count += line.startsWith(start);
        return count;
    }
    // How many payments QuickBooks holds from the customer.
    int PaymentsFrom(const QString &fullName)
    {
        // Asks the company file directly over a connection of its own, not through the frame under
        // test, so the answer shows what was stored. Each payment in the response opens with one
        // ReceivePaymentRet tag, and counting the opening tag alone counts it once. The name goes
        // into the XML as it is, so it must hold no markup characters such as an ampersand.
        TibqQBObject object;
        object.QBConnectionString = m_data->GetConnectionString();
        object.QBXMLVersion = u"4.1"_s;
        return int(object
                       .ProcessQBXMLRequest(
                           u"<?xml version=\"1.0\"?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                           "<ReceivePaymentQueryRq><EntityFilter><FullName>%1</FullName></EntityFilter>"
                           "</ReceivePaymentQueryRq></QBXMLMsgsRq></QBXML>"_s.arg(fullName))
                       .count(u"<ReceivePaymentRet>"_s));
    }
    // The distinct texts of one column, in order of first appearance. Comparing the result with a
    // list of one name checks two things at once: there is at least one row, and no row belongs to
    // another customer. An empty model gives an empty list and fails such a comparison.
    static QStringList Column(const QAbstractItemModel &model, int column)
    {
        QStringList values;
        for (int r = 0; r < model.rowCount(); ++r)
            values << model.index(r, column).data().toString();
        values.removeDuplicates();
        return values;
    }

    TaskDialog::Answerer m_previous;
    QStringList m_dialogs;
};

// Here the refusal arrives as an exception from SaveTransaction, while the other boxes below tell
// it in a dialog.
TEST_F(TypedCustomerNameTest, TheTransactionHeaderSavesUnderTheNamedCustomerOrNothing)
{
    // The item list is filled before it is searched; IndexOfListID has to find X100, whose index
    // is used in each case below.
    m_data->PopulateInventoryItems();
    TQBInventoryItemList *items = m_data->GetInventoryItems();
    const int x100 = items->IndexOfListID(QString::fromLatin1(demo::ItemX100));
    ASSERT_GE(x100, 0);
    for (const TNameCase &c : NameCases(u"Quinn Rivera"_s, u"Quinn Rivers"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        const int adds = CountRequests(u"EstimateAdd"_s);
        // A new frame for each case, so that no customer, address or transaction id is carried
        // over from the case before.
        TScheduledTransactionFrame frame(nullptr);
        Fill(frame.CustomerPopupEdit(), frame.CustomerSelect(), c, demo::CustomerRivera, u"Quinn Rivera"_s);
        // The transaction gets the same valid line in each case. As the three known cases save
        // with it, the refusal of the fourth can be put down to the name alone.
        frame.TransactionItems()->Lines()->SetLineCount(1);
        frame.TransactionItems()->Lines()->AddItemToLine(0, *items->GetItem(x100));
        QString refusal;
        // The exception is caught to compare its text; when saving succeeds, refusal stays empty,
        // which is what the known cases expect.
        try {
            frame.SaveTransaction(nullptr, false);
        } catch (const Exception &error) {
            refusal = error.Message();
        }
        if (c.Known) {
            EXPECT_EQ(refusal, QString());
            // An ASSERT, because the id is needed to load the transaction again below.
            ASSERT_FALSE(frame.TransactionId().isEmpty());
            // Read back through a separate object, so the check is on what was stored and not on
            // what the frame still shows. The name comes back as "Quinn Rivera" even when "quinn
            // rivera" was typed.
            TScheduledTransaction reader(*m_data);
            auto stored = reader.Load(TTransactionType::Estimate, frame.TransactionId());
            EXPECT_EQ(stored->Property(u"CustomerId"_s), QString::fromLatin1(demo::CustomerRivera));
            EXPECT_EQ(stored->Property(u"CustomerName"_s), u"Quinn Rivera"_s);
            // Her address and contact follow the name.
            EXPECT_EQ(frame.BillingAddressMemo()->toPlainText(), u"Quinn Rivera\n77 Pine St\nEugene, OR 97401\nUSA"_s);
            EXPECT_TRUE(frame.ContactMemo()->toPlainText().contains(u"Phone: 541-555-0433"_s))
                << frame.ContactMemo()->toPlainText().toStdString();
            EXPECT_EQ(frame.SalesRepPopupEdit()->text(), u"TT"_s);
        } else {
            EXPECT_EQ(refusal, Refusal(u"Quinn Rivers"_s));
            EXPECT_TRUE(frame.TransactionId().isEmpty());
            EXPECT_EQ(CountRequests(u"EstimateAdd"_s), adds) << "nothing is saved";
            // The picker was showing the letter A when typing began, and "Quinn Rivers" differs
            // from a real customer in its last letter alone. Neither may leave a nearby customer
            // selected, or her contact and id on the frame.
            EXPECT_EQ(frame.CustomerSelect()->GetSelectedCustomer(), nullptr);
            EXPECT_EQ(frame.ContactMemo()->toPlainText(), QString());
            EXPECT_EQ(frame.GetSelectedCustomerId(), QString());
        }
    }
}

// A job is named by its whole name too; the contact is the job's, not that
// of the first customer under the last letter typed.
TEST_F(TypedCustomerNameTest, ATypedNameShowsItsOwnContact)
{
    TScheduledTransactionFrame frame(nullptr);
    QTest::keyClicks(frame.CustomerPopupEdit(), u"Jill Jones"_s);
    EXPECT_EQ(frame.CustomerSelect()->GetSelectedFullName(), u"Jill Jones"_s);
    EXPECT_TRUE(frame.ContactMemo()->toPlainText().contains(u"Phone: 503-555-0177"_s))
        << frame.ContactMemo()->toPlainText().toStdString();
    EXPECT_EQ(frame.GetSelectedCustomerId(), QString::fromLatin1(demo::CustomerJones));
    // The cursor still stands after "Jill Jones", so these keys extend the text to "Jill
    // Jones:truck remote start". The selection has to move from the customer to the job without
    // the box being left or cleared.
    QTest::keyClicks(frame.CustomerPopupEdit(), u":truck remote start"_s);
    EXPECT_EQ(frame.GetSelectedCustomerId(), QString::fromLatin1(demo::JobJonesTruck));
}

TEST_F(TypedCustomerNameTest, ReceivePaymentsAppliesToTheNamedCustomerOrNothing)
{
    for (const TNameCase &c : NameCases(u"Fleet Thirty"_s, u"Fleet Forty"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        const int adds = CountRequests(u"ReceivePaymentAdd"_s);
        // Two counts are taken: the requests sent, and the payments the company file holds. A
        // request that was sent but stored nothing would raise the first and not the second.
        const int fleetPayments = PaymentsFrom(u"Fleet Thirty"_s);
        TApplyPaymentsFrame frame(nullptr);
        // Handles events posted while the frame was being built, so that they do not run after the
        // box has been filled.
        QCoreApplication::processEvents();
        Fill(frame.CustomerPopupEdit(), frame.CustomerSelect(), c, demo::CustomerFleet, u"Fleet Thirty"_s);
        // A dollar leaves every invoice open for the next case.
        frame.AmountEdit()->setText(u"1.00"_s);
        // setText does not send editingFinished, so the signal is sent by hand to make the frame
        // take up the amount.
        emit frame.AmountEdit()->editingFinished();
        if (c.Known) {
            EXPECT_EQ(frame.CustomerListId(), QString::fromLatin1(demo::CustomerFleet));
            EXPECT_EQ(frame.InvoiceModel()->rowCount(), 30);
            EXPECT_NE(frame.CustomerBalanceLabel()->text(), u"$0.00"_s);
            EXPECT_TRUE(frame.ApplyActionExecute());
            EXPECT_EQ(CountRequests(u"ReceivePaymentAdd"_s), adds + 1);
            EXPECT_EQ(PaymentsFrom(u"Fleet Thirty"_s), fleetPayments + 1);
        } else {
            EXPECT_EQ(frame.InvoiceModel()->rowCount(), 0);
            // ApplyActionExecute reports success by its return value and gives the reason for a
            // refusal in a dialog, so both are checked, along with the unchanged number of
            // requests.
            EXPECT_FALSE(frame.ApplyActionExecute());
            EXPECT_EQ(m_dialogs, QStringList{Refusal(u"Fleet Forty"_s)});
            EXPECT_EQ(CountRequests(u"ReceivePaymentAdd"_s), adds) << "nothing is saved";
        }
    }
}

// A name that is no customer's leaves nothing of the customer named before
// on screen: neither her invoices and balance nor her card, nor an amount
// applied to her invoices.
TEST_F(TypedCustomerNameTest, ReceivePaymentsForgetsTheCustomerAnUnknownNameReplaces)
{
    TApplyPaymentsFrame frame(nullptr);
    frame.show();
    // Widgets gain and lose focus as for a user only in a shown, active window, and this test
    // depends on leaving the fields with Tab.
    QApplication::setActiveWindow(&frame);
    TDropDownEdit *box = frame.CustomerPopupEdit();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, u"pat payne"_s);
    QTest::keyClick(box, Qt::Key_Tab);
    // Assertions rather than expectations: the empty fields checked later prove something only if
    // the invoices, balance and card were there to begin with.
    ASSERT_EQ(frame.CustomerListId(), QString::fromLatin1(demo::CustomerPayne));
    ASSERT_EQ(frame.InvoiceModel()->rowCount(), 2);
    ASSERT_EQ(frame.CustomerBalanceLabel()->text(), u"$130.00"_s);
    ASSERT_TRUE(frame.CreditCardEdit()->text().endsWith(u"1881"_s));

    box->setFocus(Qt::TabFocusReason);
    // The old name is selected so that typing replaces it; otherwise the new letters would be
    // added to the name already in the box.
    box->selectAll();
    QTest::keyClicks(box, u"Pat Paine"_s);
    QTest::keyClick(box, Qt::Key_Tab);
    frame.AmountEdit()->setFocus(Qt::TabFocusReason);
    // The amount is typed after the unknown name. It has no invoices to go to, so the applied
    // total must stay at $0.00 while the field itself keeps 10.
    QTest::keyClicks(frame.AmountEdit(), u"10"_s);
    QTest::keyClick(frame.AmountEdit(), Qt::Key_Tab);

    EXPECT_EQ(frame.CustomerListId(), QString());
    EXPECT_EQ(frame.InvoiceModel()->rowCount(), 0);
    EXPECT_EQ(frame.CustomerBalanceLabel()->text(), u"$0.00"_s);
    EXPECT_EQ(frame.AppliedLabel()->text(), u"$0.00"_s);
    EXPECT_EQ(frame.CreditCardEdit()->text(), QString());
    // The two texts are joined, and the result is empty only if both of them are.
    EXPECT_EQ(frame.MonthEdit()->text() + frame.YearEdit()->text(), QString());
    EXPECT_EQ(frame.MethodComboBox()->currentText(), QString());
    // The amount is the payment's, not the customer's.
    EXPECT_EQ(frame.AmountEdit()->text(), u"10"_s);
    EXPECT_FALSE(frame.ApplyActionExecute());
    EXPECT_EQ(m_dialogs, QStringList{Refusal(u"Pat Paine"_s)});

    // Named again, she is back.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    // No Tab follows this time: completing the name is enough to bring the invoices and the card
    // back.
    QTest::keyClicks(box, u"Pat Payne"_s);
    EXPECT_EQ(frame.InvoiceModel()->rowCount(), 2);
    EXPECT_TRUE(frame.CreditCardEdit()->text().endsWith(u"1881"_s));
}

TEST_F(TypedCustomerNameTest, TheTransactionSearchFindsTheNamedCustomersOrNothing)
{
    TTransactionsPage page(nullptr);
    // The search hands its criteria to a target shared by the whole program. The second function
    // fills the local page with them and holds a reference to it, so the target has to be cleared
    // before the page goes out of scope.
    SetTransactionSearchTarget({[] {}, [&page](const TTransactionSearchCriteria &criteria) {
                                    page.PopulateFromSearchCriteria(criteria);
                                }});
    for (const TNameCase &c : NameCases(u"Quinn Rivera"_s, u"Quinn Rivers"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        TTransactionSelectFrame frame(nullptr);
        // Reset first, so that the customer is the one criterion this test puts into the search.
        frame.ResetActionExecute();
        Fill(frame.CustomerPopupEdit(), frame.CustomerSelect(), c, demo::CustomerRivera, u"Quinn Rivera"_s);
        frame.FindActionExecute();
        if (c.Known) {
            EXPECT_EQ(Column(*page.InvoiceModel(), TTransactionsPage::CustomerNameColumn), QStringList{u"Quinn Rivera"_s});
            EXPECT_TRUE(m_dialogs.isEmpty());
        } else {
            // The page is shared by the four cases and still holds the rows of the last known one.
            // No rows here therefore means that a refused search clears the old result and does
            // not leave it under the new name.
            EXPECT_EQ(page.InvoiceModel()->rowCount(), 0);
            EXPECT_EQ(m_dialogs, QStringList{Refusal(u"Quinn Rivers"_s)});
        }
    }
    SetTransactionSearchTarget({});
}

TEST_F(TypedCustomerNameTest, ThePaymentSearchFindsTheNamedCustomersOrNothing)
{
    TPaymentsPage page(nullptr);
    // This search fetches its page from a provider instead of passing criteria to a target. The
    // provider refers to the local page and is removed at the end for the same reason as above.
    TPaymentSelectFrame::SetPageProvider([&page] { return &page; });
    // This name begins with a digit, so showing the right part of the picker is tested for a name
    // that starts with no letter.
    for (const TNameCase &c : NameCases(u"4 Wheel Outfitters"_s, u"4 Wheel Outlet"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        TPaymentSelectFrame frame(nullptr);
        frame.ResetActionExecute();
        Fill(frame.CustomerPopupEdit(), frame.CustomerSelect(), c, demo::CustomerFourWheel, u"4 Wheel Outfitters"_s);
        frame.FindActionExecute();
        if (c.Known) {
            EXPECT_EQ(Column(*page.Model(), TPaymentsPage::CustomerNameColumn), QStringList{u"4 Wheel Outfitters"_s});
            EXPECT_TRUE(m_dialogs.isEmpty());
        } else {
            EXPECT_EQ(page.Model()->rowCount(), 0);
            EXPECT_EQ(m_dialogs, QStringList{Refusal(u"4 Wheel Outlet"_s)});
        }
    }
    TPaymentSelectFrame::SetPageProvider({});
}

TEST_F(TypedCustomerNameTest, TheScheduleSearchFindsTheNamedCustomersOrNothing)
{
    // Registered before the frame is built, because the frame's CustomerSelect() has to be the
    // registered kind of picker; the cast below fails the test if it is not.
    RegisterScheduleCustomerPicker();
    for (const TNameCase &c : NameCases(u"Smith & Sons"_s, u"Smith & Daughters"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        TScheduleCustomerSearchFrame frame(nullptr);
        auto *picker = dynamic_cast<TScheduleCustomerPicker *>(frame.CustomerSelect());
        ASSERT_NE(picker, nullptr);
        QLineEdit *edit = frame.GetSearchEdit();
        // This frame has a plain line edit and wraps its picker page, so Fill does not fit. The
        // steps are the same, with OnChosen standing for the click in the list.
        if (c.Text.isEmpty()) {
            picker->Page()->ShowNameLetter(u"S"_s);
            picker->Page()->SetSelectedCustomerId(QString::fromLatin1(demo::CustomerSmith));
            frame.CustomerSelect()->OnChosen();
        } else {
            picker->Page()->ShowNameLetter(u"A"_s);
            edit->clear();
            QTest::keyClicks(edit, c.Text);
        }
        frame.Search();
        if (c.Known) {
            EXPECT_GT(frame.GetResults()->Count(), 0);
            EXPECT_TRUE(m_dialogs.isEmpty());
        } else {
            EXPECT_EQ(frame.GetResults()->Count(), 0);
            EXPECT_EQ(m_dialogs, QStringList{Refusal(u"Smith & Daughters"_s)});
        }
    }
    // The registration outlives the test, so it is taken back and later tests start without it.
    SetScheduleCustomerPickerFactory({});
}

// Refreshing the QuickBooks data throws the customer cache away: each box
// still names the customer typed into it afterwards, its picker reading
// that customer's letter again rather than the buckets thrown away.
TEST_F(TypedCustomerNameTest, EveryBoxNamesTheTypedCustomerAfterARefresh)
{
    // The frames are built once, outside the loop, and live through the refreshes. Their pickers
    // therefore hold customers read before the cache was thrown away, which new frames would not.
    TTransactionSelectFrame transactionSearch(nullptr);
    TPaymentSelectFrame paymentSearch(nullptr);
    TScheduledTransactionFrame header(nullptr);
    TApplyPaymentsFrame payments(nullptr);
    TTransactionReportSettingsForm report(nullptr);
    const struct {
        const char *Label;
        TDropDownEdit *Edit;
        TCustomerSelectPage *Picker;
    } boxes[] = {
        {"transaction search", transactionSearch.CustomerPopupEdit(), transactionSearch.CustomerSelect()},
        {"payment search", paymentSearch.CustomerPopupEdit(), paymentSearch.CustomerSelect()},
        {"transaction header", header.CustomerPopupEdit(), header.CustomerSelect()},
        {"receive payments", payments.CustomerPopupEdit(), payments.CustomerSelect()},
        {"report settings", report.CustomerPopupEdit(), report.CustomerSelect()},
    };
    RegisterScheduleCustomerPicker();
    TScheduleCustomerSearchFrame scheduleSearch(nullptr);
    auto *schedulePicker = dynamic_cast<TScheduleCustomerPicker *>(scheduleSearch.CustomerSelect());
    ASSERT_NE(schedulePicker, nullptr);

    // Each round ends with a refresh: the first types against customers read for the first time,
    // the other two after one and two refreshes. The third refresh comes before the final search,
    // so that search starts from a discarded cache too.
    for (const char *when : {"first", "after a refresh", "after a second refresh"}) {
        SCOPED_TRACE(when);
        for (const auto &box : boxes) {
            SCOPED_TRACE(box.Label);
            // Replaces the name left by the round before, which would otherwise be typed twice
            // into one text.
            box.Edit->selectAll();
            QTest::keyClicks(box.Edit, u"Quinn Rivera"_s);
            EXPECT_EQ(box.Picker->GetSelectedFullName(), u"Quinn Rivera"_s);
            EXPECT_EQ(box.Picker->GetSelectedCustomerId(), QString::fromLatin1(demo::CustomerRivera));
        }
        QLineEdit *edit = scheduleSearch.GetSearchEdit();
        edit->clear();
        QTest::keyClicks(edit, u"Smith & Sons"_s);
        EXPECT_EQ(schedulePicker->Page()->GetSelectedFullName(), u"Smith & Sons"_s) << "schedule search";
        m_data->RecycleQBData();
    }
    // The search finds the typed customer's transactions.
    TTransactionsPage page(nullptr);
    SetTransactionSearchTarget({[] {}, [&page](const TTransactionSearchCriteria &criteria) {
                                    page.PopulateFromSearchCriteria(criteria);
                                }});
    transactionSearch.ResetActionExecute();
    // The reset has emptied the box, so the name is typed once more, now after the third refresh,
    // and has to carry through to the rows found.
    QTest::keyClicks(transactionSearch.CustomerPopupEdit(), u"Quinn Rivera"_s);
    transactionSearch.FindActionExecute();
    EXPECT_EQ(Column(*page.InvoiceModel(), TTransactionsPage::CustomerNameColumn), QStringList{u"Quinn Rivera"_s});
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join(u'|').toStdString();
    SetTransactionSearchTarget({});
    SetScheduleCustomerPickerFactory({});
}

TEST_F(TypedCustomerNameTest, AReportIsMadeForTheNamedCustomerOrRefused)
{
    for (const TNameCase &c : NameCases(u"Jill Jones:Truck Remote Start"_s, u"Jill Jones:Van"_s)) {
        SCOPED_TRACE(c.Label);
        m_dialogs.clear();
        TTransactionReportSettingsForm form(nullptr);
        // The job is picked after showing the letter of "Jill Jones", the customer it belongs to,
        // as its full name starts with hers. The unknown name "Jill Jones:Van" also begins with a
        // real customer, so a match on the part before the colon must not be enough.
        Fill(form.CustomerPopupEdit(), form.CustomerSelect(), c, demo::JobJonesTruck, u"Jill Jones"_s);
        // An empty optional means the name was refused and no report is to be made. For a known
        // name it holds the spelling on file, even if it was typed in lower case.
        const std::optional<QString> customer = form.ReportCustomerName();
        if (c.Known) {
            EXPECT_EQ(customer, u"Jill Jones:Truck Remote Start"_s);
            EXPECT_TRUE(m_dialogs.isEmpty());
        } else {
            EXPECT_FALSE(customer.has_value());
            EXPECT_EQ(m_dialogs, QStringList{Refusal(u"Jill Jones:Van"_s)});
        }
    }
}

} // namespace
