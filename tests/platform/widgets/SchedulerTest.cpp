#include "SchedulerFixture.h"

#include "ClickCharacter.h"
#include "widgets/ReadableColor.h"
#include "widgets/TypedDateEdit.h"

#include <QApplication>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST_F(SchedulerFixture, HitTestingFindsCellsBaysAndEventEdges)
{
    const qint64 id = Add(9, 11, {2});
    // The point is the middle of the cell, but the hit reports the cell's start, so the time is
    // exactly 9:30.
    const TSchedulerHit cell = scheduler.HitTest(CellCenter(1, 9, 30));
    EXPECT_EQ(cell.kind, TSchedulerHit::Content);
    EXPECT_EQ(cell.resourceId, 1);
    EXPECT_EQ(cell.date, Day);
    EXPECT_DOUBLE_EQ(cell.time, At(Day, 9, 30));

    const QList<QRect> rects = scheduler.EventRects(id);
    // One rectangle for each bay the event is shown in; this event has one bay.
    ASSERT_EQ(rects.size(), 1);
    const TSchedulerHit inside = scheduler.HitTest(rects[0].center());
    EXPECT_EQ(inside.kind, TSchedulerHit::Event);
    EXPECT_EQ(inside.eventId, id);
    EXPECT_EQ(inside.edge, TSchedulerHit::NoEdge);
    // One pixel inside the top border already counts as the start edge, while the middle of the
    // event counts as no edge. Dragging relies on this to tell moving from resizing.
    EXPECT_EQ(scheduler.HitTest(QPoint(rects[0].center().x(), rects[0].top() + 1)).edge, TSchedulerHit::StartEdge);
    EXPECT_EQ(scheduler.HitTest(QPoint(rects[0].center().x(), rects[0].bottom() - 1)).edge, TSchedulerHit::FinishEdge);
    EXPECT_EQ(scheduler.HitTest(QPoint(5, rects[0].center().y())).kind, TSchedulerHit::TimeRuler);
    // Bays 4 and 5 are on the next page.
    EXPECT_TRUE(scheduler.CellRect(Day, 4, At(Day, 9)).isNull());
}

TEST_F(SchedulerFixture, SharedEventIsDrawnInEachOfItsBaysAndOverlapsSitSideBySide)
{
    const qint64 shared = Add(9, 11, {1, 3});
    const QList<QRect> rects = scheduler.EventRects(shared);
    ASSERT_EQ(rects.size(), 2);
    // The rectangles come in the order of the columns, so the first belongs to bay 1 and the
    // second to bay 3.
    EXPECT_EQ(scheduler.HitTest(rects[0].center()).resourceId, 1);
    EXPECT_EQ(scheduler.HitTest(rects[1].center()).resourceId, 3);

    const qint64 overlap = Add(10, 12, {1});
    // Both events are in bay 1 and share 10:00 to 11:00, so they have to split the column's width
    // there, the earlier one on the left.
    const QRect a = scheduler.EventRects(shared).first(), b = scheduler.EventRects(overlap).first();
    EXPECT_FALSE(a.intersects(b));
    EXPECT_LT(a.right(), b.left() + 1);
    EXPECT_EQ(scheduler.HitTest(b.center()).eventId, overlap);
}

// Every column of the day is one of the shown bays, and its header says which.
QList<int> ColumnBays(const TScheduler &scheduler)
{
    QList<int> bays;
    // One and a half rows down, in the header area above the cells. Hits of another kind are
    // passed over below.
    const int y = scheduler.RowHeight() * 3 / 2;
    // Steps of 4 pixels find any column at least that wide. Repeats are dropped, so the list holds
    // each bay once, from left to right.
    for (int x = 0; x < scheduler.width(); x += 4) {
        const TSchedulerHit hit = scheduler.HitTest(QPoint(x, y));
        if (hit.kind == TSchedulerHit::ResourceHeader && !bays.contains(hit.resourceId))
            bays.append(hit.resourceId);
    }
    return bays;
}

TEST_F(SchedulerFixture, AnEventWithoutABayShowsInEveryBayAndNoColumnGoesUnnamed)
{
    const qint64 loose = Add(9, 10, {});
    // The event without a bay must not add a column of its own: the three bays of the page remain.
    EXPECT_EQ(ColumnBays(scheduler), (QList<int>{1, 2, 3}));
    const QList<QRect> rects = scheduler.EventRects(loose);
    // Three bays are on the page, so the event is drawn three times, once in each.
    ASSERT_EQ(rects.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scheduler.HitTest(rects[i].center()).resourceId, i + 1);
    for (int bay : ColumnBays(scheduler))
        EXPECT_FALSE(storage.FindResource(bay)->Name.isEmpty());

    // Moved in time within its column it keeps no bay; dropped on another bay it takes that one.
    Drag(rects[0].center(), rects[0].center() + QPoint(0, 2 * scheduler.RowHeight()));
    // Two rows of half an hour move it from 9:00 to 10:00. The drop is in the column it was
    // grabbed in, so no bay is assigned.
    EXPECT_TRUE(storage.FindEvent(loose)->ResourceIds().isEmpty());
    EXPECT_DOUBLE_EQ(storage.FindEvent(loose)->Start, At(Day, 10));
    // Read again because the drag moved the event; the old rectangles point at empty cells.
    const QRect moved = scheduler.EventRects(loose).first();
    // The target keeps the height of the grabbed point, so the bay changes and the time does not.
    Drag(moved.center(), QPoint(scheduler.EventRects(loose)[1].center().x(), moved.center().y()));
    EXPECT_EQ(storage.FindEvent(loose)->ResourceIds(), QList<int>{2});

    scheduler.SetShowEventsWithoutResource(false);
    const qint64 hidden = Add(13, 14, {});
    EXPECT_TRUE(scheduler.EventRects(hidden).isEmpty());
    // Hiding events without a bay leaves the columns as they were.
    EXPECT_EQ(ColumnBays(scheduler), (QList<int>{1, 2, 3}));
}

// Does without the fixture, whose setup scrolls by itself and would end the following of the work
// start that is tested here.
TEST(SchedulerScrolling, OpensAtTheWorkStartAndFollowsItUntilTheUserScrolls)
{
    TSchedulerStorage storage;
    TScheduler scheduler;
    scheduler.SetStorage(&storage);
    scheduler.SetSelectedDays({Day});
    scheduler.resize(700, 400);
    scheduler.show();
    // Rows are half hours, so 8:00 is row 8 * 2 = 16.
    EXPECT_EQ(scheduler.FirstVisibleRow(), scheduler.RowOfTime(QTime(8, 0)));
    EXPECT_EQ(scheduler.FirstVisibleRow(), 16);

    TSchedulerViewSettings settings;
    settings.WorkStart = QTime(19, 0);
    scheduler.SetViewSettings(settings);
    // 19:00 is row 38 of 48, but the view can't scroll past its end: with 15 rows visible the
    // first can be at most 48 - 15 = 33.
    EXPECT_EQ(scheduler.FirstVisibleRow(), std::min(38, 48 - scheduler.VisibleRowCount()));
    // Too tall for 19:00 to be the first row, then small again: 19:00 comes back to the top.
    scheduler.resize(700, 1600);
    QCoreApplication::processEvents();
    // All 48 rows fit now, so there is nothing to scroll.
    EXPECT_EQ(scheduler.FirstVisibleRow(), 0);
    scheduler.resize(700, 250);
    QCoreApplication::processEvents();
    // Row 38 can be the top one when no more than 48 - 38 = 10 rows are visible, which the small
    // height ensures. The wish for 19:00 has outlasted the size that could not grant it.
    EXPECT_EQ(scheduler.FirstVisibleRow(), 38);

    // The user's own scrolling stays while the work time does.
    scheduler.SetFirstVisibleRow(4);
    // Setting the same settings again is no change of the work time, so it must not undo the
    // user's scrolling.
    scheduler.SetViewSettings(settings);
    scheduler.resize(700, 320);
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduler.FirstVisibleRow(), 4);

    scheduler.SetWorkTimeOnly(true);
    // With work time only, the rows are counted from the start of work: 19:00 is row 0 and 19:30
    // is row 1.
    EXPECT_EQ(scheduler.FirstVisibleRow(), 0);
    EXPECT_EQ(scheduler.RowOfTime(QTime(19, 30)), 1);
    scheduler.SetWorkTimeOnly(false);
    scheduler.SetViewType(TSchedulerViewType::Timeline);
    // Leaving work time only and changing the view brings back the work start; the scroll to row 4
    // no longer counts.
    EXPECT_EQ(scheduler.FirstVisibleRow(), std::min(38, 48 - scheduler.VisibleRowCount()));
}

