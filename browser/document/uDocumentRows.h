#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace korv {

class TkxDocument;
class TkxDocumentCategory;
class TkxDocumentCategoryList;
class TkxDocumentSearchResults;

// Which subcategories and documents a document grid lists. With the vehicle
// filter -1 every one; with a vehicle id the documents delivered for that
// vehicle and the subcategories holding one of them somewhere below.
bool HasVehicleDocuments(const TkxDocumentCategory &category, int vehicleFilter);
QList<TkxDocumentCategory *> DocumentCategoryRows(const TkxDocumentCategory &category, int vehicleFilter);
QList<TkxDocument *> DocumentRows(const TkxDocumentCategory &category, int vehicleFilter);

// Copies of the vehicle's documents below the level whose name contains
// the text (without regard to case): each category's own documents first,
// then its subcategories.
std::unique_ptr<TkxDocumentSearchResults> SearchVehicleDocuments(const TkxDocumentCategoryList &root,
                                                                 const QString &text, int vehicleFilter);

} // namespace korv
