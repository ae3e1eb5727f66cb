#pragma once

#include "DADataTable.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <variant>

class QAction;

namespace korv {

class TkxAttributeCategory;
class TkxDocumentCategory;
class TkxForum;
class TkxForumCategory;
class TkxProductCategory;
class TkxTopic;
class TkxVehicleFavorite;

// What a category-tree node stands for. The kind is the variant's tag, so a
// node's meaning never comes from guessing what a pointer points at.
enum class TNodeKind {
    None,
    Action,
    CommonInstall,
    Tabular,
    AttributeCategory,
    DocumentCategory,
    ProductCategory,
    Topic,
    ForumCategory,
    Forum,
    VehicleFavorite,
    Solver,
};

// Rows of the content tables, held by their record ids: valid while the
// row exists (TDADataTable::BookmarkValid).
struct TCommonInstallBookmark {
    TDABookmark Bookmark = 0;
    bool operator==(const TCommonInstallBookmark &) const = default;
};
struct TTabularBookmark {
    TDABookmark Bookmark = 0;
    bool operator==(const TTabularBookmark &) const = default;
};

// A calculator or calculator category of the problem solvers' tree.
struct TSolverNode {
    int Id = 0;
    bool operator==(const TSolverNode &) const = default;
};

// The order of the alternatives follows TNodeKind.
using TNodeVariant = std::variant<std::monostate, QPointer<QAction>, TCommonInstallBookmark, TTabularBookmark,
                                  TkxAttributeCategory *, TkxDocumentCategory *, TkxProductCategory *, TkxTopic *,
                                  TkxForumCategory *, TkxForum *, TkxVehicleFavorite *, TSolverNode>;

// A node's identity that outlives a rebuild of the tree: the kind and the
// model's id (the action's object name for actions). Two keys are equal
// exactly when they designate the same thing, whatever address it has now.
struct TNodeKey {
    TNodeKind Kind = TNodeKind::None;
    QString Id;
    bool operator==(const TNodeKey &) const = default;
    bool IsNone() const { return Kind == TNodeKind::None; }
};
size_t qHash(const TNodeKey &key, size_t seed = 0) noexcept;

class TNodeData {
public:
    TNodeData() = default;
    TNodeData(TNodeVariant value) : m_value(std::move(value)) {}
    template <class T>
    static TNodeData Of(T value)
    {
        return TNodeData(TNodeVariant(std::in_place_type<T>, value));
    }

    TNodeKind Kind() const { return static_cast<TNodeKind>(m_value.index()); }
    bool IsNone() const { return Kind() == TNodeKind::None; }
    const TNodeVariant &Value() const { return m_value; }

    // The alternative when the node holds it, else null (0 for bookmarks).
    QAction *Action() const;
    TkxAttributeCategory *AttributeCategory() const { return Get<TkxAttributeCategory *>(); }
    TkxDocumentCategory *DocumentCategory() const { return Get<TkxDocumentCategory *>(); }
    TkxProductCategory *ProductCategory() const { return Get<TkxProductCategory *>(); }
    TkxTopic *Topic() const { return Get<TkxTopic *>(); }
    TkxForumCategory *ForumCategory() const { return Get<TkxForumCategory *>(); }
    TkxForum *Forum() const { return Get<TkxForum *>(); }
    TkxVehicleFavorite *VehicleFavorite() const { return Get<TkxVehicleFavorite *>(); }
    TDABookmark CommonInstallBookmark() const;
    TDABookmark TabularBookmark() const;
    int SolverId() const { return Get<TSolverNode>().Id; }

    // Kind and id; an action without object name, a null model object and a
    // bookmark 0 give the kind with an empty id.
    TNodeKey Key() const;

    // Same kind and same object (same row for bookmarks).
    bool operator==(const TNodeData &other) const { return m_value == other.m_value; }

private:
    template <class T>
    T Get() const
    {
        const T *value = std::get_if<T>(&m_value);
        return value ? *value : T{};
    }

    TNodeVariant m_value;
};

// A number for each node made, never handed out twice in a run, so that
// state kept across a rebuild can name a node without its address.
quint64 NextNodeSerial();

} // namespace korv
