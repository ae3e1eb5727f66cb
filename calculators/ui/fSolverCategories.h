#pragma once

#include "fCategoriesBase.h"

namespace korv {

// The calculator tree of the "Problem Solvers" navigation group, with the
// base's favourite folders ("PS;<id>" under "ProblemSolvers").
class TSolverCategoriesFrame : public TCategoriesBaseFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSolverCategoriesFrame(QWidget *owner);

    void GroupActivated() override;
    QString GetFavoritesKey() const override { return QStringLiteral("ProblemSolvers"); }
    int GetFavoriteImageIndex(const TkxCategoryFavorite *favorite) const override;
    int GetFavoriteSelectedIndex(const TkxCategoryFavorite *favorite) const override;
    QString GetNodeFavoriteValue(TCategoryNode *node) override;
    TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *favorite) override;
    void OpenNode(TCategoryNode *node) override;
    Q_INVOKABLE void BuildTree() override;

    // Selects and opens the node of a calculator or category, building the
    // tree first when needed; false when the tree has no such node.
    bool SelectSolver(int id);
    // The frame of the main window's "Problem Solvers" group, or null.
    static TSolverCategoriesFrame *OfMainForm();

private:
    TCategoryNode *FindSolverNode(int id) const;
};

} // namespace korv
