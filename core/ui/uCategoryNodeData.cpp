/*
 * Reads the alternatives of a node's variant and reduces them to a key of kind and id text that
 * can be compared and hashed. Key goes through the typed accessors, which give null or 0 when
 * nothing is held. A separate counter numbers the nodes.
 */
#include "uCategoryNodeData.h"

#include "kxAttributeStructure.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxProductStructure.h"
#include "kxVehicleFavorites.h"

#include <QAction>
#include <QHash>

#include <atomic>

namespace korv {

size_t qHash(const TNodeKey &key, size_t seed) noexcept
{
    // The kind takes part because ids of different models may coincide: topic 7 and forum 7 are
    // different keys.
    return qHashMulti(seed, static_cast<int>(key.Kind), key.Id);
}

QAction *TNodeData::Action() const
{
    // Null has two causes here: the node holds another alternative, or the action was deleted and
    // the QPointer cleared itself.
    const QPointer<QAction> *action = std::get_if<QPointer<QAction>>(&m_value);
    return action ? action->data() : nullptr;
}

TDABookmark TNodeData::CommonInstallBookmark() const
{
    const auto *row = std::get_if<TCommonInstallBookmark>(&m_value);
    return row ? row->Bookmark : 0;
}

TDABookmark TNodeData::TabularBookmark() const
{
    const auto *row = std::get_if<TTabularBookmark>(&m_value);
    return row ? row->Bookmark : 0;
}

TNodeKey TNodeData::Key() const
{
    // Generic, since the models' ids need not share one integer type.
    const auto number = [](auto id) { return QString::number(id); };
    const TNodeKind kind = Kind();
    QString id;
    switch (kind) {
    case TNodeKind::None:
        break;
    case TNodeKind::Action:
        if (QAction *action = Action())
            id = action->objectName();
        break;
    case TNodeKind::CommonInstall:
        if (const TDABookmark row = CommonInstallBookmark())
            id = number(row);
        break;
    case TNodeKind::Tabular:
        if (const TDABookmark row = TabularBookmark())
            id = number(row);
        break;
    case TNodeKind::AttributeCategory:
        if (const auto *category = AttributeCategory())
            id = number(category->CategoryId);
        break;
    case TNodeKind::DocumentCategory:
        if (const auto *category = DocumentCategory())
            id = number(category->GetCategoryId());
        break;
    case TNodeKind::ProductCategory:
        if (const auto *category = ProductCategory())
            id = number(category->CategoryId);
        break;
    case TNodeKind::Topic:
        if (const auto *topic = Topic())
            id = number(topic->TopicId());
        break;
    case TNodeKind::ForumCategory:
        if (const auto *category = ForumCategory())
            id = number(category->CategoryId);
        break;
    case TNodeKind::Forum:
        if (const auto *forum = Forum())
            id = number(forum->ForumId());
        break;
    case TNodeKind::VehicleFavorite:
        // A favorite is identified by its vehicle's id.
        if (const auto *favorite = VehicleFavorite())
            id = number(favorite->VehicleId);
        break;
    case TNodeKind::Solver:
        if (const int solver = SolverId())
            id = number(solver);
        break;
    }
    // A forum with id 12 gives {Forum, "12"}. A node whose action was deleted gives {Action, ""},
    // which is still not the None key.
    return {kind, id};
}

quint64 NextNodeSerial()
{
    // Starting at 1 leaves 0 free. Relaxed order is enough because the atomic increment alone
    // makes the numbers distinct across threads; it does not order other data.
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace korv
