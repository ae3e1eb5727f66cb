/*
 * Shows a storage's events as day columns or as a horizontal timeline, and turns mouse, keyboard
 * and menu input into changes posted back to that storage. Setters and storage signals go through
 * Invalidate, which drops the cached Layout; CurrentLayout rebuilds it in time units, and
 * MakeGeometry turns it into pixels for the current scroll position. The painter, HitTest,
 * EventRects and CellRect share those two structures, so what is drawn and what is clicked agree.
 * A press records its hit and sets m_mode, moves build a preview copy of the event, and the
 * release posts it unless a handler refuses.
 */
#include "Scheduler.h"

#include "SchedulerEventEditor.h"
#include "TypedDateEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

// Width of the hour labels left of the day grid. MakeGeometry starts the columns after it and
// resizeEvent puts the previous-event button just past it.
constexpr int RulerWidth = 56;
constexpr int TimelineHeaderWidth = 110;
// Pixels at either end of an event that count as its edge in HitTest, where a drag resizes instead
// of moving.
constexpr int EdgeGrip = 4;
// Pixel pitch of the all-day strip. Painting, HitTest, EventRects and the print height all divide
// the strip by it, so they must keep using the same value.
constexpr int AllDayRowHeight = 20;
// Smallest slot width in pixels. Days that do not fit at this width are reached by scrolling
// rather than by squeezing the slots further.
constexpr int MinTimelineSlot = 26;

// Minutes from the day's midnight to t, not limited to the day: 23:00 on the day before gives -60
// and 01:00 on the day after gives 1500. Painting relies on this to find the part of a block that
// falls in a column.
double MinutesFrom(TDateTime t, const QDate &day)
{
    return (t - ToDate(day)) * 1440.0;
}

// The reverse of MinutesFrom. Minute 540 adds 0.375 of a day, which is 09:00.
TDateTime At(const QDate &day, double minutes)
{
    return ToDate(day) + minutes / 1440.0;
}

// Rounded to the minute so that sums of fractions of a day compare.
TDateTime RoundMinute(TDateTime t)
{
    return std::round(t * 1440.0) / 1440.0;
}

// Length counts as well as the flag: an event from 08:00 to 08:00 the next day is treated as
// whole-day although it does not start at midnight. The small tolerance keeps a day that was
// summed from fractions from falling just short of 1.0.
bool IsWholeDay(const TSchedulerEvent &event)
{
    return event.AllDayEvent || event.Finish - event.Start >= 1.0 - 1e-9;
}

// The factory lives in a function-local static, so it is built on first use and can be set while
// other static objects are still being constructed. It starts empty, which ShowEditor takes as no
// factory.
TSchedulerEventEditorFactory &EditorFactory()
{
    static TSchedulerEventEditorFactory factory;
    return factory;
}

// States without a case of their own, unknown numbers included, get the blue of the default
// branch.
QColor StateColor(int state)
{
    switch (state) {
    case esFree: return QColor(255, 255, 255);
    case esTentative: return QColor(160, 190, 240);
    case esOutOfOffice: return QColor(128, 0, 128);
    default: return QColor(40, 90, 200);
    }
}

} // namespace

// Makes the file-local state colours available to other code, so that it shows the same colours as
// the event bars.
QColor SchedulerStateColor(int state)
{
    return StateColor(state);
}

// The lowest byte is red, then green, then blue: 0x0000FF gives pure red and 0xFF0000 pure blue.
// Bits above the third byte are ignored and the result is opaque.
QColor SchedulerColor(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Replaces the one factory shared by the schedulers of the process. An empty function brings back
// the built-in dialog in ShowEditor.
void SetSchedulerEventEditorFactory(TSchedulerEventEditorFactory factory)
{
    EditorFactory() = std::move(factory);
}

// Returns a copy, so replacing the factory while a caller runs its copy does not disturb that
// call.
TSchedulerEventEditorFactory SchedulerEventEditorFactory()
{
    return EditorFactory();
}

// ---------------------------------------------------------------------------
// Layout: which events fall in which column and lane, in time units only, so
// that scrolling and resizing never lay out again.

struct TScheduler::Layout {
    // One event's share of one column. In the day view start and finish are clipped to the
    // column's day; in the timeline they are the event's own times. HitTest compares them with the
    // stored event to tell a real end from a cut at midnight.
    struct Item {
        qint64 id = 0;
        TDateTime start = 0, finish = 0;
        // The lane this item takes, from 0, and the number of lanes its group of overlapping
        // events is divided into. AssignLanes fills both; lanes stays at least 1 because widths
        // are divided by it.
        int lane = 0, lanes = 1;
    };
    // In the day view a column is one day of one resource, in the timeline it is one resource
    // across the shown days. A resourceId of -1 means that there are no resources to divide by.
    struct Column {
        QDate date;   // day view; invalid in the timeline
        int resourceId = -1;
        std::vector<Item> items;
        std::vector<qint64> allDay;   // the header area above the day
    };
    QList<QDate> days;
    // Day view order is by day first: the column of day d and resource c is at d * columnsPerDay +
    // c. With 3 resources, the second day's first resource is at index 3.
    std::vector<Column> columns;
    int columnsPerDay = 1;
    // The longest allDay list among the columns, which sets the height of the strip for the whole
    // view. It stays 0 in the timeline.
    int allDayRows = 0;
};

namespace {

// Puts overlapping events side by side. Events are taken by start, each goes into the first lane
// that is free again, and a group ends when an event starts after everything before it has
// finished. For 9:00-11:00, 9:30-10:00, 10:00-10:30 and 11:00-12:00 the lanes are 0, 1, 1 and 0;
// the first three get lanes = 2, and the last starts a new group with lanes = 1.
void AssignLanes(std::vector<TScheduler::Layout::Item> &items)
{
    // The lane search below depends on ascending starts. Longer events come first among equal
    // starts and so take the lanes further left; the id settles full ties, so that the order does
    // not change from one layout to the next.
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.finish != b.finish)
            return a.finish > b.finish;
        return a.id < b.id;
    });
    std::size_t clusterBegin = 0;
    TDateTime clusterEnd = 0;
    std::vector<TDateTime> laneEnds;
    // Writes the final lane count into the finished group. It can only be done once the group
    // ends, because a later member may still add a lane that narrows the earlier ones.
    auto close = [&](std::size_t end) {
        for (std::size_t i = clusterBegin; i < end; ++i)
            items[i].lanes = int(laneEnds.size());
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto &item = items[i];
        // An event without length still occupies its lane for an instant. Two such events at the
        // same time therefore count as overlapping and get lanes of their own instead of being
        // drawn on top of each other.
        const TDateTime itemEnd = std::max(item.finish, item.start + 1e-6);
        // The first item of a group never closes it, which also makes the initial clusterEnd
        // harmless. The tolerance lets events that touch, one ending at 11:00 and the next
        // starting at 11:00, fall into separate groups.
        if (i > clusterBegin && item.start >= clusterEnd - 1e-9) {
            close(i);
            clusterBegin = i;
            laneEnds.clear();
        }
        int lane = -1;
        for (std::size_t l = 0; l < laneEnds.size(); ++l) {
            if (laneEnds[l] <= item.start + 1e-9) {
                lane = int(l);
                break;
            }
        }
        if (lane < 0) {
            lane = int(laneEnds.size());
            laneEnds.push_back(0);
        }
        laneEnds[std::size_t(lane)] = itemEnd;
        item.lane = lane;
        // The group lasts until its latest end, not until the end of the newest event: a short
        // event after a long one must not shorten it.
        clusterEnd = i == clusterBegin ? itemEnd : std::max(clusterEnd, itemEnd);
    }
    // The loop closes a group only when the next one begins, so the last group is closed here. For
    // an empty list nothing is written.
    close(items.size());
}

} // namespace

// Where things are drawn for one area of a paint device.
struct TScheduler::Geometry {
    // The part of the device that is painted, without scroll bar and resource bar. QRect's right
    // and bottom are the last pixels inside it, hence the + 1 where widths are computed.
    QRect area;
    int rowHeight = 22;
    // The scroll position: a half-hour row in the day view, a slot counted across the shown days
    // in the timeline.
    int firstRow = 0;
    int rowCount = 48;
    double firstMinute = 0;   // of the first row of the view
    // Day view.
    int headerTop = 0, dateHeaderHeight = 0, resourceHeaderHeight = 0, allDayTop = 0, allDayHeight = 0;
    int gridTop = 0, gridLeft = 0;
    double columnWidth = 0;
    // Timeline.
    double slotWidth = 0;
    int slotsPerDay = 0;
    // One entry more than there are columns, so that rowTops[c + 1] can be read for the last
    // column too. Filled for the timeline only.
    std::vector<int> rowTops;   // per column, plus the bottom

    // Vertical position of a minute of the day, at 30 minutes a row. With gridTop 100, firstMinute
    // 480, firstRow 2 and rowHeight 22, minute 600 lies at 100 + (4 - 2) * 22 = 144. Nothing is
    // clamped: times scrolled out give values above gridTop, so callers clip or compare for
    // themselves.
    double MinuteY(double minute) const
    {
        return gridTop + ((minute - firstMinute) / 30.0 - firstRow) * rowHeight;
    }
};

// ---------------------------------------------------------------------------

TScheduler::TScheduler(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves have to arrive without a pressed button too, or the resize cursor over an event's edge
    // could not be shown.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to fill the entire
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The height is taken from the font once, here. Six pixels of air are added and small fonts
    // still get rows of 20.
    m_rowHeight = std::max(20, fontMetrics().height() + 6);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // The in-place editor is a child widget at a fixed position. It is closed before the rows
    // move, since it would otherwise stay behind over a different event.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] {
        if (m_inPlace)
            CommitInPlace();
        update();
    });
    // This signal reports scrolling done by the user, not setValue calls. From then on
    // UpdateScrollBar must not pull the view back to the row that was asked for earlier.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this] { m_wantedRow.reset(); });

    m_resourceBar = new QWidget(this);
    // Its own ground: nothing of the rows shows between its buttons.
    m_resourceBar->setAutoFillBackground(true);
    auto *barLayout = new QHBoxLayout(m_resourceBar);
    barLayout->setContentsMargins(2, 1, 2, 1);
    barLayout->setSpacing(1);
    barLayout->addStretch();
    // UpdateButtons pairs these buttons with its own list by index, so both must name them in the
    // same order.
    const struct {
        TSchedulerResourceButton button;
        const char *text;
        const char *glyph;
    } buttons[] = {
        {TSchedulerResourceButton::First, "First Resource", "|<"},
        {TSchedulerResourceButton::PreviousPage, "Previous Page", "<<"},
        {TSchedulerResourceButton::Previous, "Previous Resource", "<"},
        {TSchedulerResourceButton::Next, "Next Resource", ">"},
        {TSchedulerResourceButton::NextPage, "Next Page", ">>"},
        {TSchedulerResourceButton::Last, "Last Resource", ">|"},
        {TSchedulerResourceButton::ShowMore, "Show More Resources", "+"},
        {TSchedulerResourceButton::ShowFewer, "Show Fewer Resources", "\u2212"},   // a minus, as wide as "+"
    };
    for (const auto &b : buttons) {
        auto *button = new QToolButton(m_resourceBar);
        button->setText(QString::fromUtf8(b.glyph));
        // The untranslated text stays with the button, because UpdateButtons looks up the
        // translation again whenever it sets the tooltips.
        button->setProperty("schedulerText", QString::fromLatin1(b.text));
        // The English text without its spaces, such as FirstResource, so the name does not depend
        // on the language shown.
        button->setObjectName(QString::fromLatin1(b.text).remove(QLatin1Char(' ')));
        button->setAutoRaise(true);
        const auto which = b.button;
        connect(button, &QToolButton::clicked, this, [this, which] { ClickResourceButton(which); });
        barLayout->addWidget(button);
        m_resourceButtons.push_back(button);
    }

    m_prevEventButton = new QToolButton(this);
    m_prevEventButton->setObjectName(QStringLiteral("PreviousAppointmentButton"));
    m_prevEventButton->setText(QStringLiteral("<"));
    connect(m_prevEventButton, &QToolButton::clicked, this, [this] { ClickNavigationButton(false); });
    m_nextEventButton = new QToolButton(this);
    m_nextEventButton->setObjectName(QStringLiteral("NextAppointmentButton"));
    m_nextEventButton->setText(QStringLiteral(">"));
    connect(m_nextEventButton, &QToolButton::clicked, this, [this] { ClickNavigationButton(true); });

    // The view starts on today, so there is a day to lay out from the beginning; SetSelectedDays
    // later refuses an empty list.
    m_days = {QDate::currentDate()};
    // These calls come last because they reach the widgets made above: UpdateButtons hides the
    // resource bar while there are no resources and then runs resizeEvent, which places the two
    // navigation buttons.
    UpdateScrollBar();
    UpdateButtons();
    ScrollToWorkStart();
}

TScheduler::~TScheduler()
{
    // An in-place edit still open would lose its focus once this part of the
    // scheduler is gone and report its end to what is left of it.
    if (m_inPlace) {
        // Filter and connections go before the delete, so nothing the edit sends while it is
        // destroyed can reach CommitInPlace.
        m_inPlace->removeEventFilter(this);
        m_inPlace->disconnect(this);
        delete m_inPlace;
    }
}

