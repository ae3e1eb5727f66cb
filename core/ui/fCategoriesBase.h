#pragma once

#include "fNavigatorBase.h"
#include "uCategoryNodeData.h"

#include <QPersistentModelIndex>

#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>

class QLabel;
class QMimeData;
class QVBoxLayout;

namespace korv {

class FlowPanel;
class GizmoHeader;
class TImageEx;
class TkxCategoryFavorite;
class TkxCategoryFavoriteList;

// A node of a category tree: its text, its images and what it stands for.
// Its serial number is never given to another node in this run.
class TCategoryNode : public QTreeWidgetItem {
public:
    explicit TCategoryNode(const QString &text, TNodeData data = {}, int image = -1, int selectedImage = -1);

    TNodeData Data;
    quint64 Serial() const { return m_serial; }
    int ImageIndex() const { return m_image; }
    int SelectedIndex() const { return m_selectedImage; }
    // The 16-pixel images; the selected one shows while the node is selected.
    void SetImages(int image, int selectedImage);

    // The node of an item, or null for items of another kind.
    static TCategoryNode *Of(QTreeWidgetItem *item) { return dynamic_cast<TCategoryNode *>(item); }

private:
    quint64 m_serial;
    int m_image = -1;
    int m_selectedImage = -1;
};

// A node of the favourites tree: the favourite it shows (owned by the
// frame's favourite list).
class TFavoriteNode : public QTreeWidgetItem {
public:
    explicit TFavoriteNode(TkxCategoryFavorite *favorite);
    TkxCategoryFavorite *Favorite;
    static TFavoriteNode *Of(QTreeWidgetItem *item) { return dynamic_cast<TFavoriteNode *>(item); }
};

// The trees of the category frames: read-only, no lines. A press on an
// item's label or icon followed by a move past the drag distance drags the
// selected node (as the frame's private MIME type naming this tree); a
// release there without a drag, and the keys Page Up, Page Down and the
// arrows, ask for the selected node to be opened. A press beside a label
// selects nothing.
class TCategoryTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TCategoryTree(QWidget *parent = nullptr);
    ~TCategoryTree() override;

    // The selected node: the current item when it is selected, else the
    // first selected item; null when nothing is selected.
    QTreeWidgetItem *SelectedItem() const;
    TCategoryNode *SelectedNode() const { return TCategoryNode::Of(SelectedItem()); }
    void ClearSelection();
    void SelectItem(QTreeWidgetItem *item);
    // Whether the point (viewport coordinates) lies on an item's icon or label.
    bool HitsLabelOrIcon(const QPoint &point) const;
    // Every item, in tree order (parents before their children).
    QList<QTreeWidgetItem *> AllItems() const;

    // The drag's data: the private type with this tree's identity.
    QMimeData *CreateDragData() const;
    bool IsDragSource(const QMimeData *data) const;

    // The column as wide as the tree or as its widest shown node.
    void FitColumn();

    // A drop moves no page, so it moves no highlight either: the node the
    // press that began the drag found highlighted is highlighted again (none
    // when it had none or is gone). Nothing happens outside a drag.
    void RestoreHighlightBeforePress();

signals:
    void OpenRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ScheduleFitColumn();

    bool m_fitPending = false;
    QPoint m_pressPoint;
    bool m_pressOnLabel = false;
    // The last press highlighted another node.
    bool m_pressSelected = false;
    // The last press fell beside a label and was let go.
    bool m_pressIgnored = false;
    bool m_dragged = false;
    // What the press that may begin a drag found highlighted; recorded only
    // while the button is down.
    QPersistentModelIndex m_highlightBeforePress;
    bool m_pressRecorded = false;
};

// Base of the navigation-bar frames that walk a category tree: the tree,
// and above it the favourite folders, filled by dragging nodes onto them and
// emptied by dragging favourites back, kept per frame in the registry
// ("FavoriteCategories\<GetFavoritesKey>\" of the program key). Every change
// of the favourites is saved at once; a frame whose key is empty never
// touches the registry.
//
// Descendants call CompleteCreation() as the last step of their
// constructor: it runs Loaded() and LoadFavorites() with the descendant's
// overrides in place.
class TCategoriesBaseFrame : public TNavigatorBaseFrame {
    Q_OBJECT

public:
    explicit TCategoriesBaseFrame(QWidget *owner);
    ~TCategoriesBaseFrame() override;

    // The private drag type; its data names the source tree.
    static const QString NodeMimeType;

