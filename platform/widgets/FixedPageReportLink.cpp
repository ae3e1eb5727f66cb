#include "FixedPageReportLink.h"

#include <QLayout>
#include <QPainter>
#include <QPicture>

namespace korv {

TFixedPageReportLink::TFixedPageReportLink(const QString &name, QWidget *form, const QSize &designSize)
    : TReportLink(name), m_designSize(designSize)
{
    if (form)
        SetComponent(form);
}

void TFixedPageReportLink::AddPage(QWidget *page)
{
    if (page)
        m_pages << page;
}

void TFixedPageReportLink::ClearPages()
{
    m_pages.clear();
}

QWidget *TFixedPageReportLink::PageWidget(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

QRectF TFixedPageReportLink::FitRect(const QSizeF &design, const QRectF &area)
{
    if (design.isEmpty() || area.isEmpty())
        return QRectF(area.topLeft(), QSizeF());
    const QSizeF size = design.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(QPointF(area.left() + (area.width() - size.width()) / 2, area.top()), size);
}

bool TFixedPageReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<QWidget *>(component) != nullptr;
}

int TFixedPageReportLink::Paginate(QPaintDevice *, const QSizeF &contentSize)
{
    m_pages.removeIf([](const QPointer<QWidget> &page) { return page.isNull(); });
    m_target = FitRect(m_designSize, QRectF(ContentRect().topLeft(), contentSize));
    for (const QPointer<QWidget> &page : std::as_const(m_pages)) {
        page->resize(m_designSize);
        page->ensurePolished();
        // A page that was never shown has its layout still to do.
        if (page->layout())
            page->layout()->activate();
    }
    return int(m_pages.size());
}

void TFixedPageReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    QWidget *page = PageWidget(index);
    if (!page)
        return;
    const QRectF target(QPointF(m_target.left(), rect.top()), m_target.size());
    // Widgets render onto a printer through a bitmap; recorded as a picture
    // first, their text and lines stay text and lines in print and PDF.
    QPicture picture;
    {
        QPainter recorder(&picture);
        page->render(&recorder, QPoint(), QRegion(QRect(QPoint(), m_designSize)), QWidget::DrawChildren);
    }
    // A picture plays scaled from its own resolution to the device's.
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_designSize.width() * picture.logicalDpiX() / device->logicalDpiX(),
                  target.height() / m_designSize.height() * picture.logicalDpiY() / device->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace korv
