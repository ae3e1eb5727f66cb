/*
 * Decides whether a product category is shown, splits vehicle folder names and orders the top
 * level of the install tree. ShowsProductCategory runs the recursive PassesManufacturerTest on the
 * non-universal map and, if that fails and universal products show, on the full map. The functions
 * keep no state; whether a manufacturer is checked comes from the caller's `checked`, which must
 * hold a callable.
 */
#include "uCategoryFrames.h"

#include "kxCommon_Intf.h"
#include "kxProductStructure.h"

#include <QStringList>

namespace korv {

bool PassesManufacturerTest(const TkxProductCategory *category, kxIntegerIntegerArrayArray *map,
                            const std::function<bool(int manufacturerId)> &checked)
{
    if (!category)
        return false;
    if (map) {
        for (int i = 0; i < map->Count(); ++i) {
            kxIntegerIntegerArray *entry = map->GetItems(i);
            if (!entry || entry->Id != category->CategoryId)
                continue;
            kxIntegerArray *ids = entry->GetItems();
            for (int j = 0; ids && j < ids->Count(); ++j) {
                if (checked(ids->GetItems(j)))
                    return true;
            }
            // Only the first entry with the id counts; when none of its makers is checked, the
            // subcategories still get their turn.
            break;
        }
    }
    TkxProductCategoryList *children = category->Categories();
    for (int i = 0; children && i < children->GetCount(); ++i) {
        if (PassesManufacturerTest(children->Items(i), map, checked))
            return true;
    }
    return false;
}

bool ShowsProductCategory(const TkxProductCategory *category, kxIntegerIntegerArrayArray *nonUniversalMap,
                          kxIntegerIntegerArrayArray *map, bool showUniversal,
                          const std::function<bool(int manufacturerId)> &checked)
{
    return PassesManufacturerTest(category, nonUniversalMap, checked)
           || (showUniversal && PassesManufacturerTest(category, map, checked));
}

TVehicleFolderName SplitVehicleFolderName(const QString &name)
{
    // "2004 Wagon LX" gives 2004 and "Wagon LX"; "Wagon" gives -1 and "Wagon"; a blank name keeps
    // the defaults.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    TVehicleFolderName result;
    if (words.isEmpty())
        return result;
    bool number = false;
    const int year = words.first().toInt(&number);
    result.Year = number ? year : -1;
    result.VehicleText = words.size() > 1 ? words.mid(1).join(u' ') : words.first();
    return result;
}

bool InstallGroupLess(const QString &left, const QString &right)
{
    const auto isOther = [](const QString &text) { return text.compare(u"Other", Qt::CaseInsensitive) == 0; };
    // Exactly one side is "Other" here: "2004" against "Other" gives true, the reverse false. Two
    // of them fall through and compare equal.
    if (isOther(left) != isOther(right))
        return isOther(right);
    bool leftNumber = false, rightNumber = false;
    const int leftYear = left.toInt(&leftNumber);
    const int rightYear = right.toInt(&rightNumber);
    if (leftNumber && rightNumber)
        return leftYear > rightYear;
    return left.compare(right, Qt::CaseInsensitive) < 0;
}

} // namespace korv
