// The bay scheduler page and the conflict check against the scheduling test
// service and the QuickBooks stand-in, offscreen.

#include "SchedulePageFixture.h"
#include "InkContrast.h"
#include "LookController.h"
#include "SchedulerTestSupport.h"
#include "WidgetTestSupport.h"
#include "fCheckSchedule.h"
#include "fSchedule.h"
#include "fScheduleMonths.h"
#include "kxScheduleCacher.h"
#include "widgets/Scheduler.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A Tuesday. The tests count from it: one day on is Wednesday the 16th, two days on is Thursday
// the 17th, and 35 days back is 8 February, in another month.
const QDate Anchor(2011, 3, 15);

class ScheduleTest : public SchedulePageTest {
protected:
    // Walks the storage and returns the first event whose InstallId field matches, or null, so
    // callers assert before using it. The pointer leads into the storage itself. A test that
    // changes events keeps the Id and looks the event up again.
    const TSchedulerEvent *EventOfInstall(int installId)
    {
        const TSchedulerStorage &storage = m_data->SchedulerStorage();
        for (int i = 0; i < storage.EventCount(); ++i)
            if (storage.Event(i).CustomField(u"InstallId"_s).toInt() == installId)
                return &storage.Event(i);
        return nullptr;
    }
};

TEST_F(ScheduleTest, TheDayOpensAtTheShopsWorkStartAndEveryColumnIsANamedBay)
{
    m_data->LoadSchedulingOptions(false);
    // The loaded options are copied first, so that only the start of work differs from what the
    // shop has.
    kxSchedulingOptions3 options;
    options.Assign(m_data->GetOptions());
    // Times of day are fractions of a day: 9.5 / 24 is 9:30.
    options.WorkDayStart = 9.5 / 24;
    m_data->SetSchedulingOptions(options);

    TScheduler &scheduler = *Page().Scheduler();
    scheduler.SelectDays(Anchor, Anchor);
    EXPECT_EQ(scheduler.FirstVisibleRow(), scheduler.RowOfTime(QTime(9, 30)));
    // Rows are half an hour each and count from midnight, so 9:30 is row 9.5 * 2 = 19.
    EXPECT_EQ(scheduler.FirstVisibleRow(), 19);
    const QRect top = scheduler.CellRect(Anchor, 1, ToDateTime(QDateTime(Anchor, QTime(9, 30))));
    // One row height above the middle of the 9:30 cell lies the all-day area already, so no
    // earlier row is left between the two.
    EXPECT_EQ(scheduler.HitTest(top.center() - QPoint(0, scheduler.RowHeight())).kind, TSchedulerHit::AllDayArea);

    // The drop-off of the demo week has no bay: it shows in each bay, and
    // the day has no column but the three bays.
    const TSchedulerEvent *dropOff = EventOfInstall(39006);
    ASSERT_NE(dropOff, nullptr);
    ASSERT_TRUE(dropOff->ResourceIds().isEmpty());
    // An event without a resource gets one rectangle for each of the three bays.
    EXPECT_EQ(scheduler.EventRects(dropOff->Id()).size(), 3);
    QList<int> columns;
    // Sweeps the header line in steps of 4 pixels, at one and a half row heights down. Each bay is
    // noted the first time it is hit, so the list also holds the order from left to right.
    for (int x = 0; x < scheduler.width(); x += 4) {
        const TSchedulerHit hit = scheduler.HitTest(QPoint(x, scheduler.RowHeight() * 3 / 2));
        if (hit.kind == TSchedulerHit::ResourceHeader && !columns.contains(hit.resourceId))
            columns.append(hit.resourceId);
    }
    EXPECT_EQ(columns, (QList<int>{1, 2, 3}));
    for (int bay : columns)
        EXPECT_FALSE(m_data->SchedulerStorage().FindResource(bay)->Name.isEmpty());
}

