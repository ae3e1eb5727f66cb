/*
 * Builds a tool button whose hidden state is copied from its action at once and again at each
 * change of the action.
 */
#include "ActionButton.h"

#include <QAction>
#include <QToolButton>

namespace korv {

QToolButton *MakeActionButton(QAction *action, Qt::ToolButtonStyle style, int iconSize)
{
    auto *button = new QToolButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setHidden(!action->isVisible());
    QObject::connect(action, &QAction::changed, button, [button, action] {
        // Equal values here mean that the two disagree.
        if (button->isHidden() == action->isVisible())
            button->setHidden(!action->isVisible());
    });
    return button;
}

} // namespace korv
