/*
 * Keeps a row of tabs, a stack of sheets and a list of sheets in step, with m_active as the one
 * record of which sheet is current. A pick in the tab bar or the drop-down menu goes through
 * SetActiveSheet, which may be refused; Activate then sets the stack, the tab bar and m_active
 * together and emits Changed. Close requests are only signalled, so the receiver decides whether
 * to delete the sheet. A deleted sheet frees its page first and then takes itself out of the
 * control.
 */
#include "uPageControl.h"

#include "fBase.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

TTabSheet::TTabSheet(TPageControl *pageControl) : QWidget(nullptr), m_pageControl(pageControl)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TTabSheet::~TTabSheet()
{
    FreePage();
    if (m_pageControl)
        m_pageControl->RemoveSheet(this);
}

// Only records the new pointer: a page held before is neither freed nor taken out of the layout
// here, so call FreePage first when replacing one. Null just forgets the page.
void TTabSheet::SetPage(TBasePage *page)
{
    m_page = page;
    if (!page)
        return;
    page->SetTabSheet(this);
    page->setParent(this);
    layout()->addWidget(page);
}

void TTabSheet::FreePage()
{
    TBasePage *page = m_page;
    // Cleared before the page is freed, so Page() already answers null to code that runs during
    // the freeing.
    m_page = nullptr;
    TBasePage::FreePage(page);
}

void TTabSheet::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->SheetChanged(this);
}

void TTabSheet::SetImageIndex(int index)
{
    m_imageIndex = index;
    if (m_pageControl)
        m_pageControl->SheetChanged(this);
}

int TTabSheet::TabIndex() const
{
    return m_pageControl ? m_pageControl->IndexOf(this) : -1;
}