TEST_F(ScheduleTest, ANewAppointmentIsShownOnItsDayInView)
{
    TScheduler &scheduler = *Page().Scheduler();
    // The page is kept low and scrolled to midnight. The evening start, row 38, is then far down,
    // and the InView check at the end depends on the scheduler scrolling to it.
    Page().resize(1000, 420);
    QCoreApplication::processEvents();
    scheduler.SelectDays(Anchor, Anchor);
    scheduler.SetFirstVisibleRow(0);
    // The dialog is called up from a selection on another day, at another time, so the checks
    // below can only hold if the view follows what was typed.
    scheduler.SetSelection(ToDateTime(QDateTime(Anchor, QTime(9, 0))), ToDateTime(QDateTime(Anchor, QTime(9, 30))), 2);
    const QDate day = Anchor.addDays(2);
    // Set up before the dialog opens, because CreateEventViaDialog returns only once the dialog is
    // closed.
    OnModalDialog([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(u"teSubject"_s)->setText(u"Evening stereo install"_s);
        // The end date goes first: the start date then never lies after the end date while the
        // fields are filled in.
        dialog->findChild<QDateEdit *>(u"deEnd"_s)->setDate(day);
        dialog->findChild<QDateEdit *>(u"deStart"_s)->setDate(day);
        dialog->findChild<QTimeEdit *>(u"teStart"_s)->setTime(QTime(19, 0));
        dialog->findChild<QTimeEdit *>(u"teEnd"_s)->setTime(QTime(20, 30));
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    scheduler.CreateEventViaDialog(false);

    EXPECT_EQ(scheduler.SelectedDays(), QList<QDate>{day});
    ASSERT_EQ(scheduler.SelectedEventIds().size(), 1);
    const TSchedulerEvent *event = m_data->SchedulerStorage().FindEvent(scheduler.SelectedEventIds().first());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Caption, u"Evening stereo install"_s);
    EXPECT_TRUE(InView(scheduler, event->Id()));
}

TEST_F(ScheduleTest, BaysPerPageFollowLimitBaysAndTheNavigatorStoresTheCount)
{
    // Without LimitBays the count is 0, which stands for no limit: all three bays are visible.
    EXPECT_EQ(Page().Scheduler()->ResourcesPerPage(), 0);
    EXPECT_EQ(Page().Scheduler()->VisibleResourceIds(), (QList<int>{1, 2, 3}));
    Settings().SetBoolean(u"LimitBays"_s, true);
    Page().ApplySettings();
    EXPECT_EQ(Page().Scheduler()->ResourcesPerPage(), 3);

    Page().Scheduler()->ClickResourceButton(TSchedulerResourceButton::ShowFewer);
    // The fallback is 0, so a 2 here can only come from a stored value. The click must both write
    // the setting and change the page.
    EXPECT_EQ(Settings().GetInteger(u"BaysPerPage"_s, 0), 2);
    EXPECT_EQ(Page().Scheduler()->ResourcesPerPage(), 2);
    Page().Scheduler()->ClickResourceButton(TSchedulerResourceButton::ShowMore);
    EXPECT_EQ(Settings().GetInteger(u"BaysPerPage"_s, 0), 3);

    // The bays' words on the navigator.
    auto *fewer = Page().Scheduler()->findChild<QToolButton *>(u"ShowFewerResources"_s);
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(fewer->toolTip(), u"Show Fewer Bays"_s);
}

TEST_F(ScheduleTest, SettingsShapeTheDayView)
{
    // The setting and the scheduler's property are opposites: all-day events not above means
    // all-day events in the content.
    Settings().SetBoolean(u"AllDayEventsAbove"_s, false);
    Settings().SetBoolean(u"WorkDaysOnly"_s, true);
    Settings().SetBoolean(u"SchedulerNavigationButtons"_s, false);
    Page().ApplySettings();
    TScheduler &scheduler = *Page().Scheduler();
    EXPECT_TRUE(scheduler.AllDayEventsInContent());
    EXPECT_TRUE(scheduler.WorkTimeOnly());
    EXPECT_TRUE(scheduler.WorkDaysOnly());
    EXPECT_FALSE(scheduler.NavigationButtonsVisible());
    // The sample shop: Monday first, 8:00 to 18:00, Monday to Saturday.
    EXPECT_EQ(scheduler.ViewSettings().FirstDayOfWeek(), 1);
    EXPECT_EQ(scheduler.ViewSettings().WorkStart, QTime(8, 0));
    EXPECT_EQ(scheduler.ViewSettings().WorkFinish, QTime(18, 0));
    // WorkDays counts from Sunday, so index 0 is the free Sunday and index 6 the working Saturday,
    // although the week is shown from Monday.
    EXPECT_FALSE(scheduler.ViewSettings().WorkDays[0]);
    EXPECT_TRUE(scheduler.ViewSettings().WorkDays[6]);
    EXPECT_EQ(m_data->SchedulerStorage().Resource(2).Name, u"Audio Bay"_s);
    EXPECT_EQ(m_data->SchedulerStorage().Resource(2).WorkFinish, QTime(18, 0));
}

TEST_F(ScheduleTest, ShownDaysLoadTheirMonthAndAMoveOfTheInvoicedSampleAsksAndKeepsTheTechnicians)
{
    TScheduler &scheduler = *Page().Scheduler();
    // 8 February 2011. Selecting the day is all the test does to get that month's events into the
    // storage.
    const QDate day = Anchor.addDays(-35);
    scheduler.SelectDays(day, day);
    const TSchedulerEvent *event = EventOfInstall(1);
    ASSERT_NE(event, nullptr);
    // The Id is kept because the event is looked up afresh after each drag.
    const qint64 id = event->Id();
    // Row 16 is 8:00, which brings the working hours into view for the mouse.
    scheduler.SetFirstVisibleRow(16);
    const QList<QRect> rects = scheduler.EventRects(id);
    ASSERT_EQ(rects.size(), 1);

    // Refused: nothing changes.
    m_prompts.Answers = {saNo};
    const QPoint from = rects.first().center();
    // The drop point keeps the grab point's distance from the middle of the start cell. Grabbed 20
    // pixels below that middle in bay 1, the event is dropped 20 pixels below it in bay 2, so the
    // bay changes and the time does not.
    const QPoint to = scheduler.CellRect(day, 2, m_data->SchedulerStorage().FindEvent(id)->Start).center()
                      + QPoint(0, from.y() - scheduler.CellRect(day, 1, event->Start).center().y());
    // Both drags use the same two points. That works for the second one because the refused first
    // drag leaves the event where it was.
    auto drag = [&] {
        QTest::mousePress(&scheduler, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&scheduler, from + QPoint(0, 8));
        QTest::mouseMove(&scheduler, to);
        QTest::mouseRelease(&scheduler, Qt::LeftButton, Qt::NoModifier, to);
    };
    drag();
    EXPECT_TRUE(m_prompts.Asked.contains(u"reschedule"_s));
    EXPECT_EQ(m_data->SchedulerStorage().FindEvent(id)->ResourceIds(), QList<int>{1});

    // Cleared so that the first question found below belongs to the second drag.
    m_prompts.Asked.clear();
    m_prompts.Answers = {saYes, saYes, saYes, saYes};
    drag();
    EXPECT_EQ(m_prompts.Asked.first(), u"reschedule"_s);
    EXPECT_EQ(m_data->SchedulerStorage().FindEvent(id)->ResourceIds(), QList<int>{2});
    kxScheduledInstall5 *install = m_data->GetInstallById(1, true);
    ASSERT_NE(install, nullptr);
    // The move must reach the install record as well as the event, and must leave its list of
    // installers as it was.
    EXPECT_EQ(install->Bays, u"2"_s);
    ASSERT_EQ(install->GetInstallers()->Count(), 1);
    EXPECT_EQ(install->GetInstallers()->GetItems(0)->Name, u"Tom Tech"_s);
}

TEST_F(ScheduleTest, DoubleClickOpensThePlainEditorUntilTheTransactionEditorIsThere)
{
    TScheduler &scheduler = *Page().Scheduler();
    scheduler.SelectDays(Anchor, Anchor);
    scheduler.SetFirstVisibleRow(16);
    const TSchedulerEvent *event = EventOfInstall(2);
    ASSERT_NE(event, nullptr);
    QString shown;
    OnModalDialog([&](QWidget *dialog) {
        // The name is noted before the dialog is rejected; the double click below does not return
        // while the dialog is open.
        shown = dialog->objectName();
        static_cast<QDialog *>(dialog)->reject();
    });
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, scheduler.EventRects(event->Id()).first().center());
    EXPECT_EQ(shown, u"EventEditor"_s);
}

