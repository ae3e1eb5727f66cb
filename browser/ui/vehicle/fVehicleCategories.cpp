/*
 * Fills two trees for the current vehicle, a short list of common installs above a foldable tree
 * of all folders, and opens the pages behind their nodes. Activating the group arranges the
 * panels, builds both trees once and opens the selected node; a later refresh rebuilds the
 * vehicle's branches and restores selection and folding by key, since the nodes themselves are
 * replaced. Pages read the selection, so it must be right before the information page is asked to
 * show it. Favourites are stored as a code with an optional id and are translated to and from
 * nodes here, while dispatcher messages add projects and topics between refreshes.
 */
#include "fVehicleCategories.h"

#include "DADataTable.h"
#include "SafePath.h"
#include "dmDataAbstract.h"
#include "fBase.h"
#include "fMain.h"
#include "kxAttributeStructure.h"
#include "kxCategoryFavorites.h"
#include "kxCommon_Intf.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxProductStructure.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uFavoriteValue.h"
#include "uForumPost.h"
#include "uInstallChange.h"
#include "uVehicleTree.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/NavigationBar.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <vector>

namespace korv {

namespace {

namespace Code = VehicleFavoriteCode;

// The "All Folders" header: the height of the folded bottom panel.
constexpr int HeaderHeight = 19;
// The height the bottom panel unfolds to as long as no larger height than its header is known from
// the settings or from dragging.
constexpr int DefaultExpandedHeight = 128;

// "<code>;<id>".
QString CodeValue(const char16_t *code, const QString &id)
{
    return QString::fromUtf16(code) + u';' + id;
}

bool SameCode(const QString &code, const char16_t *name)
{
    return code.compare(QStringView(name), Qt::CaseInsensitive) == 0;
}

// A node's identity for the notes a refresh keeps: its data's kind and id,
// or, for a node without data, its serial number.
struct TNoted {
    TNodeKey Key;
    quint64 Serial = 0;
};

TNoted Note(const TCategoryNode *node)
{
    // A serial number finds a node again only while that node object lives. This suits roots
    // without data, such as Summary, which a refresh keeps; nodes it rebuilds need a key from
    // their data.
    if (node->Data.IsNone())
        return {{}, node->Serial()};
    return {node->Data.Key(), 0};
}

bool HasSelectedAncestor(const QTreeWidgetItem *item)
{
    // Looks at the whole chain of parents, not just the nearest one, so a grandchild of a selected
    // folder also counts as covered by it.
    for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) {
        if (parent->isSelected())
            return true;
    }
    return false;
}

// A bookmark's row: the cursor moves to it and the id is read; the caller's
// cursor is restored.
bool ReadCategoryId(TDADataTable *table, TDABookmark bookmark, int &categoryId)
{
    // On failure the output is left untouched, so callers that start it at -1 can go on to test it
    // for >= 0.
    if (!table || bookmark == 0 || !table->Active() || !table->BookmarkValid(bookmark))
        return false;
    // An empty table has no row to come back to; 0 stands for that and skips the restore below.
    const TDABookmark saved = table->IsEmpty() ? 0 : table->GetBookmark();
    table->GotoBookmark(bookmark);
    categoryId = table->AsInteger(table->FieldByName(QStringLiteral("CategoryId")));
    if (saved != 0 && table->BookmarkValid(saved))
        table->GotoBookmark(saved);
    return true;
}

TDataAbstractData *Tables()
{
    return DataAbstractData();
}

} // namespace

TVehicleCategoriesFrame::TVehicleCategoriesFrame(QWidget *owner) : TCategoriesBaseFrame(owner)
{
    setObjectName(QStringLiteral("VehicleCategoriesFrame"));
    resize(305, 486);
    m_receiver = std::make_unique<TkxMessageReceiver>();
    // The receiver only forwards to HandleMessage. It hears nothing until GroupActivated registers
    // it with the dispatcher.
    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) { HandleMessage(code, object); };

    m_installsHeaderPanel = new GizmoHeader(QStringLiteral("Common Installs"), this);
    m_installsHeaderPanel->setObjectName(QStringLiteral("InstallsHeaderPanel"));
    m_installsHeaderPanel->SetGradient(GizmoHeader::Gradient::Vertical);
    m_installsHeaderPanel->SetBottomBorder(true);
    m_installsHeaderPanel->setFixedHeight(HeaderHeight);

    m_commonInstallsTree = new TCategoryTree(this);
    m_commonInstallsTree->setObjectName(QStringLiteral("CommonInstallsTree"));
    AcceptFavoriteRemoval(m_commonInstallsTree);
    connect(m_commonInstallsTree, &TCategoryTree::OpenRequested, this, [this] { OpenSelectedCommonInstallNode(); });
    // The double-clicked node is selected first and then passed on explicitly, so the opened page
    // and the tree's selection agree.
    connect(m_commonInstallsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (TCategoryNode *node = TCategoryNode::Of(item)) {
            m_commonInstallsTree->SelectItem(node);
            OpenSelectedCommonInstallNode(node);
        }
    });

    m_bottomPanel = new QFrame(this);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    m_bottomPanel->setFrameShape(QFrame::NoFrame);
    m_bottomPanel->setMinimumHeight(HeaderHeight);
    auto *bottomLayout = new QVBoxLayout(m_bottomPanel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setHandleWidth(4);
    // Together with the panel's minimum height this keeps the header on screen however far the
    // handle is dragged, so there is always something to click to unfold the panel.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    m_splitter->addWidget(m_commonInstallsTree);
    m_splitter->addWidget(m_bottomPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->installEventFilter(this);
    // Queued, because the fit measures row rectangles and the tree should have finished its own
    // handling of the expand or collapse by then.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(m_commonInstallsTree, signal, this, [this] { FitSplitter(); }, Qt::QueuedConnection);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        // Runs while the handle is dragged and takes the new height as the user's choice. Dragging
        // to 90 makes both the current and the remembered height 90; dragging down to 19 folds the
        // panel, hides the tree and sets the remembered height back to 128. It does not go through
        // SetBottomPanelHeight, whose FitSplitter call would move the handle during the drag.
        m_bottomHeight = m_splitter->sizes().value(1, m_bottomHeight);
        m_expandedBottomHeight = m_bottomHeight > HeaderHeight ? m_bottomHeight : DefaultExpandedHeight;
        CategoryTree()->setVisible(m_bottomHeight > HeaderHeight);
        UpdateHeaderCaption();
        StoreBottomPanelHeight();
    });

    QVBoxLayout *layout = FrameLayout();
    // Inserted at the help panel's position, so the installs header comes directly above the help
    // text and the splitter takes the remaining space below.
    layout->insertWidget(layout->indexOf(HelpPanel()), m_installsHeaderPanel);
    layout->addWidget(m_splitter, 1);
    // Two lines of help at the frame's usual width, more when narrower.
    HelpPanel()->setMinimumHeight(42);
    HelpPanel()->setMaximumHeight(QWIDGETSIZE_MAX);
    HelpPanel()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    HeaderPanel()->SetClickable(true);
    connect(HeaderPanel(), &GizmoHeader::Clicked, this, &TVehicleCategoriesFrame::HeaderPanelClick);
    CategoryTree()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The actions are made before any tree is built, when the target nodes do not exist yet. Each
    // action therefore keeps the address of the member and reads the node when it is triggered;
    // RunShortcut ignores one that is still null.
    const auto makeAction = [this](const char *name, const char *text, int image, TCategoryNode *const *target) {
        auto *action = new QAction(Images16().Icon(image), QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        // GetFavoriteImageIndex reads this property back to give a favourite of the action the
        // same picture.
        action->setProperty("ImageIndex", image);
        connect(action, &QAction::triggered, this, [this, target] { RunShortcut(*target); });
        return action;
    };
    m_documentsAction = makeAction("DocumentsAction", "Technical Diagrams", 39, &m_technicalDiagramsNode);
    m_productsAction = makeAction("ProductsAction", "Products", 45, &m_productsNode);
    m_communityAction = makeAction("CommunityAction", "Installer Forums", 48, &m_installerForumsNode);
    m_installsAction = makeAction("InstallsAction", "My Installs", 40, &m_myInstallsNode);

    CompleteCreation();
    ShowFavorites(false);
    HideCommonInstalls();
}

