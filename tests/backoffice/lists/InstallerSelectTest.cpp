// The technicians frame against the demo company's employees and the
// scheduling test service's bay defaults, offscreen.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "fBayOptions.h"
#include "fDefaultInstallers.h"
#include "fInstallerSelect.h"
#include "kxScheduling_Intf.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTableView>
#include <QHeaderView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

using InstallerSelectTest = SchedulingDataTest;

// Adding is gated by the action's enabled state, which follows the text in the combo box: a name
// already in the grid disables it whatever its case, while a name that matches no employee may
// still be added. Saving then shows which rows kept an employee's id and which got a made-up one.
TEST_F(InstallerSelectTest, EmployeesAreAddedOnceAndTypedNamesGetMadeUpIds)
{
    TInstallerSelectFrame frame;
    frame.FillInstallerComboBox();
    QStringList listed;
    for (int i = 0; i < frame.InstallerComboBox()->count(); ++i)
        listed << frame.InstallerComboBox()->itemText(i);
    EXPECT_EQ(listed, (QStringList{u"Ana Installer"_s, u"Tom Tech"_s, u"Will Fitter"_s}));
    // A filled combo box only offers names; the grid is still empty, so there is nothing to save
    // or to remove yet.
    EXPECT_FALSE(frame.HasInstallers());
    EXPECT_FALSE(frame.RemoveAction()->isEnabled());

    // Index 1 is Tom Tech in the list checked above, the employee whose id and phone number are
    // expected after saving.
    frame.InstallerComboBox()->setCurrentIndex(1);
    EXPECT_TRUE(frame.AddAction()->isEnabled());
    frame.AddActionExecute();
    EXPECT_FALSE(frame.AddAction()->isEnabled());   // the same employee twice
    frame.InstallerComboBox()->setEditText(u"tom tech"_s);
    EXPECT_FALSE(frame.AddAction()->isEnabled());   // nor typed
    frame.InstallerComboBox()->setEditText(u"Al Walk-In"_s);
    ASSERT_TRUE(frame.AddAction()->isEnabled());
    frame.AddActionExecute();
    // The walk-in was added second but is expected first; the item indexes used on the saved array
    // below depend on this order.
    EXPECT_EQ(frame.Names(), (QStringList{u"Al Walk-In"_s, u"Tom Tech"_s}));
    EXPECT_TRUE(frame.RemoveAction()->isEnabled());

    kxEmployeeArray saved;
    frame.SaveToArray(saved);
    ASSERT_EQ(saved.Count(), 2);
    // No employee is called Al Walk-In, so the row is saved under -1 instead of an employee id.
    EXPECT_EQ(saved.GetItems(0)->EmployeeId, u"-1"_s);
    EXPECT_EQ(saved.GetItems(0)->Name, u"Al Walk-In"_s);
    EXPECT_EQ(saved.GetItems(1)->EmployeeId, QString::fromLatin1(demo::EmployeeTech));
    EXPECT_EQ(saved.GetItems(1)->PhoneNumber, u"503-555-0110"_s);

    // Removing asks first; No keeps the row.
    int answer = mrNo;
    QStringList asked;
    // The lambda captures answer by reference, so changing that variable between the two removals
    // changes the reply without a new answerer. Each question's text is gathered so that the
    // number of prompts can be checked as well.
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        asked << dialog.Content();
        TaskDialogResult result;
        result.modalResult = answer;
        return std::optional<TaskDialogResult>(result);
    });
    // No row is picked here, so this relies on adding having left one selected.
    frame.RemoveActionExecute();
    EXPECT_EQ(frame.RowCount(), 2);
    answer = mrYes;
    frame.RemoveActionExecute();
    EXPECT_EQ(frame.RowCount(), 1);
    EXPECT_EQ(asked, (QStringList{u"Remove the selected employee?"_s, u"Remove the selected employee?"_s}));
}

// The technicians' columns reach the grid's right edge.
TEST_F(InstallerSelectTest, TheGridFillsItsWidth)
{
    TInstallerSelectFrame frame;
    frame.resize(700, 300);
    frame.show();
    frame.FillInstallerComboBox();
    frame.InstallerComboBox()->setCurrentIndex(1);
    frame.AddActionExecute();
    // Showing and resizing leave layout work in the event queue; the section widths are only
    // meaningful once it has been handled.
    QCoreApplication::processEvents();
    QTableView *view = frame.InstallerGrid()->View();
    int columns = 0;
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        columns += view->horizontalHeader()->isSectionHidden(c) ? 0 : view->horizontalHeader()->sectionSize(c);
    // The match is exact to the pixel: a gap at the right edge fails, and so do columns that run
    // past it. The viewport is measured rather than the view, as its width leaves out frame and
    // scroll bar.
    EXPECT_EQ(columns, view->viewport()->width());
}