TEST_F(SchedulerFixture, MakeEventVisibleScrollsTheTimeAndPagesTheBays)
{
    // Less height shows fewer rows, so that the early and the late event both lie out of view.
    scheduler.resize(900, 400);
    QCoreApplication::processEvents();
    const qint64 early = Add(5, 6, {1});
    const qint64 late = Add(20, 23, {5});
    const qint64 shared = Add(21, 22, {2, 4});
    EXPECT_FALSE(InView(scheduler, early));
    scheduler.MakeEventVisible(early);
    // 5:00 is row 10 and the view began at row 16. It scrolls up until row 10 is the first one and
    // no further.
    EXPECT_TRUE(InView(scheduler, early));
    EXPECT_EQ(scheduler.FirstVisibleRow(), 10) << "scrolled just far enough";

    // Bay 5 is on the next page; the end is brought in without losing the start.
    scheduler.MakeEventVisible(late);
    // Two things have to change for this event: the page of bays and the scrolled time.
    EXPECT_TRUE(scheduler.VisibleResourceIds().contains(5));
    EXPECT_TRUE(InView(scheduler, late));
    // One of its bays is shown already: the page stays.
    const QList<int> page = scheduler.VisibleResourceIds();
    scheduler.MakeEventVisible(shared);
    // The event is in bays 2 and 4. Having one of them on the page is enough, so the bays don't
    // jump under the user.
    EXPECT_EQ(scheduler.VisibleResourceIds(), page);
    EXPECT_TRUE(InView(scheduler, shared));
    // Already in view: nothing moves.
    const int row = scheduler.FirstVisibleRow();
    scheduler.MakeEventVisible(shared);
    // A second call for an event in view must change nothing, or repeated calls would make the
    // view wander.
    EXPECT_EQ(scheduler.FirstVisibleRow(), row);

    // The timeline scrolls across to it.
    scheduler.SetSelectedDays({Day, Day.addDays(1)});
    const qint64 tomorrow = Add(18, 19, {1}, QStringLiteral("Next day"), Day.addDays(1));
    scheduler.SetViewType(TSchedulerViewType::Timeline);
    // Puts bay 1 on the page, so that just the time keeps tomorrow's event out of view.
    scheduler.SetFirstVisibleResourceIndex(0);
    EXPECT_TRUE(scheduler.EventRects(tomorrow).isEmpty());
    scheduler.MakeEventVisible(tomorrow);
    EXPECT_EQ(scheduler.EventRects(tomorrow).size(), 1);

    // Keys that move the selected block keep it in view.
    scheduler.SetViewType(TSchedulerViewType::Day);
    scheduler.SetSelectedDays({Day});
    scheduler.SetFirstVisibleRow(0);
    scheduler.SetSelection(At(Day, 0), At(Day, 0, 30), 1);
    // From row 0, shown + 2 presses of Down reach row shown + 2. It has to be the last visible
    // row, so the first is (shown + 2) - shown + 1 = 3.
    const int shown = scheduler.VisibleRowCount();
    for (int i = 0; i < shown + 2; ++i)
        QTest::keyClick(&scheduler, Qt::Key_Down);
    EXPECT_EQ(scheduler.FirstVisibleRow(), 3);
}

TEST_F(SchedulerFixture, AllDayEventsAboveTheDayOrInsideIt)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Caption = QStringLiteral("Shop closed");
    e.AllDayEvent = true;
    e.Start = ToDate(Day);
    // An all-day event ends at the midnight after its last day, so one day is start + 1; a
    // TDateTime counts in days.
    e.Finish = ToDate(Day) + 1;
    e.SetResourceIds({2});
    const qint64 id = storage.Append(e);

    const QRect firstCell = scheduler.CellRect(Day, 2, At(Day, 8));
    QRect above = scheduler.EventRects(id).first();
    // By default the event sits in a strip above the time cells and takes no space from them.
    EXPECT_LT(above.bottom(), firstCell.top());
    EXPECT_EQ(scheduler.HitTest(above.center()).eventId, id);

    scheduler.SetAllDayEventsInContent(true);
    const QRect inside = scheduler.EventRects(id).first();
    EXPECT_GE(inside.top(), scheduler.CellRect(Day, 2, At(Day, 8)).top() - 8 * 60);
    // Drawn inside the day it covers the hours, so it is more than ten rows high, and a click on
    // the 12:00 cell hits the event instead of the cell.
    EXPECT_GT(inside.height(), 10 * scheduler.RowHeight());
    EXPECT_EQ(scheduler.HitTest(scheduler.CellRect(Day, 2, At(Day, 12)).center()).eventId, id);
}

TEST_F(SchedulerFixture, EventShowsItsLabelColourAndTheReplacedStateTexts)
{
    const qint64 id = Add(9, 12, {1});
    // Changes the stored event in place through the storage, which lets the scheduler show the new
    // values.
    storage.Change(id, [](TSchedulerEvent &e) {
        e.LabelColor = 0x7AE1A3;   // Personal
        e.State = esBusy;
    });
    const QRect r = scheduler.EventRects(id).first();
    const QImage image = scheduler.grab().toImage();
    // A pixel near the lower right corner, away from the caption, shows the plain label colour.
    EXPECT_EQ(image.pixelColor(r.right() - 3, r.bottom() - 3), SchedulerColor(0x7AE1A3));
    // Two pixels from the left border lies the bar that shows the state, here the colour of busy.
    EXPECT_EQ(image.pixelColor(r.left() + 2, r.center().y()), QColor(40, 90, 200));

    SetSchedulerText(QStringLiteral("&Busy"), QStringLiteral("On Site"));
    QStringList states;
    QString checkedLabel;
    // The menu is read inside the hook, while it exists. Reporting it as handled keeps the
    // scheduler from going on with the menu itself.
    scheduler.OnContextPopup = [&](QMenu *menu, bool forEvent, bool &handled) {
        EXPECT_TRUE(forEvent);
        // A star marks the checked entry, so one list comparison covers both the texts and the
        // choice.
        for (QAction *a : menu->findChild<QMenu *>(QStringLiteral("ShowTimeAs"))->actions())
            states << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        for (QAction *a : menu->findChild<QMenu *>(QStringLiteral("Label"))->actions())
            if (a->isChecked())
                checkedLabel = a->text();
        handled = true;
    };
    // The event is sent straight to the widget, as the system would after a right click on the
    // event.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, r.center(), scheduler.mapToGlobal(r.center()));
    QApplication::sendEvent(&scheduler, &menuEvent);
    // The replaced text appears in place of "&Busy", and the check still follows the state and not
    // the words.
    EXPECT_EQ(states, (QStringList{"&Free", "&Tentative", "On Site*", "&Out of Office"}));
    EXPECT_EQ(checkedLabel, QStringLiteral("Personal"));
}

TEST_F(SchedulerFixture, ContentMenuAppliesReplacedTextsAndCreatesOnTheSelection)
{
    SetSchedulerText(QStringLiteral("&New Event"), QStringLiteral("&New Appointment"));
    // Selects the 13:00 cell of bay 2 first; the new event takes its start and its bay from that
    // selection.
    QTest::mouseClick(&scheduler, Qt::LeftButton, Qt::NoModifier, CellCenter(2, 13));
    QStringList texts;
    QMenu *shown = nullptr;
    scheduler.OnContextPopup = [&](QMenu *menu, bool forEvent, bool &handled) {
        EXPECT_FALSE(forEvent);
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        // Kept to be compared with null after the event, as proof that the hook ran.
        shown = menu;
        handled = true;
        // Runs the first command before the menu goes.
        TSchedulerEvent *seen = nullptr;
        scheduler.OnBeforeEditing = [&](TSchedulerEvent &e, bool &allow, bool inPlace) {
            seen = &e;
            EXPECT_FALSE(inPlace);
            // An id of 0 marks an event that is not in the storage yet.
            EXPECT_EQ(e.Id(), 0);
            EXPECT_DOUBLE_EQ(e.Start, At(Day, 13));
            EXPECT_EQ(e.ResourceIds(), QList<int>{2});
            // Refusing here ends the command before an editor opens, so the test doesn't wait on a
            // form.
            allow = false;
        };
        menu->findChild<QAction *>(QStringLiteral("NewEvent"))->trigger();
        EXPECT_NE(seen, nullptr);
    };
    const QPoint p = CellCenter(2, 13);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, scheduler.mapToGlobal(p));
    QApplication::sendEvent(&scheduler, &menuEvent);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(texts.first(), QStringLiteral("&New Appointment"));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Today")));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Go to Date...")));
}

