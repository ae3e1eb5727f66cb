/*
 * Shows a navigation pane with a category tree and, above it, a strip of favourite folders, the
 * two linked by drag and drop. The trees turn clicks and key releases into OpenRequested; the
 * frame answers by opening the node and clearing the other tree's selection, so one highlight
 * stands for the page shown. Drags reach the frame through its event filter, which adds or removes
 * a favourite, redraws the strip and saves. The press state kept by the source tree lets a drop
 * put the old highlight back. CompleteCreation has to run before favourites can be loaded or
 * saved, because it fetches the key they are stored under.
 */
#include "fCategoriesBase.h"

#include "Exception.h"
#include "kxApplicationContext.h"
#include "kxCategoryFavorites.h"
#include "qelMiscFuncs.h"
#include "uImageEx.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace korv {

const QString TCategoriesBaseFrame::NodeMimeType = QStringLiteral("application/x-korv-category-node");

namespace {

// A negative image gives a null icon, which HitsLabelOrIcon counts as no width. A negative
// selected image falls back to the normal one: 5 and -1 show picture 5 in both states.
QIcon NodeIcon(int image, int selectedImage)
{
    if (image < 0)
        return {};
    QIcon icon;
    icon.addPixmap(Images16().Pixmap(image), QIcon::Normal);
    icon.addPixmap(Images16().Pixmap(selectedImage >= 0 ? selectedImage : image), QIcon::Selected);
    return icon;
}

void SetupTree(QTreeWidget *tree)
{
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setRootIsDecorated(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setDragEnabled(false);
    tree->setAcceptDrops(true);
    // The view's own drag and drop stays off: mouseMoveEvent starts the drags, and the frame's
    // event filter on the viewport answers the drops.
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->setIconSize(QSize(16, 16));
    tree->setStyleSheet(QStringLiteral("QTreeView::branch { border-image: none; }"));
    tree->header()->setStretchLastSection(true);
}

// The first node of the tree, in tree order, that the test accepts.
template <class Test>
TCategoryNode *FirstNode(const QTreeWidget *tree, Test test)
{
    // The iterator wants a non-const tree, but nothing is changed here. Parents come before their
    // children, so when several nodes match, the uppermost wins.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        TCategoryNode *node = TCategoryNode::Of(*it);
        if (node && test(node))
            return node;
    }
    return nullptr;
}

} // namespace

// ---- nodes ---------------------------------------------------------------------

TCategoryNode::TCategoryNode(const QString &text, TNodeData data, int image, int selectedImage)
    : Data(std::move(data)), m_serial(NextNodeSerial())
{
    setText(0, text);
    // The pane may be narrower than a long name: the whole name as a tip.
    setToolTip(0, text);
    SetImages(image, selectedImage);
}

void TCategoryNode::SetImages(int image, int selectedImage)
{
    // The indexes are kept beside the icon because a change of look draws the icon again from
    // them.
    m_image = image;
    m_selectedImage = selectedImage;
    setIcon(0, NodeIcon(image, selectedImage));
}

TFavoriteNode::TFavoriteNode(TkxCategoryFavorite *favorite) : Favorite(favorite)
{
    // The caption is copied once, so it must be set on the favourite before its node is made. The
    // icon is added by AddFavoriteTreeNode, as only the frame knows the image indexes.
    setText(0, favorite->Caption);
}

// ---- trees ---------------------------------------------------------------------

TCategoryTree::TCategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    SetupTree(this);
    // A long node text scrolls sideways instead of being cut short.
    header()->setStretchLastSection(false);
    // Each of these signals can change which shown node is the widest; dataChanged covers a new
    // text or icon.
    connect(this, &QTreeWidget::itemExpanded, this, &TCategoryTree::ScheduleFitColumn);
    connect(this, &QTreeWidget::itemCollapsed, this, &TCategoryTree::ScheduleFitColumn);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TCategoryTree::ScheduleFitColumn);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &TCategoryTree::ScheduleFitColumn);
    connect(model(), &QAbstractItemModel::dataChanged, this, &TCategoryTree::ScheduleFitColumn);
    connect(model(), &QAbstractItemModel::modelReset, this, &TCategoryTree::ScheduleFitColumn);
}

