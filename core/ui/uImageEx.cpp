#include "uImageEx.h"

#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

namespace korv {

TImageEx::TImageEx(QWidget *parent) : QWidget(parent)
{
    resize(105, 105);
}

void TImageEx::SetImages(const ImageList *images)
{
    m_images = images;
    update();
}

void TImageEx::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    update();
}

void TImageEx::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void TImageEx::SetCenter(bool center)
{
    m_center = center;
    update();
}

void TImageEx::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TImageEx::SetAction(QAction *action)
{
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TImageEx::ActionChange);
        ActionChange();
    }
}

void TImageEx::ActionChange()
{
    if (!m_action)
        return;
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    bool ok = false;
    const int index = m_action->property("ImageIndex").toInt(&ok);
    if (ok)
        SetImageIndex(index);
}

QSize TImageEx::sizeHint() const
{
    if (m_images)
        return m_images->IconSize();
    return QWidget::sizeHint();
}

void TImageEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a colour of its own the control takes the look's colour of
    // the moment, so that a change of look repaints it.
    if (!m_transparent)
        painter.fillRect(rect(), m_color.isValid() ? m_color : palette().color(backgroundRole()));
    if (!m_images || !m_images->Contains(m_imageIndex))
        return;
    const QPixmap pixmap = m_images->Pixmap(m_imageIndex, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QSize size = m_images->IconSize();
    QPoint at(0, 0);
    if (m_center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    const QRect place(at, size);
    // The icon theme follows the lists' colour; the ground here may be
    // another: the colour just filled, else what is painted round the
    // picture (its ring may lie past the control's edge: then all of it).
    const QColor ground = !m_transparent ? (m_color.isValid() ? m_color : palette().color(backgroundRole()))
                                         : PaintedGround(&painter, place.adjusted(-2, -2, 2, 2), true);
    painter.drawPixmap(place, isEnabled() ? ReadableOnGround(pixmap, ground) : pixmap);
}

void TImageEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_action->trigger();
    QWidget::mouseReleaseEvent(event);
}

} // namespace korv
