/*
 * Runs toolbars whose buttons can be taken off and put back, and turns their arrangement into JSON
 * and back. A bar keeps its items in design order in a list that only grows; whether a button is
 * shown is read from the bar's own actions, so no second flag can disagree. The manager keeps one
 * list entry per bar at the same index, and applies the customizing switch to a bar through Lock.
 * Loading restores the window's state first, then the buttons, then the locks, which depend on
 * where the bars ended up.
 */
#include "BarManager.h"

#include <QAction>
#include <QJsonArray>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace korv {
namespace {

// Raised when the bars or what the layout holds change incompatibly.
constexpr int LayoutVersion = 1;

// A layout without this key is refused, so renaming it makes layouts saved earlier fail to load.
const QString StateKey = QStringLiteral("State");
// A layout without this key still loads, with every named button put back.
const QString RemovedButtonsKey = QStringLiteral("RemovedButtons");

} // namespace

BarManagerToolBar::BarManagerToolBar(const QString &caption, QWidget *parent) : QToolBar(caption, parent)
{
}

QAction *BarManagerToolBar::AddButton(QAction *action, QMenu *menu, QToolButton::ToolButtonPopupMode mode)
{
    addAction(action);
    // The item outlives a removal of the button, so its place, menu and mode are there when the
    // button returns.
    m_items.append({action, menu, mode, true});
    ConfigureButton(m_items.last());
    return action;
}

QAction *BarManagerToolBar::AddMenu(QMenu *menu)
{
    // The menu's own action already carries the menu, so none is passed; ConfigureButton finds it
    // through the action and sets the mode.
    return AddButton(menu->menuAction(), nullptr, QToolButton::InstantPopup);
}

QAction *BarManagerToolBar::AddControl(QWidget *control)
{
    QAction *action = addWidget(control);
    m_items.append({action, nullptr, QToolButton::DelayedPopup, false});
    return action;
}

void BarManagerToolBar::AddSeparator()
{
    m_items.append({addSeparator(), nullptr, QToolButton::DelayedPopup, false});
}

// The bar makes a new button each time an action is added to it.
void BarManagerToolBar::ConfigureButton(const Item &item)
{
    // Null when the action is not on the bar or is shown by another kind of widget; there is
    // nothing to set up then.
    auto *button = qobject_cast<QToolButton *>(widgetForAction(item.action));
    if (!button)
        return;
    if (item.menu)
        button->setMenu(item.menu);
    if (item.menu || item.action->menu())
        button->setPopupMode(item.mode);
}

QList<QAction *> BarManagerToolBar::Buttons() const
{
    QList<QAction *> buttons;
    for (const Item &item : m_items) {
        if (item.button)
            buttons << item.action;
    }
    return buttons;
}

bool BarManagerToolBar::ButtonShown(const QAction *action) const
{
    return actions().contains(action);
}

void BarManagerToolBar::SetButtonShown(QAction *action, bool shown)
{
    // Controls and separators are not matched, so they cannot be taken off this way.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [action](const Item &item) { return item.button && item.action == action; });
    if (found == m_items.cend() || ButtonShown(action) == shown)
        return;
    if (!shown) {
        removeAction(action);
        return;
    }
    // Before the next item still on the bar, so the design order holds.
    const auto next = std::find_if(found + 1, m_items.cend(), [this](const Item &item) { return ButtonShown(item.action); });
    // A null position appends. With the design A, B, C and only C shown, B goes before C; with
    // only A shown, B goes to the end.
    insertAction(next == m_items.cend() ? nullptr : next->action, action);
    ConfigureButton(*found);
}

QStringList BarManagerToolBar::RemovedButtons() const
{
    QStringList names;
    for (const Item &item : m_items) {
        // A button without an object name cannot be told apart in a saved layout, so it is left
        // out here and untouched in SetRemovedButtons.
        if (item.button && !item.action->objectName().isEmpty() && !ButtonShown(item.action))
            names << item.action->objectName();
    }
    return names;
}

void BarManagerToolBar::SetRemovedButtons(const QStringList &names)
{
    for (const Item &item : std::as_const(m_items)) {
        if (item.button && !item.action->objectName().isEmpty())
            SetButtonShown(item.action, !names.contains(item.action->objectName()));
    }
}

BarManager::BarManager(QMainWindow *window)
    : QObject(window), m_window(window), m_toolBarsMenu(new QMenu(QStringLiteral("&Toolbars"), window))
{
    setObjectName(QStringLiteral("BarManager"));
    m_toolBarsMenu->setObjectName(QStringLiteral("ToolbarsListItem"));
}

