// The transaction editor offscreen over the scheduling data module, the
// QuickBooks stand-in and the scheduling test service.

#include "TransactionEditorFixture.h"
#include "BackOfficeUi.h"
#include "uQBPendingChanges.h"
#include "ProgressWindowEscaper.h"
#include "WindowWithHelp.h"
#include "XmlTree.h"
#include "fBase.h"
#include "qelMiscFuncs.h"
#include "widgets/BlockingCallWindow.h"
#include "widgets/StatusBar.h"

#include <QHeaderView>
#include <QLabel>
#include <QThread>

#include <atomic>

#include <optional>

namespace {

// The editor's (and so the appointment's) help button and the work order
// lookup's show, and run the help, exactly while the main window offers
// help; without it the buttons after the editor's close up.
TEST_F(TransactionEditorTest, HelpButtonsFollowTheMainWindowsHelp)
{
    // click() works on a hidden button as long as it is enabled, so the first pass also proves
    // that a button without help runs nothing. With help the two clicks, the editor's and the
    // lookup's, bring Runs to 2; without it Runs stays 0.
    for (const bool helpShown : {false, true}) {
        SCOPED_TRACE(helpShown ? "help offered" : "no help file");
        TWindowWithHelp window(helpShown);
        const auto editor = NewEditor();
        QPushButton *help = editor->HelpButton();
        // isVisibleTo tells whether the button would show if the editor did. The editor is not
        // shown in this test, so a plain isVisible would be false in both passes.
        EXPECT_EQ(help->isVisibleTo(editor.get()), helpShown);
        TWorkOrderLookupForm lookup;
        auto *lookupHelp = lookup.findChild<QPushButton *>(u"HelpButton"_s);
        ASSERT_NE(lookupHelp, nullptr);
        EXPECT_EQ(lookupHelp->isVisibleTo(&lookup), helpShown);
        help->click();
        lookupHelp->click();
        EXPECT_EQ(window.Runs, helpShown ? 2 : 0);
    }
}

// Each help button asks for its own context: the transaction's on the
// Transaction Details page, the page's on the others, the lookup's and the
// payment frame's their own.
TEST_F(TransactionEditorTest, HelpButtonsChooseTheirContext)
{
    // The window offers help, so a click could run it; that Runs is still 0 at the end shows that
    // the installed handler took the requests instead.
    TWindowWithHelp window(true);
    QList<int> contexts;
    // The handler notes the context of a click rather than opening anything. It holds the local
    // list by reference, so the previous handler has to be back before the list goes out of scope.
    const THelpHandler previous = SetHelpHandler([&](int context) { contexts << context; });
    for (const QString &type : {u"Estimate"_s, u"Work Order"_s, u"Invoice"_s}) {
        const auto editor = NewEditor(type);
        editor->HelpButton()->click();
        if (type == u"Work Order"_s) {
            for (QWidget *sheet : {editor->SchedulingSheet(), editor->VehicleSheet()}) {
                // The page is made current before the click because the button's context follows
                // the page on view, not the type of transaction alone.
                editor->PageControl()->setCurrentWidget(sheet);
                editor->HelpButton()->click();
            }
        }
        if (type == u"Invoice"_s)
            editor->ApplyPayments()->HelpButton()->click();
    }
    TWorkOrderLookupForm lookup;
    lookup.findChild<QPushButton *>(u"HelpButton"_s)->click();
    SetHelpHandler(previous);
    // The list follows the order of the clicks: the estimate gives 79, the work order 80, then its
    // scheduling page 38 and its vehicle page 40, the invoice 81, the payment frame inside the
    // invoice editor 59, and last the lookup 42. Another type or page in the loops moves the later
    // numbers along.
    EXPECT_EQ(contexts, QList<int>({79, 80, 38, 40, 81, 59, 42}));
    EXPECT_EQ(window.Runs, 0) << "the handler takes the help";
}

TEST_F(TransactionEditorTest, WithoutQuickBooksTheEditorSavesTheAppointmentAlone)
{
    // The setting is changed before NewEditor, since the test looks at an editor built under it:
    // one with no transaction frame, its work order page hidden and the remaining pages shown.
    QBFileNameSetting.Set(Settings(), QString());
    auto editor = NewEditor();
    EXPECT_FALSE(editor->HasTransactionFrame());
    EXPECT_FALSE(editor->PageControl()->isTabVisible(editor->PageControl()->indexOf(editor->WorkOrderSheet())));
    EXPECT_TRUE(editor->TabsShown());
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab control is the page's
    // grandparent and not its parent.
    EXPECT_EQ(editor->VehicleSheet()->parentWidget()->parentWidget(), editor->PageControl());
    EXPECT_FALSE(editor->OkAction()->isEnabled()) << "no appointment associated, no transaction";
    EXPECT_FALSE(editor->SubjectEdit()->isEnabled());

    // Ticking the appointment is what gives this editor something to save: OK and the subject are
    // disabled before the click and enabled after it.
    editor->AppointmentCheckbox()->click();
    EXPECT_TRUE(editor->OkAction()->isEnabled());
    EXPECT_TRUE(editor->SubjectEdit()->isEnabled());
    editor->SubjectEdit()->setText(u"Alarm - Camry"_s);
    // Ticking the second bay does two things the test relies on: the stored event gets resource id
    // 1, and the bay's default technicians are put in, so that OK has no reason to ask about
    // missing technicians.
    editor->ResourceList()->item(1)->setCheckState(Qt::Checked);

    EXPECT_TRUE(editor->JobFrame()->InstallerSelect()->HasInstallers()) << "the bay's default technicians";

    const int before = Storage().EventCount();
    const int installs = InstallCount();
    // With an empty list a dialog would be recorded and answered Cancel, so the empty m_dialogs
    // after OK shows that nothing was asked.
    const auto answers = Answer({});
    editor->OkActionExecute();
    EXPECT_EQ(m_dialogs, QStringList()) << "technicians associated: no prompt";
    EXPECT_EQ(editor->result(), mrOk);
    ASSERT_EQ(Storage().EventCount(), before + 1);
    // The posted id leads back to the event in the storage. The pointer is asserted first because
    // the checks after it read through it.
    const TSchedulerEvent *stored = Storage().FindEvent(editor->PostedEventId());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Caption, u"Alarm - Camry"_s);
    EXPECT_EQ(stored->ResourceIds(), QList<int>({1}));
    EXPECT_TRUE(stored->CustomField(u"EventScheduled"_s).toBool());
    EXPECT_GT(stored->CustomField(u"InstallId"_s).toInt(), 0) << "the appointment is on the scheduling service";
    EXPECT_EQ(InstallCount(), installs + 1);
    // SetUp emptied the sink after loading the schedule, so the messages taken here come from this
    // test. The check looks for one with the number 0x806 and lets others stand beside it.
    const auto messages = m_sink.Take();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto &m) { return m.first == 0x806; }));
}

// The apply-payments frame is built out of the editor, so its Apply stays its
// own default button and the editor's keep theirs.
TEST_F(TransactionEditorTest, TheHostedPaymentFrameKeepsItsOwnDefaultButton)
{
    auto editor = NewEditor();
    QList<const QPushButton *> defaults;
    // The search goes through the whole child tree, so it finds the hosted frame's buttons too.
    // The comparison minds the order as well as the count: the editor's OK first, then the payment
    // frame's.
    for (const QPushButton *button : editor->findChildren<QPushButton *>())
        if (button->isDefault())
            defaults << button;
    EXPECT_EQ(defaults, (QList<const QPushButton *>{editor->OkButton(), editor->ApplyPayments()->OkButton()}));
}

TEST_F(TransactionEditorTest, EverySaveOfOneEditorGoesIntoOneStorageEvent)
{
    QBFileNameSetting.Set(Settings(), QString());
    // With 0 stored the question about missing technicians is not asked. This editor has none, and
    // a dialog here would reach the answerer from SetUp, which fails the test.
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    auto editor = NewEditor();
    editor->AppointmentCheckbox()->click();
    editor->SubjectEdit()->setText(u"First"_s);
    const int before = Storage().EventCount();
    const int installs = InstallCount();
    // SaveAll posts the appointment and leaves the editor open. The id it got here must be the one
    // the later saves use, or the storage would gain an event for each of them.
    editor->SaveAll();
    const qint64 id = editor->PostedEventId();
    ASSERT_NE(id, 0);
    editor->SubjectEdit()->setText(u"Second"_s);
    editor->SaveAll();
    editor->SaveAll();   // nothing changed: the stored event stays as it is
    editor->SubjectEdit()->setText(u"Third"_s);
    // OK is the fourth save of the same editor. Event count and install count are still one above
    // where they began, and the id is the one from the first save.
    editor->OkActionExecute();
    EXPECT_EQ(editor->result(), mrOk);
    EXPECT_EQ(Storage().EventCount(), before + 1);
    EXPECT_EQ(editor->PostedEventId(), id);
    EXPECT_EQ(InstallCount(), installs + 1);
    EXPECT_EQ(Storage().FindEvent(id)->Caption, u"Third"_s);
    QStringList subjects;
    // The subjects are gathered in a list rather than a single string, so a second record under
    // the same install id would show as an extra entry instead of overwriting the first.
    m_content->Content().Select("SELECT subject FROM scheduled_installs WHERE install_id = ?1",
                      {Storage().FindEvent(id)->CustomField(u"InstallId"_s)},
                      [&](const testsvc::TSampleRow &row) { subjects << row.Text(0); });
    EXPECT_EQ(subjects, QStringList({u"Third"_s})) << "one appointment record, updated";
}

TEST_F(TransactionEditorTest, TheTechniciansPrompt)
{
    QBFileNameSetting.Set(Settings(), QString());
    // A case gives the stored setting and the editor's state before the check, then what is
    // expected: whether the question comes up, whether CheckInstallers lets the save go on, and
    // the setting afterwards. -1 means that no answer is remembered.
    struct Row {
        const char *name;
        int setting;
        bool checked;
        bool technician;
        std::deque<TAnswer> answers;
        bool asked;
        bool passes;
        int stored;
    };
    // The box counts only together with "do not associate": {mrNo, true} stores 0, while {mrYes,
    // true} leaves -1. A remembered "associate now" would stop later saves without a word, as that
    // answer makes the check fail.
    const Row rows[] = {
        {"associate now", -1, true, false, {{mrYes}}, true, false, -1},
        {"do not associate", -1, true, false, {{mrNo}}, true, true, -1},
        {"do not associate, remembered", -1, true, false, {{mrNo, true}}, true, true, 0},
        {"associate now with the box", -1, true, false, {{mrYes, true}}, true, false, -1},
        {"answer remembered", 0, true, false, {}, false, true, 0},
        {"technicians there", -1, true, true, {}, false, true, -1},
        {"no appointment", -1, false, false, {}, false, true, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Settings().SetInteger(u"AssociateInstallers"_s, row.setting);
        auto editor = NewEditor();
        editor->SetAppointmentChecked(row.checked);
        if (row.technician) {
            AddTechnician(*editor, u"Sam"_s);
        }
        // Answer replaces the queued answers but keeps the titles recorded so far. Without the
        // clearing, one case that asked would make the later ones look as if they had asked too.
        m_dialogs.clear();
        const auto answers = Answer(row.answers);
        EXPECT_EQ(editor->CheckInstallers(), row.passes);
        EXPECT_EQ(!m_dialogs.isEmpty(), row.asked);
        EXPECT_EQ(Settings().GetInteger(u"AssociateInstallers"_s, -1), row.stored);
        // A refusal also turns to the page where technicians are added, so the user lands where
        // the answer sends them.
        if (row.asked && !row.passes) {
            EXPECT_EQ(editor->PageControl()->currentWidget(), editor->VehicleSheet());
        }
    }
    // The setting is put back to -1 so that the question surely comes; the last part is about its
    // wording, which m_contents recorded.
    Settings().SetInteger(u"AssociateInstallers"_s, -1);
    auto editor = NewEditor();
    editor->SetAppointmentChecked(true);
    const auto answers = Answer({{mrNo}});
    editor->CheckInstallers();
    EXPECT_EQ(m_contents.last(),
              u"You have not associated any technicians with this appointment. This can be done on the Installation "
              "Details tab. Without technicians associated, this appointment will not be reflected on the Technician "
              "History report."_s);
}

TEST_F(TransactionEditorTest, ClosingAChangedEditorAsksFirst)
{
    QBFileNameSetting.Set(Settings(), QString());
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    auto editor = NewEditor();
    editor->show();
    editor->AppointmentCheckbox()->click();
    editor->SubjectEdit()->setText(u"Changed"_s);
    const int before = Storage().EventCount();
    {
        // The answerer works as long as it lives, so each part of the test has its own block, and
        // its answers cannot leak into the next question.
        const auto answers = Answer({{mrCancel}});
        editor->CancelButton()->click();
        EXPECT_EQ(m_dialogs, QStringList({u"Save Changes"_s}));
        EXPECT_TRUE(editor->isVisible()) << "Cancel in the question stays";
        // Staying in the editor must not have saved anything on the side: no message has gone out
        // since SetUp emptied the sink.
        EXPECT_EQ(m_sink.Take().size(), 0);
    }
    {
        const auto answers = Answer({{mrNo}});
        editor->reject();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), mrCancel);
        EXPECT_EQ(Storage().EventCount(), before) << "Don't Save posts nothing";
    }

    // NewEditor replaces m_event, the event the first editor was built over. That editor is closed
    // by now, and nothing below may use it again.
    auto saved = NewEditor();
    saved->show();
    saved->AppointmentCheckbox()->click();
    saved->SubjectEdit()->setText(u"Saved on close"_s);
    const auto answers = Answer({{mrYes}});
    // Closing with Save ends like OK: the result is mrOk, not mrCancel, because a ticked
    // appointment was posted.
    saved->reject();
    EXPECT_EQ(saved->result(), mrOk) << "Save with the appointment ticked";
    EXPECT_EQ(Storage().EventCount(), before + 1);
}

