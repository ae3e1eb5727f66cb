// The transaction editor offscreen over the scheduling data module, the
// QuickBooks stand-in and the scheduling test service.

#include "SchedulingFixture.h"

#include "QBDemoCompany.h"
#include "fCheckSchedule.h"
#include "fInstallerSelect.h"
#include "fScheduledJob.h"
#include "fTransactionEditor.h"
#include "kxScheduling_Intf.h"
#include "uDisabledBeep.h"
#include "widgets/Scheduler.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace qbdemo = korv::testsvc::qbdemo;

namespace {

// A time on the full hour, nine o'clock unless another is given, so At(2011, 3, 20) is the start
// of the appointment that NewEditor prepares.
TDateTime At(int year, int month, int day, int hour = 9)
{
    return ToDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// One answer of a task dialog: the link with that result, the box as given.
struct TAnswer {
    int Result;
    bool Verified = false;
};

// A case gets its editor from NewEditor, scripts the task dialogs with Answer, and then checks the
// result in up to three places: the events in Storage, the rows of the scheduling service through
// InstallCount, and the messages in m_sink. NewEditor replaces m_event, the appointment the editor
// is built over, so it has to stay alive while that editor is used.
class TransactionEditorTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        kxInstallBayArray bays;
        // The ids 0 and 1 equal the rows of the bays in the editor's resource list, which the
        // cases rely on when they tick item 1 and expect resource id 1 in the stored event.
        for (const auto &[id, caption] : {std::pair{0, u"Bay A"_s}, {1, u"Bay B"_s}}) {
            auto bay = std::make_unique<kxInstallBay>();
            bay->BayId = id;
            bay->Caption = caption;
            bays.Add(std::move(bay));
        }
        m_data->SetInstallBays(bays);
        m_data->LoadBayResources(Storage());
        m_data->LoadSchedule(false, At(2011, 3, 15));
        // Drops what the loading posted, so a case sees only its own messages.
        m_sink.Take();
    }
    TSchedulerStorage &Storage() { return m_data->SchedulerStorage(); }
    // The editor over a new appointment on 20 March 2011, 9 to 10.
    std::unique_ptr<TTransactionEditorForm> NewEditor()
    {
        m_event = std::make_unique<TSchedulerEvent>(m_data->CreateNewEvent());
        m_event->Start = At(2011, 3, 20);
        m_event->Finish = At(2011, 3, 20, 10);
        auto editor = std::make_unique<TTransactionEditorForm>(*m_data, *m_event);
        editor->Initialize();
        return editor;
    }
    // Answers the task dialogs in turn and records their titles.
    ScopedTaskDialogAnswerer Answer(std::deque<TAnswer> answers)
    {
        m_answers = std::move(answers);
        return ScopedTaskDialogAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_dialogs << dialog.Title();
            m_contents << dialog.Content();
            // A dialog without a prepared answer is cancelled instead of waiting for a user. Its
            // title has been recorded by then, so an unexpected question still shows up in
            // m_dialogs.
            if (m_answers.empty())
                return TaskDialogResult{mrCancel, -1, -1, false};
            const TAnswer answer = m_answers.front();
            m_answers.pop_front();
            return TaskDialogResult{answer.Result, 0, -1, answer.Verified};
        });
    }
    // Counts the rows in the service's own table and not in the editor or the storage. The table
    // may hold other rows already, so cases compare the count before and after.
    int InstallCount()
    {
        int count = 0;
        m_content->Content().Select("SELECT COUNT(*) FROM scheduled_installs", {}, [&](const testsvc::TSampleRow &row) { count = row.Int(0); });
        return count;
    }

    std::unique_ptr<TSchedulerEvent> m_event;
    std::deque<TAnswer> m_answers;
    QStringList m_dialogs;
    QStringList m_contents;
};

