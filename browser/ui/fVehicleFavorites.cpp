/*
 * Lists the favourite vehicles below a single root and offers five actions on them in a panel of
 * pictures and labels. Nodes carry pointers to favourites in the browser state's list, so list and
 * tree have to change together, and changes are then saved. An action works on the favourite of
 * the selected node, and the selection in turn decides which actions are enabled. The flag
 * m_building marks changes made by code, so that they are not taken for the user's edits.
 */
#include "fVehicleFavorites.h"

#include "kxVehicleFavorites.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uImageEx.h"
#include "uVehicleState.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int RootImage = 39;
constexpr int FavoriteImage = 35;

// A transparent label that runs its action on a click and follows the
// action's enabled state.
class TActionLabel : public QLabel {
public:
    TActionLabel(QAction *action, const QString &caption, QWidget *parent) : QLabel(caption, parent), m_action(action)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
        setToolTip(action->toolTip());
        setEnabled(action->isEnabled());
        // The label is the context of the connection, so the connection ends with the label.
        connect(action, &QAction::changed, this, [this] { setEnabled(m_action->isEnabled()); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release must fall inside the label, so a press that is dragged off it does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action->isEnabled())
            m_action->trigger();
    }

private:
    QAction *m_action;
};

} // namespace

TVehicleFavoritesFrame::TVehicleFavoritesFrame(QWidget *owner) : TCategoriesBaseFrame(owner)
{
    setObjectName(QStringLiteral("VehicleFavoritesFrame"));
    const auto makeAction = [this](const char *name, const QString &caption, const QString &hint, int image) {
        // The frame is the parent and deletes the action.
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setIcon(Images16().Icon(image));
        // The number is kept beside the icon because a QIcon cannot give it back.
        action->setProperty("ImageIndex", image);
        return action;
    };
    m_displayAction = makeAction("DisplayAction", QStringLiteral("Display Vehicle"), QStringLiteral("Display Vehicle"), 42);
    m_renameAction =
        makeAction("RenameAction", QStringLiteral("Rename Entry"), QStringLiteral("Rename Vehicle Favorite"), 63);
    m_restoreAction = makeAction("RestoreAction", QStringLiteral("Restore Description"),
                                 QStringLiteral("Restore Favorite Description"), 64);
    m_deleteAction = makeAction("DeleteAction", QStringLiteral("Delete Entry"), QStringLiteral("Delete Favorite"), 8);
    m_clearAction = makeAction("ClearAction", QStringLiteral("Clear Favorites"), QStringLiteral("Clear Favorites"), 65);
    connect(m_displayAction, &QAction::triggered, this, &TVehicleFavoritesFrame::DisplayActionExecute);
    connect(m_renameAction, &QAction::triggered, this, &TVehicleFavoritesFrame::RenameActionExecute);
    connect(m_restoreAction, &QAction::triggered, this, &TVehicleFavoritesFrame::RestoreActionExecute);
    connect(m_deleteAction, &QAction::triggered, this, &TVehicleFavoritesFrame::DeleteActionExecute);
    connect(m_clearAction, &QAction::triggered, this, &TVehicleFavoritesFrame::ClearActionExecute);

    m_actionPanel = new QFrame(this);
    m_actionPanel->setObjectName(QStringLiteral("ActionPanel"));
    m_actionPanel->setFixedHeight(144);
    m_actionPanel->setAutoFillBackground(true);
    m_actionPanel->setBackgroundRole(QPalette::Base);
    GizmoHeader *header =
        NewSectionHeader(QStringLiteral("Manage Favorites"), QStringLiteral("cxOfficeGizmo2"), m_actionPanel);
    // The rows stand 24 pixels apart, from 26 to 122. The last picture is 16 high and ends at 138,
    // inside the panel's fixed height of 144; a further row would need a taller panel.
    const struct {
        QAction *action;
        const char *name;
        int top;
    } rows[] = {{m_displayAction, "Display", 26}, {m_renameAction, "Rename", 50}, {m_restoreAction, "Restore", 74},
                {m_deleteAction, "Delete", 98}, {m_clearAction, "Clear", 122}};
    for (const auto &row : rows) {
        auto *image = new TImageEx(m_actionPanel);
        image->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Image"));
        image->SetImages(&Images16());
        image->SetAction(row.action);
        image->SetTransparent(true);
        image->setGeometry(8, row.top, 16, 16);
        // Seven blanks leave room for the picture under the label.
        auto *label = new TActionLabel(row.action, QStringLiteral("       ") + row.action->text(), m_actionPanel);
        label->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Label"));
        label->move(8, row.top);
        label->adjustSize();
        m_labels.append(label);
    }
    // The layout holds the header alone, pushed to the top by the stretch. Pictures and labels
    // keep the positions set by hand above.
    auto *panelLayout = new QVBoxLayout(m_actionPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(header);
    panelLayout->addStretch(1);
    FrameLayout()->addWidget(m_actionPanel);

    TCategoryTree *tree = CategoryTree();
    // Double-click is left out of the edit triggers because it displays the vehicle.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // This signal also comes when code sets a node's text, which is why m_building exists.
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { CategoryTreeEdited(item); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Brings the enabled state up to date first, so a double-click on the root finds the
        // action disabled.
        UpdateActions();
        if (m_displayAction->isEnabled())
            m_displayAction->trigger();
    });
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &TVehicleFavoritesFrame::UpdateActions);

    // Actions and labels must exist by now: UpdateActions uses the action pointers without a test,
    // and UpdateAppearance colours the labels.
    ListenForFavorites();
    CompleteCreation();
    ShowFavorites(false);
    UpdateAppearance();
    UpdateActions();
}