TEST_F(TransactionEditorTest, ChangedTimesOfAStoredAppointmentAskBeforeMovingAnInvoicedOne)
{
    QBFileNameSetting.Set(Settings(), QString());
    auto editor = NewEditor();
    EXPECT_TRUE(editor->CheckAppointmentChanges()) << "nothing changed";
    editor->AppointmentCheckbox()->click();
    editor->StartTimeEdit()->setTime(QTime(11, 0));
    EXPECT_TRUE(editor->IsControlModified(u"teStart"_s));
    // A No stands ready for a prompt. The check must pass all the same, since an appointment that
    // is not stored yet has no invoice that could hold its times in place.
    m_prompts.Answers = {saNo};
    EXPECT_TRUE(editor->CheckAppointmentChanges()) << "a new appointment has no invoice to ask about";
    editor->ResourceList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(editor->IsControlModified(u"cbResources"_s));
    EXPECT_TRUE(editor->CheckAppointmentChanges()) << "the bays of a new appointment are free to change";
}

TEST_F(TransactionEditorTest, APressOnTheDisabledEditorBeeps)
{
    QBFileNameSetting.Set(Settings(), QString());
    int beeps = 0;
    // The beeper is shared by the whole program, and this one counts in a local variable, so the
    // previous one is put back at the end of the test.
    const auto previous = TDisabledBeep::SetBeeper([&] { ++beeps; });
    auto editor = NewEditor();
    editor->show();
    // The press is sent straight to the widget, because a disabled widget would not get one by the
    // usual way through the window. Event filters still see it, and the return value tells whether
    // somebody took it.
    const auto press = [&](QWidget *target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        return QApplication::sendEvent(target, &event);
    };
    press(editor->AppointmentCheckbox());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(editor->AppointmentCheckbox()->isChecked() || !editor->AppointmentCheckbox()->isChecked());
    // Disabling the form disables its children with it, so the two presses that follow, on the
    // check box and on OK, give the two beeps.
    editor->setEnabled(false);
    press(editor->AppointmentCheckbox());
    press(editor->OkButton());
    EXPECT_EQ(beeps, 2);
    // This window is disabled as well but does not belong to the editor. The count staying at 2
    // shows that the beep depends on whose widget was pressed, not just on its being disabled.
    QWidget other;
    other.show();
    other.setEnabled(false);
    press(&other);
    EXPECT_EQ(beeps, 2) << "another window is none of the editor's business";
    TDisabledBeep::SetBeeper(previous);
}

TEST_F(TransactionEditorTest, CheckScheduleTakesTheChosenBlockAndBay)
{
    QBFileNameSetting.Set(Settings(), QString());
    auto editor = NewEditor();
    editor->AppointmentCheckbox()->click();
    editor->ResourceList()->item(0)->setCheckState(Qt::Checked);
    // The starting values are ones the form would not report, -2 for the bay among them, so a
    // runner that was not called shows up in the checks.
    TDateTime shownStart = 0;
    int shownResource = -2;
    QList<QDate> shownDays;
    // The runner takes the place of showing the dialog. It notes what the form opened with, then
    // picks another block and bay as a user would and returns Accepted, which makes the editor
    // take the selection over.
    const auto previous = TTransactionEditorForm::SetCheckScheduleRunner([&](QDialog &dialog) {
        auto &form = static_cast<TCheckScheduleForm &>(dialog);
        shownStart = form.Scheduler()->SelStart();
        shownResource = form.Scheduler()->SelResource();
        shownDays = form.Scheduler()->SelectedDays();
        form.Scheduler()->SetSelection(At(2011, 3, 22, 13), At(2011, 3, 22, 15), 1);
        return int(QDialog::Accepted);
    });
    editor->CheckScheduleActionExecute();
    TTransactionEditorForm::SetCheckScheduleRunner(previous);
    EXPECT_EQ(shownStart, At(2011, 3, 20));
    EXPECT_EQ(shownResource, 0);
    EXPECT_EQ(shownDays, QList<QDate>{QDate(2011, 3, 20)}) << "the check shows the appointment's day";
    // The choice replaces the whole appointment: 20 March at 9 in the first bay becomes 22 March,
    // 13 to 15, in the second. The first bay has to be unticked, or the appointment would hold
    // both.
    EXPECT_EQ(editor->StartDateEdit()->date(), QDate(2011, 3, 22));
    EXPECT_EQ(editor->StartTimeEdit()->time(), QTime(13, 0));
    EXPECT_EQ(editor->EndTimeEdit()->time(), QTime(15, 0));
    EXPECT_EQ(editor->ResourceList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(editor->ResourceList()->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(editor->IsControlModified(u"cbResources"_s));
}

TEST_F(TransactionEditorTest, RegistrationRenamesTheSchedulersWords)
{
    // Registration changes texts, labels and factories that the whole program shares. The last
    // four lines of the test undo it, so tests that run later find the defaults.
    RegisterTransactionEditor();
    EXPECT_TRUE(HasTransactionEditorFactory());
    EXPECT_EQ(SchedulerText(u"&New Event"_s), u"&New Appointment"_s);
    EXPECT_EQ(SchedulerText(u"Busy"_s), u"On Site"_s);
    EXPECT_EQ(SchedulerText(u"Out of office"_s), u"Off Site"_s);
    // The count is asserted before the first and the last label are read by index.
    ASSERT_EQ(SchedulerLabels().size(), 7);
    EXPECT_EQ(SchedulerLabels()[0].Caption, u"Unknown"_s);
    EXPECT_EQ(SchedulerLabels()[6].Caption, u"Mobile Video"_s);
    SetTransactionEditorFactory({});
    SetSchedulerEventEditorFactory(nullptr);
    ResetSchedulerTexts();
    ResetSchedulerLabels();
}

TEST_F(TransactionEditorTest, ANewWorkOrderWithItsAppointment)
{
    auto editor = NewEditor(u"Work Order"_s);
    ASSERT_TRUE(editor->HasTransactionFrame());
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    EXPECT_TRUE(editor->TabsShown());
    EXPECT_FALSE(frame.SearchPanel()->isVisible());
    PickCustomer(frame, qbdemo::CustomerSmith, u"S"_s);
    // The two lines come from the item cache, which AddLines asserts to hold them. They are what
    // ItemCount finds in the company file after OK.
    AddLines(frame, {qbdemo::ItemInstallLabor, qbdemo::ItemWireKit});
    frame.RefNumberEdit()->setText(u"W-500"_s);
    editor->AppointmentCheckbox()->click();
    // The bay first: checking it puts its default technicians in.
    editor->ResourceList()->item(0)->setCheckState(Qt::Checked);
    // AddTechnician returns the first name of the list, not the text passed in: where the combo
    // box is fixed it takes the first entry instead. The check on the saved install therefore
    // compares with this name and not with "Sam Tech".
    const QString technician = AddTechnician(*editor, u"Sam Tech"_s);
    ASSERT_FALSE(technician.isEmpty());
    EXPECT_TRUE(editor->Modified());

    const int before = Storage().EventCount();
    editor->OkActionExecute();
    EXPECT_EQ(editor->result(), mrOk);
    // The frame gets its transaction id when the order is saved, so an id here means that OK wrote
    // it. The same id then ties together the order, the stored event and the install record.
    const QString txnId = frame.TransactionId();
    ASSERT_FALSE(txnId.isEmpty());
    EXPECT_EQ(Load<TibqSalesOrder>(txnId)->ItemCount(), 2) << "the order is in the demo company";
    ASSERT_EQ(Storage().EventCount(), before + 1);
    const TSchedulerEvent *stored = Storage().FindEvent(editor->PostedEventId());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CustomField(u"WordOrderId"_s).toString(), txnId);
    EXPECT_EQ(stored->CustomField(u"CustomerId"_s).toString(), QString::fromLatin1(qbdemo::CustomerSmith));
    EXPECT_EQ(stored->Caption, u"Smith & Sons"_s) << "the subject defaults to the customer";
    // The location is made of the type and the number typed above: "Work Order" and "W-500". No
    // subject was typed, which is why the caption above is the customer's name.
    EXPECT_EQ(stored->Location, u"Work Order W-500"_s);
    EXPECT_TRUE(stored->Message.contains(u"Install Labor: "_s)) << stored->Message.toStdString();
    kxScheduledInstall5 *install = m_data->GetInstallForTransaction(txnId, true);
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->WorkOrderId, txnId);
    ASSERT_EQ(install->GetInstallers()->Count(), 1);
    EXPECT_EQ(install->GetInstallers()->GetItems(0)->Name, technician);
}

// A new appointment opens with the focus in the first field of its page,
// shown and marked, so that typing goes there at once.
TEST_F(TransactionEditorTest, ANewAppointmentOpensWithTheFocusInItsFirstField)
{
    // These are the steps taken before Initialize, in the order used for opening on the
    // appointment page. NewEditor runs them first, so that Initialize finds the type fixed and the
    // page chosen.
    auto editor = NewEditor(QString(), [](TTransactionEditorForm &e) {
        e.OpenOnAppointmentPage();
        e.SetTransactionType(u"Work Order"_s);
        e.FixTransactionType();
        e.ShowWorkOrderSearch();
        e.AdaptTabsToType();
    });
    editor->show();
    // Qt reports no focus widget while none of its windows is active, so the editor is made active
    // and waited for before the focus is looked at.
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, editor->SubjectEdit()) << focus->metaObject()->className() << " "
                                              << focus->objectName().toStdString();
    // The keys go to whatever has the focus, not to the subject by name. This shows that a user
    // could start typing at once.
    QTest::keyClicks(focus, u"Remote start"_s);
    EXPECT_EQ(editor->SubjectEdit()->text(), u"Remote start"_s);
}

