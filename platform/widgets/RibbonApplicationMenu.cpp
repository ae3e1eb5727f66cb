/*
 * A popup frame with a column of command buttons, an optional pane of further actions beside it
 * and a row of buttons along the bottom. The Add methods for actions share MakeButton, which hides
 * the frame once an action without a menu of its own, or an entry of a button's menu, is
 * triggered. Popup emits its signal first, so that listeners can refill the pane before the frame
 * is sized and placed.
 */
#include "RibbonApplicationMenu.h"

#include "ActionButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

RibbonApplicationMenu::RibbonApplicationMenu(QWidget *parent)
    : QFrame(parent, Qt::Popup),
      m_commandColumn(new QVBoxLayout),
      m_extraItems(new QVBoxLayout),
      m_footer(new QHBoxLayout),
      m_extraCaption(new QLabel),
      m_extraPane(new QWidget)
{
    setObjectName(QStringLiteral("ApplicationMenu"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(4);
    auto *commands = new QWidget;
    commands->setObjectName(QStringLiteral("ApplicationMenuCommands"));
    commands->setBackgroundRole(QPalette::Base);
    commands->setAutoFillBackground(true);
    commands->setLayout(m_commandColumn);
    m_commandColumn->setContentsMargins(2, 2, 2, 2);
    m_commandColumn->setSpacing(1);
    // Commands and separators are inserted before this stretch, so it stays last and they keep to
    // the top.
    m_commandColumn->addStretch();
    columns->addWidget(commands);

    m_extraPane->setObjectName(QStringLiteral("ApplicationMenuExtraPane"));
    auto *extra = new QVBoxLayout(m_extraPane);
    extra->setContentsMargins(6, 4, 6, 4);
    QFont bold = m_extraCaption->font();
    bold.setBold(true);
    m_extraCaption->setFont(bold);
    extra->addWidget(m_extraCaption);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    extra->addWidget(line);
    m_extraItems->setSpacing(0);
    extra->addLayout(m_extraItems);
    extra->addStretch();
    m_extraPane->setMinimumWidth(200);
    // The pane appears with the first extra action or a non-empty caption.
    m_extraPane->hide();
    columns->addWidget(m_extraPane, 1);
    layout->addLayout(columns, 1);

    // Footer buttons are added after this stretch and so gather at the far end of the row.
    m_footer->addStretch();
    m_footer->setSpacing(4);
    layout->addLayout(m_footer);
}

QToolButton *RibbonApplicationMenu::MakeButton(QAction *action, Qt::ToolButtonStyle style, int iconSize)
{
    QToolButton *button = MakeActionButton(action, style, iconSize);
    if (!action->objectName().isEmpty())
        button->setObjectName(action->objectName() + QStringLiteral("MenuButton"));
    if (QMenu *menu = action->menu()) {
        // The whole button opens the menu, with no separate arrow part.
        button->setPopupMode(QToolButton::InstantPopup);
        connect(menu, &QMenu::triggered, this, &QWidget::hide);
    }
    connect(button, &QToolButton::triggered, this, [this](QAction *triggered) {
        // An action with a menu leaves the frame open, since its button's menu opens from there.
        if (!triggered->menu())
            hide();
    });
    return button;
}

QToolButton *RibbonApplicationMenu::AddAction(QAction *action)
{
    // An image size of 32 makes the least row height 32 + 8 = 40.
    QToolButton *button = MakeButton(action, Qt::ToolButtonTextBesideIcon, 32);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumWidth(190);
    // A command without an image (a submenu such as "Contact Us") keeps the
    // row height of those with one instead of a squeezed strip.
    button->setMinimumHeight(button->iconSize().height() + 8);
    m_commandColumn->insertWidget(m_commandColumn->count() - 1, button);
    m_commands << button;
    return button;
}

void RibbonApplicationMenu::AddSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_commandColumn->insertWidget(m_commandColumn->count() - 1, line);
}

QToolButton *RibbonApplicationMenu::AddFooterAction(QAction *action)
{
    QToolButton *button = MakeButton(action, Qt::ToolButtonTextBesideIcon, 16);
    button->setAutoRaise(false);
    m_footer->addWidget(button);
    return button;
}

void RibbonApplicationMenu::SetExtraPaneCaption(const QString &caption)
{
    m_extraCaption->setText(caption);
    // An empty caption hides the pane even when it holds actions; a later AddExtraPaneAction shows
    // it again.
    m_extraPane->setVisible(!caption.isEmpty());
}

QString RibbonApplicationMenu::ExtraPaneCaption() const
{
    return m_extraCaption->text();
}

void RibbonApplicationMenu::SetExtraPaneWidth(int width)
{
    // Equal bounds fix the width and replace the minimum of 200 set at construction.
    m_extraPane->setMinimumWidth(width);
    m_extraPane->setMaximumWidth(width);
}

QToolButton *RibbonApplicationMenu::AddExtraPaneAction(QAction *action)
{
    QToolButton *button = MakeButton(action, Qt::ToolButtonTextBesideIcon, 16);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_extraItems->addWidget(button);
    m_extraButtons << button;
    m_extraPane->show();
    return button;
}

void RibbonApplicationMenu::ClearExtraPane()
{
    // Only the buttons are deleted here, not their actions. The list must be emptied too, as
    // ExtraPaneActions follows its pointers.
    qDeleteAll(m_extraButtons);
    m_extraButtons.clear();
}

QList<QAction *> RibbonApplicationMenu::ExtraPaneActions() const
{
    QList<QAction *> actions;
    for (QToolButton *button : m_extraButtons)
        actions << button->defaultAction();
    return actions;
}

void RibbonApplicationMenu::Popup(const QPoint &globalPosition)
{
    emit AboutToShow();
    // Sizes the frame to its present contents, because the placement below uses width() and
    // height().
    adjustSize();
    QPoint position = globalPosition;
    if (const QScreen *screen = QWidget::screen()) {
        const QRect available = screen->availableGeometry();
        // On a screen whose available area ends at x = 1919, a menu 500 wide asked for at 1600
        // goes to min(1600, 1419) = 1419.
        position.setX(qMin(position.x(), available.right() - width()));
        position.setY(qMin(position.y(), available.bottom() - height()));
    }
    move(position);
    show();
}

} // namespace korv