// Looks up the text for the current language through SchedulerText. The key has to be Latin-1,
// since it is converted as such.
QString TScheduler::Text(const char *text)
{
    return SchedulerText(QString::fromLatin1(text));
}

// Drops the old storage's connections before it takes the new one, so a storage that is no longer
// shown cannot invalidate the view. Null is accepted and leaves a scheduler without events or
// resources.
void TScheduler::SetStorage(TSchedulerStorage *storage)
{
    for (auto &c : m_conn)
        disconnect(c);
    m_storage = storage;
    if (storage) {
        m_conn[0] = connect(storage, &TSchedulerStorage::Changed, this, [this] {
            // Forget selected events that are gone.
            m_selectedEvents.erase(std::remove_if(m_selectedEvents.begin(), m_selectedEvents.end(),
                                                  [this](qint64 id) { return !m_storage->FindEvent(id); }),
                                   m_selectedEvents.end());
            Invalidate();
        });
        // Resources may have been removed, so the first visible index is put through its setter
        // again, which clamps it to the new count.
        m_conn[1] = connect(storage, &TSchedulerStorage::ResourcesChanged, this, [this] {
            SetFirstVisibleResourceIndex(m_firstResource);
            Invalidate();
        });
        m_conn[2] = connect(storage, &TSchedulerStorage::Refreshed, this, [this] { Invalidate(); });
    }
    // The ids belonged to the former storage and could name unrelated events in the new one.
    m_selectedEvents.clear();
    Invalidate();
}

// The scroll bar is turned before the relayout, because ContentArea and resizeEvent take its width
// in one view and its height in the other. The scroll position is set last: the number that meant
// a row of the day now means a slot along the timeline.
void TScheduler::SetViewType(TSchedulerViewType type)
{
    if (m_viewType == type)
        return;
    m_viewType = type;
    m_scroll->setOrientation(type == TSchedulerViewType::Day ? Qt::Vertical : Qt::Horizontal);
    Invalidate();
    resizeEvent(nullptr);
    ScrollToWorkStart();
}

void TScheduler::SetViewSettings(const TSchedulerViewSettings &settings)
{
    // Compared before the new settings overwrite the old ones. The end of work matters only when
    // the rows are limited to work time, where it changes how many there are; other changes leave
    // the user's scroll position alone.
    const bool moved = settings.WorkStart != m_settings.WorkStart
                       || (m_workTimeOnly && settings.WorkFinish != m_settings.WorkFinish);
    m_settings = settings;
    Invalidate();
    if (moved)
        ScrollToWorkStart();
}

// Row 0 changes its meaning between midnight and the start of work, so the old scroll value cannot
// be kept. With half-hour rows and work from 8:00, that time is row 16 of the full day but row 0
// of the work time.
void TScheduler::SetWorkTimeOnly(bool on)
{
    if (m_workTimeOnly == on)
        return;
    m_workTimeOnly = on;
    Invalidate();
    ScrollToWorkStart();
}

void TScheduler::SetWorkDaysOnly(bool on)
{
    m_workDaysOnly = on;
    Invalidate();
}

void TScheduler::SetAllDayEventsInContent(bool on)
{
    m_allDayInContent = on;
    Invalidate();
}

void TScheduler::SetShowEventsWithoutResource(bool on)
{
    m_showNoResource = on;
    Invalidate();
}

// Zero means that the resources are shown together, and negative counts are treated as zero. The
// first index is clamped again because a larger page reaches the end of the list sooner.
void TScheduler::SetResourcesPerPage(int count)
{
    m_perPage = std::max(0, count);
    SetFirstVisibleResourceIndex(m_firstResource);
    Invalidate();
    emit ResourcePageChanged();
}

void TScheduler::SetFirstVisibleResourceIndex(int index)
{
    const int count = m_storage ? m_storage->ResourceCount() : 0;
    const int shown = m_perPage == 0 ? count : std::min(m_perPage, count);
    // The page may not run past the last resource while there are enough to fill it. With 7
    // resources and 3 a page the highest index is 4, so a request for 6 gives 4, and a negative
    // one gives 0. The page buttons rely on this and pass unchecked sums.
    m_firstResource = std::clamp(index, 0, std::max(0, count - shown));
    Invalidate();
}

// The ids of the current page in storage order. The list is empty without a storage;
// ColumnResources replaces that case with a single -1.
QList<int> TScheduler::VisibleResourceIds() const
{
    QList<int> ids;
    if (!m_storage)
        return ids;
    const int count = m_storage->ResourceCount();
    const int last = m_perPage == 0 ? count : std::min(count, m_firstResource + m_perPage);
    for (int i = m_firstResource; i < last; ++i)
        ids.append(m_storage->Resource(i).ResourceID);
    return ids;
}

// With 5 resources and 2 a page from index 3, the forward buttons are off since 3 + 2 reaches 5,
// the backward ones are on, and both size buttons work. When the resources are shown together,
// shown equals the count, so only ShowFewer can be on, and that needs at least two.
bool TScheduler::IsResourceButtonEnabled(TSchedulerResourceButton button) const
{
    const int count = m_storage ? m_storage->ResourceCount() : 0;
    const int shown = m_perPage == 0 ? count : std::min(m_perPage, count);
    switch (button) {
    case TSchedulerResourceButton::First:
    case TSchedulerResourceButton::PreviousPage:
    case TSchedulerResourceButton::Previous:
        return m_firstResource > 0;
    case TSchedulerResourceButton::Next:
    case TSchedulerResourceButton::NextPage:
    case TSchedulerResourceButton::Last:
        return m_firstResource + shown < count;
    case TSchedulerResourceButton::ShowMore:
        return shown >= 1 && shown <= count - 1;
    case TSchedulerResourceButton::ShowFewer:
        return shown > 1;
    }
    return false;
}

// A disabled button does nothing even when it is clicked from code. The handler runs first and can
// take over by setting handled; the default move is then skipped along with its signal.
void TScheduler::ClickResourceButton(TSchedulerResourceButton button)
{
    if (!IsResourceButtonEnabled(button))
        return;
    bool handled = false;
    if (OnResourceNavigatorButtonClick)
        OnResourceNavigatorButtonClick(button, handled);
    if (handled)
        return;
    // Counted after the handler has run, so that changes it made to the storage or the page are
    // taken into account.
    const int count = m_storage ? m_storage->ResourceCount() : 0;
    const int shown = m_perPage == 0 ? count : std::min(m_perPage, count);
    switch (button) {
    case TSchedulerResourceButton::First: SetFirstVisibleResourceIndex(0); break;
    case TSchedulerResourceButton::PreviousPage: SetFirstVisibleResourceIndex(m_firstResource - shown); break;
    case TSchedulerResourceButton::Previous: SetFirstVisibleResourceIndex(m_firstResource - 1); break;
    case TSchedulerResourceButton::Next: SetFirstVisibleResourceIndex(m_firstResource + 1); break;
    case TSchedulerResourceButton::NextPage: SetFirstVisibleResourceIndex(m_firstResource + shown); break;
    case TSchedulerResourceButton::Last: SetFirstVisibleResourceIndex(count - shown); break;
    // Both size changes return directly, because SetResourcesPerPage has already emitted
    // ResourcePageChanged and the emit below would send it twice.
    case TSchedulerResourceButton::ShowMore: SetResourcesPerPage(shown + 1); return;
    case TSchedulerResourceButton::ShowFewer: SetResourcesPerPage(shown - 1); return;
    }
    emit ResourcePageChanged();
}

void TScheduler::SetResourceNavigatorVisible(bool on)
{
    m_resourceNavigatorVisible = on;
    resizeEvent(nullptr);
}

// Brings the list into the form the rest of the class counts on: valid days, ascending, without
// duplicates and not empty. A list with no valid day is ignored, and so is one equal to the
// current days, which then sends no signal.
void TScheduler::SetSelectedDays(const QList<QDate> &days)
{
    QList<QDate> sorted;
    for (const QDate &d : days)
        if (d.isValid() && !sorted.contains(d))
            sorted.append(d);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.isEmpty() || sorted == m_days)
        return;
    // The open edit lies over an event of the old days, so its text is stored before they are
    // replaced.
    if (m_inPlace)
        CommitInPlace();
    m_days = sorted;
    Invalidate();
    emit SelectedDaysChanged();
}

// The two dates may come in either order and both are included. The range stops after 62 days,
// counted from the earlier date.
void TScheduler::SelectDays(const QDate &start, const QDate &finish)
{
    QList<QDate> days;
    const QDate first = std::min(start, finish), last = std::max(start, finish);
    for (QDate d = first; d <= last && days.size() < 62; d = d.addDays(1))
        days.append(d);
    SetSelectedDays(days);
}

void TScheduler::GoToDate(const QDate &date)
{
    // Counts the span from the first to the last day, gaps included. With Monday, Wednesday and
    // Friday shown the count is 5, and the new view has five consecutive days from the given date.
    const qint64 count = m_days.isEmpty() ? 1 : m_days.first().daysTo(m_days.last()) + 1;
    SelectDays(date, date.addDays(count - 1));
}

void TScheduler::SetNavigationButtonsVisible(bool on)
{
    m_navButtonsVisible = on;
    UpdateButtons();
}

// Among the events that are over by midnight of the first shown day, finds the one that starts
// last. An event that runs on into the shown days does not count. The result is empty if there is
// none, and UpdateButtons then hides the button.
std::optional<TDateTime> TScheduler::PreviousEventStart() const
{
    if (!m_storage || m_days.isEmpty())
        return std::nullopt;
    const TDateTime first = ToDate(m_days.first());
    std::optional<TDateTime> best;
    for (int i = 0; i < m_storage->EventCount(); ++i) {
        const auto &e = m_storage->Event(i);
        if (e.Finish <= first && (!best || e.Start > *best))
            best = e.Start;
    }
    return best;
}

std::optional<TDateTime> TScheduler::NextEventStart() const
{
    if (!m_storage || m_days.isEmpty())
        return std::nullopt;
    // The midnight after the last shown day. An event starting exactly then belongs to the next
    // day and is found.
    const TDateTime after = ToDate(m_days.last()) + 1;
    std::optional<TDateTime> best;
    for (int i = 0; i < m_storage->EventCount(); ++i) {
        const auto &e = m_storage->Event(i);
        if (e.Start >= after && (!best || e.Start < *best))
            best = e.Start;
    }
    return best;
}

// Does nothing without an event in that direction. A handler may set handled to navigate by
// itself; otherwise the event's day becomes the first of a span as long as the present one.
void TScheduler::ClickNavigationButton(bool next)
{
    const auto target = next ? NextEventStart() : PreviousEventStart();
    if (!target)
        return;
    bool handled = false;
    if (OnNavigationButtonClick)
        OnNavigationButtonClick(next, handled);
    if (handled)
        return;
    GoToDate(DateOf(*target));
}

void TScheduler::SetReadOnly(bool on)
{
    m_readOnly = on;
    // A drag, resize or pending drag is dropped, since its release would post a change. Marking
    // cells changes no data and may go on.
    if (on && m_mode != Mode::Selecting)
        CancelDrag();
}

// Accepts the ends in either order and rounds both to the minute, which lets the later comparisons
// of start, finish and hit times work. Equal ends mean that no cells are selected.
void TScheduler::SetSelection(TDateTime start, TDateTime finish, int resourceId)
{
    m_selStart = RoundMinute(std::min(start, finish));
    m_selFinish = RoundMinute(std::max(start, finish));
    m_selResource = resourceId;
    update();
    emit SelectionChanged();
}

void TScheduler::SelectEvent(qint64 id)
{
    // The new event is in place before ClearCellSelection emits its signal, so a listener that
    // reads the selected events then already gets the right one.
    m_selectedEvents = {id};
    ClearCellSelection();
    update();
    emit EventSelectionChanged();
}

// Cells and events are never selected together: a block of cells left
// selected under an event stays painted where the event was once the event
// is dragged away or deleted.
void TScheduler::ClearCellSelection()
{
    if (m_selFinish <= m_selStart)
        return;
    // The block is emptied by moving its finish to its start. Start and resource are kept, and
    // CreateEventViaDialog still uses that resource for a new event.
    m_selFinish = m_selStart;
    update();
    emit SelectionChanged();
}

void TScheduler::ClearEventSelection()
{
    if (m_selectedEvents.isEmpty())
        return;
    m_selectedEvents.clear();
    update();
    emit EventSelectionChanged();
}

// ---------------------------------------------------------------------------

void TScheduler::Invalidate()
{
    // Must come first: UpdateScrollBar asks for the geometry and thereby builds the new layout at
    // once. With the old one still in place, the scroll range would be computed from outdated
    // columns.
    m_layout.reset();
    UpdateScrollBar();
    UpdateButtons();
    update();
}

QList<QDate> TScheduler::LayoutDays() const
{
    QList<QDate> days;
    for (const QDate &d : m_days) {
        // Qt numbers Monday as 1 and Sunday as 7, so the remainder by 7 puts Sunday at index 0 and
        // Saturday at 6 of the work day table.
        if (m_workDaysOnly && !m_settings.WorkDays[std::size_t(d.dayOfWeek() % 7)])
            continue;
        days.append(d);
    }
    // When none of the selected days is a work day they are shown after all, so that the view does
    // not end up without columns.
    if (days.isEmpty())
        days = m_days;
    return days;
}

