/*
 * Draws a caption strip and reports what the mouse does on it, leaving the response to whoever
 * connects to its signals. The setters store state that paintEvent reads, and those that change
 * the painted ground ask for a repaint. Focus changes two things that must agree: SetFocused
 * switches the caption's colour role, and paintEvent picks the ground colour from m_focused and
 * adjusts it to that caption colour. The icon is kept with its size so that changeEvent can render
 * it again for a new palette.
 */
#include "GizmoHeader.h"

#include "ReadableColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace korv {

GizmoHeader::GizmoHeader(const QString &caption, QWidget *parent)
    : QFrame(parent), m_image(new QLabel), m_caption(new QLabel(caption)), m_close(new QToolButton)
{
    setMinimumHeight(24);
    // The height stays at the size hint, and at least 24 pixels, however tall the panel around it
    // grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 4, 2);
    layout->setSpacing(6);
    m_image->setObjectName(QStringLiteral("HeaderImage"));
    m_image->hide();
    m_caption->setObjectName(QStringLiteral("HeaderCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    m_close->setIconSize(QSize(12, 12));
    m_close->hide();
    // The click is only passed on: the header closes and hides nothing itself.
    connect(m_close, &QToolButton::clicked, this, &GizmoHeader::CloseClicked);
    layout->addWidget(m_image);
    // The caption takes all the spare width, which pushes the close button to the right end.
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_close);
}

void GizmoHeader::SetCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString GizmoHeader::Caption() const
{
    return m_caption->text();
}

void GizmoHeader::SetIcon(const QIcon &icon, int size)
{
    m_icon = icon;
    m_iconSize = size;
    m_image->setPixmap(icon.pixmap(size, size));
    m_image->setVisible(!icon.isNull());
}

void GizmoHeader::SetCloseButtonVisible(bool visible)
{
    m_close->setVisible(visible);
}

void GizmoHeader::SetGradient(Gradient gradient)
{
    m_gradient = gradient;
    update();
}

void GizmoHeader::SetFocused(bool focused)
{
    // Focus may be reported repeatedly; an unchanged state costs no repaint.
    if (m_focused == focused)
        return;
    m_focused = focused;
    // A role, not a colour: the caption follows every later change of look.
    m_caption->setForegroundRole(focused ? QPalette::HighlightedText : QPalette::WindowText);
    update();
}

void GizmoHeader::SetClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GizmoHeader::SetBottomBorder(bool border)
{
    m_bottomBorder = border;
    update();
}

void GizmoHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = rect();
    const QColor base = m_focused ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button);
    // Each end of the shading is kept where the caption reads on it: a
    // look's lightened top can otherwise take a light caption's contrast.
    const QColor caption = m_caption->palette().color(m_caption->foregroundRole());
    if (m_gradient == Gradient::None) {
        painter.fillRect(area, GroundUnder(base, caption));
    } else {
        // The end point sets the direction: the top right corner shades from left to right, the
        // bottom left corner from top to bottom.
        QLinearGradient gradient(area.topLeft(),
                                 m_gradient == Gradient::Horizontal ? area.topRight() : area.bottomLeft());
        // For a grey of 200 the start is about 200 * 1.18 = 236 and the end about 200 / 1.06 =
        // 189, before either is adjusted to the caption.
        gradient.setColorAt(0, GroundUnder(base.lighter(118), caption));
        gradient.setColorAt(1, GroundUnder(base.darker(106), caption));
        painter.fillRect(area, gradient);
    }
    // Drawn after the fill, which would otherwise cover it.
    if (m_bottomBorder) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
    }
    QFrame::paintEvent(event);
}

void GizmoHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QFrame::mouseReleaseEvent(event);
}

void GizmoHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Does not depend on m_clickable or on the button pressed. On a clickable header a left double
    // click also emits Clicked twice, once for each release.
    emit DoubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}

// A new look may bring icons of its own: the picture is drawn again.
void GizmoHeader::changeEvent(QEvent *event)
{
    // A null icon is skipped, as there is no picture to renew.
    if (event->type() == QEvent::PaletteChange && !m_icon.isNull())
        SetIcon(m_icon, m_iconSize);
    QFrame::changeEvent(event);
}

} // namespace korv
