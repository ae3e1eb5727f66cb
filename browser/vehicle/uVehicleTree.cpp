/*
 * Decides which categories of the vehicle tree get a node, and translates favourite codes and
 * install paths. The Shown functions let everything through when the filter is off, apart from the
 * one hidden attribute category; with it on, attribute and product categories are searched
 * recursively until the first match. The caller supplies the display text, the settings and the
 * vehicle id, so nothing is kept between calls. The path functions work on text alone and do not
 * touch the disk.
 */
#include "uVehicleTree.h"

#include "DADataTable.h"
#include "kxAttributeStructure.h"
#include "kxDocumentStructure.h"
#include "kxProductStructure.h"
#include "qelSettings.h"

namespace korv {

namespace {

bool AttributesShowText(const TkxAttributeList *attributes, const TAttributeDisplayText &displayText)
{
    for (int i = 0; i < attributes->GetCount(); ++i) {
        // The text is tested as it comes, without trimming, so a text of blanks counts as shown.
        if (!displayText(attributes->Items(i)).isEmpty())
            return true;
    }
    return false;
}

bool GroupsShowText(const TkxAttributeGroupList *groups, const TAttributeDisplayText &displayText)
{
    for (int i = 0; i < groups->GetCount(); ++i) {
        const TkxAttributeGroup *group = groups->Items(i);
        if (AttributesShowText(group->Attributes(), displayText) || GroupsShowText(group->Groups(), displayText))
            return true;
    }
    return false;
}

} // namespace

// The category's own attributes and groups are tried before its subcategories, and the first text
// found ends the search. A parent therefore counts as filled when only a deep descendant has a
// value, which keeps the path to that descendant visible.
bool AttributeCategoryHasDisplayedValue(const TkxAttributeCategory *category, const TAttributeDisplayText &displayText)
{
    if (AttributesShowText(category->Attributes(), displayText) || GroupsShowText(category->Groups(), displayText))
        return true;
    const TkxAttributeCategoryList *children = category->Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (AttributeCategoryHasDisplayedValue(children->Items(i), displayText))
            return true;
    }
    return false;
}

bool AttributeCategoryShown(const TkxAttributeCategory *category, bool filter, const TAttributeDisplayText &displayText)
{
    // This test comes before the filter, so the category stays hidden even with the filter off.
    if (category->CategoryId == HiddenAttributeCategoryId)
        return false;
    return !filter || AttributeCategoryHasDisplayedValue(category, displayText);
}

bool DocumentCategoryShown(const TkxDocumentCategory *category, bool filter, int vehicleId)
{
    return !filter || category->HasVehicleDocument(vehicleId);
}

bool ManufacturerChecked(TqelSettings *rankSettings, int manufacturerId)
{
    // Without settings every manufacturer counts as checked. Manufacturer 12 is looked up as
    // "12chk".
    return !rankSettings || rankSettings->GetBoolean(QString::number(manufacturerId) + QStringLiteral("chk"), true);
}

bool ProductCategoryHasVehicleProduct(const TkxProductCategory *category, const TVehicleProductFilter &filter)
{
    const TkxProductList *products = category->Products();
    for (int i = 0; i < products->GetCount(); ++i) {
        const TkxProduct *product = products->GetItem(i);
        // All three conditions must hold for the same product; a universal product still has to
        // carry the filter's vehicle id.
        if (product->VehicleId == filter.VehicleId && ManufacturerChecked(filter.RankSettings, product->ManufacturerId)
            && (!product->Universal || filter.UniversalProducts))
            return true;
    }
    const TkxProductCategoryList *children = category->Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (ProductCategoryHasVehicleProduct(children->Items(i), filter))
            return true;
    }
    return false;
}

bool ProductCategoryShown(const TkxProductCategory *category, bool filter, const TVehicleProductFilter &products)
{
    // HasAnyProducts is asked first, so the recursive search is skipped when it answers no.
    return !filter || (category->HasAnyProducts() && ProductCategoryHasVehicleProduct(category, products));
}

