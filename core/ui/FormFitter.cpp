#include "FormFitter.h"

#include "Exception.h"
#include "FormSaver.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

namespace korv {
namespace {

// What the content needs to show whole at that width: the layout's least
// size, and the height its wrapped texts take there.
QSize NeededSize(QLayout &layout, int width)
{
    QSize needed = layout.totalMinimumSize();
    if (layout.hasHeightForWidth())
        needed.setHeight(qMax(needed.height(), layout.totalMinimumHeightForWidth(qMax(width, needed.width()))));
    return needed;
}

// What the content asks for at that width.
QSize ContentHint(QLayout &layout, int width)
{
    QSize hint = layout.totalSizeHint();
    if (layout.hasHeightForWidth())
        hint.setHeight(qMax(hint.height(), layout.totalHeightForWidth(qMax(width, hint.width()))));
    return hint;
}

} // namespace

TFormFitter::TFormFitter(QWidget *owner) : QObject(owner), m_owner(owner)
{
    if (!owner || !owner->isWindow())
        throw Exception(QStringLiteral("TFormFitter needs a form as its owner"));
    setObjectName(QStringLiteral("FormFitter"));
    m_keeper = new TFormSaver(owner);
    m_keeper->SetAutomatic(false);
    owner->installEventFilter(this);
}

QSize TFormFitter::FittedSize(const QSize &design, const QSize &content, const QSize &room)
{
    return design.expandedTo(content).boundedTo(room);
}

QSize TFormFitter::Room() const
{
    // A dialog opens over its parent, on the parent's screen.
    const QWidget *parent = m_owner->parentWidget() ? m_owner->parentWidget()->window() : nullptr;
    const QScreen *screen = parent ? parent->screen() : m_owner->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window's own frame once it has one, else its parent's, else the
    // last one seen.
    QMargins frame = TFormSaver::FrameMarginsOf(m_owner);
    if (frame.isNull() && parent && parent->isVisible())
        frame = TFormSaver::FrameMarginsOf(parent);
    if (frame.isNull())
        frame = TFormSaver::LastFrameMargins();
    return screen->availableGeometry().marginsRemoved(frame).size();
}

void TFormFitter::Fit()
{
    m_fitted = true;
    QLayout *layout = m_owner->layout();
    if (!layout)
        return;
    m_owner->ensurePolished();
    // The hints of parts not shown yet (a tab behind another) may be stale.
    for (QWidget *child : m_owner->findChildren<QWidget *>()) {
        child->updateGeometry();
        if (QLayout *own = child->layout())
            own->invalidate();
    }
    layout->invalidate();
    layout->activate();
    const QSize room = Room();
    const bool fixed = m_owner->minimumSize() == m_owner->maximumSize();
    // A window that never sized itself would open at its hint anyway.
    const QSize design = m_owner->testAttribute(Qt::WA_Resized) ? m_owner->size() : QSize(0, 0);
    m_hint = layout->totalSizeHint();
    // Wrapped texts need their height at the width the window gets.
    QSize size = FittedSize(design, ContentHint(*layout, FittedSize(design, m_hint, room).width()), room);
    if (fixed) {
        m_owner->setFixedSize(size);
        return;
    }
    // Never below the least size the window was made with (where the screen
    // has room for it): a dialog narrower than that elides its title.
    size = size.expandedTo(m_owner->minimumSize().boundedTo(room)).boundedTo(m_owner->maximumSize());
    m_owner->setMinimumSize(NeededSize(*layout, size.width()).expandedTo(m_owner->minimumSize()).boundedTo(size));
    m_owner->resize(size);
}

void TFormFitter::Grow()
{
    QLayout *layout = m_owner->layout();
    if (!layout || !m_owner->isVisible() || m_owner->isMaximized() || m_owner->isFullScreen())
        return;
    const QSize current = m_owner->size();
    // What the content needs; and, when it asks for more than before (a
    // frame opened in the window), what it asks for. A window the user made
    // smaller than the content's wish stays so while the wish is the same.
    const QSize needed = NeededSize(*layout, current.width());
    QSize target = needed;
    const QSize hint = layout->totalSizeHint();
    if (hint.width() > m_hint.width() || hint.height() > m_hint.height())
        target = target.expandedTo(ContentHint(*layout, qMax(current.width(), hint.width())));
    m_hint = hint;
    const QSize size = current.expandedTo(target).boundedTo(current.expandedTo(Room()));
    if (size == current)
        return;
    const QPoint centre = m_owner->geometry().center();
    if (m_owner->minimumSize() == m_owner->maximumSize()) {
        m_owner->setFixedSize(size);
    } else {
        m_owner->setMinimumSize(m_owner->minimumSize().expandedTo(needed).boundedTo(size));
        m_owner->resize(size);
    }
    // The grown window keeps its centre, and its frame stays on its screen.
    if (const QScreen *screen = m_owner->screen()) {
        const QMargins frame = TFormSaver::FrameMarginsOf(m_owner);
        QRect client(QPoint(), size);
        client.moveCenter(centre);
        const QRect kept = TFormSaver::ClampFrameToWorkArea(client, frame, screen->availableGeometry());
        if (kept.topLeft() != m_owner->geometry().topLeft())
            m_owner->move(kept.topLeft() - QPoint(frame.left(), frame.top()));
    }
}

bool TFormFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        // Before a dialog centres itself in its own show handler.
        if (event->type() == QEvent::Show && !event->spontaneous() && !m_fitted) {
            Fit();
        } else if (event->type() == QEvent::LayoutRequest && m_fitted && m_growsWithContent && !m_growPending) {
            // Once the layout has taken the change.
            m_growPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_growPending = false;
                    Grow();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

TFormFitter *FitToContent(QWidget *window)
{
    if (auto *fitter = window->findChild<TFormFitter *>(QStringLiteral("FormFitter"), Qt::FindDirectChildrenOnly))
        return fitter;
    return new TFormFitter(window);
}

// ---- TContentScrollArea ----

// It holds a form: Tab goes to the form's controls, never to the area itself,
// which shows no focus.
TContentScrollArea::TContentScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QSize TContentScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const QSize whole = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
    QSize hint = QSize(frame, frame) + (widgetResizable() ? whole : content->size());
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        hint.rheight() += horizontalScrollBar()->sizeHint().height();
    return hint;
}

} // namespace korv
