// Pictures of the schedule page and the conflict check.

#include "ScheduleSearchFixture.h"
#include "ScreenFolder.h"

#include "fScheduleCustomerSearch.h"
#include "fScheduleSearchBase.h"
#include "fScheduleSearchOptions.h"

namespace {

using ScheduleSearchScreens = ScheduleSearchTest;

// Pictures of the page with the demo week, the timeline, the result grid
// and the conflict check.
TEST_F(ScheduleSearchScreens, PageAndConflictCheck)
{
    const QString folder = ScreenFolder();
    // The options and the captions they decide are loaded before the page is first fetched, so the
    // pictures show the fixture's settings.
    m_data->LoadSchedulingOptions(true);
    m_data->ApplyOptionCaptions();
    Settings().SetInteger(u"ScheduleSearch"_s, 3);
    TSchedulePage &page = Page();
    page.resize(1200, 700);
    // Both ends count as shown days: Anchor to Anchor plus 2 gives three columns, and the conflict
    // check below passes Anchor twice for one.
    page.Scheduler()->SelectDays(Anchor, Anchor.addDays(2));
    page.Scheduler()->SetFirstVisibleRow(16);
    // The wait runs the event loop, so pending layout and painting are done before the grab.
    QTest::qWait(100);
    SaveGrab(page, folder + u"/schedule-page.png"_s);
    page.Scheduler()->SetViewType(TSchedulerViewType::Timeline);
    QTest::qWait(100);
    SaveGrab(page, folder + u"/schedule-timeline.png"_s);
    page.Scheduler()->SetViewType(TSchedulerViewType::Day);
    SearchFor(u"remote"_s);
    QTest::qWait(100);
    SaveGrab(page, folder + u"/schedule-results.png"_s);
    page.AdvancedAction()->trigger();
    QTest::qWait(100);
    SaveGrab(page, folder + u"/schedule-search-options.png"_s);
    ExpectShown<TScheduleSearchOptionsFrame>(&page);
    // The second trigger undoes the first. The options frame can still be found afterwards,
    // because findChild also returns hidden children.
    page.AdvancedAction()->trigger();
    // Each kind of search as its option chooses it.
    auto *options = page.findChild<TScheduleSearchOptionsFrame *>();
    ASSERT_NE(options, nullptr);
    // Emitting the frame's own signal picks a search without aiming a click at a button. search(2,
    // "vin") waits, then writes schedule-search-vin.png, and the ExpectShown after it checks that
    // this kind's frame came up.
    const auto search = [&](int kind, const QString &name) {
        emit options->OptionClicked(kind);
        QTest::qWait(100);
        SaveGrab(page, folder + u"/schedule-search-"_s + name + u".png"_s);
    };
    search(0, u"customer"_s);
    ExpectShown<TScheduleCustomerSearchFrame>(&page);
    search(1, u"work-order"_s);
    ExpectShown<TScheduleWorkOrderSearchFrame>(&page);
    search(2, u"vin"_s);
    ExpectShown<TScheduleVinSearchFrame>(&page);
    search(3, u"text"_s);
    ExpectShown<TScheduleTextSearchFrame>(&page);

    TCheckScheduleForm form;
    form.resize(1000, 620);
    form.DateNavigator()->SetFirstShownMonth(QDate(2011, 3, 1));
    form.LoadMonth(Anchor, false);
    form.Scheduler()->SelectDays(Anchor, Anchor);
    form.Scheduler()->SetFirstVisibleRow(16);
    // An hour and a half, 15:00 to 16:30, on the one day selected above.
    form.Scheduler()->SetSelection(ToDateTime(QDateTime(Anchor, QTime(15, 0))),
                                   ToDateTime(QDateTime(Anchor, QTime(16, 30))), 3);
    form.show();
    QTest::qWait(100);
    SaveGrab(form, folder + u"/conflict-check.png"_s);
}

} // namespace
