/*
 * Chooses which subcategories and documents a grid lists for a vehicle filter, and searches a
 * whole category tree for document names. The row functions look one level deep and answer
 * pointers to the tree's own objects, so their lists must not outlive the tree. The search walks
 * down through all levels and fills a result object that the caller owns.
 */
#include "uDocumentRows.h"

#include "kxDocumentStructure.h"

namespace korv {
namespace {

// `text` must arrive in upper case, because only the document's name is converted here; an empty
// text matches each name. Unlike in the row functions, -1 is compared as an ordinary vehicle id
// and does not switch the filter off.
void CollectVehicleDocuments(const TkxDocumentCategoryList &level, const QString &text, int vehicleFilter,
                             TkxDocumentSearchResults &results)
{
    for (int i = 0; i < level.GetCount(); ++i) {
        const TkxDocumentCategory *category = level.Items(i);
        const TkxDocumentList *documents = category->Documents();
        for (int j = 0; j < documents->GetCount(); ++j) {
            const TkxDocument *document = documents->GetItem(j);
            if (document->VehicleId == vehicleFilter && document->DocumentName.toUpper().contains(text))
                results.Add()->Assign(*document);
        }
        CollectVehicleDocuments(*category->Categories(), text, vehicleFilter, results);
    }
}

} // namespace

bool HasVehicleDocuments(const TkxDocumentCategory &category, int vehicleFilter)
{
    return vehicleFilter == -1 || category.HasVehicleDocument(vehicleFilter);
}

QList<TkxDocumentCategory *> DocumentCategoryRows(const TkxDocumentCategory &category, int vehicleFilter)
{
    QList<TkxDocumentCategory *> rows;
    const TkxDocumentCategoryList *children = category.Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (HasVehicleDocuments(*children->Items(i), vehicleFilter))
            rows << children->Items(i);
    }
    return rows;
}

QList<TkxDocument *> DocumentRows(const TkxDocumentCategory &category, int vehicleFilter)
{
    QList<TkxDocument *> rows;
    const TkxDocumentList *documents = category.Documents();
    for (int i = 0; i < documents->GetCount(); ++i) {
        TkxDocument *document = documents->GetItem(i);
        if (vehicleFilter == -1 || document->VehicleId == vehicleFilter)
            rows << document;
    }
    return rows;
}

std::unique_ptr<TkxDocumentSearchResults> SearchVehicleDocuments(const TkxDocumentCategoryList &root,
                                                                 const QString &text, int vehicleFilter)
{
    auto results = std::make_unique<TkxDocumentSearchResults>();
    CollectVehicleDocuments(root, text.toUpper(), vehicleFilter, *results);
    return results;
}

} // namespace korv
