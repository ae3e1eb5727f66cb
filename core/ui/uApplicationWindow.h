#pragma once

// What the data module and the dialogs need of the main window, so that
// they reach it without including it. The main window implements it and
// registers itself while it exists.

#include "uSkins.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QPixmap;
class QWidget;

namespace korv {

class IApplicationWindow {
public:
    virtual ~IApplicationWindow() = default;

    // The parent of the program's dialogs and message boxes.
    virtual QWidget *PopupParent() = 0;
    // Puts the stored skin and look in place.
    virtual void RestoreSkin() = 0;
    virtual QString SkinName() const = 0;
    virtual TLookAndFeelKind LookAndFeelKind() const = 0;
    virtual bool RibbonVisible() const = 0;
    // The action of that object name, or null.
    virtual QAction *Action(const QString &objectName) const = 0;
    // A new first row of the remote call log.
    virtual void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration) = 0;
    // Makes the navigation bar's group of that object name the active one.
    virtual void SetActiveNavigationGroup(const QString &objectName) = 0;
};

// The main window while it exists (null before and after).
IApplicationWindow *ApplicationWindow();
void SetApplicationWindow(IApplicationWindow *window);
// Its popup parent, or null without a main window.
QWidget *ApplicationPopupParent();
// Its help command while that is visible, else null: dialogs show their help
// button only then, and the button runs it.
QAction *VisibleHelpAction();
// The dialogs' header band: the base colour, the caption in bold, the picture;
// it keeps its height when the dialog grows.
void SetDialogHeader(QWidget *panel, QLabel *caption, QLabel *image, const QPixmap &picture);
// Every help button goes here with its help context. A handler set by
// SetHelpHandler takes it; else the main window's help command runs, which
// opens the help file at its start (it cannot be opened at a context).
void ShowHelp(int context);
// The context of a form that has none of its own.
inline constexpr int NoHelpContext = 0;
using THelpHandler = std::function<void(int context)>;
// Answers the handler it replaces.
THelpHandler SetHelpHandler(THelpHandler handler);
// A dialog's help button: shown, and showing the help of its context, only
// while the main window offers help.
void SetDialogHelpButton(QAbstractButton *button, int context);
// The same without the picture, for a help button that shows its caption;
// the context is asked for at each click.
void ConnectHelpButton(QAbstractButton *button, std::function<int()> context);

} // namespace korv
