/*
 * Paints a filled pixmap with two nested frames and returns it as an icon.
 */
#include "ColourSwatch.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace korv {

QIcon ColourSwatch(const QColor &colour, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    // The outline reaches one pixel past its width, hence the subtraction.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(Qt::black);
    painter.drawRect(1, 1, size.width() - 3, size.height() - 3);
    return QIcon(pixmap);
}

} // namespace korv
