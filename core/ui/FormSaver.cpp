/*
 * Remembers a window's position, size and maximized state in the registry and keeps the window,
 * frame included, inside a screen's work area. An event filter on the owner drives it: the first
 * show loads and applies the bounds, and a close saves them. After a show, or a return from
 * maximized or full screen, delayed checks correct the place once the real frame is known. Loading
 * and saving on events can be switched off while the screen checks go on, which is how TFormFitter
 * uses it. Positions are client rectangles throughout; frame margins are added for clamping and
 * taken off again.
 */
#include "FormSaver.h"

#include "Exception.h"
#include "qelRegFuncs.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <limits>

namespace korv {
namespace {

// Load() and Save() share these names; changing one makes bounds already stored under the old name
// unreadable.
const QString TopValue = QStringLiteral("Top");
const QString LeftValue = QStringLiteral("Left");
const QString HeightValue = QStringLiteral("Height");
const QString WidthValue = QStringLiteral("Width");
const QString MaximizedValue = QStringLiteral("Maximized");

// Squared distance between two rectangles; 0 when they touch or overlap.
qint64 Distance(const QRect &a, const QRect &b)
{
    // A gap of 30 across and 40 down gives 900 + 1600 = 2500. Overlap on an axis makes its gap
    // negative, which counts as 0.
    const qint64 dx = qMax<qint64>(0, qMax(b.left() - (a.left() + a.width()), a.left() - (b.left() + b.width())));
    const qint64 dy = qMax<qint64>(0, qMax(b.top() - (a.top() + a.height()), a.top() - (b.top() + b.height())));
    return dx * dx + dy * dy;
}

// The frame margins last seen on a framed window: the best guess for a
// window the window manager has not framed yet.
QMargins &SeenFrameMargins()
{
    // Shared by all savers, so a new window can profit from the frame of one shown earlier.
    static QMargins margins;
    return margins;
}

} // namespace

QMargins TFormSaver::FrameMarginsOf(const QWidget *window)
{
    // A client area starting at x = 108 in a frame starting at x = 100 has a left margin of 8. For
    // a window without a frame both rectangles are equal and the margins are null.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QMargins TFormSaver::LastFrameMargins()
{
    return SeenFrameMargins();
}

TFormSaver::TFormSaver(QWidget *owner) : QObject(owner), m_owner(owner)
{
    if (!owner || !owner->isWindow())
        throw Exception(QStringLiteral("TFormSaver needs a form as its owner"));
    m_owner->installEventFilter(this);
}

TFormSaver::~TFormSaver()
{
    if (m_owner)
        m_owner->removeEventFilter(this);
}

QString TFormSaver::Key() const
{
    // With no key set, the title must be the same at saving and at the next loading, or the bounds
    // are not found again.
    return m_key.isEmpty() ? m_owner->windowTitle() : m_key;
}

QString TFormSaver::FullKeyPath() const
{
    QString path = m_path;
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return path + Key();
}

void TFormSaver::Load()
{
    // Set first, so that later shows of the same window leave it where the user has put it, even
    // if this load finds nothing.
    m_loaded = true;
    // The current geometry is the fallback for each value on its own: a key holding just "Left"
    // changes nothing but the left edge.
    m_bounds = m_owner->geometry();
    m_maximized = m_defaultMaximized;
    try {
        TRegistry registry(m_rootKey);
        if (registry.OpenKeyReadOnly(FullKeyPath())) {
            const int top = ReadRegIntegerDef(registry, TopValue, m_bounds.top());
            const int left = ReadRegIntegerDef(registry, LeftValue, m_bounds.left());
            const int height = ReadRegIntegerDef(registry, HeightValue, m_bounds.height());
            const int width = ReadRegIntegerDef(registry, WidthValue, m_bounds.width());
            m_bounds = QRect(left, top, width, height);
            m_maximized = ReadRegBoolDef(registry, MaximizedValue, m_maximized);
        }
    } catch (const Exception &) {
        // An unreadable store leaves the window where it is.
    }
    // Runs without stored values too, so the default maximized state and the screen limits still
    // take effect.
    ApplyBounds();
}

void TFormSaver::Save()
{
    // Refreshes m_bounds and m_maximized from the window, since they may date from loading.
    CaptureBounds();
    RegistryBatch batch(m_rootKey);
    TRegistry registry(m_rootKey);
    if (!registry.OpenKey(FullKeyPath(), true))
        return;
    registry.WriteInteger(TopValue, m_bounds.top());
    registry.WriteInteger(LeftValue, m_bounds.left());
    registry.WriteInteger(HeightValue, m_bounds.height());
    registry.WriteInteger(WidthValue, m_bounds.width());
    registry.WriteBool(MaximizedValue, m_maximized);
    batch.Commit();
}

void TFormSaver::CaptureBounds()
{
    m_maximized = m_owner->isMaximized();
    // When a maximized window has no valid normal geometry, m_bounds keeps its former value, so
    // the full-screen size is not stored as the normal one.
    if (!m_maximized) {
        m_bounds = m_owner->geometry();
    } else if (m_owner->normalGeometry().isValid()) {
        // The bounds the window returns to when it is restored.
        m_bounds = m_owner->normalGeometry();
    }
}

QRect TFormSaver::ClampToScreens(const QRect &bounds, const QMargins &frame) const
{
    QList<QRect> workAreas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        workAreas << screen->availableGeometry();
    if (workAreas.isEmpty())
        return bounds;
    // The work area is picked with the frame included, the same rectangle that is then clamped.
    return ClampFrameToWorkArea(bounds, frame, NearestWorkArea(bounds.marginsAdded(frame), workAreas));
}

QMargins TFormSaver::FrameMargins() const
{
    // A hidden window may not have its frame yet, so the margins last seen stand in for it.
    if (m_owner->isVisible()) {
        const QMargins margins = FrameMarginsOf(m_owner);
        if (!margins.isNull()) {
            SeenFrameMargins() = margins;
            return margins;
        }
    }
    return SeenFrameMargins();
}

void TFormSaver::KeepFrameOnScreen()
{
    // In these states the window manager decides the geometry, and moving the window would disturb
    // it.
    if (!m_keepOnScreen || !m_owner->isVisible()
        || (m_owner->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // Without a frame (not framed yet, or a platform without frames) the
    // client area alone is kept on the screen.
    const QMargins margins = FrameMarginsOf(m_owner);
    if (!margins.isNull())
        SeenFrameMargins() = margins;
    const QRect client = m_owner->geometry();
    const QRect kept = ClampToScreens(client, margins);
    // Nothing to correct, so repeated checks leave a well-placed window alone.
    if (kept == client)
        return;
    if (kept.size() != client.size()) {
        // Content wider or taller than the screen (its layout raised the
        // window's minimum past it) is cut inside the window rather than
        // the window outside the screen.
        const QSize minimum = m_owner->minimumSize();
        if (minimum.width() > kept.width() || minimum.height() > kept.height())
            m_owner->setMinimumSize(minimum.boundedTo(kept.size()));
        m_owner->resize(kept.size());
    }
    // move() places the frame.
    m_owner->move(kept.topLeft() - QPoint(margins.left(), margins.top()));
}

void TFormSaver::ScheduleFrameCheck()
{
    // The window manager frames and places the window a moment after the
    // request; look again once it has.
    QPointer<TFormSaver> self(this);
    // The first check runs on the next turn of the event loop; the later two serve window managers
    // that take longer.
    for (const int delay : {0, 150, 500}) {
        QTimer::singleShot(delay, this, [self] {
            if (self)
                self->KeepFrameOnScreen();
        });
    }
}

void TFormSaver::ApplyBounds()
{
    // Painting is held back through the steps below so that the states between do not flicker, and
    // then returns to what it was.
    const bool updates = m_owner->updatesEnabled();
    m_owner->setUpdatesEnabled(false);
    if (m_keepOnScreen)
        m_bounds = ClampToScreens(m_bounds, FrameMargins());
    // Normal bounds first: Qt returns a maximized window to them on restore.
    m_owner->setWindowState(m_owner->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // setGeometry() places the client area, unlike move(), so no margins are taken off here.
    m_owner->setGeometry(m_bounds);
    if (m_maximized)
        m_owner->setWindowState(m_owner->windowState() | Qt::WindowMaximized);
    m_owner->setUpdatesEnabled(updates);
}

// The area with the largest overlap wins; distance counts only while no area overlaps. A window
// with 300 of its columns on one screen and 500 on the next, at equal height, goes to the second.
// On a tie the earlier area stays. An empty list gives a null rectangle, which ClampToScreens()
// rules out beforehand.
QRect TFormSaver::NearestWorkArea(const QRect &bounds, const QList<QRect> &workAreas)
{
    QRect best;
    qint64 bestOverlap = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &area : workAreas) {
        const QRect overlap = area.intersected(bounds);
        const qint64 overlapArea = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
        // Once some area overlaps, those without overlap also come in here and lose, so a distance
        // can no longer replace the choice.
        if (overlapArea > 0 || bestOverlap > 0) {
            if (overlapArea > bestOverlap) {
                best = area;
                bestOverlap = overlapArea;
            }
            continue;
        }
        const qint64 distance = Distance(bounds, area);
        if (distance < bestDistance) {
            best = area;
            bestDistance = distance;
        }
    }
    return best;
}

// Moves the rectangle inside first and shrinks it only if it is larger than the area. With a work
// area from 0 to 1920, left 1500 and width 800 would end at 2300, so left becomes 1120 and the
// width stays. A width of 2000 would need left -80, so left becomes 0 and the width 1920.
QRect TFormSaver::ClampToWorkArea(const QRect &bounds, const QRect &workArea)
{
    // Exclusive right and bottom edges, as the window manager counts them.
    const int workLeft = workArea.left();
    const int workTop = workArea.top();
    const int workRight = workArea.left() + workArea.width();
    const int workBottom = workArea.top() + workArea.height();
    int left = qMax(bounds.left(), workLeft);
    int top = qMax(bounds.top(), workTop);
    int width = bounds.width();
    int height = bounds.height();
    if (top + height > workBottom) {
        top = workBottom - height;
        if (top < workTop) {
            top = workTop;
            height = workArea.height();
        }
    }
    if (left + width > workRight) {
        left = workRight - width;
        if (left < workLeft) {
            left = workLeft;
            width = workArea.width();
        }
    }
    return QRect(left, top, width, height);
}

QRect TFormSaver::ClampFrameToWorkArea(const QRect &client, const QMargins &frame, const QRect &workArea)
{
    // With margins of 8 left and 30 top, a client area at (0, 0) has its frame at (-8, -30). In a
    // work area starting at (0, 0) the frame moves to (0, 0) and the client area to (8, 30).
    return ClampToWorkArea(client.marginsAdded(frame), workArea).marginsRemoved(frame);
}

bool TFormSaver::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the close event before the window does, so the bounds are saved even if the
    // window then refuses to close.
    if (watched == m_owner && m_automatic) {
        if (event->type() == QEvent::Show && !m_loaded)
            Load();
        else if (event->type() == QEvent::Close)
            Save();
    }
    // Kept apart from the automatic part because the frame check applies without it too. It comes
    // after Load(), so the delayed checks work on the loaded bounds.
    if (watched == m_owner) {
        if (event->type() == QEvent::Show) {
            ScheduleFrameCheck();
        } else if (event->type() == QEvent::WindowStateChange) {
            const auto *change = static_cast<QWindowStateChangeEvent *>(event);
            // Only a return to the normal state counts; going from maximized to minimized does
            // not, as the window has no place on the screen to check then.
            if ((change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                && !(m_owner->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
                ScheduleFrameCheck();
        }
    }
    // The event is passed on, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace korv
