#pragma once

#include "fCategoriesBase.h"

class QAction;

namespace korv {

class TkxVehicleFavorite;

// Group Favorite Vehicles: the user's named vehicles under one root
// "Favorites", with the actions to show, rename, restore, delete and clear
// them. The favourites are the data module's; every change is saved at once.
class TVehicleFavoritesFrame : public TCategoriesBaseFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TVehicleFavoritesFrame(QWidget *owner);

    // The root and one node per favourite, the root selected. Called by the
    // main window at start-up and after Clear.
    void BuildTree() override;
    // A node for a favourite just appended to the list, selected.
    QTreeWidgetItem *AddFavoriteNode(TkxVehicleFavorite *favorite);
    void UpdateAppearance() override;

    QFrame *ActionPanel() const { return m_actionPanel; }
    QAction *DisplayAction() const { return m_displayAction; }
    QAction *RenameAction() const { return m_renameAction; }
    QAction *RestoreAction() const { return m_restoreAction; }
    QAction *DeleteAction() const { return m_deleteAction; }
    QAction *ClearAction() const { return m_clearAction; }
    // Enables the actions by the selection and the list.
    void UpdateActions();

private:
    TkxVehicleFavorite *SelectedFavorite() const;
    void ListenForFavorites();
    void FavoriteAdded(int index);
    void SaveList();
    void DisplayActionExecute();
    void RenameActionExecute();
    void RestoreActionExecute();
    void DeleteActionExecute();
    void ClearActionExecute();
    void CategoryTreeEdited(QTreeWidgetItem *item);

    QFrame *m_actionPanel;
    QAction *m_displayAction;
    QAction *m_renameAction;
    QAction *m_restoreAction;
    QAction *m_deleteAction;
    QAction *m_clearAction;
    QList<QWidget *> m_labels;
    bool m_building = false;
};

} // namespace korv