TVehicleCategoriesFrame::~TVehicleCategoriesFrame() = default;

// The height the bottom panel comes back with, stored as the user changes
// it (the data module is gone before its frames are).
void TVehicleCategoriesFrame::StoreBottomPanelHeight()
{
    if (IApplicationServices *data = ApplicationServices())
        data->GetSettings()->SetInteger(QStringLiteral("BottomPanelHeight"), m_bottomHeight);
}

void TVehicleCategoriesFrame::Loaded()
{
    // Gives the upper tree the font of the category tree, so that both lists look alike.
    m_commonInstallsTree->setIconSize(QSize(16, 16));
    m_commonInstallsTree->setFont(CategoryTree()->font());
}

// --- layout --------------------------------------------------------------

bool TVehicleCategoriesFrame::VehicleCurrent() const
{
    // Ids from 0 upwards count as a vehicle; a negative id or missing browser state means that
    // none is chosen.
    TBrowserState *data = BrowserState();
    return data && data->CurrentVehicleId() >= 0;
}

void TVehicleCategoriesFrame::UpdateLayout()
{
    if (VehicleCurrent())
        ShowCommonInstalls();
    else
        HideCommonInstalls();
}

void TVehicleCategoriesFrame::ShowCommonInstalls()
{
    // Switches to the two-part layout. It can run again for every activation: the widgets move
    // only once, while the panel height is read from the settings each time. The panel is first
    // folded to its header, then the stored height is applied at the end.
    QVBoxLayout *layout = FrameLayout();
    auto *bottomLayout = static_cast<QVBoxLayout *>(m_bottomPanel->layout());
    // True only while the tree still sits in the frame's own layout. After the move into the
    // bottom panel the index is -1 and later calls leave the arrangement alone.
    if (layout->indexOf(CategoryTree()) >= 0) {
        layout->removeWidget(HeaderPanel());
        layout->removeWidget(CategoryTree());
        bottomLayout->addWidget(HeaderPanel());
        bottomLayout->addWidget(CategoryTree(), 1);
    }
    SetBottomPanelHeight(HeaderHeight);
    m_expandedBottomHeight = DefaultExpandedHeight;
    HeaderPanel()->SetIcon(Images16().Icon(131), 16);
    m_splitter->show();
    m_bottomPanel->show();
    m_commonInstallsTree->show();
    m_installsHeaderPanel->show();
    m_commonInstallsShown = true;
    SetBottomPanelHeight(HeaderHeight);
    // The vehicle-selection nodes move to the common installs.
    QTreeWidget *tree = CategoryTree();
    if (tree->topLevelItemCount() >= 2) {
        // Looks at position 0 twice, because deleting the first node moves the second one up. The
        // kind test protects a tree already built for a vehicle, whose first node is Summary and
        // not an action.
        for (int pass = 0; pass < 2; ++pass) {
            TCategoryNode *first = TCategoryNode::Of(tree->topLevelItem(0));
            if (first && first->Data.Kind() == TNodeKind::Action)
                delete first;
        }
    }
    int height = HeaderHeight;
    if (IApplicationServices *data = ApplicationServices())
        height = data->GetSettings()->GetInteger(QStringLiteral("BottomPanelHeight"), HeaderHeight);
    // A stored 200 opens the panel at 200 and is remembered for unfolding. Without a stored value
    // the height is 19: the panel stays folded and unfolds to the default of 128.
    SetBottomPanelHeight(height);
    if (height > HeaderHeight)
        m_expandedBottomHeight = height;
}

void TVehicleCategoriesFrame::HideCommonInstalls()
{
    m_splitter->hide();
    m_commonInstallsTree->hide();
    m_installsHeaderPanel->hide();
    HeaderPanel()->SetIcon(QIcon(), 16);
    // With the flag off, a click on the header does nothing and SetBottomPanelHeight keeps the
    // category tree visible whatever the height.
    m_commonInstallsShown = false;
    CategoryTree()->show();
}

void TVehicleCategoriesFrame::SetBottomPanelHeight(int height)
{
    // A height below the header's is raised to it, so 5 becomes 19. The value is not written to
    // the settings here; callers acting on the user's choice call StoreBottomPanelHeight
    // themselves.
    m_bottomHeight = qMax(HeaderHeight, height);
    // Folded, the panel is its header alone.
    CategoryTree()->setVisible(!m_commonInstallsShown || m_bottomHeight > HeaderHeight);
    FitSplitter();
    UpdateHeaderCaption();
}

int TVehicleCategoriesFrame::CommonInstallsRowsHeight() const
{
    // Adds up the rows that are unfolded, whether or not they are scrolled into view. A child
    // counts when its parent is expanded and has a rectangle of its own, which leaves out
    // everything below a collapsed ancestor. The font height stands in for a row without a usable
    // rectangle. Six rows of 18 in a frame of width 1 give 2 + 108 = 110.
    int height = 2 * m_commonInstallsTree->frameWidth();
    for (QTreeWidgetItemIterator it(m_commonInstallsTree); *it; ++it) {
        const QTreeWidgetItem *parent = (*it)->parent();
        if (!parent || (parent->isExpanded() && !m_commonInstallsTree->visualItemRect(parent).isEmpty()))
            height += qMax(m_commonInstallsTree->visualItemRect(*it).height(), m_commonInstallsTree->fontMetrics().height());
    }
    return height;
}

// The folders below scroll anyway; the short list of common installs should
// not, so the bottom panel gives up room for its rows, down to a few rows of
// its own. A height the user dragged to stays until the next fit.
void TVehicleCategoriesFrame::FitSplitter()
{
    // Before its first layout the splitter's height means nothing: give the
    // bottom panel its height then, and fit to the real height once shown.
    const int height = m_splitter->isVisible() ? m_splitter->height() : qMax(m_splitter->height(), m_bottomHeight + 100);
    // With a splitter of 404 and a handle of 4, 400 is shared out. If the user chose 300 for the
    // bottom and the installs need 150, the bottom gets 250. If they need 350, the bottom would be
    // left with 50 and is held at its least height, 93 for rows of 18 and a frame width of 1.
    // m_bottomHeight keeps the 300, so the panel can grow back when the installs are folded.
    const int total = height - m_splitter->handleWidth();
    int bottom = m_bottomHeight;
    if (m_commonInstallsShown && bottom > HeaderHeight) {
        const int rowHeight = qMax(CategoryTree()->fontMetrics().height(),
                                   CategoryTree()->topLevelItemCount() > 0
                                       ? CategoryTree()->visualItemRect(CategoryTree()->topLevelItem(0)).height()
                                       : 0);
        // Never more than the chosen height, since qBound needs its lower limit to be no greater
        // than the upper one. A panel dragged to 60 has 60 as both limits and simply keeps it.
        const int least = qMin(bottom, HeaderHeight + 4 * rowHeight + 2 * CategoryTree()->frameWidth());
        bottom = qBound(least, total - CommonInstallsRowsHeight(), bottom);
    }
    m_splitter->setSizes({qMax(0, total - bottom), bottom});
}

bool TVehicleCategoriesFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event always goes on to the base class, so the splitter still handles its
    // own resize.
    if (watched == m_splitter && event->type() == QEvent::Resize)
        FitSplitter();
    return TCategoriesBaseFrame::eventFilter(watched, event);
}

bool TVehicleCategoriesFrame::BottomPanelExpanded() const
{
    return m_bottomHeight > HeaderHeight;
}