TEST_F(SchedulerFixture, DraggingOverEmptyCellsSelectsABlockOnABay)
{
    QSignalSpy changed(&scheduler, &TScheduler::SelectionChanged);
    Drag(CellCenter(3, 10), CellCenter(3, 11, 30));
    EXPECT_DOUBLE_EQ(scheduler.SelStart(), At(Day, 10));
    // The cell under the release is taken in whole: ending on the 11:30 cell selects up to 12:00.
    EXPECT_DOUBLE_EQ(scheduler.SelFinish(), At(Day, 12));
    EXPECT_EQ(scheduler.SelResource(), 3);
    // The block grows while the mouse moves, so the signal comes more than once; how often is left
    // open.
    EXPECT_GE(changed.count(), 2);
}

TEST_F(SchedulerFixture, DragToAnotherBayAsksAndMovesOnlyTheGrabbedBay)
{
    const qint64 id = Add(9, 10, {1, 2});
    int modified = 0;
    storage.OnEventModified = [&](TSchedulerStorage &, TSchedulerEvent &, bool &) { ++modified; };
    int before = 0;
    scheduler.OnBeforeDragEvent = [&](const TSchedulerEvent &e, bool &) {
        EXPECT_EQ(e.Id(), id);
        ++before;
    };
    bool accept = false;
    QList<int> offered;
    scheduler.OnAfterDragEvent = [&](TSchedulerEvent &target, bool &ok) {
        offered = target.ResourceIds();
        ok = accept;
    };
    // The first rectangle is the one in bay 1, so bay 1 is what the drag takes along.
    const QPoint grab = scheduler.EventRects(id).first().center();
    // The middle of an hour lies half a row below the middle of its first cell. Adding that offset
    // to the target drops the event at the same time, so bay 3 is the sole change.
    const QPoint drop = CellCenter(3, 9) + QPoint(0, grab.y() - CellCenter(1, 9).y());

    Drag(grab, drop);
    EXPECT_EQ(before, 1);
    // The grabbed bay is replaced where it stood in the list and the other is kept: {1, 2} becomes
    // {3, 2}.
    EXPECT_EQ(offered, (QList<int>{3, 2}));
    // The hook said no, so the storage must not even be asked to change. The offered event was a
    // proposal, and the stored one still has its old bays.
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(storage.FindEvent(id)->ResourceIds(), (QList<int>{1, 2}));
    EXPECT_EQ(scheduler.EventRects(id).size(), 2);

    accept = true;
    // The same points work again, as the refused drag left the event where it was.
    Drag(grab, drop);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(storage.FindEvent(id)->ResourceIds(), (QList<int>{3, 2}));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Start, At(Day, 9));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Finish, At(Day, 10));

    // Moving down an hour within its bay; Esc halfway cancels.
    const QPoint again = scheduler.EventRects(id).first().center();
    // Written out instead of calling Drag, because Esc has to come between the last move and the
    // release.
    QTest::mousePress(&scheduler, Qt::LeftButton, Qt::NoModifier, again);
    QTest::mouseMove(&scheduler, again + QPoint(0, 8));
    QTest::mouseMove(&scheduler, again + QPoint(0, 2 * scheduler.RowHeight()));
    QTest::keyClick(&scheduler, Qt::Key_Escape);
    // The release after Esc must not complete the move that was just cancelled.
    QTest::mouseRelease(&scheduler, Qt::LeftButton, Qt::NoModifier, again + QPoint(0, 2 * scheduler.RowHeight()));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Start, At(Day, 9));
    Drag(again, again + QPoint(0, 2 * scheduler.RowHeight()));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Start, At(Day, 10));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Finish, At(Day, 11));
}

// The block of cells that an appointment was made on must not stay painted
// once the appointment is selected and dragged elsewhere.
TEST_F(SchedulerFixture, AnEventDraggedAwayLeavesNoSelectedBlockBehind)
{
    // Takes the place of the editor form and posts the event at once, so a double click on an
    // empty cell makes an appointment without a dialog.
    SetSchedulerEventEditorFactory([](TSchedulerStorage &s, TSchedulerEvent &e, QWidget *) { return s.Post(e); });
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, CellCenter(2, 14));
    // The factory is global; cleared right after its use it can't reach another test.
    SetSchedulerEventEditorFactory(nullptr);
    ASSERT_EQ(storage.EventCount(), 1);
    const qint64 id = storage.Event(0).Id();
    // Grabs the widget afresh at each call, so every comparison sees the current painting.
    const auto pixel = [this](int bay, int hour) { return scheduler.grab().toImage().pixelColor(CellCenter(bay, hour)); };
    scheduler.OnAfterDragEvent = [](TSchedulerEvent &, bool &ok) { ok = true; };
    Drag(scheduler.EventRects(id).first().center(), CellCenter(3, 10));
    EXPECT_EQ(storage.FindEvent(id)->ResourceIds(), QList<int>{3});
    // A finish not after the start means that no cells are selected.
    EXPECT_LE(scheduler.SelFinish(), scheduler.SelStart()) << "no block of cells is selected with the event";
    // Bay 1 at the same hour was never selected and held no event, so its colour is the measure
    // for an empty cell.
    EXPECT_EQ(pixel(2, 14), pixel(1, 14)) << "the cell the event left looks like any empty one";
    // Deleting the event must not bring the old block back either.
    storage.Delete(id);
    EXPECT_EQ(pixel(2, 14), pixel(1, 14));
}

TEST_F(SchedulerFixture, DraggingAnEdgeResizesWithItsHooks)
{
    const qint64 id = Add(9, 10, {1});
    int sizing = 0;
    scheduler.OnBeforeSizingEvent = [&](const TSchedulerEvent &, bool &) { ++sizing; };
    bool accept = true;
    scheduler.OnAfterSizingEvent = [&](TSchedulerEvent &target, bool &ok) {
        EXPECT_DOUBLE_EQ(target.Finish, At(Day, 11, 30));
        ok = accept;
    };
    const QRect r = scheduler.EventRects(id).first();
    // One pixel above the bottom lies on the finish edge, so the drag resizes instead of moving.
    const QPoint edge(r.center().x(), r.bottom() - 1);
    accept = false;
    // Dropping on the 11:00 cell takes that cell in whole, which makes the finish 11:30. The hook
    // sees this value before it refuses.
    Drag(edge, CellCenter(1, 11));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Finish, At(Day, 10));
    accept = true;
    Drag(edge, CellCenter(1, 11));
    // The hook before sizing ran for both tries, the refused one included.
    EXPECT_EQ(sizing, 2);
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Start, At(Day, 9));
    EXPECT_DOUBLE_EQ(storage.FindEvent(id)->Finish, At(Day, 11, 30));
}

