// Deep copy by version level, ownership, and the array operations with their
// storage growth and error texts.

#include "tstRemoting_Intf.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the base class, so it can fill a kxVehicle2 too but leaves RightHandDrive alone; tests
// that need that field set it themselves. The getters create the sub-structures on first use, so
// after this call all four are held. With id 1 the year is 1991 and the trim "Trim 1".
void FillVehicle(kxVehicle &v, int id)
{
    v.VehicleID = id;
    v.Publish = true;
    v.Year = 1990 + id;
    v.Trim = u"Trim %1"_s.arg(id);
    v.Deleted = true;
    v.CreateDate = u"c%1"_s.arg(id);
    v.UpdateDate = u"u%1"_s.arg(id);
    v.GetMake()->Make = u"Make %1"_s.arg(id);
    v.GetModel()->Model = u"Model %1"_s.arg(id);
    v.GetBodyType()->BodyType = u"Body %1"_s.arg(id);
    v.GetVideoBodyType()->BodyTypeID = id;
}

// Turns a raised Exception into its text, so an expected error is checked with one comparison and
// a call that raises nothing shows up as "(no error)". The exception's class is lost here; a test
// that cares about it uses EXPECT_THROW.
template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(Assign, AcrossVersionsCopiesTheCommonLevels)
{
    kxVehicle older;
    FillVehicle(older, 1);
    kxVehicle2 newer;
    // Set before Assign, because the check is that the copy leaves this field alone.
    newer.RightHandDrive = true;
    newer.Assign(&older);
    EXPECT_EQ(newer.VehicleID, 1);
    EXPECT_EQ(newer.Trim, u"Trim 1"_s);
    EXPECT_EQ(newer.GetMake()->Make, u"Make 1"_s);
    EXPECT_EQ(newer.GetVideoBodyType()->BodyTypeID, 1);
    EXPECT_TRUE(newer.RightHandDrive) << "a field the older version lacks keeps its value";

    kxVehicle target;
    // The second round copies from the later version down to the earlier one; id 2 gives values
    // that cannot be left over from the first round.
    FillVehicle(newer, 2);
    target.Assign(&newer);
    EXPECT_EQ(target.VehicleID, 2);
    EXPECT_EQ(target.UpdateDate, u"u2"_s);
    // Deep: the copy owns its own sub-structures.
    EXPECT_NE(target.GetMake(), newer.GetMake());
    // Changing the source after the copy would show through in the target if the two shared one
    // make.
    newer.GetMake()->Make = u"changed"_s;
    EXPECT_EQ(target.GetMake()->Make, u"Make 2"_s);
}

TEST(Assign, NoneSourceFieldFreesTargetField)
{
    kxVehicle source;  // Make never read: none
    kxVehicle target;
    target.GetMake()->Make = u"x"_s;
    target.Assign(&source);
    // HeldObject must be asked before GetMake: it looks without creating, whereas the getter on
    // the next line makes a new empty make and would hide a field that was never freed.
    EXPECT_EQ(target.HeldObject(u"Make"), nullptr);
    EXPECT_EQ(target.GetMake()->Make, QString());
}

TEST(Assign, UnrelatedClassCopiesNothingAndNonStructuresRaise)
{
    kxVehicle target;
    FillVehicle(target, 3);
    // The make has a field called Make, as the vehicle does, so a copy that matched fields by name
    // alone would disturb the target.
    kxVehicleMake make;
    make.Make = u"other"_s;
    target.Assign(&make);
    EXPECT_EQ(target.VehicleID, 3);
    EXPECT_EQ(target.GetMake()->Make, u"Make 3"_s);

    // A flat root and the chain it replaces are unrelated.
    tstLoginFlat flat;
    // Both classes have a Password field, but neither descends from the other, so no level is
    // common and nothing is copied.
    flat.Password = u"p"_s;
    tstLoginInfo2 info;
    info.Assign(&flat);
    EXPECT_EQ(info.Password, QString());

    EXPECT_EQ(ErrorOf([&] { target.Assign(nullptr); }), u"Cannot assign a nil to a kxVehicle"_s);
    kxVehicleArray array;
    EXPECT_EQ(ErrorOf([&] { target.Assign(&array); }),
              u"Cannot assign a kxVehicleArray to a kxVehicle"_s);
    // Both refusals must come before any field is touched, so the values from FillVehicle are
    // still there.
    EXPECT_EQ(target.VehicleID, 3);
}