bool CommonInstallCategoryHasValue(TDADataTable *attributeTable, const TkxAttributeCategoryList *categories)
{
    if (!attributeTable->Active())
        return false;
    const int field = attributeTable->FieldByName(QStringLiteral("AttributeId"));
    // The loop moves the table's own cursor and does not restore it: it ends on the matching row,
    // or past the last one when nothing matches.
    for (attributeTable->First(); !attributeTable->Eof(); attributeTable->Next()) {
        if (attributeTable->IsNull(field))
            continue;
        const int attributeId = attributeTable->AsInteger(field);
        // Both tests are needed: the value must hold more than blanks, and the attribute itself
        // must be found in the structure.
        if (!categories->GetAttributeValue(attributeId).trimmed().isEmpty() && categories->FindAttribute(attributeId))
            return true;
    }
    return false;
}

bool IsActionFavoriteCode(const QString &code)
{
    return code.compare(QStringView(VehicleFavoriteCode::CategoryAction), Qt::CaseInsensitive) == 0
           || code.compare(QStringView(VehicleFavoriteCode::CommonInstallAction), Qt::CaseInsensitive) == 0;
}

TFavoriteImages VehicleFavoriteImages(const QString &code)
{
    namespace C = VehicleFavoriteCode;
    // Codes missing from this table, such as those of the attribute, document and product
    // categories, fall through to the default pair of TFavoriteImages. A listed code uses one
    // image for both states.
    static const struct {
        const char16_t *Code;
        int Image;
    } fixed[] = {
        {C::SelectVehicle, 21}, {C::InstallsSelect, 21}, {C::BrowseVehicles, 22}, {C::InstallsBrowse, 22},
        {C::Details, 36},       {C::Diagrams, 39},       {C::Products, 45},       {C::MyInstalls, 40},
        {C::InstallerForums, 48}, {C::Community, 49},
    };
    for (const auto &row : fixed) {
        if (code.compare(QStringView(row.Code), Qt::CaseInsensitive) == 0)
            return {row.Image, row.Image};
    }
    return {};
}

// On failure the caller's value is left untouched, because toInt answers 0 for bad text and that
// could pass for an id. Empty text and numbers beyond the range of int fail too.
bool ReadFavoriteId(const QString &id, int &value)
{
    bool ok = false;
    const int read = id.toInt(&ok, 10);
    if (ok)
        value = read;
    return ok;
}

namespace {

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The position of the last separator before `end`, -1 for none.
qsizetype LastSeparator(const QString &path, qsizetype end)
{
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (IsSeparator(path.at(i)))
            return i;
    }
    return -1;
}

} // namespace

// For "a/b/c/" the end moves back to 5 and the name starts at 4, giving the name "c", the folder
// path "a/b/" and the folder name "b". A path of separators alone gives three empty parts.
TInstallPathParts SplitInstallPath(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && IsSeparator(path.at(end - 1)))
        --end;
    // LastSeparator answers -1 when there is none, so adding 1 gives 0, the start of the path.
    const qsizetype nameStart = LastSeparator(path, end) + 1;
    TInstallPathParts parts;
    parts.Name = path.mid(nameStart, end - nameStart);
    if (nameStart == 0)
        return parts;
    parts.FolderPath = path.left(nameStart);
    const qsizetype folderEnd = nameStart - 1;
    // The search ends before the separator that closes the folder. For "/c" nothing precedes it,
    // so the folder name is empty while the folder path is "/".
    const qsizetype folderStart = LastSeparator(path, folderEnd) + 1;
    parts.FolderName = path.mid(folderStart, folderEnd - folderStart);
    return parts;
}

QString RenamedProjectPath(const QString &path, const QString &newName)
{
    const TInstallPathParts parts = SplitInstallPath(path);
    // The separator that closed the folder path is used again, so "a\b" renamed to "c" gives
    // "a\c\". A path without a folder gets "/".
    const QChar separator = parts.FolderPath.isEmpty() ? QChar(u'/') : parts.FolderPath.back();
    return parts.FolderPath + newName + separator;
}

} // namespace korv
