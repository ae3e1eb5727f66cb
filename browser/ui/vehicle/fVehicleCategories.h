#pragma once

#include "fCategoriesBase.h"
#include "uIntf.h"

#include <QList>
#include <QSet>

#include <any>
#include <memory>
#include <variant>

class QAction;
class QSplitter;

namespace korv {

class TkxAttributeCategoryList;
class TkxDocumentCategoryList;
class TkxMessageReceiver;
class TkxProductCategoryList;
class TkxTopic;
struct TForumTopicChange;
struct TInstallChange;

// The Vehicles group: the table of contents of the vehicle shown. Before a
// vehicle is shown it offers "Select a Vehicle" and "Browse All Vehicles";
// then the common installs (with shortcuts to the vehicle's branches) fill
// the top, and the vehicle's own tree (summary of tabular categories,
// details, diagrams, products, forum topics, custom installs) sits in a
// panel at the bottom that folds to its header. Its favourites are codes
// that designate the same category for any vehicle.
class TVehicleCategoriesFrame : public TCategoriesBaseFrame, public IInstallCategories {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TVehicleCategoriesFrame(QWidget *owner);
    ~TVehicleCategoriesFrame() override;

    // --- the base's steps ------------------------------------------------
    QString GetFavoritesKey() const override { return QStringLiteral("VehicleCategories"); }
    int GetFavoriteImageIndex(const TkxCategoryFavorite *favorite) const override;
    int GetFavoriteSelectedIndex(const TkxCategoryFavorite *favorite) const override;
    QString GetNodeFavoriteValue(TCategoryNode *node) override;
    TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *favorite) override;
    void OpenFavorite(QTreeWidgetItem *favoriteNode = nullptr) override;
    void OpenNode(TCategoryNode *node) override;
    Q_INVOKABLE void BuildTree() override;
    void GroupActivated() override;
    void ApplySettings() override;
    void UpdateAppearance() override;

    // Rebuilds every branch that depends on the vehicle, keeping the
    // selection, the collapsed nodes and the scroll positions, then opens
    // the selected node (or favourite) again. For a vehicle just shown a
    // selected action node (select or browse vehicles, a shortcut) gives
    // way to the vehicle's information.
    // Without `reopen` the selected node is not opened again, so that the
    // page in front stays there.
    Q_INVOKABLE void RefreshTree(bool vehicleShown = false, bool reopen = true);
    void OpenCommonInstallNode(TCategoryNode *node);
    // Clears the other selections and opens a common-installs node (null:
    // the selected one).
    void OpenSelectedCommonInstallNode(TCategoryNode *node = nullptr);
    // The node of the selected favourite, null without one.
    TCategoryNode *GetSelectedFavoriteNode();

    QList<TProjectFolder> GetProjectFolders() const override { return m_projectFolders; }

    // The dispatcher's messages: custom-install changes and new topics.
    void HandleMessage(int code, const std::any &object);

    // Layout: the common installs show while a vehicle is current.
    void UpdateLayout();
    bool CommonInstallsShown() const { return m_commonInstallsShown; }
    bool BottomPanelExpanded() const;
    int BottomPanelHeight() const { return m_bottomHeight; }
    void SetBottomPanelHeight(int height);
    int ExpandedBottomHeight() const { return m_expandedBottomHeight; }
    // The "All Folders" header clicked: folds or unfolds the bottom panel.
    void HeaderPanelClick();

    // --- parts ------------------------------------------------------------
    GizmoHeader *InstallsHeaderPanel() const { return m_installsHeaderPanel; }
    TCategoryTree *CommonInstallsTree() const { return m_commonInstallsTree; }
    QSplitter *Splitter() const { return m_splitter; }
    QFrame *BottomPanel() const { return m_bottomPanel; }
    QAction *DocumentsAction() const { return m_documentsAction; }
    QAction *ProductsAction() const { return m_productsAction; }
    QAction *CommunityAction() const { return m_communityAction; }
    QAction *InstallsAction() const { return m_installsAction; }
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }

    TCategoryNode *SummaryNode() const { return m_summaryNode; }
    TCategoryNode *DetailsNode() const { return m_detailsNode; }
    TCategoryNode *TechnicalDiagramsNode() const { return m_technicalDiagramsNode; }
    TCategoryNode *ProductsNode() const { return m_productsNode; }
    TCategoryNode *InstallerForumsNode() const { return m_installerForumsNode; }
    TCategoryNode *MyInstallsNode() const { return m_myInstallsNode; }
    const QList<TCategoryNode *> &CommonInstallNodes() const { return m_commonInstallNodes; }
    const QList<TNodeKey> &OpenedData() const { return m_openedData; }

    // Where an opened node shows: the vehicle information page when it is
    // there (it reads this frame's current node); until then the node stays
    // selected and nothing more happens.
    static void ShowInformationPage();