TEST(Assign, StructureArrayKeepsLaterVersionsAndNone)
{
    kxVehicleArray source;
    auto v2 = std::make_unique<kxVehicle2>();
    FillVehicle(*v2, 4);
    v2->RightHandDrive = true;
    source.Add(std::move(v2));
    source.Add(nullptr);
    auto v1 = std::make_unique<kxVehicle>();
    FillVehicle(*v1, 5);
    source.Add(std::move(v1));

    kxVehicleArray copy;
    // The target starts with one item so that the count of 3 proves replacement; appending would
    // give 4.
    copy.Add(std::make_unique<kxVehicle>());
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 3);
    // Fatal on mismatch, because the static_cast below is valid only if the copied item really is
    // a kxVehicle2.
    ASSERT_EQ(copy.GetItems(0)->ClassName(), QLatin1StringView("kxVehicle2"));
    EXPECT_TRUE(static_cast<kxVehicle2 *>(copy.GetItems(0))->RightHandDrive);
    EXPECT_NE(copy.GetItems(0), source.GetItems(0));
    EXPECT_EQ(copy.GetItems(1), nullptr);
    EXPECT_EQ(copy.GetItems(2)->GetMake()->Make, u"Make 5"_s);

    // Self-assignment keeps the items.
    copy.Assign(&copy);
    // An Assign that cleared the target before reading the source would leave 0 items here.
    EXPECT_EQ(copy.Count(), 3);

    // An unrelated array class or none raises; the target stays as it was.
    kxStringArray strings;
    EXPECT_EQ(ErrorOf([&] { copy.Assign(&strings); }),
              u"Cannot assign a kxStringArray to a kxVehicleArray"_s);
    EXPECT_EQ(ErrorOf([&] { copy.Assign(nullptr); }), u"Cannot assign a nil to a kxVehicleArray"_s);
    EXPECT_EQ(copy.Count(), 3);
}

TEST(Assign, ValueArraysCopyTheirValues)
{
    kxStringArray source;
    source.Add(u"a"_s);
    source.Add(u"b"_s);
    kxStringArray target;
    target.Add(u"z"_s);
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetItems(1), u"b"_s);
    // The storage fits the two values exactly, where growth through Add starts at 4 in
    // StorageGrowsByTheGrowRule.
    EXPECT_EQ(target.Capacity(), 2);
}

TEST(Ownership, SettersTakeOwnershipAndFreeTheOldObject)
{
    kxVehicle vehicle;
    vehicle.SetMake(std::make_unique<kxVehicleMake>());
    // A plain pointer to an object the vehicle still owns. Wrapping it in a second unique_ptr is
    // sound only because the setter notices that it already holds this object; freeing the old one
    // first would leave it holding a dead pointer.
    kxVehicleMake *first = vehicle.GetMake();
    // Storing the object already held keeps it (no double free).
    vehicle.SetMake(std::unique_ptr<kxVehicleMake>(first));
    EXPECT_EQ(vehicle.GetMake(), first);
    // Storing none empties the field. HeldObject confirms it, since GetMake would create a new
    // make.
    vehicle.SetMake(nullptr);
    EXPECT_EQ(vehicle.HeldObject(u"Make"), nullptr);

    kxVehicleArray array;
    array.Resize(1);
    // Resize(1) has already created this item, so the same rule as for SetMake can be tried on an
    // array slot.
    kxVehicle *item = array.GetItems(0);
    array.SetItems(0, std::unique_ptr<kxVehicle>(item));
    EXPECT_EQ(array.GetItems(0), item);
}

TEST(Arrays, StorageGrowsByTheGrowRule)
{
    kxVehicleArray vehicles;
    kxIntegerArray integers;
    std::vector<int> capacities;
    // Thirteen adds pass three full storages, at 4, 8 and 12 items, and so show the change in step
    // size.
    for (int i = 0; i < 13; ++i) {
        vehicles.Add(nullptr);
        integers.Add(i);
        // Object arrays and value arrays must follow the same growth steps.
        EXPECT_EQ(integers.Capacity(), vehicles.Capacity());
        capacities.push_back(vehicles.Capacity());
    }
    // Growth adds 4 at capacities 0, 4 and 8, then 16 at 12, which gives 28. The pairs below
    // extend this: 64 still gains 16 and becomes 80, while 100 gains a quarter and becomes 125.
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 28}));
    EXPECT_EQ(integers.GetItems(12), 12);

    // Resize sets the storage exactly; Add beyond it grows.
    for (auto [size, grown] : {std::pair{64, 80}, {100, 125}, {8, 12}, {0, 4}}) {
        kxVehicleArray a;
        a.Resize(size);
        EXPECT_EQ(a.Capacity(), size);
        a.Add(nullptr);
        EXPECT_EQ(a.Capacity(), grown) << size;
        EXPECT_EQ(a.Count(), size + 1);
    }
}