TEST_F(SchedulerFixture, DoubleClickEnterAndF2GoThroughTheEditingHook)
{
    const qint64 id = Add(9, 10, {1});
    QList<std::pair<qint64, bool>> calls;
    bool allow = false;
    // Notes who asked and how, then gives the answer set in allow, so one hook serves both the
    // refused and the allowed part.
    scheduler.OnBeforeEditing = [&](TSchedulerEvent &e, bool &ok, bool inPlace) {
        calls.append({e.Id(), inPlace});
        ok = allow;
    };
    int editors = 0;
    // Stands in for the editor form and returns false, as a form closed without saving would.
    scheduler.OnShowEventEditor = [&](TSchedulerEvent &) {
        ++editors;
        return false;
    };
    const QPoint p = scheduler.EventRects(id).first().center();
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, p);
    // The double click before it selected the event, and Return edits the selected event.
    QTest::keyClick(&scheduler, Qt::Key_Return);
    // An empty cell goes through the same hook with a new event, whose id is 0.
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, CellCenter(2, 14));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], std::make_pair(id, false));
    EXPECT_EQ(calls[1], std::make_pair(id, false));
    EXPECT_EQ(calls[2].first, 0);
    // All three were refused by the first hook, so the editor was never reached.
    EXPECT_EQ(editors, 0);

    allow = true;
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(editors, 1);

    // F2: the subject in place; Enter keeps it, Esc drops it.
    QTest::mouseClick(&scheduler, Qt::LeftButton, Qt::NoModifier, p);
    QTest::keyClick(&scheduler, Qt::Key_F2);
    // F2 tells the hook that the edit is in place; double click and Enter reported false.
    EXPECT_EQ(calls.last(), std::make_pair(id, true));
    auto *edit = scheduler.findChild<QLineEdit *>(QStringLiteral("InPlaceEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Stereo install"));
    edit->setText(QStringLiteral("Remote start"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(storage.FindEvent(id)->Caption, QStringLiteral("Remote start"));

    // Pending events run first, so that what the closed edit left behind is settled. The edit is
    // then looked up anew, as F2 opens another one.
    QCoreApplication::processEvents();
    QTest::keyClick(&scheduler, Qt::Key_F2);
    edit = scheduler.findChild<QLineEdit *>(QStringLiteral("InPlaceEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Dropped"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // The text from before Esc is still there: the dropped text never reached the storage.
    EXPECT_EQ(storage.FindEvent(id)->Caption, QStringLiteral("Remote start"));
}

TEST_F(SchedulerFixture, ReadOnlyAllowsSelectingButNoChanges)
{
    const qint64 id = Add(9, 10, {1});
    scheduler.SetReadOnly(true);
    int hooks = 0;
    scheduler.OnBeforeEditing = [&](TSchedulerEvent &, bool &, bool) { ++hooks; };
    scheduler.OnBeforeDragEvent = [&](const TSchedulerEvent &, bool &) { ++hooks; };
    const QPoint p = scheduler.EventRects(id).first().center();
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, p);
    Drag(p, CellCenter(2, 12));
    QTest::keyClick(&scheduler, Qt::Key_Delete);
    // The hooks are not even asked: read-only is decided before them, so a hook can't allow a
    // change after all.
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(storage.FindEvent(id)->ResourceIds(), QList<int>{1});
    // Selecting cells changes no event, so it goes on working: 13:00 up to the end of the 14:00
    // cell is 14:30.
    Drag(CellCenter(2, 13), CellCenter(2, 14));
    EXPECT_EQ(scheduler.SelResource(), 2);
    EXPECT_DOUBLE_EQ(scheduler.SelFinish(), At(Day, 14, 30));
}

TEST_F(SchedulerFixture, MoreAndFewerBaysRunTheHookFirstAndFollowTheEnabling)
{
    QList<std::pair<TSchedulerResourceButton, int>> seen;
    bool handled = false;
    // Notes the number of bays at the time of the call, which shows that the hook runs before the
    // button takes effect.
    scheduler.OnResourceNavigatorButtonClick = [&](TSchedulerResourceButton b, bool &h) {
        seen.append({b, scheduler.ResourcesPerPage()});
        h = handled;
    };
    scheduler.ClickResourceButton(TSchedulerResourceButton::ShowMore);
    EXPECT_EQ(scheduler.ResourcesPerPage(), 4);
    scheduler.ClickResourceButton(TSchedulerResourceButton::ShowFewer);
    scheduler.ClickResourceButton(TSchedulerResourceButton::ShowFewer);
    // From 3 the clicks lead to 4, back to 3 and then to 2.
    EXPECT_EQ(scheduler.ResourcesPerPage(), 2);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], std::make_pair(TSchedulerResourceButton::ShowMore, 3));
    // The third click's hook still saw 3, though the click ended at 2.
    EXPECT_EQ(seen[2], std::make_pair(TSchedulerResourceButton::ShowFewer, 3));

    // A hook that reports the click as handled replaces the button's own action, so the page stays
    // put.
    handled = true;
    scheduler.ClickResourceButton(TSchedulerResourceButton::Next);
    EXPECT_EQ(scheduler.FirstVisibleResourceIndex(), 0);
    handled = false;
    scheduler.ClickResourceButton(TSchedulerResourceButton::Next);
    // Next moves on by one bay and not by a page: {1, 2} becomes {2, 3}.
    EXPECT_EQ(scheduler.VisibleResourceIds(), (QList<int>{2, 3}));

    scheduler.SetResourcesPerPage(1);
    // At one bay there is nothing left to take away, so just the other button works.
    EXPECT_FALSE(scheduler.IsResourceButtonEnabled(TSchedulerResourceButton::ShowFewer));
    EXPECT_TRUE(scheduler.IsResourceButtonEnabled(TSchedulerResourceButton::ShowMore));
    // 0 stands for all bays, so all five show. There is no more to add, but fewer can still be
    // asked for.
    scheduler.SetResourcesPerPage(0);
    EXPECT_EQ(scheduler.VisibleResourceIds().size(), 5);
    EXPECT_FALSE(scheduler.IsResourceButtonEnabled(TSchedulerResourceButton::ShowMore));
    EXPECT_TRUE(scheduler.IsResourceButtonEnabled(TSchedulerResourceButton::ShowFewer));
    // A disabled button runs no hook.
    const auto count = seen.size();
    scheduler.ClickResourceButton(TSchedulerResourceButton::ShowMore);
    EXPECT_EQ(seen.size(), count);
    // The buttons carry the program's words.
    SetSchedulerText(QStringLiteral("Show Fewer Resources"), QStringLiteral("Show Fewer Bays"));
    scheduler.SetResourcesPerPage(2);
    auto *fewer = scheduler.findChild<QToolButton *>(QStringLiteral("ShowFewerResources"));
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(fewer->toolTip(), QStringLiteral("Show Fewer Bays"));
}

