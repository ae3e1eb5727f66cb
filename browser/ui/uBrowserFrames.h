#pragma once

namespace korv {

class TCommunityCategoriesFrame;
class TDocumentCategoriesFrame;
class TInstallCategoriesFrame;
class TProductCategoriesFrame;
class TVehicleFavoritesFrame;

// The main window's navigation-bar frames, made at its start; null while no
// main window (or no such frame) exists.
TProductCategoriesFrame *ProductCategoriesFrame();
TDocumentCategoriesFrame *DocumentCategoriesFrame();
TCommunityCategoriesFrame *CommunityCategoriesFrame();
TInstallCategoriesFrame *InstallCategoriesFrame();
TVehicleFavoritesFrame *VehicleFavoritesFrame();

// Adds the category frames' navigation groups to the main window's table.
void RegisterCategoryFrames();

} // namespace korv