TEST(Arrays, ResizeDeleteAndClear)
{
    kxVehicleArray a;
    a.Resize(3);
    ASSERT_EQ(a.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(a.GetItems(i), nullptr) << "Resize fills with empty structures";
    a.GetItems(2)->VehicleID = 2;
    // Shrinking drops the items past the new count and cuts the storage to match.
    a.Resize(1);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Capacity(), 1);

    a.Resize(4);
    // Marks the last item. Deleting index 1 moves it from 3 to 2, and the storage shrinks along
    // with the count.
    a.GetItems(3)->VehicleID = 33;
    a.Delete(1);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Capacity(), 3);
    EXPECT_EQ(a.GetItems(2)->VehicleID, 33);
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);

    kxStringArray s;
    s.Resize(2);
    EXPECT_EQ(s.GetItems(1), QString());
    s.SetItems(1, u"x"_s);
    s.Delete(0);
    EXPECT_EQ(s.GetItems(0), u"x"_s);
}

TEST(Arrays, ErrorTexts)
{
    kxVehicleArray empty;
    kxStringArray strings;
    kxIntegerArray integers;
    // Searching an empty array is a normal miss, not an error, unlike the calls below.
    EXPECT_EQ(empty.IndexOf(u"VehicleID", 1), -1);
    // Delete has its own wording, "Invalid index"; reading and storing items report "Array index
    // out of bounds" with the index in brackets.
    EXPECT_EQ(ErrorOf([&] { empty.Delete(0); }), u"Invalid index 0"_s);
    EXPECT_EQ(ErrorOf([&] { empty.GetItems(0); }), u"Array index out of bounds (0)."_s);
    EXPECT_EQ(ErrorOf([&] { empty.SetItems(-1, nullptr); }), u"Array index out of bounds (-1)."_s);
    EXPECT_EQ(ErrorOf([&] { empty.GetItemRef(0); }), u"Array index out of bounds (0)."_s);
    EXPECT_EQ(ErrorOf([&] { strings.GetItems(0); }), u"Array index out of bounds (0)."_s);
    EXPECT_EQ(ErrorOf([&] { integers.Delete(5); }), u"Invalid index 5"_s);
    strings.Add(u"a"_s);
    // An index equal to the count is already out of range: SetItems replaces and does not append,
    // so the count stays 1.
    EXPECT_EQ(ErrorOf([&] { strings.SetItems(1, u"b"_s); }), u"Array index out of bounds (1)."_s);
    EXPECT_EQ(strings.Count(), 1);

    // The bounds error is the remoting layer's general exception class.
    EXPECT_THROW(empty.GetItems(0), EROException);
}

TEST(Arrays, IndexOfComparesFieldsByName)
{
    kxVehicleArray a;
    // The none item in front must be passed over by the search. It also shifts the vehicles by
    // one: ID 10 + i sits at index i + 1, so 12 is found at 3.
    a.Add(nullptr);
    for (int i = 0; i < 3; ++i) {
        auto v = std::make_unique<kxVehicle>();
        v->VehicleID = 10 + i;
        v->Trim = u"Trim%1"_s.arg(i);
        a.Add(std::move(v));
    }
    EXPECT_EQ(a.IndexOf(u"VehicleID", 12), 3);
    EXPECT_EQ(a.IndexOf(u"vehicleid", 11), 2);
    // Field names match without regard to case, but text values do not unless the fourth argument
    // is true. The third argument is the index where the search starts.
    EXPECT_EQ(a.IndexOf(u"Trim", u"TRIM1"_s), -1);
    EXPECT_EQ(a.IndexOf(u"Trim", u"TRIM1"_s, 0, true), 2);
    // ID 11 is at index 2, so starting at 3 misses it. A start beyond the four items is a miss as
    // well, not an error.
    EXPECT_EQ(a.IndexOf(u"VehicleID", 11, 3), -1);
    EXPECT_EQ(a.IndexOf(u"VehicleID", 11, 9), -1);
    // An unknown field name raises instead of answering -1, so a misspelt name is not taken for a
    // missing value.
    EXPECT_EQ(ErrorOf([&] { a.IndexOf(u"Colour", 1); }), u"Property Colour does not exist"_s);

    kxStringArray s;
    s.Add(u"x"_s);
    // Items of a value array have no fields to compare, so the answer is -1 even though the value
    // is present.
    EXPECT_EQ(s.IndexOf(u"x", u"x"_s), -1);
    EXPECT_EQ(a.GetItemSize(), 4);
    EXPECT_EQ(a.GetItemClass(), &kxVehicle::ClassInfo);
    // A value array has no item class; its item type tells what it holds.
    EXPECT_EQ(s.GetItemClass(), nullptr);
    EXPECT_EQ(s.GetItemType(), TROFieldKind::AnsiString);
}

TEST(Arrays, AddNewAppendsAnEmptyItem)
{
    tstNodeArray nodes;
    // The array owns the new node and the returned pointer is for filling it in; unlike
    // Add(nullptr), the slot holds an object.
    tstNode *node = nodes.AddNew();
    EXPECT_EQ(nodes.Count(), 1);
    EXPECT_EQ(nodes.GetItems(0), node);
}