void TVehicleCategoriesFrame::UpdateHeaderCaption()
{
    if (BottomPanelExpanded()) {
        HeaderPanel()->SetCaption(QStringLiteral("All Folders"));
        HeaderPanel()->SetIcon(Images16().Icon(132), 16);
    } else {
        HeaderPanel()->SetCaption(QStringLiteral("Click to display All Folders"));
        HeaderPanel()->SetIcon(Images16().Icon(131), 16);
    }
}

void TVehicleCategoriesFrame::HeaderPanelClick()
{
    if (!m_commonInstallsShown)
        return;
    // Folding remembers the height for the next click: a panel at 200 goes to 19 and then back to
    // 200. What is stored is the current height, so a panel left folded also starts folded, and it
    // then unfolds to the default instead of the 200.
    if (BottomPanelExpanded()) {
        m_expandedBottomHeight = m_bottomHeight;
        SetBottomPanelHeight(HeaderHeight);
    } else {
        SetBottomPanelHeight(m_expandedBottomHeight);
    }
    StoreBottomPanelHeight();
}

void TVehicleCategoriesFrame::UpdateAppearance()
{
    TCategoriesBaseFrame::UpdateAppearance();
}

// --- building ------------------------------------------------------------

TCategoryNode *TVehicleCategoriesFrame::AddNode(QTreeWidget *tree, TCategoryNode *parent, const QString &text,
                                                TNodeData data, int image, int selectedImage)
{
    // A given parent decides where the node goes, and the tree argument matters only for top-level
    // nodes. The parent item or the tree owns the node from here on.
    auto *node = new TCategoryNode(text, std::move(data), image, selectedImage);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    return node;
}

void TVehicleCategoriesFrame::AddVehicleSelectionNodes(QTreeWidget *tree)
{
    TMainForm *form = MainForm();
    QAction *select = form ? form->Action(QStringLiteral("SelectVehicleAction")) : nullptr;
    QAction *browse = form ? form->Action(QStringLiteral("BrowseVehiclesAction")) : nullptr;
    // The order of these two nodes is relied on elsewhere: FindFavoriteNode looks them up at
    // positions 0 and 1, and the common install categories are inserted from position 2. Outside a
    // main window the action pointers are null and opening the nodes does nothing.
    AddNode(tree, nullptr, QStringLiteral("Select a Vehicle"), TNodeData::Of(QPointer<QAction>(select)), 21, 21);
    AddNode(tree, nullptr, QStringLiteral("Browse All Vehicles"), TNodeData::Of(QPointer<QAction>(browse)), 22, 22);
}

bool TVehicleCategoriesFrame::NeitherTreeSelected() const
{
    // The two trees act as one selection. The building code asks this before it selects a node, so
    // that a choice made in one tree is not joined by a default in the other.
    return !CategoryTree()->SelectedItem() && !m_commonInstallsTree->SelectedItem();
}

void TVehicleCategoriesFrame::BuildTree()
{
    BusyCursorScope busy;
    // The common installs are built first because their selection counts in NeitherTreeSelected:
    // once a node is selected there, the tabular and attribute steps below leave the category
    // tree's selection alone.
    BuildCommonInstallsTree();
    TCategoryTree *tree = CategoryTree();
    tree->setUpdatesEnabled(false);
    if (tree->topLevelItemCount() == 0)
        AddVehicleSelectionNodes(tree);
    TBrowserState *data = BrowserState();
    // At most two top-level nodes means that no vehicle part exists yet. Building it leaves six
    // roots, so later activations skip this block and changes of content go through RefreshTree.
    if (tree->topLevelItemCount() <= 2 && VehicleCurrent()) {
        // The selection nodes may have been added a moment ago, after the caller's own
        // UpdateLayout. This call removes them again before the vehicle's roots are added.
        UpdateLayout();
        tree->ClearSelection();
        data->LoadStructures();
        m_summaryNode = AddNode(tree, nullptr, QStringLiteral("Summary"), {}, 36, 36);
        AddTabularCategories(m_summaryNode, -1);
        TkxAttributeCategoryList *attributes = data->GetAttributeStructure()->Categories();
        // The first category of the list serves as the root: its data belongs to the Details node
        // and its children become the node's children. An empty list gives a Details node without
        // data, which RefreshTree then leaves without children.
        TkxAttributeCategory *rootAttributes = attributes->GetCount() > 0 ? attributes->Items(0) : nullptr;
        m_detailsNode = AddNode(tree, nullptr, QStringLiteral("Details"),
                                rootAttributes ? TNodeData::Of(rootAttributes) : TNodeData(), 36, 36);
        if (rootAttributes)
            AddAttributeCategories(m_detailsNode, rootAttributes->Categories(), false);
        if (NeitherTreeSelected())
            tree->SelectItem(m_detailsNode);
        // Diagrams, products, forums and installs get only their root nodes here. Their children
        // come from RefreshTree, which starts from the data stored on the roots.
        TkxDocumentCategoryList *documents = data->GetDocumentCategories();
        m_technicalDiagramsNode =
            AddNode(tree, nullptr, QStringLiteral("Technical Diagrams"),
                    documents->GetCount() > 0 ? TNodeData::Of(documents->Items(0)) : TNodeData(), 39, 39);
        TkxProductCategoryList *products = data->GetProductCategories();
        m_productsNode = AddNode(tree, nullptr, QStringLiteral("Products"),
                                 products->GetCount() > 0 ? TNodeData::Of(products->Items(0)) : TNodeData(), 45, 45);
        m_technicalDiagramsNode->setExpanded(false);
        m_productsNode->setExpanded(false);
        m_installerForumsNode = AddNode(tree, nullptr, QStringLiteral("Installer Forums"), {}, 48, 48);
        m_myInstallsNode = AddNode(tree, nullptr, QStringLiteral("My Installs"), {}, 40, 40);
        ShowFavorites(true);
    }
    if (!tree->SelectedItem() && tree->topLevelItemCount() > 0 && !m_commonInstallsTree->SelectedItem())
        tree->SelectItem(tree->topLevelItem(0));
    tree->setUpdatesEnabled(true);
}

void TVehicleCategoriesFrame::BuildCommonInstallsTree()
{
    BusyCursorScope busy;
    TCategoryTree *tree = m_commonInstallsTree;
    tree->setUpdatesEnabled(false);
    if (tree->topLevelItemCount() == 0)
        AddVehicleSelectionNodes(tree);
    // The same once-only test as in BuildTree. The result is the two selection nodes, the common
    // install categories, and four shortcuts whose actions lead to roots of the category tree.
    if (tree->topLevelItemCount() <= 2 && VehicleCurrent()) {
        tree->ClearSelection();
        BrowserState()->LoadStructures();
        int topIndex = 2;
        AddCommonInstallCategories(nullptr, -1, false, topIndex);
        AddNode(tree, nullptr, QStringLiteral("Technical Diagrams"), TNodeData::Of(QPointer<QAction>(m_documentsAction)),
                39, 39);
        AddNode(tree, nullptr, QStringLiteral("Products"), TNodeData::Of(QPointer<QAction>(m_productsAction)), 45, 45);
        AddNode(tree, nullptr, QStringLiteral("Installer Forums"), TNodeData::Of(QPointer<QAction>(m_communityAction)),
                48, 48);
        AddNode(tree, nullptr, QStringLiteral("My Installs"), TNodeData::Of(QPointer<QAction>(m_installsAction)), 40, 40);
    }
    if (!tree->SelectedItem() && tree->topLevelItemCount() > 0)
        tree->SelectItem(tree->topLevelItem(0));
    tree->setUpdatesEnabled(true);
}

