// The vehicle and category favourites against the test process's own
// registry hive.

#include "QStringPrinter.h"

#include "Registry.h"
#include "kxCategoryFavorites.h"
#include "kxVehicleFavorites.h"

#include <gtest/gtest.h>

namespace korv::test {
namespace {

// The closing backslash belongs to the path and lets a test append the name of a subkey directly.
const QString kVehicleKey = QStringLiteral("Software\\Quellton, Inc.\\KORV\\Favorites\\");
const QString kCategoryKey = QStringLiteral("Software\\Quellton, Inc.\\KORV\\FavoriteCategories\\DocumentCategories");

// Gives the names sorted, because the registry promises no order, so expected lists must be sorted
// too. A missing key gives an empty list, the same as a key without values.
QStringList ValueNames(const QString &key)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key))
        return {};
    QStringList names = reg.GetValueNames();
    names.sort();
    return names;
}

// As the data module makes it.
class TestVehicleFavorites : public TkxVehicleFavoriteList {
public:
    TestVehicleFavorites() { SetKeyPath(kVehicleKey); }
};

class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRegistry reg;
        // Cleared before each test, so values left by one that stopped early cannot reach the
        // next.
        reg.DeleteKey(kVehicleKey);
        reg.DeleteKey(kCategoryKey);
    }
};

TEST_F(FavoritesTest, VehicleLoadSkipsWrongTypesAndValuesNotAboveZeroAndSaveDropsThem)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kVehicleKey, true));
        // One value that must load and three that must not: 0 and -3 are not above zero, and
        // "Text" has the wrong type even though it reads as 5.
        reg.WriteInteger(QStringLiteral("Civic"), 17);
        reg.WriteInteger(QStringLiteral("Zero"), 0);
        reg.WriteInteger(QStringLiteral("Negative"), -3);
        reg.WriteString(QStringLiteral("Text"), QStringLiteral("5"));
        // The leading backslash starts the path at the root key; without it the path would be
        // taken below the key already open.
        ASSERT_TRUE(reg.OpenKey(u'\\' + kVehicleKey + QStringLiteral("Sub"), true));
    }
    TkxVehicleFavoriteList list;
    // A new list starts with a different path, so without SetKeyPath the load would miss the
    // values written above.
    EXPECT_EQ(list.KeyPath(), u"Software\\KORV\\Favorites\\");
    list.SetKeyPath(kVehicleKey);
    list.Load();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->Caption, QStringLiteral("Civic"));
    EXPECT_EQ(list.GetItem(0)->VehicleId, 17);
    // Saving leaves only the values of the list in the key, so the three skipped ones disappear,
    // while the subkey stays.
    list.Save();
    EXPECT_EQ(ValueNames(kVehicleKey), QStringList({QStringLiteral("Civic")}));
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(kVehicleKey + QStringLiteral("Sub")));
}

TEST_F(FavoritesTest, EqualCaptionsAreBothKept)
{
    TestVehicleFavorites list;
    for (int id : {5, 6, 7}) {
        TkxVehicleFavorite *favorite = list.Add();
        // Each caption is set before the next favourite is added, so ids 5, 6 and 7 get "My
        // Truck", "My Truck (2)" and "My Truck (3)".
        favorite->SetCaption(list.UniqueCaption(QStringLiteral("My Truck")));
        favorite->SetVehicleId(id);
    }
    EXPECT_EQ(list.GetItem(1)->Caption, QStringLiteral("My Truck (2)"));
    EXPECT_EQ(list.GetItem(2)->Caption, QStringLiteral("My Truck (3)"));
    // A rename to another favourite's caption, whatever its case.
    EXPECT_EQ(list.UniqueCaption(QStringLiteral("MY TRUCK"), list.GetItem(2)), QStringLiteral("MY TRUCK (3)"));
    // The second argument is the favourite being renamed, whose own caption does not count as
    // taken. That is why "(3)" was free in the check above, and why the caption stays unchanged
    // here.
    EXPECT_EQ(list.UniqueCaption(QStringLiteral("My Truck (3)"), list.GetItem(2)), QStringLiteral("My Truck (3)"));
    // Captions set around the rule are still saved apart.
    list.GetItem(2)->SetCaption(QStringLiteral("my truck"));
    // Registry value names ignore case, so "My Truck" and "my truck" would share one value and the
    // reload would find two favourites instead of three.
    list.Save();
    TestVehicleFavorites loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.IndexOfVehicleId(7) >= 0, true);
    EXPECT_EQ(list.IndexOfVehicleId(42), -1);
}

TEST_F(FavoritesTest, ARefusedWriteLeavesTheKeyAsItWas)
{
    TestVehicleFavorites list;
    list.Add()->SetCaption(QStringLiteral("Kept"));
    list.GetItem(0)->SetVehicleId(1);
    list.Save();

    TkxVehicleFavorite *bad = list.Add();
    bad->SetCaption(QStringLiteral("line\nbreak"));
    bad->SetVehicleId(2);
    // Changes the good entry as well, so a save that stopped halfway would show up as 3 where 1 is
    // expected.
    list.GetItem(0)->SetVehicleId(3);
    for (bool enclosed : {false, true}) {
        if (enclosed) {
            // As at shutdown, inside the data module's batch.
            RegistryBatch outer(HKEY_CURRENT_USER);
            // The outer batch is still open when Save throws and ends with this block, so the read
            // below sees what is left after both.
            EXPECT_ANY_THROW(list.Save());
        } else {
            EXPECT_ANY_THROW(list.Save());
        }
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(kVehicleKey));
        EXPECT_EQ(reg.GetValueNames(), QStringList({QStringLiteral("Kept")}));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Kept")), 1);
    }
    // Returns the index the favourite had, or -1 for one that is not in the list.
    EXPECT_EQ(list.Remove(bad), 1);
    TkxVehicleFavorite stranger;
    EXPECT_EQ(list.Remove(&stranger), -1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(FavoritesTest, CategoryListsKeepTextValuesOnlyAndNeedAKey)
{
    TkxCategoryFavoriteList unset;
    unset.Add()->SetCaption(QStringLiteral("x"));
    unset.GetItem(0)->SetCategoryPath(QStringLiteral("C;1"));
    // Without a key path nothing is written, yet the Load that follows still empties the list.
    unset.Save();
    unset.Load();
    EXPECT_EQ(unset.GetCount(), 0);
    EXPECT_EQ(ValueNames(QStringLiteral("Software\\Quellton, Inc.\\KORV\\FavoriteCategories")), QStringList());

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kCategoryKey, true));
        // Of these four values, Wiring and Expand load. The empty text and the number are passed
        // over, and the next save removes them.
        reg.WriteString(QStringLiteral("Wiring"), QStringLiteral("D;12"));
        reg.WriteExpandString(QStringLiteral("Expand"), QStringLiteral("%X%"));
        reg.WriteString(QStringLiteral("Empty"), QString());
        reg.WriteInteger(QStringLiteral("Number"), 4);
    }
    TkxCategoryFavoriteList list;
    list.SetRootKey(HKEY_CURRENT_USER);
    list.SetKeyPath(kCategoryKey);
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    list.Save();
    EXPECT_EQ(ValueNames(kCategoryKey), QStringList({QStringLiteral("Expand"), QStringLiteral("Wiring")}));
    list.Load();
    // Looks the entry up by caption, since the order of loading is not fixed. Its text must come
    // back as written, with the percent signs in place.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetItem(i)->Caption == QStringLiteral("Expand")) {
            EXPECT_EQ(list.GetItem(i)->CategoryPath, QStringLiteral("%X%"));
        }
    }
}

} // namespace
} // namespace korv::test
