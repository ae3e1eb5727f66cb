#pragma once

#include <QList>
#include <QString>

#include <span>

// The tree of calculators in the navigation bar: categories and calculators
// share one id space, and each node carries its id.
namespace korv::solvers {

struct SolverNode {
    int Id;
    const char *Caption;
    int ParentId;  // 0: a root node
};

// Category nodes show a folder (open while selected), calculators their own image.
inline constexpr int CategoryImageIndex = 37;
inline constexpr int CategorySelectedImageIndex = 38;
inline constexpr int SolverImageIndex = 92;

// The nodes in tree order (each parent before its children).
std::span<const SolverNode> SolverNodes();
// Null for an id that is not in the tree.
const SolverNode *FindSolverNode(int id);
QString SolverCaption(int id);
// The ids of the node's children in tree order; of the roots for 0.
QList<int> SolverChildren(int id);
bool SolverHasChildren(int id);
int SolverImage(int id);
int SolverSelectedImage(int id);

// Favourites: "PS;" and the id. The code is compared without regard to
// case; 0 when the value names no node.
QString SolverFavoriteValue(int id);
int FindSolverFavorite(const QString &value);

} // namespace korv::solvers
