// Pictures of the scheduler.

#include "SchedulerFixture.h"
#include "ScreenFolder.h"

namespace {

using SchedulerScreens = SchedulerFixture;

// The day view of two bays, the timeline and the printed day.
TEST_F(SchedulerScreens, Views)
{
    const QString folder = ScreenFolder();
    storage.Change(Add(9, 11, {1, 3}, QStringLiteral("Fleet remote starts")), [](TSchedulerEvent &e) { e.LabelColor = 0x7AE1A3; });
    storage.Change(Add(10, 12, {1}, QStringLiteral("Speakers - Civic")), [](TSchedulerEvent &e) {
        e.LabelColor = 0xF0AA7A;
        e.Location = QStringLiteral("Front doors");
    });
    storage.Change(Add(13, 15, {2}, QStringLiteral("Alarm check")), [](TSchedulerEvent &e) {
        e.LabelColor = 0x8496FF;
        e.State = esTentative;
    });
    // The event is filled in as a local copy and handed over by Append, so its fields are set
    // before that call.
    TSchedulerEvent allDay = storage.NewEvent();
    allDay.Caption = QStringLiteral("Shop inventory");
    allDay.AllDayEvent = true;
    allDay.Start = ToDate(Day);
    // Dates count in days here, so adding 1 gives the next midnight: the event runs from the start
    // of Day to its end and covers that one day.
    allDay.Finish = ToDate(Day) + 1;
    allDay.SetResourceIds({2});
    storage.Append(allDay);
    scheduler.SelectDays(Day, Day.addDays(1));
    scheduler.resize(1200, 700);
    scheduler.SetFirstVisibleRow(15);
    SaveGrab(scheduler, folder + QStringLiteral("/day-view.png"));
    scheduler.SetViewType(TSchedulerViewType::Timeline);
    scheduler.SetWorkTimeOnly(true);
    SaveGrab(scheduler, folder + QStringLiteral("/timeline-view.png"));
    // The report link is given the scheduler itself, so the view goes back from the timeline to
    // the day view before the page is rendered.
    scheduler.SetViewType(TSchedulerViewType::Day);
    TSchedulerReportLink link(QStringLiteral("ScheduleLink"), &scheduler);
    link.RenderPage(0, 60).save(folder + QStringLiteral("/printed-day.png"));
}

} // namespace
