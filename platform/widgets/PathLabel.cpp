/*
 * Draws a label's text with its middle cut out when it does not fit, leaving text() untouched.
 * Painting and the tip measure the text against the same area, the contents less the margin, so
 * the two must change together.
 */
#include "PathLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace korv {

QSize PathLabel::minimumSizeHint() const
{
    // Room for a few letters either side of the ellipsis.
    const QMargins frame = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("MMMM\u2026MMMM")) + frame.left() + frame.right() +
                      2 * margin() + 2 * indent();
    // The smaller width wins, so a short text asks for no more room than it needs.
    return QSize(std::min(width, QLabel::minimumSizeHint().width()), QLabel::minimumSizeHint().height());
}

bool PathLabel::event(QEvent *event)
{
    // The tip only while the text is shortened.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        if (fontMetrics().horizontalAdvance(text()) > area.width()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
            return true;
        }
    }
    return QLabel::event(event);
}

void PathLabel::paintEvent(QPaintEvent *event)
{
    // Only the frame is drawn here: QLabel's own painting would put the full text under the
    // shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace korv