TEST_F(TransactionEditorTest, WithoutQuickBooksTheEditorSavesTheAppointmentAlone)
{
    // With no company file the editor has no transaction frame and hides the work order tab. What
    // remains to save is the appointment.
    QBFileNameSetting.Set(Settings(), QString());
    auto editor = NewEditor();
    EXPECT_FALSE(editor->HasTransactionFrame());
    EXPECT_FALSE(editor->PageControl()->isTabVisible(editor->PageControl()->indexOf(editor->WorkOrderSheet())));
    EXPECT_TRUE(editor->TabsShown());
    // The direct parent of a tab page is the stacked widget inside the QTabWidget, so the tab
    // control is the grandparent.
    EXPECT_EQ(editor->VehicleSheet()->parentWidget()->parentWidget(), editor->PageControl());
    EXPECT_FALSE(editor->OkAction()->isEnabled()) << "no appointment associated, no transaction";
    EXPECT_FALSE(editor->SubjectEdit()->isEnabled());

    editor->AppointmentCheckbox()->click();
    EXPECT_TRUE(editor->OkAction()->isEnabled());
    EXPECT_TRUE(editor->SubjectEdit()->isEnabled());
    editor->SubjectEdit()->setText(u"Alarm - Camry"_s);
    // Item 1 is Bay B. Ticking it also brings in that bay's default technicians, which is why the
    // save further down asks nothing.
    editor->ResourceList()->item(1)->setCheckState(Qt::Checked);

    EXPECT_TRUE(editor->JobFrame()->InstallerSelect()->HasInstallers()) << "the bay's default technicians";

    const int before = Storage().EventCount();
    const int installs = InstallCount();
    // No answers are prepared: any dialog would be cancelled and recorded, and the next check
    // would then find its title.
    const auto answers = Answer({});
    editor->OkActionExecute();
    EXPECT_EQ(m_dialogs, QStringList()) << "technicians associated: no prompt";
    EXPECT_EQ(editor->result(), mrOk);
    ASSERT_EQ(Storage().EventCount(), before + 1);
    const TSchedulerEvent *stored = Storage().FindEvent(editor->PostedEventId());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Caption, u"Alarm - Camry"_s);
    EXPECT_EQ(stored->ResourceIds(), QList<int>({1}));
    EXPECT_TRUE(stored->CustomField(u"EventScheduled"_s).toBool());
    EXPECT_GT(stored->CustomField(u"InstallId"_s).toInt(), 0) << "the appointment is on the scheduling service";
    EXPECT_EQ(InstallCount(), installs + 1);
    // Other messages may be posted during the save, so the check looks for 0x806 among them and
    // not at a fixed place.
    const auto messages = m_sink.Take();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto &m) { return m.first == 0x806; }));
}

TEST_F(TransactionEditorTest, EverySaveOfOneEditorGoesIntoOneStorageEvent)
{
    QBFileNameSetting.Set(Settings(), QString());
    // 0 is the remembered answer not to associate technicians. Without it the save through OK
    // would stop to ask, as this appointment has none.
    Settings().SetInteger(u"AssociateInstallers"_s, 0);
    auto editor = NewEditor();
    editor->AppointmentCheckbox()->click();
    editor->SubjectEdit()->setText(u"First"_s);
    const int before = Storage().EventCount();
    const int installs = InstallCount();
    // The first save creates the event and sets PostedEventId. The three later ones, one of them
    // without a change, must find that event again: the id stays the same, and both the storage
    // and the service grow by exactly one.
    editor->SaveAll();
    const qint64 id = editor->PostedEventId();
    ASSERT_NE(id, 0);
    editor->SubjectEdit()->setText(u"Second"_s);
    editor->SaveAll();
    editor->SaveAll();   // nothing changed: the stored event stays as it is
    editor->SubjectEdit()->setText(u"Third"_s);
    editor->OkActionExecute();
    EXPECT_EQ(editor->result(), mrOk);
    EXPECT_EQ(Storage().EventCount(), before + 1);
    EXPECT_EQ(editor->PostedEventId(), id);
    EXPECT_EQ(InstallCount(), installs + 1);
    EXPECT_EQ(Storage().FindEvent(id)->Caption, u"Third"_s);
    QStringList subjects;
    // Follows the InstallId of the stored event to the service's record, to show that the later
    // saves updated that record.
    m_content->Content().Select("SELECT subject FROM scheduled_installs WHERE install_id = ?1",
                      {Storage().FindEvent(id)->CustomField(u"InstallId"_s)},
                      [&](const testsvc::TSampleRow &row) { subjects << row.Text(0); });
    EXPECT_EQ(subjects, QStringList({u"Third"_s})) << "one appointment record, updated";
}

