/*
 * Checks the plain functions behind the vehicle tree without building any tree widget. The filter
 * tests assemble small category structures in memory and ask whether a node would show, first with
 * one setting and then with another, so each expectation depends on the changes made before it.
 * The remaining tests run tables of inputs through the favourite code, id and install path
 * helpers, including unknown, empty and malformed input.
 */
#include "uVehicleTree.h"

#include "kxAttributeStructure.h"
#include "kxDocumentStructure.h"
#include "kxProductStructure.h"
#include "qelSettings.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// Passed to AttributeCategoryShown as the way to read a value. Because it trims, a value of spaces
// alone counts as blank.
QString ValueText(const TkxAttribute *attribute)
{
    return attribute->Value().trimmed();
}

// The list creates the attribute and hands back a pointer for later changes. Without a value the
// attribute is blank, which the blank category test relies on.
TkxAttribute *AddAttribute(TkxAttributeList *list, int id, const QString &value = QString())
{
    TkxAttribute *attribute = list->Add();
    attribute->AttributeId = id;
    attribute->SetValue(value);
    return attribute;
}

TkxAttributeCategory *AddCategory(TkxAttributeCategoryList *list, int id)
{
    TkxAttributeCategory *category = list->Add();
    category->CategoryId = id;
    return category;
}

// Id 254 is refused with the filter off and on, at the top level and nested, although both
// categories hold a value that would otherwise make them show.
TEST(VehicleTreeFilters, HiddenCategoryAtAnyDepthWhateverItsContent)
{
    TkxAttributeStructure structure;
    TkxAttributeCategory *top = AddCategory(structure.Categories(), 254);
    AddAttribute(top->Attributes(), 1, QStringLiteral("YES"));
    TkxAttributeCategory *parent = AddCategory(structure.Categories(), 1);
    TkxAttributeCategory *nested = AddCategory(parent->Categories(), 254);
    AddAttribute(nested->Attributes(), 2, QStringLiteral("RED"));
    for (bool filter : {false, true}) {
        EXPECT_FALSE(AttributeCategoryShown(top, filter, ValueText));
        EXPECT_FALSE(AttributeCategoryShown(nested, filter, ValueText));
    }
    // The parent shows by its hidden child's value; only the 254 node goes.
    EXPECT_TRUE(AttributeCategoryShown(parent, true, ValueText));
}

TEST(VehicleTreeFilters, BlankCategoryFoundThroughNestedGroupsAndSubcategories)
{
    TkxAttributeStructure structure;
    TkxAttributeCategory *category = AddCategory(structure.Categories(), 5);
    TkxAttributeGroup *group = category->Groups()->Add();
    TkxAttributeGroup *subgroup = group->Groups()->Add();
    TkxAttribute *deep = AddAttribute(subgroup->Attributes(), 7);
    AddAttribute(category->Attributes(), 8);
    TkxAttributeCategory *child = AddCategory(category->Categories(), 6);
    TkxAttribute *inChild = AddAttribute(child->Attributes(), 9);

    // With the filter off, a category shows even though all three attributes below it are blank.
    EXPECT_TRUE(AttributeCategoryShown(category, false, ValueText));
    EXPECT_FALSE(AttributeCategoryShown(category, true, ValueText));
    // One value two groups down is enough to show the whole category.
    deep->SetValue(QStringLiteral("12V"));
    EXPECT_TRUE(AttributeCategoryShown(category, true, ValueText));
    // Clearing the group's value first leaves the subcategory as the only possible source, so the
    // next results test that path alone.
    deep->SetValue(QString());
    inChild->SetValue(QStringLiteral("  "));
    EXPECT_FALSE(AttributeCategoryShown(category, true, ValueText));
    inChild->SetValue(QStringLiteral("X"));
    EXPECT_TRUE(AttributeCategoryShown(category, true, ValueText));
}

TEST(VehicleTreeFilters, DocumentsCountOnlyForTheShownVehicle)
{
    TkxDocumentCategory category;
    TkxDocumentCategory *child = category.Categories()->Add();
    TkxDocument *document = child->Documents()->Add();
    document->SetVehicleId(101);
    // Documents loaded for vehicle 101 are still in memory when 205 shows.
    EXPECT_TRUE(category.HasAnyDocuments());
    EXPECT_TRUE(DocumentCategoryShown(&category, true, 101));
    // HasAnyDocuments is still true here, so the filter has to compare vehicle ids rather than ask
    // whether documents exist.
    EXPECT_FALSE(DocumentCategoryShown(&category, true, 205));
    EXPECT_TRUE(DocumentCategoryShown(&category, false, 205));
}

