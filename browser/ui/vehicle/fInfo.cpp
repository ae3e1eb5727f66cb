/*
 * Shows the current vehicle's title, section and warnings above a stack of six sheets, and picks
 * the sheet by the kind of the selected node. ShowSelectedNode takes the vehicle from BrowserState
 * and the node from InfoNodeSource, rewrites the header and passes a changed node to ChooseNode,
 * which fills and raises a sheet. The sheets' frames come from factories that must be registered
 * before the page is constructed. The vehicle id and selection last shown are remembered, so a
 * repeated call refills nothing; clearing the selection forces a refill. Label clicks and resizes
 * of the text panel arrive through eventFilter.
 */
#include "fInfo.h"

#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"
#include "fMain.h"
#include "fWarnings.h"
#include "kxAttributeStructure.h"
#include "kxCommon_Intf.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uImageEx.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace korv {
namespace {

// An index into Images32(); the two below index Images16(), so the numbers are not interchangeable
// between the lists.
constexpr int InfoImageIndex = 135;
constexpr int InfoWarningImageIndex = 43;
constexpr int ParloImageIndex = 27;
// Read when a page is constructed and written as false by ParloCloseClick, so a closed bar stays
// closed on later pages.
const QString ParloSetting = QStringLiteral("ParloLinkVisible");
const QString BlanksRemovedText = QStringLiteral("Blank values in this vehicle were removed. To restore, click here.");
const QString BlanksShownText = QStringLiteral("This vehicle has blank values. To remove, click here.");

// A function-local static is built on the first call, so registering works even from another
// file's static initialiser.
std::map<int, TInfoSheetFactory> &SheetFactories()
{
    static std::map<int, TInfoSheetFactory> factories;
    return factories;
}

// A plain QLabel has no click signal: the caller must install the page as event filter and handle
// the label in eventFilter. With a null parent the caller must also give it one later.
QLabel *LinkLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// Returned by reference so that the selection's owner can assign or clear it; ShowSelectedNode
// tests for an empty function before calling it.
TInfoNodeSource &InfoNodeSource()
{
    static TInfoNodeSource source;
    return source;
}

// The tab is not range-checked: a key outside 0 to TabCount - 1 is stored but no page looks it up.
void RegisterInfoSheet(int tab, TInfoSheetFactory factory)
{
    SheetFactories()[tab] = std::move(factory);
}

// Several widgets start without a parent and get one from setParent or from the layout they are
// added to. A widget added here without either would never be freed with the page.
TInfoPage::TInfoPage(QWidget *owner)
    : TBasePage(owner), m_headerPanel(new QFrame(this)), m_textPanel(new QWidget), m_infoImage(new TImageEx),
      m_vehicleLabel(new QLabel), m_sectionLabel(new QLabel),
      m_suppressLabel(LinkLabel(BlanksRemovedText, QStringLiteral("SuppressLabel"), nullptr)),
      m_warningsPanel(new QFrame(this)),
      m_warningsLabel(LinkLabel(QStringLiteral("      Click here to view warnings for this vehicle"),
                                QStringLiteral("WarningsLabel"), nullptr)),
      m_parloPanel(new QFrame(this)),
      m_parloLabel(new QLabel(QStringLiteral("Not finding the information you are looking for? Click here to chat "
                                             "live with MECP certified installers."))),
      m_parloClose(new QToolButton), m_pageControl(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the picture at the left, the labels wrapping beside it.
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setFrameShape(QFrame::NoFrame);
    m_headerPanel->setAutoFillBackground(true);
    m_headerPanel->setBackgroundRole(QPalette::Base);
    auto *header = new QHBoxLayout(m_headerPanel);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto *imagePanel = new QWidget;
    imagePanel->setObjectName(QStringLiteral("ImagePanel"));
    imagePanel->setFixedWidth(48);
    imagePanel->setMinimumHeight(48);
    m_infoImage->setObjectName(QStringLiteral("InfoImage"));
    m_infoImage->setParent(imagePanel);
    m_infoImage->SetImages(&Images32());
    m_infoImage->SetImageIndex(InfoImageIndex);
    m_infoImage->setGeometry(8, 8, 32, 32);
    header->addWidget(imagePanel, 0, Qt::AlignTop);
    m_textPanel->setObjectName(QStringLiteral("TextPanel"));
    // The filter turns each resize of this panel into a new header layout, since the wrapped
    // labels' heights depend on its width.
    m_textPanel->installEventFilter(this);
    header->addWidget(m_textPanel, 1);
    // These three are in no layout; LayoutHeader sets their geometry. After changing the text or
    // visibility of one, call TextPanelResize or the header keeps its old height.
    for (QLabel *label : {m_vehicleLabel, m_sectionLabel, m_suppressLabel}) {
        label->setParent(m_textPanel);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_vehicleLabel->setObjectName(QStringLiteral("VehicleLabel"));
    m_sectionLabel->setObjectName(QStringLiteral("SectionLabel"));
    m_suppressLabel->installEventFilter(this);
    layout->addWidget(m_headerPanel);

    m_warningsPanel->setObjectName(QStringLiteral("WarningsPanel"));
    m_warningsPanel->setAutoFillBackground(true);
    m_warningsPanel->setBackgroundRole(QPalette::Midlight);
    auto *warnings = new QHBoxLayout(m_warningsPanel);
    warnings->setContentsMargins(6, 3, 6, 3);
    warnings->setSpacing(0);
    auto *warningImage = new TImageEx;
    warningImage->SetImages(&Images16());
    warningImage->SetImageIndex(InfoWarningImageIndex);
    warningImage->setFixedSize(16, 16);
    warnings->addWidget(warningImage);
    m_warningsLabel->setParent(m_warningsPanel);
    // Its own red, not the text colour of the list colour the bar may take.
    m_warningsLabel->setForegroundRole(QPalette::WindowText);
    m_warningsLabel->installEventFilter(this);
    warnings->addWidget(m_warningsLabel, 1);
    layout->addWidget(m_warningsPanel);

    m_parloPanel->setObjectName(QStringLiteral("ParloPanel"));
    m_parloPanel->setAutoFillBackground(true);
    m_parloPanel->setBackgroundRole(QPalette::ToolTipBase);
    m_parloPanel->setCursor(Qt::PointingHandCursor);
    m_parloPanel->installEventFilter(this);
    auto *parlo = new QHBoxLayout(m_parloPanel);
    parlo->setContentsMargins(6, 3, 4, 3);
    auto *parloImage = new TImageEx;
    parloImage->SetImages(&Images16());
    parloImage->SetImageIndex(ParloImageIndex);
    parloImage->setFixedSize(16, 16);
    // The picture and the text let the mouse through, so a click on them reaches the panel, the
    // only widget of this bar that eventFilter checks for.
    parloImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    parlo->addWidget(parloImage);
    m_parloLabel->setForegroundRole(QPalette::ToolTipText);
    m_parloLabel->setWordWrap(true);
    m_parloLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    parlo->addWidget(m_parloLabel, 1);
    m_parloClose->setObjectName(QStringLiteral("cxCloseButton1"));
    m_parloClose->setAutoRaise(true);
    m_parloClose->setText(QStringLiteral("\u2715"));
    m_parloClose->setCursor(Qt::ArrowCursor);
    parlo->addWidget(m_parloClose);
    connect(m_parloClose, &QToolButton::clicked, this, &TInfoPage::ParloCloseClick);
    layout->addWidget(m_parloPanel);

    // Six sheets; a sheet whose area registered no frame stays empty.
    const char *sheets[TabCount] = {"AttributesSheet", "DocumentsSheet", "ProductsSheet",
                                    "InstallsSheet",   "CommunitySheet", "TabularSheet"};
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    // A sheet is added even without a frame, so that a stack index is also a Tab value. The names
    // above must stay in the order of the enum for the same reason.
    for (int tab = 0; tab < TabCount; ++tab) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(sheets[tab]));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        const auto factory = SheetFactories().find(tab);
        // Both a missing entry and an empty function count as no frame, and a factory may return
        // null. Code using m_frames must therefore test for null.
        if (factory != SheetFactories().end() && factory->second) {
            m_frames[tab] = factory->second(sheet);
            if (m_frames[tab])
                sheetLayout->addWidget(m_frames[tab]);
        }
        m_pageControl->addWidget(sheet);
    }
    m_pageControl->setCurrentIndex(AttributesTab);
    // Connected after the first tab is set, so no frame is activated while the page is still being
    // built.
    connect(m_pageControl, &QStackedWidget::currentChanged, this, &TInfoPage::PageControlChange);
    layout->addWidget(m_pageControl, 1);

