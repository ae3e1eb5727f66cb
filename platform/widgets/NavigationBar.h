#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace korv {

class NavigationBar;

// One group of the navigation bar: caption, image and a control that holds
// either a frame (filling it) or a list of links, each running an action.
class NavigationGroup : public QObject {
    Q_OBJECT

public:
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &icon);
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);

    // The group's control: the parent of its frame or links.
    QWidget *Control() const { return m_control.data(); }
    // The frame fills the control; the control owns it.
    void SetFrame(QWidget *frame);
    QWidget *Frame() const { return m_frame; }
    // A frame made when first needed: when the group is first shown or
    // MakeFrame is called. A group that is never opened costs nothing. The
    // frame takes the place in the control it would have had if set now.
    void SetFrameMaker(std::function<QWidget *()> maker);
    // The frame, made now if it was pending; null without one, or while the
    // maker declines (it may return null; it is asked again next time).
    QWidget *MakeFrame();
    bool FramePending() const { return !m_frame && m_frameMaker; }

    // A link shows the action's caption without its accelerator (a doubled
    // "&&" shows as one "&") and its image, and follows its enabled and
    // visible state.
    QToolButton *AddLink(QAction *action);
    void MoveLink(QAction *action, int index);
    QList<QAction *> Links() const;
    QToolButton *LinkOf(const QAction *action) const;

    NavigationBar *Bar() const { return m_bar; }

signals:
    void Changed();

private:
    friend class NavigationBar;
    NavigationGroup(NavigationBar *bar, const QString &caption, const QIcon &icon);
    ~NavigationGroup() override;

    NavigationBar *m_bar;
    QString m_caption;
    QIcon m_icon;
    bool m_visible = true;
    QPointer<QWidget> m_control;  // a child of the bar's page stack
    QVBoxLayout *m_linkLayout = nullptr;
    QWidget *m_frame = nullptr;
    std::function<QWidget *()> m_frameMaker;
    int m_frameIndex = 0;  // the pending frame's place in the control's layout
    QList<QToolButton *> m_links;
};

// The navigation bar at the left of the main window: the active group's
// caption above its control, and below, one large button per group (at most
// MaxVisibleGroupButtons, the others as small image buttons in a row). The
// whole bar collapses to a narrow strip of group images and expands again.
class NavigationBar : public QWidget {
    Q_OBJECT

public:
    explicit NavigationBar(QWidget *parent = nullptr);
    ~NavigationBar() override;

    NavigationGroup *AddGroup(const QString &caption, const QIcon &icon = QIcon(),
                              const QString &objectName = QString());
    NavigationGroup *InsertGroup(int index, const QString &caption, const QIcon &icon = QIcon(),
                                 const QString &objectName = QString());
    // Deletes the group with its control and frame.
    void RemoveGroup(NavigationGroup *group);
    void MoveGroup(NavigationGroup *group, int index);
    QList<NavigationGroup *> Groups() const { return m_groups; }
    NavigationGroup *Group(int index) const;
    int IndexOf(NavigationGroup *group) const { return m_groups.indexOf(group); }

    void SetActiveGroup(NavigationGroup *group);
    NavigationGroup *ActiveGroup() const { return m_active; }

    void SetMaxVisibleGroupButtons(int count);
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const { return m_collapsed; }
    void SetIconSizes(int large, int small);

signals:
    void ActiveGroupChanged(NavigationGroup *group);
    void CollapsedChanged(bool collapsed);

private:
    friend class NavigationGroup;
    void Rebuild();
    void GroupChanged();

    QList<NavigationGroup *> m_groups;
    NavigationGroup *m_active = nullptr;
    QLabel *m_caption;
    QToolButton *m_collapseButton;
    QStackedWidget *m_stack;
    QWidget *m_buttonArea;
    QVBoxLayout *m_buttonLayout;
    QWidget *m_overflow;
    QList<QToolButton *> m_groupButtons;
    int m_maxVisibleButtons = 3;
    bool m_collapsed = false;
    int m_expandedWidth = 0;
    int m_largeIconSize = 24;
    int m_smallIconSize = 16;
};

} // namespace korv
