#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace korv {

class TkxProduct;
class TkxProductCategory;
class TkxProductCategoryList;
class TkxProductSearchResults;
class TqelSettings;
class kxIntegerIntegerArrayArray;

// The vehicle filter of catalogue mode: every product of a category.
inline constexpr int CatalogueFilter = -1;

// Which categories and products a product grid lists, and how its
// Manufacturer column orders them. The vehicle filter is -1 in catalogue
// mode, else the id of the vehicle whose products are listed.
class TProductRowRules {
public:
    // "<id>chk" (shown, default true) and "<id>" (rank, default -1) of the
    // ranking settings; null answers the defaults.
    TqelSettings *RankSettings = nullptr;
    // The setting "UniversalProducts".
    bool ShowUniversal = false;
    // Category id -> manufacturer ids, of the catalogue and of the vehicle
    // shown, each also of non-universal products only; null maps are empty.
    kxIntegerIntegerArrayArray *CategoryManufacturers = nullptr;
    kxIntegerIntegerArrayArray *CategoryNonUniversalManufacturers = nullptr;
    kxIntegerIntegerArrayArray *VehicleCategoryManufacturers = nullptr;
    kxIntegerIntegerArrayArray *VehicleCategoryNonUniversalManufacturers = nullptr;

    bool IsManufacturerChecked(int manufacturerId) const;
    // -1: unranked.
    int ManufacturerRank(int manufacturerId) const;
    // Its manufacturer is checked and it is not universal unless those show.
    bool IsProductShown(const TkxProduct &product) const;
    bool ProductGetsRow(const TkxProduct &product, int vehicleFilter) const;
    // A shown product of the filter in the category or below it, in memory.
    bool HasShownProducts(const TkxProductCategory &category, int vehicleFilter) const;
    // The structure's maps say a checked manufacturer has products in the
    // category or below it (in vehicle mode also products in memory do).
    bool CategoryHasShownManufacturers(const TkxProductCategory &category, int vehicleFilter) const;
    bool CategoryHasShownNonUniversalManufacturers(const TkxProductCategory &category, int vehicleFilter) const;
    // A subcategory is listed before its products were ever loaded when the
    // structure says a shown manufacturer has products in it.
    bool IsCategoryShown(const TkxProductCategory &category, int vehicleFilter) const;

    // The rows of a category: its listed subcategories, then its products
    // that get a row, each in list order.
    QList<TkxProductCategory *> CategoryRows(const TkxProductCategory &category, int vehicleFilter) const;
    QList<TkxProduct *> ProductRows(const TkxProductCategory &category, int vehicleFilter) const;
    // The results that get a row: those the settings do not hide.
    QList<TkxProduct *> ResultRows(const TkxProductSearchResults &results) const;

    // Copies of the vehicle's products below the level whose part number,
    // or failing that description, contains the text (without regard to
    // case): each category's own products first, then its subcategories.
    std::unique_ptr<TkxProductSearchResults> SearchVehicleProducts(const TkxProductCategoryList &root,
                                                                   const QString &text, int vehicleFilter) const;

    // The Manufacturer column's ascending order of two products: by rank,
    // unranked last, then by name (case-sensitive, ordinal).
    int CompareManufacturers(int manufacturerIdA, const QString &nameA, int manufacturerIdB,
                             const QString &nameB) const;

private:
    bool HasShownManufacturers(const TkxProductCategory &category, int vehicleFilter,
                               const kxIntegerIntegerArrayArray *map) const;
};

// A date text of the catalogue's lists: "m/d/yyyy" as the services send
// it (an ISO date is read too); 0 for an empty text or one that is no
// date, which then shows no date rather than failing the whole list.
double ParseListDate(const QString &text);

// "Category for distinguishing <singular in lower case> products".
QString ProductCategoryDescription(const TkxProductCategory &category);
// The description shown for a product; a fixed text for none.
QString ProductDescriptionText(const TkxProduct &product);

} // namespace korv
