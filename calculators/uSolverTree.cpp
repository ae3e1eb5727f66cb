/*
 * Answers questions about a fixed tree of calculators kept as one flat table, where each row names
 * its parent by id. Lookups scan that table, and parentage alone decides what counts as a
 * category. Zero is no node's id: it stands for the parent of the roots and for "no favourite".
 * Favourites store the id as text, so a node's id has to stay the same for saved values to find
 * it.
 */
#include "uSolverTree.h"

#include "uFavoriteValue.h"

#include <algorithm>

namespace korv::solvers {

namespace {

// Row order, not id order, is the order of display: the children of 1 come out as 29, 4, 28, 22,
// 10. Ids must be unique, since FindSolverNode stops at the first match.
constexpr SolverNode Nodes[] = {
    {1, "Electricity", 0},
    {29, "Circuits", 1},
    {9, "Parallel Circuit", 29},
    {11, "Series Circuit", 29},
    {4, "Ohm's Law", 1},
    {5, "Current", 4},
    {6, "Power", 4},
    {7, "Resistance", 4},
    {8, "Voltage", 4},
    {28, "Passive Crossovers", 1},
    {2, "Low, High, & Band Pass Filters", 28},
    {3, "Narrow Band Pass Filters", 28},
    {12, "Zobel Filters", 28},
    {22, "Two Way Crossovers", 1},
    {23, "First Order", 22},
    {24, "Second Order", 22},
    {25, "Third Order", 22},
    {26, "Fourth Order", 22},
    {10, "Resistor Color Codes", 1},
    {13, "Measurements", 0},
    {16, "Enclosure Volume", 13},
    {21, "Wedge Enclosures", 16},
    {20, "Quadrangular", 21},
    {19, "Triangular", 21},
    {18, "Cylindrical", 16},
    {17, "Rectangular", 16},
    {15, "Fraction to Decimal", 13},
    {27, "Metric Conversions", 13},
    {14, "Port Length", 13},
};

const QString FavoriteCode = QStringLiteral("PS");

} // namespace

std::span<const SolverNode> SolverNodes()
{
    return Nodes;
}

const SolverNode *FindSolverNode(int id)
{
    const auto found = std::find_if(std::begin(Nodes), std::end(Nodes), [id](const SolverNode &n) { return n.Id == id; });
    // The pointer leads into the constant table, so it stays valid and must not be deleted.
    return found == std::end(Nodes) ? nullptr : found;
}

QString SolverCaption(int id)
{
    const SolverNode *node = FindSolverNode(id);
    return node ? QString::fromUtf8(node->Caption) : QString();
}

QList<int> SolverChildren(int id)
{
    QList<int> children;
    for (const SolverNode &node : Nodes)
        if (node.ParentId == id)
            children << node.Id;
    return children;
}

bool SolverHasChildren(int id)
{
    return std::any_of(std::begin(Nodes), std::end(Nodes), [id](const SolverNode &n) { return n.ParentId == id; });
}

// An id that is not in the tree has no children either and gets the calculator image.
int SolverImage(int id)
{
    return SolverHasChildren(id) ? CategoryImageIndex : SolverImageIndex;
}

int SolverSelectedImage(int id)
{
    return SolverHasChildren(id) ? CategorySelectedImageIndex : SolverImageIndex;
}

// Id 5 gives "PS;5". Apart from 0, the id is not checked against the tree.
QString SolverFavoriteValue(int id)
{
    if (id == 0)
        return QString();
    return FavoriteCode + u';' + QString::number(id);
}

int FindSolverFavorite(const QString &value)
{
    const TFavoriteValue favorite = SplitFavoriteValue(value);
    if (favorite.Code.compare(FavoriteCode, Qt::CaseInsensitive) != 0)
        return 0;
    // Ids are compared as text, so a value like "05" is not read as 5 and finds nothing.
    for (const SolverNode &node : Nodes)
        if (QString::number(node.Id) == favorite.Id)
            return node.Id;
    return 0;
}

} // namespace korv::solvers
