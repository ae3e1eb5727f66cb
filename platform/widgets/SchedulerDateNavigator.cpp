/*
 * Draws a grid of small month calendars and turns clicks and drags on them into a span of chosen
 * days. Painting and hit testing take their rectangles from the same layout methods, so a click
 * finds the day drawn there. Days with events are bold, from a cached set that is rebuilt on
 * demand once m_boldValid is cleared. A finished gesture is passed to the attached scheduler, and
 * the scheduler's own changes come back through SelectedDaysChanged.
 */
#include "Scheduler.h"
#include "ReadableColor.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korv {

QString SchedulerNarrowDayName(int weekday, const QLocale &locale)
{
    // Weekdays run from 1 for Monday to 7 for Sunday. The C locale borrows the English names;
    // other locales keep their own.
    const QLocale names = locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
    return names.dayName(weekday, QLocale::NarrowFormat);
}

namespace {

constexpr int TitleRows = 2;   // month title, weekday names
// A 31-day month can begin in the last column: 6 blank cells and 31 days make 37, which needs a
// sixth row.
constexpr int WeekRows = 6;

} // namespace

TSchedulerDateNavigator::TSchedulerDateNavigator(QWidget *parent) : QWidget(parent)
{
    m_firstDayOfWeek = int(QLocale().firstDayOfWeek());
    const QDate today = QDate::currentDate();
    m_firstMonth = QDate(today.year(), today.month(), 1);
    m_selStart = m_selFinish = today;
    setMinimumSize(MonthSize());
}

void TSchedulerDateNavigator::SetScheduler(TScheduler *scheduler)
{
    // Cuts the old scheduler's connections first, or its selection changes would still move this
    // calendar.
    if (m_scheduler)
        disconnect(m_scheduler, nullptr, this, nullptr);
    m_scheduler = scheduler;
    if (!scheduler) {
        SetStorage(nullptr);
        return;
    }
    SetStorage(scheduler->Storage());
    // Copies the scheduler's days without going through Select, so nothing is sent back to it. An
    // empty list leaves the selection alone, and the shown months move only when the first chosen
    // day lies outside them.
    auto follow = [this] {
        if (!m_scheduler || m_scheduler->SelectedDays().isEmpty())
            return;
        const QDate first = m_scheduler->SelectedDays().first(), last = m_scheduler->SelectedDays().last();
        m_selStart = first;
        m_selFinish = last;
        if (first < FirstDate() || first > LastDate())
            m_firstMonth = QDate(first.year(), first.month(), 1);
        m_boldValid = false;
        update();
    };
    connect(scheduler, &TScheduler::SelectedDaysChanged, this, follow);
    follow();
}

void TSchedulerDateNavigator::SetStorage(TSchedulerStorage *storage)
{
    disconnect(m_storageConnection);
    m_storage = storage;
    if (storage)
        m_storageConnection = connect(storage, &TSchedulerStorage::Changed, this, [this] {
            m_boldValid = false;
            update();
        });
    m_boldValid = false;
    update();
}

void TSchedulerDateNavigator::SetFirstDayOfWeek(int day)
{
    // The week arithmetic in MonthGridStart and paintEvent expects 1 to 7, so 0 becomes 1 and 9
    // becomes 7.
    m_firstDayOfWeek = std::clamp(day, 1, 7);
    update();
}

void TSchedulerDateNavigator::SetRowCount(int rows)
{
    m_rowCount = std::max(0, rows);
    updateGeometry();
    update();
}

QSize TSchedulerDateNavigator::MonthSize() const
{
    const QFontMetrics fm(font());
    // With a font height of 16 and "88" 14 pixels wide, a cell is max(22, 18) = 22, so a month is
    // 22 * 7 + 12 = 166 wide and 32 + 108 + 14 = 154 high. DayRect and paintEvent subtract the
    // same 12 to get the cell width back, so the three must change together.
    const int cell = std::max(fm.horizontalAdvance(QStringLiteral("88")) + 8, fm.height() + 2);
    return QSize(cell * 7 + 12, fm.height() * TitleRows + (fm.height() + 2) * WeekRows + 14);
}

int TSchedulerDateNavigator::Columns() const
{
    return std::max(1, width() / MonthSize().width());
}

int TSchedulerDateNavigator::Rows() const
{
    if (m_rowCount > 0)
        return m_rowCount;
    return std::max(1, height() / MonthSize().height());
}

int TSchedulerDateNavigator::ShownMonthCount() const
{
    return Columns() * Rows();
}

QDate TSchedulerDateNavigator::LastDate() const
{
    // Steps past the last shown month and back a day: from 1 March with two months shown, 1 May
    // less a day is 30 April.
    return m_firstMonth.addMonths(ShownMonthCount()).addDays(-1);
}