namespace {

// A copy of what is needed from one record. With the rows collected beforehand, the callers can
// recurse through the same table without losing their place in it.
struct TCategoryRow {
    TDABookmark Bookmark = 0;
    int CategoryId = 0;
    QString Caption;
};

// The rows of a category table below a parent (-1: the roots, whose parent
// is Null), in table order, each kept when `keep` says so (called with the
// cursor on the row). The cursor is restored.
template <class Keep>
std::vector<TCategoryRow> CategoryRows(TDADataTable *table, int parentId, Keep keep)
{
    std::vector<TCategoryRow> rows;
    if (!table)
        return rows;
    if (!table->Active())
        table->Open();
    const TDABookmark saved = table->IsEmpty() ? 0 : table->GetBookmark();
    const int idField = table->FieldByName(QStringLiteral("CategoryId"));
    const int parentField = table->FieldByName(QStringLiteral("ParentCategoryId"));
    const int captionField = table->FieldByName(QStringLiteral("Caption"));
    for (table->First(); !table->Eof(); table->Next()) {
        if (!keep())
            continue;
        // Null is tested before the number is read, so a root is not taken for the child of some
        // id. With -1 only rows without a parent match; with 7 only rows whose parent field holds
        // 7.
        const bool belongs = parentId == -1 ? table->IsNull(parentField) : !table->IsNull(parentField)
                                                                               && table->AsInteger(parentField) == parentId;
        if (belongs)
            rows.push_back({table->GetBookmark(), table->AsInteger(idField), table->AsString(captionField)});
    }
    // Restored before any caller recurses or creates nodes, so the building leaves the table's
    // current record as other pages expect it.
    if (saved != 0 && table->BookmarkValid(saved))
        table->GotoBookmark(saved);
    return rows;
}

} // namespace

void TVehicleCategoriesFrame::AddTabularCategories(TCategoryNode *parent, int parentId)
{
    TDataAbstractData *tables = Tables();
    if (!tables)
        return;
    // Goes down depth first. If neither tree has a selection, the first category without children
    // is selected, since the test runs after the recursion has filled the node.
    for (const TCategoryRow &row : CategoryRows(tables->HorizontalCategoryTable(), parentId, [] { return true; })) {
        TCategoryNode *node = AddNode(CategoryTree(), parent, row.Caption,
                                      TNodeData::Of(TTabularBookmark{row.Bookmark}), 37, 38);
        AddTabularCategories(node, row.CategoryId);
        if (NeitherTreeSelected() && node->childCount() == 0)
            CategoryTree()->SelectItem(node);
    }
}

void TVehicleCategoriesFrame::AddCommonInstallCategories(TCategoryNode *parent, int parentId, bool filter,
                                                        int &topIndex)
{
    TDataAbstractData *tables = Tables();
    if (!tables)
        return;
    TBrowserState *data = BrowserState();
    TDADataTable *attributeTable = tables->CommonInstallAttributeTable();
    const TkxAttributeCategoryList *attributes = data->GetAttributeStructure()->Categories();
    // Evaluated by CategoryRows while the cursor stands on the category in question. Without the
    // filter every category passes and no attribute is looked at.
    const auto hasValue = [&] { return !filter || CommonInstallCategoryHasValue(attributeTable, attributes); };
    for (const TCategoryRow &row : CategoryRows(tables->CommonInstallCategoryTable(), parentId, hasValue)) {
        auto *node = new TCategoryNode(row.Caption, TNodeData::Of(TCommonInstallBookmark{row.Bookmark}), 37, 38);
        if (parent)
            parent->addChild(node);
        else
            m_commonInstallsTree->insertTopLevelItem(qMin(topIndex++, m_commonInstallsTree->topLevelItemCount()),
                                                     node);
        if (!m_commonInstallsTree->SelectedItem())
            m_commonInstallsTree->SelectItem(node);
        // Parents enter the list before their children. RefreshCommonInstalls depends on this
        // order when it deletes the list from its end.
        m_commonInstallNodes.append(node);
        AddCommonInstallCategories(node, row.CategoryId, filter, topIndex);
    }
}

void TVehicleCategoriesFrame::AddAttributeCategories(TCategoryNode *parent, TkxAttributeCategoryList *list, bool filter)
{
    TBrowserState *data = BrowserState();
    const TAttributeDisplayText displayText = [data](const TkxAttribute *attribute) {
        return data->GetAttributeDisplayText(attribute);
    };
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxAttributeCategory *category = list->Items(i);
        // A category that is not shown takes its whole subtree with it, because the recursion is
        // skipped as well.
        if (!AttributeCategoryShown(category, filter, displayText))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), parent, category->Category, TNodeData::Of(category), 37, 38);
        // Only categories with groups or attributes of their own are picked as a default, so a
        // folder that merely holds other folders is passed over in favour of one further down.
        if ((category->HasGroups || category->HasAttributes) && VehicleCurrent() && NeitherTreeSelected())
            CategoryTree()->SelectItem(node);
        AddAttributeCategories(node, category->Categories(), filter);
    }
}

void TVehicleCategoriesFrame::AddDocumentCategories(TCategoryNode *parent, TkxDocumentCategoryList *list, bool filter)
{
    const int vehicleId = BrowserState()->CurrentVehicleId();
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxDocumentCategory *category = list->Items(i);
        // Whether a category is shown is decided for the current vehicle, and a category left out
        // hides its subcategories too.
        if (!DocumentCategoryShown(category, filter, vehicleId))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), parent, category->Category, TNodeData::Of(category), 37, 38);
        AddDocumentCategories(node, category->Categories(), filter);
    }
}

void TVehicleCategoriesFrame::AddProductCategories(TCategoryNode *parent, TkxProductCategoryList *list, bool filter)
{
    TBrowserState *data = BrowserState();
    // Collected once per level and passed to every test, so all categories of the level are judged
    // by the same vehicle, ranks and setting for universal products.
    const TVehicleProductFilter products{data->CurrentVehicleId(), data->GetRankSettings(),
                                        data->ShowUniversalProducts()};
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxProductCategory *category = list->Items(i);
        if (!ProductCategoryShown(category, filter, products))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), parent, category->Category, TNodeData::Of(category), 37, 38);
        AddProductCategories(node, category->Categories(), filter);
    }
}

TCategoryNode *TVehicleCategoriesFrame::AddTopicNode(TkxTopic *topic)
{
    // Sticky is tested first: a sticky topic of priority 2 gets picture 70 and not 71. All
    // remaining topics get 68.
    const int image = topic->Sticky ? 70 : topic->Priority == 2 ? 71 : 68;
    return AddNode(CategoryTree(), m_installerForumsNode, topic->Subject, TNodeData::Of(topic), image, image);
}

void TVehicleCategoriesFrame::AddTopics()
{
    TkxTopicSearchResults *topics = BrowserState()->GetTopicSearchResults();
    for (int i = 0; i < topics->GetCount(); ++i)
        AddTopicNode(topics->GetItem(i));
}

void TVehicleCategoriesFrame::AddProjectFolders()
{
    TBrowserState *data = BrowserState();
    const QString name = SafeFolderName(data->GetVehicleTitle());
    // Without a name the path would be the installs folder itself, and the projects folders of all
    // vehicles would appear as projects of this one.
    if (name.isEmpty())
        return;
    const QString folder = ApplicationServices()->GetInstallsFolder() + name + QLatin1Char('/');
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QString &project : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        // Hidden folders are requested from the listing, but names with a leading dot are still
        // left out.
        if (project.startsWith(QLatin1Char('.')))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), m_myInstallsNode, project, {}, 37, 38);
        // The path ends in a slash, and the entry ties it to its node so that a later rename
        // message can find the node by path. Entry and node must be removed together, or the list
        // would hold a pointer to a deleted node.
        m_projectFolders.append({folder + project + QLatin1Char('/'), node});
    }
}

void TVehicleCategoriesFrame::DeleteChildren(TCategoryNode *node)
{
    if (!node)
        return;
    // The children are detached before they are deleted, and the node itself stays. Members that
    // point to a root therefore remain valid through a refresh.
    const QList<QTreeWidgetItem *> children = node->takeChildren();
    qDeleteAll(children);
}

// --- refreshing ----------------------------------------------------------