    // --- overridable steps ------------------------------------------------
    // The registry subkey of the favourites; empty keeps none.
    virtual QString GetFavoritesKey() const { return {}; }
    virtual int GetFavoriteImageIndex(const TkxCategoryFavorite *) const { return -1; }
    virtual int GetFavoriteSelectedIndex(const TkxCategoryFavorite *) const { return -1; }
    // The favourite value of a node ("code;id"); empty: not a favourite.
    virtual QString GetNodeFavoriteValue(TCategoryNode *) { return {}; }
    // The node a favourite designates, or null.
    virtual TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *) { return nullptr; }
    // Opens a favourites-tree node (null: the selected one).
    virtual void OpenFavorite(QTreeWidgetItem *favoriteNode = nullptr);
    virtual void OpenNode(TCategoryNode *) {}
    Q_INVOKABLE virtual void BuildTree() {}
    virtual void LoadFavorites();

    void GroupActivated() override;
    void UpdateAppearance() override;

    // --- operations -------------------------------------------------------
    void ShowFavorites(bool show);
    bool FavoritesShown() const { return m_favoritesShown; }
    void UpdateFavoritesPanel();
    void SizeFavoritesTree();
    // (h + 3) x n + 8 for n favourites, h the text height of the favourites
    // tree's font.
    int FavoritesPanelHeightFor(int count) const;
    bool CanAddFavorite(TCategoryNode *node);
    QTreeWidgetItem *AddFavoriteTreeNode(TkxCategoryFavorite *favorite);
    // The drop steps: a category node becomes a favourite (its caption made
    // unique; the selected node of the category tree when none is given), or
    // the selected favourite goes. Both save.
    QTreeWidgetItem *AddFavoriteFromNode(TCategoryNode *node);
    void AddSelectedNodeAsFavorite() { AddFavoriteFromNode(nullptr); }
    void RemoveSelectedFavorite();
    // Writes the favourites (one registry batch); nothing for an empty key.
    void SaveFavorites();

    TCategoryNode *FindNodeByData(const TNodeData &data) const;
    static TCategoryNode *FindNodeByData(const QTreeWidget *tree, const TNodeData &data);
    TCategoryNode *FindNodeByKey(const TNodeKey &key) const;
    TCategoryNode *FindNodeBySerial(quint64 serial) const;
    void SelectNodeByData(const TNodeData &data, bool open);
    // Opens a category node (null: the selected one) under the painting
    // freeze and the busy cursor; the favourites lose their selection.
    void OpenSelectedNode(TCategoryNode *node = nullptr);
    // The node of the selected favourite, or null.
    TCategoryNode *SelectedFavoriteTarget();

    // --- parts ------------------------------------------------------------
    GizmoHeader *FavoritesHeaderPanel() const { return m_favoritesHeaderPanel; }
    QFrame *FavoritesPanel() const { return m_favoritesPanel; }
    TCategoryTree *FavoritesTree() const { return m_favoritesTree; }
    QFrame *NoFavoritesPanel() const { return m_noFavoritesPanel; }
    QLabel *NoFavLabel() const { return m_noFavLabel; }
    TImageEx *FavoritesImage() const { return m_favoritesImage; }
    GizmoHeader *HeaderPanel() const { return m_headerPanel; }
    FlowPanel *HelpPanel() const { return m_helpPanel; }
    TCategoryTree *CategoryTree() const { return m_categoryTree; }
    TkxCategoryFavoriteList *FavoriteList() const { return m_favoriteList.get(); }
    bool FirstActivation() const { return m_firstActivation; }

protected:
    void CompleteCreation();
    // A section header of these frames: vertical gradient, bottom border,
    // 19 pixels high.
    static GizmoHeader *NewSectionHeader(const QString &caption, const QString &objectName, QWidget *parent);
    // After the parts exist, before the favourites are read.
    virtual void Loaded() {}
    // The frame's column of parts, top to bottom; descendants insert theirs.
    QVBoxLayout *FrameLayout() const { return m_layout; }
    // Makes a tree accept favourites dragged from the favourites tree (a
    // drop removes the favourite); the category tree does from the start.
    void AcceptFavoriteRemoval(TCategoryTree *tree);
    // The node a drag carries: the category tree's selected node when the
    // drag comes from that tree, else null.
    virtual TCategoryNode *DraggedCategoryNode(const QMimeData *data);
    // Whether a drag may become a favourite: a node with a value no
    // favourite has.
    bool CanDropFavorite(const QMimeData *data);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The help line's height for its text at the frame's width.
    void FitHelpPanel();

private:
    void AcceptFavoriteDrops(QWidget *target);

    QVBoxLayout *m_layout;
    GizmoHeader *m_favoritesHeaderPanel;
    QFrame *m_favoritesPanel;
    QFrame *m_paddingPanel;
    TCategoryTree *m_favoritesTree;
    QFrame *m_noFavoritesPanel;
    QLabel *m_noFavLabel;
    TImageEx *m_favoritesImage;
    GizmoHeader *m_headerPanel;
    FlowPanel *m_helpPanel;
    TCategoryTree *m_categoryTree;
    std::unique_ptr<TkxCategoryFavoriteList> m_favoriteList;
    QList<QObject *> m_favoriteDropTargets;
    QList<QObject *> m_removalDropTargets;
    QString m_favoritesKey;
    bool m_favoritesShown = true;
    bool m_firstActivation = true;
    bool m_creationCompleted = false;
};

} // namespace korv
