#pragma once

#include "fCategoriesBase.h"
#include "uIntf.h"

#include <QList>
#include <QString>

#include <functional>
#include <any>
#include <memory>

namespace korv {

class TkxMessageReceiver;
struct TInstallChange;

// What the custom installs page is asked to show.
struct TInstallsPageRequest {
    enum class Kind { Project, VehicleFolder, OtherFolders, Year };
    Kind What = Kind::OtherFolders;
    QString Path;  // project or vehicle folder, ending with "/"
    int Year = -1;
};

// Group My Installs: the user's custom installation projects on disk, by
// model year and vehicle: one folder per vehicle (named by its title,
// beginning with the model year) in the installs folder, one folder per
// project in it. Vehicle folders whose name does not begin with a number go
// below "Other", with their projects directly below it.
class TInstallCategoriesFrame : public TCategoriesBaseFrame, public IInstallCategories {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TInstallCategoriesFrame(QWidget *owner);
    ~TInstallCategoriesFrame() override;

    // The custom installs page's steps, set when that page is registered.
    static std::function<void(const TInstallsPageRequest &request)> &ShowOnPage();
    // Closes the custom installs page's tab when it is open.
    static std::function<void()> &CloseInstallsPage();

    QString GetFavoritesKey() const override { return QStringLiteral("CustomInstalls"); }
    int GetFavoriteImageIndex(const TkxCategoryFavorite *) const override { return 37; }
    int GetFavoriteSelectedIndex(const TkxCategoryFavorite *) const override { return 38; }
    // "CIP;" and the node's project folder, else its vehicle folder.
    QString GetNodeFavoriteValue(TCategoryNode *node) override;
    TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *favorite) override;
    void GroupActivated() override;
    void BuildTree() override;
    void OpenNode(TCategoryNode *node) override;

    QList<TProjectFolder> GetProjectFolders() const override { return m_projectFolders; }
    // The vehicle folders that hold projects with the node of each (for
    // folders below "Other", the "Other" node).
    QList<TProjectFolder> VehicleFolders() const { return m_vehicleFolders; }
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }
    // Messages 120 (project created), 130 (deleted) and 140 (renamed).
    void HandleMessage(int code, const std::any &object);
    void UpdateHelpLine();

private:
    void SortTree();
    void ProjectCreated(const TInstallChange &change);
    void ProjectDeleted(const TInstallChange &change);
    void ProjectRenamed(const TInstallChange &change);
    TCategoryNode *AddNode(QTreeWidgetItem *parent, const QString &text);
    bool InstallsGroupActive() const;

    QList<TProjectFolder> m_projectFolders;
    QList<TProjectFolder> m_vehicleFolders;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    bool m_receiverRegistered = false;
};

} // namespace korv