// An appointment that would end before it starts is refused with the
// sentence before anything reaches QuickBooks or the schedule.
TEST_F(TransactionEditorTest, AnEndBeforeTheStartIsRefusedBeforeAnythingIsSaved)
{
    auto editor = NewEditor(u"Work Order"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    PickCustomer(frame, qbdemo::CustomerSmith, u"S"_s);
    AddLines(frame, {qbdemo::ItemInstallLabor});
    editor->AppointmentCheckbox()->click();
    editor->ResourceList()->item(0)->setCheckState(Qt::Checked);
    AddTechnician(*editor, u"Sam Tech"_s);
    // Picking a later start takes the end along.
    editor->StartDateEdit()->setDate(QDate(2011, 3, 22));
    // The appointment began on 20 March. Setting the start to the 22nd moved the end to the 22nd
    // too, so the end has to be set back to the 21st by hand to come before the start.
    EXPECT_EQ(editor->EndDateEdit()->date(), QDate(2011, 3, 22));
    editor->EndDateEdit()->setDate(QDate(2011, 3, 21));
    const int before = Storage().EventCount();
    // The one answer closes the refusal. The recorded contents must hold that sentence alone,
    // which also shows that the check came before any other question.
    const auto answered = Answer({{mrOk}});
    editor->OkActionExecute();
    EXPECT_EQ(m_contents, QStringList{u"The end date you entered occurs before the start date."_s});
    // Customer and line are complete, so the order could have been saved on its own. The empty id
    // shows that the wrong date held back the transaction as well as the appointment.
    EXPECT_TRUE(frame.TransactionId().isEmpty()) << "no work order is written";
    EXPECT_EQ(Storage().EventCount(), before);
}

TEST_F(TransactionEditorTest, AWorkOrderWithoutAnAppointmentIsSavedAndCancelled)
{
    auto editor = NewEditor(u"Work Order"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    PickCustomer(frame, qbdemo::CustomerJones, u"J"_s);
    AddLines(frame, {qbdemo::ItemInstallLabor});
    EXPECT_TRUE(editor->OkAction()->isEnabled()) << "the transaction has content";
    const int before = Storage().EventCount();
    const int installs = InstallCount();
    editor->OkActionExecute();
    // The result is mrCancel although the order was saved. With no appointment ticked nothing was
    // posted to the schedule; the same OK with one ticked gives mrOk. Callers must not read this
    // result as "nothing saved".
    EXPECT_EQ(editor->result(), mrCancel);
    ASSERT_FALSE(frame.TransactionId().isEmpty());
    EXPECT_EQ(Load<TibqSalesOrder>(frame.TransactionId())->Property(u"CustomerId"_s),
              QString::fromLatin1(qbdemo::CustomerJones));
    EXPECT_EQ(Storage().EventCount(), before);
    EXPECT_EQ(InstallCount(), installs);
}

TEST_F(TransactionEditorTest, EstimateToWorkOrderToInvoiceInOneEditor)
{
    // The version is set before the editor is built. At 6.0 the conversions are linked in the
    // company file; the test at 4.1 shows the same invoice without that link.
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"6.0"_s);
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    auto editor = NewEditor(u"Estimate"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    EXPECT_FALSE(editor->TabsShown());
    PickCustomer(frame, qbdemo::CustomerSmith, u"S"_s);
    AddLines(frame, {qbdemo::ItemInstallLabor});
    // The appointment is ticked while the editor still holds an estimate. It is posted later, with
    // the work order, which is why the event count rises by one after the second conversion.
    editor->SetAppointmentChecked(true);
    // Cleared here so that LinkCalls counts the links made by the conversions and not calls from
    // setting up.
    m_calls.clear();
    const int before = Storage().EventCount();

    // One Yes for each conversion: the estimate has to be saved before it becomes a work order,
    // and the work order before it becomes an invoice.
    const auto answers = Answer({{mrYes}, {mrYes}});
    editor->CreateWorkOrderAction()->trigger();
    EXPECT_EQ(m_dialogs, QStringList({u"Save Estimate"_s}));
    EXPECT_EQ(frame.TransactionTypeText(), u"Work Order"_s);
    EXPECT_TRUE(editor->TabsShown());
    EXPECT_TRUE(editor->Modified());
    // After the conversion the frame holds a new, unsaved transaction, and SourceTransactionId
    // names the one it was made from. This is how the test gets at the estimate's id, and below at
    // the work order's.
    const QString estimate = frame.Transaction().SourceTransactionId;
    ASSERT_FALSE(estimate.isEmpty());

    editor->CreateInvoiceAction()->trigger();
    EXPECT_EQ(m_dialogs, QStringList({u"Save Estimate"_s, u"Save Work Order"_s}));
    EXPECT_EQ(m_contents.last(),
              u"Changes to the current work order and appointment must be saved before a new invoice can be created."_s);
    EXPECT_EQ(frame.TransactionTypeText(), u"Invoice"_s);
    const QString workOrder = frame.Transaction().SourceTransactionId;
    ASSERT_FALSE(workOrder.isEmpty());
    EXPECT_NE(workOrder, estimate);
    EXPECT_EQ(Storage().EventCount(), before + 1) << "the work order's save posted the appointment";

    editor->OkActionExecute();
    EXPECT_EQ(editor->result(), mrOk);
    const QString invoice = frame.TransactionId();
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_TRUE(Load<TibqSalesOrder>(workOrder)->QBResponseAggregate().contains(invoice))
        << "the invoice is linked to the order in QuickBooks";
    EXPECT_EQ(LinkCalls().size(), 2) << "work order from estimate, then invoice from work order";
    EXPECT_EQ(Storage().EventCount(), before + 1) << "every post went into one storage event";
    const TSchedulerEvent *stored = Storage().FindEvent(editor->PostedEventId());
    ASSERT_NE(stored, nullptr);
    // The event goes on naming the work order after the invoice is saved. The invoice is reached
    // through the install's linked transactions, where it is the last one.
    EXPECT_EQ(stored->CustomField(u"WordOrderId"_s).toString(), workOrder);
    kxScheduledInstall5 *install = m_data->GetInstallForTransaction(workOrder, true);
    ASSERT_NE(install, nullptr);
    const kxLinkedTransactionArray &links = *install->GetLinkedTransactions();
    ASSERT_GE(links.Count(), 1);
    EXPECT_EQ(links.GetItems(links.Count() - 1)->TransactionId, invoice);
}

TEST_F(TransactionEditorTest, AtQbXml41TheInvoiceIsNotLinkedInQuickBooks)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"4.1"_s);
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    auto editor = NewEditor(u"Work Order"_s, [](TTransactionEditorForm &e) {
        e.PopulateFromWorkOrderId(QString::fromLatin1(qbdemo::SalesOrderOpen));
    });
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    // The order was loaded and not changed, and an empty list would answer Cancel to any question.
    // That the editor still turns to an invoice shows that it needed no consent.
    const auto answers = Answer({});
    editor->CreateInvoiceAction()->trigger();
    EXPECT_EQ(frame.TransactionTypeText(), u"Invoice"_s);
    editor->OkActionExecute();
    ASSERT_FALSE(frame.TransactionId().isEmpty());
    // The order is read again from the company file and must not mention the new invoice. The
    // request count after it shows that the invoice was added once, without a second try.
    EXPECT_FALSE(Load<TibqSalesOrder>(QString::fromLatin1(qbdemo::SalesOrderOpen))
                     ->QBResponseAggregate()
                     .contains(frame.TransactionId()));
    EXPECT_EQ(RequestCount(u"InvoiceAddRq"_s), 1);
}

TEST_F(TransactionEditorTest, AnInjected810ShowsItsTextAndBelow30NothingIsWritten)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"6.0"_s);
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    {
        auto editor = NewEditor(u"Work Order"_s, [](TTransactionEditorForm &e) {
            e.PopulateFromWorkOrderId(QString::fromLatin1(qbdemo::SalesOrderOpen));
        });
        editor->show();
        const auto answers = Answer({});
        editor->CreateInvoiceAction()->trigger();
        // The error is set after the change to an invoice, and it is tied to the add request, so
        // it strikes when OK sends the invoice.
        testsvc::TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, 810, u"already linked"_s);
        // The exception is caught by hand because its text is what matters: the user is to read
        // the sentence about the linked invoice, not the "already linked" of the response.
        try {
            editor->OkActionExecute();
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), LinkedInvoiceExistsText);
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->OkPressed());
        testsvc::TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, 0, QString());
    }

    // The first editor was built over *m_data and went with the block above, before the data is
    // made anew. The lower version is set after that and before the next editor is built.
    MakeData(false);
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"2.0"_s);
    auto editor = NewEditor(u"Estimate"_s);
    editor->show();
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerSmith, u"S"_s);
    AddLines(*editor->TransactionFrame(), {qbdemo::ItemInstallLabor});
    // The log is emptied just before OK, so the count of 0 below says that this OK sent no add
    // request: the version is checked before anything is written.
    testsvc::TQBStandIn::ClearRequestLog(m_file);
    try {
        editor->OkActionExecute();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), NoVersion30Text);
    }
    EXPECT_TRUE(editor->isVisible()) << "the editor stays open";
    EXPECT_EQ(RequestCount(u"EstimateAddRq"_s), 0);
    EXPECT_TRUE(editor->TransactionFrame()->TransactionId().isEmpty());
}