TEST_F(SchedulerFixture, PreviousAndNextAppointmentGoToTheNearestEventOutsideTheShownDays)
{
    Add(9, 10, {1}, QStringLiteral("Far before"), Day.addDays(-20));
    Add(9, 10, {1}, QStringLiteral("Before"), Day.addDays(-5));
    Add(9, 10, {1}, QStringLiteral("Today"), Day);
    Add(9, 10, {1}, QStringLiteral("After"), Day.addDays(3));
    scheduler.SelectDays(Day, Day.addDays(1));
    QList<bool> clicks;
    // Notes the direction and leaves the other argument alone, so the scheduler goes on to move by
    // itself.
    scheduler.OnNavigationButtonClick = [&](bool next, bool &) { clicks.append(next); };
    scheduler.ClickNavigationButton(true);
    // The event of the shown day is skipped and the next one is 3 days on. The view keeps its span
    // of two days, starting there.
    EXPECT_EQ(scheduler.SelectedDays(), (QList<QDate>{Day.addDays(3), Day.addDays(4)}));
    scheduler.ClickNavigationButton(false);
    // Back from there, the nearest earlier event is the one on Day.
    EXPECT_EQ(scheduler.SelectedDays().first(), Day);
    scheduler.ClickNavigationButton(false);
    // The search stops at 5 days before; the event 20 days before is farther off and is not taken.
    EXPECT_EQ(scheduler.SelectedDays().first(), Day.addDays(-5));
    EXPECT_EQ(clicks, (QList<bool>{true, false, false}));
    auto *next = scheduler.findChild<QToolButton *>(QStringLiteral("NextAppointmentButton"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    // The same step through the real button: from 5 days before, the next event is the one on Day.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(scheduler.SelectedDays().first(), Day);
}

// The previous appointment button sits over the first bay's column: the text
// of an appointment beside it starts to its right instead of under it, and
// the text under the next appointment button at the right ends before it.
TEST_F(SchedulerFixture, AppointmentTextKeepsClearOfTheNavigationButtons)
{
    // One event lies before and one after the shown day, so both navigation buttons have somewhere
    // to go and are shown.
    Add(9, 10, {1}, QStringLiteral("Before"), Day.addDays(-5));
    Add(9, 10, {1}, QStringLiteral("After"), Day.addDays(5));
    // With a single bay its column reaches from one side to the other, so both buttons lie over
    // the same column.
    scheduler.SetResourcesPerPage(1);
    QCoreApplication::processEvents();
    auto *previous = scheduler.findChild<QToolButton *>(QStringLiteral("PreviousAppointmentButton"));
    ASSERT_NE(previous, nullptr);
    // Two hours from the half hour where the button starts: the first line
    // of text runs across the button.
    int hour = 0, minute = 0;
    // Walks down the day by half hours and stops at the first cell that reaches down to the
    // button's top. Cells without a place in the view give an empty rectangle, whose bottom is -1,
    // and are passed over.
    for (int m = 0; m < 23 * 60; m += 30) {
        if (scheduler.CellRect(Day, 1, At(Day, m / 60, m % 60)).bottom() >= previous->geometry().top()) {
            hour = m / 60;
            minute = m % 60;
            break;
        }
    }
    TSchedulerEvent e = storage.NewEvent();
    // The caption has to be long: a short one would end before the right button and prove nothing
    // there.
    e.Caption = QStringLiteral("Stereo install (Alarm) with a caption long enough to reach the far side of the bay");
    e.Start = At(Day, hour, minute);
    e.Finish = At(Day, hour + 2, minute);
    e.SetResourceIds({1});
    const qint64 id = storage.Append(e);
    QCoreApplication::processEvents();
    const QRect event = scheduler.EventRects(id).first();
    // The widget's own painting, without the buttons drawn over it.
    QImage image(scheduler.size(), QImage::Format_RGB32);
    // The flags leave out DrawChildren, so the buttons are not painted and text beneath them would
    // show.
    scheduler.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Counts the dark pixels, those with a grey value below 128, in the given area.
    const auto inkIn = [&](const QRect &area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    // The event's inside, less its border and state bar: white but for text.
    const QRect inside = event.adjusted(7, 2, -2, -2);
    // Without this check an event that drew no text at all would pass the tests for text under the
    // buttons.
    ASSERT_GT(inkIn(inside), 0) << "the event shows its text";
    for (const char *name : {"PreviousAppointmentButton", "NextAppointmentButton"}) {
        SCOPED_TRACE(name);
        auto *button = scheduler.findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // The part of the button that overlaps the event's inside; it has to be non-empty, or
        // finding no ink there would mean nothing.
        const QRect under = button->geometry() & inside;
        ASSERT_FALSE(under.isEmpty()) << "the button lies over the event";
        EXPECT_EQ(inkIn(under), 0) << "text under the button";
    }
}

TEST_F(SchedulerFixture, WorkDaysOnlyDropsOtherDaysAndWorkTimeOnlyTheOtherRows)
{
    const QDate saturday(2026, 3, 14), sunday(2026, 3, 15), monday(2026, 3, 16);
    scheduler.SelectDays(saturday, monday);
    TSchedulerViewSettings settings;
    // The list starts with Sunday, so the leading false makes Sunday the one day off.
    settings.WorkDays = {false, true, true, true, true, true, true};   // Monday to Saturday
    scheduler.SetViewSettings(settings);
    // The work days by themselves hide nothing; Sunday goes once the option below is on.
    EXPECT_FALSE(scheduler.CellRect(sunday, 1, At(sunday, 9)).isNull());
    scheduler.SetWorkDaysOnly(true);
    EXPECT_TRUE(scheduler.CellRect(sunday, 1, At(sunday, 9)).isNull());
    EXPECT_FALSE(scheduler.CellRect(monday, 1, At(monday, 9)).isNull());

    scheduler.SetWorkTimeOnly(true);
    // With work time only, row 0 is the start of work, so the 8:00 cell is at the top.
    scheduler.SetFirstVisibleRow(0);
    const TSchedulerHit top = scheduler.HitTest(scheduler.CellRect(monday, 1, At(monday, 8)).center());
    EXPECT_DOUBLE_EQ(top.time, At(monday, 8));
    EXPECT_EQ(scheduler.FirstVisibleRow(), 0);
}

TEST_F(SchedulerFixture, TimelineShowsBaysAsRows)
{
    const qint64 id = Add(9, 11, {1, 3});
    scheduler.SetViewType(TSchedulerViewType::Timeline);
    scheduler.SetWorkTimeOnly(true);
    const QList<QRect> rects = scheduler.EventRects(id);
    ASSERT_EQ(rects.size(), 2);
    // In the timeline the bays lie below each other, so the event's second bay is lower and not
    // further right.
    EXPECT_GT(rects[1].top(), rects[0].bottom());
    // Time runs across here, which makes two hours wider than the row is high.
    EXPECT_GT(rects[0].width(), rects[0].height());
    EXPECT_EQ(scheduler.HitTest(rects[1].center()).resourceId, 3);
    // A cell is still found by day, bay and time, and hit testing turns it back into the same bay
    // and time in this view too.
    const TSchedulerHit cell = scheduler.HitTest(scheduler.CellRect(Day, 2, At(Day, 13)).center());
    EXPECT_EQ(cell.resourceId, 2);
    EXPECT_DOUBLE_EQ(cell.time, At(Day, 13));
}

TEST(SchedulerNames, NarrowWeekdaysAreLettersAlsoInTheCLocale)
{
    // Days are numbered from Monday as 1 to Sunday as 7. For German, day 3 is Mittwoch, which also
    // starts with M.
    EXPECT_EQ(SchedulerNarrowDayName(1, QLocale::c()), QStringLiteral("M"));
    EXPECT_EQ(SchedulerNarrowDayName(7, QLocale::c()), QStringLiteral("S"));
    EXPECT_EQ(SchedulerNarrowDayName(1, QLocale(QLocale::German)), QStringLiteral("M"));
    EXPECT_EQ(SchedulerNarrowDayName(3, QLocale(QLocale::German)), QStringLiteral("M"));
}

// The navigator is declared after the scheduler it refers to, so it is destroyed first.
struct NavigatorFixture : SchedulerFixture {
    TSchedulerDateNavigator navigator;
    void SetUp() override
    {
        SchedulerFixture::SetUp();
        navigator.SetScheduler(&scheduler);
        // Twice the hinted width and a little more makes room for two months side by side, which
        // the tests across months need.
        navigator.resize(navigator.sizeHint().width() * 2 + 10, navigator.sizeHint().height());
        navigator.SetFirstShownMonth(QDate(2026, 3, 1));
        navigator.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(NavigatorFixture, DragAndShiftClickSelectRangesAcrossMonths)
{
    ASSERT_GE(navigator.ShownMonthCount(), 2);
    QSignalSpy selected(&navigator, &TSchedulerDateNavigator::SelectionChanged);
    const QPoint from = navigator.DayRect(QDate(2026, 3, 30)).center();
    const QPoint to = navigator.DayRect(QDate(2026, 4, 2)).center();
    QTest::mousePress(&navigator, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&navigator, to);
    QTest::mouseRelease(&navigator, Qt::LeftButton, Qt::NoModifier, to);
    // One signal for the whole drag, carrying the first and the last day of the range.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toDate(), QDate(2026, 3, 30));
    EXPECT_EQ(selected[0][1].toDate(), QDate(2026, 4, 2));
    // 30 and 31 March, 1 and 2 April: four days across the end of the month.
    EXPECT_EQ(scheduler.SelectedDays().size(), 4);
    EXPECT_EQ(scheduler.SelectedDays().last(), QDate(2026, 4, 2));

    QTest::mouseClick(&navigator, Qt::LeftButton, Qt::ShiftModifier, navigator.DayRect(QDate(2026, 4, 5)).center());
    // Shift keeps the day where the drag began and moves the other end, so the range grows from 30
    // March to 5 April.
    EXPECT_EQ(scheduler.SelectedDays().first(), QDate(2026, 3, 30));
    EXPECT_EQ(scheduler.SelectedDays().last(), QDate(2026, 4, 5));
}

TEST_F(NavigatorFixture, DaysWithAppointmentsAreBoldAndTheWeekStartsWhereAsked)
{
    // The event is added after the navigator is shown, so the bold day has to follow the storage.
    Add(9, 10, {1}, QStringLiteral("x"), QDate(2026, 3, 12));
    EXPECT_TRUE(navigator.IsBold(QDate(2026, 3, 12)));
    EXPECT_FALSE(navigator.IsBold(QDate(2026, 3, 13)));

    TSchedulerViewSettings sunday;
    sunday.StartOfWeek = TSchedulerStartOfWeek::Sunday;
    navigator.SetFirstDayOfWeek(sunday.FirstDayOfWeek());
    // 1 March 2026 is a Sunday: the first cell of its month.
    const int left = navigator.DayRect(QDate(2026, 3, 1)).left();
    EXPECT_LT(left, navigator.DayRect(QDate(2026, 3, 2)).left());
    TSchedulerViewSettings monday;
    monday.StartOfWeek = TSchedulerStartOfWeek::Monday;
    navigator.SetFirstDayOfWeek(monday.FirstDayOfWeek());
    // In a week from Monday, the Sunday stands in the last column, to the right of the Monday
    // after it.
    EXPECT_GT(navigator.DayRect(QDate(2026, 3, 1)).left(), navigator.DayRect(QDate(2026, 3, 2)).left());
    // The first column keeps its place whichever day it holds.
    EXPECT_EQ(navigator.DayRect(QDate(2026, 3, 2)).left(), left);
}

// The weekday letters stand on the navigator's field as the days do: in a
// dark look they read (they were drawn black, 1.5 : 1 on Dark Side's field).
TEST_F(NavigatorFixture, WeekdayLettersReadOnADarkField)
{
    // Sets a dark field and light text through the palette, the way a dark look would.
    QPalette dark = navigator.palette();
    dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    navigator.setPalette(dark);
    const QImage shot = navigator.grab().toImage();
    // The row of letters just above the first week of March 2026.
    const int top = navigator.DayRect(QDate(2026, 3, 1)).top();
    const int height = QFontMetrics(navigator.font()).height();
    const int right = navigator.DayRect(QDate(2026, 3, 1)).right();
    // 1 is the lowest contrast there can be, so the search starts there. Letters are thin and
    // smoothed, so the strongest pixel is the one that shows their colour.
    double strongest = 1;
    // The row is read from the Monday column to the Sunday column, the whole width of a week that
    // starts on Monday.
    for (int y = top - height + 2; y < top; ++y)
        for (int x = navigator.DayRect(QDate(2026, 3, 2)).left(); x <= right; ++x)
            strongest = std::max(strongest, ContrastRatio(QColor(shot.pixel(x, y)), QColor(0x2b, 0x2b, 0x2b)));
    // 4.5 : 1 is the contrast that WCAG asks for normal text.
    EXPECT_GE(strongest, 4.5);
}

// Today's frame is a mark: it stands out by 3 : 1 from the day's ground in
// a dark look, chosen or not (the fixed red read 2.56 on Dark Side's field
// and 1.66 on its selection).
TEST_F(NavigatorFixture, TodaysFrameReadsOnTheFieldAndOnTheSelection)
{
    // The frame marks the real current day, so this test can't use the fixed day and shows the
    // current month instead.
    const QDate today = QDate::currentDate();
    navigator.SetFirstShownMonth(QDate(today.year(), today.month(), 1));
    QPalette dark = navigator.palette();
    dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Highlight, QColor(0x6b, 0x8f, 0xbf));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    navigator.setPalette(dark);
    // A neighbour in the same month: the day before, or on the 1st the day after.
    const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
    for (const QDate &chosen : {other, today}) {
        SCOPED_TRACE(chosen == today ? "today chosen" : "another day chosen");
        navigator.SetSelection(chosen, chosen);
        const QImage shot = navigator.grab().toImage();
        const QRect cell = navigator.DayRect(today);
        // Two pixels in from the corner lies the day's ground, inside the frame and clear of the
        // number.
        const QColor ground = shot.pixelColor(cell.left() + 2, cell.top() + 2);
        // Makes sure that the sample is plain ground; otherwise the contrast below would be
        // measured against the wrong colour.
        EXPECT_EQ(ground, chosen == today ? dark.color(QPalette::Highlight) : dark.color(QPalette::Base));
        // Follows the frame's top line and leaves out the corners. The assertion stops at the
        // first weak pixel instead of reporting each one.
        for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
            const QColor frame = shot.pixelColor(x, cell.top());
            ASSERT_GE(ContrastRatio(frame, ground), 3.0)
                << frame.name().toStdString() << " on " << ground.name().toStdString();
        }
    }
}

TEST_F(SchedulerFixture, PrintsOnePagePerDayAndBayPage)
{
    Add(9, 11, {1, 4});
    scheduler.SelectDays(Day, Day.addDays(1));
    TSchedulerReportLink link(QStringLiteral("ScheduleLink"), &scheduler);
    const QImage page = link.RenderPage(0, 40);
    // Five bays at three to a page make two bay pages, and two days double that: 2 * 2 = 4.
    EXPECT_EQ(link.PageCount(), 4);
    EXPECT_EQ(link.Pages()[1].resourceIds, (QList<int>{4, 5}));
    // The bay pages of one day come first, so the second day begins with the third page.
    EXPECT_EQ(link.Pages()[2].day, Day.addDays(1));
    // Something was drawn in the content.
    int coloured = 0;
    // Looks at every third pixel in each direction, which is enough to tell a drawn page from a
    // white one.
    for (int y = 0; y < page.height(); y += 3)
        for (int x = 0; x < page.width(); x += 3)
            coloured += page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(coloured, 100);
    // The screen view is untouched.
    EXPECT_EQ(scheduler.SelectedDays().size(), 2);
    // Printing goes through all days and bays by itself and must leave the page on the screen
    // where it was.
    EXPECT_EQ(scheduler.VisibleResourceIds(), (QList<int>{1, 2, 3}));
}

// ---------------------------------------------------------------------------

struct EditorFixture : SchedulerFixture {
    // Optional, so that it is made in SetUp after the scheduler is ready, and gone again with the
    // fixture.
    std::optional<ScopedTaskDialogAnswerer> answerer;
    QStringList messages;
    // Declared before the editor, which works on this event by reference and so has to be
    // destroyed first.
    std::unique_ptr<TSchedulerEvent> event;
    std::unique_ptr<TSchedulerEventEditor> editor;

    // The editor over a new appointment of an hour from that time, shown
    // and active.
    TSchedulerEventEditor &OpenEditorAt(QTime start)
    {
        // The old editor goes before the event it refers to is replaced. The start has to be
        // before 23:00, as the finish is built from hour + 1.
        editor.reset();
        event = std::make_unique<TSchedulerEvent>(storage.NewEvent());
        event->Start = At(Day, start.hour(), start.minute());
        event->Finish = At(Day, start.hour() + 1, start.minute());
        editor = std::make_unique<TSchedulerEventEditor>(storage, *event);
        editor->LoadValues();
        editor->show();
        // The typing tests need real focus, which a form has once its window is active.
        QApplication::setActiveWindow(editor.get());
        return *editor;
    }

    void SetUp() override
    {
        SchedulerFixture::SetUp();
        // Answers each dialog with OK at once and keeps its text, so a refusal can be tested by
        // what the user would have read.
        answerer.emplace([this](const TaskDialog &asked) -> std::optional<TaskDialogResult> {
            messages << asked.Content();
            return TaskDialogResult{mrOk, -1, -1, false};
        });
    }
};

TEST_F(EditorFixture, LoadsStoresAndPostsANewEvent)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 9);
    e.Finish = At(Day, 10);
    e.SetResourceIds({2});
    e.LabelColor = 0x8496FF;
    TSchedulerEventEditor editor(storage, e);
    editor.LoadValues();
    // Filling the controls sets their values as typing would, but it must not count as a change by
    // the user.
    EXPECT_FALSE(editor.Modified());
    // There is nothing to delete for a new event. The form is not shown, so the button is asked
    // whether it would be visible in it.
    EXPECT_FALSE(editor.DeleteButton()->isVisibleTo(&editor));
    EXPECT_EQ(editor.LabelCombo()->currentText(), QStringLiteral("Important"));
    EXPECT_EQ(editor.ResourceList()->count(), 5);
    // Items are counted from 0, so item 1 is bay 2 and item 3, ticked below, is bay 4.
    EXPECT_EQ(editor.ResourceList()->item(1)->checkState(), Qt::Checked);
    // Hours and minutes, no seconds.
    for (QTimeEdit *time : {editor.StartTimeEdit(), editor.EndTimeEdit()})
        EXPECT_EQ(time->text().count(u':'), 1) << time->text().toStdString();
    editor.SubjectEdit()->setText(QStringLiteral("Alarm"));
    EXPECT_TRUE(editor.Modified());
    editor.ResourceList()->item(3)->setCheckState(Qt::Checked);
    editor.EndTimeEdit()->setTime(QTime(11, 30));
    // The state constant serves as the index, so the entries have to stay in the order of the
    // states.
    editor.ShowTimeAsCombo()->setCurrentIndex(esTentative);
    EXPECT_TRUE(editor.Apply());
    EXPECT_TRUE(editor.Posted());
    // Apply writes back into the event it was given, so the new id can be read from it.
    ASSERT_NE(e.Id(), 0);
    const TSchedulerEvent *stored = storage.FindEvent(e.Id());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Caption, QStringLiteral("Alarm"));
    EXPECT_EQ(stored->ResourceIds(), (QList<int>{2, 4}));
    EXPECT_DOUBLE_EQ(stored->Finish, At(Day, 11, 30));
    EXPECT_EQ(stored->State, esTentative);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditorFixture, RefusesAnEndBeforeTheStartAndKeepsAllDayWhole)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 9);
    e.Finish = At(Day, 10);
    TSchedulerEventEditor editor(storage, e);
    editor.LoadValues();
    editor.EndDateEdit()->setDate(Day.addDays(-1));
    EXPECT_FALSE(editor.Apply());
    EXPECT_EQ(messages.size(), 1);
    // The refused event was not stored, not even in part.
    EXPECT_EQ(storage.EventCount(), 0);

    editor.EndDateEdit()->setDate(Day.addDays(1));
    editor.AllDayCheck()->setChecked(true);
    EXPECT_TRUE(editor.Apply());
    EXPECT_TRUE(e.AllDayEvent);
    EXPECT_DOUBLE_EQ(e.Start, ToDate(Day));
    // The days from Day to Day + 1 are both whole, and the finish is the midnight after the last
    // one: Day + 2.
    EXPECT_DOUBLE_EQ(e.Finish, ToDate(Day) + 2);

    // Opened again it shows the last day, not the midnight after it.
    TSchedulerEvent again = *storage.FindEvent(e.Id());
    // A copy of the stored event, as an editor opened on it later would work on. Unlike the new
    // one it can be deleted.
    TSchedulerEventEditor second(storage, again);
    second.LoadValues();
    EXPECT_EQ(second.EndDateEdit()->date(), Day.addDays(1));
    EXPECT_TRUE(second.DeleteButton()->isVisibleTo(&second));
    second.DeleteEvent();
    EXPECT_EQ(storage.EventCount(), 0);
}