    m_warningsPanel->show();
    TMainForm *form = MainForm();
    QAction *parloAction = form ? form->Action(QStringLiteral("ParloAction")) : nullptr;
    // The setting defaults to true when absent, but the bar also needs the main window's action to
    // exist and be visible. This is decided once per page, here.
    m_parloPanel->setVisible(ApplicationServices()->GetSettings()->GetBoolean(ParloSetting, true) && parloAction &&
                             parloAction->isVisible());
    // Must come after the labels and frames exist, as it styles the labels and passes the call on
    // to the frames.
    UpdateAppearance();
}

TInfoPage::~TInfoPage() = default;

int TInfoPage::ActiveTab() const
{
    return m_pageControl->currentIndex();
}

void TInfoPage::SetActiveTab(int tab)
{
    m_pageControl->setCurrentIndex(tab);
}

// Works in two steps, each skipped when nothing changed: the title and warnings by vehicle id,
// then the sheet by selection. A current vehicle is required, as it is read without a null test.
void TInfoPage::ShowSelectedNode()
{
    BusyCursorScope busy;
    // Hidden first, so it stays hidden if there turns out to be no node.
    m_sectionLabel->hide();
    kxVehicle2 *vehicle = BrowserState()->GetCurrentVehicle();
    if (vehicle->VehicleID != m_shownVehicleId) {
        m_vehicleLabel->setText(BrowserState()->GetVehicleTitle());
        TextPanelResize();
        m_warningLines = CollectWarnings(BrowserState()->GetAttributeStructure()->Categories());
        m_warningsPanel->setVisible(!m_warningLines.isEmpty());
        m_shownVehicleId = vehicle->VehicleID;
        // The selection is forgotten with the old vehicle; otherwise equal nodes would pass for
        // already shown and the sheet would keep the old vehicle's contents.
        m_shownSelection = {};
    }
    const TInfoNodeSource &source = InfoNodeSource();
    // No source and a source without a node both end here as nullopt: the title and warnings are
    // up to date, but the sheet and its tab stay as they were.
    const std::optional<TInfoNode> node = source ? source() : std::nullopt;
    if (!node)
        return;
    const QString path = SectionPath(node->Path);
    m_sectionLabel->setText(path);
    m_sectionLabel->setVisible(!path.isEmpty());
    TextPanelResize();
    // The same nodes again: only the header was rewritten.
    if (!m_shownSelection.IsEmpty() && node->Selection.SameNodes(m_shownSelection))
        return;
    ChooseNode(*node);
    // Stored for a node of kind Other too, although it fills nothing. Going from a document node
    // to such a node and back therefore fills the documents sheet again.
    m_shownSelection = node->Selection;
}

