#pragma once

// What the vehicle information page computes without widgets: the
// vehicle's warnings and the selection of the vehicle category tree that
// it shows.

#include <QList>
#include <QString>
#include <QStringList>

namespace korv {

class TkxAttributeCategoryList;

// Attributes of this type are the vehicle's warnings.
inline constexpr int WarningAttributeTypeId = 25;

// The trimmed server values of the warning attributes that have one, depth
// first: per category its subcategories, then its groups (each group's
// subgroups before its own attributes), then its own attributes.
QStringList CollectWarnings(const TkxAttributeCategoryList *categories);

// A node's path for the header: the texts from the root down to the node,
// separated by "/", trimmed.
QString SectionPath(const QStringList &texts);

// The nodes selected in one tree of the vehicle category frame, by the
// serial numbers the frame gives its nodes (never by node pointers, which
// a rebuilt tree frees).
struct TNodeSelection {
    int Tree = -1;
    QList<int> Serials;
    bool IsEmpty() const { return Serials.isEmpty(); }
    // The same tree and the same nodes, whatever their order.
    bool SameNodes(const TNodeSelection &other) const;
};

} // namespace korv
