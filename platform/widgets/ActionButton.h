#pragma once

#include <Qt>

class QAction;
class QToolButton;

namespace korv {

// A tool button bound to an action that also follows the action's
// visibility (a tool button on its own follows only its enabled state,
// caption, image and check state).
QToolButton *MakeActionButton(QAction *action, Qt::ToolButtonStyle style, int iconSize);

} // namespace korv
