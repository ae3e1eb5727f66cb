/*
 * Paints one image of an image list into a corner of a scroll area's viewport and holds it there
 * while the contents move. The setters store a changed value and invalidate; drawing waits for the
 * viewport's next paint event, which viewportEvent answers with the DrawBackground hook first and
 * the image on top. InvalidateTree carries a change down to the widgets the background may show
 * through, so they repaint together with the box.
 */
#include "ScrollBoxEx.h"

#include "widgets/ImageManifest.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace korv {
namespace {

constexpr int ScrollBarRoom = 20;

} // namespace

TScrollBoxEx::TScrollBoxEx(QWidget *parent) : QScrollArea(parent)
{
    // The image stays put while the contents move, so every scroll repaints
    // the whole box instead of shifting its pixels.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void TScrollBoxEx::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    viewport()->setAutoFillBackground(!transparent);
    InvalidateTree(this);
}

void TScrollBoxEx::SetImages(const ImageList *images)
{
    if (images == m_images)
        return;
    m_images = images;
    InvalidateTree(this);
}

void TScrollBoxEx::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    InvalidateTree(this);
}

void TScrollBoxEx::SetImageAlignment(TImageAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    InvalidateTree(this);
}

void TScrollBoxEx::SetImageOffset(int offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    InvalidateTree(this);
}

QPoint TScrollBoxEx::ImagePosition(TImageAlignment alignment, int offset, const QSize &box, const QSize &image,
                                   bool verticalBarVisible, bool horizontalBarVisible)
{
    // The box is the whole widget, bars included, so a visible bar's room comes off as well. A box
    // 200 wide with an image 32 wide, offset 8 and a vertical bar gives right = 200 - 32 - 8 - 20
    // = 140.
    const int right = box.width() - image.width() - offset - (verticalBarVisible ? ScrollBarRoom : 0);
    const int bottom = box.height() - image.height() - offset - (horizontalBarVisible ? ScrollBarRoom : 0);
    switch (alignment) {
    case iaTopLeft:
        return QPoint(offset, offset);
    case iaTopRight:
        return QPoint(right, offset);
    case iaBottomLeft:
        return QPoint(offset, bottom);
    case iaBottomRight:
        break;
    }
    return QPoint(right, bottom);
}

bool TScrollBoxEx::IsTransparentChild(const QObject *child)
{
    for (const char *name : {"Transparent", "ParentBackground", "NativeBackground"}) {
        // A name the child does not have gives an invalid QVariant, so a widget with none of the
        // three counts as opaque. A bool true converts to 1.
        const QVariant value = child->property(name);
        if (value.isValid() && value.toInt() == 1)
            return true;
    }
    return false;
}

void TScrollBoxEx::InvalidateTree(QWidget *widget)
{
    widget->update();
    // Direct children only, because the recursion goes deeper by itself; an opaque child ends the
    // descent for everything below it.
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child == viewport() || child == this->widget() || IsTransparentChild(child))
            InvalidateTree(child);
    }
}

void TScrollBoxEx::DrawBackgroundImage(QPainter &painter)
{
    if (!m_images || m_imageIndex < 0 || !m_images->Contains(m_imageIndex))
        return;
    const QPoint inBox = ImagePosition(m_alignment, m_offset, size(), m_images->IconSize(),
                                       verticalScrollBar()->isVisible(), horizontalScrollBar()->isVisible());
    const QPixmap pixmap = m_images->Pixmap(m_imageIndex, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // The position is reckoned from the box's corner, but the painter's origin is the viewport's,
    // so the viewport's own position, such as a frame's width, is taken off.
    painter.drawPixmap(inBox - viewport()->pos(), pixmap);
}

bool TScrollBoxEx::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // QScrollArea makes its contents opaque; the corner image and the
        // parent's background must show through them.
        if (widget() && widget()->autoFillBackground())
            widget()->setAutoFillBackground(false);
        QPainter painter(viewport());
        DrawBackground(painter);
        DrawBackgroundImage(painter);
        return true;
    }
    return QScrollArea::viewportEvent(event);
}

void TScrollBoxEx::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Three of the four corners depend on the size, so the image must be redrawn at its new place.
    InvalidateTree(this);
}

} // namespace korv
