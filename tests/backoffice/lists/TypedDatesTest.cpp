// Dates typed on the keyboard into the date fields of the transaction and
// payment searches and of the reports' date spans: offscreen, through the
// real widgets, driven by keys.

#include "SchedulingFixture.h"
#include "fApplyPayments.h"
#include "fListReportSettings.h"
#include "fPaymentSelect.h"
#include "fScheduledTransaction.h"
#include "fTransactionSelect.h"
#include "qelMiscFuncs.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDate NewYear(2025, 1, 1);

class TypedDatesTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_previous = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_said << dialog.Content();
            return TaskDialogResult{mrOk, -1, -1, false};
        });
    }
    void TearDown() override
    {
        TaskDialog::SetAnswerer(m_previous);
        SchedulingDataTest::TearDown();
    }
    // Shows the window and gives the edit the focus as Tab would.
    static void Enter(QWidget *window, QDateEdit *edit)
    {
        window->show();
        QApplication::setActiveWindow(window);
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Types over the whole field, as select all and typing does.
    static void TypeOver(QDateEdit *edit, const QString &text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    static QString Shown(QDateEdit *edit) { return edit->findChild<QLineEdit *>()->text(); }
    static QString Refusal(const QString &text, QDateEdit *edit)
    {
        return u"\"%1\" is not a date. Type a date such as %2."_s.arg(
            text, edit->locale().toString(QDate::currentDate(), edit->displayFormat()));
    }

    TaskDialog::Answerer m_previous;
    QStringList m_said;
};

// The ways a date may be typed: the format the field shows, the day and
// month with one digit or two, the month named in full, the year with two
// digits, and the ISO order.
TEST_F(TypedDatesTest, ADateTypedIntoASearchTakesAsTyped)
{
    TTransactionSelectFrame transactions(nullptr);
    TPaymentSelectFrame payments(nullptr);
    for (TSearchCriteriaFrame *frame : std::initializer_list<TSearchCriteriaFrame *>{&transactions, &payments}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        TOptionalDateEdit *from = frame->FromDateEdit();
        Enter(frame, from);

        // Emptied by Reset or Delete, typed, and left by Tab.
        frame->ResetActionExecute();
        ASSERT_TRUE(from->IsEmpty());
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(from, u"1 Jan 2025"_s);
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(from->date(), NewYear);
        EXPECT_EQ(QApplication::focusWidget(), frame->ToDateEdit()) << "Tab goes on to To";
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Delete);
        EXPECT_TRUE(from->IsEmpty());
        QTest::keyClicks(from, u"2 Jan 2025"_s);
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(from->date(), NewYear.addDays(1));

        // Typed over a date already there, in every readable form.
        const QString shown = from->locale().toString(QDate(2024, 3, 9), from->displayFormat());
        for (const QString &typed : {u"1 Jan 2025"_s, u"01 Jan 2025"_s, u"1 January 2025"_s, u"1 Jan 25"_s,
                                     u"2025-01-01"_s, u"  1  Jan 2025 "_s, shown}) {
            SCOPED_TRACE(typed.toStdString());
            from->setDate(QDate(2026, 12, 16));
            from->setFocus(Qt::TabFocusReason);
            TypeOver(from, typed);
            QTest::keyClick(from, Qt::Key_Tab);
            EXPECT_EQ(from->date(), typed == shown ? QDate(2024, 3, 9) : NewYear);
        }
        EXPECT_TRUE(m_said.isEmpty()) << m_said.join(u'\n').toStdString();
    }
}

// A text that names no date is refused with a sentence, stays to be
// mended, and Find searches nothing meanwhile.
TEST_F(TypedDatesTest, ATextThatIsNoDateIsRefusedAndFindWaits)
{
    QList<TTransactionSearchCriteria> found;
    SetTransactionSearchTarget({[] {}, [&found](const TTransactionSearchCriteria &criteria) { found << criteria; }});
    TTransactionSelectFrame frame(nullptr);
    TOptionalDateEdit *from = frame.FromDateEdit();
    Enter(&frame, from);
    from->setDate(QDate(2026, 12, 16));
    from->setFocus(Qt::TabFocusReason);
    TypeOver(from, u"1 Jam 2025"_s);
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(m_said, QStringList{Refusal(u"1 Jam 2025"_s, from)});
    EXPECT_EQ(QApplication::focusWidget(), from);
    EXPECT_EQ(Shown(from), u"1 Jam 2025"_s);
    EXPECT_EQ(from->date(), QDate(2026, 12, 16));

    m_said.clear();
    frame.FindAction()->trigger();
    EXPECT_EQ(m_said, QStringList{Refusal(u"1 Jam 2025"_s, from)});
    EXPECT_TRUE(found.isEmpty()) << "nothing is searched";

    // Mended and found without leaving the field: the typed date counts.
    TypeOver(from, u"1 Jan 2025"_s);
    frame.FindAction()->trigger();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(DateOf(found.first().FromDate), NewYear);
    SetTransactionSearchTarget({});
}