void TSchedulerDateNavigator::SetFirstShownMonth(const QDate &month)
{
    // Whatever day is passed becomes the 1st, because the grid offset and the day loops start from
    // the first of the month.
    m_firstMonth = QDate(month.year(), month.month(), 1);
    m_boldValid = false;
    update();
}

QSize TSchedulerDateNavigator::sizeHint() const
{
    const QSize month = MonthSize();
    return QSize(month.width(), month.height() * std::max(1, m_rowCount));
}

QRect TSchedulerDateNavigator::MonthRect(int index) const
{
    const QSize size = MonthSize();
    const int columns = Columns();
    return QRect(QPoint((index % columns) * size.width(), (index / columns) * size.height()), size);
}

QDate TSchedulerDateNavigator::MonthGridStart(const QDate &month) const
{
    // Blank cells before the 1st; the + 7 keeps the remainder from going negative. A month
    // starting on Wednesday (3) in a week starting on Sunday (7) gives (3 - 7 + 7) % 7 = 3.
    const int offset = (month.dayOfWeek() - m_firstDayOfWeek + 7) % 7;
    return month.addDays(-offset);
}

QRect TSchedulerDateNavigator::DayRect(const QDate &day) const
{
    const QFontMetrics fm(font());
    const int cell = (MonthSize().width() - 12) / 7, rowHeight = fm.height() + 2;
    for (int i = 0; i < ShownMonthCount(); ++i) {
        const QDate month = m_firstMonth.addMonths(i);
        if (day.year() != month.year() || day.month() != month.month())
            continue;
        const QRect r = MonthRect(i);
        // Cells counted from the grid's start: with 3 blank cells the 15th has index 17, which is
        // column 3 of row 2, both from zero.
        const int index = int(MonthGridStart(month).daysTo(day));
        return QRect(r.left() + 6 + (index % 7) * cell, r.top() + fm.height() * TitleRows + 8 + (index / 7) * rowHeight, cell, rowHeight);
    }
    return {};
}

// Titles, weekday names, margins and blank cells give an invalid date, which the mouse handlers
// check before using it.
QDate TSchedulerDateNavigator::DateAt(const QPoint &point) const
{
    for (int i = 0; i < ShownMonthCount(); ++i) {
        if (!MonthRect(i).contains(point))
            continue;
        const QDate month = m_firstMonth.addMonths(i);
        for (QDate d = month; d.month() == month.month(); d = d.addDays(1))
            if (DayRect(d).contains(point))
                return d;
    }
    return {};
}

void TSchedulerDateNavigator::UpdateBold()
{
    if (m_boldValid)
        return;
    m_bold = std::make_unique<QSet<QDate>>();
    // Set before the storage check, so that without a storage the empty set counts as up to date.
    m_boldValid = true;
    if (!m_storage)
        return;
    const TDateTime first = ToDate(FirstDate()), last = ToDate(LastDate()) + 1;
    for (const TSchedulerEvent *e : m_storage->EventsInRange(first, last)) {
        // Clipped to the shown days, so a long event is not walked day by day outside them. Below,
        // the max with Start keeps a zero-length event at midnight on its own day.
        const QDate a = std::max(DateOf(e->Start), FirstDate());
        // An event ending at midnight does not touch the next day.
        const QDate b = std::min(DateOf(std::max(e->Start, e->Finish - 1e-7)), LastDate());
        for (QDate d = a; d <= b; d = d.addDays(1))
            m_bold->insert(d);
    }
}

bool TSchedulerDateNavigator::IsBold(const QDate &day) const
{
    // The set is a cache filled on first use, so building it from a const method changes no
    // visible state.
    const_cast<TSchedulerDateNavigator *>(this)->UpdateBold();
    return m_bold && m_bold->contains(day);
}

