#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

struct QMetaObject;
class QWidget;

namespace korv {

class NavigationGroup;
class RibbonGroup;
class TMainForm;

// The growth points of the main window. Each subsystem's widgets target
// registers its pages, navigation-bar groups and ribbon groups in one
// registration function, which the program calls before the main window
// exists; the window reads the tables while it is created. Registering a
// page class or a group name that is already there raises.

// One row of the page table: a page class (derived from TBasePage, with an
// invokable constructor taking the owner), the caption of its tab and the
// tab's image.
struct TkxPage {
    const QMetaObject *PageClass;
    QString Caption;
    int ImageIndex;
};

// The pages the main window can open, in order.
std::vector<TkxPage> &PageTable();
void RegisterPage(const TkxPage &page);
template <class T>
void RegisterPage(const QString &caption, int imageIndex)
{
    RegisterPage(TkxPage{&T::staticMetaObject, caption, imageIndex});
}
// The page class of that name (without namespace, e.g. "THomePage") in the
// page table; null while no subsystem registered it. The window's actions
// name the pages they open this way and stay disabled until then.
const QMetaObject *FindPageClass(const QString &className);

// One group of the navigation bar. The window adds its own groups and the
// registered ones in ascending Order (the core's use 100, 200, ...; equal
// keys keep the core's first, then the order of registration). A registered
// row named like one of the window's own replaces it: the window keeps a
// frameless group in that place until its subsystem brings the frame.
struct TNavigationGroupRow {
    int Order;
    QString Name;     // object name, e.g. "VehiclesGroup"
    QString Caption;
    int ImageIndex;   // large and small image alike
    // A TNavigatorBaseFrame class with an invokable constructor taking the
    // owner; created with the window as owner, it fills the group. None
    // when null.
    const QMetaObject *FrameClass = nullptr;
    // Adds links and the like once the group (and its frame) exists.
    std::function<void(TMainForm *form, NavigationGroup *group)> Fill;
};

std::vector<TNavigationGroupRow> &NavigationGroupTable();
void RegisterNavigationGroup(const TNavigationGroupRow &row);
// The window's own rows and the registered ones, in order.
std::vector<TNavigationGroupRow> NavigationGroupsInOrder(std::vector<TNavigationGroupRow> own);

// One group of a ribbon tab, added in ascending Order within its tab (the
// same rule as the navigation groups).
struct TRibbonGroupRow {
    QString Tab;      // object name of the tab: "HomeTab", "SalesTab", "InstallationTab", "HelpTab"
    int Order;
    QString Name;     // object name, e.g. "ClipboardBar"
    QString Caption;
    // Adds the group's buttons, usually for actions of the window.
    std::function<void(TMainForm *form, RibbonGroup *group)> Fill;
};

std::vector<TRibbonGroupRow> &RibbonGroupTable();
void RegisterRibbonGroup(const TRibbonGroupRow &row);
std::vector<TRibbonGroupRow> RibbonGroupsInOrder(std::vector<TRibbonGroupRow> own);

// What an action of the window does when its dialog or data module lives in
// a later subsystem (the about box, the back office's forms and commands).
// The action stays disabled until its handler is registered; an action that
// opens a page runs its handler, when there is one, after opening the page.
struct TActionHandlerRow {
    QString Action;   // object name, e.g. "AboutAction"
    std::function<void(TMainForm *form)> Execute;
};

std::vector<TActionHandlerRow> &ActionHandlerTable();
void RegisterActionHandler(const TActionHandlerRow &row);
const TActionHandlerRow *FindActionHandler(const QString &action);

// A private message of the main window whose work lies with a later
// subsystem (the back office's 0x801 to 0x806); the window's own recovery
// steps run first where the message has them.
struct TMessageHandlerRow {
    int Message;
    std::function<void(TMainForm *form, qintptr wParam, qintptr lParam)> Execute;
};

std::vector<TMessageHandlerRow> &MessageHandlerTable();
void RegisterMessageHandler(const TMessageHandlerRow &row);
const TMessageHandlerRow *FindMessageHandler(int message);

// The frame of the main window's translate panel, which the browser brings.
class ITranslateFrame {
public:
    virtual ~ITranslateFrame() = default;
    virtual QWidget *Widget() = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    // Puts the text into the phrase box and translates it.
    virtual void TranslateText(const QString &text) = 0;
    // The phrase box, which takes the focus when the panel is shown.
    virtual QWidget *PhraseBox() = 0;
};

// Creates the translate frame inside `parent`; the window owns it through
// its widget. Without one the translate panel stays empty and "&Translation"
// disabled.
using TranslateFrameFactory = std::function<ITranslateFrame *(TMainForm *form, QWidget *parent)>;
void RegisterTranslateFrame(TranslateFrameFactory factory);
const TranslateFrameFactory &RegisteredTranslateFrame();

} // namespace korv
