#pragma once

#include "ReportLink.h"

#include <QDate>
#include <QList>

namespace korv {

class TScheduler;

// Prints a scheduler's day view: one page per shown day and page of bays,
// every row of the view on the page, appointments drawn as on screen.
class TSchedulerReportLink : public TReportLink {
public:
    explicit TSchedulerReportLink(const QString &name, TScheduler *scheduler = nullptr);

    TScheduler *Scheduler() const;

    // Of the last prepared output: the day and bays of each page.
    struct Page {
        QDate day;
        QList<int> resourceIds;
    };
    const QList<Page> &Pages() const { return m_pages; }

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    QList<Page> m_pages;
};

} // namespace korv