// Maps the node's kind to a tab and gives the node to that tab's frame. Without a frame the tab is
// still raised, showing an empty sheet.
void TInfoPage::ChooseNode(const TInfoNode &node)
{
    int tab = AttributesTab;
    switch (node.Kind) {
    case TInfoNodeKind::Tabular:
        tab = TabularTab;
        break;
    case TInfoNodeKind::CommonInstall:
    case TInfoNodeKind::AttributeCategory:
        tab = AttributesTab;
        break;
    case TInfoNodeKind::DocumentCategory:
        tab = DocumentsTab;
        break;
    case TInfoNodeKind::ProductCategory:
        tab = ProductsTab;
        break;
    case TInfoNodeKind::MyInstalls:
        tab = InstallsTab;
        break;
    case TInfoNodeKind::InstallerForums:
    case TInfoNodeKind::Topic:
        tab = CommunityTab;
        break;
    case TInfoNodeKind::Other:
        // The sheet shown before stays in front, while the header already names the new section.
        return;
    }
    // The tabular and installs sheets come forward before they fill, the
    // others after.
    const bool activateFirst = tab == TabularTab || tab == InstallsTab;
    if (activateFirst)
        SetActiveTab(tab);
    if (TInfoSheetFrame *frame = m_frames[tab])
        frame->ShowNode(node);
    // Raising a different tab runs PageControlChange, so here the frame gets ShowNode first and
    // PageActivated after. If the tab is already in front, no change is signalled and it gets
    // ShowNode alone.
    if (!activateFirst)
        SetActiveTab(tab);
}

void TInfoPage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("VehiclesGroup"));
    // Called directly because opening the page need not change the tab, and the frame in front
    // must still learn that it is active.
    PageControlChange();
}