QTime TScheduler::FirstRowTime() const
{
    if (!m_workTimeOnly)
        return QTime(0, 0);
    const int minute = m_settings.WorkStart.hour() * 60 + m_settings.WorkStart.minute();
    // Rounded down to a whole step of the time scale, so that rows fall on even times: work from
    // 8:40 at a scale of 30 gives 520 / 30 = 17 steps, a first row at 8:30.
    return QTime(0, 0).addSecs((minute / m_timeScale) * m_timeScale * 60);
}

int TScheduler::RowCount() const
{
    if (!m_workTimeOnly)
        return 1440 / m_timeScale;
    const int first = FirstRowTime().hour() * 60 + FirstRowTime().minute();
    int last = m_settings.WorkFinish.hour() * 60 + m_settings.WorkFinish.minute();
    // A finish at or before the first row, as with work until midnight stored as 0:00, lets the
    // rows run to the end of the day.
    if (last <= first)
        last = 1440;
    // Rounded up so that the last, partly used row is included. From 8:30 to 17:10 at a scale of
    // 30 that is (1030 - 510 + 29) / 30 = 18 rows, ending at 17:30.
    return std::max(1, (last - first + m_timeScale - 1) / m_timeScale);
}

// The single -1 keeps one column per day when there is no storage or it has no resources; the
// layout and the painter read it as a column without a header of its own.
QList<int> TScheduler::ColumnResources() const
{
    QList<int> ids = VisibleResourceIds();
    if (!m_storage || m_storage->ResourceCount() == 0)
        return {-1};
    return ids;
}

// Builds the layout on demand and keeps it until Invalidate resets it. The returned reference dies
// with that reset, so it must not be held across a call that can change events, days or settings.
const TScheduler::Layout &TScheduler::CurrentLayout() const
{
    if (m_layout)
        return *m_layout;
    // Counts actual builds, so it can be seen that scrolling and resizing reuse the layout.
    ++m_layoutCount;
    auto layout = std::make_unique<Layout>();
    layout->days = LayoutDays();
    const QList<int> resources = ColumnResources();
    const bool noBays = resources.size() == 1 && resources.first() == -1;

    QList<const TSchedulerEvent *> events;
    // Asks for one range from the first day to the midnight after the last. It can include events
    // from days in between that are not shown; the day view sorts those out by its overlap test.
    if (m_storage && !layout->days.isEmpty())
        events = m_storage->EventsInRange(ToDate(layout->days.first()), ToDate(layout->days.last()) + 1);
    const QList<int> &columns = resources;
    layout->columnsPerDay = int(columns.size());

    auto columnOf = [&](int resourceId) { return int(columns.indexOf(resourceId)); };
    // An event without a bay belongs to no bay in particular: it shows in
    // every bay, so that each column is a bay and says which.
    auto eventColumns = [&](const TSchedulerEvent &e) {
        QList<int> result;
        if (noBays)
            return QList<int>{0};
        if (e.ResourceIds().isEmpty()) {
            if (m_showNoResource)
                for (int c = 0; c < columns.size(); ++c)
                    result.append(c);
            return result;
        }
        for (int id : e.ResourceIds()) {
            const int c = columnOf(id);
            // A resource on another page has no column and is left out. With columns 1, 2, 3 an
            // event of resources 2 and 5 appears in the second column only, and one of resource 5
            // alone in none.
            if (c >= 0)
                result.append(c);
        }
        return result;
    };

    if (m_viewType == TSchedulerViewType::Day) {
        const int dayCount = int(layout->days.size());
        layout->columns.resize(std::size_t(dayCount * layout->columnsPerDay));
        for (int d = 0; d < dayCount; ++d)
            for (int c = 0; c < layout->columnsPerDay; ++c) {
                auto &column = layout->columns[std::size_t(d * layout->columnsPerDay + c)];
                column.date = layout->days[d];
                column.resourceId = columns[c];
            }
        for (const auto *e : events) {
            const QList<int> cols = eventColumns(*e);
            if (cols.isEmpty())
                continue;
            // Decided from the whole event and not from its share of a day, so an event of several
            // days is treated alike on each of them.
            const bool whole = IsWholeDay(*e);
            for (int d = 0; d < dayCount; ++d) {
                const TDateTime dayStart = ToDate(layout->days[d]);
                // An event that ends exactly at midnight does not reach into the next day. One
                // without length would fail the first test on the finish, so it is let in by its
                // start and is shown even at 0:00.
                const bool overlaps = e->Start < dayStart + 1 && (e->Finish > dayStart || (e->Finish == e->Start && e->Start >= dayStart));
                if (!overlaps)
                    continue;
                for (int c : cols) {
                    auto &column = layout->columns[std::size_t(d * layout->columnsPerDay + c)];
                    if (whole && !m_allDayInContent) {
                        column.allDay.push_back(e->Id());
                        continue;
                    }
                    Layout::Item item;
                    item.id = e->Id();
                    // Cut at midnight: an event from 22:00 to 02:00 becomes 22:00-24:00 in one
                    // column and 0:00-2:00 in the next. A whole-day event shown in the content
                    // fills the column from midnight to midnight whatever its own times are.
                    item.start = whole ? dayStart : std::max(e->Start, dayStart);
                    item.finish = whole ? dayStart + 1 : std::min(e->Finish, dayStart + 1);
                    column.items.push_back(item);
                }
            }
        }
        for (auto &column : layout->columns) {
            AssignLanes(column.items);
            layout->allDayRows = std::max(layout->allDayRows, int(column.allDay.size()));
        }
    } else {
        layout->columns.resize(std::size_t(layout->columnsPerDay));
        for (int c = 0; c < layout->columnsPerDay; ++c)
            layout->columns[std::size_t(c)].resourceId = columns[c];
        for (const auto *e : events) {
            for (int c : eventColumns(*e)) {
                Layout::Item item;
                item.id = e->Id();
                // Left unclipped, as the timeline has one row per resource across the days; the
                // painter limits the times to the shown ones when it computes positions.
                item.start = e->Start;
                item.finish = e->Finish;
                layout->columns[std::size_t(c)].items.push_back(item);
            }
        }
        for (auto &column : layout->columns)
            AssignLanes(column.items);
    }
    // Stored only when complete. The method is const, so the cache is filled from painting and hit
    // testing as well.
    m_layout = std::move(layout);
    return *m_layout;
}

void TScheduler::EnsureLayout() const
{
    CurrentLayout();
}

// Uses size hints and not the present geometry of the bars, so the result is already right before
// resizeEvent has placed them.
QRect TScheduler::ContentArea() const
{
    QRect area = rect();
    if (m_viewType == TSchedulerViewType::Day)
        area.setRight(area.right() - m_scroll->sizeHint().width());
    else
        area.setBottom(area.bottom() - m_scroll->sizeHint().height());
    // As it will show: a scheduler laid out before it shows keeps its rows above the bar.
    if (m_resourceNavigatorVisible && m_resourceBar->isVisibleTo(this))
        area.setBottom(area.bottom() - m_resourceBar->sizeHint().height());
    return area;
}

// Computes the pixel positions for one area, scroll row and row height. It takes these as
// parameters because printing passes its own page and row height; the current layout and view type
// are read from the scheduler.
TScheduler::Geometry TScheduler::MakeGeometry(const QRect &area, int firstRow, int rowHeight) const
{
    const Layout &layout = CurrentLayout();
    Geometry g;
    g.area = area;
    g.rowHeight = rowHeight;
    g.firstRow = firstRow;
    g.rowCount = RowCount();
    const QTime first = FirstRowTime();
    g.firstMinute = first.hour() * 60 + first.minute();
    const int columnCount = std::max<int>(1, int(layout.columns.size()));
    if (m_viewType == TSchedulerViewType::Day) {
        g.headerTop = area.top();
        g.dateHeaderHeight = rowHeight;
        // A single column with resource -1 means there are no resources, and the row with their
        // names is then left out.
        const bool hasBays = !(layout.columnsPerDay == 1 && layout.columns.size() && layout.columns.front().resourceId == -1);
        g.resourceHeaderHeight = hasBays ? rowHeight : 0;
        g.allDayTop = g.headerTop + g.dateHeaderHeight + g.resourceHeaderHeight;
        // Room for at least one row is kept, so there is a strip to click and drop on even without
        // all-day events. Three rows take 3 * 20 + 4 = 64 pixels, an empty strip 24.
        g.allDayHeight = m_allDayInContent ? 0 : std::max(1, layout.allDayRows) * AllDayRowHeight + 4;
        g.gridTop = g.allDayTop + g.allDayHeight;
        g.gridLeft = area.left() + RulerWidth;
        g.columnWidth = double(area.right() + 1 - g.gridLeft) / columnCount;
    } else {
        g.dateHeaderHeight = rowHeight;
        // Two header rows above the grid, one for the days and one for the hours.
        g.gridTop = area.top() + 2 * rowHeight;
        g.gridLeft = area.left() + TimelineHeaderWidth;
        g.slotsPerDay = g.rowCount;
        const int totalSlots = std::max(1, int(layout.days.size()) * g.slotsPerDay);
        // The slots share the width while they fit. A grid of 900 pixels with 48 slots would give
        // 18.75 each, so the minimum of 26 applies and the scroll bar covers the rest.
        g.slotWidth = std::max<double>(MinTimelineSlot, double(area.right() + 1 - g.gridLeft) / totalSlots);
        int top = g.gridTop;
        for (const auto &column : layout.columns) {
            g.rowTops.push_back(top);
            // Groups within a resource can have different lane counts, and the row must hold the
            // largest. Two lanes at a row height of 22 make 2 * 22 + 6 = 50 pixels.
            int lanes = 1;
            for (const auto &item : column.items)
                lanes = std::max(lanes, item.lanes);
            top += lanes * rowHeight + 6;
        }
        g.rowTops.push_back(top);
    }
    return g;
}

int TScheduler::FirstVisibleRow() const
{
    return m_scroll->value();
}

// A direct choice of row cancels the remembered one, which UpdateScrollBar would otherwise restore
// at the next relayout.
void TScheduler::SetFirstVisibleRow(int row)
{
    m_wantedRow.reset();
    m_scroll->setValue(row);
}

// Remembers the row besides scrolling to it. Before the widget has its size, the scroll range may
// be too short and the bar clamps the value; UpdateScrollBar then applies the remembered row again
// once the range has grown.
void TScheduler::ScrollTo(int row)
{
    m_wantedRow = std::max(0, row);
    m_scroll->setValue(*m_wantedRow);
}

int TScheduler::VisibleRowCount() const
{
    return m_scroll->pageStep();
}

int TScheduler::RowOfTime(const QTime &time) const
{
    const QTime first = FirstRowTime();
    const int minute = time.hour() * 60 + time.minute() - (first.hour() * 60 + first.minute());
    // Times before the first row give row 0 and times past the end give the last row, so the
    // result can be used as a row without a check.
    return std::clamp(minute / m_timeScale, 0, RowCount() - 1);
}

void TScheduler::ScrollToWorkStart()
{
    ScrollTo(RowOfTime(m_settings.WorkStart));
}

// Scrolls by the smallest amount that brings the block into view, and not at all if it is already
// visible. Blocks entirely outside the shown days are ignored.
void TScheduler::MakeTimeVisible(TDateTime start, TDateTime finish, int resourceId)
{
    // The bay first: its page may change the layout.
    if (resourceId >= 0 && m_storage && !VisibleResourceIds().contains(resourceId)) {
        for (int i = 0; i < m_storage->ResourceCount(); ++i)
            if (m_storage->Resource(i).ResourceID == resourceId) {
                SetFirstVisibleResourceIndex(i);
                emit ResourcePageChanged();
                break;
            }
    }
    const QList<QDate> days = CurrentLayout().days;
    if (days.isEmpty())
        return;
    // A finish before the start is treated as a block without length.
    finish = std::max(start, finish);
    // Rows of the block, clipped to the shown days.
    const TDateTime from = std::max(start, ToDate(days.first()));
    const TDateTime to = std::min(finish, ToDate(days.last()) + 1);
    if (to < from)
        return;
    // The start counts as the row it lies in, the end as the last row it still touches. With rows
    // of 30 minutes from midnight, 9:00-10:00 gives 540 / 30 = 18 and (600 + 29) / 30 - 1 = 19.
    // The nudge before DateOf makes an end at midnight belong to the day it closes.
    const auto rowOf = [&](TDateTime t, bool end) {
        const QDate day = DateOf(t + (end ? -1e-9 : 1e-9));
        const int minute = int(std::lround(MinutesFrom(t, day)));
        const QTime first = FirstRowTime();
        const int offset = minute - (first.hour() * 60 + first.minute());
        const int rows = RowCount();
        int row = std::clamp((end ? offset + m_timeScale - 1 : offset) / m_timeScale - (end ? 1 : 0), 0, rows - 1);
        if (m_viewType == TSchedulerViewType::Timeline)
            row += int(days.indexOf(day)) * rows;
        return row;
    };
    const int firstRow = rowOf(from, false);
    // An end that comes out above the start, as for a block without length, still means at least
    // the start's own row.
    const int lastRow = std::max(firstRow, rowOf(to, true));
    const int top = m_scroll->value(), shown = std::max(1, m_scroll->pageStep());
    if (firstRow < top)
        ScrollTo(firstRow);
    else if (lastRow >= top + shown)
        ScrollTo(std::min(firstRow, lastRow - shown + 1));
}

