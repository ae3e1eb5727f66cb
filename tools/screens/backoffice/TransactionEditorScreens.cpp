// Pictures of the transaction editor.

#include "TransactionEditorFixture.h"
#include "ScreenFolder.h"

#include "ClickCharacter.h"
#include "WidgetTree.h"
#include "fActivityControl.h"
#include "fBayOptions.h"
#include "fDefaultInstallers.h"
#include "fPrintOutOptions.h"
#include "fSchedulerOptions.h"
#include "fSchedulingOptions.h"
#include "fWorkDayOptions.h"
#include "widgets/FlowPanel.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTimeEdit>
#include <QTimer>

namespace {

using TransactionEditorScreens = TransactionEditorTest;

// Pictures of the three tabs over sample appointment 2 and its work order
// 2001, with the tree of the editor's widgets beside each.
TEST_F(TransactionEditorScreens, Tabs)
{
    const QString folder = ScreenFolder();
    const TSchedulerEvent *appointment = nullptr;
    // The loop doesn't stop at a match, so with several events of InstallId 2 the last would be
    // taken. No match leaves the pointer null, and the assertion ends the test before it is used.
    for (int i = 0; i < Storage().EventCount(); ++i)
        if (Storage().Event(i).CustomField(u"InstallId"_s).toInt() == 2)
            appointment = &Storage().Event(i);
    ASSERT_NE(appointment, nullptr);
    // The editor works on a copy, so the stored event isn't the object it is given. The copy
    // belongs to the fixture and outlives the local editor, which is constructed with a reference
    // to it.
    m_event = std::make_unique<TSchedulerEvent>(*appointment);
    TTransactionEditorForm editor(*m_data, *m_event);
    editor.OpenOnAppointmentPage();
    editor.SetTransactionType(u"Work Order"_s);
    editor.FixTransactionType();
    editor.ShowWorkOrderSearch();
    editor.AdaptTabsToType();
    editor.Initialize();
    editor.move(20, 20);
    editor.show();
    // The sheet's object name ends both file names, which pairs each picture with its widget tree.
    // Two sheets of one name would overwrite each other's files.
    for (QWidget *sheet : {editor.SchedulingSheet(), editor.WorkOrderSheet(), editor.VehicleSheet()}) {
        editor.PageControl()->setCurrentWidget(sheet);
        QTest::qWait(300);
        SaveGrab(editor, folder + u"/transaction-editor-"_s + sheet->objectName() + u".png"_s);
        SaveWidgetTree(editor, folder + u"/transaction-editor-"_s + sheet->objectName() + u".txt"_s);
    }
}

// A new invoice for Jill Jones saved in the editor, with the number
// QuickBooks gave it, as the screen shows it.
TEST_F(TransactionEditorScreens, SavedInvoice)
{
    const QString folder = ScreenFolder();
    auto editor = NewEditor(u"Invoice"_s);
    TScheduledTransactionFrame &frame = *editor->TransactionFrame();
    PickCustomer(frame, qbdemo::CustomerJones, u"J"_s);
    AddLines(frame, {qbdemo::ItemX100});
    // Saved before it is shown, so the picture and the tree both have the state after the save.
    editor->SaveAll();
    editor->move(20, 20);
    editor->show();
    editor->PageControl()->setCurrentWidget(editor->WorkOrderSheet());
    QTest::qWait(500);
    // The screen's size goes into the name, so runs on different screens keep separate files: 1920
    // by 1080 gives saved-invoice-1920x1080.png.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString name = u"%1/saved-invoice-%2x%3"_s.arg(folder).arg(screen.width()).arg(screen.height());
    SaveScreenGrab(name + u".png"_s);
    SaveWidgetTree(*editor, name + u".txt"_s);
}

using korv::test::ClickCharacter;

// A new appointment with its times typed: 9 into the start's hour, then
// 10 and 30 into the end's hour and minutes.
TEST_F(TransactionEditorScreens, AppointmentWithTypedTimes)
{
    const QString folder = ScreenFolder();
    auto editor = NewEditor({}, [](TTransactionEditorForm &form) { form.OpenOnAppointmentPage(); });
    editor->move(20, 20);
    editor->show();
    // The time edits can only hold the keyboard focus while their window is the active one.
    QApplication::setActiveWindow(editor.get());
    QTest::qWait(300);
    // A click on character 0 puts the cursor in the hour section, and the key typed next goes
    // there.
    ClickCharacter(editor->StartTimeEdit(), 0);
    QTest::keyClick(editor->StartTimeEdit(), Qt::Key_9);
    ClickCharacter(editor->EndTimeEdit(), 0);
    QTest::keyClicks(editor->EndTimeEdit(), u"10"_s);
    // The colon is looked up after the hour is typed, since the hour's width moves it. In a text
    // starting 10:00 it is at 2, so the click falls on character 4, inside the minutes; with a
    // one-digit hour it would be 3.
    ClickCharacter(editor->EndTimeEdit(), editor->EndTimeEdit()->text().indexOf(u':') + 2);
    QTest::keyClicks(editor->EndTimeEdit(), u"30"_s);
    QTest::qWait(300);
    SaveGrab(editor, folder + u"/appointment-typed-times.png"_s);
}

// Sales & Scheduling Options on each of its six topics, in turn, at the
// size it opened with.
TEST_F(TransactionEditorScreens, SchedulingOptionsTopics)
{
    const QString folder = ScreenFolder();
    TSchedulingOptionsForm form;
    form.show();
    QTest::qWait(300);
    SaveGrab(form, folder + u"/scheduling-options.png"_s);
    // Each flag is set once its page has been seen on any topic, so the check at the end doesn't
    // depend on the order of the topics.
    bool activity = false, bays = false, printing = false, scheduler = false, workDay = false, installers = false;
    const TDefaultInstallersEditor editor = DefaultInstallersEditor();
    SetDefaultInstallersEditor(EditDefaultInstallers);
    // The guard puts the former editor function back however the test is left. It refers to the
    // local declared above it, which is destroyed after it.
    const auto restore = qScopeGuard([&editor] { SetDefaultInstallersEditor(editor); });
    for (int panel = 0; panel < 6; ++panel) {
        // Panels count from 0 and the pictures from 1, so panel 0 gives
        // scheduling-options-topic-1.png.
        emit form.Panel(panel)->Clicked();
        QTest::qWait(300);
        SaveGrab(form, folder + u"/scheduling-options-topic-%1.png"_s.arg(panel + 1));
        activity |= IsShown<TActivityControl>(&form);
        bays |= IsShown<TBayOptions>(&form);
        printing |= IsShown<TPrintOutOptions>(&form);
        scheduler |= IsShown<TSchedulerOptions>(&form);
        workDay |= IsShown<TWorkDayOptions>(&form);
        // A bay's technicians, in the dialog its row's button opens.
        if (auto *bayOptions = form.findChild<TBayOptions *>(); bayOptions && bayOptions->isVisible() && !installers) {
            // The timer has to be started before the click below, because that call doesn't return
            // while the modal dialog is open; the dialog's own event loop fires it. Without a
            // dialog the flag stays false, so the last expectation fails.
            QTimer::singleShot(300, [&] {
                auto *dialog = qobject_cast<TDefaultInstallersForm *>(QApplication::activeModalWidget());
                installers = dialog != nullptr;
                if (!dialog)
                    return;
                QTest::qWait(300);
                SaveGrab(*dialog, folder + u"/scheduling-options-bay-technicians.png"_s);
                ExpectShown<TDefaultInstallersForm>(dialog);
                // Rejecting ends the modal loop, which lets the button's click handler return and
                // the topics go on.
                dialog->reject();
            });
            bayOptions->InstallersColumnPropertiesButtonClick(0);
        }
        // The QuickBooks topic's own topics, in the dialog as it opened.
        for (const char *sub : {"GeneralPanel", "TimeOutsPanel", "AdvancedPanel"}) {
            // Only panel 0 looks for these panels; for the other five the pointer is null and the
            // loop moves on.
            auto *subPanel = panel == 0 ? form.findChild<FlowPanel *>(QString::fromLatin1(sub)) : nullptr;
            if (!subPanel)
                continue;
            emit subPanel->Clicked();
            QTest::qWait(300);
            SaveGrab(form, folder + u"/scheduling-options-topic-1-%1.png"_s.arg(QString::fromLatin1(sub)));
            // One cancel for each page opened: this one leaves the sub-topic, and the one after
            // the loop leaves the topic. The form stays in use after both.
            form.CancelButtonClick();
            QTest::qWait(100);
        }
        form.CancelButtonClick();
        QTest::qWait(100);
    }
    // Five flags cover six panels, as the QuickBooks topic on panel 0 has no flag of its own.
    EXPECT_TRUE(activity && bays && printing && scheduler && workDay) << "every topic's page was shown";
    EXPECT_TRUE(installers) << "a bay's technicians were shown";
}

} // namespace
