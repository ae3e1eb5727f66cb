#pragma once

#include "widgets/Scheduler.h"

#include <QPoint>
#include <QRect>

namespace korv::test {

// The event shows whole inside the scrolled grid: its top and bottom are
// both hit.
inline bool InView(const TScheduler &scheduler, qint64 id)
{
    for (const QRect &r : scheduler.EventRects(id))
        if (scheduler.HitTest(r.topLeft() + QPoint(3, 3)).eventId == id
            && scheduler.HitTest(r.bottomLeft() + QPoint(3, -3)).eventId == id)
            return true;
    return false;
}

} // namespace korv::test
