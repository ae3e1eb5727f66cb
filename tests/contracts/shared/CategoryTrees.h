#pragma once

// Product category trees for the copy and message tests: a three-level tree
// of either node shape, and a dump of a tree that names every node, field
// and date, so that two trees compare as text.

#include "kxCommon_Intf.h"

#include "DateTime.h"

#include <QStringList>

#include <type_traits>

namespace korv::test {

// A date with whole milliseconds, distinct for each node.
inline TDateTime NodeDate(int id, int hour)
{
    return ToDateTime(QDateTime(QDate(2020, 1, 1).addDays(id), QTime(hour, id % 60, 30, 125)));
}

template <class Node>
std::unique_ptr<Node> MakeNode(int id, int parentId, const QString &name)
{
    auto node = std::make_unique<Node>();
    node->CategoryId = id;
    node->ParentCategoryId = parentId;
    node->Category = name;
    node->HasProducts = id % 2 == 0;
    node->Deleted = id % 3 == 0;
    if constexpr (std::is_same_v<Node, kxProductCategory4>) {
        node->FlattenedName = QStringLiteral("flat/%1").arg(id);
        node->HasNonUniversalProducts = id % 5 != 0;
        node->CreateDate = NodeDate(id, 8);
        node->UpdateDate = NodeDate(id, 17);
    } else {
        node->CreateDate = QStringLiteral("1/%1/2020").arg(id % 28 + 1);
        node->UpdateDate = QStringLiteral("12/%1/2021 5:06:07 PM").arg(id % 28 + 1);
    }
    return node;
}

template <class Node>
Node *AddChild(Node &parent, int id, const QString &name)
{
    parent.HasCategories = true;
    auto child = MakeNode<Node>(id, parent.CategoryId, name);
    Node *raw = child.get();
    parent.GetCategories()->Add(std::move(child));
    return raw;
}

// Root 1 with children 10 (grandchildren 100 and 101) and 11 (no list at
// all); names with characters that both message formats must carry.
template <class Node>
std::unique_ptr<Node> ThreeLevelTree(int rootId = 1)
{
    auto root = MakeNode<Node>(rootId, 0, QStringLiteral("Audio & <Video> %1").arg(rootId));
    Node *speakers = AddChild(*root, rootId * 10, QStringLiteral("Lautsprecher \u00c4\u00df"));
    AddChild(*speakers, rootId * 100, QStringLiteral("Coaxial \"6x9\""));
    AddChild(*speakers, rootId * 100 + 1, QStringLiteral("Component \u20ac"));
    AddChild(*root, rootId * 10 + 1, QStringLiteral("Remote start"))->HasCategories = false;
    return root;
}

inline QString NodeLine(const kxProductCategory4 &n)
{
    return QStringLiteral("%1 parent=%2 '%3' flat='%4' cats=%5 products=%6 nonuniversal=%7 "
                          "deleted=%8 created=%9 updated=%10")
        .arg(n.CategoryId).arg(n.ParentCategoryId).arg(n.Category, n.FlattenedName)
        .arg(n.HasCategories).arg(n.HasProducts).arg(n.HasNonUniversalProducts).arg(n.Deleted)
        .arg(QString::number(n.CreateDate, 'g', 17), QString::number(n.UpdateDate, 'g', 17));
}

inline QString NodeLine(const kxProductCategory2 &n)
{
    return QStringLiteral("%1 parent=%2 '%3' cats=%4 products=%5 deleted=%6 created='%7' "
                          "updated='%8'")
        .arg(n.CategoryId).arg(n.ParentCategoryId).arg(n.Category)
        .arg(n.HasCategories).arg(n.HasProducts).arg(n.Deleted)
        .arg(n.CreateDate, n.UpdateDate);
}

// One line per node, indented by depth, children in order; "none" for an
// empty place in a list. Reading the lists creates empty ones where none
// were held, as every reader of the types does.
template <class Node>
void DumpTree(Node &node, QStringList &out, int depth = 0)
{
    out << QString(depth * 2, u' ') + NodeLine(node);
    auto *children = node.GetCategories();
    for (int i = 0; i < children->Count(); ++i) {
        if (Node *child = children->GetItems(i))
            DumpTree(*child, out, depth + 1);
        else
            out << QString((depth + 1) * 2, u' ') + QStringLiteral("none");
    }
}

template <class Node>
QStringList DumpTree(Node &node)
{
    QStringList out;
    DumpTree(node, out);
    return out;
}

// Every node of a tree, for checks that two trees share none.
template <class Node>
void CollectNodes(Node &node, std::vector<const void *> &out)
{
    out.push_back(&node);
    auto *children = node.GetCategories();
    for (int i = 0; i < children->Count(); ++i) {
        if (Node *child = children->GetItems(i))
            CollectNodes(*child, out);
    }
}

} // namespace korv::test
