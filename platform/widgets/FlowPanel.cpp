/*
 * Lays out an image beside a title and a text, and paints its own hover ground and edge lines
 * behind them. The setters write straight into the labels, which also hold the title and text for
 * the getters. The icon and its size are kept apart from the label, because changeEvent has to
 * make the picture again when the palette or the enabled state changes. m_clickable and m_hover
 * together decide the highlight in paintEvent, while m_clickable alone lets a release emit
 * Clicked.
 */
#include "FlowPanel.h"

#include "ReadableColor.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korv {

FlowPanel::FlowPanel(QWidget *parent) : QFrame(parent), m_image(new QLabel), m_title(new QLabel), m_text(new QLabel)
{
    // The size hint is the upper limit for the height, so spare room in a page goes to other
    // widgets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    m_image->setObjectName(QStringLiteral("FlowImage"));
    m_image->setAlignment(Qt::AlignTop);
    m_image->hide();
    layout->addWidget(m_image, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_title->setObjectName(QStringLiteral("FlowTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->hide();
    m_text->setObjectName(QStringLiteral("FlowText"));
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);
    // A panel taller than its text keeps the text under its title.
    column->addStretch(1);
    layout->addLayout(column, 1);
}

void FlowPanel::SetTitle(const QString &title)
{
    m_title->setText(title);
    // A hidden label takes no room in the layout, so without a title the text moves up to the top.
    m_title->setVisible(!title.isEmpty());
}

QString FlowPanel::Title() const
{
    return m_title->text();
}

void FlowPanel::SetText(const QString &text)
{
    m_text->setText(text);
}

QString FlowPanel::Text() const
{
    return m_text->text();
}

void FlowPanel::SetIcon(const QIcon &icon, int size)
{
    m_icon = icon;
    m_iconSize = size;
    // The icon theme follows the lists' colour; a panel on a darker or
    // lighter frame colour draws a picture that would vanish in its text colour.
    const QPixmap pixmap = icon.pixmap(size, size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // A disabled panel shows the icon's Disabled pixmap as it comes; only the enabled picture is
    // matched to the window colours.
    m_image->setPixmap(isEnabled() ? ReadablePicture(pixmap, palette().color(QPalette::Window),
                                                     palette().color(QPalette::WindowText))
                                   : pixmap);
    m_image->setVisible(!icon.isNull());
}

void FlowPanel::SetClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void FlowPanel::SetBorders(Qt::Edges edges)
{
    m_borders = edges;
    update();
}

void FlowPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The fill comes first, since it covers the whole panel and would wipe out lines drawn before
    // it.
    if (m_clickable && m_hover && isEnabled())
        painter.fillRect(rect(), palette().color(QPalette::Highlight).lighter(180));
    painter.setPen(palette().color(QPalette::Mid));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_borders & Qt::TopEdge)
        painter.drawLine(r.topLeft(), r.topRight());
    if (m_borders & Qt::BottomEdge)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (m_borders & Qt::LeftEdge)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (m_borders & Qt::RightEdge)
        painter.drawLine(r.topRight(), r.bottomRight());
    QFrame::paintEvent(event);
}

void FlowPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the panel, so dragging off cancels the click. The base class
    // still runs after Clicked, so a slot that removes the panel has to use deleteLater.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QFrame::mouseReleaseEvent(event);
}

void FlowPanel::enterEvent(QEnterEvent *event)
{
    // Tracked for panels that are not clickable too: if SetClickable turns one on under the mouse,
    // it lights up at once.
    m_hover = true;
    update();
    QFrame::enterEvent(event);
}

void FlowPanel::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QFrame::leaveEvent(event);
}

void FlowPanel::changeEvent(QEvent *event)
{
    // A new look may bring icons of its own (dark ones for a light ground
    // and back): the picture is drawn again.
    if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) && !m_icon.isNull())
        SetIcon(m_icon, m_iconSize);
    // Without an icon there is nothing to redraw, and the image label stays hidden.
    QFrame::changeEvent(event);
}

} // namespace korv
