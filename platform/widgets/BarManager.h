#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

class QMainWindow;
class QMenu;

namespace korv {

// A classic toolbar. Its buttons may be removed and put back by the user
// (quick customization); a button put back takes its design place again.
class BarManagerToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit BarManagerToolBar(const QString &caption, QWidget *parent = nullptr);

    // A button running the action; with a menu, the button drops it down
    // in the given mode.
    QAction *AddButton(QAction *action, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    // A button that opens the menu at once (a menu of a menu bar).
    QAction *AddMenu(QMenu *menu);
    // Any other control; it always stays on the bar.
    QAction *AddControl(QWidget *control);
    void AddSeparator();

    // The buttons the user may remove, in design order.
    QList<QAction *> Buttons() const;
    bool ButtonShown(const QAction *action) const;
    void SetButtonShown(QAction *action, bool shown);
    // The object names of the removed buttons.
    QStringList RemovedButtons() const;
    // Removes the named buttons and puts back every other one; unknown
    // names are ignored.
    void SetRemovedButtons(const QStringList &names);

private:
    struct Item {
        QAction *action;
        QMenu *menu;
        QToolButton::ToolButtonPopupMode mode;
        bool button;
    };
    void ConfigureButton(const Item &item);

    QList<Item> m_items;
};

// The classic toolbars of a main window. While customizing is allowed every
// bar may be closed, have buttons removed or put back and dock on any side
// of the window; otherwise each is locked where it is and only the program
// shows or hides it.
class BarManager : public QObject {
    Q_OBJECT

public:
    explicit BarManager(QMainWindow *window);

    // A new bar docked at the top of the window, hidden.
    BarManagerToolBar *AddToolBar(const QString &caption, const QString &objectName);
    QList<BarManagerToolBar *> ToolBars() const { return m_bars; }
    BarManagerToolBar *ToolBar(const QString &objectName) const;

    bool AllowCustomizing() const { return m_allowCustomizing; }
    void SetAllowCustomizing(bool allow);

    // The "&Toolbars" list: a checkable entry per bar that shows or closes
    // it; shown only while customizing is allowed.
    QMenu *ToolBarsMenu() const { return m_toolBarsMenu; }
    // What a right click on a bar (or on the window's bar areas, without a
    // bar) offers: the toolbar list and that bar's buttons to add or
    // remove. Null while customizing is not allowed; the menu deletes
    // itself when it closes.
    QMenu *CreatePopupMenu(BarManagerToolBar *bar, QWidget *parent) const;

    // Where the bars dock, which are shown and which buttons were removed.
    QJsonObject SaveLayout() const;
    // False, with the bars left as they were, when the data is no layout
    // of these bars.
    bool LoadLayout(const QJsonObject &layout);

private:
    void Lock(BarManagerToolBar *bar);

    QMainWindow *m_window;
    QList<BarManagerToolBar *> m_bars;
    QList<QAction *> m_entries;  // the list's entry of each bar
    QMenu *m_toolBarsMenu;
    bool m_allowCustomizing = true;
};

} // namespace korv
