/*
 * Works out which subcategories and products a product grid lists, in what order makers sort, and
 * a few texts the grid shows. IsProductShown is the base test on the check boxes and the universal
 * switch; ProductGetsRow adds the vehicle filter, and the category tests carry these down through
 * subcategories. Settings and maps are read afresh on each call, with no result kept, so a changed
 * check box counts from the next call. The row lists point to the caller's own objects and are
 * valid only while those live.
 */
#include "uProductRows.h"

#include "kxCommon_Intf.h"
#include "kxProductStructure.h"
#include "qelSettings.h"
#include "DateTime.h"
#include "Exception.h"
#include "qelStringFuncs.h"

#include <QDate>

namespace korv {
namespace {

// The first entry with the id wins; a null map ends the loop before it starts and gives null, like
// an id that has no entry.
const kxIntegerIntegerArray *EntryFor(const kxIntegerIntegerArrayArray *map, int categoryId)
{
    for (int i = 0; map && i < map->Count(); ++i) {
        const kxIntegerIntegerArray *entry = map->GetItems(i);
        if (entry && entry->Id == categoryId)
            return entry;
    }
    return nullptr;
}

// `text` must already be in upper case, because only the product's side is raised here. An empty
// text is contained in any string, so it matches all products of the vehicle.
void CollectVehicleProducts(const TkxProductCategoryList &level, const QString &text, int vehicleFilter,
                            TkxProductSearchResults &results)
{
    for (int i = 0; i < level.GetCount(); ++i) {
        const TkxProductCategory *category = level.Items(i);
        const TkxProductList *products = category->Products();
        for (int j = 0; j < products->GetCount(); ++j) {
            const TkxProduct *product = products->GetItem(j);
            if (product->VehicleId != vehicleFilter)
                continue;
            if (product->PartNumber.toUpper().contains(text) || product->Description.toUpper().contains(text))
                results.Add()->Assign(*product);
        }
        CollectVehicleProducts(*category->Categories(), text, vehicleFilter, results);
    }
}

} // namespace

bool TProductRowRules::IsManufacturerChecked(int manufacturerId) const
{
    return !RankSettings || RankSettings->GetBoolean(QString::number(manufacturerId) + QStringLiteral("chk"), true);
}

int TProductRowRules::ManufacturerRank(int manufacturerId) const
{
    return RankSettings ? RankSettings->GetInteger(QString::number(manufacturerId), -1) : -1;
}

bool TProductRowRules::IsProductShown(const TkxProduct &product) const
{
    return IsManufacturerChecked(product.ManufacturerId) && (!product.Universal || ShowUniversal);
}

bool TProductRowRules::ProductGetsRow(const TkxProduct &product, int vehicleFilter) const
{
    // The settings apply in both modes; catalogue mode only drops the comparison of vehicle ids.
    return IsProductShown(product) && (vehicleFilter == CatalogueFilter || product.VehicleId == vehicleFilter);
}

bool TProductRowRules::HasShownProducts(const TkxProductCategory &category, int vehicleFilter) const
{
    const TkxProductCategoryList *children = category.Categories();
    // Subcategories come first and the first hit ends the search; a category with nothing shown at
    // any depth gives false.
    for (int i = 0; i < children->GetCount(); ++i) {
        if (HasShownProducts(*children->Items(i), vehicleFilter))
            return true;
    }
    const TkxProductList *products = category.Products();
    for (int i = 0; i < products->GetCount(); ++i) {
        if (ProductGetsRow(*products->GetItem(i), vehicleFilter))
            return true;
    }
    return false;
}

bool TProductRowRules::HasShownManufacturers(const TkxProductCategory &category, int vehicleFilter,
                                             const kxIntegerIntegerArrayArray *map) const
{
    // In vehicle mode a shown product in memory is enough, even where the map has no entry for the
    // category.
    if (vehicleFilter > CatalogueFilter && HasShownProducts(category, vehicleFilter))
        return true;
    if (const kxIntegerIntegerArray *entry = EntryFor(map, category.CategoryId)) {
        // The cast is there only because GetItems is called on a const entry; the ids are read,
        // not changed, and may be null.
        const kxIntegerArray *ids = const_cast<kxIntegerIntegerArray *>(entry)->GetItems();
        for (int i = 0; ids && i < ids->Count(); ++i) {
            if (IsManufacturerChecked(ids->GetItems(i)))
                return true;
        }
    }
    const TkxProductCategoryList *children = category.Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (HasShownManufacturers(*children->Items(i), vehicleFilter, map))
            return true;
    }
    return false;
}