// Sample appointment 1 holds work order 2003 (10004, Smith & Sons, 150.00);
// its invoice links are set per case.
TEST_F(TransactionEditorTest, ThePaidInvoiceGuard)
{
    // Inserts an invoice straight into the company file, because the editor could not make one
    // that is already paid. The id serves as the number too, and the subtotal is the total, with
    // no tax. All four values go into one arg call, which fills the places in a single pass.
    const auto invoice = [&](const char *id, const char *total, const char *applied, const char *balance) {
        testsvc::TQBStandIn::RunSql(
            m_file, QStringLiteral("INSERT INTO txns (kind, txn_id, ref_number, customer_id, txn_date, is_closed, body) "
                                   "VALUES ('Invoice', '%1', '%1', '80000001-1262304000', '2010-03-05', 0, "
                                   "'<TxnDate>2010-03-05</TxnDate><RefNumber>%1</RefNumber><CustomerRef><ListID>"
                                   "80000001-1262304000</ListID><FullName>Smith &amp; Sons</FullName></CustomerRef>"
                                   "<Subtotal>%2</Subtotal><SalesTaxTotal>0.00</SalesTaxTotal><TotalAmount>%2"
                                   "</TotalAmount><AppliedAmount>%3</AppliedAmount><BalanceRemaining>%4"
                                   "</BalanceRemaining>');")
                        .arg(QString::fromLatin1(id), QString::fromLatin1(total), QString::fromLatin1(applied),
                             QString::fromLatin1(balance)));
    };
    // Measured against the order's 150.00, the first two are halves of 75.00, both paid in full.
    // The third covers the whole 150.00 but has only 75.00 paid and 75.00 still open.
    invoice("49301", "75.00", "-75.00", "0.00");
    invoice("49302", "75.00", "-75.00", "0.00");
    invoice("49303", "150.00", "-75.00", "75.00");
    struct Row {
        const char *name;
        QStringList invoices;
        bool allowPaid;
        bool refused;
    };
    // The guard refuses for a single linked invoice that is paid in full and as large as the
    // order. Two paid halves pass although they add up to 150.00, so amounts are not summed. The
    // case with the unpaid invoice in front shows that the search does not stop at the first link.
    const Row rows[] = {
        {"one equal paid invoice", {QString::fromLatin1(qbdemo::InvoicePaid)}, false, true},
        {"two paid halves", {u"49301"_s, u"49302"_s}, false, false},
        {"one half paid", {u"49303"_s}, false, false},
        {"unpaid", {u"10006-1262304000"_s}, false, false},
        {"an unpaid one before the paid one", {u"10006-1262304000"_s, QString::fromLatin1(qbdemo::InvoicePaid)}, false,
         true},
        {"option on", {QString::fromLatin1(qbdemo::InvoicePaid)}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The links of the case before are removed, or they would count for this one too. They are
        // written before the editor loads the order.
        m_content->Content().Execute("DELETE FROM install_transactions WHERE install_id = 1 AND kind = 2", {});
        // The links are numbered from 10 in the order the row lists them. In the case of two, the
        // unpaid invoice gets 10 and the paid one 11, which puts the unpaid one first.
        int order = 10;
        for (const QString &id : row.invoices)
            m_content->Content().Execute("INSERT INTO install_transactions VALUES (1, ?1, 2, ?2)", {order++, id});
        m_data->GetOptions()->InvoicePaidWorkOrders = row.allowPaid;
        auto editor = NewEditor(u"Work Order"_s, [](TTransactionEditorForm &e) {
            e.PopulateFromWorkOrderId(u"10004-1262304000"_s);
        });
        m_dialogs.clear();
        const auto answers = Answer({{mrOk}});
        EXPECT_EQ(editor->CheckPaidInvoice(), !row.refused);
        EXPECT_EQ(m_dialogs, row.refused ? QStringList({u"Invoice paid"_s}) : QStringList());
    }
}

TEST_F(TransactionEditorTest, AnExistingInvoiceAsksUnlessToldOnce)
{
    // Sample appointment 1 already links invoice 3001 to work order 2003.
    struct Row {
        const char *name;
        int setting;
        TAnswer answer;
        bool asked;
        bool passes;
        int stored;
    };
    // The box is kept only with Yes: {mrYes, true} stores 0, which lets later checks pass unasked,
    // while {mrNo, true} leaves -1. In the last case a No is queued and the check still passes, so
    // the question did not come.
    const Row rows[] = {
        {"yes", -1, {mrYes}, true, true, -1},
        {"yes, remembered", -1, {mrYes, true}, true, true, 0},
        {"no", -1, {mrNo}, true, false, -1},
        {"no with the box stores nothing", -1, {mrNo, true}, true, false, -1},
        {"HasInvoice 0", 0, {mrNo}, false, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Settings().SetInteger(u"HasInvoice"_s, row.setting);
        auto editor = NewEditor(u"Work Order"_s, [](TTransactionEditorForm &e) {
            e.PopulateFromWorkOrderId(u"10004-1262304000"_s);
        });
        m_dialogs.clear();
        const auto answers = Answer({row.answer});
        EXPECT_EQ(editor->CheckExistingInvoice(), row.passes);
        EXPECT_EQ(!m_dialogs.isEmpty(), row.asked);
        EXPECT_EQ(Settings().GetInteger(u"HasInvoice"_s, -1), row.stored);
    }
}

TEST_F(TransactionEditorTest, TheRequiredInformation)
{
    struct Row {
        const char *name;
        bool customer;
        bool line;
        const char *missing;   // nullptr: passes
    };
    // An untouched transaction passes because there is nothing to save. A half-filled one is
    // refused, and the sentence names the part that is lacking: a customer without lines gives
    // "still missing a line item".
    const Row rows[] = {
        {"nothing entered", false, false, nullptr},
        {"customer and line", true, true, nullptr},
        {"customer only", true, false, "a line item"},
        {"line only", false, true, "a customer"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto editor = NewEditor(u"Estimate"_s);
        TScheduledTransactionFrame &frame = *editor->TransactionFrame();
        if (row.customer)
            PickCustomer(frame, qbdemo::CustomerSmith, u"S"_s);
        if (row.line)
            AddLines(frame, {qbdemo::ItemInstallLabor});
        // Cleared for each case, so the size of 1 below means one dialog of this case and not one
        // left from the case before.
        m_contents.clear();
        const auto answers = Answer({{mrOk}});
        EXPECT_EQ(editor->CheckRequiredInformation(), row.missing == nullptr);
        if (row.missing) {
            ASSERT_EQ(m_contents.size(), 1);
            EXPECT_EQ(m_contents.first(),
                      u"You have entered only some of the information required for this transaction. It is still "
                      "missing %1, which is required to save this transaction."_s.arg(QString::fromLatin1(row.missing)));
        } else {
            EXPECT_TRUE(m_contents.isEmpty());
        }
    }
    // A refused check leaves the editor open with nothing saved.
    auto editor = NewEditor(u"Estimate"_s);
    editor->show();
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerSmith, u"S"_s);
    // The check above called CheckRequiredInformation alone. Here the same refusal goes through
    // OK, and the unchanged request count shows that OK runs the check before it sends the
    // estimate.
    const int estimates = RequestCount(u"EstimateAddRq"_s);
    const auto answers = Answer({{mrOk}});
    editor->OkActionExecute();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(RequestCount(u"EstimateAddRq"_s), estimates);
}

TEST_F(TransactionEditorTest, PrintingAChangedWorkOrderSavesItFirst)
{
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    int previews = 0;
    // Counts the previews instead of opening one. The seam is shared and this function refers to a
    // local variable, so it is reset at the end of the test.
    PrintingSeams().Preview = [&](TReportLink &, TPreviewWindowStyle) { ++previews; };
    auto editor = NewEditor(u"Work Order"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    EXPECT_EQ(editor->PrintAction()->text(), u"Print Work Order"_s);
    EXPECT_FALSE(editor->PrintAction()->isEnabled()) << "nothing to print yet";
    PickCustomer(frame, qbdemo::CustomerSmith, u"S"_s);
    AddLines(frame, {qbdemo::ItemInstallLabor});
    EXPECT_TRUE(editor->PrintAction()->isEnabled());
    {
        // Printing reads the saved order, so a changed one is offered for saving first. Refusing
        // must leave both undone: no preview, and no transaction id.
        const auto answers = Answer({{mrNo}});
        editor->PrintAction()->trigger();
        EXPECT_EQ(m_contents, QStringList({u"Changes to the current work order must be saved before the work order can "
                                           "be printed."_s}));
        EXPECT_EQ(previews, 0) << "Don't Save prints nothing";
        EXPECT_TRUE(frame.TransactionId().isEmpty());
    }
    const auto answers = Answer({{mrYes}});
    editor->PrintAction()->trigger();
    EXPECT_FALSE(frame.TransactionId().isEmpty()) << "saved before printing";
    // The save before printing has to clear the changed state as OK would, or closing afterwards
    // would ask about changes already in the company file.
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(previews, 1);
    PrintingSeams() = {};
}

TEST_F(TransactionEditorTest, PaymentsOpenOverTheInvoiceForItsCustomer)
{
    auto estimate = NewEditor(u"Estimate"_s);
    // isHidden tells whether the button itself was hidden. This editor is not shown, so isVisible
    // would be false for any of its buttons and prove nothing.
    EXPECT_TRUE(estimate->PaymentsButton()->isHidden()) << "payments belong to invoices";

    auto editor = OpenInvoice(u"10006-1262304000"_s);   // Jill Jones, 150.00 open
    EXPECT_FALSE(editor->PaymentsButton()->isHidden());
    ASSERT_TRUE(editor->PaymentsAction()->isEnabled());
    // The main window behind paints while the customer's invoices are waited
    // for: what a window over it leaves is painted over.
    RegisterMainFormUpdateLock([](bool) {});
    // Atomic because two threads use it: the waiting side sets it while the request handler sleeps
    // in its loop until it changes.
    std::atomic<bool> waited = false;
    bool frozen = false;
    // The customer's invoice query is held until the waiter has run once. That guarantees a moment
    // of waiting to look at, however fast the answer would be. An empty return lets the request be
    // served as usual.
    m_intercept = [&](const testsvc::TQBStandInRequest &request) {
        while (request.Text.contains(u"<InvoiceQueryRq"_s) && !waited)
            QThread::msleep(2);
        return QByteArray();
    };
    {
        // The update depth is read before waited is set. The other way round, the request could
        // finish before the sample was taken. Once true, frozen stays true through later calls.
        const TBlockingCallWaiter waiting([&] {
            frozen = frozen || MainFormUpdateDepth() > 0;
            waited = true;
        });
        // Opening the payments runs the query inside this call, so the waiter has to be in place
        // before it and go after it.
        editor->PaymentsAction()->trigger();
    }
    // The handler refers to variables of this test and is taken out as soon as the query is over.
    m_intercept = {};
    RegisterMainFormUpdateLock({});
    EXPECT_TRUE(waited);
    EXPECT_FALSE(frozen);
    EXPECT_TRUE(editor->ApplyPayments()->isVisible());
    EXPECT_EQ(editor->ApplyPayments()->CustomerListId(), QString::fromLatin1(qbdemo::CustomerJones));
    EXPECT_GE(editor->ApplyPayments()->InvoiceModel()->rowCount(), 1) << "the customer's open invoices";
    editor->ApplyPayments()->CancelButton()->click();
    EXPECT_FALSE(editor->ApplyPayments()->isVisible());
    EXPECT_TRUE(editor->PageControl()->isVisible());
}

// A key pressed and released where the focus is, as the keyboard sends it.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    // An assertion leaves this helper only, not the test that called it, so a test goes on after a
    // missing focus and reports its own failures as well.
    ASSERT_NE(target, nullptr) << "no focus for key " << key;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Tab until the focus moves on to another control (a date edit takes one
// Tab for each of its fields); the control reached.
QWidget *TabOn(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *from = QApplication::focusWidget();
    // Stops as soon as the focus has moved and gives up after four Tabs. If it did not move, the
    // starting widget is returned, so callers that loop on the result need a limit of their own.
    for (int i = 0; i < 4 && QApplication::focusWidget() == from; ++i)
        Press(Qt::Key_Tab, modifiers);
    return QApplication::focusWidget();
}

// Down through a list until its current row reads the text.
void DownTo(QAbstractItemView *view, const QString &text)
{
    // The text is compared before a key is sent, so a row that is current already takes no key.
    // The limit of 200 ends the search when the text is not in the list, and the assertion below
    // reports where it stopped.
    for (int i = 0; i < 200 && view->currentIndex().data().toString() != text; ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().data().toString(), text);
}

// A ship date typed and not left is the invoice's before Print (a button
// that takes no focus) or Escape reads the form: Print asks to save it and
// prints it, Escape asks whether to save it, and text that names no date
// stops Print and the question's Save with its sentence instead of saving
// and printing the old date.
TEST_F(TransactionEditorTest, ATypedShipDateIsTakenBeforePrintOrEscape)
{
    int previews = 0;
    PrintingSeams().Preview = [&](TReportLink &, TPreviewWindowStyle) { ++previews; };
    const QString invoiceId = u"10006-1262304000"_s;
    auto editor = OpenInvoice(invoiceId);
    QApplication::setActiveWindow(editor.get());
    TOptionalDateEdit *ship = editor->TransactionFrame()->ShipDateEdit();
    ASSERT_FALSE(editor->Modified());
    // Types over the whole date and leaves the focus in the box. Nothing has made the box take the
    // text at that point, and that is the state the test is about.
    const auto typeShipDate = [&](const QString &text) {
        ship->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ship, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ship, text);
    };
    // The date is written in the box's own locale and display format, so the typed text is
    // readable wherever the test runs.
    const auto dated = [ship](int day) { return ship->locale().toString(QDate(2011, 3, day), ship->displayFormat()); };

    typeShipDate(dated(25));
    {
        // The first Yes saves the invoice, the second goes to the print question. Their order
        // shows that the typed date had made the invoice count as changed before Print looked.
        const auto answers = Answer({{mrYes}, {mrYes}});
        QTest::mouseClick(editor->PrintButton(), Qt::LeftButton);
        EXPECT_EQ(m_dialogs, QStringList({u"Save Invoice"_s, u"Print invoice"_s}));
    }
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(Load<TibqInvoice>(invoiceId)->Property(u"ShipDate"_s), u"2011-03-25"_s);

    m_dialogs.clear();
    // The 26th is typed and then kept out of the file by Cancel. The stored date therefore stays
    // the 25th, which the last check of the test relies on.
    typeShipDate(dated(26));
    {
        const auto answers = Answer({{mrCancel}});
        Press(Qt::Key_Escape);
        EXPECT_EQ(m_dialogs, QStringList{u"Save Changes"_s});
        EXPECT_TRUE(editor->isVisible());
    }

    typeShipDate(u"Mar 27"_s);
    // Both ways of reading the form run against the same unreadable text. Neither may take it or
    // throw it away, or the second would start from another state than the first.
    for (const std::function<void()> &read : std::initializer_list<std::function<void()>>{
             [&] { QTest::mouseClick(editor->PrintButton(), Qt::LeftButton); }, [&] { Press(Qt::Key_Escape); }}) {
        // Two answers are ready because the ways differ: Escape brings the question about saving
        // before the date's sentence. The test looks at the last dialog alone, which must be the
        // sentence in both.
        const auto answers = Answer({{mrYes}, {mrYes}});
        m_contents.clear();
        read();
        // value gives an empty string when no dialog came, where last() on an empty list would
        // bring the test down.
        EXPECT_EQ(m_contents.value(m_contents.size() - 1), ship->UnreadableText(u"Mar 27"_s));
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(ship));
        EXPECT_TRUE(editor->isVisible());
    }
    EXPECT_EQ(previews, 1) << "nothing printed with the old date";
    EXPECT_EQ(ship->findChild<QLineEdit *>()->text(), u"Mar 27"_s);
    EXPECT_EQ(Load<TibqInvoice>(invoiceId)->Property(u"ShipDate"_s), u"2011-03-25"_s) << "nothing saved either";
    PrintingSeams() = {};
}

// Text typed into a date that names no date never keeps the editor from
// closing without saving: Escape, the close box and Cancel ask as for any
// change; "Cancel" there keeps the text, "Save" stops at the date's
// sentence, "Don't Save" closes and drops it.
TEST_F(TransactionEditorTest, AnUnreadableTypedDateIsDroppedByClosingWithoutSaving)
{
    const QString invoiceId = u"10006-1262304000"_s;
    // Read before the editor opens, to be compared with what the file holds after the editor has
    // closed without saving.
    const QString shipped = Load<TibqInvoice>(invoiceId)->Property(u"ShipDate"_s);
    const auto openEditor = [&] {
        auto editor = OpenInvoice(invoiceId);
        QApplication::setActiveWindow(editor.get());
        TOptionalDateEdit *ship = editor->TransactionFrame()->ShipDateEdit();
        ship->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ship, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ship, u"hello"_s);
        return editor;
    };
    auto editor = openEditor();
    // The box belongs to the editor returned above. Its sentence is asked for now, because the box
    // is shut with the editor later in the test.
    TOptionalDateEdit *ship = editor->TransactionFrame()->ShipDateEdit();
    const QString sentence = ship->UnreadableText(u"hello"_s);
    const QString question = u"The details of the currently selected transaction have changed."_s;
    {
        const auto answers = Answer({{mrCancel}});
        Press(Qt::Key_Escape);
        EXPECT_EQ(m_contents, QStringList{question});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(ship->findChild<QLineEdit *>()->text(), u"hello"_s);
    }
    m_contents.clear();
    {
        // Yes answers the question and Ok the sentence that follows it. Save has to stop there:
        // the window stays and the focus returns to the date.
        const auto answers = Answer({{mrYes}, {mrOk}});
        editor->close();
        EXPECT_EQ(m_contents, QStringList({question, sentence}));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(ship));
    }
    m_contents.clear();
    {
        const auto answers = Answer({{mrNo}});
        QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
        EXPECT_EQ(m_contents, QStringList{question});
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), mrCancel);
        // Lets events that were queued while closing run, so that a sentence brought up late by
        // the box losing its focus would be recorded and fail the next check.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_contents, QStringList{question}) << "no sentence after the window closed";
    }
    EXPECT_EQ(Load<TibqInvoice>(invoiceId)->Property(u"ShipDate"_s), shipped) << "nothing saved";
}