TEST_F(TypedDatesTest, AnEmptyFieldsCalendarOpensAtToday)
{
    TTransactionSelectFrame frame(nullptr);
    TOptionalDateEdit *from = frame.FromDateEdit();
    Enter(&frame, from);
    frame.ResetActionExecute();
    ASSERT_TRUE(from->IsEmpty());
    // A press on the arrow.
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(from->width() - 6, from->height() / 2));
    QCalendarWidget *calendar = from->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_TRUE(from->IsEmpty()) << "looking is no choice";
}

// Alt+Down and F4 open a date field's calendar wherever the cursor is in
// it, as they open a drop-down list; no key that opens a calendar steps the
// date, and Escape closes the calendar leaving the date as it was.
TEST_F(TypedDatesTest, CalendarKeysOpenTheCalendarAndChangeNoDate)
{
    TApplyPaymentsFrame payments(nullptr);
    TTransactionSelectFrame transactions(nullptr);
    TScheduledTransactionFrame invoice(nullptr);
    const std::pair<QWidget *, QDateEdit *> fields[] = {
        {&payments, payments.DateEdit()}, {&transactions, transactions.ToDateEdit()}, {&invoice, invoice.DateEdit()}};
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier}};
    for (const auto &[window, edit] : fields) {
        for (const Qt::Key cursor : {Qt::Key_Home, Qt::Key_End}) {
            for (const auto &[key, modifiers] : keys) {
                SCOPED_TRACE(QStringLiteral("%1 %2 key %3 %4")
                                 .arg(window->objectName(), edit->objectName())
                                 .arg(int(cursor), 0, 16)
                                 .arg(int(key), 0, 16)
                                 .toStdString());
                edit->setDate(QDate(2026, 12, 16));
                Enter(window, edit);
                QTest::keyClick(edit, cursor);
                QTest::keyClick(edit, key, modifiers);
                EXPECT_EQ(edit->date(), QDate(2026, 12, 16));
                QCalendarWidget *calendar = edit->calendarWidget();
                EXPECT_TRUE(calendar->isVisible());
                if (calendar->isVisible())
                    QTest::keyClick(calendar, Qt::Key_Escape);
                EXPECT_FALSE(calendar->isVisible());
                EXPECT_EQ(edit->date(), QDate(2026, 12, 16));
                window->hide();
            }
        }
    }
    EXPECT_TRUE(m_said.isEmpty()) << m_said.join(u'\n').toStdString();
}

// A report's custom span takes the dates typed over it.
TEST_F(TypedDatesTest, AReportsSpanTakesTypedDates)
{
    TTransactionReportSettingsForm form(nullptr, QDate(2010, 3, 20));
    form.CustomRadioButton()->click();
    Enter(&form, form.FromEdit());
    TypeOver(form.FromEdit(), u"1 Jan 2025"_s);
    QTest::keyClick(form.FromEdit(), Qt::Key_Tab);
    EXPECT_EQ(form.FromEdit()->date(), NewYear);
    EXPECT_EQ(QApplication::focusWidget(), form.ToEdit());
    TypeOver(form.ToEdit(), u"31 Jan 2025"_s);
    QTest::keyClick(form.ToEdit(), Qt::Key_Tab);
    EXPECT_EQ(form.ToEdit()->date(), QDate(2025, 1, 31));

    form.FromEdit()->setFocus(Qt::TabFocusReason);
    TypeOver(form.FromEdit(), u"tomorrow"_s);
    QTest::keyClick(form.FromEdit(), Qt::Key_Tab);
    EXPECT_EQ(m_said, QStringList{Refusal(u"tomorrow"_s, form.FromEdit())});
    EXPECT_EQ(form.FromEdit()->date(), NewYear);
    EXPECT_EQ(Shown(form.FromEdit()), u"tomorrow"_s);
}

} // namespace