void TScheduler::MakeEventVisible(qint64 id)
{
    const TSchedulerEvent *e = m_storage ? m_storage->FindEvent(id) : nullptr;
    if (!e)
        return;
    // Stays -1 when one of the event's resources is on the current page, or when it has none, so
    // that the page is not changed without need. Otherwise its first resource is the one to bring
    // in.
    int bay = -1;
    const QList<int> shown = VisibleResourceIds();
    if (!e->ResourceIds().isEmpty() && std::none_of(e->ResourceIds().begin(), e->ResourceIds().end(),
                                                    [&](int r) { return shown.contains(r); }))
        bay = e->ResourceIds().first();
    // An all-day event above the day needs no scrolling of the time.
    if (IsWholeDay(*e) && !m_allDayInContent && m_viewType == TSchedulerViewType::Day) {
        if (bay >= 0)
            MakeTimeVisible(e->Start, e->Start, bay);
        return;
    }
    MakeTimeVisible(e->Start, e->Finish, bay);
}

// Recomputes range and page from the current geometry. It has to run after whatever changes the
// size, the days, the row count or the lanes, because the scroll value is also the first visible
// row.
void TScheduler::UpdateScrollBar()
{
    if (!m_scroll)
        return;
    const QRect area = ContentArea();
    if (m_viewType == TSchedulerViewType::Day) {
        // Built with first row 0, since only the sizes are needed here and they do not depend on
        // the scroll position.
        const Geometry g = MakeGeometry(area, 0, m_rowHeight);
        // Whole rows only: a row cut off at the bottom does not count as visible, so the range
        // still allows it to be scrolled into full view.
        const int visibleRows = std::max(1, (area.bottom() + 1 - g.gridTop) / m_rowHeight);
        m_scroll->setRange(0, std::max(0, g.rowCount - visibleRows));
        m_scroll->setPageStep(visibleRows);
    } else {
        const Geometry g = MakeGeometry(area, 0, m_rowHeight);
        const int totalSlots = int(CurrentLayout().days.size()) * g.slotsPerDay;
        const int visibleSlots = std::max(1, int((area.right() + 1 - g.gridLeft) / g.slotWidth));
        m_scroll->setRange(0, std::max(0, totalSlots - visibleSlots));
        m_scroll->setPageStep(visibleSlots);
    }
    m_scroll->setSingleStep(1);
    // Comes after setRange, which would otherwise clamp the remembered row to the former range.
    if (m_wantedRow)
        m_scroll->setValue(*m_wantedRow);
}

void TScheduler::UpdateButtons()
{
    if (!m_resourceBar)
        return;
    // Has to match the order in which the constructor made the buttons, as they are paired by
    // index.
    const TSchedulerResourceButton order[] = {
        TSchedulerResourceButton::First, TSchedulerResourceButton::PreviousPage, TSchedulerResourceButton::Previous,
        TSchedulerResourceButton::Next, TSchedulerResourceButton::NextPage, TSchedulerResourceButton::Last,
        TSchedulerResourceButton::ShowMore, TSchedulerResourceButton::ShowFewer};
    for (std::size_t i = 0; i < m_resourceButtons.size(); ++i) {
        m_resourceButtons[i]->setEnabled(IsResourceButtonEnabled(order[i]));
        m_resourceButtons[i]->setToolTip(SchedulerText(m_resourceButtons[i]->property("schedulerText").toString()));
    }
    const bool hasBays = m_storage && m_storage->ResourceCount() > 0;
    // isVisibleTo tells whether the bar would show with the scheduler, which is also meaningful
    // before the window is on screen.
    const bool wasVisible = m_resourceBar->isVisibleTo(this);
    m_resourceBar->setVisible(m_resourceNavigatorVisible && hasBays);
    m_prevEventButton->setVisible(m_navButtonsVisible && PreviousEventStart().has_value());
    m_nextEventButton->setVisible(m_navButtonsVisible && NextEventStart().has_value());
    m_prevEventButton->setToolTip(Text("Previous Appointment"));
    m_nextEventButton->setToolTip(Text("Next Appointment"));
    // The bar's appearing or going changes the height left for the rows. resizeEvent calls
    // UpdateScrollBar but not this method, so the two do not call each other in circles.
    if (wasVisible != m_resourceBar->isVisibleTo(this))
        resizeEvent(nullptr);
}

// The event is not read, so other methods call this with null to place the child widgets again.
void TScheduler::resizeEvent(QResizeEvent *)
{
    const int barHeight = m_resourceBar->sizeHint().height();
    const bool bar = m_resourceNavigatorVisible && m_resourceBar->isVisibleTo(this);
    const int bottom = height() - (bar ? barHeight : 0);
    if (m_viewType == TSchedulerViewType::Day) {
        const int w = m_scroll->sizeHint().width();
        m_scroll->setGeometry(width() - w, 0, w, bottom);
    } else {
        const int h = m_scroll->sizeHint().height();
        // In the timeline the horizontal scroll bar lies directly above the resource bar, while in
        // the day view the vertical one ends where that bar begins.
        m_scroll->setGeometry(0, bottom - h, width(), h);
    }
    m_resourceBar->setGeometry(0, bottom, width(), barHeight);
    const QRect area = ContentArea();
    const QSize button(18, 48);
    m_prevEventButton->setGeometry(area.left() + RulerWidth + 1, area.center().y() - button.height() / 2, button.width(), button.height());
    m_nextEventButton->setGeometry(area.right() - button.width(), area.center().y() - button.height() / 2, button.width(), button.height());
    // The new size changes how many rows or slots fit, so range and page follow once the bars are
    // in place.
    UpdateScrollBar();
}

// ---------------------------------------------------------------------------
// Painting

class TSchedulerPainter {
public:
    // Holds references and copies nothing, so layout, geometry and painter must outlive it. It is
    // made for one paint and discarded; nothing during that time may invalidate the layout. Screen
    // and print both use it.
    TSchedulerPainter(const TScheduler &s, const TScheduler::Layout &layout, const TScheduler::Geometry &g, QPainter &p)
        : s(s), layout(layout), g(g), p(p)
    {
    }

    void PaintDay(bool print);
    void PaintTimeline();
    // selected draws the heavy black frame, ghost the translucent fill for an event that is being
    // dragged.
    void PaintEvent(const TSchedulerEvent &e, const QRectF &r, bool selected, bool ghost);

    const TScheduler &s;
    const TScheduler::Layout &layout;
    const TScheduler::Geometry &g;
    QPainter &p;
    // The shown previous and next appointment buttons: an event's text
    // keeps beside them rather than under them.
    QList<QRectF> covered;
};

namespace {

// Null for a column without a resource and when there is no storage; callers then fall back to the
// scheduler's own work times and an empty name.
const TSchedulerResource *ResourceOf(const TSchedulerStorage *storage, int id)
{
    return storage && id >= 0 ? storage->FindResource(id) : nullptr;
}

} // namespace