using korv::test::ClickCharacter;

// Digits typed after a click on a part of a time or date replace that part.
TEST_F(EditorFixture, DigitsTypedIntoAClickedPartReplaceIt)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 14);
    e.Finish = At(Day, 15);
    TSchedulerEventEditor editor(storage, e);
    editor.LoadValues();
    editor.show();
    QApplication::setActiveWindow(&editor);
    QTimeEdit *start = editor.StartTimeEdit();
    // Clicking the first character chooses the hour.
    ClickCharacter(start, 0);
    QTest::keyClick(start, Qt::Key_9);
    // The afternoon half is kept, so a 9 typed over 2 PM makes 9 PM, 21:00.
    EXPECT_EQ(start->time(), QTime(21, 0)) << start->text().toStdString();
    ClickCharacter(start, 0);
    // Both digits go into the hour: the second one must not start anew or jump on to the minutes.
    QTest::keyClicks(start, u"10"_s);
    EXPECT_EQ(start->time(), QTime(22, 0)) << start->text().toStdString();
    // The minutes, clicked at their last digit.
    ClickCharacter(start, start->text().indexOf(u':') + 2);
    QTest::keyClicks(start, u"45"_s);
    EXPECT_EQ(start->time(), QTime(22, 45)) << start->text().toStdString();

    QDateEdit *date = editor.StartDateEdit();
    // The day is found by its digits, as the order of the parts depends on the locale. The click
    // on its last digit still chooses the whole day.
    ClickCharacter(date, date->text().indexOf(u"10"_s) + 1);
    QTest::keyClicks(date, u"17"_s);
    EXPECT_EQ(date->date(), Day.addDays(7)) << date->text().toStdString();
}