// The tree's own model goes after this part of the tree, and tells of its
// end to whoever still listens.
TCategoryTree::~TCategoryTree()
{
    disconnect(model(), nullptr, this, nullptr);
}

void TCategoryTree::FitColumn()
{
    // Cleared before the resize, so that a change the resize itself brings about can ask for
    // another fit.
    m_fitPending = false;
    // With a viewport of 300 pixels, a widest node of 420 makes the column 420 and the tree
    // scrolls; a widest node of 180 leaves it at 300.
    header()->resizeSection(0, qMax(viewport()->width(), sizeHintForColumn(0)));
}

void TCategoryTree::ScheduleFitColumn()
{
    // A burst of changes costs one fit: when 200 nodes are added in a row, the first queues the
    // call and the other 199 return here. The queued call runs once control is back in the event
    // loop, with the tree in its final state.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, &TCategoryTree::FitColumn, Qt::QueuedConnection);
}

bool TCategoryTree::viewportEvent(QEvent *event)
{
    // The viewport's width is the least width of the column, so a resize needs a new fit.
    if (event->type() == QEvent::Resize)
        ScheduleFitColumn();
    return QTreeWidget::viewportEvent(event);
}

QTreeWidgetItem *TCategoryTree::SelectedItem() const
{
    // Qt keeps the current item apart from the selection, and an item can be current without being
    // selected. It counts here only when it is both.
    QTreeWidgetItem *current = currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TCategoryTree::ClearSelection()
{
    clearSelection();
    // clearSelection leaves the current item in place, and the arrow keys would carry on from it,
    // so it is dropped separately.
    selectionModel()->clearCurrentIndex();
}

void TCategoryTree::SelectItem(QTreeWidgetItem *item)
{
    if (!item) {
        ClearSelection();
        return;
    }
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    // Scrolling also expands collapsed parents, so the item can be seen wherever it lies.
    scrollToItem(item);
}

void TCategoryTree::RestoreHighlightBeforePress()
{
    // Taking the flag makes this work once per press and do nothing when no press is recorded, as
    // when a favourite is added by a command.
    if (!std::exchange(m_pressRecorded, false))
        return;
    // Tells mouseMoveEvent, which goes on when the drag ends, not to open the dragged node. With A
    // shown and B dragged, the press highlights B, the drop highlights A again, and B stays
    // unopened.
    m_pressSelected = false;
    // The index turns invalid when its row is deleted, as when the removed favourite was itself
    // the highlighted one; then nothing is highlighted.
    SelectItem(m_highlightBeforePress.isValid() ? itemFromIndex(m_highlightBeforePress) : nullptr);
}

bool TCategoryTree::HitsLabelOrIcon(const QPoint &point) const
{
    QTreeWidgetItem *item = itemAt(point);
    if (!item)
        return false;
    const QRect rect = visualItemRect(item);
    // The 4 is the gap after the icon, and the 8 below is slack after the text. A row starting at
    // 20 with an icon and a text of 60 pixels ends at 20 + 20 + 60 + 8 = 108, so x from 20 to 107
    // hits; without an icon the end is 88.
    const int iconWidth = item->icon(0).isNull() ? 0 : iconSize().width() + 4;
    const int labelEnd = rect.left() + iconWidth + fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return point.x() >= rect.left() && point.x() < labelEnd;
}

QList<QTreeWidgetItem *> TCategoryTree::AllItems() const
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(const_cast<TCategoryTree *>(this)); *it; ++it)
        items.append(*it);
    return items;
}