void TVehicleFavoritesFrame::UpdateAppearance()
{
    TCategoriesBaseFrame::UpdateAppearance();
    const IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    for (QWidget *label : std::as_const(m_labels)) {
        // Changes a copy of the label's palette, so its other colours stay as they are.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, data->GetAccentColor());
        label->setPalette(palette);
    }
}

TkxVehicleFavorite *TVehicleFavoritesFrame::SelectedFavorite() const
{
    TCategoryNode *node = CategoryTree()->SelectedNode();
    // The root has no parent and so counts as no favourite, as does an empty selection.
    return node && node->parent() ? node->Data.VehicleFavorite() : nullptr;
}

void TVehicleFavoritesFrame::UpdateActions()
{
    const bool favorite = SelectedFavorite() != nullptr;
    for (QAction *action : {m_displayAction, m_renameAction, m_restoreAction, m_deleteAction})
        action->setEnabled(favorite);
    TBrowserState *data = BrowserState();
    // Clear depends on the list and not on the selection, so it works with the root selected.
    m_clearAction->setEnabled(data && data->GetVehicleFavorites()->GetCount() > 0);
}

void TVehicleFavoritesFrame::SaveList()
{
    if (TBrowserState *data = BrowserState())
        data->GetVehicleFavorites()->Save();
}

// Runs from the constructor and again at each build; the unique connection keeps one signal from
// adding two nodes.
void TVehicleFavoritesFrame::ListenForFavorites()
{
    // The main window makes its frames before its data module: the frame
    // listens once the state is there, at the latest when it is filled.
    if (TBrowserState *data = BrowserState())
        connect(data, &IVehicleState::FavoriteAdded, this, &TVehicleFavoritesFrame::FavoriteAdded,
                Qt::UniqueConnection);
}

void TVehicleFavoritesFrame::FavoriteAdded(int index)
{
    // The browser state sent the signal, so it is there. An index outside the list is ignored.
    TkxVehicleFavoriteList *favorites = BrowserState()->GetVehicleFavorites();
    if (index < 0 || index >= favorites->GetCount())
        return;
    AddFavoriteNode(favorites->GetItem(index));
    SaveList();
}

void TVehicleFavoritesFrame::BuildTree()
{
    BusyCursorScope busy;
    ListenForFavorites();
    TCategoryTree *tree = CategoryTree();
    m_building = true;
    tree->clear();
    auto *root = new TCategoryNode(QStringLiteral("Favorites"), {}, RootImage, RootImage);
    // Keeps the user from renaming the root, which has no favourite behind it.
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    tree->addTopLevelItem(root);
    // AddFavoriteNode sets and clears the flag itself, so it must not be relied on across the loop
    // below.
    m_building = false;
    if (TBrowserState *data = BrowserState()) {
        TkxVehicleFavoriteList *favorites = data->GetVehicleFavorites();
        for (int i = 0; i < favorites->GetCount(); ++i)
            AddFavoriteNode(favorites->GetItem(i));
    }
    tree->expandAll();
    // Each added node selects itself, so the root is selected last.
    tree->SelectItem(root);
    UpdateActions();
}