// A scheduler given its bays and size before it shows keeps its rows, its
// scroll bar and its bay buttons clear of each other: the last row scrolls
// above the bar, and the scroll bar ends where the bar begins.
TEST_F(SchedulerFixture, TheBayButtonsOfASchedulerLaidOutBeforeItShowsCoverNothing)
{
    QWidget page;
    page.resize(900, 700);
    auto *hidden = new TScheduler(&page);
    hidden->SetStorage(&storage);
    hidden->SetResourcesPerPage(3);
    hidden->SetSelectedDays({Day});
    // Storage, bays and size are all set while the widget is hidden; its first showing has to lay
    // it out right without a later resize.
    hidden->setGeometry(0, 0, 900, 700);
    page.show();
    QCoreApplication::processEvents();
    // The bay buttons sit in a common bar, their parent, and its rectangle is what must stay
    // clear.
    QWidget *bar = hidden->findChild<QToolButton *>(QStringLiteral("ShowFewerResources"))->parentWidget();
    auto *scroll = hidden->findChild<QScrollBar *>();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->geometry().bottom(), bar->geometry().top() - 1);
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    // 23:30 is the last half hour of the day; scrolled to the end it must not hide behind the bar.
    const QRect last = hidden->CellRect(Day, 1, At(Day, 23, 30));
    EXPECT_LE(last.bottom(), bar->geometry().top() - 1) << "the last row above the bar";
}

// Reading a typed time, against the time the edit showed.
TEST(ReadTypedTime, ReadsWhatATwelveHourEditWasTyped)
{
    struct Case {
        const char *typed;
        QTime shown;
        std::optional<QTime> read;
    };
    // The shown time gives what was not typed: the half of the day for "930", which is 21:30
    // against 20:00, and the hour for a lone "p", which turns 8:00 into 20:00.
    const QTime am(8, 0), pm(20, 0);
    // In the 12-hour clock 12 is the start of its half: "1205a" is 0:05 and "12p" is noon. A
    // letter rules out hours of 13 and more, and 0. One or two digits are an hour, so "93" is
    // none, and minutes end at 59.
    const Case cases[] = {
        {"930a", pm, QTime(9, 30)},    {"930A", pm, QTime(9, 30)},    {"930 a", pm, QTime(9, 30)},
        {"930am", pm, QTime(9, 30)},   {"930p", am, QTime(21, 30)},   {"9:30 PM", am, QTime(21, 30)},
        {"1015a", pm, QTime(10, 15)},  {"1245p", am, QTime(12, 45)},  {"1205a", pm, QTime(0, 5)},
        {"12a", pm, QTime(0, 0)},      {"12p", am, QTime(12, 0)},     {"1230p", am, QTime(12, 30)},
        {"9p", am, QTime(21, 0)},      {"p", am, QTime(20, 0)},       {"a", pm, QTime(8, 0)},
        // Four digits in a row: the 24-hour clock.
        {"0930", pm, QTime(9, 30)},    {"2130", am, QTime(21, 30)},   {"1045", pm, QTime(10, 45)},
        // With a colon, or fewer digits, the half of the day shown.
        {"10:45", pm, QTime(22, 45)},  {"10:45", am, QTime(10, 45)},  {"9:45", pm, QTime(21, 45)},
        {"7", am, QTime(7, 0)},        {"7", pm, QTime(19, 0)},       {"930", pm, QTime(21, 30)},
        {"7:5", am, QTime(7, 5)},      {"7:", pm, QTime(19, 0)},      {"12", am, QTime(0, 0)},
        // Hours past 12, and 0, can only be the 24-hour clock.
        {"19", am, QTime(19, 0)},      {"14:30", am, QTime(14, 30)},  {"0:15", pm, QTime(0, 15)},
        // No time.
        {"ab", am, std::nullopt},      {"", am, std::nullopt},        {"13p", am, std::nullopt},
        {"0a", am, std::nullopt},      {"7:60", am, std::nullopt},    {"2400", am, std::nullopt},
        {"93", am, std::nullopt},      {"1:2:3", am, std::nullopt},   {"12345", am, std::nullopt},
        {"9x", am, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ReadTypedTime(QString::fromLatin1(c.typed), c.shown), c.read);
    }
}

// Typed over the start's hour, or over all of it after Ctrl+A, a time
// takes what ReadTypedTime reads; the appointment keeps its length. Typed
// into the minutes it is the edit's own. Tab leaves it so.
TEST_F(EditorFixture, ATimeTypedOverTheStartIsReadWholeAndKeepsTheLength)
{
    struct Case {
        const char *typed;
        QTime before;
        bool selectAll;
        QTime after;
    };
    // A time typed over the hour replaces the minutes too: "12a" over 14:45 gives 0:00 and not
    // 0:45. Without a letter the half shown decides, so "7" over 20:00 is 19:00.
    const Case cases[] = {
        {"930a", QTime(14, 0), false, QTime(9, 30)},  {"930a", QTime(8, 43), true, QTime(9, 30)},
        {"930p", QTime(8, 0), false, QTime(21, 30)},  {"1245p", QTime(9, 0), true, QTime(12, 45)},
        {"12a", QTime(14, 45), false, QTime(0, 0)},   {"0930", QTime(21, 0), false, QTime(9, 30)},
        {"2130", QTime(8, 0), true, QTime(21, 30)},   {"10:45", QTime(20, 0), false, QTime(22, 45)},
        {"10:45", QTime(20, 0), true, QTime(22, 45)}, {"9:45", QTime(20, 0), false, QTime(21, 45)},
        {"7", QTime(20, 0), true, QTime(19, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.selectAll ? " over all" : " over the hour"));
        // Each case gets a new form, so nothing typed in one case is left for the next.
        TSchedulerEventEditor &editor = OpenEditorAt(c.before);
        QTimeEdit *start = editor.StartTimeEdit();
        ClickCharacter(start, 0);
        if (c.selectAll)
            QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(start, QString::fromLatin1(c.typed));
        EXPECT_EQ(start->time(), c.after) << start->text().toStdString();
        // The text has to agree with the time; a time could be right while the edit still shows
        // the other half of the day.
        EXPECT_TRUE(start->text().endsWith(c.after.hour() < 12 ? u"AM"_s : u"PM"_s)) << start->text().toStdString();
        // Tab can step through the parts of the time before it leaves the edit, so it is pressed
        // until the focus moves, four times at the most.
        for (int i = 0; i < 4 && QApplication::focusWidget() == start; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), start);
        // Leaving the edit ends the typing and must not read the keys a second time with another
        // result.
        EXPECT_EQ(start->time(), c.after) << start->text().toStdString();
        const QDateTime end(editor.EndDateEdit()->date(), editor.EndTimeEdit()->time());
        // Date and time are taken together, so the hour is also right when an end falls on the
        // next day.
        EXPECT_EQ(QDateTime(editor.StartDateEdit()->date(), start->time()).secsTo(end), 3600);
    }
    // Shift pressed on its own before ":", as a keyboard sends it.
    {
        TSchedulerEvent e = storage.NewEvent();
        e.Start = At(Day, 20, 0);
        e.Finish = At(Day, 21, 0);
        TSchedulerEventEditor editor(storage, e);
        editor.LoadValues();
        editor.show();
        QApplication::setActiveWindow(&editor);
        QTimeEdit *start = editor.StartTimeEdit();
        ClickCharacter(start, 0);
        QTest::keyClicks(start, u"10"_s);
        // A key that types nothing must not end the typing, or "10" and "45" would be read apart.
        QTest::keyPress(start, Qt::Key_Shift);
        QTest::keyClick(start, Qt::Key_Colon, Qt::ShiftModifier);
        QTest::keyRelease(start, Qt::Key_Shift);
        QTest::keyClicks(start, u"45"_s);
        EXPECT_EQ(start->time(), QTime(22, 45)) << start->text().toStdString();
    }
    // Into the minutes: the edit's own typing, the hour and half kept.
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 20, 10);
    e.Finish = At(Day, 21, 10);
    TSchedulerEventEditor editor(storage, e);
    editor.LoadValues();
    editor.show();
    QApplication::setActiveWindow(&editor);
    QTimeEdit *start = editor.StartTimeEdit();
    // Character 3 is a minute digit whether the hour is shown with one digit or two.
    ClickCharacter(start, 3);
    QTest::keyClicks(start, u"45"_s);
    // Were this typing read as a whole time, 45 would be no valid hour; here it goes into the
    // minutes and 8 PM stays.
    EXPECT_EQ(start->time(), QTime(20, 45)) << start->text().toStdString();
}