QMimeData *TCategoryTree::CreateDragData() const
{
    // The data names the tree, not the node. The receiver asks the tree for its selected node, so
    // the selection must not change until the drop has been handled.
    auto *data = new QMimeData;
    data->setData(TCategoriesBaseFrame::NodeMimeType,
                  QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

bool TCategoryTree::IsDragSource(const QMimeData *data) const
{
    // The identity is compared as text and never turned back into a pointer, so data from
    // elsewhere merely fails to match.
    return data && data->hasFormat(TCategoriesBaseFrame::NodeMimeType)
           && data->data(TCategoriesBaseFrame::NodeMimeType) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

// A new look may bring icons of its own: the node pictures are drawn again.
void TCategoryTree::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Setting the same indexes again fetches the pictures anew. Favourite nodes are passed over,
    // since their indexes come from the frame, which renews them in UpdateAppearance.
    for (QTreeWidgetItem *item : AllItems()) {
        if (TCategoryNode *node = TCategoryNode::Of(item))
            node->SetImages(node->ImageIndex(), node->SelectedIndex());
    }
}

void TCategoryTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_dragged = false;
    m_pressPoint = point;
    // Only a click on a label or an icon opens its node, so a press beside
    // one (or below the last) moves or clears no highlight either: the page
    // shows the highlighted node. The expand buttons left of a row still work.
    // Every button highlights as the left one does, so every button's
    // release opens what it highlighted.
    const QTreeWidgetItem *row = itemAt(QPoint(0, point.y()));
    // An item's rectangle begins right of its indentation. For a row starting at 40, a press at x
    // 12 is in the expand area and goes on to the base class; one at 200, past a label ending at
    // 120, is ignored.
    const bool onExpandButton = row && point.x() < visualItemRect(row).left();
    if (!onExpandButton && !HitsLabelOrIcon(point)) {
        m_pressOnLabel = false;
        m_pressSelected = false;
        m_pressIgnored = true;
        event->accept();
        return;
    }
    m_pressIgnored = false;
    // Read before the base class handles the press, because that is what moves the highlight.
    QTreeWidgetItem *before = SelectedItem();
    // A persistent index follows its row when others are inserted and turns invalid when the row
    // goes, where a plain item pointer would dangle.
    m_highlightBeforePress = before ? QPersistentModelIndex(indexFromItem(before)) : QPersistentModelIndex();
    m_pressRecorded = true;
    QTreeWidget::mousePressEvent(event);
    // Asked after the base class has run, so this sees the new highlight.
    m_pressOnLabel = HitsLabelOrIcon(point) && SelectedItem();
    // Stays false when the pressed node was highlighted already: its page is open, so a drag that
    // ends without a drop need not open it again.
    m_pressSelected = m_pressOnLabel && SelectedItem() != before;
}

void TCategoryTree::mouseMoveEvent(QMouseEvent *event)
{
    // Withheld from the base class, which could otherwise move the selection while the button is
    // held.
    if (m_pressIgnored && event->buttons() != Qt::NoButton)
        return;
    // Only the left button alone drags. The distance is the sum of both axes: with a start
    // distance of 10, moving 6 across and 4 down is enough.
    if (m_pressOnLabel && event->buttons() == Qt::LeftButton
        && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressOnLabel = false;
        m_dragged = true;
        auto *drag = new QDrag(this);
        drag->setMimeData(CreateDragData());
        if (QTreeWidgetItem *item = SelectedItem())
            drag->setPixmap(item->icon(0).pixmap(16, 16));
        // Runs its own event loop and returns after the drop, so the frame has already added or
        // removed the favourite by then. The press record must last until here, because the drop
        // restores the highlight from it.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        m_pressRecorded = false;
        // The drag took the release: a node the press highlighted opens all
        // the same, unless a drop put the highlight back.
        if (std::exchange(m_pressSelected, false) && SelectedItem())
            emit OpenRequested();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TCategoryTree::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a press beside a label ends that press, and nothing else.
    if (std::exchange(m_pressIgnored, false)) {
        event->accept();
        return;
    }
    m_pressRecorded = false;
    QTreeWidget::mouseReleaseEvent(event);
    // A press on a label that moved the highlight opens it wherever the
    // button comes up: highlight and page never part.
    const bool open = !m_dragged && (m_pressOnLabel || HitsLabelOrIcon(event->position().toPoint())) && SelectedItem();
    // The state is reset before the signal goes out, so a handler that leads back into this tree
    // finds no press pending.
    m_pressOnLabel = false;
    m_pressSelected = false;
    m_dragged = false;
    if (open)
        emit OpenRequested();
}

void TCategoryTree::keyReleaseEvent(QKeyEvent *event)
{
    QTreeWidget::keyReleaseEvent(event);
    // The highlight moved on the key press; opening waits for the release. Auto-repeat releases
    // are skipped, so holding Down across ten nodes opens just the last. The signal goes out even
    // with nothing selected, and the frame's handlers return on null.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!event->isAutoRepeat())
            emit OpenRequested();
        break;
    default:
        break;
    }
}

// ---- frame ---------------------------------------------------------------------

TCategoriesBaseFrame::TCategoriesBaseFrame(QWidget *owner)
    : TNavigatorBaseFrame(owner), m_favoriteList(std::make_unique<TkxCategoryFavoriteList>())
{
    resize(310, 412);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_favoritesHeaderPanel = NewSectionHeader(QStringLiteral("Favorite Folders"), QStringLiteral("FavoritesHeaderPanel"), this);

    m_favoritesPanel = new QFrame(this);
    m_favoritesPanel->setObjectName(QStringLiteral("FavoritesPanel"));
    m_favoritesPanel->setFixedHeight(24);
    m_favoritesPanel->setAutoFillBackground(true);
    m_favoritesPanel->setBackgroundRole(QPalette::Base);
    m_paddingPanel = new QFrame(m_favoritesPanel);
    m_paddingPanel->setObjectName(QStringLiteral("PaddingPanel"));
    m_paddingPanel->setAutoFillBackground(true);
    // No layout manages this tree: SizeFavoritesTree places it. It needs no scroll bars because
    // the panel is made tall enough for every favourite.
    m_favoritesTree = new TCategoryTree(m_favoritesPanel);
    m_favoritesTree->setObjectName(QStringLiteral("FavoritesTree"));
    m_favoritesTree->setRootIsDecorated(false);
    m_favoritesTree->setUniformRowHeights(true);
    m_favoritesTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_favoritesTree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden until the number of favourites is known; UpdateFavoritesPanel then chooses between
    // this panel and the empty one.
    m_favoritesPanel->hide();

    m_noFavoritesPanel = new QFrame(this);
    m_noFavoritesPanel->setObjectName(QStringLiteral("NoFavoritesPanel"));
    m_noFavoritesPanel->setFixedHeight(24);
    m_noFavoritesPanel->setAutoFillBackground(true);
    m_noFavLabel = new QLabel(QStringLiteral("Drag Your Favorite Folders Here"), m_noFavoritesPanel);
    m_noFavLabel->setObjectName(QStringLiteral("NoFavLabel"));
    m_noFavLabel->move(22, 5);
    m_noFavLabel->adjustSize();
    m_favoritesImage = new TImageEx(m_noFavoritesPanel);
    m_favoritesImage->setObjectName(QStringLiteral("FavoritesImage"));
    m_favoritesImage->SetImages(&Images16());
    m_favoritesImage->SetImageIndex(59);
    m_favoritesImage->hide();

    m_headerPanel = NewSectionHeader(QStringLiteral("All Folders"), QStringLiteral("HeaderPanel"), this);

    m_helpPanel = new FlowPanel(this);
    m_helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    m_helpPanel->SetText(QStringLiteral("Click the categories below to view the various areas available"));
    m_helpPanel->SetIcon(Images16().Icon(59), 16);
    m_helpPanel->SetBorders(Qt::BottomEdge);
    // 29 pixels for one line; a narrow navigation bar wraps the text and
    // the panel grows with it (FitHelpPanel).
    m_helpPanel->setFixedHeight(29);

    m_categoryTree = new TCategoryTree(this);
    m_categoryTree->setObjectName(QStringLiteral("CategoryTree"));

    m_layout->addWidget(m_favoritesHeaderPanel);
    m_layout->addWidget(m_favoritesPanel);
    m_layout->addWidget(m_noFavoritesPanel);
    m_layout->addWidget(m_headerPanel);
    m_layout->addWidget(m_helpPanel);
    // The stretch gives the tree the height left over by the fixed-height parts above.
    m_layout->addWidget(m_categoryTree, 1);

    // The tree and the label cover parts of their panels, so each of them has to accept drops
    // itself.
    for (QWidget *target : {static_cast<QWidget *>(m_favoritesPanel), static_cast<QWidget *>(m_favoritesTree),
                            static_cast<QWidget *>(m_noFavoritesPanel), static_cast<QWidget *>(m_noFavLabel)})
        AcceptFavoriteDrops(target);
    AcceptFavoriteRemoval(m_categoryTree);
    m_favoritesPanel->installEventFilter(this);

    connect(m_categoryTree, &TCategoryTree::OpenRequested, this, [this] { OpenSelectedNode(nullptr); });
    connect(m_favoritesTree, &TCategoryTree::OpenRequested, this, [this] { OpenFavorite(nullptr); });
    // From a constructor this runs the class's own version; a descendant's override is not reached
    // yet.
    UpdateAppearance();
}

TCategoriesBaseFrame::~TCategoriesBaseFrame()
{
    // Every change was saved as it happened; this catches nothing new but
    // keeps the key matching the list.
    try {
        // An exception leaving a destructor would end the program. If CompleteCreation never ran,
        // the key is still empty and nothing is written, so a list that was never loaded cannot
        // replace the stored one.
        SaveFavorites();
    } catch (const std::exception &) {
    }
}

GizmoHeader *TCategoriesBaseFrame::NewSectionHeader(const QString &caption, const QString &objectName,
                                                   QWidget *parent)
{
    auto *header = new GizmoHeader(caption, parent);
    header->setObjectName(objectName);
    header->SetGradient(GizmoHeader::Gradient::Vertical);
    header->SetBottomBorder(true);
    header->setFixedHeight(19);
    return header;
}

void TCategoriesBaseFrame::CompleteCreation()
{
    if (m_creationCompleted)
        return;
    // Set before the steps below, so a call that comes back here from Loaded or LoadFavorites does
    // not start them again.
    m_creationCompleted = true;
    // Asked for here and not in the constructor, where the virtual call would reach the base
    // version and return an empty key.
    m_favoritesKey = GetFavoritesKey();
    if (!m_favoritesKey.isEmpty()) {
        m_favoriteList->SetRootKey(HKEY_CURRENT_USER);
        m_favoriteList->SetKeyPath(QString::fromUtf16(ProgramKey) + QStringLiteral("FavoriteCategories\\")
                                   + m_favoritesKey + u'\\');
    }
    Loaded();
    LoadFavorites();
}

void TCategoriesBaseFrame::AcceptFavoriteDrops(QWidget *target)
{
    target->setAcceptDrops(true);
    QObject *filtered = target;
    // An item view receives its drag events on the viewport. That is the object eventFilter is
    // handed, so it is the one filtered and remembered.
    if (auto *view = qobject_cast<QAbstractItemView *>(target))
        filtered = view->viewport();
    filtered->installEventFilter(this);
    m_favoriteDropTargets.append(filtered);
}

void TCategoriesBaseFrame::AcceptFavoriteRemoval(TCategoryTree *tree)
{
    // The drag-drop mode chosen in SetupTree leaves drops off, so they are turned on here.
    tree->setAcceptDrops(true);
    tree->viewport()->installEventFilter(this);
    m_removalDropTargets.append(tree->viewport());
}

TCategoryNode *TCategoriesBaseFrame::DraggedCategoryNode(const QMimeData *data)
{
    // The press that began the drag highlighted the node, so the selected node is the dragged one.
    return m_categoryTree->IsDragSource(data) ? m_categoryTree->SelectedNode() : nullptr;
}

bool TCategoriesBaseFrame::CanDropFavorite(const QMimeData *data)
{
    TCategoryNode *node = DraggedCategoryNode(data);
    // CanAddFavorite only looks for an equal value, so a node with an empty value could pass it;
    // the last test keeps such nodes out.
    return node && CanAddFavorite(node) && !GetNodeFavoriteValue(node).isEmpty();
}

bool TCategoriesBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_favoritesPanel && type == QEvent::Resize) {
        SizeFavoritesTree();
        // Returning false lets the panel handle its resize as well.
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return TNavigatorBaseFrame::eventFilter(watched, event);
    const bool addsFavorite = m_favoriteDropTargets.contains(watched);
    const bool removesFavorite = m_removalDropTargets.contains(watched);
    if (!addsFavorite && !removesFavorite)
        return TNavigatorBaseFrame::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so one cast serves all three types.
    auto *drop = static_cast<QDropEvent *>(event);
    const bool accepted = addsFavorite ? CanDropFavorite(drop->mimeData())
                                       : m_favoritesTree->IsDragSource(drop->mimeData())
                                             && TFavoriteNode::Of(m_favoritesTree->SelectedItem());
    if (!accepted) {
        drop->ignore();
        // A refused event is swallowed too, so that the target's own handling cannot change the
        // answer.
        return true;
    }
    drop->acceptProposedAction();
    // Enter and move only answer whether a drop would be taken; the list changes on the drop
    // itself, after the same test has passed once more.
    if (type == QEvent::Drop) {
        // Exceptions must not travel through Qt's event delivery, so a failed save ends in a
        // message here.
        try {
            if (addsFavorite)
                AddFavoriteFromNode(DraggedCategoryNode(drop->mimeData()));
            else
                RemoveSelectedFavorite();
        } catch (const std::exception &error) {
            ShowMessageBox(MessageKind::Error, QString::fromUtf8(error.what()), window());
        }
    }
    return true;
}

