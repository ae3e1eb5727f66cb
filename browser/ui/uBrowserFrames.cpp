/*
 * Ties the navigation bar's groups to their category frames by group name. RegisterCategoryFrames
 * enters a row for each group in the main window's table, and the getters look the frame up again
 * under the same name at each call, keeping no pointer.
 */
#include "uBrowserFrames.h"

#include "MainFormTables.h"
#include "fCatalogCategories.h"
#include "fInstallCategories.h"
#include "fMain.h"
#include "fVehicleFavorites.h"

namespace korv {

namespace {

// The cast gives null when the group holds a frame of another class, so callers have to check the
// result even while the main window exists.
template <class T>
T *FrameOfGroup(const char *groupName)
{
    TMainForm *form = MainForm();
    return form ? qobject_cast<T *>(TMainForm::GroupFrame(form->Group(QString::fromLatin1(groupName)))) : nullptr;
}

} // namespace

TProductCategoriesFrame *ProductCategoriesFrame()
{
    return FrameOfGroup<TProductCategoriesFrame>("ProductsGroup");
}

TDocumentCategoriesFrame *DocumentCategoriesFrame()
{
    return FrameOfGroup<TDocumentCategoriesFrame>("DocumentsGroup");
}

TCommunityCategoriesFrame *CommunityCategoriesFrame()
{
    return FrameOfGroup<TCommunityCategoriesFrame>("CommunityGroup");
}

TInstallCategoriesFrame *InstallCategoriesFrame()
{
    return FrameOfGroup<TInstallCategoriesFrame>("InstallsGroup");
}

TVehicleFavoritesFrame *VehicleFavoritesFrame()
{
    return FrameOfGroup<TVehicleFavoritesFrame>("FavoritesGroup");
}

void RegisterCategoryFrames()
{
    // The window's own rows of these groups, now with their frames.
    const auto row = [](int order, const char *name, const char *caption, int image, const QMetaObject *frame) {
        // A row carries the frame's meta-object, not an instance, so registering creates no frame.
        return TNavigationGroupRow{order, QString::fromLatin1(name), QString::fromLatin1(caption), image, frame, {}};
    };
    RegisterNavigationGroup(
        row(500, "DocumentsGroup", "Technical Diagrams", 39, &TDocumentCategoriesFrame::staticMetaObject));
    // The name has to match the one in the getter: registered under another name, this frame would
    // not be found by ProductCategoriesFrame().
    RegisterNavigationGroup(row(600, "ProductsGroup", "Products", 45, &TProductCategoriesFrame::staticMetaObject));
    RegisterNavigationGroup(row(700, "InstallsGroup", "My Installs", 40, &TInstallCategoriesFrame::staticMetaObject));
    RegisterNavigationGroup(
        row(800, "CommunityGroup", "Installer Forums", 46, &TCommunityCategoriesFrame::staticMetaObject));
    RegisterNavigationGroup(
        row(1100, "FavoritesGroup", "Favorite Vehicles", 17, &TVehicleFavoritesFrame::staticMetaObject));
}

} // namespace korv
