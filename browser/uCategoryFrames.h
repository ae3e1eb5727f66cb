#pragma once

#include <QString>

#include <functional>

namespace korv {

class TkxProductCategory;
class kxIntegerIntegerArrayArray;

// The manufacturer test of the product frame: the category's entry in the
// map (category id to manufacturer ids) names a manufacturer whose check
// box is on, or a subcategory passes.
bool PassesManufacturerTest(const TkxProductCategory *category, kxIntegerIntegerArrayArray *map,
                            const std::function<bool(int manufacturerId)> &checked);

// Whether the product frame shows a category: it passes the test of the
// non-universal map, or universal products are shown and it passes the test
// of the full map.
bool ShowsProductCategory(const TkxProductCategory *category, kxIntegerIntegerArrayArray *nonUniversalMap,
                          kxIntegerIntegerArrayArray *map, bool showUniversal,
                          const std::function<bool(int manufacturerId)> &checked);

// A vehicle folder name of the custom installs ("2004 FORD F-150 XLT"): the
// model year its first word reads as (Year -1 when it is no decimal number)
// and the vehicle's text below the year (the other words joined by single
// blanks, the first word alone when there is no other).
struct TVehicleFolderName {
    int Year = -1;
    QString VehicleText;
};
TVehicleFolderName SplitVehicleFolderName(const QString &name);

// The tree's order of the install frame's top level: years newest first,
// then "Other"; other texts by their text, without regard to case.
bool InstallGroupLess(const QString &left, const QString &right);

} // namespace korv