void TCategoriesBaseFrame::resizeEvent(QResizeEvent *event)
{
    TNavigatorBaseFrame::resizeEvent(event);
    FitHelpPanel();
}

void TCategoriesBaseFrame::FitHelpPanel()
{
    // Margins of 8, the 16-pixel image and the spacing of 8 beside the text.
    const int textWidth = std::max(40, width() - 8 - 16 - 8 - 8 - 2);
    const QRect text = QFontMetrics(m_helpPanel->font())
                           .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_helpPanel->Text());
    // At a width of 310 the text gets 310 - 42 = 268 pixels. One line of 15 gives 15 + 14 = 29,
    // the least height; two lines of 15 give 44.
    m_helpPanel->setFixedHeight(std::max(29, text.height() + 14));
}

void TCategoriesBaseFrame::GroupActivated()
{
    // Returns at once when the descendant's constructor has already called it.
    CompleteCreation();
    if (m_firstActivation) {
        m_favoritesTree->ClearSelection();
        m_firstActivation = false;
    }
}

void TCategoriesBaseFrame::UpdateAppearance()
{
    const QPalette palette = QApplication::palette(this);
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    for (QWidget *panel : {static_cast<QWidget *>(m_paddingPanel), static_cast<QWidget *>(m_noFavoritesPanel)}) {
        // Changes one colour in a copy of the panel's own palette, so its other colours stay. The
        // panels paint their Window colour, which is set to the trees' Base colour to blend in.
        QPalette own = panel->palette();
        own.setColor(QPalette::Window, background);
        panel->setPalette(own);
    }
    QPalette label = m_noFavLabel->palette();
    label.setColor(QPalette::WindowText, text);
    m_noFavLabel->setPalette(label);
    // A node's picture is taken from the icon theme of the look it was made
    // under (the favourites are read before the stored skin is applied):
    // each is taken again from the look's own.
    const QList<TCategoryTree *> trees = findChildren<TCategoryTree *>();
    for (TCategoryTree *tree : trees)
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (TCategoryNode *node = TCategoryNode::Of(*it))
                node->SetImages(node->ImageIndex(), node->SelectedIndex());
            else if (TFavoriteNode *favorite = TFavoriteNode::Of(*it))
                favorite->setIcon(0, NodeIcon(GetFavoriteImageIndex(favorite->Favorite),
                                              GetFavoriteSelectedIndex(favorite->Favorite)));
        }
}