// Runs on a tab change and on page activation. The installs and tabular frames are not told of it.
void TInfoPage::PageControlChange()
{
    const int tab = ActiveTab();
    if (tab == AttributesTab || tab == DocumentsTab || tab == ProductsTab || tab == CommunityTab) {
        if (TInfoSheetFrame *frame = m_frames[tab])
            frame->PageActivated();
    }
    // The installs sheet takes the whole page: both the warnings bar and the header give way to it
    // and return with the next other tab.
    m_warningsPanel->setVisible(!m_warningLines.isEmpty() && tab != InstallsTab);
    m_headerPanel->setVisible(tab != InstallsTab);
}

// Passed to the frames listed, whether or not they are in front. The list is written out here, in
// LoadLayout, in SaveLayout and in UpdateAppearance, so a new tab must be added to each one that
// concerns it.
void TInfoPage::ApplySettings()
{
    TBasePage::ApplySettings();
    for (int tab : {AttributesTab, DocumentsTab, ProductsTab, InstallsTab, CommunityTab}) {
        if (m_frames[tab])
            m_frames[tab]->ApplySettings();
    }
}

void TInfoPage::LoadLayout()
{
    TBasePage::LoadLayout();
    for (int tab : {AttributesTab, DocumentsTab, ProductsTab, InstallsTab, CommunityTab}) {
        if (m_frames[tab])
            m_frames[tab]->LoadLayout();
    }
}

void TInfoPage::SaveLayout()
{
    TBasePage::SaveLayout();
    for (int tab : {AttributesTab, DocumentsTab, ProductsTab, InstallsTab, CommunityTab}) {
        if (m_frames[tab])
            m_frames[tab]->SaveLayout();
    }
}

void TInfoPage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    if (!m_pageControl)
        return;
    const QString family = MainForm() ? MainForm()->font().family() : font().family();
    for (QLabel *label : {m_warningsLabel, m_vehicleLabel, m_sectionLabel}) {
        QFont labelFont = label->font();
        labelFont.setFamily(family);
        labelFont.setBold(true);
        label->setFont(labelFont);
    }
    // Taken after the loop, so the copy already has the family and bold set there and only the
    // size changes.
    QFont vehicleFont = m_vehicleLabel->font();
    vehicleFont.setPixelSize(12);
    m_vehicleLabel->setFont(vehicleFont);
    QPalette warningsPalette = m_warningsLabel->palette();
    // A warning stays red: the bar takes the lists' colour where a red that
    // reads on the look's bar colour would have lost its colour.
    const QColor bar = m_warningsPanel->palette().color(QPalette::Midlight);
    // The role must be set before the next statement, which reads it back to fit the red to the
    // background really used.
    m_warningsPanel->setBackgroundRole(KeepsItsHue(Qt::red, bar) ? QPalette::Midlight : QPalette::Base);
    warningsPalette.setColor(QPalette::WindowText,
                             ReadableOn(Qt::red, m_warningsPanel->palette().color(m_warningsPanel->backgroundRole())));
    m_warningsLabel->setPalette(warningsPalette);
    QPalette suppressPalette = m_suppressLabel->palette();
    suppressPalette.setColor(QPalette::WindowText,
                             ReadableOn(ApplicationServices()->GetAccentColor(), m_headerPanel->palette().color(QPalette::Base)));
    m_suppressLabel->setPalette(suppressPalette);
    for (int tab : {AttributesTab, DocumentsTab, ProductsTab, InstallsTab, TabularTab}) {
        if (m_frames[tab])
            m_frames[tab]->UpdateAppearance();
    }
}

namespace {

// The frame that prints for a tab: the documents, products, installs and
// tabular sheets their own, the others the attribute grid.
int PrintingTab(int tab)
{
    // The community tab falls to the default, so printing there prints the attributes frame.
    switch (tab) {
    case TInfoPage::DocumentsTab:
    case TInfoPage::ProductsTab:
    case TInfoPage::InstallsTab:
    case TInfoPage::TabularTab:
        return tab;
    default:
        return TInfoPage::AttributesTab;
    }
}

bool IsSearchTab(int tab)
{
    return tab == TInfoPage::AttributesTab || tab == TInfoPage::DocumentsTab || tab == TInfoPage::ProductsTab;
}

} // namespace

void TInfoPage::Print()
{
    if (TInfoSheetFrame *frame = m_frames[PrintingTab(ActiveTab())])
        frame->Print();
}

// Asks the same frame that Print would use, so the answer fits the action even where that frame is
// not the one in front.
bool TInfoPage::CanPrint()
{
    TInfoSheetFrame *frame = m_frames[PrintingTab(ActiveTab())];
    return frame && frame->CanPrint();
}

