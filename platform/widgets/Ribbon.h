#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace korv {

class RibbonApplicationMenu;

// One group of a ribbon tab: large buttons (image above a caption of up to
// two lines) and small buttons stacked three to a column, each bound to an
// action, with the group's caption along the bottom. A reduced group shows
// its large buttons as small ones, stacked like them, to take less width; a
// compact group shows its small buttons by their images alone (the caption
// stays their tip). A group caption that still does not fit is shortened by
// whole words.
class RibbonGroup : public QFrame {
    Q_OBJECT

public:
    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetCaptionVisible(bool visible);

    QToolButton *AddLargeButton(QAction *action);
    QToolButton *AddSmallButton(QAction *action);
    // Any other control (a selector box), stacked like a small button.
    void AddWidget(QWidget *widget);
    void AddSeparator();
    // Removes every item; the group stays.
    void Clear();

    QToolButton *ButtonOf(const QAction *action) const;
    QList<QToolButton *> Buttons() const { return m_buttons; }
    int ItemCount() const { return m_itemCount; }
    void SetIconSizes(int large, int small);

    bool Reduced() const { return m_reduced; }
    void SetReduced(bool reduced);
    bool Compact() const { return m_compact; }
    void SetCompact(bool compact);

private:
    enum class ItemKind { Large, Stacked, Separator };
    struct Item {
        QWidget *widget;
        ItemKind kind;
    };

    QToolButton *MakeButton(QAction *action, bool large);
    void AddStacked(QWidget *widget);
    void PlaceLarge(QToolButton *button);
    void ShapeLarge(QToolButton *button, bool reduced);
    Qt::ToolButtonStyle SmallStyle() const;

    QHBoxLayout *m_items;
    QVBoxLayout *m_column = nullptr;  // the small-item column being filled
    int m_columnCount = 0;
    QLabel *m_caption;
    QList<QToolButton *> m_buttons;
    int m_itemCount = 0;
    int m_largeIconSize = 24;
    int m_smallIconSize = 16;
    QList<Item> m_placed;  // every item in order, for re-placing
    bool m_reduced = false;
    bool m_compact = false;
};

// One tab of the ribbon: its groups from left to right.
class RibbonTab : public QWidget {
    Q_OBJECT

public:
    explicit RibbonTab(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    RibbonGroup *AddGroup(const QString &caption, const QString &objectName = QString());
    RibbonGroup *InsertGroup(int index, const QString &caption, const QString &objectName = QString());
    void RemoveGroup(RibbonGroup *group);
    QList<RibbonGroup *> Groups() const;
    RibbonGroup *Group(int index) const;
    RibbonGroup *FindGroup(const QString &caption) const;

    // Reduces groups, the rightmost first, until the tab's width holds them,
    // then makes them compact the same way; runs on every resize.
    void FitGroups();
    // The tab asks for no width of its own: on a narrow screen its groups
    // reduce, and what still does not fit is cut at the right, rather than
    // the window growing past the screen.
    QSize minimumSizeHint() const override;

signals:
    void CaptionChanged(const QString &caption);
    void GroupAdded(RibbonGroup *group);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
    QHBoxLayout *m_groups;
    bool m_fitting = false;
};

// The ribbon across the top of the main window: the application button
// with its menu and the quick access toolbar, the tab row with a help
// button at its right, and the groups of the current tab.
class Ribbon : public QWidget {
    Q_OBJECT

public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    RibbonTab *AddTab(const QString &caption, const QString &objectName = QString());
    QList<RibbonTab *> Tabs() const { return m_tabs; }
    RibbonTab *Tab(int index) const;
    RibbonTab *FindTab(const QString &caption) const;
    int IndexOf(RibbonTab *tab) const;
    void SetCurrentTab(RibbonTab *tab);
    RibbonTab *CurrentTab() const;
    int CurrentIndex() const;

    QToolButton *ApplicationButton() const { return m_appButton; }
    RibbonApplicationMenu *ApplicationMenu() const { return m_appMenu; }
    QToolBar *QuickAccessBar() const { return m_quickAccess; }
    QToolButton *HelpButton() const { return m_helpButton; }

    void SetShowGroupCaptions(bool show);
    bool ShowGroupCaptions() const { return m_showGroupCaptions; }
    // Image sizes of the buttons of groups created after the call.
    void SetIconSizes(int large, int small);

    // Opens the application menu below its button.
    void ShowApplicationMenu();

signals:
    void CurrentTabChanged(int index);

private:
    QToolButton *m_appButton;
    RibbonApplicationMenu *m_appMenu;
    QToolBar *m_quickAccess;
    QTabBar *m_tabBar;
    QToolButton *m_helpButton;
    QStackedWidget *m_pages;
    QList<RibbonTab *> m_tabs;
    bool m_showGroupCaptions = true;
    int m_largeIconSize = 24;
    int m_smallIconSize = 16;
};

// The rich text of a screen tip: a bold header, the text, and a footer
// below a line.
QString RibbonScreenTip(const QString &header, const QString &text, const QString &footer = QString());

} // namespace korv