protected:
    void Loaded() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Nodes of the common-installs tree become favourites too.
    TCategoryNode *DraggedCategoryNode(const QMimeData *data) override;

private:
    // The node's meaning where a node has no data: the fixed roots.
    bool IsRoot(const TCategoryNode *node, const TCategoryNode *root) const { return node && node == root; }
    TCategoryNode *AddNode(QTreeWidget *tree, TCategoryNode *parent, const QString &text, TNodeData data, int image,
                           int selectedImage);
    void AddVehicleSelectionNodes(QTreeWidget *tree);
    void BuildCommonInstallsTree();
    // The splitter's sizes from the bottom panel's height: the common
    // installs keep every row while the folders below keep a few of theirs.
    void FitSplitter();
    int CommonInstallsRowsHeight() const;
    void AddTabularCategories(TCategoryNode *parent, int parentId);
    void AddCommonInstallCategories(TCategoryNode *parent, int parentId, bool filter, int &topIndex);
    void AddAttributeCategories(TCategoryNode *parent, TkxAttributeCategoryList *list, bool filter);
    void AddDocumentCategories(TCategoryNode *parent, TkxDocumentCategoryList *list, bool filter);
    void AddProductCategories(TCategoryNode *parent, TkxProductCategoryList *list, bool filter);
    void AddTopics();
    TCategoryNode *AddTopicNode(TkxTopic *topic);
    void AddProjectFolders();
    void RefreshCommonInstalls();
    void SelectDefaultNode();
    void RestoreOpenedSelection();
    void DropActionSelection();
    void ApplySelectionRule(TCategoryNode *node);
    void RunShortcut(TCategoryNode *target);
    void ShowCommonInstalls();
    void HideCommonInstalls();
    void UpdateHeaderCaption();
    void StoreBottomPanelHeight();
    void DeleteChildren(TCategoryNode *node);
    bool NeitherTreeSelected() const;
    bool VehicleCurrent() const;
    // The row id of a bookmark node of the common-install or tabular table;
    // false when the row is gone.
    bool CommonInstallCategoryId(const TCategoryNode *node, int &categoryId) const;
    bool TabularCategoryId(const TCategoryNode *node, int &categoryId) const;
    QAction *FindActionByName(const QString &name) const;
    void HandleInstallChange(int code, const TInstallChange &change);
    void AddNewTopic(const TForumTopicChange &change);
    void SortMyInstalls();

    GizmoHeader *m_installsHeaderPanel = nullptr;
    TCategoryTree *m_commonInstallsTree = nullptr;
    QSplitter *m_splitter = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QAction *m_documentsAction = nullptr;
    QAction *m_productsAction = nullptr;
    QAction *m_communityAction = nullptr;
    QAction *m_installsAction = nullptr;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    bool m_receiverRegistered = false;

    TCategoryNode *m_summaryNode = nullptr;
    TCategoryNode *m_detailsNode = nullptr;
    TCategoryNode *m_technicalDiagramsNode = nullptr;
    TCategoryNode *m_productsNode = nullptr;
    TCategoryNode *m_installerForumsNode = nullptr;
    TCategoryNode *m_myInstallsNode = nullptr;
    QList<TCategoryNode *> m_commonInstallNodes;
    QList<TProjectFolder> m_projectFolders;
    // What was selected when a node was last opened, by kind and id, so
    // that nothing of a freed model is ever touched after a rebuild.
    QList<TNodeKey> m_openedData;
    TCategoryNode *m_lastCommonInstallNode = nullptr;
    int m_expandedBottomHeight = 128;
    int m_bottomHeight = 0;
    bool m_commonInstallsShown = false;
};

} // namespace korv
