/*
 * Builds a ribbon from nested widgets: Ribbon holds tabs, RibbonTab lays out groups, and
 * RibbonGroup turns actions into buttons. A Ribbon's tab list, page stack and tab bar share one
 * index order, and a change of the tab bar's current index drives the page shown. On each resize a
 * tab measures its row of groups and switches them between full, reduced and compact until the row
 * fits or nothing is left to shrink. Groups therefore remember their placed items in order, so
 * that the layout can be rebuilt with the same widgets.
 */
#include "Ribbon.h"

#include "ReadableColor.h"

#include "ActionButton.h"
#include "RibbonApplicationMenu.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {
namespace {

constexpr int kSmallItemsPerColumn = 3;

// Tab bars read "&" as an accelerator; ribbon tab captions show it as it stands.
QString TabText(const QString &caption)
{
    // Works on a copy, since replace changes the string in place: "Cut & Paste" becomes "Cut &&
    // Paste".
    QString text = caption;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The text shortened to whole words followed by an ellipsis; a first word
// that does not fit alone is shortened in its turn.
QString ElideWords(const QString &text, const QFontMetrics &metrics, int width)
{
    // At 10 pixels a character, "Page Setup Options" takes 180. For a width of 120 the loop drops
    // "Options" and returns "Page Setup…", 110 wide. For a width of 40 even "Page…" is too wide at
    // 50, so the last line cuts inside the word and gives "Pag…".
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (words.size() > 1) {
        words.removeLast();
        const QString candidate = words.join(QLatin1Char(' ')) + ellipsis;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// A large button's caption on two lines, broken at the space that makes the
// longer line shortest, as a ribbon's large buttons show theirs; a single
// word stays on one line.
QString TwoLineCaption(const QString &text, const QFontMetrics &metrics)
{
    // The unbroken text is the first candidate, so text without a space comes back unchanged. At
    // 10 pixels a character, "Insert Page Break" is 170 wide; a break after "Insert" gives max(60,
    // 100) = 100 and one after "Page" gives max(110, 50) = 110, so the first break is kept.
    QString best = text;
    int bestWidth = metrics.horizontalAdvance(text);
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const int width = std::max(metrics.horizontalAdvance(text.left(at)), metrics.horizontalAdvance(text.mid(at + 1)));
        if (width < bestWidth) {
            bestWidth = width;
            best = text.left(at) + QLatin1Char('\n') + text.mid(at + 1);
        }
    }
    return best;
}

// A group caption: as wide as its text when there is room, shortened by
// words when the group is narrower.
class GroupCaptionLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        // QLabel's own minimum is as wide as the text and would stop the group from becoming
        // narrower than its caption. The width of two ellipses lets it shrink, while sizeHint
        // still asks for the full text.
        return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) * 2, QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Softer than the text of the items but taken from the palette in
        // use, so that it reads on the group area of every look.
        const QColor ink = palette().color(QPalette::WindowText);
        const QColor back = palette().color(QPalette::Window);
        // Four parts text colour to one part background: black on white gives 0 * 0.8 + 1 * 0.2 =
        // 0.2 in each channel, a dark grey.
        const QColor soft = QColor::fromRgbF(ink.redF() * 0.8f + back.redF() * 0.2f,
                                             ink.greenF() * 0.8f + back.greenF() * 0.2f,
                                             ink.blueF() * 0.8f + back.blueF() * 0.2f);
        const QRect area = contentsRect();
        // Soft only as far as it still reads on the group area as painted.
        const QColor ground = PaintedGround(&painter, area);
        painter.setPen(ground.isValid() ? ReadableOn(soft, ground) : soft);
        painter.drawText(area, int(alignment()), ElideWords(text(), fontMetrics(), area.width()));
    }
};

} // namespace

