/*
 * Both functions put a TEnterFilter on their widget, which swallows an unmodified Enter press if
 * its callback returns true and otherwise lets the key go on. The filter is the widget's child and
 * is deleted with it.
 */
#include "uEnterKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>

namespace korv {

namespace {

bool IsPlainEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The keypad's Enter carries KeypadModifier, so that bit is ignored; Ctrl, Shift or Alt still
    // rules the key out.
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class TEnterFilter : public QObject {
public:
    TEnterFilter(QObject *owner, std::function<bool()> enter) : QObject(owner), m_enter(std::move(enter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Repeats of a held key skip the callback, so one long press acts once.
        if (IsPlainEnter(event) && !static_cast<QKeyEvent *>(event)->isAutoRepeat() && m_enter())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_enter;
};

} // namespace

void OpenRowOnEnter(QAbstractItemView *view, std::function<bool()> open)
{
    view->installEventFilter(new TEnterFilter(view, std::move(open)));
}

void ClickOnEnter(QAbstractButton *button)
{
    button->installEventFilter(new TEnterFilter(button, [button] {
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }));
}

} // namespace korv