void TSchedulerPainter::PaintEvent(const TSchedulerEvent &e, const QRectF &r, bool selected, bool ghost)
{
    if (r.width() < 2 || r.height() < 2)
        return;
    const int label = e.LabelColor;
    // Zero stands for no label and has to be caught here, as SchedulerColor would turn it into
    // black.
    QColor fill = label == 0 ? QColor(Qt::white) : SchedulerColor(label);
    if (ghost)
        fill.setAlpha(150);
    p.fillRect(r, fill);
    // The show-time-as bar.
    const QRectF bar(r.left(), r.top(), std::min<qreal>(5, r.width() / 3), r.height());
    p.fillRect(bar, StateColor(e.State));
    if (e.State == esTentative) {
        p.fillRect(bar, QBrush(QColor(40, 90, 200), Qt::BDiagPattern));
    }
    p.setPen(selected ? QPen(Qt::black, 2) : QPen(QColor(90, 90, 90), 1, ghost ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Too small for legible text: the fill, bar and frame alone are shown.
    if (r.width() < 14 || r.height() < 10)
        return;
    QRectF text = r.adjusted(bar.width() + 2, 1, -2, -1);
    QString line;
    if (!IsWholeDay(e))
        line = FromDateTime(e.Start).time().toString(QStringLiteral("h:mm")) + QLatin1Char('-')
               + FromDateTime(e.Finish).time().toString(QStringLiteral("h:mm")) + QLatin1Char(' ');
    line += e.Caption;
    if (!e.Location.isEmpty())
        line += QStringLiteral(" (") + e.Location + QLatin1Char(')');
    const QFontMetrics metrics = p.fontMetrics();
    // Text wraps only if two lines fit; otherwise it is one centred line, cut with an ellipsis.
    const bool wrap = text.height() >= 2 * metrics.height();
    // Where the text runs: a button over it moves its start to the button's
    // right, or its end to the button's left.
    const QRectF used =
        wrap ? QRectF(metrics.boundingRect(text.toRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line))
             : QRectF(text.left(), text.center().y() - metrics.height() / 2.0,
                      std::min<qreal>(text.width(), metrics.horizontalAdvance(line)), metrics.height());
    for (const QRectF &button : std::as_const(covered)) {
        if (!button.intersects(used))
            continue;
        // A button in the left half pushes the text to the right, one in the right half ends it
        // earlier. The comparison uses the text area as already shortened by a previous button.
        if (button.center().x() < text.center().x())
            text.setLeft(std::max(text.left(), button.right() + 2));
        else
            text.setRight(std::min(text.right(), button.left() - 2));
    }
    if (text.width() < 8)
        return;
    p.setPen(Qt::black);
    if (wrap) {
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
    } else {
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(line, Qt::ElideRight, int(text.width())));
    }
}

void TSchedulerPainter::PaintDay(bool print)
{
    const QRect &area = g.area;
    const int columnCount = int(layout.columns.size());
    const TSchedulerStorage *storage = s.m_storage;
    // On screen the partly visible last row is included: with the grid from 100 to a bottom of 499
    // and rows of 22, 399 / 22 + 1 = 19 rows are drawn. A printed page takes the full row count.
    const int visibleRows = print ? g.rowCount : std::min(g.rowCount - g.firstRow, (area.bottom() - g.gridTop) / g.rowHeight + 1);
    const int gridBottom = g.gridTop + visibleRows * g.rowHeight;
    const QFont baseFont = p.font();
    const QColor workColor(255, 255, 214), freeColor(255, 244, 188), lineColor(235, 220, 150), halfColor(245, 234, 180);

    // The layers go from back to front: shading, selected cells, lines, events, and then the
    // headers, the all-day strip and the ruler. A change of order would let shading or lines cover
    // the events.
    p.fillRect(area, QColor(240, 240, 240));
    // Cells: free time shaded per column, work time light.
    for (int c = 0; c < columnCount; ++c) {
        const auto &column = layout.columns[std::size_t(c)];
        const double x0 = g.gridLeft + c * g.columnWidth, x1 = g.gridLeft + (c + 1) * g.columnWidth;
        const QRectF cell(x0, g.gridTop, x1 - x0, gridBottom - g.gridTop);
        p.fillRect(cell, freeColor);
        const TSchedulerResource *resource = ResourceOf(storage, column.resourceId);
        // A resource brings its own work days and hours; without one the general settings apply.
        const auto &days = resource ? resource->WorkDays : s.m_settings.WorkDays;
        if (!days[std::size_t(column.date.dayOfWeek() % 7)])
            continue;
        const QTime ws = resource ? resource->WorkStart : s.m_settings.WorkStart;
        const QTime wf = resource ? resource->WorkFinish : s.m_settings.WorkFinish;
        // Limited to the visible grid, since work time may begin above the first shown row. If it
        // lies wholly outside, y1 is not greater than y0 and nothing is filled.
        const double y0 = std::max<double>(g.gridTop, g.MinuteY(ws.hour() * 60 + ws.minute()));
        const double y1 = std::min<double>(gridBottom, g.MinuteY(wf.hour() * 60 + wf.minute()));
        if (y1 > y0)
            p.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), workColor);
    }
    // Selected block.
    if (s.m_selFinish > s.m_selStart) {
        for (int c = 0; c < columnCount; ++c) {
            const auto &column = layout.columns[std::size_t(c)];
            if (column.resourceId != s.m_selResource && !(s.m_selResource < 0 && column.resourceId == -1))
                continue;
            // Measured from the column's own midnight, so a selection over several days gives each
            // column its part. From 22:00 to 02:00 the first day sees 1320 to 1560, cut at the
            // grid's end, and the second -120 to 120.
            const double a = MinutesFrom(s.m_selStart, column.date), b = MinutesFrom(s.m_selFinish, column.date);
            if (b <= 0 || a >= 1440)
                continue;
            const double y0 = std::max<double>(g.gridTop, g.MinuteY(a)), y1 = std::min<double>(gridBottom, g.MinuteY(b));
            if (y1 > y0)
                p.fillRect(QRectF(g.gridLeft + c * g.columnWidth, y0, g.columnWidth, y1 - y0), QColor(49, 106, 197, 120));
        }
    }
    // Lines.
    std::vector<QLineF> full, half;
    for (int r = 0; r <= visibleRows; ++r) {
        const int y = g.gridTop + r * g.rowHeight;
        const int row = g.firstRow + r;
        ((row * 30 + int(g.firstMinute)) % 60 == 0 ? full : half).emplace_back(g.gridLeft, y, area.right(), y);
    }
    p.setPen(halfColor);
    p.drawLines(half.data(), int(half.size()));
    p.setPen(lineColor);
    p.drawLines(full.data(), int(full.size()));
    p.setPen(QColor(160, 160, 160));
    for (int c = 0; c <= columnCount; ++c) {
        const double x = g.gridLeft + c * g.columnWidth;
        p.drawLine(QLineF(x, g.headerTop, x, gridBottom));
    }

    // Events.
    if (storage) {
        p.save();
        // Events that begin above the first visible row have negative offsets and would otherwise
        // be drawn beyond the grid.
        p.setClipRect(QRect(g.gridLeft, g.gridTop, area.right() - g.gridLeft + 1, gridBottom - g.gridTop));
        for (int c = 0; c < columnCount; ++c) {
            const auto &column = layout.columns[std::size_t(c)];
            const double x0 = g.gridLeft + c * g.columnWidth + 1;
            // Leaves a few pixels of the column free at the right, where the cells beside an event
            // can still be clicked. HitTest and EventRects repeat these offsets and must change
            // along with them.
            const double w = g.columnWidth - 8;
            for (const auto &item : column.items) {
                // The dragged event is left out at its old place, as its preview is drawn below.
                if (s.m_dragPreview && item.id == s.m_dragPreview->Id())
                    continue;
                const double y0 = g.MinuteY(MinutesFrom(item.start, column.date));
                // Very short events keep a height of 4 pixels so that they can be seen. HitTest
                // uses the same minimum.
                const double y1 = std::max(y0 + 4, g.MinuteY(MinutesFrom(item.finish, column.date)));
                if (y1 < g.gridTop || y0 > gridBottom)
                    continue;
                // The layout holds ids and no pointers, so the event is looked up again for each
                // paint and skipped if the storage no longer has it.
                const TSchedulerEvent *e = storage->FindEvent(item.id);
                if (!e)
                    continue;
                const double laneWidth = w / item.lanes;
                PaintEvent(*e, QRectF(x0 + item.lane * laneWidth, y0, laneWidth, y1 - y0), s.m_selectedEvents.contains(item.id), false);
            }
        }
        // The event being dragged, where it would go.
        if (s.m_dragPreview) {
            const TSchedulerEvent &e = *s.m_dragPreview;
            for (int c = 0; c < columnCount; ++c) {
                const auto &column = layout.columns[std::size_t(c)];
                // The same rule as in CurrentLayout: the preview appears in the columns of its
                // resources, or in each of them if it has none and such events are shown. It takes
                // the full column width, because lanes are assigned to stored events only.
                const bool inColumn = column.resourceId == -1 || e.IsSharedWith(column.resourceId)
                                      || (e.ResourceIds().isEmpty() && s.m_showNoResource);
                if (!inColumn)
                    continue;
                const TDateTime dayStart = ToDate(column.date);
                if (e.Start >= dayStart + 1 || e.Finish <= dayStart)
                    continue;
                if (IsWholeDay(e) && !s.m_allDayInContent)
                    continue;
                const double a = IsWholeDay(e) ? 0 : std::max(0.0, MinutesFrom(e.Start, column.date));
                const double b = IsWholeDay(e) ? 1440 : std::min(1440.0, MinutesFrom(e.Finish, column.date));
                PaintEvent(e, QRectF(g.gridLeft + c * g.columnWidth + 1, g.MinuteY(a), g.columnWidth - 8, g.MinuteY(b) - g.MinuteY(a)), true, true);
            }
        }
        p.restore();
    }

    // Headers.
    const QColor headerColor(222, 230, 246);
    p.fillRect(QRect(area.left(), g.headerTop, area.width(), g.gridTop - g.headerTop), headerColor);
    const int perDay = std::max(1, layout.columnsPerDay);
    QFont bold = p.font();
    bold.setBold(true);
    // One date header spans the resource columns of its day; the date is read from the first of
    // them.
    for (int d = 0; d * perDay < columnCount; ++d) {
        const QRectF r(g.gridLeft + d * perDay * g.columnWidth, g.headerTop, perDay * g.columnWidth, g.dateHeaderHeight);
        p.setPen(QColor(140, 150, 170));
        p.drawRect(r);
        p.setPen(Qt::black);
        p.setFont(bold);
        const QDate date = layout.columns[std::size_t(d * perDay)].date;
        p.drawText(r, Qt::AlignCenter, QLocale().toString(date, QStringLiteral("dddd, MMMM d")));
        // Back to the normal font, so that the resource names and later texts are not bold.
        p.setFont(baseFont);
    }
    if (g.resourceHeaderHeight > 0) {
        for (int c = 0; c < columnCount; ++c) {
            const auto &column = layout.columns[std::size_t(c)];
            const QRectF r(g.gridLeft + c * g.columnWidth, g.headerTop + g.dateHeaderHeight, g.columnWidth, g.resourceHeaderHeight);
            p.setPen(QColor(140, 150, 170));
            p.drawRect(r);
            p.setPen(Qt::black);
            const TSchedulerResource *resource = ResourceOf(storage, column.resourceId);
            const QString name = resource ? resource->Name : QString();
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, p.fontMetrics().elidedText(name, Qt::ElideRight, int(r.width()) - 4));
        }
    }
    // All-day area above the day.
    if (g.allDayHeight > 0) {
        p.fillRect(QRect(g.gridLeft, g.allDayTop, area.right() - g.gridLeft + 1, g.allDayHeight), QColor(200, 210, 235));
        for (int c = 0; c < columnCount; ++c) {
            const auto &column = layout.columns[std::size_t(c)];
            // The strip is marked only for a selection of at least a day that covers this column's
            // date from midnight to midnight. A block of a few hours shows in the grid alone.
            if (s.m_selFinish > s.m_selStart && s.m_selResource == column.resourceId && s.m_selFinish - s.m_selStart >= 1 - 1e-9
                && s.m_selStart <= ToDate(column.date) && s.m_selFinish >= ToDate(column.date) + 1)
                p.fillRect(QRectF(g.gridLeft + c * g.columnWidth, g.allDayTop, g.columnWidth, g.allDayHeight), QColor(49, 106, 197, 120));
            int row = 0;
            for (qint64 id : column.allDay) {
                const TSchedulerEvent *e = storage ? storage->FindEvent(id) : nullptr;
                if (!e)
                    continue;
                const QRectF r(g.gridLeft + c * g.columnWidth + 2, g.allDayTop + 2 + row * AllDayRowHeight, g.columnWidth - 4, AllDayRowHeight - 2);
                const bool ghost = s.m_dragPreview && s.m_dragPreview->Id() == id;
                PaintEvent(*e, r, s.m_selectedEvents.contains(id), ghost);
                ++row;
            }
        }
    }
    // Time ruler.
    const QRect ruler(area.left(), g.gridTop, RulerWidth, gridBottom - g.gridTop);
    p.fillRect(QRect(area.left(), g.headerTop, RulerWidth, gridBottom - g.headerTop), headerColor);
    p.setPen(QColor(140, 150, 170));
    p.drawLine(ruler.right(), g.headerTop, ruler.right(), gridBottom);
    p.setPen(Qt::black);
    for (int r = 0; r < visibleRows; ++r) {
        // Lines and labels are drawn on full hours only; the half-hour rows between them stay
        // blank in the ruler.
        const int minute = int(g.firstMinute) + (g.firstRow + r) * 30;
        const int y = g.gridTop + r * g.rowHeight;
        if (minute % 60 == 0) {
            p.setPen(QColor(140, 150, 170));
            p.drawLine(area.left() + 4, y, ruler.right(), y);
            p.setPen(Qt::black);
            p.drawText(QRect(area.left(), y, RulerWidth - 4, g.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       QTime(0, 0).addSecs(minute * 60).toString(QStringLiteral("h ap")));
        }
    }
}

void TSchedulerPainter::PaintTimeline()
{
    const QRect &area = g.area;
    const TSchedulerStorage *storage = s.m_storage;
    p.fillRect(area, QColor(255, 255, 214));
    // The scroll value counts slots here, so the slot with this number lies at the left edge of
    // the grid.
    const int firstSlot = g.firstRow;
    auto slotX = [&](int slot) { return g.gridLeft + (slot - firstSlot) * g.slotWidth; };
    // Maps a time to a horizontal position, with hours outside the shown rows pressed to the edge
    // of their day. If work time from 8:00 to 18:00 is shown, 20:00 lands at the end of that day's
    // 20 slots.
    auto timeX = [&](TDateTime t) -> double {
        // Position of a time among the shown days' slots.
        const QDate day = DateOf(t + 1e-9);
        int index = int(layout.days.indexOf(day));
        double minute = MinutesFrom(t, day);
        if (index < 0) {
            // Outside the shown days: clamp to the nearest edge.
            if (layout.days.isEmpty() || day < layout.days.first())
                return slotX(0);
            index = int(layout.days.size()) - 1;
            minute = 1440;
            // A time on a day that is not shown moves to the start of the next shown day, or to
            // the end of the last one if none follows. With Monday and Wednesday shown, an event
            // ending on Tuesday is drawn up to where Wednesday begins.
            for (int i = 0; i < layout.days.size(); ++i)
                if (layout.days[i] > day) {
                    index = i;
                    minute = -1e9;
                    break;
                }
        }
        const double slot = std::clamp((minute - g.firstMinute) / 30.0, 0.0, double(g.slotsPerDay));
        return g.gridLeft + (index * g.slotsPerDay + slot - firstSlot) * g.slotWidth;
    };
    const int totalSlots = int(layout.days.size()) * g.slotsPerDay;
    const int rowsBottom = g.rowTops.empty() ? g.gridTop : g.rowTops.back();
    // Free time shaded per bay.
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const TSchedulerResource *resource = ResourceOf(storage, layout.columns[c].resourceId);
        const auto &days = resource ? resource->WorkDays : s.m_settings.WorkDays;
        const QTime ws = resource ? resource->WorkStart : s.m_settings.WorkStart;
        const QTime wf = resource ? resource->WorkFinish : s.m_settings.WorkFinish;
        for (int d = 0; d < layout.days.size(); ++d) {
            const QDate day = layout.days[d];
            // The end is taken just before midnight. Midnight itself belongs to the next day,
            // which may not be shown or may lie elsewhere in the row.
            const double x0 = timeX(ToDate(day)), x1 = timeX(ToDate(day) + 1 - 1e-7);
            const QRectF r(x0, g.rowTops[c], x1 - x0, g.rowTops[c + 1] - g.rowTops[c]);
            p.fillRect(r, QColor(255, 244, 188));
            if (days[std::size_t(day.dayOfWeek() % 7)]) {
                const double a = timeX(At(day, ws.hour() * 60 + ws.minute())), b = timeX(At(day, wf.hour() * 60 + wf.minute()));
                p.fillRect(QRectF(a, r.top(), b - a, r.height()), QColor(255, 255, 214));
            }
        }
    }
    if (s.m_selFinish > s.m_selStart)
        for (std::size_t c = 0; c < layout.columns.size(); ++c)
            if (layout.columns[c].resourceId == s.m_selResource) {
                const double a = timeX(s.m_selStart), b = timeX(s.m_selFinish);
                p.fillRect(QRectF(a, g.rowTops[c], b - a, g.rowTops[c + 1] - g.rowTops[c]), QColor(49, 106, 197, 120));
            }
    p.setPen(QColor(235, 220, 150));
    // Begins at the scroll position and stops at the right edge, so the work does not grow with
    // the number of days.
    for (int slot = firstSlot; slot <= totalSlots; ++slot) {
        const double x = slotX(slot);
        if (x > area.right())
            break;
        p.drawLine(QLineF(x, g.gridTop, x, rowsBottom));
    }
    p.setPen(QColor(160, 160, 160));
    for (int y : g.rowTops)
        p.drawLine(area.left(), y, area.right(), y);
    // Events.
    if (storage) {
        p.save();
        // Keeps events that start left of the first visible slot from running over the column of
        // resource names.
        p.setClipRect(QRect(g.gridLeft, g.gridTop, area.right() - g.gridLeft + 1, rowsBottom - g.gridTop));
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            const auto &column = layout.columns[c];
            const int laneHeight = g.rowHeight;
            for (const auto &item : column.items) {
                const TSchedulerEvent *e = storage->FindEvent(item.id);
                if (!e || (s.m_dragPreview && s.m_dragPreview->Id() == item.id))
                    continue;
                // At least 4 pixels wide, so that a very short event stays visible and can be
                // grabbed.
                const double a = timeX(item.start), b = std::max(a + 4, timeX(item.finish));
                if (b < g.gridLeft || a > area.right())
                    continue;
                PaintEvent(*e, QRectF(a, g.rowTops[c] + 3 + item.lane * laneHeight, b - a, laneHeight - 1), s.m_selectedEvents.contains(item.id), false);
            }
            if (s.m_dragPreview && (s.m_dragPreview->IsSharedWith(column.resourceId) || column.resourceId == -1
                                    || (s.m_dragPreview->ResourceIds().isEmpty() && s.m_showNoResource))) {
                const double a = timeX(s.m_dragPreview->Start), b = std::max(a + 4, timeX(s.m_dragPreview->Finish));
                // Drawn in the first lane, because the preview is not part of the layout and has
                // no lane of its own.
                PaintEvent(*s.m_dragPreview, QRectF(a, g.rowTops[c] + 3, b - a, laneHeight - 1), true, true);
            }
        }
        p.restore();
    }
    // Headers: days and hours across, bays down the side.
    const QColor headerColor(222, 230, 246);
    p.fillRect(QRect(area.left(), area.top(), area.width(), 2 * g.rowHeight), headerColor);
    p.fillRect(QRect(area.left(), g.gridTop, TimelineHeaderWidth, rowsBottom - g.gridTop), headerColor);
    p.save();
    // The header of a day scrolled partly out begins left of the grid. The clip keeps it off the
    // corner above the resource names, and it is lifted again before those names are drawn.
    p.setClipRect(QRect(g.gridLeft, area.top(), area.right() - g.gridLeft + 1, 2 * g.rowHeight));
    for (int d = 0; d < layout.days.size(); ++d) {
        const QRectF r(slotX(d * g.slotsPerDay), area.top(), g.slotsPerDay * g.slotWidth, g.rowHeight);
        p.setPen(QColor(140, 150, 170));
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QLocale().toString(layout.days[d], QStringLiteral("dddd, MMMM d")));
        // An hour label covers two half-hour slots.
        for (int slot = 0; slot < g.slotsPerDay; slot += 2) {
            const QRectF hr(slotX(d * g.slotsPerDay + slot), area.top() + g.rowHeight, 2 * g.slotWidth, g.rowHeight);
            if (hr.right() < g.gridLeft || hr.left() > area.right())
                continue;
            p.setPen(QColor(140, 150, 170));
            p.drawRect(hr);
            p.setPen(Qt::black);
            p.drawText(hr, Qt::AlignCenter, QTime(0, 0).addSecs(int(g.firstMinute + slot * 30) * 60).toString(QStringLiteral("h ap")));
        }
    }
    p.restore();
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const TSchedulerResource *resource = ResourceOf(storage, layout.columns[c].resourceId);
        const QRect r(area.left(), g.rowTops[c], TimelineHeaderWidth, g.rowTops[c + 1] - g.rowTops[c]);
        p.setPen(QColor(140, 150, 170));
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, resource ? resource->Name : QString());
    }
}