QString RibbonScreenTip(const QString &header, const QString &text, const QString &footer)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the header is not taken
    // for a placeholder. Escaping makes "<" and "&" show as characters instead of markup.
    QString tip = QStringLiteral("<p><b>%1</b></p><p>%2</p>").arg(header.toHtmlEscaped(), text.toHtmlEscaped());
    if (!footer.isEmpty())
        tip += QStringLiteral("<hr><p>%1</p>").arg(footer.toHtmlEscaped());
    return tip;
}

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QFrame(parent), m_items(new QHBoxLayout), m_caption(new GroupCaptionLabel(caption))
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 0);
    layout->setSpacing(2);
    m_items->setSpacing(2);
    m_items->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_items, 1);
    m_caption->setObjectName(QStringLiteral("GroupCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString RibbonGroup::Caption() const
{
    return m_caption->text();
}

void RibbonGroup::SetCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void RibbonGroup::SetCaptionVisible(bool visible)
{
    m_caption->setVisible(visible);
}

void RibbonGroup::SetIconSizes(int large, int small)
{
    m_largeIconSize = large;
    m_smallIconSize = small;
    for (QToolButton *button : std::as_const(m_buttons)) {
        // Goes by the style a button has now, so a large button in a reduced group gets the small
        // size. ShapeLarge gives it the stored large size when the group returns to full.
        const bool isLarge = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
        button->setIconSize(QSize(isLarge ? large : small, isLarge ? large : small));
    }
}

QToolButton *RibbonGroup::MakeButton(QAction *action, bool large)
{
    QToolButton *button = MakeActionButton(action, large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon,
                                           large ? m_largeIconSize : m_smallIconSize);
    if (action->menu())
        button->setPopupMode(QToolButton::MenuButtonPopup);
    if (!action->objectName().isEmpty())
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
    if (large) {
        // The handler below reads m_reduced when the action changes, so a new caption is laid out
        // for the group's present form. With the button as context, the connection ends when the
        // button is deleted.
        ShapeLarge(button, m_reduced);
        // The button takes the action's caption again on each change of it.
        connect(action, &QAction::changed, button, [this, button] { ShapeLarge(button, m_reduced); });
    } else {
        button->setToolButtonStyle(SmallStyle());
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    m_buttons << button;
    ++m_itemCount;
    return button;
}

void RibbonGroup::ShapeLarge(QToolButton *button, bool reduced)
{
    // Undoes an earlier two-line split first, so that the breaks are worked out again from the
    // whole caption and a reduced button shows it on one line.
    const QString caption = button->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    button->setText(reduced ? caption : TwoLineCaption(caption, button->fontMetrics()));
    if (reduced) {
        button->setToolButtonStyle(SmallStyle());
        button->setIconSize(QSize(m_smallIconSize, m_smallIconSize));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumWidth(0);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(m_largeIconSize, m_largeIconSize));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setMinimumWidth(48);
    }
}

void RibbonGroup::PlaceLarge(QToolButton *button)
{
    if (m_reduced) {
        AddStacked(button);
    } else {
        // Closes the open column, so a small item added next starts a new one to the right of this
        // button and the order of adding is kept.
        m_column = nullptr;
        m_items->addWidget(button);
    }
}

QToolButton *RibbonGroup::AddLargeButton(QAction *action)
{
    QToolButton *button = MakeButton(action, true);
    m_placed.append({button, ItemKind::Large});
    PlaceLarge(button);
    return button;
}

QToolButton *RibbonGroup::AddSmallButton(QAction *action)
{
    QToolButton *button = MakeButton(action, false);
    m_placed.append({button, ItemKind::Stacked});
    AddStacked(button);
    return button;
}

void RibbonGroup::AddWidget(QWidget *widget)
{
    ++m_itemCount;
    // m_placed keeps a plain pointer that SetReduced follows later, and Clear deletes the widget.
    // It must therefore not be deleted elsewhere while the group still lists it.
    m_placed.append({widget, ItemKind::Stacked});
    AddStacked(widget);
}

void RibbonGroup::SetReduced(bool reduced)
{
    if (m_reduced == reduced)
        return;
    m_reduced = reduced;
    // Take every item out, keeping the widgets, and place them again.
    while (QLayoutItem *item = m_items->takeAt(0)) {
        // Deleting a layout item leaves its widget alive as a child of the group, so this frees
        // only the wrappers and the column layouts.
        if (QLayout *column = item->layout()) {
            while (QLayoutItem *inner = column->takeAt(0))
                delete inner;
        }
        delete item;
    }
    m_column = nullptr;
    m_columnCount = 0;
    // Placing goes through PlaceLarge and AddStacked rather than the Add methods, so neither
    // m_placed nor the item count grows. m_reduced must already be set, as PlaceLarge decides by
    // it.
    for (const Item &item : std::as_const(m_placed)) {
        switch (item.kind) {
        case ItemKind::Large:
            ShapeLarge(static_cast<QToolButton *>(item.widget), reduced);
            PlaceLarge(static_cast<QToolButton *>(item.widget));
            break;
        case ItemKind::Stacked:
            AddStacked(item.widget);
            break;
        case ItemKind::Separator:
            m_items->addWidget(item.widget);
            m_column = nullptr;
            break;
        }
    }
    // The group's hint changes at once, before the posted relayout.
    layout()->invalidate();
    updateGeometry();
}

Qt::ToolButtonStyle RibbonGroup::SmallStyle() const
{
    return m_compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
}

void RibbonGroup::SetCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    for (QToolButton *button : std::as_const(m_buttons)) {
        if (button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            button->setToolButtonStyle(SmallStyle());
    }
    // The group's hint changes at once: the columns measure their buttons
    // again now, not at the posted relayout.
    for (int i = 0; i < m_items->count(); ++i) {
        if (QLayout *column = m_items->itemAt(i)->layout())
            column->invalidate();
    }
    m_items->invalidate();
    layout()->invalidate();
    updateGeometry();
}

void RibbonGroup::AddStacked(QWidget *widget)
{
    // A null m_column marks a fresh start, or a column ended by a large button, a separator, a
    // rebuild or Clear.
    if (!m_column || m_columnCount >= kSmallItemsPerColumn) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(1);
        m_column->setContentsMargins(0, 0, 0, 0);
        // The stretch goes in first and each item is then inserted at count - 1: the first at 0,
        // the second at 1, with the stretch moving behind them.
        m_column->addStretch();
        m_items->addLayout(m_column);
        m_columnCount = 0;
    }
    // Items sit above the trailing stretch, so a short column keeps to the top.
    m_column->insertWidget(m_column->count() - 1, widget, 0, Qt::AlignLeft);
    ++m_columnCount;
}

void RibbonGroup::AddSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_placed.append({line, ItemKind::Separator});
    m_items->addWidget(line);
    m_column = nullptr;
}

