#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace korv::test {

// A click in the middle of a widget, queued as a user's click comes: it is
// taken when the program next handles its events.
inline void PostClick(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
}

} // namespace korv::test