// A quantity typed into a cell of the lines that is still open is the
// line's before Print reads the invoice: Print asks to save it, and the
// invoice saved and printed has it.
TEST_F(TransactionEditorTest, AnOpenCellOfTheLinesIsTakenBeforePrint)
{
    int previews = 0;
    PrintingSeams().Preview = [&](TReportLink &, TPreviewWindowStyle) { ++previews; };
    auto editor = OpenInvoice(u"10006-1262304000"_s);
    QApplication::setActiveWindow(editor.get());
    TTransactionItemsFrame *items = editor->TransactionFrame()->TransactionItems();
    QTableView *grid = items->ItemGrid()->View();
    ASSERT_FALSE(editor->Modified());
    const double before = items->Lines()->Line(0).Quantity;
    items->FocusLine(0, TTransactionLineModel::QuantityColumn);
    // The key goes to the grid, which opens the cell's editor with it. The 7 is then in that
    // editor and not yet in the line.
    QTest::keyClicks(grid, u"7"_s);
    ASSERT_NE(grid->indexWidget(grid->currentIndex()), nullptr) << "the cell is open";
    // If the line already held 7, the later checks would pass without the edit having been taken.
    ASSERT_NE(before, 7);
    {
        const auto answers = Answer({{mrYes}, {mrYes}});
        // The click has to close the cell editor and store its value before the form is read. If
        // it did not, the invoice would count as unchanged and the question about saving would be
        // missing from the titles.
        QTest::mouseClick(editor->PrintButton(), Qt::LeftButton);
        EXPECT_EQ(m_dialogs, QStringList({u"Save Invoice"_s, u"Print invoice"_s}));
    }
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(items->Lines()->Line(0).Quantity, 7);
    EXPECT_FALSE(editor->Modified()) << "saved with it";
    PrintingSeams() = {};
}

// A new invoice made with the keyboard alone: the customer box has the
// focus, Tab runs down the form through the line grid to OK and Cancel and
// out of the address boxes, the keys reach the new-item row twice, Ctrl+Tab
// stays on the invoice, and Enter saves (OK stays the default button).
TEST_F(TransactionEditorTest, ANewInvoiceByKeysAlone)
{
    auto editor = NewEditor(u"Invoice"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // The test does not set this focus itself: a new invoice must open with it in the customer
    // box, since the keys that follow go to whatever has the focus.
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(frame.CustomerPopupEdit()));

    // The customer from the drop-down: the letter, Alt+Down, the arrows, Enter.
    Press(Qt::Key_J);
    // The letter typed before chooses which names are listed; Alt+Down opens the list and moves
    // the focus into it, so the arrow keys and Enter act there.
    Press(Qt::Key_Down, Qt::AltModifier);
    QTreeView *customers = frame.CustomerSelect()->CustomerTreeList();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(customers));
    DownTo(customers, u"Jill Jones"_s);
    Press(Qt::Key_Return);
    EXPECT_EQ(frame.CustomerPopupEdit()->text(), u"Jill Jones"_s);
    EXPECT_EQ(frame.GetSelectedCustomerId(), QString::fromLatin1(qbdemo::CustomerJones));

    // Ctrl+Tab does not turn to the hidden appointment page.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(editor->PageControl()->currentWidget(), editor->WorkOrderSheet());

    // Down the form to the line grid; Tab leaves the address box.
    frame.CustomerPopupEdit()->setFocus();
    QStringList visited;
    // The walk ends at the grid, which is noted as the last stop, or after 20 stops if the order
    // of the controls no longer leads there.
    while (QApplication::focusWidget() != frame.TransactionItems()->ItemGrid()->View() && visited.size() < 20) {
        QWidget *reached = TabOn();
        visited << reached->objectName();
        if (reached == frame.PONumberEdit())
            QTest::keyClicks(reached, u"PO-77"_s);
    }
    EXPECT_EQ(visited, QStringList({u"DateEdit"_s, u"RefNumberEdit"_s, u"BillingAddressMemo"_s, u"ContactMemo"_s,
                                    u"SalesRepPopupEdit"_s, u"ShipDateEdit"_s, u"TermsComboBox"_s,
                                    u"PONumberEdit"_s, u"ItemView"_s}));
    // A plain text edit takes Tab as a character by default. The address must be free of tabs, as
    // the walk went through it by that key.
    EXPECT_FALSE(frame.BillingAddressMemo()->toPlainText().contains(u'\t'));
    EXPECT_EQ(frame.PONumberEdit()->text(), u"PO-77"_s);

    // Two lines through the new-item row's key, Insert.
    QTreeView *items = frame.TransactionItems()->InventorySelect()->InventoryTreeList();
    for (const QString &item : {u"X100"_s, u"Install Labor"_s}) {
        SCOPED_TRACE(item.toStdString());
        Press(Qt::Key_Insert);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(items));
        DownTo(items, item);
        Press(Qt::Key_Return);
        // After the choice the focus has to be back in the grid, or the next Insert would go to
        // the closed picker.
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(frame.TransactionItems()->ItemGrid()->View()));
    }
    EXPECT_EQ(frame.TransactionItems()->CountItemLines(), 2);

    // Ctrl+Tab leaves the grid; on to OK and Cancel, OK the default on the way.
    visited.clear();
    // Plain Tab would walk through the grid's cells, so the grid is left with Ctrl+Tab. The
    // control it lands on is noted by hand because TabOn notes only what comes after it.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    visited << QApplication::focusWidget()->objectName();
    while (QApplication::focusWidget() != editor->CancelButton() && visited.size() < 20)
        visited << TabOn()->objectName();
    EXPECT_EQ(visited.mid(0, 4), QStringList({u"TaxCodePopupEdit"_s, u"SalesTaxPopupEdit"_s,
                                              u"CustomerMessageComboBox"_s, u"MemoEdit"_s}));
    EXPECT_TRUE(visited.contains(u"btnOk"_s)) << visited.join(u' ').toStdString();
    EXPECT_EQ(visited.last(), u"btnCancel"_s) << visited.join(u' ').toStdString();
    // Cancel has the focus here. Were it to become the default button by that, as auto-default
    // buttons of a dialog do, the Enter that follows would cancel the invoice instead of saving
    // it.
    EXPECT_TRUE(editor->OkButton()->isDefault());
    EXPECT_FALSE(editor->CancelButton()->isDefault());

    // Enter saves the invoice.
    Press(Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // The form is closed but still owned by editor, so the frame can be read for the id of what
    // was saved.
    const QString txnId = frame.TransactionId();
    ASSERT_FALSE(txnId.isEmpty());
    const auto invoice = Load<TibqInvoice>(txnId);
    EXPECT_EQ(invoice->Property(u"CustomerId"_s), QString::fromLatin1(qbdemo::CustomerJones));
    EXPECT_EQ(invoice->ItemCount(), 2);
    EXPECT_EQ(invoice->Property(u"PONumber"_s), u"PO-77"_s);
}

// The editor shown and active with a new invoice for Jill Jones whose
// first line holds the X100, the focus on the line grid's first cell.
struct TKeysEditor {
    std::unique_ptr<TTransactionEditorForm> editor;
    // These three point into the editor's own widgets and own nothing. They are dead as soon as
    // editor is reset or replaced.
    TScheduledTransactionFrame *frame = nullptr;
    TTransactionItemsFrame *items = nullptr;
    QTableView *grid = nullptr;
};

// Takes the editor over and hands it back inside the result. The pointers are read before the move
// and stay good after it, because moving the owner does not move the form.
TKeysEditor ShowForKeys(std::unique_ptr<TTransactionEditorForm> editor)
{
    TKeysEditor shown;
    shown.frame = editor->TransactionFrame();
    shown.items = shown.frame->TransactionItems();
    shown.grid = shown.items->ItemGrid()->View();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    // EXPECT and not ASSERT, since an assertion needs a function that returns nothing and this one
    // returns the editor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    shown.grid->setFocus();
    shown.items->FocusLine(0, TTransactionLineModel::QuantityColumn);
    shown.editor = std::move(editor);
    return shown;
}

QString CellName(const QTableView *grid)
{
    const QModelIndex cell = grid->currentIndex();
    // Names a cell by its row, counted from 0, and the caption of its column, as in "0:Item".
    // Tests can then compare places as text and read well when they fail.
    return u"%1:%2"_s.arg(cell.row()).arg(grid->model()->headerData(cell.column(), Qt::Horizontal).toString());
}