void TVehicleCategoriesFrame::RefreshTree(bool vehicleShown, bool reopen)
{
    // Notes selection and folding, rebuilds the branches, finds the noted nodes again and then
    // settles on a selection. With vehicleShown a selected action node gives way to a real one;
    // with reopen the page of the final selection is opened again, otherwise the tree only scrolls
    // to it.
    BusyCursorScope busy;
    MainFormUpdateScope frozen;
    TCategoryTree *tree = CategoryTree();
    TBrowserState *data = BrowserState();
    // Nothing depends on a vehicle before the first one was built.
    if (!data || !m_detailsNode)
        return;
    const int vertical = tree->verticalScrollBar()->value();
    const int horizontal = tree->horizontalScrollBar()->value();
    tree->setUpdatesEnabled(false);

    RefreshCommonInstalls();
    // Project and topic nodes go before the notes are taken. Project nodes have no data and could
    // only be noted by a serial number that dies with them. The folder list is emptied in the same
    // step because it points to these nodes.
    DeleteChildren(m_myInstallsNode);
    m_projectFolders.clear();
    DeleteChildren(m_installerForumsNode);

    QList<TNoted> selected;
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        if (TCategoryNode *node = TCategoryNode::Of(item))
            selected.append(Note(node));
    }
    QList<TNoted> collapsed;
    // Nodes are noted when collapsed rather than when expanded, so after the rebuild a node that
    // was not there before comes up expanded.
    for (QTreeWidgetItem *item : tree->AllItems()) {
        TCategoryNode *node = TCategoryNode::Of(item);
        if (node && !node->isExpanded())
            collapsed.append(Note(node));
    }

    const bool filter = data->HideBlankValues();
    if (m_detailsNode) {
        DeleteChildren(m_detailsNode);
        // The root keeps its data while its children are replaced, so the rebuild starts from the
        // same category. A root without data simply stays empty.
        if (TkxAttributeCategory *root = m_detailsNode->Data.AttributeCategory())
            AddAttributeCategories(m_detailsNode, root->Categories(), filter);
    }
    if (m_technicalDiagramsNode) {
        DeleteChildren(m_technicalDiagramsNode);
        if (TkxDocumentCategory *root = m_technicalDiagramsNode->Data.DocumentCategory())
            AddDocumentCategories(m_technicalDiagramsNode, root->Categories(), filter);
    }
    if (m_productsNode) {
        DeleteChildren(m_productsNode);
        if (TkxProductCategory *root = m_productsNode->Data.ProductCategory())
            AddProductCategories(m_productsNode, root->Categories(), filter);
    }
    if (m_installerForumsNode)
        AddTopics();
    if (m_myInstallsNode)
        AddProjectFolders();

    const auto find = [this](const TNoted &noted) {
        return noted.Key.IsNone() ? FindNodeBySerial(noted.Serial) : FindNodeByKey(noted.Key);
    };
    // Everything is opened first and the noted nodes are closed again. A noted node that the
    // filter has removed is not found and is skipped.
    tree->expandAll();
    for (const TNoted &noted : collapsed) {
        if (TCategoryNode *node = find(noted))
            node->setExpanded(false);
    }
    // If none of the noted nodes exists any longer, the selection stays empty here and
    // SelectDefaultNode fills it, unless the common installs have one.
    if (!selected.isEmpty()) {
        tree->ClearSelection();
        for (const TNoted &noted : selected) {
            if (TCategoryNode *node = find(noted))
                node->setSelected(true);
        }
    }
    SelectDefaultNode();
    const TCategoryNode *treeSelected = tree->SelectedNode();
    const TCategoryNode *commonSelected = m_commonInstallsTree->SelectedNode();
    // An action node has no page to return to, so the selection goes back to what was opened last
    // before anything is reopened.
    if ((treeSelected && treeSelected->Data.Kind() == TNodeKind::Action)
        || (commonSelected && commonSelected->Data.Kind() == TNodeKind::Action))
        RestoreOpenedSelection();
    if (vehicleShown)
        DropActionSelection();

    // One page is opened at most. A selected favourite comes first, then the category tree, then
    // the common installs.
    if (!reopen) {
        if (TCategoryNode *node = tree->SelectedNode())
            tree->scrollToItem(node);
    } else if (FavoritesTree()->SelectedItem()) {
        OpenFavorite(FavoritesTree()->SelectedItem());
    } else if (TCategoryNode *node = tree->SelectedNode()) {
        tree->scrollToItem(node);
        OpenNode(node);
    } else if (TCategoryNode *common = m_commonInstallsTree->SelectedNode()) {
        m_commonInstallsTree->scrollToItem(common);
        OpenCommonInstallNode(common);
    }
    tree->setUpdatesEnabled(true);
    // Set last, after the calls that scroll to a node, so the earlier scroll position wins.
    tree->verticalScrollBar()->setValue(vertical);
    tree->horizontalScrollBar()->setValue(horizontal);
}

void TVehicleCategoriesFrame::RefreshCommonInstalls()
{
    TCategoryTree *tree = m_commonInstallsTree;
    const int vertical = tree->verticalScrollBar()->value();
    const int horizontal = tree->horizontalScrollBar()->value();
    tree->setUpdatesEnabled(false);
    // The category nodes are about to be deleted, so a selected one is remembered by the id of its
    // row. Other nodes, such as the shortcuts, survive and are remembered by key or serial number.
    int notedId = -1;
    TNoted noted;
    bool notedAnything = false;
    if (TCategoryNode *selected = tree->SelectedNode()) {
        notedAnything = true;
        noted = Note(selected);
        if (selected->Data.Kind() == TNodeKind::CommonInstall)
            CommonInstallCategoryId(selected, notedId);
    }
    tree->ClearSelection();
    // The last opened common install is found again by its row, so that
    // restoring the opened selection can go back to it.
    int lastOpenedId = -1;
    if (m_lastCommonInstallNode)
        CommonInstallCategoryId(m_lastCommonInstallNode, lastOpenedId);

    // Children first, so that no node is freed twice.
    for (qsizetype i = m_commonInstallNodes.size() - 1; i >= 0; --i)
        delete m_commonInstallNodes.at(i);
    m_commonInstallNodes.clear();
    // It points to one of the nodes just deleted. It stays null unless a rebuilt node with the
    // same category id is found below.
    m_lastCommonInstallNode = nullptr;

    TBrowserState *data = BrowserState();
    int topIndex = 2;
    AddCommonInstallCategories(nullptr, -1, data->HideBlankValues(), topIndex);
    tree->ClearSelection();
    for (TCategoryNode *node : std::as_const(m_commonInstallNodes)) {
        int id = -1;
        if (lastOpenedId >= 0 && CommonInstallCategoryId(node, id) && id == lastOpenedId) {
            m_lastCommonInstallNode = node;
            break;
        }
    }

    // Looks among the new categories by id. If the filter has dropped the category nothing is
    // selected here, and the choice is left to SelectDefaultNode.
    if (notedId >= 0) {
        for (TCategoryNode *node : std::as_const(m_commonInstallNodes)) {
            int id = -1;
            if (CommonInstallCategoryId(node, id) && id == notedId) {
                tree->SelectItem(node);
                break;
            }
        }
    } else if (notedAnything) {
        for (QTreeWidgetItem *item : tree->AllItems()) {
            TCategoryNode *node = TCategoryNode::Of(item);
            const TNoted candidate = node ? Note(node) : TNoted{};
            if (node && (noted.Key.IsNone() ? candidate.Serial == noted.Serial : candidate.Key == noted.Key)) {
                tree->SelectItem(node);
                break;
            }
        }
    }
    tree->setUpdatesEnabled(true);
    tree->verticalScrollBar()->setValue(vertical);
    tree->horizontalScrollBar()->setValue(horizontal);
}

