/*
 * Prints a scheduler as one page for each selected day and group of bays. Paginate builds the page
 * list and PaintContent looks pages up in it by index, so Paginate has to run first, and again
 * after the days or bays change.
 */
#include "SchedulerReportLink.h"

#include "Scheduler.h"

#include <QPainter>

namespace korv {

TSchedulerReportLink::TSchedulerReportLink(const QString &name, TScheduler *scheduler) : TReportLink(name)
{
    if (scheduler)
        SetComponent(scheduler);
}

TScheduler *TSchedulerReportLink::Scheduler() const
{
    return qobject_cast<TScheduler *>(Component());
}

bool TSchedulerReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<TScheduler *>(component) != nullptr;
}

int TSchedulerReportLink::Paginate(QPaintDevice *, const QSizeF &)
{
    m_pages.clear();
    TScheduler *scheduler = Scheduler();
    if (!scheduler)
        return 1;
    // The bays in pages of the scheduler's size.
    QList<QList<int>> bayPages;
    const TSchedulerStorage *storage = scheduler->Storage();
    const int count = storage ? storage->ResourceCount() : 0;
    // Zero per page means all bays together; the minimum of 1 keeps the step positive.
    const int perPage = scheduler->ResourcesPerPage() == 0 ? std::max(1, count) : scheduler->ResourcesPerPage();
    // Seven bays at three per page give groups of 3, 3 and 1; with two selected days that makes
    // six pages.
    for (int first = 0; first < count; first += perPage) {
        QList<int> ids;
        for (int i = first; i < std::min(count, first + perPage); ++i)
            ids.append(storage->Resource(i).ResourceID);
        bayPages.append(ids);
    }
    // Without bays each day still gets a page, with an empty id list.
    if (bayPages.isEmpty())
        bayPages.append(QList<int>());
    for (const QDate &day : scheduler->SelectedDays())
        for (const auto &ids : bayPages)
            m_pages.append({day, ids});
    // Reports one page even when no day is selected; PaintContent then finds no entry and draws
    // nothing.
    return std::max<int>(1, int(m_pages.size()));
}

void TSchedulerReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    TScheduler *scheduler = Scheduler();
    if (!scheduler || index < 0 || index >= m_pages.size())
        return;
    painter.save();
    QFont font = Font();
    // Device pixels: the font follows the device, not the screen.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() > 0 ? font.pointSizeF() : 8.0));
    painter.setFont(QFont(font, painter.device()));
    scheduler->PaintForPrint(painter, rect, m_pages[index].day, m_pages[index].resourceIds);
    painter.restore();
}

} // namespace korv
