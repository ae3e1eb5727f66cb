#pragma once
// What the vehicle category tree shows and how its favourites read, without
// widgets: the category filters, the favourite codes and their images, and
// the paths and texts of the custom-install and forum messages.

#include <QString>

#include <functional>

namespace korv {

class TDADataTable;
class TkxAttribute;
class TkxAttributeCategory;
class TkxAttributeCategoryList;
class TkxAttributeGroup;
class TkxDocumentCategory;
class TkxProductCategory;
class TqelSettings;

// The attribute category never shown, at any depth.
inline constexpr int HiddenAttributeCategoryId = 254;

// The text an attribute shows (the data module's display text).
using TAttributeDisplayText = std::function<QString(const TkxAttribute *)>;

// With the blank filter, whether one of the category's attributes, of its
// groups (attributes, then subgroups) or of its subcategories shows a text.
bool AttributeCategoryHasDisplayedValue(const TkxAttributeCategory *category, const TAttributeDisplayText &displayText);
// Whether a node is made for the category: never for id 254; with the filter
// only when it has a displayed value.
bool AttributeCategoryShown(const TkxAttributeCategory *category, bool filter, const TAttributeDisplayText &displayText);

// With the filter, only a category holding (itself or below) a document
// delivered for this vehicle: documents loaded for an earlier vehicle do not
// count.
bool DocumentCategoryShown(const TkxDocumentCategory *category, bool filter, int vehicleId);

// The manufacturer's check box of the product options ("<id>chk" in the
// "Rank\" settings, default on).
bool ManufacturerChecked(TqelSettings *rankSettings, int manufacturerId);

struct TVehicleProductFilter {
    int VehicleId = -1;
    TqelSettings *RankSettings = nullptr;
    bool UniversalProducts = false;
};
// A product of the vehicle from a checked manufacturer (universal ones only
// with UniversalProducts), here or in a subcategory.
bool ProductCategoryHasVehicleProduct(const TkxProductCategory *category, const TVehicleProductFilter &filter);
bool ProductCategoryShown(const TkxProductCategory *category, bool filter, const TVehicleProductFilter &filter2);

// The common-install category at the cursor of its table has a value for
// the vehicle: one of the rows of its attribute table (the detail of the
// current category) names an attribute of the structure with a non-blank
// value.
bool CommonInstallCategoryHasValue(TDADataTable *attributeTable, const TkxAttributeCategoryList *categories);

// The favourite codes of the vehicle frame.
namespace VehicleFavoriteCode {
inline constexpr char16_t SelectVehicle[] = u"VS";
inline constexpr char16_t BrowseVehicles[] = u"VB";
inline constexpr char16_t Details[] = u"VI";
inline constexpr char16_t AttributeCategory[] = u"AC";
inline constexpr char16_t Diagrams[] = u"DS";
inline constexpr char16_t DocumentCategory[] = u"DC";
inline constexpr char16_t Products[] = u"PS";
inline constexpr char16_t ProductCategory[] = u"PC";
inline constexpr char16_t CommonInstall[] = u"CIC";
inline constexpr char16_t TabularCategory[] = u"HCAT";
inline constexpr char16_t CategoryAction[] = u"CACT";
inline constexpr char16_t CommonInstallAction[] = u"CIACT";
inline constexpr char16_t MyInstalls[] = u"CI";
inline constexpr char16_t InstallerForums[] = u"CF";
// Read, never written.
inline constexpr char16_t Community[] = u"COM";
inline constexpr char16_t InstallsSelect[] = u"CIS";
inline constexpr char16_t InstallsBrowse[] = u"CIB";
} // namespace VehicleFavoriteCode

// Whether the code (any case) is one of the two action codes, whose images
// are those of the action named by the id.
bool IsActionFavoriteCode(const QString &code);
// The image and selected image of a favourite by its code (any case); the
// action codes are not answered here. Unknown codes: 37 and 38.
struct TFavoriteImages {
    int Image = 37;
    int Selected = 38;
};
TFavoriteImages VehicleFavoriteImages(const QString &code);

// A decimal id of a favourite value; false for anything else.
bool ReadFavoriteId(const QString &id, int &value);

// Where a custom-install message points: the last name of the path (the
// project, or the picture for the picture codes), the name of the folder
// holding it and that folder's path with a trailing separator. Either
// separator is taken; a trailing one is ignored.
struct TInstallPathParts {
    QString Name;
    QString FolderName;
    QString FolderPath;
};
TInstallPathParts SplitInstallPath(const QString &path);
// The path of a renamed project: the folder that held it, the new name and
// a separator.
QString RenamedProjectPath(const QString &path, const QString &newName);

} // namespace korv