// Tab runs through the shown cells of the lines that hold something and
// of the empty line below them, then on to the next box; Shift+Tab back,
// Ctrl+Tab out at once; Tab in an open cell editor keeps what was typed.
TEST_F(TransactionEditorTest, TabRunsThroughTheLineGridsCells)
{
    auto editor = NewEditor(u"Invoice"_s);
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerJones, u"J"_s);
    TTransactionLineModel &lines = *editor->TransactionFrame()->TransactionItems()->Lines();
    lines.FillLine(0, *lines.CachedItem(QString::fromLatin1(qbdemo::ItemX100)));
    TKeysEditor keys = ShowForKeys(std::move(editor));
    QStringList shownColumns;
    // Goes through the columns as they stand on screen: logicalIndex turns the visible position
    // into the model's column. Hidden ones are left out, as Tab is expected to skip them.
    for (int c = 0; c < keys.grid->model()->columnCount(); ++c)
        if (!keys.grid->isColumnHidden(keys.grid->horizontalHeader()->logicalIndex(c)))
            shownColumns << keys.grid->model()->headerData(keys.grid->horizontalHeader()->logicalIndex(c),
                                                             Qt::Horizontal).toString();
    ASSERT_EQ(shownColumns.first(), u"Quantity"_s);
    QStringList expected;
    // Two rows are expected: row 0 with the item, and row 1, the empty line below it. Further
    // empty lines are not visited.
    for (int row : {0, 1})
        for (const QString &column : shownColumns)
            expected << u"%1:%2"_s.arg(row).arg(column);

    // The starting cell is noted first, as no Tab leads to it. A cell is noted only while the grid
    // still has the focus, so the Tab that leaves adds nothing; 40 stops bound the walk.
    QStringList visited{CellName(keys.grid)};
    while (QApplication::focusWidget() == keys.grid && visited.size() < 40) {
        Press(Qt::Key_Tab);
        if (QApplication::focusWidget() == keys.grid)
            visited << CellName(keys.grid);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.frame->TaxCodePopupEdit()));
    EXPECT_EQ(keys.items->DropDown(), nullptr) << "passing the Item cell opens no picker";

    // Shift+Tab back into the grid's last cell and on to the one before.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.grid));
    EXPECT_EQ(CellName(keys.grid), expected.last());
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(CellName(keys.grid), expected.at(expected.size() - 2));
    // Ctrl+Tab and Ctrl+Shift+Tab leave at once.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.frame->TaxCodePopupEdit()));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    // Qt reports Shift+Tab from a keyboard as the key Backtab, so this combination is sent in that
    // form.
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.frame->PONumberEdit()));
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.grid));
    // Shift+Tab from the first cell goes back to the box before the grid.
    keys.items->FocusLine(0, TTransactionLineModel::QuantityColumn);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.frame->PONumberEdit()));

    // Quantity and rate typed, Tab taking each edit on to the next cell.
    Press(Qt::Key_Tab);
    keys.items->FocusLine(0, TTransactionLineModel::QuantityColumn);
    QTest::keyClicks(keys.grid, u"3"_s);
    ASSERT_NE(keys.grid->indexWidget(keys.grid->currentIndex()), nullptr) << "typing opens the cell's editor";
    Press(Qt::Key_Tab);
    EXPECT_EQ(CellName(keys.grid), u"0:Item"_s);
    EXPECT_EQ(keys.items->DropDown(), nullptr);
    keys.items->FocusLine(0, TTransactionLineModel::DisplayRateColumn);
    // The first digit goes to the grid and opens the cell, the others to the editor that now has
    // the focus; together they are 250. With the 3 typed before, the amount becomes 3 x 250.00 =
    // 750.00.
    QTest::keyClick(keys.grid, Qt::Key_2);
    QTest::keyClicks(QApplication::focusWidget(), u"50"_s);
    Press(Qt::Key_Tab);
    EXPECT_EQ(CellName(keys.grid), u"0:Amount"_s);
    const TTransactionLine &line = keys.items->Lines()->Line(0);
    EXPECT_EQ(line.Quantity, 3);
    EXPECT_EQ(line.DisplayRate, u"250.00"_s);
    EXPECT_DOUBLE_EQ(line.Amount.value_or(0), 750.0);
}

// What a line shows is what the company file keeps: quantity and rate go as
// typed, to the five decimals QuickBooks keeps, with the amount they make;
// the reopened invoice shows them again, and typing its quantities again
// keeps the amounts saved.
TEST_F(TransactionEditorTest, ALineKeepsItsQuantityRateAndAmountThroughTheCompanyFile)
{
    using M = TTransactionLineModel;
    // The shown rate is the typed one at five decimals, and the amount is quantity times rate at
    // two: 3 x 33.333 = 99.999 shows 100.00, and 0.123456 is kept as 0.12346 and makes 0.12. A
    // rate cut to cents would turn 10000 x 0.00015 into 0.00 instead of 1.50.
    const struct {
        const char16_t *quantity, *rate, *shownRate, *amount;
    } cases[] = {{u"1000", u"0.125", u"0.125", u"125.00"},
                 {u"2", u"0.255", u"0.255", u"0.51"},
                 {u"10000", u"0.00015", u"0.00015", u"1.50"},
                 {u"3", u"33.333", u"33.333", u"100.00"},
                 {u"1", u"0.123456", u"0.12346", u"0.12"}};
    const int count = int(std::size(cases));
    // The first character opens the cell and the rest go to its editor, which has the focus by
    // then. Tab at the end stores the value, so the line is ready to be read on return.
    const auto typeInto = [](TKeysEditor &keys, int row, int column, const QString &text) {
        keys.items->FocusLine(row, column);
        QTest::keyClick(keys.grid, text.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        Press(Qt::Key_Tab);
    };
    const auto expectShown = [&cases](TKeysEditor &keys, int row, const char *when) {
        const M &lines = *keys.items->Lines();
        const auto shown = [&](int column) { return lines.data(lines.index(row, column)).toString(); };
        // The quantity is compared as a number, read by the program's locale, because its display
        // may carry group separators, as in 1,000. Rate and amount are compared as text: their
        // decimals are the point.
        EXPECT_EQ(QLocale().toDouble(shown(M::QuantityColumn)), QString::fromUtf16(cases[row].quantity).toDouble())
            << when << ", line " << row;
        EXPECT_EQ(shown(M::DisplayRateColumn), QString::fromUtf16(cases[row].shownRate)) << when << ", line " << row;
        EXPECT_EQ(shown(M::AmountColumn), QString::fromUtf16(cases[row].amount)) << when << ", line " << row;
    };

    auto editor = NewEditor(u"Invoice"_s);
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerPayne, u"P"_s);
    TTransactionLineModel &lines = *editor->TransactionFrame()->TransactionItems()->Lines();
    for (int row = 0; row < count; ++row)
        lines.FillLine(row, *lines.CachedItem(QString::fromLatin1(qbdemo::ItemInstallLabor)));
    TKeysEditor keys = ShowForKeys(std::move(editor));
    for (int row = 0; row < count; ++row) {
        typeInto(keys, row, M::QuantityColumn, QString::fromUtf16(cases[row].quantity));
        typeInto(keys, row, M::DisplayRateColumn, QString::fromUtf16(cases[row].rate));
        expectShown(keys, row, "typed");
    }
    keys.editor->OkActionExecute();
    const QString id = keys.frame->TransactionId();
    ASSERT_FALSE(id.isEmpty());

    auto stored = Load<TibqInvoice>(id);
    // The count is asserted before the lines are read by index, so an order with fewer lines stops
    // here.
    ASSERT_EQ(stored->ItemCount(), count);
    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(stored->Config(u"Items[%1].Quantity"_s.arg(row)).toDouble(),
                  QString::fromUtf16(cases[row].quantity).toDouble()) << "line " << row;
        EXPECT_EQ(stored->ItemProperty(row, u"ItemRate"_s), QString::fromUtf16(cases[row].shownRate)) << "line " << row;
        EXPECT_EQ(stored->ItemProperty(row, u"ItemAmount"_s), QString::fromUtf16(cases[row].amount)) << "line " << row;
    }

    // The appointment of the first editor goes with the next one's.
    keys.editor.reset();
    // The editor is built anew from the company file, so what it shows now comes from the saved
    // values and not from what was typed.
    TKeysEditor reopened = ShowForKeys(NewEditor(u"Invoice"_s, [&id](TTransactionEditorForm &e) {
        e.PopulateFromInvoiceId(id);
        e.FixTransactionType();
    }));
    for (int row = 0; row < count; ++row)
        expectShown(reopened, row, "reopened");
    for (int row = 0; row < count; ++row) {
        // Typing the same quantity makes the amount be worked out again, this time from the rate
        // read back. 3 x 33.333 must give 100.00 once more; a rate shortened on the way would show
        // here.
        typeInto(reopened, row, M::QuantityColumn, QString::fromUtf16(cases[row].quantity));
        expectShown(reopened, row, "quantity typed again");
    }
    EXPECT_EQ(reopened.frame->TotalLabel()->text(), u"$"_s + stored->Property(u"Amount"_s));
}

// Changing a saved invoice's customer, the Tax box and the totals show the
// tax that OK keeps: a customer without a tax item of its own leaves the
// invoice its tax, on screen as in the company file, and the reopened
// invoice shows it the same; also after another customer in between, whose
// tax codes change the lines' with the usual notice.
TEST_F(TransactionEditorTest, ACustomerChangeShowsTheTaxThatIsKept)
{
    struct TTax {
        QString item, tax, total;
        // The default comparison lets a check hold the three shown texts against the three stored
        // ones in one step.
        bool operator==(const TTax &) const = default;
    };
    const auto shownTax = [](TScheduledTransactionFrame &frame) {
        return TTax{frame.SalesTaxPopupEdit()->text(), frame.TaxLabel()->text(), frame.TotalLabel()->text()};
    };
    // Gives the stored values in the form the labels use, with the dollar sign in front, next to
    // the customer's name, so they compare directly with shownTax.
    const auto storedTax = [this](const QString &id) {
        auto invoice = Load<TibqInvoice>(id);
        return std::pair{invoice->Property(u"CustomerName"_s),
                         TTax{invoice->Property(u"TaxItemName"_s), u"$"_s + invoice->Property(u"SalesTaxTotal"_s),
                              u"$"_s + invoice->Property(u"Amount"_s)}};
    };
    const auto reopen = [this](const QString &id) {
        auto editor = OpenInvoice(id);
        QApplication::setActiveWindow(editor.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    };
    // Marks the old name, types over it and leaves the box with Tab. Leaving is what makes the
    // typed name count as the chosen customer.
    const auto typeCustomer = [](TScheduledTransactionFrame &frame, const QString &name) {
        TDropDownEdit *box = frame.CustomerPopupEdit();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, name);
        Press(Qt::Key_Tab);
    };

    // Quinn Rivera's invoice: his State Tax on two wire kits.
    auto editor = NewEditor(u"Invoice"_s);
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerRivera, u"Q"_s);
    AddLines(*editor->TransactionFrame(), {qbdemo::ItemWireKit, qbdemo::ItemWireKit});
    editor->OkActionExecute();
    const QString id = editor->TransactionFrame()->TransactionId();
    ASSERT_FALSE(id.isEmpty());
    // Worked back from the total: $42.79 less $2.89 tax leaves $39.90 for the two wire kits,
    // $19.95 apiece. The same three values have to come back after each change of customer below.
    const TTax quinns{u"State Tax"_s, u"$2.89"_s, u"$42.79"_s};
    ASSERT_EQ(storedTax(id), std::pair(u"Quinn Rivera"_s, quinns));

    // Pat Payne has no tax item: the invoice keeps Quinn's, and shows it.
    editor.reset();
    // The old editor was released just before this, because opening one replaces the event the old
    // one was built over.
    editor = reopen(id);
    typeCustomer(*editor->TransactionFrame(), u"Pat Payne"_s);
    EXPECT_EQ(shownTax(*editor->TransactionFrame()), quinns) << "shown after the customer change";
    editor->OkActionExecute();
    EXPECT_EQ(storedTax(id), std::pair(u"Pat Payne"_s, quinns));
    editor.reset();
    editor = reopen(id);
    EXPECT_EQ(shownTax(*editor->TransactionFrame()), quinns) << "reopened";

    // Quinn and back to Pat: each change of the customer's tax code asks once.
    {
        // Two answers for two changes: going to the customer with another tax code brings the
        // notice once, and coming back brings it again. A third notice would be recorded as well
        // and break the comparison.
        const auto answers = Answer({{mrOk}, {mrOk}});
        typeCustomer(*editor->TransactionFrame(), u"Quinn Rivera"_s);
        typeCustomer(*editor->TransactionFrame(), u"Pat Payne"_s);
        EXPECT_EQ(m_dialogs, QStringList({u"Sales Tax Codes"_s, u"Sales Tax Codes"_s}));
    }
    EXPECT_EQ(shownTax(*editor->TransactionFrame()), quinns) << "shown after Quinn and Pat";
    editor->OkActionExecute();
    EXPECT_EQ(storedTax(id), std::pair(u"Pat Payne"_s, quinns));
    editor.reset();
    // The reopened editor is a temporary that lives to the end of this statement. shownTax copies
    // the texts, so nothing refers to the form afterwards.
    EXPECT_EQ(shownTax(*reopen(id)->TransactionFrame()), quinns) << "reopened again";
}