void TCategoriesBaseFrame::LoadFavorites()
{
    if (!m_favoritesKey.isEmpty())
        m_favoriteList->Load();
    // The nodes point into the list, so they are all made anew after a load. With an empty key the
    // list is shown as it stands in memory.
    m_favoritesTree->clear();
    for (int i = 0; i < m_favoriteList->GetCount(); ++i)
        AddFavoriteTreeNode(m_favoriteList->GetItem(i));
    UpdateFavoritesPanel();
    m_favoritesTree->ClearSelection();
    // UpdateFavoritesPanel returns early while the favourites are hidden, so the tree is sized
    // here in any case.
    SizeFavoritesTree();
}

void TCategoriesBaseFrame::SaveFavorites()
{
    if (!m_favoritesKey.isEmpty())
        m_favoriteList->Save();
}

int TCategoriesBaseFrame::FavoritesPanelHeightFor(int count) const
{
    const int h = QFontMetrics(m_favoritesTree->font()).height();
    // Three favourites with a text height of 15 need 18 x 3 + 8 = 62 pixels. The 3 matches the row
    // height set in AddFavoriteTreeNode; the 8 leaves 4 above the tree, where the padding strip
    // lies, and 4 below the rows.
    return (h + 3) * count + 8;
}

void TCategoriesBaseFrame::ShowFavorites(bool show)
{
    if (show == m_favoritesShown)
        return;
    MainFormUpdateScope freeze;
    if (show) {
        m_headerPanel->show();
        m_favoritesHeaderPanel->show();
        // Must be set before the next call, which does nothing while the favourites count as
        // hidden.
        m_favoritesShown = true;
        UpdateFavoritesPanel();
    } else {
        m_headerPanel->hide();
        m_favoritesPanel->hide();
        m_noFavoritesPanel->hide();
        m_favoritesHeaderPanel->hide();
        m_favoritesShown = false;
    }
}