// Only reads the scheduler's state and draws it. The layout normally exists already and is reused,
// so a scroll costs a new geometry and no new layout.
void TScheduler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Layout &layout = CurrentLayout();
    const Geometry g = MakeGeometry(ContentArea(), m_scroll->value(), m_rowHeight);
    // Covers the entire widget, as WA_OpaquePaintEvent requires. It comes before the clip, so the
    // corners beside the bars are filled too.
    painter.fillRect(rect(), palette().window());
    // A partly shown last row stops where the bar and the scroll bar begin.
    painter.setClipRect(g.area);
    TSchedulerPainter painterHelper(*this, layout, g, painter);
    // Passed on so that event texts can move out from under the buttons, which lie above the
    // painted area as child widgets.
    for (const QToolButton *button : {m_prevEventButton, m_nextEventButton})
        if (button->isVisibleTo(this))
            painterHelper.covered.append(QRectF(button->geometry()));
    if (m_viewType == TSchedulerViewType::Day)
        painterHelper.PaintDay(false);
    else
        painterHelper.PaintTimeline();
}

// Paints one day of the given resources through the normal layout code by changing the scheduler's
// state for the duration of the call and putting it back. Neither Invalidate nor a signal is
// involved, so scroll bar, buttons and listeners notice nothing. Only the first id is looked up
// and the list's length sets the page size, so the ids must follow one another in storage order.
// An empty list keeps the current page.
void TScheduler::PaintForPrint(QPainter &painter, const QRectF &rect, const QDate &day, const QList<int> &resourceIds) const
{
    // A private copy of the settings for this one page.
    TScheduler &self = const_cast<TScheduler &>(*this);
    const auto savedDays = m_days;
    const int savedFirst = m_firstResource, savedPerPage = m_perPage;
    const auto savedType = m_viewType;
    // Moving the cached layout out leaves none, which makes CurrentLayout build one for the page.
    // The screen's layout is put back at the end and need not be built again.
    auto savedLayout = std::move(m_layout);
    self.m_days = {day};
    self.m_viewType = TSchedulerViewType::Day;
    if (m_storage && !resourceIds.isEmpty()) {
        int first = 0;
        for (int i = 0; i < m_storage->ResourceCount(); ++i)
            if (m_storage->Resource(i).ResourceID == resourceIds.first()) {
                first = i;
                break;
            }
        self.m_firstResource = first;
        self.m_perPage = int(resourceIds.size());
    }
    {
        const Layout &layout = CurrentLayout();
        const int rows = RowCount();
        const int headerRows = 2;
        const double allDay = m_allDayInContent ? 0 : std::max(1, layout.allDayRows) * AllDayRowHeight + 4;
        // The rows share what the all-day strip leaves, with two header rows added. A height of
        // 1000 with an empty strip gives (1000 - 24) / (48 + 2) = 19 pixels. The strip is computed
        // just as in MakeGeometry, so the parts add up to the page.
        const int rowHeight = std::max(4, int((rect.height() - allDay) / (rows + headerRows)));
        const Geometry g = MakeGeometry(rect.toAlignedRect(), 0, rowHeight);
        painter.save();
        painter.setClipRect(rect);
        TSchedulerPainter helper(*this, layout, g, painter);
        helper.PaintDay(true);
        painter.restore();
    }
    self.m_days = savedDays;
    self.m_firstResource = savedFirst;
    self.m_perPage = savedPerPage;
    self.m_viewType = savedType;
    // Destroys the page's layout, which is why the reference to it is confined to the block above.
    m_layout = std::move(savedLayout);
}

// ---------------------------------------------------------------------------
// Hit testing

TSchedulerHit TScheduler::HitTest(const QPoint &point) const
{
    TSchedulerHit hit;
    const QRect area = ContentArea();
    if (!area.contains(point))
        return hit;
    const Layout &layout = CurrentLayout();
    const Geometry g = MakeGeometry(area, m_scroll->value(), m_rowHeight);
    if (layout.columns.empty())
        return hit;
    if (m_viewType == TSchedulerViewType::Day) {
        if (point.x() < g.gridLeft) {
            hit.kind = point.y() >= g.gridTop ? TSchedulerHit::TimeRuler : TSchedulerHit::None;
            return hit;
        }
        // Clamped, because rounding at the right edge could otherwise give an index past the last
        // column.
        const int c = std::clamp(int((point.x() - g.gridLeft) / g.columnWidth), 0, int(layout.columns.size()) - 1);
        const auto &column = layout.columns[std::size_t(c)];
        hit.date = column.date;
        hit.resourceId = column.resourceId;
        if (point.y() < g.headerTop + g.dateHeaderHeight) {
            hit.kind = TSchedulerHit::DateHeader;
            return hit;
        }
        if (point.y() < g.allDayTop) {
            hit.kind = TSchedulerHit::ResourceHeader;
            return hit;
        }
        if (point.y() < g.gridTop) {
            hit.kind = TSchedulerHit::AllDayArea;
            hit.time = ToDate(column.date);
            // The 2 is the gap above the first row in PaintDay. A point below the last event stays
            // a hit on the strip itself.
            const int row = (point.y() - g.allDayTop - 2) / AllDayRowHeight;
            if (row >= 0 && row < int(column.allDay.size())) {
                hit.kind = TSchedulerHit::Event;
                hit.eventId = column.allDay[std::size_t(row)];
            }
            return hit;
        }
        const double minute = g.firstMinute + (g.firstRow + double(point.y() - g.gridTop) / g.rowHeight) * 30.0;
        // Rounded down to the start of the half hour. With rows of 22 from gridTop 100, first row
        // 16 and a day from midnight, y = 150 gives 18.27 rows, about minute 548, and so 540,
        // which is 9:00.
        const double cellMinute = std::floor((minute - g.firstMinute) / 30.0) * 30.0 + g.firstMinute;
        hit.kind = TSchedulerHit::Content;
        // Points below the last row still give the last half hour of the day, so the time stays on
        // this column's date.
        hit.time = RoundMinute(At(column.date, std::clamp(cellMinute, 0.0, 1440.0 - 30)));
        const double x0 = g.gridLeft + c * g.columnWidth + 1, w = g.columnWidth - 8;
        // Walked backwards, since later items are painted over earlier ones and the topmost should
        // be found.
        for (auto it = column.items.rbegin(); it != column.items.rend(); ++it) {
            const auto &item = *it;
            const double laneWidth = w / item.lanes;
            const double left = x0 + item.lane * laneWidth;
            const double y0 = g.MinuteY(MinutesFrom(item.start, column.date));
            const double y1 = std::max(y0 + 4, g.MinuteY(MinutesFrom(item.finish, column.date)));
            if (point.x() >= left && point.x() < left + laneWidth && point.y() >= y0 && point.y() < y1) {
                hit.kind = TSchedulerHit::Event;
                hit.eventId = item.id;
                const TSchedulerEvent *e = m_storage ? m_storage->FindEvent(item.id) : nullptr;
                const bool whole = e && IsWholeDay(*e);
                // An edge counts only where the event really begins or ends. Of an event from
                // 22:00 to 02:00, the first day's piece can be pulled at its top and the second
                // day's at its bottom, but neither at midnight. Whole-day events have no edges
                // here.
                if (!whole && point.y() < y0 + EdgeGrip && item.start == (e ? e->Start : item.start))
                    hit.edge = TSchedulerHit::StartEdge;
                else if (!whole && point.y() >= y1 - EdgeGrip && e && item.finish == e->Finish)
                    hit.edge = TSchedulerHit::FinishEdge;
                break;
            }
        }
        return hit;
    }
    // Timeline.
    if (point.y() < g.gridTop) {
        hit.kind = TSchedulerHit::DateHeader;
        return hit;
    }
    int c = -1;
    // The last entry of rowTops is the bottom of the last row, hence the loop over pairs. A point
    // below it belongs to no resource and gives no hit.
    for (std::size_t i = 0; i + 1 < g.rowTops.size(); ++i)
        if (point.y() >= g.rowTops[i] && point.y() < g.rowTops[i + 1])
            c = int(i);
    if (c < 0)
        return hit;
    const auto &column = layout.columns[std::size_t(c)];
    hit.resourceId = column.resourceId;
    if (point.x() < g.gridLeft) {
        hit.kind = TSchedulerHit::ResourceHeader;
        return hit;
    }
    const int slot = g.firstRow + int((point.x() - g.gridLeft) / g.slotWidth);
    // Slots are counted across the days, so dividing by the slots of a day gives the day and the
    // remainder its slot. With 20 slots a day, slot 43 is the fourth slot of the third day. Space
    // to the right of the last day counts as that day.
    const int dayIndex = std::clamp(slot / std::max(1, g.slotsPerDay), 0, int(layout.days.size()) - 1);
    hit.date = layout.days[dayIndex];
    hit.kind = TSchedulerHit::Content;
    hit.time = RoundMinute(At(hit.date, g.firstMinute + (slot - dayIndex * g.slotsPerDay) * 30.0));
    auto timeX = [&](TDateTime t) {
        const QDate day = DateOf(t + 1e-9);
        const int index = int(layout.days.indexOf(day));
        if (index < 0)
            return day < layout.days.first() ? -1e9 : 1e9;
        const double s = std::clamp((MinutesFrom(t, day) - g.firstMinute) / 30.0, 0.0, double(g.slotsPerDay));
        return g.gridLeft + (index * g.slotsPerDay + s - g.firstRow) * g.slotWidth;
    };
    for (const auto &item : column.items) {
        const double a = timeX(item.start), b = std::max(a + 4, timeX(item.finish));
        const double top = g.rowTops[std::size_t(c)] + 3 + item.lane * g.rowHeight;
        if (point.x() >= a && point.x() < b && point.y() >= top && point.y() < top + g.rowHeight - 1) {
            hit.kind = TSchedulerHit::Event;
            hit.eventId = item.id;
            if (point.x() < a + EdgeGrip)
                hit.edge = TSchedulerHit::StartEdge;
            else if (point.x() >= b - EdgeGrip)
                hit.edge = TSchedulerHit::FinishEdge;
            break;
        }
    }
    return hit;
}

