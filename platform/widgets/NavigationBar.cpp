/*
 * Builds a side pane that shows one group's page at a time, with buttons below it to switch
 * groups. Each group keeps its caption, icon and page widget, and its setters emit Changed, which
 * the bar answers in GroupChanged. The pages sit in the bar's stack, and SetActiveGroup has a
 * pending frame made before it brings a page to the front. Changes to the groups or to the bar's
 * settings lead to Rebuild, which makes the buttons anew from the group list, the active group and
 * the collapsed state.
 */
#include "NavigationBar.h"

#include "ActionButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korv {

// The control starts without a parent; InsertGroup puts it in the bar's stack, which then owns it.
// The vertical layout set here is what SetFrame, MakeFrame and AddLink rely on.
NavigationGroup::NavigationGroup(NavigationBar *bar, const QString &caption, const QIcon &icon)
    : QObject(bar), m_bar(bar), m_caption(caption), m_icon(icon), m_control(new QWidget)
{
    auto *layout = new QVBoxLayout(m_control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_control->setBackgroundRole(QPalette::Base);
    m_control->setAutoFillBackground(true);
}

NavigationGroup::~NavigationGroup()
{
    // When the bar is torn down its stack may have deleted the control already; the guarded
    // pointer is null then and the delete does nothing. Otherwise the frame and the links go with
    // the control.
    delete m_control.data();
}

void NavigationGroup::SetCaption(const QString &caption)
{
    m_caption = caption;
    emit Changed();
}

void NavigationGroup::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    emit Changed();
}

void NavigationGroup::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit Changed();
}

void NavigationGroup::SetFrame(QWidget *frame)
{
    // Dropped even when the frame stays the same, so that a frame set directly is never replaced
    // later by a pending maker.
    m_frameMaker = nullptr;
    // Without this return, setting the current frame again would delete it and then add the dead
    // widget.
    if (m_frame == frame)
        return;
    delete m_frame;
    m_frame = frame;
    if (frame)
        m_control->layout()->addWidget(frame);
}

void NavigationGroup::SetFrameMaker(std::function<QWidget *()> maker)
{
    // Removes the old frame and maker before the layout is counted, so that the old frame does not
    // take up a place. With a link area already there the count is 1 and the frame will go below
    // it; with none it is 0, and links added in the meantime end up below the frame.
    SetFrame(nullptr);
    m_frameMaker = std::move(maker);
    m_frameIndex = m_control->layout()->count();
}

QWidget *NavigationGroup::MakeFrame()
{
    if (m_frame || !m_frameMaker)
        return m_frame;
    // Taken out first: a frame that looks for itself while being made finds none.
    std::function<QWidget *()> maker = std::exchange(m_frameMaker, nullptr);
    QWidget *frame = nullptr;
    try {
        frame = maker();
    } catch (...) {
        // The maker goes back before the exception travels on, so the frame is still pending and a
        // later call can try again.
        m_frameMaker = std::move(maker);
        throw;
    }
    if (!frame) {
        m_frameMaker = std::move(maker);
        return nullptr;
    }
    m_frame = frame;
    static_cast<QVBoxLayout *>(m_control->layout())->insertWidget(m_frameIndex, frame);
    return m_frame;
}

QToolButton *NavigationGroup::AddLink(QAction *action)
{
    // The scroll area is made with the first link, so a group that holds just a frame has none.
    if (!m_linkLayout) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("LinkArea"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget;
        inner->setBackgroundRole(QPalette::Base);
        m_linkLayout = new QVBoxLayout(inner);
        m_linkLayout->setContentsMargins(6, 6, 6, 6);
        m_linkLayout->setSpacing(2);
        // The stretch stays the last item and keeps the links together at the top.
        m_linkLayout->addStretch();
        scroll->setWidget(inner);
        m_control->layout()->addWidget(scroll);
    }
    QToolButton *link = MakeActionButton(action, Qt::ToolButtonTextBesideIcon, 16);
    link->setCursor(Qt::PointingHandCursor);
    link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!action->objectName().isEmpty())
        link->setObjectName(action->objectName() + QStringLiteral("Link"));
    // Inserts before the stretch: with two links the layout counts 3 items, so the new link goes
    // to index 2.
    m_linkLayout->insertWidget(m_linkLayout->count() - 1, link);
    m_links << link;
    return link;
}

void NavigationGroup::MoveLink(QAction *action, int index)
{
    QToolButton *link = LinkOf(action);
    if (!link)
        return;
    // The index is the link's place after the move, held within the list: with links A, B, C,
    // moving A to 9 becomes 2 and gives B, C, A. The list and the layout share their indexes
    // because the stretch comes after the links.
    index = qBound(0, index, int(m_links.size()) - 1);
    m_links.removeOne(link);
    m_links.insert(index, link);
    m_linkLayout->removeWidget(link);
    m_linkLayout->insertWidget(index, link);
}