void TCategoriesBaseFrame::UpdateFavoritesPanel()
{
    // Keeps a favourite added or removed while the section is hidden from bringing a panel back;
    // ShowFavorites calls this again later.
    if (!m_favoritesShown)
        return;
    const int count = m_favoriteList->GetCount();
    if (count == 0) {
        m_favoritesPanel->hide();
        m_noFavoritesPanel->show();
    } else {
        m_favoritesPanel->setFixedHeight(FavoritesPanelHeightFor(count));
        m_noFavoritesPanel->hide();
        m_favoritesPanel->show();
    }
    SizeFavoritesTree();
}

void TCategoriesBaseFrame::SizeFavoritesTree()
{
    // The tree is larger than its panel, so that the panel clips its edges.
    const QSize panel(m_favoritesPanel->width(), m_favoritesPanel->height());
    m_paddingPanel->setGeometry(0, 0, panel.width(), 4);
    // For a panel of 310 by 62 the tree is 360 by 112, so its right and bottom edges are cut off.
    m_favoritesTree->setGeometry(0, 4, panel.width() + 50, panel.height() + 50);
}

bool TCategoriesBaseFrame::CanAddFavorite(TCategoryNode *node)
{
    const QString value = GetNodeFavoriteValue(node);
    for (int i = 0; i < m_favoriteList->GetCount(); ++i) {
        // Favourites are told apart by value, not by caption, so two nodes with the same value
        // count as one favourite.
        if (m_favoriteList->GetItem(i)->CategoryPath == value)
            return false;
    }
    return true;
}