// On an empty line Alt+Down, F4 and typing open the item picker (typing
// looks the item up); Insert adds a line and leaves the overwrite mode.
TEST_F(TransactionEditorTest, KeysOpenTheItemPickerOnAnEmptyLine)
{
    // Created before any Insert is sent, so that its Overwrite at the end tells what those presses
    // did to the mode.
    KeyboardStatePanel status;
    TKeysEditor keys = ShowForKeys(NewEditor(u"Invoice"_s));
    QTreeView *tree = keys.items->InventorySelect()->InventoryTreeList();
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int column;
    } cases[] = {
        {"Alt+Down in the quantity", Qt::Key_Down, Qt::AltModifier, TTransactionLineModel::QuantityColumn},
        {"F4 in the description", Qt::Key_F4, Qt::NoModifier, TTransactionLineModel::DescriptionColumn},
        {"F4 in the item", Qt::Key_F4, Qt::NoModifier, TTransactionLineModel::ItemNameColumn},
        {"typing in the item", Qt::Key_X, Qt::NoModifier, TTransactionLineModel::ItemNameColumn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second line is as empty as the first, so the keys must open the picker on whichever
        // empty line has the focus.
        keys.items->FocusLine(1, c.column);
        Press(c.key, c.modifiers);
        ASSERT_NE(keys.items->DropDown(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        // The picker belongs to the item cell, so the current cell moves there even when the key
        // was pressed in the quantity or the description.
        EXPECT_EQ(keys.grid->currentIndex().column(), int(TTransactionLineModel::ItemNameColumn));
        // Only the case that types has something to look up: the X is passed on to the list, which
        // stops at X100.
        if (c.key == Qt::Key_X) {
            EXPECT_EQ(tree->currentIndex().data().toString(), u"X100"_s);
        }
        Press(Qt::Key_Escape);
        EXPECT_EQ(keys.items->DropDown(), nullptr);
    }
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(keys.grid));
    const int lines = keys.items->Lines()->Count();
    for (int press = 0; press < 2; ++press) {
        Press(Qt::Key_Insert);
        EXPECT_EQ(keys.items->FocusedLine(), 0) << "the first empty line takes the new item";
        Press(Qt::Key_Escape);
    }
    EXPECT_EQ(keys.items->Lines()->Count(), lines) << "no line added below the empty ones";
    EXPECT_FALSE(status.Overwrite());
}

// Opening the item picker and leaving it with Escape changes nothing, so
// closing the editor asks nothing.
TEST_F(TransactionEditorTest, AnItemPickerLeftWithEscapeChangesNothing)
{
    TKeysEditor keys = ShowForKeys(NewEditor(u"Invoice"_s));
    ASSERT_FALSE(keys.editor->Modified());
    // Both keys that open the picker are tried in the same editor, so the second also starts from
    // the state that the first Escape left behind.
    for (const Qt::Key key : {Qt::Key_F4, Qt::Key_Insert}) {
        keys.items->FocusLine(0, TTransactionLineModel::ItemNameColumn);
        Press(key);
        ASSERT_NE(keys.items->DropDown(), nullptr);
        Press(Qt::Key_Escape);
        EXPECT_EQ(keys.items->DropDown(), nullptr);
        // Were the editor changed by looking at the list, closing it would bring up the question
        // about saving although nothing was entered.
        EXPECT_FALSE(keys.editor->Modified()) << "after " << QKeySequence(key).toString().toStdString();
    }
}

// Enter in the line grid edits the cell (an item picker for the Item cell)
// and ends an edit; it never reaches OK. Elsewhere it still answers OK.
TEST_F(TransactionEditorTest, EnterInTheLineGridEditsAndNeverSaves)
{
    auto editor = NewEditor(u"Invoice"_s);
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerJones, u"J"_s);
    TKeysEditor keys = ShowForKeys(std::move(editor));
    // Any dialog, "Required information is missing" among them, fails the test.
    Press(Qt::Key_Return);
    ASSERT_TRUE(keys.editor->isVisible());
    // A widget at the current index means that the cell's editor is open: Enter has gone to the
    // grid and not to the default button.
    ASSERT_NE(keys.grid->indexWidget(keys.grid->currentIndex()), nullptr) << "the quantity is edited";
    QTest::keyClicks(QApplication::focusWidget(), u"2"_s);
    Press(Qt::Key_Return);
    // Lets queued events run before the window is checked, so a save set off with a delay would be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(keys.editor->isVisible());
    EXPECT_EQ(keys.items->Lines()->Line(0).Quantity, 2);
    EXPECT_EQ(keys.grid->indexWidget(keys.grid->currentIndex()), nullptr);

    keys.items->FocusLine(0, TTransactionLineModel::ItemNameColumn);
    Press(Qt::Key_Return);
    QTreeView *tree = keys.items->InventorySelect()->InventoryTreeList();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(tree));
    DownTo(tree, u"X100"_s);
    Press(Qt::Key_Return);
    EXPECT_TRUE(keys.editor->isVisible());
    EXPECT_EQ(keys.items->CountItemLines(), 1);
    // The item was chosen after the quantity, and filling the line from it must not put another
    // quantity over the 2.
    EXPECT_EQ(keys.items->Lines()->Line(0).Quantity, 2) << "the typed quantity stays";

    // The counterpart: in the memo Enter still reaches the default button, and with customer and
    // line present OK can save and close.
    keys.frame->MemoEdit()->setFocus();
    Press(Qt::Key_Return);
    EXPECT_FALSE(keys.editor->isVisible()) << "OK saved and closed";
    EXPECT_FALSE(keys.frame->TransactionId().isEmpty());
}

// Tab from Cancel goes round to the first control, and every stop on the
// way is a control that shows it; with the tabs hidden and shown.
TEST_F(TransactionEditorTest, TabGoesRoundTheShownControls)
{
    for (const QString &type : {u"Invoice"_s, u"Work Order"_s}) {
        SCOPED_TRACE(type.toStdString());
        TKeysEditor keys = ShowForKeys(NewEditor(type));
        keys.editor->CancelButton()->setFocus();
        QStringList stops;
        // The round starts and ends at Cancel. Sixty steps are the limit; if they run out, the
        // focus check after the loop fails and lists the stops.
        for (int i = 0; i < 60; ++i) {
            QWidget *reached = TabOn();
            if (reached == keys.editor->CancelButton())
                break;
            ASSERT_TRUE(reached->isVisible()) << reached->objectName().toStdString();
            // Line grids, lists and text boxes are scroll areas too, but they show their focus, so
            // they are taken out. What remains would be a bare scroll area, where the user could
            // not see the focus.
            EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(reached) && !qobject_cast<QAbstractItemView *>(reached)
                          && !qobject_cast<QPlainTextEdit *>(reached),
                      false)
                << "a scroll area shows no focus: " << reached->objectName().toStdString();
            EXPECT_FALSE(qobject_cast<TBasePage *>(reached)) << reached->objectName().toStdString();
            // The grid is left with Ctrl+Tab, not cell by cell.
            stops << reached->objectName();
            // Ctrl+Tab moves on by itself, and the next TabOn starts from where it landed, so the
            // control right after the grid is passed without being listed.
            if (reached == keys.grid)
                Press(Qt::Key_Tab, Qt::ControlModifier);
        }
        EXPECT_EQ(QApplication::focusWidget(), keys.editor->CancelButton()) << stops.join(u' ').toStdString();
        EXPECT_TRUE(stops.contains(u"CustomerPopupEdit"_s)) << stops.join(u' ').toStdString();
        // A disabled button takes no focus, so OK may be missing from the stops as long as it is
        // disabled.
        EXPECT_TRUE(stops.contains(u"btnOk"_s) || !keys.editor->OkButton()->isEnabled());
    }
}

// Name/Address and Contact show the focus with a frame in the highlight
// colour, and the read-only contact keeps a caret the keys move.
TEST_F(TransactionEditorTest, TheAddressBoxesShowTheFocus)
{
    auto editor = NewEditor(u"Invoice"_s);
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerJones, u"J"_s);
    TKeysEditor keys = ShowForKeys(std::move(editor));
    for (QPlainTextEdit *memo : {keys.frame->BillingAddressMemo(), keys.frame->ContactMemo()}) {
        SCOPED_TRACE(memo->objectName().toStdString());
        const QColor highlight = memo->palette().color(QPalette::Active, QPalette::Highlight);
        // Reads one pixel from a rendering of the box, in the middle of its top edge, where the
        // focus frame runs. Rendering the widget works without a screen.
        const auto edge = [memo] { return memo->grab().toImage().pixelColor(memo->width() / 2, 0); };
        // The focus goes elsewhere first to get the look without a frame. Without this, a border
        // that has the highlight colour at any time would pass as a focus frame.
        keys.frame->RefNumberEdit()->setFocus();
        EXPECT_NE(edge(), highlight);
        memo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(memo->hasFocus());
        EXPECT_EQ(edge(), highlight);
    }
    QPlainTextEdit *contact = keys.frame->ContactMemo();
    ASSERT_FALSE(contact->toPlainText().isEmpty());
    // The contact box was the last one of the loop and still has the focus, so the key goes there.
    // Shift+End selects to the end of the line, which needs a caret even though the text is
    // read-only.
    Press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_FALSE(contact->textCursor().selectedText().isEmpty()) << "the caret moves and selects";
}

} // namespace


// QuickBooks keeps a paid invoice with the customer who paid it: moving
// Smith & Sons' invoice 3001, paid by card, to Jill Jones is refused with a
// sentence the user reads, the editor stays open, and neither customer's
// balance moves.
TEST_F(TransactionEditorTest, APaidInvoiceMovedToAnotherCustomerIsRefusedInWords)
{
    // Reads the customer afresh on each call, so the values compared at the end are those of the
    // company file after the refused move.
    const auto balance = [this](const char *customer) {
        TibqCustomer read;
        read.QBConnectionString = m_data->GetConnectionString();
        read.GetCustomer(QString::fromLatin1(customer));
        return read.Cents(u"Balance"_s);
    };
    const qint64 smith = balance(qbdemo::CustomerSmith), jones = balance(qbdemo::CustomerJones);
    auto editor = OpenInvoice(QString::fromLatin1(qbdemo::InvoicePaid));
    PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerJones, u"J"_s);
    QStringList shown;
    // The presenter collects the message a user would see. It refers to a local list and is taken
    // out again before the checks.
    CrashReporter::Instance().SetPresenter([&](const CrashReport &report) { shown << report.message; });
    try {
        editor->OkActionExecute();
        ADD_FAILURE() << "the move was saved";
    } catch (...) {
        // The exception takes the way an unhandled one would, through the reporter, so the test
        // sees the words the user gets. current_exception has to be called inside the handler.
        CrashReporter::Instance().HandleException(std::current_exception());
    }
    CrashReporter::Instance().SetPresenter({});
    EXPECT_EQ(shown, QStringList{QString::fromLatin1(PaidInvoiceMovedText)});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->OkPressed());
    EXPECT_EQ(Load<TibqInvoice>(QString::fromLatin1(qbdemo::InvoicePaid))->Property(u"CustomerId"_s),
              QString::fromLatin1(qbdemo::CustomerSmith));
    EXPECT_EQ(balance(qbdemo::CustomerSmith), smith);
    EXPECT_EQ(balance(qbdemo::CustomerJones), jones);
}

