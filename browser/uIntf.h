#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;

namespace korv {

// A custom-install project folder (full path ending with "/") and its node.
struct TProjectFolder {
    QString Path;
    QTreeWidgetItem *Node = nullptr;
};

// A frame's custom-install project folders with their nodes (the vehicle
// and install category frames); the custom-install pages select a
// project's node through it.
class IInstallCategories {
public:
    virtual ~IInstallCategories() = default;
    virtual QList<TProjectFolder> GetProjectFolders() const = 0;
};

} // namespace korv