void TVehicleCategoriesFrame::SelectDefaultNode()
{
    if (!NeitherTreeSelected())
        return;
    // Prefers the first common install, then the first child of Details, Technical Diagrams or
    // Products, in that order. The Details root itself is the last resort, so a tree built for a
    // vehicle ends up with a selection.
    if (!m_commonInstallNodes.isEmpty()) {
        m_commonInstallsTree->SelectItem(m_commonInstallNodes.first());
        return;
    }
    for (TCategoryNode *root : {m_detailsNode, m_technicalDiagramsNode, m_productsNode}) {
        if (root && root->childCount() > 0) {
            CategoryTree()->SelectItem(root->child(0));
            return;
        }
    }
    if (m_detailsNode)
        CategoryTree()->SelectItem(m_detailsNode);
}

void TVehicleCategoriesFrame::RestoreOpenedSelection()
{
    // An empty list means that a common install was opened last, or nothing yet, as
    // OpenCommonInstallNode empties it. Otherwise the keys name the category nodes that were
    // selected when a page was last opened.
    if (m_openedData.isEmpty()) {
        if (m_lastCommonInstallNode)
            m_commonInstallsTree->SelectItem(m_lastCommonInstallNode);
        return;
    }
    QList<TCategoryNode *> found;
    for (const TNodeKey &key : std::as_const(m_openedData)) {
        if (TCategoryNode *node = FindNodeByKey(key))
            found.append(node);
    }
    // The selection is cleared only once a replacement is known, so keys that no longer match
    // leave the present selection alone.
    if (found.isEmpty())
        return;
    CategoryTree()->ClearSelection();
    // NoUpdate makes the node current without touching the selection, which the loop then sets for
    // every node that was found.
    CategoryTree()->setCurrentItem(found.first(), 0, QItemSelectionModel::NoUpdate);
    for (TCategoryNode *node : std::as_const(found))
        node->setSelected(true);
}

void TVehicleCategoriesFrame::DropActionSelection()
{
    const auto isAction = [](const TCategoryNode *node) { return node && node->Data.Kind() == TNodeKind::Action; };
    // A favourite is judged by the node it leads to, not by its own entry in the favourites tree.
    if (isAction(GetSelectedFavoriteNode()))
        FavoritesTree()->ClearSelection();
    for (TCategoryTree *tree : {CategoryTree(), m_commonInstallsTree}) {
        if (isAction(tree->SelectedNode()))
            tree->ClearSelection();
    }
    SelectDefaultNode();
}

// --- opening -------------------------------------------------------------

namespace {

// Whether the Vehicles group is the active one; a frame outside a main
// window stands alone and counts as active.
bool VehiclesGroupActive()
{
    TMainForm *form = MainForm();
    if (!form)
        return true;
    NavigationGroup *group = form->Group(QStringLiteral("VehiclesGroup"));
    return group && form->GetNavigationBar()->ActiveGroup() == group;
}

// Whether the information page is the main window's active page; a frame
// outside a main window stands alone and counts as in front.
bool InformationPageInFront()
{
    TMainForm *form = MainForm();
    if (!form)
        return true;
    const TBasePage *active = form->GetActivePage();
    const QMetaObject *infoPage = FindPageClass(QStringLiteral("TInfoPage"));
    return active && infoPage && active->metaObject()->inherits(infoPage);
}

} // namespace

void TVehicleCategoriesFrame::ShowInformationPage()
{
    TMainForm *form = MainForm();
    const QMetaObject *pageClass = FindPageClass(QStringLiteral("TInfoPage"));
    if (!form || !pageClass)
        return;
    // The page's method is called by name, so this frame needs no knowledge of the page class. The
    // page takes what it shows from the selection, which callers have to set beforehand.
    if (TBasePage *page = form->OpenPage(pageClass))
        QMetaObject::invokeMethod(page, "ShowSelectedNode");
}

void TVehicleCategoriesFrame::ApplySelectionRule(TCategoryNode *node)
{
    TCategoryTree *tree = CategoryTree();
    const TNodeKind kind = node->Data.Kind();
    // Tabular, common install and attribute nodes, and the Details root, may be shown together;
    // any other kind is opened alone, and other selected nodes are dropped.
    const bool several = kind == TNodeKind::Tabular || kind == TNodeKind::CommonInstall
                         || (kind != TNodeKind::Action && (kind == TNodeKind::AttributeCategory || node == m_detailsNode));
    QList<QTreeWidgetItem *> keep;
    if (several) {
        for (QTreeWidgetItem *item : tree->selectedItems()) {
            // A selected folder already stands for what lies below it. With a folder and two of
            // its children selected, only the folder stays.
            if (!HasSelectedAncestor(item))
                keep.append(item);
        }
    } else {
        keep.append(node);
    }
    // The kept items were collected beforehand, because clearing empties the list they came from.
    // The node becomes current without an update, and the kept items are then selected one by one.
    tree->ClearSelection();
    tree->setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *item : std::as_const(keep))
        item->setSelected(true);
}

void TVehicleCategoriesFrame::OpenNode(TCategoryNode *node)
{
    if (!node || !VehiclesGroupActive())
        return;
    TCategoryTree *tree = CategoryTree();
    // Summary has no page of its own, so its first child is selected and opened in its place;
    // without children nothing happens.
    if (node == m_summaryNode) {
        TCategoryNode *child = TCategoryNode::Of(node->child(0));
        if (!child)
            return;
        tree->ClearSelection();
        tree->SelectItem(child);
        tree->setFocus();
        node = child;
    }
    // A node found through a favourite can belong to the common installs tree. The selection of
    // the two trees is changed only for nodes of the category tree.
    if (node->treeWidget() == tree) {
        m_commonInstallsTree->ClearSelection();
        ApplySelectionRule(node);
    }
    // Returns before m_openedData changes, so an action leaves the record of the last opened page
    // intact and RestoreOpenedSelection can go back to it.
    if (node->Data.Kind() == TNodeKind::Action) {
        if (QAction *action = node->Data.Action())
            action->trigger();
        return;
    }
    ShowInformationPage();
    // Recorded as keys and not as node pointers, because a refresh deletes the nodes. Selected
    // nodes without data have no key and are left out.
    m_openedData.clear();
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        const TCategoryNode *selected = TCategoryNode::Of(item);
        if (selected && !selected->Data.IsNone())
            m_openedData.append(selected->Data.Key());
    }
}

void TVehicleCategoriesFrame::OpenCommonInstallNode(TCategoryNode *node)
{
    if (!node || !VehiclesGroupActive())
        return;
    if (node->Data.Kind() == TNodeKind::CommonInstall) {
        ShowInformationPage();
        // Emptying the keys marks the common install as the last thing opened;
        // RestoreOpenedSelection then turns to m_lastCommonInstallNode.
        m_openedData.clear();
        m_lastCommonInstallNode = node;
    } else if (QAction *action = node->Data.Action()) {
        action->trigger();
    }
}

void TVehicleCategoriesFrame::OpenSelectedCommonInstallNode(TCategoryNode *node)
{
    if (!node)
        node = m_commonInstallsTree->SelectedNode();
    if (!node)
        return;
    MainFormUpdateScope frozen;
    BusyCursorScope busy;
    // Both other trees lose their selection before the node is opened, so the page finds the
    // common install as the only choice.
    FavoritesTree()->ClearSelection();
    CategoryTree()->ClearSelection();
    OpenCommonInstallNode(node);
}

void TVehicleCategoriesFrame::RunShortcut(TCategoryNode *target)
{
    if (!target)
        return;
    // Unfolds the bottom panel first, since the target lies in the tree that is hidden while the
    // panel is folded. The height is stored as if the user had opened the panel.
    SetBottomPanelHeight(m_expandedBottomHeight);
    StoreBottomPanelHeight();
    CategoryTree()->ClearSelection();
    // The target is selected before OpenNode runs, because ApplySelectionRule keeps what is
    // selected for the kinds that allow several nodes.
    CategoryTree()->SelectItem(target);
    CategoryTree()->scrollToItem(target);
    OpenNode(target);
    CategoryTree()->setFocus();
}