// The places where an event is drawn, one for each column it appears in. In the day view they are
// not cut to the visible part and may lie above or below it; in the timeline only what is on
// screen is found.
QList<QRect> TScheduler::EventRects(qint64 id) const
{
    QList<QRect> rects;
    const QRect area = ContentArea();
    const Layout &layout = CurrentLayout();
    const Geometry g = MakeGeometry(area, m_scroll->value(), m_rowHeight);
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const auto &column = layout.columns[c];
        if (m_viewType == TSchedulerViewType::Day) {
            for (std::size_t row = 0; row < column.allDay.size(); ++row)
                if (column.allDay[row] == id)
                    rects.append(QRectF(g.gridLeft + c * g.columnWidth + 2, g.allDayTop + 2 + row * AllDayRowHeight, g.columnWidth - 4, AllDayRowHeight - 2).toRect());
            const double x0 = g.gridLeft + c * g.columnWidth + 1, w = g.columnWidth - 8;
            for (const auto &item : column.items)
                if (item.id == id) {
                    const double laneWidth = w / item.lanes;
                    const double y0 = g.MinuteY(MinutesFrom(item.start, column.date));
                    const double y1 = std::max(y0 + 4, g.MinuteY(MinutesFrom(item.finish, column.date)));
                    rects.append(QRectF(x0 + item.lane * laneWidth, y0, laneWidth, y1 - y0).toRect());
                }
        } else {
            for (const auto &item : column.items)
                if (item.id == id) {
                    // Found through hit testing along the row.
                    const int top = g.rowTops[c] + 3 + item.lane * g.rowHeight;
                    int left = -1, right = -1;
                    // Probes the middle of the lane pixel by pixel and takes the first unbroken
                    // run of hits, so the rectangle is exactly what a click would find.
                    for (int x = g.gridLeft; x <= area.right(); ++x) {
                        const TSchedulerHit h = HitTest(QPoint(x, top + g.rowHeight / 2));
                        if (h.kind == TSchedulerHit::Event && h.eventId == id) {
                            if (left < 0)
                                left = x;
                            right = x;
                        } else if (left >= 0) {
                            break;
                        }
                    }
                    if (left >= 0)
                        rects.append(QRect(left, top, right - left + 1, g.rowHeight - 1));
                }
        }
    }
    return rects;
}

// The cell at a given time, for a date and resource that are shown; otherwise an empty rectangle.
// The result is not limited to the visible area, and a time between two slots gives a rectangle
// that starts between them.
QRect TScheduler::CellRect(const QDate &date, int resourceId, TDateTime time) const
{
    const Layout &layout = CurrentLayout();
    const Geometry g = MakeGeometry(ContentArea(), m_scroll->value(), m_rowHeight);
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const auto &column = layout.columns[c];
        if (column.resourceId != resourceId)
            continue;
        if (m_viewType == TSchedulerViewType::Day) {
            if (column.date != date)
                continue;
            const double y = g.MinuteY(MinutesFrom(time, date));
            return QRectF(g.gridLeft + c * g.columnWidth, y, g.columnWidth, g.rowHeight).toRect();
        }
        const int dayIndex = int(layout.days.indexOf(date));
        if (dayIndex < 0)
            return {};
        const double slot = dayIndex * g.slotsPerDay + (MinutesFrom(time, date) - g.firstMinute) / 30.0 - g.firstRow;
        return QRectF(g.gridLeft + slot * g.slotWidth, g.rowTops[c], g.slotWidth, g.rowTops[c + 1] - g.rowTops[c]).toRect();
    }
    return {};
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TScheduler::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    // The edit is finished before the hit test, because storing its text can change the layout
    // under the pointer.
    if (m_inPlace)
        CommitInPlace();
    const TSchedulerHit hit = HitTest(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    // Kept as the anchor: Selecting extends the block from this cell, and UpdateDrag measures time
    // and resource from it.
    m_pressHit = hit;
    if (event->button() == Qt::RightButton) {
        if (hit.kind == TSchedulerHit::Event) {
            if (!m_selectedEvents.contains(hit.eventId))
                SelectEvent(hit.eventId);
        } else if (hit.kind == TSchedulerHit::Content || hit.kind == TSchedulerHit::AllDayArea) {
            ClearEventSelection();
            // A right click inside the marked block leaves it as it is, so the menu can act on the
            // whole block. A click elsewhere marks the cell under the pointer first.
            const bool inside = m_selResource == hit.resourceId && hit.time >= m_selStart && hit.time < m_selFinish;
            if (!inside)
                SetSelection(hit.time, hit.time + (hit.kind == TSchedulerHit::AllDayArea ? 1.0 : m_timeScale / 1440.0), hit.resourceId);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (hit.kind == TSchedulerHit::Event) {
        // Ctrl adds the event to the selection or takes it out again.
        if (event->modifiers() & Qt::ControlModifier) {
            if (m_selectedEvents.contains(hit.eventId))
                m_selectedEvents.removeAll(hit.eventId);
            else
                m_selectedEvents.append(hit.eventId);
            ClearCellSelection();
            update();
            emit EventSelectionChanged();
        } else if (!m_selectedEvents.contains(hit.eventId) || m_selectedEvents.size() > 1) {
            SelectEvent(hit.eventId);
        } else {
            ClearCellSelection();
        }
        m_dragId = hit.eventId;
        m_dragEdge = hit.edge;
        // Not yet a drag: mouseMoveEvent starts it when the pointer has moved far enough. In a
        // read-only scheduler the mode stays None, so an event can be selected but not moved.
        m_mode = m_readOnly ? Mode::None : Mode::PendingDrag;
        return;
    }
    if (hit.kind == TSchedulerHit::Content || hit.kind == TSchedulerHit::AllDayArea) {
        ClearEventSelection();
        const double length = hit.kind == TSchedulerHit::AllDayArea ? 1.0 : m_timeScale / 1440.0;
        // Shift widens an existing block to take in the clicked cell, within the same resource
        // only. A block of 9:00-10:00 with a click on 11:00 at a scale of 30 becomes 9:00-11:30.
        if (event->modifiers() & Qt::ShiftModifier && hit.resourceId == m_selResource && m_selFinish > m_selStart)
            SetSelection(std::min(m_selStart, hit.time), std::max(m_selFinish, hit.time + length), hit.resourceId);
        else
            SetSelection(hit.time, hit.time + length, hit.resourceId);
        m_mode = Mode::Selecting;
    }
}

void TScheduler::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // No button action is running, so the move only sets the cursor; the arrow is restored when
    // the pointer leaves an edge.
    if (m_mode == Mode::None) {
        const TSchedulerHit hit = HitTest(pos);
        const bool edge = !m_readOnly && hit.edge != TSchedulerHit::NoEdge;
        setCursor(edge ? (m_viewType == TSchedulerViewType::Day ? Qt::SizeVerCursor : Qt::SizeHorCursor) : Qt::ArrowCursor);
        return;
    }
    if (m_mode == Mode::Selecting) {
        const TSchedulerHit hit = HitTest(pos);
        // Moves over another resource, or over another day in the day view, leave the block as it
        // last was. Cells covered by an event still count, so a block can be drawn across it.
        if ((hit.kind != TSchedulerHit::Content && hit.kind != TSchedulerHit::Event) || hit.resourceId != m_pressHit.resourceId)
            return;
        if (m_viewType == TSchedulerViewType::Day && hit.date != m_pressHit.date)
            return;
        const double length = m_timeScale / 1440.0;
        // Built from the pressed cell each time and not from the present block, so the block
        // shrinks again when the pointer comes back. The added length includes the cell under the
        // pointer.
        SetSelection(std::min(hit.time, m_pressHit.time), std::max(hit.time, m_pressHit.time) + length, m_pressHit.resourceId);
        return;
    }
    if (m_mode == Mode::PendingDrag) {
        // Small movements during a click are not taken for a drag.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        StartDrag(pos);
    }
    // Asked again after StartDrag, which may have refused and set the mode to None. If it agreed,
    // the same movement already updates the preview.
    if (m_mode == Mode::Dragging || m_mode == Mode::Resizing)
        UpdateDrag(pos);
}

void TScheduler::mouseReleaseEvent(QMouseEvent *)
{
    if (m_mode == Mode::Dragging || m_mode == Mode::Resizing)
        FinishDrag();
    m_mode = Mode::None;
}

// Asks the handler for resizing or for moving, depending on the edge found at the press. The
// preview is filled only if it agrees; the painter takes a filled preview as the sign to hide the
// stored event.
void TScheduler::StartDrag(const QPoint &)
{
    const TSchedulerEvent *e = m_storage ? m_storage->FindEvent(m_dragId) : nullptr;
    if (!e) {
        m_mode = Mode::None;
        return;
    }
    bool allow = true;
    if (m_dragEdge != TSchedulerHit::NoEdge) {
        if (OnBeforeSizingEvent)
            OnBeforeSizingEvent(*e, allow);
        m_mode = allow ? Mode::Resizing : Mode::None;
    } else {
        if (OnBeforeDragEvent)
            OnBeforeDragEvent(*e, allow);
        m_mode = allow ? Mode::Dragging : Mode::None;
    }
    if (m_mode != Mode::None)
        m_dragPreview = *e;
}

void TScheduler::UpdateDrag(const QPoint &pos)
{
    // Looked up for each move, as the event may have been deleted meanwhile. The preview is
    // computed from the stored event and not from the last preview, so movements do not add up.
    const TSchedulerEvent *e = m_storage ? m_storage->FindEvent(m_dragId) : nullptr;
    if (!e || !m_dragPreview)
        return;
    const TSchedulerHit hit = HitTest(pos);
    if (hit.kind == TSchedulerHit::None || hit.kind == TSchedulerHit::TimeRuler || hit.kind == TSchedulerHit::DateHeader)
        return;
    TSchedulerEvent preview = *e;
    const double scale = m_timeScale / 1440.0;
    if (m_mode == Mode::Resizing) {
        if (hit.kind != TSchedulerHit::Content && hit.kind != TSchedulerHit::Event)
            return;
        // The event keeps at least one step of the time scale. With an end at 10:00 and a scale of
        // 30 the start stops at 9:30 however far down it is pulled; the finish takes in the cell
        // under the pointer and cannot come closer than one step to the start.
        if (m_dragEdge == TSchedulerHit::StartEdge)
            preview.Start = std::min(hit.time, RoundMinute(e->Finish - scale));
        else
            preview.Finish = std::max(RoundMinute(hit.time + scale), RoundMinute(e->Start + scale));
    } else {
        // Whole days for an all-day event or a drop on the all-day area; cells otherwise.
        const bool dayStep = (IsWholeDay(*e) && m_viewType == TSchedulerViewType::Day) || hit.kind == TSchedulerHit::AllDayArea;
        // The distance between the pressed cell and the present one, so the event keeps its length
        // and its odd minutes. An event of 9:10-10:00 grabbed in the 9:30 cell and moved to the
        // 11:00 cell shifts by 1:30 to 10:40-11:30.
        const TDateTime delta = dayStep ? ToDate(hit.date) - ToDate(m_pressHit.date) : hit.time - m_pressHit.time;
        preview.Start = RoundMinute(e->Start + delta);
        preview.Finish = RoundMinute(e->Finish + delta);
        // From the bay it was grabbed in to the bay under the pointer; its other bays stay.
        const int from = m_pressHit.resourceId, to = hit.resourceId;
        // An event of resources 1 and 2 grabbed under 1 becomes 3 and 2 over resource 3, but just
        // 2 when dropped on 2, so no resource appears twice. An event without resources, shown in
        // each column, gets the one it is dropped on.
        if (to != from && to != -1) {
            QList<int> ids = e->ResourceIds();
            if (from == -1) {
                if (!ids.contains(to))
                    ids.append(to);
            } else {
                const int index = int(ids.indexOf(from));
                if (ids.contains(to))
                    ids.removeAll(from);
                else if (index >= 0)
                    ids[index] = to;
                else
                    ids.append(to);
            }
            preview.SetResourceIds(ids);
        }
    }
    m_dragPreview = preview;
    update();
}

void TScheduler::FinishDrag()
{
    // Mode and preview are cleared before the handlers and Post run, so a repaint or a call back
    // into the scheduler during them no longer sees a drag. The mode is kept here to choose the
    // handler.
    const Mode mode = m_mode;
    m_mode = Mode::None;
    if (!m_dragPreview || !m_storage)
        return CancelDrag();
    TSchedulerEvent target = *m_dragPreview;
    m_dragPreview.reset();
    const TSchedulerEvent *e = m_storage->FindEvent(target.Id());
    // A drag that ended where it began is not reported and not stored, and neither is one whose
    // event has gone.
    if (!e || (e->Start == target.Start && e->Finish == target.Finish && e->ResourceIds() == target.ResourceIds())) {
        update();
        return;
    }
    bool accept = true;
    if (mode == Mode::Resizing) {
        if (OnAfterSizingEvent)
            OnAfterSizingEvent(target, accept);
    } else if (OnAfterDragEvent) {
        // The handler gets the copy that will be stored and may adjust it, or refuse it through
        // accept; the event then appears at its old place again.
        OnAfterDragEvent(target, accept);
    }
    if (accept)
        m_storage->Post(target);
    update();
}

// Only the preview is thrown away. The stored event has not been touched during the drag, so there
// is nothing to restore.
void TScheduler::CancelDrag()
{
    m_mode = Mode::None;
    m_dragPreview.reset();
    update();
}

// The first click of the pair has already been handled as a press, so the cell or day is selected
// by now and CreateEventViaDialog takes its times from there. The drag state is cleared, because a
// dialog opens next and the move must not continue behind it.
void TScheduler::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_mode = Mode::None;
    m_dragPreview.reset();
    const TSchedulerHit hit = HitTest(event->position().toPoint());
    if (hit.kind == TSchedulerHit::Event) {
        if (!m_selectedEvents.contains(hit.eventId))
            SelectEvent(hit.eventId);
        EditEvent(hit.eventId);
    } else if (hit.kind == TSchedulerHit::Content || hit.kind == TSchedulerHit::AllDayArea)
        CreateEventViaDialog(hit.kind == TSchedulerHit::AllDayArea);
}