bool TProductRowRules::CategoryHasShownManufacturers(const TkxProductCategory &category, int vehicleFilter) const
{
    // Any filter above -1 picks the vehicle's map: 0 and 57 do, -1 takes the catalogue's.
    return HasShownManufacturers(category, vehicleFilter,
                                 vehicleFilter > CatalogueFilter ? VehicleCategoryManufacturers
                                                                 : CategoryManufacturers);
}

bool TProductRowRules::CategoryHasShownNonUniversalManufacturers(const TkxProductCategory &category,
                                                                 int vehicleFilter) const
{
    return HasShownManufacturers(category, vehicleFilter,
                                 vehicleFilter > CatalogueFilter ? VehicleCategoryNonUniversalManufacturers
                                                                 : CategoryNonUniversalManufacturers);
}

bool TProductRowRules::IsCategoryShown(const TkxProductCategory &category, int vehicleFilter) const
{
    // The full map counts only while universal products show; otherwise a category whose makers
    // offer nothing but universal products there would be listed with no rows to open.
    return HasShownProducts(category, vehicleFilter)
           || CategoryHasShownNonUniversalManufacturers(category, vehicleFilter)
           || (ShowUniversal && CategoryHasShownManufacturers(category, vehicleFilter));
}

QList<TkxProductCategory *> TProductRowRules::CategoryRows(const TkxProductCategory &category,
                                                           int vehicleFilter) const
{
    QList<TkxProductCategory *> rows;
    const TkxProductCategoryList *children = category.Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (IsCategoryShown(*children->Items(i), vehicleFilter))
            rows << children->Items(i);
    }
    return rows;
}

QList<TkxProduct *> TProductRowRules::ProductRows(const TkxProductCategory &category, int vehicleFilter) const
{
    QList<TkxProduct *> rows;
    const TkxProductList *products = category.Products();
    for (int i = 0; i < products->GetCount(); ++i) {
        if (ProductGetsRow(*products->GetItem(i), vehicleFilter))
            rows << products->GetItem(i);
    }
    return rows;
}

QList<TkxProduct *> TProductRowRules::ResultRows(const TkxProductSearchResults &results) const
{
    // SearchVehicleProducts ignores the check boxes and the universal switch, so its hits are
    // sorted out here; the vehicle is not tested again.
    QList<TkxProduct *> rows;
    for (int i = 0; i < results.GetCount(); ++i) {
        if (IsProductShown(*results.GetItem(i)))
            rows << results.GetItem(i);
    }
    return rows;
}

std::unique_ptr<TkxProductSearchResults> TProductRowRules::SearchVehicleProducts(const TkxProductCategoryList &root,
                                                                                 const QString &text,
                                                                                 int vehicleFilter) const
{
    auto results = std::make_unique<TkxProductSearchResults>();
    CollectVehicleProducts(root, text.toUpper(), vehicleFilter, *results);
    return results;
}

int TProductRowRules::CompareManufacturers(int manufacturerIdA, const QString &nameA, int manufacturerIdB,
                                           const QString &nameB) const
{
    const int rankA = ManufacturerRank(manufacturerIdA);
    const int rankB = ManufacturerRank(manufacturerIdB);
    // Equal ranks include two unranked makers, both -1, so the name decides. The -1 tests must
    // come before the numeric one: with ranks -1 and 2 the first maker gives 1 and goes last,
    // while a plain comparison would put it first.
    if (rankA == rankB)
        return QString::compare(nameA, nameB, Qt::CaseSensitive);
    if (rankA == -1)
        return 1;
    if (rankB == -1)
        return -1;
    return rankA < rankB ? -1 : 1;
}

double ParseListDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    // The US form goes first; only when it throws an Exception is the text tried as ISO, where a
    // text like "2024-02-30" gives an invalid QDate and so 0.
    try {
        return ParseUSDate(text.trimmed());
    } catch (const Exception &) {
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        return date.isValid() ? ToDate(date) : 0;
    }
}

QString ProductCategoryDescription(const TkxProductCategory &category)
{
    return QStringLiteral("Category for distinguishing ") + SingularOf(category.Category).toLower()
           + QStringLiteral(" products");
}

QString ProductDescriptionText(const TkxProduct &product)
{
    return product.Description.isEmpty() ? QStringLiteral("No description available at this time")
                                         : product.Description;
}

} // namespace korv