void TVehicleCategoriesFrame::GroupActivated()
{
    TCategoriesBaseFrame::GroupActivated();
    IApplicationServices *data = ApplicationServices();
    // The group is activated many times but the receiver must be added once, or each message would
    // be handled repeatedly. Without application services the flag stays off and the next
    // activation tries again.
    if (data && !m_receiverRegistered) {
        data->GetMessageDispatcher()->AddReceiver(m_receiver.get());
        m_receiverRegistered = true;
    }
    // The layout comes before the trees, and both come before opening. A selection in the category
    // tree takes precedence over one in the common installs.
    UpdateLayout();
    BuildTree();
    if (TCategoryNode *node = CategoryTree()->SelectedNode())
        OpenNode(node);
    else if (TCategoryNode *common = m_commonInstallsTree->SelectedNode())
        OpenCommonInstallNode(common);
}

void TVehicleCategoriesFrame::ApplySettings()
{
    // Settings come back from an options dialog: the tree follows them, and
    // only the vehicle's own page, when it is in front, shows its node again;
    // any other page stays in front.
    if (CategoryTree()->topLevelItemCount() > 0)
        RefreshTree(false, InformationPageInFront());
}

// --- favourites ----------------------------------------------------------

bool TVehicleCategoriesFrame::CommonInstallCategoryId(const TCategoryNode *node, int &categoryId) const
{
    TDataAbstractData *tables = Tables();
    return tables && ReadCategoryId(tables->CommonInstallCategoryTable(), node->Data.CommonInstallBookmark(), categoryId);
}

bool TVehicleCategoriesFrame::TabularCategoryId(const TCategoryNode *node, int &categoryId) const
{
    TDataAbstractData *tables = Tables();
    return tables && ReadCategoryId(tables->HorizontalCategoryTable(), node->Data.TabularBookmark(), categoryId);
}

QAction *TVehicleCategoriesFrame::FindActionByName(const QString &name) const
{
    // The frame's own actions are searched first, so a shortcut wins over an action of the same
    // name in the main window. Case is ignored in both searches.
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    if (TMainForm *form = MainForm()) {
        for (QAction *action : form->findChildren<QAction *>()) {
            if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return action;
        }
    }
    return nullptr;
}

QString TVehicleCategoriesFrame::GetNodeFavoriteValue(TCategoryNode *node)
{
    if (!node)
        return {};
    // Turns a node into the text kept for a favourite. Roots have a code alone; other nodes have
    // the code, a semicolon and an id, so a document category with id 12 ends in \";12\". An empty
    // result means that the node cannot be a favourite. Row ids are used for the table categories,
    // because a bookmark has meaning only for the open table.
    int id = -1;
    switch (node->Data.Kind()) {
    case TNodeKind::CommonInstall:
        return CommonInstallCategoryId(node, id) ? CodeValue(Code::CommonInstall, QString::number(id))
                                                 : QString();
    case TNodeKind::Tabular:
        return TabularCategoryId(node, id) ? CodeValue(Code::TabularCategory, QString::number(id))
                                           : QString();
    case TNodeKind::Action: {
        QAction *action = node->Data.Action();
        if (!action)
            return {};
        // These two actions have codes of their own, without a name behind them. Any other action
        // is stored by its object name, with a code that tells which tree it came from.
        if (action->objectName() == QLatin1String("SelectVehicleAction"))
            return QString::fromUtf16(Code::SelectVehicle);
        if (action->objectName() == QLatin1String("BrowseVehiclesAction"))
            return QString::fromUtf16(Code::BrowseVehicles);
        const char16_t *code = node->treeWidget() == CategoryTree() ? Code::CategoryAction : Code::CommonInstallAction;
        return CodeValue(code, action->objectName());
    }
    case TNodeKind::AttributeCategory:
        // Compares the data and not the node pointers, so any node carrying the root category
        // counts as Details.
        if (m_detailsNode && node->Data == m_detailsNode->Data)
            return QString::fromUtf16(Code::Details);
        return CodeValue(Code::AttributeCategory, QString::number(node->Data.AttributeCategory()->CategoryId));
    case TNodeKind::DocumentCategory:
        if (m_technicalDiagramsNode && node->Data == m_technicalDiagramsNode->Data)
            return QString::fromUtf16(Code::Diagrams);
        return CodeValue(Code::DocumentCategory, QString::number(node->Data.DocumentCategory()->GetCategoryId()));
    case TNodeKind::ProductCategory:
        if (m_productsNode && node->Data == m_productsNode->Data)
            return QString::fromUtf16(Code::Products);
        return CodeValue(Code::ProductCategory, QString::number(node->Data.ProductCategory()->CategoryId));
    case TNodeKind::None:
        if (IsRoot(node, m_myInstallsNode))
            return QString::fromUtf16(Code::MyInstalls);
        if (IsRoot(node, m_installerForumsNode))
            return QString::fromUtf16(Code::InstallerForums);
        return {};
    default:
        return {};
    }
}

TCategoryNode *TVehicleCategoriesFrame::FindFavoriteNode(const TkxCategoryFavorite *favorite)
{
    if (!favorite)
        return nullptr;
    // The counterpart of GetNodeFavoriteValue: splits the stored text and looks for a matching
    // node in the present trees. Codes are compared without regard to case. Null means that the
    // node is not there at the moment, for instance because the filter hides it.
    const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
    const QString &code = value.Code;
    const auto inTree = [](QTreeWidget *tree, const auto &matches) -> TCategoryNode * {
        for (QTreeWidgetItem *item : static_cast<TCategoryTree *>(tree)->AllItems()) {
            TCategoryNode *node = TCategoryNode::Of(item);
            if (node && matches(node))
                return node;
        }
        return nullptr;
    };
    if (SameCode(code, Code::SelectVehicle) || SameCode(code, Code::BrowseVehicles)) {
        // Relies on the order in which AddVehicleSelectionNodes adds its nodes. They are looked up
        // in the common installs tree, as ShowCommonInstalls removes them from the other one.
        const int index = SameCode(code, Code::SelectVehicle) ? 0 : 1;
        return TCategoryNode::Of(m_commonInstallsTree->topLevelItem(index));
    }
    if (SameCode(code, Code::Details))
        return m_detailsNode;
    if (SameCode(code, Code::Diagrams))
        return m_technicalDiagramsNode;
    if (SameCode(code, Code::Products))
        return m_productsNode;
    if (SameCode(code, Code::MyInstalls))
        return m_myInstallsNode;
    if (SameCode(code, Code::InstallerForums) || SameCode(code, Code::Community))
        return m_installerForumsNode;
    // A category of the three models: the first node of its kind and id.
    const struct {
        const char16_t *Code;
        TNodeKind Kind;
    } categoryCodes[] = {{Code::AttributeCategory, TNodeKind::AttributeCategory},
                         {Code::DocumentCategory, TNodeKind::DocumentCategory},
                         {Code::ProductCategory, TNodeKind::ProductCategory}};
    for (const auto &row : categoryCodes) {
        if (!SameCode(code, row.Code))
            continue;
        int id = 0;
        // An id that cannot be read gives null instead of a search for id 0.
        return ReadFavoriteId(value.Id, id) ? FindNodeByKey({row.Kind, QString::number(id)}) : nullptr;
    }
    if (SameCode(code, Code::CommonInstall)) {
        return inTree(m_commonInstallsTree, [this, &value](const TCategoryNode *node) {
            int rowId = 0;
            // Each candidate's id is read from its table row through the bookmark, and the two ids
            // are compared as text: a stored \"7\" matches row 7, a stored \"07\" does not.
            return node->Data.Kind() == TNodeKind::CommonInstall && CommonInstallCategoryId(node, rowId)
                   && QString::number(rowId) == value.Id;
        });
    }
    if (SameCode(code, Code::TabularCategory)) {
        return inTree(CategoryTree(), [this, &value](const TCategoryNode *node) {
            int rowId = 0;
            return node->Data.Kind() == TNodeKind::Tabular && TabularCategoryId(node, rowId)
                   && QString::number(rowId) == value.Id;
        });
    }
    if (SameCode(code, Code::CategoryAction) || SameCode(code, Code::CommonInstallAction)) {
        QTreeWidget *tree = SameCode(code, Code::CategoryAction) ? static_cast<QTreeWidget *>(CategoryTree())
                                                                  : m_commonInstallsTree;
        return inTree(tree, [&value](const TCategoryNode *node) {
            const QAction *action = node->Data.Action();
            return action && action->objectName().compare(value.Id, Qt::CaseInsensitive) == 0;
        });
    }
    return nullptr;
}