QTreeWidgetItem *TVehicleFavoritesFrame::AddFavoriteNode(TkxVehicleFavorite *favorite)
{
    TCategoryTree *tree = CategoryTree();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // Needs the root that BuildTree makes; without it, or without a favourite, nothing is added
    // and the result is null.
    if (!root || !favorite)
        return nullptr;
    // Set while the node is made and attached, so that CategoryTreeEdited does not handle it as an
    // edit. The node goes to the end, in step with a favourite appended to the list.
    m_building = true;
    auto *node = new TCategoryNode(favorite->Caption, TNodeData::Of(favorite), FavoriteImage, FavoriteImage);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    root->addChild(node);
    m_building = false;
    root->setExpanded(true);
    tree->SelectItem(node);
    UpdateActions();
    return node;
}

// Takes over a name typed into the tree. Trimming comes first, so "  Coupe " is tried as "Coupe"
// and a name of blanks counts as empty. The favourite itself is passed to UniqueCaption along with
// the text.
void TVehicleFavoritesFrame::CategoryTreeEdited(QTreeWidgetItem *item)
{
    if (m_building)
        return;
    TCategoryNode *node = TCategoryNode::Of(item);
    TkxVehicleFavorite *favorite = node ? node->Data.VehicleFavorite() : nullptr;
    if (!favorite)
        return;
    const QString text = node->text(0).trimmed();
    // A blank name keeps the old one; a name another favourite has gets a number.
    const QString caption = text.isEmpty() ? favorite->Caption
                                           : BrowserState()->GetVehicleFavorites()->UniqueCaption(text, favorite);
    // The accepted name may differ from the typed one and is written back. That raises itemChanged
    // again, and the flag stops this method from calling itself.
    m_building = true;
    node->setText(0, caption);
    m_building = false;
    // The node's text is already put right here, so an unchanged name needs no saving.
    if (caption == favorite->Caption)
        return;
    favorite->SetCaption(caption);
    SaveList();
}

void TVehicleFavoritesFrame::DisplayActionExecute()
{
    if (TkxVehicleFavorite *favorite = SelectedFavorite())
        BrowserState()->ShowVehicle(favorite->VehicleId);
}

void TVehicleFavoritesFrame::RenameActionExecute()
{
    // Just opens the editor; the new name arrives later through itemChanged in CategoryTreeEdited,
    // which checks and saves it.
    if (SelectedFavorite())
        CategoryTree()->editItem(CategoryTree()->SelectedItem(), 0);
}

void TVehicleFavoritesFrame::RestoreActionExecute()
{
    TkxVehicleFavorite *favorite = SelectedFavorite();
    if (!favorite)
        return;
    TkxVehicleFavoriteList *favorites = BrowserState()->GetVehicleFavorites();
    const QString description = BrowserState()->GetVehicleDescription(favorite->VehicleId);
    // A vehicle with a blank description keeps its present name, so a favourite does not lose its
    // caption.
    const QString caption = description.trimmed().isEmpty() ? favorite->Caption
                                                            : favorites->UniqueCaption(description, favorite);
    favorite->SetCaption(caption);
    // The caption is already set, so the node's new text must not pass through CategoryTreeEdited
    // as an edit.
    m_building = true;
    CategoryTree()->SelectedItem()->setText(0, caption);
    m_building = false;
    SaveList();
}

void TVehicleFavoritesFrame::DeleteActionExecute()
{
    TkxVehicleFavorite *favorite = SelectedFavorite();
    if (!favorite)
        return;
    // Any answer but Yes leaves the favourite in place.
    if (AskMessageBox(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you would like to delete the selected vehicle favorite?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNone, window())
        != mrYes)
        return;
    // Fetched before the removal. The node still points to the favourite, so it is deleted right
    // after the favourite leaves the list, and neither pointer is used again.
    QTreeWidgetItem *node = CategoryTree()->SelectedItem();
    BrowserState()->GetVehicleFavorites()->Remove(favorite);
    delete node;
    SaveList();
    // Needed after the removal because the list may now be empty, which disables Clear.
    UpdateActions();
}

void TVehicleFavoritesFrame::ClearActionExecute()
{
    if (AskMessageBox(MessageKind::Confirmation, QStringLiteral("Are you sure you want to clear your vehicle favorites?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNone, window())
        != mrYes)
        return;
    // The list is emptied before the rebuild, so BuildTree finds no favourites, leaves the bare
    // root and disables all five actions. Saving then stores the empty list.
    BrowserState()->GetVehicleFavorites()->Clear();
    BuildTree();
    SaveList();
}

} // namespace korv