TPageControl::TPageControl(QWidget *parent)
    : QWidget(parent), m_tabRow(new QWidget), m_tabBar(new QTabBar), m_goButton(new QToolButton),
      m_closeButton(new QToolButton), m_stack(new QStackedWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout(m_tabRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_tabBar->setObjectName(QStringLiteral("TabBar"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setMouseTracking(true);
    m_tabBar->installEventFilter(this);
    m_goButton->setObjectName(QStringLiteral("GoButton"));
    m_goButton->setAutoRaise(true);
    m_goButton->setArrowType(Qt::DownArrow);
    m_goButton->setPopupMode(QToolButton::InstantPopup);
    // The button does not take ownership of a menu it is given, so the menu gets the button as its
    // parent.
    m_goButton->setMenu(new QMenu(m_goButton));
    connect(m_goButton->menu(), &QMenu::aboutToShow, this, &TPageControl::BuildGoMenu);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(QIcon::fromTheme(QStringLiteral("tab-close"), QIcon::fromTheme(QStringLiteral("window-close"))));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setEnabled(false);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (m_active)
            emit CloseRequested(m_active);
    });
    row->addWidget(m_tabBar, 1);
    row->addWidget(m_goButton);
    row->addWidget(m_closeButton);
    layout->addWidget(m_tabRow);
    layout->addWidget(m_stack, 1);
    connect(m_tabBar, &QTabBar::currentChanged, this, &TPageControl::TabBarChanged);
}

TPageControl::~TPageControl()
{
    // Sheets go first, each freeing its page, while the control still knows
    // them. A control going away activates no other sheet and tells nobody:
    // its owner may be half destroyed already.
    blockSignals(true);
    // With no active sheet, RemoveSheet takes the branch that only syncs the tab bar.
    m_active = nullptr;
    // Each delete calls RemoveSheet, which edits m_sheets, so the loop walks a copy.
    const QList<TTabSheet *> sheets = m_sheets;
    for (TTabSheet *sheet : sheets)
        delete sheet;
}

TTabSheet *TPageControl::Sheet(int index) const
{
    return index >= 0 && index < m_sheets.size() ? m_sheets.at(index) : nullptr;
}

void TPageControl::AddSheet(TTabSheet *sheet)
{
    m_sheets << sheet;
    m_stack->addWidget(sheet);
    {
        // The first tab added to an empty tab bar becomes current and would signal it, sending the
        // change through OnChanging.
        QSignalBlocker blocker(m_tabBar);
        const QIcon icon = ImageOf ? ImageOf(sheet->ImageIndex()) : QIcon();
        m_tabBar->addTab(icon, sheet->Caption());
    }
    if (!m_active)
        Activate(sheet);
    else
        SyncTabBar();
}

void TPageControl::RemoveSheet(TTabSheet *sheet)
{
    const int index = m_sheets.indexOf(sheet);
    if (index < 0)
        return;
    // List and tab bar share one index, so both drop the same position.
    m_sheets.removeAt(index);
    m_stack->removeWidget(sheet);
    {
        QSignalBlocker blocker(m_tabBar);
        m_tabBar->removeTab(index);
    }
    // From here on, the sheet's setters no longer call back into the control, and its TabIndex is
    // -1.
    sheet->m_pageControl = nullptr;
    if (m_active == sheet) {
        m_active = nullptr;
        // OnChanging is not asked, since the old sheet is leaving anyway. With sheets A, B and C
        // and B active, removing B activates A, not C.
        if (!m_sheets.isEmpty())
            Activate(m_sheets.first());
        else
            emit Changed();
    } else {
        SyncTabBar();
    }
}

void TPageControl::SheetChanged(TTabSheet *sheet)
{
    const int index = IndexOf(sheet);
    // A sheet not yet added has no tab to update; AddSheet reads its caption and image later.
    if (index < 0)
        return;
    QSignalBlocker blocker(m_tabBar);
    m_tabBar->setTabText(index, sheet->Caption());
    if (ImageOf)
        m_tabBar->setTabIcon(index, ImageOf(sheet->ImageIndex()));
}

bool TPageControl::SetActiveSheet(TTabSheet *sheet)
{
    if (!sheet || !m_sheets.contains(sheet))
        return false;
    // Choosing the active sheet again succeeds without asking OnChanging or emitting Changed.
    if (sheet == m_active)
        return true;
    if (OnChanging && !OnChanging(sheet)) {
        SyncTabBar();
        return false;
    }
    Activate(sheet);
    return true;
}

void TPageControl::Activate(TTabSheet *sheet)
{
    // Set first because SyncTabBar reads it; Changed comes last, so listeners find stack, tab bar
    // and ActiveSheet in agreement.
    m_active = sheet;
    m_stack->setCurrentWidget(sheet);
    SyncTabBar();
    emit Changed();
}

void TPageControl::SyncTabBar()
{
    // Blocked so that moving the tab bar from code does not come back through TabBarChanged.
    QSignalBlocker blocker(m_tabBar);
    m_tabBar->setCurrentIndex(IndexOf(m_active));
}

void TPageControl::TabBarChanged(int index)
{
    // The user picked a tab: the change still has to be allowed.
    SetActiveSheet(Sheet(index));
    // The tab bar has already moved when it signals. This puts it back on the active sheet in the
    // cases where SetActiveSheet returns early, such as index -1, which gives a null sheet.
    SyncTabBar();
}

void TPageControl::SetTabsVisible(bool visible)
{
    m_tabRow->setVisible(visible);
}

bool TPageControl::TabsVisible() const
{
    // Asks for the row's own hidden flag, because isVisible would also be false while the window
    // around it is not shown.
    return !m_tabRow->isHidden();
}

void TPageControl::SetCloseButtonEnabled(bool enabled)
{
    m_closeButton->setEnabled(enabled);
}

void TPageControl::BuildGoMenu()
{
    QMenu *menu = m_goButton->menu();
    // Rebuilt each time the menu opens, so captions, images and the tick are current, even after a
    // refused choice.
    menu->clear();
    for (TTabSheet *sheet : std::as_const(m_sheets)) {
        QAction *action = menu->addAction(ImageOf ? ImageOf(sheet->ImageIndex()) : QIcon(), sheet->Caption());
        action->setCheckable(true);
        action->setChecked(sheet == m_active);
        connect(action, &QAction::triggered, this, [this, sheet] {
            if (m_sheets.contains(sheet))
                SetActiveSheet(sheet);
        });
    }
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabBar && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton) {
            // The first tab cannot be closed this way.
            const int index = m_tabBar->tabAt(mouse->position().toPoint());
            // tabAt gives -1 beside the tabs, so this test leaves out both empty space and tab 0.
            if (index > 0)
                emit CloseRequested(Sheet(index));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korv