int TVehicleCategoriesFrame::GetFavoriteImageIndex(const TkxCategoryFavorite *favorite) const
{
    const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
    // A favourite of an action takes the picture number set on the action, or -1 if no action has
    // that name. All other codes have fixed pictures.
    if (IsActionFavoriteCode(value.Code)) {
        const QAction *action = FindActionByName(value.Id);
        return action ? action->property("ImageIndex").toInt() : -1;
    }
    return VehicleFavoriteImages(value.Code).Image;
}

int TVehicleCategoriesFrame::GetFavoriteSelectedIndex(const TkxCategoryFavorite *favorite) const
{
    const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
    if (IsActionFavoriteCode(value.Code))
        return GetFavoriteImageIndex(favorite);
    return VehicleFavoriteImages(value.Code).Selected;
}

void TVehicleCategoriesFrame::OpenFavorite(QTreeWidgetItem *favoriteNode)
{
    // The category tree is cleared before the base class opens the favourite and the common
    // installs afterwards, so that neither keeps an older selection beside the favourite.
    CategoryTree()->ClearSelection();
    TCategoriesBaseFrame::OpenFavorite(favoriteNode);
    m_commonInstallsTree->ClearSelection();
}

TCategoryNode *TVehicleCategoriesFrame::GetSelectedFavoriteNode()
{
    TFavoriteNode *selected = TFavoriteNode::Of(FavoritesTree()->SelectedItem());
    return selected ? FindFavoriteNode(selected->Favorite) : nullptr;
}

TCategoryNode *TVehicleCategoriesFrame::DraggedCategoryNode(const QMimeData *data)
{
    // The base class looks at its own drag sources first. Only if it finds nothing is the common
    // installs tree asked, where the selected node is the one being dragged.
    if (TCategoryNode *node = TCategoriesBaseFrame::DraggedCategoryNode(data))
        return node;
    return m_commonInstallsTree->IsDragSource(data) ? m_commonInstallsTree->SelectedNode() : nullptr;
}

// --- messages ------------------------------------------------------------

void TVehicleCategoriesFrame::HandleMessage(int code, const std::any &object)
{
    // The payload is read only as the type that belongs to the code. If MessageObject yields null,
    // the message is dropped.
    if (IsInstallChangeCode(code)) {
        if (const auto *change = MessageObject<const TInstallChange>(code, object))
            HandleInstallChange(code, *change);
    } else if (code == ForumTopicAddedCode) {
        if (const auto *change = MessageObject<const TForumTopicChange>(code, object))
            AddNewTopic(*change);
    }
}

void TVehicleCategoriesFrame::HandleInstallChange(int code, const TInstallChange &change)
{
    if (!m_myInstallsNode)
        return;
    // The message concerns some vehicle's folder. It is ignored unless that folder is the current
    // vehicle's, compared in the same cleaned form that AddProjectFolders uses and without regard
    // to case.
    const TInstallPathParts parts = SplitInstallPath(change.Path);
    TBrowserState *data = BrowserState();
    if (!data || parts.FolderName.compare(SafeFolderName(data->GetVehicleTitle()), Qt::CaseInsensitive) != 0)
        return;
    const auto entryOfPath = [this](const QString &path) {
        for (qsizetype i = 0; i < m_projectFolders.size(); ++i) {
            if (m_projectFolders.at(i).Path.compare(path, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    switch (code) {
    case InstallProjectCreatedCode: {
        TCategoryNode *node = AddNode(CategoryTree(), m_myInstallsNode, parts.Name, {}, 37, 38);
        m_projectFolders.append({change.Path, node});
        TMainForm *form = MainForm();
        TBasePage *active = form ? form->GetActivePage() : nullptr;
        const QMetaObject *infoPage = FindPageClass(QStringLiteral("TInfoPage"));
        // The new project is selected only if the user is looking at My Installs on the
        // information page; otherwise the tree's selection is left alone.
        if (m_myInstallsNode->isSelected() && active && infoPage && active->metaObject()->inherits(infoPage))
            CategoryTree()->SelectItem(node);
        break;
    }
    case InstallProjectDeletedCode:
        for (int i = 0; i < m_myInstallsNode->childCount(); ++i) {
            QTreeWidgetItem *child = m_myInstallsNode->child(i);
            if (child->text(0).compare(parts.Name, Qt::CaseInsensitive) != 0)
                continue;
            // The entry goes before the node, so the list at no time points to a deleted node. The
            // loop ends after the first match, since deleting the child shifts the positions of
            // the rest.
            m_projectFolders.removeIf([child](const TProjectFolder &entry) { return entry.Node == child; });
            delete child;
            OpenNode(CategoryTree()->SelectedNode());
            break;
        }
        break;
    case InstallProjectRenamedCode: {
        // The entry is found by its old path. Text and path then change together, so that a second
        // rename of the same project finds it again.
        const qsizetype index = entryOfPath(change.Path);
        if (index >= 0) {
            TProjectFolder &entry = m_projectFolders[index];
            entry.Node->setText(0, change.Name);
            entry.Path = RenamedProjectPath(entry.Path, change.Name);
        }
        break;
    }
    default:
        break;
    }
    // Done after every handled change, because a new node is appended at the end and a renamed one
    // keeps its old place.
    SortMyInstalls();
}

void TVehicleCategoriesFrame::SortMyInstalls()
{
    if (m_myInstallsNode)
        m_myInstallsNode->sortChildren(0, Qt::AscendingOrder);
}

void TVehicleCategoriesFrame::AddNewTopic(const TForumTopicChange &change)
{
    if (!m_installerForumsNode || !change.Topic)
        return;
    TBrowserState *data = BrowserState();
    kxVehicle2 *vehicle = data->GetCurrentVehicle();
    const QString make = vehicle->GetMake()->Make;
    const QString model = vehicle->GetModel()->Model;
    // Both word orders are tried, the year behind make and model and the year in front, as in
    // \"Make Model 2004\" and \"2004 Make Model\". The topic is dropped if neither fits.
    const QString first = QStringLiteral("%1 %2 %3").arg(make, model).arg(vehicle->Year);
    const QString second = QStringLiteral("%1 %2 %3").arg(vehicle->Year).arg(make, model);
    if (!TBrowserState::TopicMatchesText(change.Topic, change.Thread, first)
        && !TBrowserState::TopicMatchesText(change.Topic, change.Thread, second))
        return;
    TkxTopicSearchResults *topics = data->GetTopicSearchResults();
    TkxTopic *topic = nullptr;
    for (int i = 0; i < topics->GetCount() && !topic; ++i) {
        if (topics->GetItem(i) == change.Topic)
            topic = change.Topic;
    }
    // A topic that is already among the search results is used as it is. Otherwise the results get
    // a copy, together with the thread if there is one, so the tree node refers to an object held
    // by the results and not to the one that came with the message.
    if (!topic) {
        topic = topics->Add();
        topic->Assign(change.Topic);
        if (change.Thread)
            topic->Threads().Add()->Assign(change.Thread);
    }
    AddTopicNode(topic);
}

} // namespace korv