// The search bar's captions and the side panel's link pictures stand out
// from what they are drawn on in every look, also one chosen after they
// were made.
TEST_F(ScheduleTest, TheSearchBarAndTheAppointmentLinksReadInEverySkin)
{
    TSchedulePage &page = Page();
    TScheduleMonthsFrame months(nullptr);
    months.resize(220, 400);
    months.show();
    TLookController &look = TLookController::Instance();
    // The look is shared by the whole program, so it is put back at the end. An empty name means
    // no skin was set, and then the standard kind is restored instead.
    const QString before = look.SkinName();
    // A button's caption beside its picture, against every shade of the bar under it.
    const auto caption = [](QWidget *area, QToolButton *button) {
        // The text starts after a margin of 3, the picture and a gap of 2: with a picture 16 wide,
        // at x = 21. The area is grabbed rather than the button, so the bar's own background is in
        // the image.
        const QRect text = button->rect().adjusted(3 + button->iconSize().width() + 2, 3, -3, -3);
        return WeakestInk(area->grab(QRect(button->mapTo(area, text.topLeft()), text.size())).toImage());
    };
    // "Search" is enabled once there is something to search for; a disabled
    // caption is meant to recede.
    if (auto *term = page.SearchPanel()->findChild<QLineEdit *>())
        term->setText(u"1FT"_s);
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        // The page and the frame were made under an earlier look, so both are told of the new one,
        // and pending events run before anything is grabbed.
        page.UpdateAppearance();
        months.UpdateAppearance();
        QCoreApplication::processEvents();
        for (QToolButton *button : {page.SearchButton(), page.AdvancedButton()}) {
            if (button->isEnabled()) {
                const DrawnInk drawn = caption(page.SearchPanel(), button);
                EXPECT_GE(drawn.ratio(), 4.5) << button->objectName().toStdString() << ": " << drawn.ink.name().toStdString()
                                              << " on " << drawn.ground.name().toStdString();
            }
        }
        // The loop above passes over disabled buttons; this makes sure at least the advanced
        // button was measured.
        EXPECT_TRUE(page.AdvancedButton()->isEnabled());
        // The link's picture sits at its top left corner.
        QWidget *link = months.NewLabel();
        // Grabbed through the parent, so the picture is measured against the ground it is really
        // drawn on.
        const QImage picture = link->parentWidget()->grab(QRect(link->pos(), QSize(16, 16))).toImage();
        EXPECT_GE(InkContrast(picture), 3.0);
    }
    // Reached even when a contrast check fails, since the checks above are EXPECTs, which do not
    // leave the test.
    if (before.isEmpty())
        look.SetKind(TLookAndFeelKind::lfStandard);
    else
        look.SetSkinName(before);
}