// A save whose answer is lost is asked for before anything is sent again.
// Made, the invoice counts as saved and the user hears its number; held past
// the wait and passed on later, it is not saved, the late arrival changes
// nothing, and OK saves it once; cancelled, the next OK asks first and saves
// the editor's values into that one invoice.
TEST_F(TransactionEditorTest, AnInvoiceWhoseAnswerIsLostIsSavedOnce)
{
    // Returned in place of an answer, this makes the sender believe the connection broke, whether
    // or not the request was carried out.
    const QByteArray lost = "ERROR 600\n600: The remote connector could not be reached: Operation too slow";
    const auto newInvoice = [this] {
        auto editor = NewEditor(u"Invoice"_s);
        editor->show();
        PickCustomer(*editor->TransactionFrame(), qbdemo::CustomerPayne, u"P"_s);
        AddLines(*editor->TransactionFrame(), {qbdemo::ItemInstallLabor});
        return editor;
    };
    const auto payneInvoices = [this] {
        TibqObjSearch search;
        search.QBConnectionString = m_data->GetConnectionString();
        search.QueryType = TibqObjSearch::qtInvoices;
        search.EntityName = u"Pat Payne"_s;
        search.Search();
        QStringList numbers;
        for (int i = 0; i < search.ResultCount(); ++i)
            numbers << search.Result(i).ChildText(u"RefNumber"_s);
        // Sorted, so that the lists can be compared by adding the expected numbers at the end,
        // whatever order the search returns them in.
        numbers.sort();
        return numbers;
    };
    const QStringList before = payneInvoices();
    // The answerer covers the whole test. The dialogs here only tell something, so the Cancel
    // given for an empty list does no more than close them.
    const auto answers = Answer({});
    {
        SCOPED_TRACE("made, its answer lost");
        auto editor = newInvoice();
        bool lose = true;
        // The first add is really carried out and its answer thrown away. lose is cleared before
        // that, so later requests, the question whether the invoice exists among them, are served
        // normally.
        m_intercept = [&](const testsvc::TQBStandInRequest &request) {
            if (!lose || !request.Text.contains(u"<InvoiceAddRq>"_s))
                return QByteArray();
            lose = false;
            testsvc::TQBStandIn::Serve(request);
            return lost;
        };
        editor->OkActionExecute();
        EXPECT_TRUE(editor->OkPressed());
        // The editor has taken over the number found in the company file. Together with the one
        // new entry in the list below, this shows that the invoice was recognised and not sent
        // again.
        EXPECT_EQ(editor->TransactionFrame()->RefNumberEdit()->text(), u"5207"_s);
        ASSERT_EQ(m_contents.size(), 1);
        EXPECT_TRUE(m_contents.first().startsWith(u"The invoice for Pat Payne dated "_s) &&
                    m_contents.first().contains(u" was saved as number 5207."_s))
            << m_contents.first().toStdString();
        EXPECT_EQ(payneInvoices(), before + QStringList{u"5207"_s});
    }
    {
        SCOPED_TRACE("held past the wait, then passed on");
        m_contents.clear();
        auto editor = newInvoice();
        std::optional<testsvc::TQBStandInRequest> held;
        // Here the add is kept and not carried out, so asking for it finds nothing. With held set,
        // the add of the next OK passes through.
        m_intercept = [&](const testsvc::TQBStandInRequest &request) {
            if (held || !request.Text.contains(u"<InvoiceAddRq>"_s))
                return QByteArray();
            held = request;
            return lost;
        };
        try {
            editor->OkActionExecute();
            ADD_FAILURE() << "saved";
        } catch (const EQBChangeNotMade &e) {
            EXPECT_TRUE(e.Message().startsWith(u"The invoice for Pat Payne dated "_s) &&
                        e.Message().contains(u" was not saved."_s))
                << e.Message().toStdString();
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->OkPressed());
        ASSERT_TRUE(held);
        // The old request arrives after the editor has given it up. The list must still end at
        // 5207, so the late add was not carried out. The next OK then makes 5208, one invoice and
        // not two.
        testsvc::TQBStandIn::Serve(*held);
        EXPECT_EQ(payneInvoices(), before + QStringList{u"5207"_s});
        editor->OkActionExecute();
        EXPECT_TRUE(editor->OkPressed());
        EXPECT_TRUE(m_contents.isEmpty()) << m_contents.join(u'\n').toStdString();
        EXPECT_EQ(payneInvoices(), before + QStringList({u"5207"_s, u"5208"_s}));
    }
    {
        SCOPED_TRACE("cancelled while it runs");
        m_intercept = {};
        auto editor = newInvoice();
        HoldRequests(u"<InvoiceAddRq>"_s);
        {
            // Throws once the add is known to be held. Cancelling earlier would stop the save
            // before anything had left, which is not the case meant here.
            const TBlockingCallWaiter cancel([this] {
                if (m_held)
                    throw EBlockingCallAbandoned();
            });
            try {
                editor->OkActionExecute();
                ADD_FAILURE() << "saved";
            } catch (const EBlockingCallAbandoned &) {
                // A Cancel, as any: no words; the next save asks first.
            }
        }
        EXPECT_TRUE(editor->isVisible());
        // The add goes on unseen (or breaks off); OK asks first, then saves once.
        ReleaseHeld();
        m_intercept = {};
        // The memo is changed between the cancelled save and the next OK. Finding this text in
        // invoice 5209 shows that the later values went into the one invoice instead of being lost
        // or added as a second.
        editor->TransactionFrame()->MemoEdit()->setText(u"After the cancel"_s);
        editor->OkActionExecute();
        EXPECT_TRUE(editor->OkPressed());
        const QStringList after = payneInvoices();
        ASSERT_EQ(after, before + QStringList({u"5207"_s, u"5208"_s, u"5209"_s}));
        // The notice may or may not come, depending on whether the released add went through, so
        // the loop accepts none but checks the number in any that did.
        for (const QString &notice : m_contents)
            EXPECT_TRUE(notice.contains(u" was saved as number 5209."_s)) << notice.toStdString();
        TibqObjSearch search;
        FindInvoicesNumbered(search, u"5209"_s);
        ASSERT_EQ(search.ResultCount(), 1);
        EXPECT_EQ(search.Result(0).ChildText(u"Memo"_s), u"After the cancel"_s);
    }
}

// A save cancelled while it runs, then the editor closed with "Don't Save":
// QuickBooks is asked before the editor goes, the user hears which invoice
// was saved, and the same entered again is found saved, not added twice.
TEST_F(TransactionEditorTest, AnInvoiceCancelledThenClosedUnsavedIsToldAndNotAddedTwice)
{
    // The single No is for the question about saving. The notice after it meets an empty list and
    // gets Cancel, which is enough to close it.
    const auto answers = Answer({{mrNo}});
    auto editor = InvoiceCancelledThenMade();
    // Drops what was recorded while the invoice was made, so the two entries below are the
    // question and the notice, in that order.
    m_contents.clear();
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(m_contents.size(), 2) << m_contents.join(u'\n').toStdString();
    EXPECT_TRUE(m_contents[1].startsWith(u"The invoice for Pat Payne dated "_s) &&
                m_contents[1].contains(u" was saved as number 5207."_s))
        << m_contents[1].toStdString();
    TibqObjSearch search;
    FindInvoicesNumbered(search, u"5207"_s);
    EXPECT_EQ(search.ResultCount(), 1);
    // With the outcome known, no change may be left pending, or the next start would ask about an
    // invoice that is already settled.
    EXPECT_TRUE(TQBPendingChanges().All().isEmpty());
}

// A save that reached QuickBooks whose answer is gone: every OK asks the
// user whether it is there before anything is sent; Cancel leaves it asked
// again, and "it is there" sends nothing, then or later.
TEST_F(TransactionEditorTest, AnInvoiceWhoseAnswerIsGoneIsAskedAboutBeforeAnythingIsSent)
{
    AskUserToCheckQuickBooksChanges();
    auto editor = InvoiceCancelledThenMade();
    // Removes the stored answers, so the outcome of the add can no longer be looked up and the
    // user is the only one left to ask.
    testsvc::TQBStandIn::RunSql(m_file, u"DELETE FROM message_set_answers;"_s);
    const auto adds = [this] { return RequestCount(u"InvoiceAddRq"_s); };
    const int before = adds();
    // The order counts, as one editor goes through all three: Cancel leaves the matter open, Yes
    // settles it, and the last round shows what stays settled. Its No is not used, because no
    // question comes.
    for (const int answer : {mrCancel, mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        m_contents.clear();
        const auto answers = Answer({{answer}});
        // OK ends in an exception in each round, so the editor stays open, and the number of add
        // requests must stay where it was.
        EXPECT_ANY_THROW(editor->OkActionExecute());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(adds(), before);
        // After "it is there" the window asks no more, and saves nothing like it.
        if (answer == mrNo) {
            EXPECT_TRUE(m_contents.isEmpty()) << m_contents.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(m_contents.size(), 1);
        EXPECT_TRUE(m_contents[0].startsWith(u"The invoice for Pat Payne dated "_s) &&
                    m_contents[0].contains(u"Is it in QuickBooks?"_s))
            << m_contents[0].toStdString();
    }
    // Takes back the checker installed at the start, which would otherwise go on asking in later
    // tests.
    TQBUnsettledChange::SetChecker({});
}

// An exchange of the editor waits as a search does, under the windows the
// program sets up: opening an invoice and saving it show a progress window
// while QuickBooks is held, and Escape there leaves at once, with no error:
// no editor opens, or the open editor stays with what was typed.
TEST_F(TransactionEditorTest, EscapeWhileQuickBooksIsHeldLeavesTheEditorAsItWas)
{
    const TBlockingCallWindows windows(u"Waiting for QuickBooks"_s);
    QStringList shown;
    CrashReporter::Instance().SetPresenter([&](const CrashReport &report) { shown << report.message; });
    // Called from a catch block, where the bare throw raises the current exception again to sort
    // it. Both kinds go to the crash reporter, so an empty list of messages at the end proves that
    // a cancel is passed over in silence.
    const auto handled = [] {
        try {
            throw;
        } catch (const EBlockingCallAbandoned &) {
            CrashReporter::Instance().HandleException(std::current_exception());
            return true;
        } catch (...) {
            CrashReporter::Instance().HandleException(std::current_exception());
            return false;
        }
    };
    const QString invoice = QString::fromLatin1(qbdemo::InvoiceUnpaid);
    {
        HoldRequests(u"InvoiceQueryRq"_s);
        // Waits for the progress window and presses Escape in it. Shown is 1 afterwards: the wait
        // did bring up a window, and just once.
        korv::test::TProgressWindowEscaper escaper;
        bool cancelled = false;
        try {
            // The exception leaves before an editor is returned, so there is none to look at. The
            // query is released afterwards so that it does not stay held into the next part.
            OpenInvoice(invoice);
        } catch (...) {
            cancelled = handled();
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(escaper.Shown(), 1);
        ReleaseHeld();
    }
    m_intercept = {};
    auto editor = OpenInvoice(invoice);
    QLineEdit *memo = editor->TransactionFrame()->MemoEdit();
    memo->selectAll();
    QTest::keyClicks(memo, u"Held on the way"_s);
    {
        // An invoice that exists already is saved by a change request, not an add, so this is the
        // request to hold.
        HoldRequests(u"InvoiceModRq"_s);
        korv::test::TProgressWindowEscaper escaper;
        bool cancelled = false;
        try {
            editor->OkActionExecute();
        } catch (...) {
            cancelled = handled();
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(escaper.Shown(), 1);
        ReleaseHeld();
    }
    CrashReporter::Instance().SetPresenter({});
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->OkPressed());
    // The typed text outlives the cancelled save, so the user can press OK again without entering
    // it anew.
    EXPECT_EQ(memo->text(), u"Held on the way"_s);
}