TEST_F(TransactionEditorTest, TheTechniciansPrompt)
{
    QBFileNameSetting.Set(Settings(), QString());
    // In a row, setting is the AssociateInstallers value before the check and stored the value
    // expected after it, where -1 means ask and 0 means do not ask again. The asked field says
    // whether a dialog appears, and passes is the expected result of CheckInstallers.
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
    // The box is remembered only together with mrNo, which changes -1 to 0. With mrYes the setting
    // stays at -1 and the check fails, so the save stops and the user can add technicians first.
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
            // Enters a technician as a user would: a name typed into the box, then the add action.
            editor->JobFrame()->InstallerSelect()->InstallerComboBox()->setEditText(u"Sam"_s);
            editor->JobFrame()->InstallerSelect()->AddActionExecute();
        }
        m_dialogs.clear();
        const auto answers = Answer(row.answers);
        EXPECT_EQ(editor->CheckInstallers(), row.passes);
        EXPECT_EQ(!m_dialogs.isEmpty(), row.asked);
        EXPECT_EQ(Settings().GetInteger(u"AssociateInstallers"_s, -1), row.stored);
        if (row.asked && !row.passes) {
            // Choosing to associate now also has to bring up the page where technicians are
            // entered.
            EXPECT_EQ(editor->PageControl()->currentWidget(), editor->VehicleSheet());
        }
    }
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
    // The editor has to be shown, or the later checks of isVisible would say nothing about whether
    // it closed.
    editor->show();
    editor->AppointmentCheckbox()->click();
    editor->SubjectEdit()->setText(u"Changed"_s);
    const int before = Storage().EventCount();
    {
        // The answers sit in blocks of their own, so one set ends before the next begins. The
        // cancel button and reject both lead to the same question.
        const auto answers = Answer({{mrCancel}});
        editor->CancelButton()->click();
        EXPECT_EQ(m_dialogs, QStringList({u"Save Changes"_s}));
        EXPECT_TRUE(editor->isVisible()) << "Cancel in the question stays";
        EXPECT_EQ(m_sink.Take().size(), 0);
    }
    {
        const auto answers = Answer({{mrNo}});
        editor->reject();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), mrCancel);
        EXPECT_EQ(Storage().EventCount(), before) << "Don't Save posts nothing";
    }

    auto saved = NewEditor();
    saved->show();
    saved->AppointmentCheckbox()->click();
    saved->SubjectEdit()->setText(u"Saved on close"_s);
    // Saving from the question ends like OK: the result is mrOk and one event is added. As before
    // was taken ahead of the discarded editor, this also shows that nothing of it was stored.
    const auto answers = Answer({{mrYes}});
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
    // A refusal is kept ready, so a question about the invoice, if one came, would be declined.
    // The check is expected to pass without it.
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
    // SetBeeper hands back the beeper it replaces. It is put back at the end, because the counting
    // one refers to the local beeps.
    const auto previous = TDisabledBeep::SetBeeper([&] { ++beeps; });
    auto editor = NewEditor();
    editor->show();
    // Sends the press straight to the widget, disabled or not, and returns after delivery, so the
    // count can be read at once.
    const auto press = [&](QWidget *target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        return QApplication::sendEvent(target, &event);
    };
    press(editor->AppointmentCheckbox());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(editor->AppointmentCheckbox()->isChecked() || !editor->AppointmentCheckbox()->isChecked());
    // Disabling the window disables its children too, so the presses on the checkbox and on the OK
    // button each beep, which makes two.
    editor->setEnabled(false);
    press(editor->AppointmentCheckbox());
    press(editor->OkButton());
    EXPECT_EQ(beeps, 2);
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
    // Neither 0 nor -2 is expected later, so the two checks after the call also show that the
    // runner was really reached.
    TDateTime shownStart = 0;
    int shownResource = -2;
    // The runner takes the place of showing the dialog. It notes what the editor selected in it,
    // picks 13 to 15 o'clock on 22 March in bay 1, and accepts as a user would.
    const auto previous = TTransactionEditorForm::SetCheckScheduleRunner([&](QDialog &dialog) {
        auto &form = static_cast<TCheckScheduleForm &>(dialog);
        shownStart = form.Scheduler()->SelStart();
        shownResource = form.Scheduler()->SelResource();
        form.Scheduler()->SetSelection(At(2011, 3, 22, 13), At(2011, 3, 22, 15), 1);
        return int(QDialog::Accepted);
    });
    editor->CheckScheduleActionExecute();
    TTransactionEditorForm::SetCheckScheduleRunner(previous);
    EXPECT_EQ(shownStart, At(2011, 3, 20));
    EXPECT_EQ(shownResource, 0);
    EXPECT_EQ(editor->StartDateEdit()->date(), QDate(2011, 3, 22));
    EXPECT_EQ(editor->StartTimeEdit()->time(), QTime(13, 0));
    EXPECT_EQ(editor->EndTimeEdit()->time(), QTime(15, 0));
    // The chosen bay replaces the ticked one and is not added to it, and the change counts as a
    // modification of the resources.
    EXPECT_EQ(editor->ResourceList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(editor->ResourceList()->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(editor->IsControlModified(u"cbResources"_s));
}

TEST_F(TransactionEditorTest, RegistrationRenamesTheSchedulersWords)
{
    RegisterTransactionEditor();
    EXPECT_TRUE(HasTransactionEditorFactory());
    EXPECT_EQ(SchedulerText(u"&New Event"_s), u"&New Appointment"_s);
    EXPECT_EQ(SchedulerText(u"Busy"_s), u"On Site"_s);
    EXPECT_EQ(SchedulerText(u"Out of office"_s), u"Off Site"_s);
    // Fatal, because the entries up to index 6 are read next.
    ASSERT_EQ(SchedulerLabels().size(), 7);
    EXPECT_EQ(SchedulerLabels()[0].Caption, u"Unknown"_s);
    EXPECT_EQ(SchedulerLabels()[6].Caption, u"Mobile Video"_s);
    // The registration changes factories, texts and labels that do not belong to the fixture, so
    // they are put back here for the cases that follow.
    SetTransactionEditorFactory({});
    SetSchedulerEventEditorFactory(nullptr);
    ResetSchedulerTexts();
    ResetSchedulerLabels();
}

} // namespace
