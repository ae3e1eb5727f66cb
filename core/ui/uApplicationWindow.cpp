/*
 * Keeps the pointer to the main window and an optional help handler, through which dialogs reach
 * both. A click on a connected help button asks for its context and passes it to ShowHelp, which
 * prefers the handler to the window's help action.
 */
#include "uApplicationWindow.h"

#include "widgets/ImageManifest.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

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
    // Ownership stays with the caller, who must pass null before the window goes.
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

void SetDialogHeader(QWidget *panel, QLabel *caption, QLabel *image, const QPixmap &picture)
{
    panel->setBackgroundRole(QPalette::Base);
    // A dialog made larger gives the room to its content, not to the band.
    panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    image->setPixmap(picture);
}

namespace {

THelpHandler &HelpHandler()
{
    static THelpHandler handler;
    return handler;
}

} // namespace

void ShowHelp(int context)
{
    if (const THelpHandler &handler = HelpHandler()) {
        handler(context);
        return;
    }
    if (QAction *help = VisibleHelpAction())
        help->trigger();
}

THelpHandler SetHelpHandler(THelpHandler handler)
{
    // Returning the old handler lets a caller put it back later; an empty one hands help back to
    // the window's action.
    return std::exchange(HelpHandler(), std::move(handler));
}

void SetDialogHelpButton(QAbstractButton *button, int context)
{
    constexpr int HelpImageIndex = 28;
    button->setIcon(Images16().Icon(HelpImageIndex));
    ConnectHelpButton(button, [context] { return context; });
}

void ConnectHelpButton(QAbstractButton *button, std::function<int()> context)
{
    // Visibility is read once, at this call, so the main window must be registered by then.
    button->setVisible(VisibleHelpAction() != nullptr);
    // The button is also the receiver, so the connection ends with it; whatever the context
    // function refers to must last as long.
    QObject::connect(button, &QAbstractButton::clicked, button, [context = std::move(context)] { ShowHelp(context()); });
}

} // namespace korv