QList<QAction *> NavigationGroup::Links() const
{
    QList<QAction *> actions;
    for (QToolButton *link : m_links)
        actions << link->defaultAction();
    return actions;
}

QToolButton *NavigationGroup::LinkOf(const QAction *action) const
{
    for (QToolButton *link : m_links) {
        if (link->defaultAction() == action)
            return link;
    }
    return nullptr;
}

// The button layout is built on the button area, so the area has to stay declared before it in the
// class.
NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent),
      m_caption(new QLabel),
      m_collapseButton(new QToolButton),
      m_stack(new QStackedWidget),
      m_buttonArea(new QWidget),
      m_buttonLayout(new QVBoxLayout(m_buttonArea)),
      m_overflow(new QWidget)
{
    setObjectName(QStringLiteral("NavigationBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("NavigationHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 3, 2, 3);
    m_caption->setObjectName(QStringLiteral("NavigationCaption"));
    QFont font = m_caption->font();
    font.setBold(true);
    // A font sized in pixels reports a point size of -1 and is left at its size; a 10 point font
    // becomes 11.5.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.15);
    m_caption->setFont(font);
    headerLayout->addWidget(m_caption, 1);
    m_collapseButton->setObjectName(QStringLiteral("CollapseButton"));
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setArrowType(Qt::LeftArrow);
    m_collapseButton->setToolTip(QStringLiteral("Minimize the Navigation Pane"));
    connect(m_collapseButton, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    headerLayout->addWidget(m_collapseButton);
    layout->addWidget(header);

    layout->addWidget(m_stack, 1);

    m_buttonArea->setObjectName(QStringLiteral("GroupButtons"));
    m_buttonLayout->setContentsMargins(0, 2, 0, 0);
    m_buttonLayout->setSpacing(1);
    layout->addWidget(m_buttonArea);
    m_overflow->setObjectName(QStringLiteral("GroupOverflow"));
    auto *overflowLayout = new QHBoxLayout(m_overflow);
    overflowLayout->setContentsMargins(2, 2, 2, 2);
    overflowLayout->setSpacing(1);
    // The stretch comes first and Rebuild adds the small buttons after it, which pushes them to
    // the right.
    overflowLayout->addStretch();
    layout->addWidget(m_overflow);
    Rebuild();
}

NavigationBar::~NavigationBar()
{
    // The groups are children of the bar and are destroyed after this body has run; cutting the
    // connections keeps a late Changed from reaching a bar that is half gone.
    for (NavigationGroup *group : std::as_const(m_groups))
        disconnect(group, nullptr, this, nullptr);
}

NavigationGroup *NavigationBar::AddGroup(const QString &caption, const QIcon &icon, const QString &objectName)
{
    return InsertGroup(m_groups.size(), caption, icon, objectName);
}

NavigationGroup *NavigationBar::InsertGroup(int index, const QString &caption, const QIcon &icon,
                                            const QString &objectName)
{
    auto *group = new NavigationGroup(this, caption, icon);
    group->setObjectName(objectName);
    group->Control()->setObjectName(objectName.isEmpty() ? QString() : objectName + QStringLiteral("Control"));
    // The group must be in the list before SetActiveGroup, which ignores groups it does not find
    // there.
    m_groups.insert(qBound(0, index, int(m_groups.size())), group);
    m_stack->addWidget(group->Control());
    connect(group, &NavigationGroup::Changed, this, &NavigationBar::GroupChanged);
    // With no active group the new one takes that role. SetActiveGroup rebuilds by itself, so just
    // the other branch has to.
    if (!m_active)
        SetActiveGroup(group);
    else
        Rebuild();
    return group;
}

void NavigationBar::RemoveGroup(NavigationGroup *group)
{
    if (!m_groups.contains(group))
        return;
    m_groups.removeOne(group);
    disconnect(group, nullptr, this, nullptr);
    const bool wasActive = m_active == group;
    // Cleared before the delete so that the bar does not point to a deleted group; the first
    // visible group in list order then takes over.
    if (wasActive)
        m_active = nullptr;
    delete group;
    if (wasActive) {
        for (NavigationGroup *other : std::as_const(m_groups)) {
            if (other->IsVisible()) {
                SetActiveGroup(other);
                return;
            }
        }
    }
    Rebuild();
}

void NavigationBar::MoveGroup(NavigationGroup *group, int index)
{
    if (!m_groups.contains(group))
        return;
    m_groups.removeOne(group);
    // The index applies to the list without the moved group and counts hidden groups too. The
    // order also decides which groups get the large buttons.
    m_groups.insert(qBound(0, index, int(m_groups.size())), group);
    Rebuild();
}

NavigationGroup *NavigationBar::Group(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index) : nullptr;
}

void NavigationBar::SetActiveGroup(NavigationGroup *group)
{
    if (group && !m_groups.contains(group))
        return;
    // Activating the current group again still asks for a pending frame and rebuilds, but emits no
    // signal.
    const bool changed = m_active != group;
    m_active = group;
    if (group) {
        group->MakeFrame();
        m_stack->setCurrentWidget(group->Control());
    }
    Rebuild();
    if (changed)
        emit ActiveGroupChanged(group);
}

void NavigationBar::SetMaxVisibleGroupButtons(int count)
{
    // A negative count becomes 0, which puts the buttons of all visible groups in the small row.
    m_maxVisibleButtons = qMax(0, count);
    Rebuild();
}

void NavigationBar::SetCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    // The width must be read before Rebuild narrows the bar; Rebuild uses it to restore the bar on
    // expanding.
    if (collapsed)
        m_expandedWidth = width();
    m_collapsed = collapsed;
    Rebuild();
    emit CollapsedChanged(collapsed);
}