void TScheduler::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Without a drag to cancel, Escape goes on to the base class, where a surrounding dialog
        // can get it.
        if (m_mode == Mode::Dragging || m_mode == Mode::Resizing || m_mode == Mode::PendingDrag) {
            CancelDrag();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_selectedEvents.isEmpty())
            EditEvent(m_selectedEvents.first());
        else
            CreateEventViaDialog(false);
        return;
    case Qt::Key_F2:
        if (!m_selectedEvents.isEmpty())
            EditEventInPlace(m_selectedEvents.first());
        return;
    case Qt::Key_Delete:
        DeleteSelectedEvents();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_viewType == TSchedulerViewType::Day && m_selFinish > m_selStart) {
            // The block becomes a single step long and moves by one step of the time scale: from
            // 9:00-10:00, Down gives 9:30-10:00 at a scale of 30. A step that would leave the day
            // is ignored, though the key still counts as used.
            const double step = (event->key() == Qt::Key_Up ? -1 : 1) * m_timeScale / 1440.0;
            const QDate day = DateOf(m_selStart + 1e-9);
            const TDateTime start = m_selStart + step;
            if (start >= ToDate(day) - 1e-9 && start + m_timeScale / 1440.0 <= ToDate(day) + 1 + 1e-9) {
                SetSelection(start, start + m_timeScale / 1440.0, m_selResource);
                MakeTimeVisible(m_selStart, m_selFinish);
            }
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TScheduler::wheelEvent(QWheelEvent *event)
{
    // An ordinary wheel notch is 120 units and moves three rows. Finer deltas, which would round
    // to nothing, move one row in their direction: 20 units upwards give -1.
    const int steps = -event->angleDelta().y() / 40;
    // A wheel turn is the user's own scrolling and does not come through actionTriggered, so the
    // remembered row has to be dropped here too.
    m_wantedRow.reset();
    m_scroll->setValue(m_scroll->value() + (steps == 0 ? (event->angleDelta().y() > 0 ? -1 : 1) : steps));
}

// ---------------------------------------------------------------------------
// Editing

bool TScheduler::RunBeforeEditing(TSchedulerEvent &event, bool inPlace)
{
    if (m_readOnly)
        return false;
    bool allow = true;
    if (OnBeforeEditing)
        OnBeforeEditing(event, allow, inPlace);
    return allow;
}

// The first one available does the work: the scheduler's own handler, then the factory set for the
// process, then the built-in dialog. The storage is passed along to the last two.
bool TScheduler::ShowEditor(TSchedulerEvent &event)
{
    if (!m_storage)
        return false;
    if (OnShowEventEditor)
        return OnShowEventEditor(event);
    if (const auto factory = SchedulerEventEditorFactory())
        return factory(*m_storage, event, this);
    return ShowSchedulerEventEditor(*m_storage, event, this);
}

void TScheduler::EditEvent(qint64 id)
{
    const TSchedulerEvent *stored = m_storage ? m_storage->FindEvent(id) : nullptr;
    if (!stored || m_readOnly)
        return;
    // Works on a copy, because the handler and the editor may change the event and the stored one
    // must not change before it is posted.
    TSchedulerEvent copy = *stored;
    if (RunBeforeEditing(copy, false))
        ShowEditor(copy);
}

// Takes the marked cells as the time of the new event, and the scheduler's selected resource if
// there is one. Nothing is added to the storage here; the prepared event only goes to the handler
// and the editor.
void TScheduler::CreateEventViaDialog(bool allDay)
{
    if (!m_storage || m_readOnly)
        return;
    TSchedulerEvent event = m_storage->NewEvent();
    TDateTime start = m_selStart, finish = m_selFinish;
    // Without marked cells the event starts at the beginning of work on the first shown day and
    // lasts one step of the time scale.
    if (finish <= start) {
        const QDate day = m_days.isEmpty() ? QDate::currentDate() : m_days.first();
        start = At(day, m_settings.WorkStart.hour() * 60 + m_settings.WorkStart.minute());
        finish = start + m_timeScale / 1440.0;
    }
    if (allDay) {
        start = ToDate(DateOf(start + 1e-9));
        // Widened to whole days and at least one. 10:00-10:30 becomes that day from midnight to
        // midnight. A block from the 3rd 0:00 to the 5th 0:00 ends on the 5th, since the nudge
        // keeps that midnight from adding another day.
        finish = std::max(start + 1, ToDate(DateOf(finish - 1e-9)) + 1);
    }
    event.Start = start;
    event.Finish = finish;
    event.AllDayEvent = allDay;
    if (m_selResource >= 0)
        event.SetResourceIds({m_selResource});
    if (RunBeforeEditing(event, false))
        ShowEditor(event);
}

void TScheduler::EditEventInPlace(qint64 id)
{
    const TSchedulerEvent *stored = m_storage ? m_storage->FindEvent(id) : nullptr;
    if (!stored || m_readOnly)
        return;
    TSchedulerEvent copy = *stored;
    if (!RunBeforeEditing(copy, true))
        return;
    // Asked for after the handler, so the edit is placed by the layout that is valid now. An event
    // that is not shown has no rectangle, and no edit opens.
    const QList<QRect> rects = EventRects(id);
    if (rects.isEmpty())
        return;
    delete m_inPlace;
    m_inPlace = new QLineEdit(this);
    m_inPlace->setObjectName(QStringLiteral("InPlaceEdit"));
    m_inPlaceId = id;
    QRect r = rects.first();
    // Short events are lower than a line edit needs, so the edit may reach below its event.
    r.setHeight(std::max(r.height(), m_inPlace->sizeHint().height()));
    m_inPlace->setGeometry(r);
    m_inPlace->setText(stored->Caption);
    m_inPlace->selectAll();
    m_inPlace->installEventFilter(this);
    connect(m_inPlace, &QLineEdit::returnPressed, this, [this] { CommitInPlace(); });
    // Return emits this signal after returnPressed. By then CommitInPlace has cleared m_inPlace,
    // so the text is not stored twice. The focus test leaves this path to the case where the user
    // goes elsewhere.
    connect(m_inPlace, &QLineEdit::editingFinished, this, [this] {
        if (m_inPlace && !m_inPlace->hasFocus())
            CommitInPlace();
    });
    m_inPlace->show();
    m_inPlace->setFocus();
}

void TScheduler::CommitInPlace()
{
    if (!m_inPlace)
        return;
    QLineEdit *edit = m_inPlace;
    // Cleared first: hiding the edit takes its focus away, which emits editingFinished and would
    // lead back in here.
    m_inPlace = nullptr;
    const QString text = edit->text();
    edit->hide();
    // Deleted later and not at once, because this method can be running inside a signal of the
    // edit itself.
    edit->deleteLater();
    const TSchedulerEvent *stored = m_storage ? m_storage->FindEvent(m_inPlaceId) : nullptr;
    // Posts only if the event still exists and its caption differs, so leaving the edit unchanged
    // does not touch the storage.
    if (stored && stored->Caption != text) {
        TSchedulerEvent copy = *stored;
        copy.Caption = text;
        m_storage->Post(copy);
    }
    setFocus();
}

bool TScheduler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inPlace && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        CancelInPlace();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TScheduler::CancelInPlace()
{
    if (!m_inPlace)
        return;
    m_inPlace->hide();
    m_inPlace->deleteLater();
    m_inPlace = nullptr;
    setFocus();
}

void TScheduler::DeleteSelectedEvents()
{
    if (!m_storage || m_readOnly)
        return;
    // A copy, since the Changed handler set in SetStorage removes deleted events from
    // m_selectedEvents while this loop is running.
    const QList<qint64> ids = m_selectedEvents;
    for (qint64 id : ids)
        m_storage->Delete(id);
}

// ---------------------------------------------------------------------------
// Pop-up menus

void TScheduler::FillEventMenu(QMenu &menu, qint64 id)
{
    const TSchedulerEvent *e = m_storage ? m_storage->FindEvent(id) : nullptr;
    if (!e)
        return;
    menu.addAction(Text("&Open"), this, [this, id] { EditEvent(id); })->setObjectName(QStringLiteral("Open"));
    // Looks the event up again when an entry is chosen; the pointer used to fill the menu may no
    // longer be valid then. The entries capture this function by copy, as FillEventMenu has
    // returned by that time.
    auto change = [this](qint64 eventId, const std::function<void(TSchedulerEvent &)> &edit) {
        const TSchedulerEvent *stored = m_storage ? m_storage->FindEvent(eventId) : nullptr;
        if (!stored)
            return;
        TSchedulerEvent copy = *stored;
        edit(copy);
        m_storage->Post(copy);
    };
    QMenu *labels = menu.addMenu(Text("&Label"));
    labels->setObjectName(QStringLiteral("Label"));
    const auto &labelList = SchedulerLabels();
    for (int i = 0; i < labelList.size(); ++i) {
        const int color = labelList[i].Color;
        QAction *a = labels->addAction(labelList[i].Caption);
        a->setCheckable(true);
        a->setChecked(e->LabelColor == color);
        QPixmap swatch(12, 12);
        swatch.fill(SchedulerColor(color));
        a->setIcon(QIcon(swatch));
        connect(a, &QAction::triggered, this, [=, this] {
            for (qint64 selected : m_selectedEvents)
                change(selected, [color](TSchedulerEvent &ev) { ev.LabelColor = color; });
        });
    }
    QMenu *states = menu.addMenu(Text("&Show Time As"));
    states->setObjectName(QStringLiteral("ShowTimeAs"));
    // The index is compared with State and stored in it, so the order must follow the numbers of
    // the es constants.
    const char *stateTexts[] = {"&Free", "&Tentative", "&Busy", "&Out of Office"};
    for (int state = 0; state < 4; ++state) {
        QAction *a = states->addAction(Text(stateTexts[state]));
        a->setCheckable(true);
        a->setChecked(e->State == state);
        connect(a, &QAction::triggered, this, [=, this] {
            for (qint64 selected : m_selectedEvents)
                change(selected, [state](TSchedulerEvent &ev) { ev.State = state; });
        });
    }
    menu.addSeparator();
    menu.addAction(Text("&Delete"), this, [this] { DeleteSelectedEvents(); })->setObjectName(QStringLiteral("Delete"));
    // Disables the top-level entries, and with them the label and state submenus, which can then
    // not be opened.
    if (m_readOnly)
        for (QAction *a : menu.actions())
            a->setEnabled(false);
}

void TScheduler::FillContentMenu(QMenu &menu)
{
    QAction *newEvent = menu.addAction(Text("&New Event"), this, [this] { CreateEventViaDialog(false); });
    newEvent->setObjectName(QStringLiteral("NewEvent"));
    QAction *newAllDay = menu.addAction(Text("New All Day &Event"), this, [this] { CreateEventViaDialog(true); });
    newAllDay->setObjectName(QStringLiteral("NewAllDayEvent"));
    newEvent->setEnabled(!m_readOnly);
    newAllDay->setEnabled(!m_readOnly);
    menu.addSeparator();
    menu.addAction(Text("&Today"), this, [this] { GoToDate(QDate::currentDate()); })->setObjectName(QStringLiteral("Today"));
    menu.addAction(Text("&Go to Date..."), this, [this] { GoToDateDialog(); })->setObjectName(QStringLiteral("GoToDate"));
    const QDate day = DateOf(m_selStart + 1e-9);
    // The day is fixed when the menu is filled, so a later change of the selection does not alter
    // where the entry leads.
    QAction *thisDay = menu.addAction(Text("Go to This Day"), this, [this, day] { SetSelectedDays({day}); });
    thisDay->setObjectName(QStringLiteral("GoToThisDay"));
    // Of use only when several days are shown and cells are marked; without marked cells there is
    // no day to go to.
    thisDay->setEnabled(m_days.size() > 1 && m_selFinish > m_selStart);
}

// Starts on the first shown day, and GoToDate then keeps the length of the present span.
// Cancelling changes nothing.
void TScheduler::GoToDateDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(Text("Go to Date"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QDateEdit(m_days.isEmpty() ? QDate::currentDate() : m_days.first(), &dialog);
    edit->setCalendarPopup(true);
    OpenCalendarByKeys(edit);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted)
        GoToDate(edit->date());
}

// For a mouse click the press before it has normally set the selection already. The menu is filled
// after that, because its entries and their state depend on the selected events and cells.
void TScheduler::contextMenuEvent(QContextMenuEvent *event)
{
    const TSchedulerHit hit = HitTest(event->pos());
    if (hit.kind != TSchedulerHit::Event && hit.kind != TSchedulerHit::Content && hit.kind != TSchedulerHit::AllDayArea)
        return;
    if (event->reason() != QContextMenuEvent::Mouse) {
        // The keyboard's menu key: on the selection.
    } else if (hit.kind == TSchedulerHit::Event && !m_selectedEvents.contains(hit.eventId)) {
        SelectEvent(hit.eventId);
    }
    QMenu menu(this);
    const bool forEvent = hit.kind == TSchedulerHit::Event;
    if (forEvent)
        FillEventMenu(menu, hit.eventId);
    else
        FillContentMenu(menu);
    bool handled = false;
    // The handler receives the filled menu and can add or remove entries. If it sets handled, the
    // menu is not opened here. The menu lives on the stack, so it must not be kept beyond this
    // call.
    if (OnContextPopup)
        OnContextPopup(&menu, forEvent, handled);
    if (!handled)
        menu.exec(event->globalPos());
}

} // namespace korv
