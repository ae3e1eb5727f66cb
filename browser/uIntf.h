#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;

namespace korv {

class TkxThread;
class TkxTopic;

// Dispatcher code of the forum post editor: a topic was posted; the object
// is a TForumTopicChange owned by the sender for the call.
inline constexpr int ForumTopicAddedCode = 14;

// The new topic and its first post; receivers copy what they keep.
class TForumTopicChange {
public:
    TkxThread *Thread = nullptr;
    TkxTopic *Topic = nullptr;
};

// A custom-install project folder of a frame's tree (its path with a
// trailing separator) and the node that shows it.
struct TProjectFolder {
    QString Path;
    QTreeWidgetItem *Node = nullptr;
};

// How the custom-install pages find the node of a project folder in a
// category frame.
class IInstallCategories {
public:
    virtual ~IInstallCategories() = default;
    virtual const QList<TProjectFolder> &GetProjectFolders() const = 0;
};

} // namespace korv