TEST_F(ScheduleTest, TheConflictCheckAsksForOneMonthAndCancelChangesNothing)
{
    m_data->LoadSchedulingOptions(true);
    m_data->LoadBayResources(m_data->SchedulerStorage());
    // The form has a storage of its own. This count must stay the same through loading, Cancel and
    // OK.
    const int sharedEvents = m_data->SchedulerStorage().EventCount();
    TCheckScheduleForm form;
    TkxCachedScheduleList &months = m_data->GetScheduleCacher()->Schedules();
    // Created on this month; March alone comes with it, not its neighbours.
    const int before = months.GetCount();
    form.DateNavigator()->SetFirstShownMonth(QDate(2011, 3, 1));
    form.LoadMonth(Anchor, true);
    // One more month in the cache, and the one at the old count is the new one: March.
    ASSERT_EQ(months.GetCount(), before + 1);
    EXPECT_EQ(months.GetItem(before)->Month(), 3);
    EXPECT_EQ(form.SchedulerStorage().ResourceCount(), 3);
    // The March installs of the sample shop (2, 3, 5 and the shared one).
    EXPECT_GE(form.Events().size(), 3);
    EXPECT_EQ(m_data->SchedulerStorage().EventCount(), sharedEvents);
    EXPECT_TRUE(form.Scheduler()->ReadOnly());

    form.Scheduler()->SelectDays(Anchor.addDays(1), Anchor.addDays(1));
    form.Scheduler()->SetSelection(ToDateTime(QDateTime(Anchor.addDays(1), QTime(13, 0))),
                                   ToDateTime(QDateTime(Anchor.addDays(1), QTime(14, 30))), 3);
    // Queued before exec() and run by the dialog's own event loop, since exec() blocks until a
    // button ends it.
    QTimer::singleShot(0, form.CancelButton(), &QPushButton::click);
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(m_data->SchedulerStorage().EventCount(), sharedEvents);

    QTimer::singleShot(0, form.OkButton(), &QPushButton::click);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // The same form is run a second time, so the selection made before Cancel must still be there
    // after OK.
    EXPECT_EQ(form.Scheduler()->SelResource(), 3);
    EXPECT_DOUBLE_EQ(form.Scheduler()->SelStart(), ToDateTime(QDateTime(Anchor.addDays(1), QTime(13, 0))));
    EXPECT_DOUBLE_EQ(form.Scheduler()->SelFinish(), ToDateTime(QDateTime(Anchor.addDays(1), QTime(14, 30))));
}

} // namespace