QTreeWidgetItem *TCategoriesBaseFrame::AddFavoriteTreeNode(TkxCategoryFavorite *favorite)
{
    auto *node = new TFavoriteNode(favorite);
    node->setIcon(0, NodeIcon(GetFavoriteImageIndex(favorite), GetFavoriteSelectedIndex(favorite)));
    node->setSizeHint(0, QSize(-1, QFontMetrics(m_favoritesTree->font()).height() + 3));
    // The tree owns the node from here on; the favourite it points to still belongs to the list.
    m_favoritesTree->addTopLevelItem(node);
    return node;
}

QTreeWidgetItem *TCategoriesBaseFrame::AddFavoriteFromNode(TCategoryNode *node)
{
    if (!node)
        node = m_categoryTree->SelectedNode();
    const QString value = GetNodeFavoriteValue(node);
    if (!node || value.isEmpty())
        return nullptr;
    MainFormUpdateScope freeze;
    // Duplicate values are not tested here; for a drop, CanDropFavorite has already refused them.
    TkxCategoryFavorite *favorite = m_favoriteList->Add();
    // One caption per registry value: a second "Audio" becomes "Audio (2)".
    favorite->SetCaption(m_favoriteList->UniqueCaption(node->text(0), favorite));
    favorite->SetCategoryPath(value);
    // Made after caption and path are set, because the node copies the caption and its images are
    // chosen from the favourite.
    QTreeWidgetItem *favoriteNode = AddFavoriteTreeNode(favorite);
    UpdateFavoritesPanel();
    // The page stays as it is, so does its highlight: the new favourite is
    // not highlighted while another page shows.
    if (auto *source = qobject_cast<TCategoryTree *>(node->treeWidget()))
        source->RestoreHighlightBeforePress();
    // Saved last, when list and tree agree, so an exception from the save leaves the two matching.
    SaveFavorites();
    return favoriteNode;
}