// Goes through the usual checks, so with the same vehicle and nodes the header is rewritten and no
// sheet is refilled.
void TInfoPage::RefreshPage()
{
    ShowSelectedNode();
}

void TInfoPage::TranslateSelection()
{
    if (ActiveTab() == AttributesTab && m_frames[AttributesTab])
        m_frames[AttributesTab]->TranslateSelection();
    else
        TBasePage::TranslateSelection();
}

// Tests the same condition as TranslateSelection; keep the two alike, or the answer would come
// from one handler and the action go to another.
bool TInfoPage::CanTranslate()
{
    if (ActiveTab() == AttributesTab && m_frames[AttributesTab])
        return m_frames[AttributesTab]->CanTranslate();
    return TBasePage::CanTranslate();
}

void TInfoPage::Search()
{
    if (IsSearchTab(ActiveTab()) && m_frames[ActiveTab()])
        m_frames[ActiveTab()]->Search();
}

bool TInfoPage::CanSearch()
{
    // On the other three tabs this is false, and Search does nothing.
    return IsSearchTab(ActiveTab()) && m_frames[ActiveTab()] && m_frames[ActiveTab()]->CanSearch();
}

// Flips the blank-value rule and shows the node again. If blanks are hidden now, hide becomes
// false, and the label then says that there are blank values and offers to remove them.
void TInfoPage::SuppressLabelClick()
{
    const bool hide = !BrowserState()->HideBlankValues();
    if (TInfoSheetFrame *frame = m_frames[AttributesTab])
        frame->SetHideBlankValues(hide);
    BrowserState()->SetHideBlankValues(hide);
    m_suppressLabel->setText(hide ? BlanksRemovedText : BlanksShownText);
    TextPanelResize();
    // The same node again, under the new rule.
    m_shownSelection = {};
    ShowSelectedNode();
}

void TInfoPage::WarningsLabelClick()
{
    // The main window is the dialog's parent, so it stays above it.
    QWidget *parent = MainForm() ? static_cast<QWidget *>(MainForm()) : this;
    TWarningsForm form(parent);
    // Shows the lines gathered when the vehicle last changed, one per row; nothing is collected
    // anew.
    form.ShowWarnings(m_warningLines.join(u'\n'));
    form.exec();
}

void TInfoPage::ParloPanelClick()
{
    if (TMainForm *form = MainForm()) {
        if (QAction *action = form->Action(QStringLiteral("ParloAction")))
            action->trigger();
    }
}

void TInfoPage::ParloCloseClick()
{
    m_parloPanel->hide();
    ApplicationServices()->GetSettings()->SetBoolean(ParloSetting, false);
}

// Puts off the header layout to a queued call. m_layoutPending merges requests: a new title, a new
// section and a resize in one pass of events give one layout.
void TInfoPage::TextPanelResize()
{
    // Laid out once the events under way are done, whatever the number of
    // resizes meanwhile.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QPointer<TInfoPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the layout, so a resize caused by the new header height can queue
            // another pass. This settles, because the heights depend on the width alone.
            self->m_layoutPending = false;
            self->LayoutHeader();
        },
        Qt::QueuedConnection);
}

void TInfoPage::LayoutHeader()
{
    const int width = m_textPanel->width();
    // The panel has no useful width yet; its next resize asks for the layout again.
    if (width < 20)
        return;
    int top = 2;
    // Stacks the labels from the top, each starting two pixels before the previous one ends. With
    // three labels of height 16 they start at 2, 16 and 30, top ends at 44 and the header becomes
    // 52 high; with one label, 24 is raised to the minimum of 48.
    for (QLabel *label : {m_vehicleLabel, m_sectionLabel, m_suppressLabel}) {
        // isHidden tells whether the label itself was hidden, so the layout is also right while
        // the whole page is not on screen.
        if (label->isHidden())
            continue;
        const int labelWidth = width - 12;
        label->setGeometry(0, top, labelWidth, label->heightForWidth(labelWidth));
        top += label->height() - 2;
    }
    m_headerPanel->setFixedHeight(qMax(top + 8, 48));
}

// Acts on the release of the left button and then passes the event on, so the watched widgets
// still handle it themselves. A new clickable label needs both the filter installed and a branch
// here.
bool TInfoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textPanel && event->type() == QEvent::Resize) {
        TextPanelResize();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_suppressLabel)
            SuppressLabelClick();
        else if (watched == m_warningsLabel)
            WarningsLabelClick();
        else if (watched == m_parloPanel)
            ParloPanelClick();
    }
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