// Keys typed over the start that name no time are refused when the typing
// ends (Tab, Enter, a letter for the half of the day, a click away): the
// time shown before stays, the user is told, and the appointment keeps its
// length. Refused by a key, the start keeps the focus to be typed again.
TEST_F(EditorFixture, ATypedStartThatNamesNoTimeIsRefused)
{
    struct Case {
        const char *typed;   // a last "p" ends the typing itself
        QTime before;
        std::optional<Qt::Key> end;   // none: ended by the letter, or by a click away
    };
    // 25 and 99 are no hours, and "1260" has 60 minutes. The half shown doesn't matter: 1260 is
    // refused in the morning and in the evening.
    const Case cases[] = {
        {"25", QTime(14, 0), Qt::Key_Tab},      {"1260", QTime(8, 0), Qt::Key_Tab},
        {"1260", QTime(20, 0), Qt::Key_Return}, {"99", QTime(9, 15), Qt::Key_Backtab},
        {"25p", QTime(9, 0), std::nullopt},     {"1260", QTime(8, 0), std::nullopt},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        // Neither a key nor the closing letter ends the typing in this case, so the focus has to
        // leave the edit.
        const bool clickAway = !c.end && !typed.endsWith(u'p');
        SCOPED_TRACE(typed.toStdString() + (clickAway ? " then a click away" : " ended by a key"));
        messages.clear();
        TSchedulerEventEditor &editor = OpenEditorAt(c.before);
        QTimeEdit *start = editor.StartTimeEdit();
        ClickCharacter(start, 0);
        QTest::keyClicks(start, typed);
        if (c.end)
            QTest::keyClick(start, *c.end);
        else if (clickAway)
            editor.SubjectEdit()->setFocus(Qt::MouseFocusReason);
        // The message may come after the key has been dealt with, so the event loop runs until it
        // is there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }));
        // Exactly one: the typing can end in more ways than one, such as a key and the loss of
        // focus after it, and must be refused once.
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.first().startsWith(u'"' + typed + u"\" is not a time."_s)) << messages.first().toStdString();
        EXPECT_EQ(start->time(), c.before) << start->text().toStdString();
        // After a click away the focus stays where the user put it and is not pulled back.
        EXPECT_EQ(QApplication::focusWidget() == start, !clickAway);
        const QDateTime end(editor.EndDateEdit()->date(), editor.EndTimeEdit()->time());
        EXPECT_EQ(QDateTime(editor.StartDateEdit()->date(), start->time()).secsTo(end), 3600);
        // A time typed next is taken as ever.
        ClickCharacter(start, 0);
        QTest::keyClicks(start, u"1015a"_s);
        // The refusal has left no typed digits behind that would mix with the new ones.
        EXPECT_EQ(start->time(), QTime(10, 15)) << start->text().toStdString();
    }
}

// The end keeps its distance from a start that moves; an end put before the
// start is refused with a sentence.
TEST_F(EditorFixture, TheEndMovesWithTheStartAndMayNotComeBeforeIt)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 9);
    // An hour and a half, a length that shows in both the hours and the minutes when the end is
    // moved along.
    e.Finish = At(Day, 10, 30);
    TSchedulerEventEditor editor(storage, e);
    editor.LoadValues();
    editor.StartDateEdit()->setDate(Day.addDays(7));
    EXPECT_EQ(editor.EndDateEdit()->date(), Day.addDays(7));
    EXPECT_EQ(editor.EndTimeEdit()->time(), QTime(10, 30));
    editor.StartTimeEdit()->setTime(QTime(11, 0));
    EXPECT_EQ(editor.EndTimeEdit()->time(), QTime(12, 30));
    editor.StartTimeEdit()->setTime(QTime(23, 0));
    // From 23:00 an hour and a half runs past midnight, so the end's date moves on by a day and
    // its time becomes 0:30.
    EXPECT_EQ(editor.EndDateEdit()->date(), Day.addDays(8));
    EXPECT_EQ(editor.EndTimeEdit()->time(), QTime(0, 30));

    // The link goes one way: the end follows the start, but an end moved by hand doesn't push the
    // start.
    editor.EndDateEdit()->setDate(Day.addDays(6));
    EXPECT_EQ(editor.StartDateEdit()->date(), Day.addDays(7)) << "the start stays where it was put";
    EXPECT_FALSE(editor.Apply());
    EXPECT_EQ(messages, QStringList{u"The end date you entered occurs before the start date."_s});
    EXPECT_EQ(storage.EventCount(), 0);
}

// A label without a buddy would show its mnemonic's '&' as it stands.
TEST_F(EditorFixture, EveryLabelWithAMnemonicTakesTheUserToItsControl)
{
    TSchedulerEvent e = storage.NewEvent();
    TSchedulerEventEditor editor(storage, e);
    int mnemonics = 0;
    for (const QLabel *label : editor.findChildren<QLabel *>()) {
        // A doubled "&&" is a plain ampersand on screen, so it is taken out before looking for a
        // mnemonic.
        if (!QString(label->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            continue;
        ++mnemonics;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // A lower bound, so that the test can't pass by finding no labels to check.
    EXPECT_GE(mnemonics, 6);
}

// A descendant's hooks run in the editor's order.
struct HookedEditor : TSchedulerEventEditor {
    using TSchedulerEventEditor::TSchedulerEventEditor;
    QStringList calls;
    bool refusePost = false;
    void LoadEventValuesIntoControls() override
    {
        calls << "load";
        TSchedulerEventEditor::LoadEventValuesIntoControls();
    }
    void StoreEventValuesFromControls() override
    {
        calls << "store";
        TSchedulerEventEditor::StoreEventValuesFromControls();
    }
    bool PostEvent() override
    {
        calls << "post";
        // When refusing, the base is not called, so nothing reaches the storage.
        return !refusePost && TSchedulerEventEditor::PostEvent();
    }
    void ClearModifiedFlags() override
    {
        calls << "clear";
        TSchedulerEventEditor::ClearModifiedFlags();
    }
};

TEST_F(EditorFixture, DescendantHooksRunInOrderAndARefusedPostKeepsTheFormOpen)
{
    TSchedulerEvent e = storage.NewEvent();
    e.Start = At(Day, 9);
    e.Finish = At(Day, 10);
    HookedEditor editor(storage, e);
    editor.LoadValues();
    editor.refusePost = true;
    editor.SubjectEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(editor.Apply());
    // The changed flag is cleared after a successful post alone, so the user's input still counts
    // as unsaved.
    EXPECT_TRUE(editor.Modified());
    editor.refusePost = false;
    EXPECT_TRUE(editor.Apply());
    // Loading gives load and clear. The refused Apply gives store and post and stops there; the
    // second one stores afresh, posts and then clears.
    EXPECT_EQ(editor.calls, (QStringList{"load", "clear", "store", "post", "store", "post", "clear"}));
}

TEST_F(SchedulerFixture, DoubleClickOpensThePlainEditorThroughTheFactory)
{
    const qint64 id = Add(9, 10, {1});
    int made = 0;
    // Receives the scheduler's own storage and the event to edit; returning what Post answers
    // tells the scheduler whether the edit was kept.
    SetSchedulerEventEditorFactory([&](TSchedulerStorage &s, TSchedulerEvent &e, QWidget *) {
        ++made;
        EXPECT_EQ(&s, &storage);
        e.Caption = QStringLiteral("Edited");
        return s.Post(e);
    });
    QTest::mouseDClick(&scheduler, Qt::LeftButton, Qt::NoModifier, scheduler.EventRects(id).first().center());
    // The factory holds references to locals of this test, so it has to be cleared before they go.
    SetSchedulerEventEditorFactory(nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(storage.FindEvent(id)->Caption, QStringLiteral("Edited"));
}

} // namespace