void TCategoriesBaseFrame::RemoveSelectedFavorite()
{
    QTreeWidgetItem *item = m_favoritesTree->SelectedItem();
    TFavoriteNode *node = TFavoriteNode::Of(item);
    if (!node)
        return;
    MainFormUpdateScope freeze;
    // The node's pointer is not used after this; the node itself goes next.
    m_favoriteList->Remove(node->Favorite);
    delete node;
    // Must follow the delete: when the current row goes, the view moves the highlight to a
    // neighbour, and this overrules it during a drag.
    m_favoritesTree->RestoreHighlightBeforePress();
    UpdateFavoritesPanel();
    SaveFavorites();
}

TCategoryNode *TCategoriesBaseFrame::FindNodeByData(const QTreeWidget *tree, const TNodeData &data)
{
    return FirstNode(tree, [&data](const TCategoryNode *node) { return node->Data == data; });
}

TCategoryNode *TCategoriesBaseFrame::FindNodeByData(const TNodeData &data) const
{
    return FindNodeByData(m_categoryTree, data);
}

TCategoryNode *TCategoriesBaseFrame::FindNodeByKey(const TNodeKey &key) const
{
    return FirstNode(m_categoryTree, [&key](const TCategoryNode *node) { return node->Data.Key() == key; });
}

TCategoryNode *TCategoriesBaseFrame::FindNodeBySerial(quint64 serial) const
{
    // A serial can be kept while the tree is rebuilt: it finds nothing once its node is gone,
    // where a kept pointer would dangle.
    return FirstNode(m_categoryTree, [serial](const TCategoryNode *node) { return node->Serial() == serial; });
}

void TCategoriesBaseFrame::SelectNodeByData(const TNodeData &data, bool open)
{
    TCategoryNode *node = FindNodeByData(data);
    // A node that is already current and selected is not opened again, even when open is true.
    if (!node || (node->isSelected() && m_categoryTree->currentItem() == node))
        return;
    m_categoryTree->SelectItem(node);
    if (open)
        OpenNode(node);
}

void TCategoriesBaseFrame::OpenSelectedNode(TCategoryNode *node)
{
    if (!node)
        node = m_categoryTree->SelectedNode();
    if (!node)
        return;
    MainFormUpdateScope freeze;
    BusyCursorScope busy;
    // The node is not used after this call, so opening it may change the tree.
    OpenNode(node);
    m_categoryTree->setFocus();
    m_favoritesTree->ClearSelection();
}

TCategoryNode *TCategoriesBaseFrame::SelectedFavoriteTarget()
{
    TFavoriteNode *node = TFavoriteNode::Of(m_favoritesTree->SelectedItem());
    return node ? FindFavoriteNode(node->Favorite) : nullptr;
}

void TCategoriesBaseFrame::OpenFavorite(QTreeWidgetItem *favoriteNode)
{
    if (!favoriteNode)
        favoriteNode = m_favoritesTree->SelectedItem();
    TFavoriteNode *node = TFavoriteNode::Of(favoriteNode);
    if (!node)
        return;
    MainFormUpdateScope freeze;
    BusyCursorScope busy;
    TCategoryNode *target = FindFavoriteNode(node->Favorite);
    // A favourite whose node is not found opens nothing and leaves both highlights as they are.
    if (!target)
        return;
    // Selected before opening, so that code run by OpenNode finds the target as the tree's
    // selected node. Selecting sends no OpenRequested, so the node opens once. The highlight is
    // cleared at the end, as the favourite carries it.
    m_categoryTree->SelectItem(target);
    OpenNode(target);
    // A frame that does not show cannot take the focus; that is no error.
    m_favoritesTree->setFocus();
    m_categoryTree->ClearSelection();
}

} // namespace korv
