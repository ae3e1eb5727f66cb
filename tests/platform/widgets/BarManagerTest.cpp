/*
 * Runs BarManager on a real QMainWindow: buttons removed and brought back, bars locked against
 * customizing, and layouts saved and loaded. Each test builds its own BarWindow, acts through the
 * manager, a bar or a menu entry, and then reads the result from the Qt objects. An action's
 * object name identifies its button in the list of removed buttons, while its caption is what the
 * pop-up shows. A saved layout is a JSON object whose "State" is base64 text.
 */
#include "WidgetTestSupport.h"
#include "widgets/BarManager.h"

#include <QAction>
#include <QJsonArray>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// A window with two classic bars: "Standard" (Back with its history menu,
// a separator, Print, Help) and "Tools" (one button).
struct BarWindow {
    // Must stay the first member: the ones below are initialized in this order and use it as their
    // parent, and the bars need the manager. As parent it also deletes the manager, the menu and
    // the actions.
    QMainWindow window;
    BarManager *manager = new BarManager(&window);
    QMenu *history = new QMenu(&window);
    QAction *back = Named("BackAction", "&Back");
    QAction *print = Named("PrintAction", "&Print");
    QAction *help = Named("HelpAction", "&Help");
    QAction *options = Named("OptionsAction", "&Options");
    BarManagerToolBar *standard = manager->AddToolBar(QStringLiteral("Standard"), QStringLiteral("StandardBar"));
    BarManagerToolBar *tools = manager->AddToolBar(QStringLiteral("Sales & Tools"), QStringLiteral("ToolsBar"));

    // The order of these calls is the design order to which removed buttons return.
    BarWindow()
    {
        standard->AddButton(back, history);
        standard->AddSeparator();
        standard->AddButton(print);
        standard->AddButton(help);
        tools->AddButton(options);
    }
    QAction *Named(const char *name, const char *caption)
    {
        auto *action = new QAction(QString::fromLatin1(caption), &window);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }
};

// Gives the actions in bar order by object name, with "|" for a separator, so that one list
// comparison checks both content and order.
QStringList Names(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

// The "Add or Remove Buttons" entry of a bar's pop-up, by its caption.
QAction *CustomizeEntry(QMenu &popup, const QString &caption)
{
    // Gives null both when the pop-up has no such submenu and when the caption is not in it.
    // Captions are compared with their "&".
    auto *buttons = popup.findChild<QMenu *>(QStringLiteral("CustomizeSubItem"));
    if (!buttons)
        return nullptr;
    for (QAction *entry : buttons->actions()) {
        if (entry->text() == caption)
            return entry;
    }
    return nullptr;
}

} // namespace

TEST(BarManagerTest, RemovedButtonsComeBackToTheirDesignPlace)
{
    BarWindow w;
    // Hidden before the pop-up is made, so that its entry can be left out.
    w.help->setVisible(false);
    // The caller deletes the pop-up although the window is its parent. Being declared after w, it
    // goes first, and Qt then takes it off the window's list of children.
    std::unique_ptr<QMenu> popup(w.manager->CreatePopupMenu(w.standard, &w.window));
    ASSERT_NE(popup, nullptr);
    // The toolbar list first, captions as they are.
    ASSERT_GE(popup->actions().size(), 2);
    // The bar is titled "Sales & Tools"; in a menu text Qt reads a single "&" as a shortcut mark,
    // so it is doubled.
    EXPECT_EQ(popup->actions().at(1)->text(), "Sales && Tools");
    // A command the program hides is not offered.
    EXPECT_EQ(CustomizeEntry(*popup, "&Help"), nullptr);
    QAction *backEntry = CustomizeEntry(*popup, "&Back");
    QAction *printEntry = CustomizeEntry(*popup, "&Print");
    ASSERT_TRUE(backEntry && printEntry);
    EXPECT_TRUE(backEntry->isChecked());

    backEntry->setChecked(false);
    printEntry->setChecked(false);
    // Unchecking an entry takes the button off the bar at once. Help is hidden by the program, not
    // removed, so its action is still listed.
    EXPECT_EQ(Names(w.standard->actions()), QStringList({"|", "HelpAction"}));
    EXPECT_EQ(w.standard->RemovedButtons(), QStringList({"BackAction", "PrintAction"}));
    // Brought back with Print first, so the places can't come from the order of the calls: Back
    // must still land before the separator and Print after it.
    w.standard->SetButtonShown(w.print, true);
    w.standard->SetButtonShown(w.back, true);
    EXPECT_EQ(Names(w.standard->actions()), QStringList({"BackAction", "|", "PrintAction", "HelpAction"}));
    // The new button drops the history down again.
    auto *button = qobject_cast<QToolButton *>(w.standard->widgetForAction(w.back));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->menu(), w.history);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    // The list is matched by object name, and a name the bar does not know is passed over without
    // an error.
    w.standard->SetRemovedButtons({"HelpAction", "Unknown"});
    EXPECT_EQ(Names(w.standard->actions()), QStringList({"BackAction", "|", "PrintAction"}));
}

