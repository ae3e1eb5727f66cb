#include "uApplicationWindow.h"

#include <QAction>

namespace korv {

namespace {

IApplicationWindow *g_window = nullptr;

} // namespace

IApplicationWindow *ApplicationWindow()
{
    return g_window;
}

void SetApplicationWindow(IApplicationWindow *window)
{
    g_window = window;
}

QWidget *ApplicationPopupParent()
{
    return g_window ? g_window->PopupParent() : nullptr;
}

QAction *VisibleHelpAction()
{
    QAction *help = g_window ? g_window->Action(QStringLiteral("HelpAction")) : nullptr;
    return help && help->isVisible() ? help : nullptr;
}

} // namespace korv