void TSchedulerDateNavigator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    UpdateBold();
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QLocale locale;
    // Most looks choose a light selection on a light field: where its fill
    // does not stand out, the selection is outlined in its own hue.
    const QColor field = palette().base().color(), fill = palette().highlight().color();
    const bool outlined = ContrastRatio(fill, field) < ReadablePictureContrast;
    const QColor outline = ReadableOn(fill, field, ReadablePictureContrast + 0.3);
    const QDate selFirst = std::min(m_selStart, m_selFinish), selLast = std::max(m_selStart, m_selFinish);
    for (int i = 0; i < ShownMonthCount(); ++i) {
        const QDate month = m_firstMonth.addMonths(i);
        const QRect r = MonthRect(i);
        const QRect title(r.left() + 2, r.top() + 2, r.width() - 4, fm.height() + 2);
        p.fillRect(title, QColor(222, 230, 246));
        p.setPen(Qt::black);
        QString caption = locale.standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
        // A single shown month is both first and last, and carries both arrows.
        if (i == 0)
            caption.prepend(QStringLiteral("\u25C0  "));
        if (i == ShownMonthCount() - 1)
            caption.append(QStringLiteral("  \u25B6"));
        p.drawText(title, Qt::AlignCenter, caption);
        const int cell = (r.width() - 12) / 7;
        // The letters stand on the field, as the days do.
        p.setPen(palette().text().color());
        for (int d = 0; d < 7; ++d) {
            // Goes to zero-based days and back: with Sunday (7) first, d = 0 gives 6 % 7 + 1 = 7
            // and d = 1 gives 7 % 7 + 1 = 1, Monday.
            const int weekday = (m_firstDayOfWeek - 1 + d) % 7 + 1;
            p.drawText(QRect(r.left() + 6 + d * cell, r.top() + fm.height() + 6, cell, fm.height()), Qt::AlignCenter,
                       SchedulerNarrowDayName(weekday, locale));
        }
        // A day of this month's page that is chosen: the month's other
        // days are not drawn here.
        const auto chosen = [&](const QDate &day) {
            return day >= selFirst && day <= selLast && day.month() == month.month() && day.year() == month.year();
        };
        for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
            const QRect cellRect = DayRect(d);
            const bool selected = chosen(d);
            if (selected)
                p.fillRect(cellRect, palette().highlight());
            p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
            p.setFont(IsBold(d) ? bold : font());
            p.drawText(cellRect, Qt::AlignCenter, QString::number(d.day()));
            if (selected && outlined) {
                // Round the selection's shape: each side with no chosen day beyond it.
                p.setPen(outline);
                // The row check matters at the end of a week: the next day may be chosen too but
                // sits on the row below, so the side line is still needed.
                const auto beside = [&](int days) {
                    return chosen(d.addDays(days)) && DayRect(d.addDays(days)).top() == cellRect.top();
                };
                if (!beside(-1))
                    p.drawLine(cellRect.topLeft(), cellRect.bottomLeft());
                if (!beside(1))
                    p.drawLine(cellRect.topRight(), cellRect.bottomRight());
                if (!chosen(d.addDays(-7)))
                    p.drawLine(cellRect.topLeft(), cellRect.topRight());
                if (!chosen(d.addDays(7)))
                    p.drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
            }
            if (d == QDate::currentDate()) {
                // Today's red frame stands on the day's ground, the
                // selection's where today is chosen: kept red where it
                // reads there, else made lighter or darker until it does.
                const QColor ground = selected ? palette().highlight().color() : palette().base().color();
                p.setPen(ReadableOn(QColor(200, 40, 40), ground, ReadablePictureContrast + 0.3));
                p.drawRect(cellRect.adjusted(0, 0, -1, -1));
            }
        }
        // The last day may have left the bold font set, and the next title is drawn with the
        // painter's current font.
        p.setFont(font());
    }
}

// Accepts the two days in either order. With notify false only this widget changes, as during a
// drag; with true the scheduler is given the days first and SelectionChanged follows.
void TSchedulerDateNavigator::Select(const QDate &start, const QDate &finish, bool notify)
{
    const QDate a = std::min(start, finish), b = std::max(start, finish);
    m_selStart = a;
    m_selFinish = b;
    update();
    if (!notify)
        return;
    if (m_scheduler)
        m_scheduler->SelectDays(a, b);
    emit SelectionChanged(a, b);
}

void TSchedulerDateNavigator::SetSelection(const QDate &start, const QDate &finish)
{
    Select(start, finish, false);
}

void TSchedulerDateNavigator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The arrows of the first and last month titles page by a month.
    const QFontMetrics fm(font());
    const QRect first = MonthRect(0), last = MonthRect(ShownMonthCount() - 1);
    if (pos.y() < first.top() + fm.height() + 4 && pos.x() < first.left() + 24 && first.contains(pos)) {
        SetFirstShownMonth(m_firstMonth.addMonths(-1));
        return;
    }
    if (pos.y() >= last.top() && pos.y() < last.top() + fm.height() + 4 && pos.x() > last.right() - 24 && last.contains(pos)) {
        SetFirstShownMonth(m_firstMonth.addMonths(1));
        return;
    }
    const QDate day = DateAt(pos);
    if (!day.isValid())
        return;
    // Shift extends from the last plain click and reports at once. The anchor stays, and no drag
    // starts, so the release that follows does nothing.
    if (event->modifiers() & Qt::ShiftModifier && m_anchor.isValid()) {
        Select(m_anchor, day, true);
        return;
    }
    m_anchor = day;
    m_dragging = true;
    Select(day, day, false);
}

void TSchedulerDateNavigator::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QDate day = DateAt(event->position().toPoint());
    if (day.isValid())
        Select(m_anchor, day, false);
}

void TSchedulerDateNavigator::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const QDate day = DateAt(event->position().toPoint());
    Select(m_anchor, day.isValid() ? day : m_selFinish, true);
}

void TSchedulerDateNavigator::resizeEvent(QResizeEvent *)
{
    // A new size can change how many months are shown, and with them the range of days the bold
    // set must cover.
    m_boldValid = false;
}

} // namespace korv