TEST(VehicleTreeFilters, ProductsOfTheVehicleFromCheckedManufacturers)
{
    TkxProductCategory category;
    TkxProductCategory *child = category.Categories()->Add();
    TkxProduct *product = child->Products()->Add();
    product->ManufacturerId = 3;
    product->VehicleId = 101;
    TqelSettings rank;
    // The filter holds a pointer to the settings, so later changes to rank take effect without
    // building it again.
    TVehicleProductFilter filter{101, &rank, false};

    // No setting exists yet for manufacturer 3, and a missing setting counts as checked.
    EXPECT_TRUE(ProductCategoryShown(&category, true, filter));
    filter.VehicleId = 205;
    EXPECT_FALSE(ProductCategoryShown(&category, true, filter));
    EXPECT_TRUE(ProductCategoryShown(&category, false, filter));
    filter.VehicleId = 101;
    // The key is the manufacturer id followed by "chk", so id 3 reads "3chk".
    rank.SetBoolean(QStringLiteral("3chk"), false);
    EXPECT_FALSE(ProductCategoryShown(&category, true, filter));
    rank.SetBoolean(QStringLiteral("3chk"), true);
    product->Universal = true;
    // A universal product stays out even when its vehicle and manufacturer both match, until
    // UniversalProducts is switched on.
    EXPECT_FALSE(ProductCategoryShown(&category, true, filter));
    filter.UniversalProducts = true;
    EXPECT_TRUE(ProductCategoryShown(&category, true, filter));
}

TEST(VehicleFavoriteCodes, ImagesByCode)
{
    struct Case {
        const char *code;
        int image, selected;
    };
    // The lower case "vb" gets its own image 22 rather than the fallback, so case does not matter
    // there. Unknown and empty codes fall back to 37, with 38 when selected.
    const Case cases[] = {
        {"VS", 21, 21}, {"vb", 22, 22}, {"VI", 36, 36}, {"AC", 37, 38},  {"DS", 39, 39},  {"DC", 37, 38},
        {"PS", 45, 45}, {"PC", 37, 38}, {"CIC", 37, 38}, {"HCAT", 37, 38}, {"CI", 40, 40}, {"CF", 48, 48},
        {"COM", 49, 49}, {"CIS", 21, 21}, {"CIB", 22, 22}, {"XYZ", 37, 38}, {"", 37, 38},
    };
    for (const Case &c : cases) {
        const TFavoriteImages images = VehicleFavoriteImages(QString::fromLatin1(c.code));
        EXPECT_EQ(images.Image, c.image) << c.code;
        EXPECT_EQ(images.Selected, c.selected) << c.code;
    }
    EXPECT_TRUE(IsActionFavoriteCode(QStringLiteral("cact")));
    EXPECT_TRUE(IsActionFavoriteCode(QStringLiteral("CIACT")));
    EXPECT_FALSE(IsActionFavoriteCode(QStringLiteral("CI")));
}

TEST(VehicleFavoriteCodes, IdsAreDecimalNumbersOnly)
{
    // The value -7 is a marker: a refused text must leave the caller's variable untouched, so it
    // is set again before each bad input.
    int value = -7;
    EXPECT_TRUE(ReadFavoriteId(QStringLiteral("254"), value));
    EXPECT_EQ(value, 254);
    for (const char *bad : {"", "12a", "0x10", "1;2", " "}) {
        value = -7;
        EXPECT_FALSE(ReadFavoriteId(QString::fromLatin1(bad), value)) << bad;
        EXPECT_EQ(value, -7);
    }
}

TEST(InstallPaths, SplitsProjectAndVehicleFolder)
{
    struct Case {
        const char *path, *name, *folderName, *folderPath;
    };
    // A separator at the end is ignored, the last part becomes the name, and the folder path keeps
    // its closing separator. Both slash styles work, and a file splits like a folder: front.jpg
    // lies in Amp. A path of one part has no folder, so both folder fields are empty.
    const Case cases[] = {
        {"/home/u/Custom Installs/2004 FORD F-150 PICKUP XLT/Remote Start/", "Remote Start",
         "2004 FORD F-150 PICKUP XLT", "/home/u/Custom Installs/2004 FORD F-150 PICKUP XLT/"},
        {"C:\\Installs\\2012 TOYOTA HILUX\\Amp\\", "Amp", "2012 TOYOTA HILUX", "C:\\Installs\\2012 TOYOTA HILUX\\"},
        {"/i/2004 FORD/Amp/front.jpg", "front.jpg", "Amp", "/i/2004 FORD/Amp/"},
        {"Amp/", "Amp", "", ""},
    };
    for (const Case &c : cases) {
        const TInstallPathParts parts = SplitInstallPath(QString::fromUtf8(c.path));
        EXPECT_EQ(parts.Name, QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(parts.FolderName, QString::fromUtf8(c.folderName)) << c.path;
        EXPECT_EQ(parts.FolderPath, QString::fromUtf8(c.folderPath)) << c.path;
    }
    EXPECT_EQ(RenamedProjectPath(QStringLiteral("/i/2004 FORD/Amp/"), QStringLiteral("Sub")),
              QStringLiteral("/i/2004 FORD/Sub/"));
}

} // namespace
} // namespace korv