BarManagerToolBar *BarManager::AddToolBar(const QString &caption, const QString &objectName)
{
    auto *bar = new BarManagerToolBar(caption, m_window);
    bar->setObjectName(objectName);
    m_window->addToolBar(Qt::TopToolBarArea, bar);
    bar->hide();
    // The bar's entry in the list, with the caption as it is (no
    // accelerator). It asks the bar itself: a bar's own show and hide
    // signals only come while the window is on the screen.
    auto *entry = new QAction(QString(caption).replace(u'&', QStringLiteral("&&")), bar);
    entry->setObjectName(objectName + QStringLiteral("ListEntry"));
    entry->setCheckable(true);
    const auto follow = [bar, entry] { entry->setChecked(!bar->isHidden()); };
    connect(entry, &QAction::triggered, bar, [bar, follow] {
        // The click has already flipped the check mark, so follow sets it again from the bar's
        // real state. Since setChecked does not emit triggered, this cannot loop.
        bar->setVisible(bar->isHidden());
        follow();
    });
    connect(bar, &QToolBar::visibilityChanged, entry, follow);
    connect(m_toolBarsMenu, &QMenu::aboutToShow, entry, follow);
    follow();
    m_toolBarsMenu->addAction(entry);
    m_entries << entry;
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint &pos) {
        if (QMenu *menu = CreatePopupMenu(bar, bar))
            menu->popup(bar->mapToGlobal(pos));
    });
    m_bars << bar;
    // Lock finds the entry by the bar's index, so both lists must hold the new pair before this
    // call.
    Lock(bar);
    return bar;
}

BarManagerToolBar *BarManager::ToolBar(const QString &objectName) const
{
    for (BarManagerToolBar *bar : m_bars) {
        if (bar->objectName() == objectName)
            return bar;
    }
    return nullptr;
}

void BarManager::SetAllowCustomizing(bool allow)
{
    m_allowCustomizing = allow;
    for (BarManagerToolBar *bar : std::as_const(m_bars))
        Lock(bar);
    m_toolBarsMenu->menuAction()->setVisible(allow);
}

// Locks the bar where it is, or frees it, by the customizing switch.
void BarManager::Lock(BarManagerToolBar *bar)
{
    const bool allow = m_allowCustomizing;
    bar->setMovable(allow);
    bar->setFloatable(allow);
    const Qt::ToolBarArea area = m_window->toolBarArea(bar);
    // A locked bar may use just the area it is in, such as the top; a bar in no area keeps them
    // all.
    bar->setAllowedAreas(allow || area == Qt::NoToolBarArea ? Qt::AllToolBarAreas : Qt::ToolBarAreas(area));
    bar->toggleViewAction()->setEnabled(allow);
    m_entries.at(m_bars.indexOf(bar))->setEnabled(allow);
    // Preventing the menu, unlike having none, also keeps the right click from passing to the
    // window.
    bar->setContextMenuPolicy(allow ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    bar->update();
}

QMenu *BarManager::CreatePopupMenu(BarManagerToolBar *bar, QWidget *parent) const
{
    if (!m_allowCustomizing)
        return nullptr;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("BarManagerPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entries are shared with the toolbar list, whose aboutToShow does not run for this menu,
    // so they are brought up to date here.
    for (int i = 0; i < m_bars.size(); ++i)
        m_entries.at(i)->setChecked(!m_bars.at(i)->isHidden());
    menu->addActions(m_entries);
    if (!bar || bar->Buttons().isEmpty())
        return menu;
    menu->addSeparator();
    QMenu *buttons = menu->addMenu(QStringLiteral("Add or Remove Buttons"));
    buttons->setObjectName(QStringLiteral("CustomizeSubItem"));
    const QPointer<BarManagerToolBar> guarded(bar);
    for (QAction *action : bar->Buttons()) {
        // A command the program hides is not offered.
        if (!action->isVisible())
            continue;
        QAction *entry = buttons->addAction(action->icon(), action->text());
        entry->setCheckable(true);
        // Checked before toggled is connected, so that filling the menu removes or adds no button.
        entry->setChecked(bar->ButtonShown(action));
        connect(entry, &QAction::toggled, bar, [guarded, action](bool shown) {
            if (guarded)
                guarded->SetButtonShown(action, shown);
        });
    }
    return menu;
}

QJsonObject BarManager::SaveLayout() const
{
    QJsonObject removed;
    for (const BarManagerToolBar *bar : m_bars) {
        if (const QStringList names = bar->RemovedButtons(); !names.isEmpty())
            removed.insert(bar->objectName(), QJsonArray::fromStringList(names));
    }
    QJsonObject layout;
    // Base64 is plain ASCII, so the window's binary state passes through a JSON string unchanged.
    layout.insert(StateKey, QString::fromLatin1(m_window->saveState(LayoutVersion).toBase64()));
    layout.insert(RemovedButtonsKey, removed);
    return layout;
}

bool BarManager::LoadLayout(const QJsonObject &layout)
{
    const QJsonValue state = layout.value(StateKey);
    const QJsonValue removed = layout.value(RemovedButtonsKey);
    if (!state.isString() || !(removed.isUndefined() || removed.isObject()))
        return false;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(state.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The window checks the whole state before it changes anything.
    if (!decoded || !m_window->restoreState(*decoded, LayoutVersion))
        return false;
    const QJsonObject removedByBar = removed.toObject();
    for (BarManagerToolBar *bar : std::as_const(m_bars)) {
        QStringList names;
        for (const QJsonValue &name : removedByBar.value(bar->objectName()).toArray())
            names << name.toString();
        // A bar missing from the object gets an empty list, which puts its buttons back.
        bar->SetRemovedButtons(names);
    }
    // The areas a locked bar may use follow where it now is.
    SetAllowCustomizing(m_allowCustomizing);
    return true;
}

} // namespace korv