// Deletes the widgets too, unlike SetReduced. The reduced and compact flags stay, so items added
// afterwards take the group's present form.
void RibbonGroup::Clear()
{
    while (QLayoutItem *item = m_items->takeAt(0)) {
        if (QLayout *column = item->layout()) {
            while (QLayoutItem *inner = column->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    m_placed.clear();
    m_column = nullptr;
    m_columnCount = 0;
    m_itemCount = 0;
}

QToolButton *RibbonGroup::ButtonOf(const QAction *action) const
{
    for (QToolButton *button : m_buttons) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

RibbonTab::RibbonTab(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_groups(new QHBoxLayout(this))
{
    m_groups->setContentsMargins(2, 0, 2, 0);
    m_groups->setSpacing(0);
    m_groups->addStretch();
}

void RibbonTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitGroups();
}

void RibbonTab::FitGroups()
{
    // Changing a group's form can lead to another resize and so back here; the flag makes such a
    // nested call return at once.
    if (m_fitting)
        return;
    m_fitting = true;
    const QList<RibbonGroup *> groups = Groups();
    const auto fits = [this] {
        // The layout caches its hint, which must be dropped after a change to a group for the next
        // measurement to count.
        m_groups->invalidate();
        return m_groups->sizeHint().width() <= width();
    };
    // Give back what was taken, in the reverse order, while it fits: the
    // captions of the leftmost compact group first, then full size.
    bool compact = false;
    // Compacting runs from the right, so the leftmost compact group was the last to lose its
    // captions. If the row does not fit with them back, the group is made compact again and the
    // loop ends; the flag then also keeps reduced groups from growing.
    for (RibbonGroup *group : groups) {
        if (!group->Compact())
            continue;
        group->SetCompact(false);
        if (!fits()) {
            group->SetCompact(true);
            compact = true;
            break;
        }
    }
    // For example, with a tab 600 wide and a row of 560, a group that grows by 30 stays full at
    // 590, and the next, growing by 25 to 615, goes back to reduced and ends the loop.
    for (RibbonGroup *group : groups) {
        if (compact || !group->Reduced())
            continue;
        group->SetReduced(false);
        if (!fits()) {
            group->SetReduced(true);
            break;
        }
    }
    // Reduce, rightmost first, until it fits; a group whose large buttons
    // stand alone is no narrower reduced and keeps its full size.
    for (auto it = groups.crbegin(); it != groups.crend() && !fits(); ++it) {
        RibbonGroup *group = *it;
        if (group->Reduced())
            continue;
        // A lone large button can be narrower with its caption below its image than beside it, say
        // 48 against 70; reducing it is then undone and the next group to the left is tried.
        const int full = group->sizeHint().width();
        group->SetReduced(true);
        if (group->sizeHint().width() >= full)
            group->SetReduced(false);
    }
    // Then small buttons show their images only, rightmost group first,
    // rather than cut their captions.
    for (auto it = groups.crbegin(); it != groups.crend() && !fits(); ++it)
        (*it)->SetCompact(true);
    m_groups->invalidate();
    m_fitting = false;
}

QSize RibbonTab::minimumSizeHint() const
{
    return QSize(0, m_groups->minimumSize().height());
}

void RibbonTab::SetCaption(const QString &caption)
{
    m_caption = caption;
    emit CaptionChanged(caption);
}

RibbonGroup *RibbonTab::AddGroup(const QString &caption, const QString &objectName)
{
    return InsertGroup(Groups().size(), caption, objectName);
}

RibbonGroup *RibbonTab::InsertGroup(int index, const QString &caption, const QString &objectName)
{
    auto *group = new RibbonGroup(caption);
    group->setObjectName(objectName);
    const int count = Groups().size();
    index = qBound(0, index, count);
    // Each group is followed by its divider line; the stretch stays last.
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setProperty("ribbonDivider", true);
    // Group i stands at 2 * i and its divider at 2 * i + 1. The divider is inserted first, and the
    // group put at the same place pushes it along: index 1 in g0 d0 g1 d1 gives g0 d0 new line g1
    // d1.
    m_groups->insertWidget(index * 2, divider);
    m_groups->insertWidget(index * 2, group);
    connect(group, &QObject::destroyed, divider, &QObject::deleteLater);
    // Ribbon's handler sets the caption visibility and icon sizes here, before the caller has the
    // group and can add buttons, so they are made in the right sizes.
    emit GroupAdded(group);
    return group;
}

void RibbonTab::RemoveGroup(RibbonGroup *group)
{
    delete group;
}

QList<RibbonGroup *> RibbonTab::Groups() const
{
    QList<RibbonGroup *> groups;
    for (int i = 0; i < m_groups->count(); ++i) {
        // Dividers fail the cast and the stretch has no widget, so just the groups are collected,
        // from left to right.
        if (auto *group = qobject_cast<RibbonGroup *>(m_groups->itemAt(i)->widget()))
            groups << group;
    }
    return groups;
}

RibbonGroup *RibbonTab::Group(int index) const
{
    const QList<RibbonGroup *> groups = Groups();
    return index >= 0 && index < groups.size() ? groups.at(index) : nullptr;
}

RibbonGroup *RibbonTab::FindGroup(const QString &caption) const
{
    for (RibbonGroup *group : Groups()) {
        if (group->Caption() == caption)
            return group;
    }
    return nullptr;
}

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent),
      m_appButton(new QToolButton),
      m_appMenu(new RibbonApplicationMenu(this)),
      m_quickAccess(new QToolBar),
      m_tabBar(new QTabBar),
      m_helpButton(new QToolButton),
      m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("Ribbon"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_quickAccess->setObjectName(QStringLiteral("QuickAccessBar"));
    m_quickAccess->setIconSize(QSize(16, 16));
    m_quickAccess->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_quickAccess->setMovable(false);
    m_quickAccess->setFloatable(false);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(2, 0, 2, 0);
    topRow->addWidget(m_quickAccess);
    topRow->addStretch();
    layout->addLayout(topRow);

    m_appButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_appButton->setIcon(QApplication::windowIcon().isNull() ? QIcon::fromTheme(QStringLiteral("application-menu"))
                                                             : QApplication::windowIcon());
    m_appButton->setIconSize(QSize(20, 20));
    m_appButton->setAutoRaise(true);
    m_appButton->setArrowType(Qt::NoArrow);
    connect(m_appButton, &QToolButton::clicked, this, &Ribbon::ShowApplicationMenu);

    m_tabBar->setObjectName(QStringLiteral("RibbonTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setDocumentMode(true);
    // SetCurrentTab goes through the tab bar as well, so the page and the signal follow however
    // the tab was changed.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit CurrentTabChanged(index);
    });

    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_helpButton->setAutoRaise(true);
    m_helpButton->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    m_helpButton->setIconSize(QSize(16, 16));

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(2, 0, 2, 0);
    tabRow->setSpacing(4);
    tabRow->addWidget(m_appButton);
    tabRow->addWidget(m_tabBar, 0, Qt::AlignBottom);
    tabRow->addStretch();
    tabRow->addWidget(m_helpButton);
    layout->addLayout(tabRow);

    auto *body = new QFrame;
    body->setObjectName(QStringLiteral("RibbonBody"));
    body->setFrameShape(QFrame::StyledPanel);
    body->setBackgroundRole(QPalette::Base);
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_pages);
    layout->addWidget(body);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Each tab emits destroyed as it is deleted, and the handler set in AddTab would then use m_tabs
// after its own destruction.
Ribbon::~Ribbon()
{
    // The tabs go with the base class, after this object's members.
    for (RibbonTab *tab : std::as_const(m_tabs))
        disconnect(tab, nullptr, this, nullptr);
}

RibbonTab *Ribbon::AddTab(const QString &caption, const QString &objectName)
{
    auto *tab = new RibbonTab(caption);
    tab->setObjectName(objectName);
    connect(tab, &RibbonTab::GroupAdded, this, [this](RibbonGroup *group) {
        group->SetCaptionVisible(m_showGroupCaptions);
        group->SetIconSizes(m_largeIconSize, m_smallIconSize);
    });
    // The index is looked up when the signal comes, since it shifts when a tab before this one is
    // deleted.
    connect(tab, &RibbonTab::CaptionChanged, this, [this, tab](const QString &text) {
        m_tabBar->setTabText(IndexOf(tab), TabText(text));
    });
    // The tab is already past its own destructor here, so the pointer serves only for the lookup.
    // The list shrinks first because removeTab can emit currentChanged, whose listeners may ask
    // for CurrentTab.
    connect(tab, &QObject::destroyed, this, [this, tab] {
        const int index = m_tabs.indexOf(tab);
        m_tabs.removeAt(index);
        m_tabBar->removeTab(index);
    });
    // The tab bar comes last: adding the first tab makes it current and emits currentChanged at
    // once, and by then the list and the page stack must hold the tab.
    m_tabs << tab;
    m_pages->addWidget(tab);
    m_tabBar->addTab(TabText(caption));
    return tab;
}

RibbonTab *Ribbon::Tab(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

RibbonTab *Ribbon::FindTab(const QString &caption) const
{
    for (RibbonTab *tab : m_tabs) {
        if (tab->Caption() == caption)
            return tab;
    }
    return nullptr;
}

int Ribbon::IndexOf(RibbonTab *tab) const
{
    return m_tabs.indexOf(tab);
}

void Ribbon::SetCurrentTab(RibbonTab *tab)
{
    const int index = IndexOf(tab);
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
}

RibbonTab *Ribbon::CurrentTab() const
{
    // With no tabs the bar reports -1, and Tab turns that into null.
    return Tab(m_tabBar->currentIndex());
}

int Ribbon::CurrentIndex() const
{
    return m_tabBar->currentIndex();
}

void Ribbon::SetShowGroupCaptions(bool show)
{
    m_showGroupCaptions = show;
    for (RibbonTab *tab : std::as_const(m_tabs)) {
        for (RibbonGroup *group : tab->Groups())
            group->SetCaptionVisible(show);
    }
}

void Ribbon::SetIconSizes(int large, int small)
{
    m_largeIconSize = large;
    m_smallIconSize = small;
}

void Ribbon::ShowApplicationMenu()
{
    // The button's lower left corner in screen coordinates; Popup shifts the menu if it would
    // cross the screen's right or bottom edge.
    m_appMenu->Popup(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
}

} // namespace korv
