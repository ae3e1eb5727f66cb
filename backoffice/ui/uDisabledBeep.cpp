#include "uDisabledBeep.h"

#include <QApplication>
#include <QEvent>

namespace korv {

namespace {

std::function<void()> &Beeper()
{
    static std::function<void()> beeper;
    return beeper;
}

} // namespace

TDisabledBeep::TDisabledBeep(QWidget *window) : QObject(window), m_window(window)
{
    // Disabled widgets never see their mouse events; the application's
    // filter does.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TDisabledBeep::FocusChanged);
}

void TDisabledBeep::FocusChanged(QWidget *old, QWidget *now)
{
    // Disabling a window takes the focus from its control and gives it to
    // none; enabling it does not give it back.
    if (m_window && !m_window->isEnabled() && !now && old && old->window() == m_window)
        m_focus = old;
}

TDisabledBeep::~TDisabledBeep()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

std::function<void()> TDisabledBeep::SetBeeper(std::function<void()> beeper)
{
    return std::exchange(Beeper(), std::move(beeper));
}

bool TDisabledBeep::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::EnabledChange && watched == m_window && m_window->isEnabled()) {
        QPointer<QWidget> focus = std::exchange(m_focus, nullptr);
        if (focus && !m_window->focusWidget() && focus->isEnabled() && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_window || m_window->isEnabled() || widget->window() != m_window)
        return false;
    if (Beeper())
        Beeper()();
    else
        QApplication::beep();
    return true;
}

} // namespace korv