void NavigationBar::SetIconSizes(int large, int small)
{
    m_largeIconSize = large;
    m_smallIconSize = small;
    Rebuild();
}

void NavigationBar::GroupChanged()
{
    // The sender is known only when this runs from a group's signal. If the active group was
    // hidden, the first visible one replaces it, or none; other changes just need the buttons and
    // caption redrawn.
    auto *group = qobject_cast<NavigationGroup *>(sender());
    if (group && group == m_active && !group->IsVisible()) {
        for (NavigationGroup *other : std::as_const(m_groups)) {
            if (other->IsVisible()) {
                SetActiveGroup(other);
                return;
            }
        }
        SetActiveGroup(nullptr);
        return;
    }
    Rebuild();
}

void NavigationBar::Rebuild()
{
    // A button may be rebuilt from its own click: let it go later.
    for (QToolButton *old : std::as_const(m_groupButtons)) {
        old->hide();
        // Losing its parent takes the old button out of its layout at once, so the new buttons are
        // not laid out beside it while it waits for deletion.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_groupButtons.clear();
    auto *overflowLayout = static_cast<QHBoxLayout *>(m_overflow->layout());

    m_caption->setText(m_active ? m_active->Caption() : QString());
    m_caption->setVisible(!m_collapsed);
    m_stack->setVisible(!m_collapsed);
    m_collapseButton->setArrowType(m_collapsed ? Qt::RightArrow : Qt::LeftArrow);
    m_collapseButton->setToolTip(m_collapsed ? QStringLiteral("Expand the Navigation Pane")
                                             : QStringLiteral("Minimize the Navigation Pane"));

    int shownLarge = 0;
    for (NavigationGroup *group : std::as_const(m_groups)) {
        if (!group->IsVisible())
            continue;
        auto *button = new QToolButton;
        button->setObjectName(group->objectName().isEmpty() ? QString()
                                                            : group->objectName() + QStringLiteral("Button"));
        button->setIcon(group->Icon());
        button->setToolTip(group->Caption());
        button->setCheckable(true);
        // A click toggles a checkable button, so clicking the active group would uncheck it; the
        // rebuild that follows sets the mark again.
        button->setChecked(group == m_active);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, group] { SetActiveGroup(group); });
        // Hidden groups were skipped above and use up no place: with a limit of 3 and five visible
        // groups, the first three are large and the last two small.
        const bool large = !m_collapsed && shownLarge < m_maxVisibleButtons;
        if (m_collapsed) {
            button->setIconSize(QSize(m_largeIconSize, m_largeIconSize));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            m_buttonLayout->addWidget(button, 0, Qt::AlignHCenter);
        } else if (large) {
            QString text = group->Caption();
            // A single "&" would be taken as an accelerator mark: "R&D" is set as "R&&D" and shows
            // as "R&D". The text is a copy, so the group's caption stays as it was.
            button->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
            button->setIconSize(QSize(m_largeIconSize, m_largeIconSize));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
            m_buttonLayout->addWidget(button);
            ++shownLarge;
        } else {
            button->setIconSize(QSize(m_smallIconSize, m_smallIconSize));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            overflowLayout->addWidget(button);
        }
        m_groupButtons << button;
    }
    m_overflow->setVisible(!m_collapsed);

    if (m_collapsed) {
        // Equal minimum and maximum fix the strip's width: a large icon size of 24 gives 40.
        const int narrow = m_largeIconSize + 16;
        setMinimumWidth(narrow);
        setMaximumWidth(narrow);
    } else {
        // The limits are lifted first, or the resize would be held to the narrow width. The saved
        // width is used once and reset to 0, so later rebuilds leave the bar's width alone.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        if (m_expandedWidth > 0) {
            resize(m_expandedWidth, height());
            m_expandedWidth = 0;
        }
    }
}

} // namespace korv
