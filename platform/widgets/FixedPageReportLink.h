#pragma once

#include "ReportLink.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace korv {

// Prints forms laid out at a fixed size in screen pixels, one page widget per
// printed page: each is scaled whole onto the content of its page (inside
// the margins) with its aspect kept, centred across and at the top. The
// component is the form that holds the page widgets; the link owns neither.
// Preview, printer and PDF all paint through PaintPage, as every link does.
class TFixedPageReportLink : public TReportLink {
public:
    // The receipt and the print forms are designed at 700 by 950 pixels.
    static constexpr QSize DefaultDesignSize{700, 950};

    explicit TFixedPageReportLink(const QString &name, QWidget *form = nullptr,
                                  const QSize &designSize = DefaultDesignSize);

    QSize DesignSize() const { return m_designSize; }
    // Pages print in the order they are added.
    void AddPage(QWidget *page);
    void ClearPages();
    int PageWidgetCount() const { return int(m_pages.size()); }
    QWidget *PageWidget(int index) const;

    // The largest rectangle of the design's aspect inside the area, centred
    // across and at its top.
    static QRectF FitRect(const QSizeF &design, const QRectF &area);
    // Where the last prepared output draws each page, in device pixels.
    QRectF PageTarget() const { return m_target; }

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    QSize m_designSize;
    QList<QPointer<QWidget>> m_pages;
    QRectF m_target;
};

} // namespace korv