// The defaults of all the bays passed in are merged into one list without repeats, and each load
// replaces what the frame held before.
TEST_F(InstallerSelectTest, DefaultsSharedByTwoBaysAreListedOnce)
{
    TInstallerSelectFrame frame;
    frame.AddDefaultsForBays({1, 3});
    EXPECT_EQ(frame.Names(), (QStringList{u"Tom Tech"_s, u"Will Fitter"_s}));
    // Tom and Will are gone after this call; had the names been added to the list, three would be
    // expected.
    frame.AddDefaultsForBays({2});
    EXPECT_EQ(frame.Names(), QStringList{u"Ana Installer"_s});

    kxBayInstallersArray *defaults = m_data->GetBayInstallers();
    ASSERT_NE(defaults, nullptr);
    // Loading bay 3's record directly gives both names, so bay 1 added nothing new to the merged
    // list above. Ana's absence shows that this way of loading replaces the list too.
    for (int i = 0; i < defaults->Count(); ++i)
        if (defaults->GetItems(i)->Bay == 3)
            frame.LoadFromBayInstallers(*defaults->GetItems(i));
    EXPECT_EQ(frame.Names(), (QStringList{u"Tom Tech"_s, u"Will Fitter"_s}));
}

// Drives the modal technicians form from a queued callback, first accepting it for row 0 and then
// cancelling it for row 1, and compares the text of the bay rows with what the form held.
TEST_F(InstallerSelectTest, TheBayOptionsEditADaysDefaultsWithTheCompanysEmployees)
{
    // The editor is set through a free function and outlives the bay frame, which is why the test
    // clears it at its end.
    SetDefaultInstallersEditor(EditDefaultInstallers);
    // The options must be loaded before the bay frame is built, since its three rows are expected
    // straight after construction.
    m_data->LoadSchedulingOptions(true);
    TBayOptions bays;
    ASSERT_EQ(bays.BayGrid()->rowCount(), 3);
    QStringList offered, header, loaded;
    bool accept = true;
    // Runs while the form is open and works on whichever modal window is active. It must return
    // void because ASSERT_NE leaves by a plain return. The header and offered lists grow with each
    // run, so they are compared after the first run only; loaded is overwritten.
    auto answer = [&] {
        auto *form = qobject_cast<TDefaultInstallersForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        header << form->windowTitle() << form->HeaderTitle()->text() << form->HeaderCaption()->text();
        TInstallerSelectFrame &frame = *form->InstallerSelect();
        loaded = frame.Names();
        frame.FillInstallerComboBox();
        for (int i = 0; i < frame.InstallerComboBox()->count(); ++i)
            offered << frame.InstallerComboBox()->itemText(i);
        frame.InstallerComboBox()->setCurrentIndex(frame.InstallerComboBox()->findText(u"Will Fitter"_s));
        frame.AddActionExecute();
        // The click closes the form, which lets the blocked button handler in the test body
        // return.
        form->Buttons()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    };
    // Queued before the call that opens the form, because that call does not return until the form
    // closes; the timer fires inside the form's own event loop.
    QTimer::singleShot(0, answer);
    bays.InstallersColumnPropertiesButtonClick(0);
    EXPECT_EQ(offered, (QStringList{u"Ana Installer"_s, u"Tom Tech"_s, u"Will Fitter"_s}));
    EXPECT_EQ(header, (QStringList{u"Assign Default Technicians"_s, u"Default Install bay Technicians"_s,
                                   u"Use the controls below to build a list of technicians that will be added by "
                                   "default to new appointments made for this install bay."_s}));
    // The row's technicians came in and the chosen one joined them.
    EXPECT_EQ(loaded.join(u", "_s), bays.InstallersEdit(0)->text().remove(u", Will Fitter"_s));
    // The comparison above would also hold if nothing had been added, as remove then finds nothing
    // to cut. This check proves that the new name arrived.
    EXPECT_TRUE(bays.InstallersEdit(0)->text().contains(u"Will Fitter"_s));

    // Cancelled: the row keeps what it had.
    accept = false;
    // The callback adds Will Fitter before it cancels, so an equal text afterwards means the edit
    // was dropped, not that none was made.
    const QString before = bays.InstallersEdit(1)->text();
    QTimer::singleShot(0, answer);
    bays.InstallersColumnPropertiesButtonClick(1);
    EXPECT_EQ(bays.InstallersEdit(1)->text(), before);
    SetDefaultInstallersEditor({});
}

} // namespace