TEST(BarManagerTest, WithoutCustomizingTheBarsAreLockedWhereTheyAre)
{
    BarWindow w;
    // Moved off the default top area, so that the lock can be seen to keep a bar where it is and
    // not where it began.
    w.window.addToolBar(Qt::LeftToolBarArea, w.tools);
    w.tools->show();
    w.manager->SetAllowCustomizing(false);
    for (BarManagerToolBar *bar : w.manager->ToolBars()) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_FALSE(bar->isMovable());
        EXPECT_FALSE(bar->isFloatable());
        // Locking narrows the allowed areas to the one the bar is in now.
        EXPECT_EQ(bar->allowedAreas(), Qt::ToolBarAreas(w.window.toolBarArea(bar)));
        EXPECT_FALSE(bar->toggleViewAction()->isEnabled());
        // Entries of the toolbar menu are in the same order as ToolBars(), so a bar's index finds
        // its entry.
        EXPECT_FALSE(w.manager->ToolBarsMenu()->actions().at(w.manager->ToolBars().indexOf(bar))->isEnabled());
        EXPECT_EQ(bar->contextMenuPolicy(), Qt::PreventContextMenu);
    }
    EXPECT_EQ(w.tools->allowedAreas(), Qt::LeftToolBarArea);
    EXPECT_FALSE(w.manager->ToolBarsMenu()->menuAction()->isVisible());
    // With customizing off there is no pop-up at all; callers must expect null.
    EXPECT_EQ(w.manager->CreatePopupMenu(w.tools, &w.window), nullptr);

    w.manager->SetAllowCustomizing(true);
    EXPECT_TRUE(w.tools->isMovable());
    EXPECT_TRUE(w.tools->isFloatable());
    EXPECT_EQ(w.tools->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(w.tools->toggleViewAction()->isEnabled());
    // The list shows and closes the bars.
    QAction *toolsEntry = w.manager->ToolBarsMenu()->actions().at(1);
    // The bar was shown above, so the first trigger hides it and the second shows it again, with
    // the check mark following.
    toolsEntry->trigger();
    EXPECT_TRUE(w.tools->isHidden());
    EXPECT_FALSE(toolsEntry->isChecked());
    toolsEntry->trigger();
    EXPECT_FALSE(w.tools->isHidden());
    EXPECT_TRUE(w.manager->ToolBarsMenu()->menuAction()->isVisible());
    EXPECT_EQ(w.manager->ToolBarsMenu()->actions().size(), 2);
}

TEST(BarManagerTest, ALayoutComesBackAndADamagedOneChangesNothing)
{
    // Kept outside the block, so that the first window is gone before the second is built and the
    // JSON alone carries the layout.
    QJsonObject saved;
    {
        BarWindow w;
        w.window.addToolBar(Qt::LeftToolBarArea, w.tools);
        w.tools->show();
        w.standard->SetButtonShown(w.print, false);
        saved = w.manager->SaveLayout();
    }
    BarWindow w;
    ASSERT_TRUE(w.manager->LoadLayout(saved));
    EXPECT_EQ(w.window.toolBarArea(w.tools), Qt::LeftToolBarArea);
    EXPECT_FALSE(w.tools->isHidden());
    // Visibility is restored per bar: only Tools was shown before saving, so Standard comes back
    // hidden.
    EXPECT_TRUE(w.standard->isHidden());
    EXPECT_EQ(w.standard->RemovedButtons(), QStringList({"PrintAction"}));

    // A good state, needed for the last two cases: one cuts it to 40 bytes and encodes it again,
    // so it is still valid base64; the other pairs it with a removed list of the wrong shape.
    const QString state = saved.value("State").toString();
    const struct {
        const char *name;
        QJsonObject layout;
    } damaged[] = {
        {"empty", {}},
        {"not base64", {{"State", "@@not base64@@"}}},
        {"not a state", {{"State", QString::fromLatin1(QByteArray("garbage").toBase64())}}},
        {"cut short",
         {{"State", QString::fromLatin1(QByteArray::fromBase64(state.toLatin1()).left(40).toBase64())}}},
        {"removed buttons not by bar", {{"State", state}, {"RemovedButtons", QJsonArray{"PrintAction"}}}},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        BarWindow fresh;
        EXPECT_FALSE(fresh.manager->LoadLayout(c.layout));
        // Tools is still at the top and hidden. With the last case this matters most: its state
        // alone would move the bar to the left, so a bad removed list must stop the load before
        // the state takes effect.
        EXPECT_EQ(fresh.window.toolBarArea(fresh.tools), Qt::TopToolBarArea);
        EXPECT_TRUE(fresh.tools->isHidden());
        EXPECT_TRUE(fresh.standard->RemovedButtons().isEmpty());
    }
}
