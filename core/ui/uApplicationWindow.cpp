#include "uApplicationWindow.h"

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

} // namespace korv
