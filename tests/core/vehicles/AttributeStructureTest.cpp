// The attribute structure: loading from server arrays (hand-built where a
// case needs odd data), the search orders with one id at several places,
// the value rules, moving groups and the XML round trip.

#include "QStringPrinter.h"
#include "VehicleModelsTestSupport.h"

#include "XmlDocument.h"
#include "kxAttributeStructure.h"
#include "kxSessionManager.h"
#include "kxVehicles_Intf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace korv::test {
namespace {

// Ids are taken as given, with no check for duplicates; SearchTree relies on that to put id 4 in
// two places. The list makes the node, and the caller only borrows the pointer to fill it in.
TkxAttributeCategory *AddCategory(TkxAttributeCategoryList *list, int id, const char *caption)
{
    TkxAttributeCategory *category = list->Add();
    category->CategoryId = id;
    category->Category = QString::fromUtf8(caption);
    return category;
}

// As with categories, an id may repeat: SearchTree gives 300 to three groups at different depths.
TkxAttributeGroup *AddGroup(TkxAttributeGroupList *list, int id, const char *caption)
{
    TkxAttributeGroup *group = list->Add();
    group->GroupId = id;
    group->Group = QString::fromUtf8(caption);
    return group;
}

// The caption says where the attribute stands; its value is the caption and
// its type id the given one, so every search shows which one it found.
TkxAttribute *AddAttribute(TkxAttributeList *list, int id, const char *caption, int typeId = 0)
{
    TkxAttribute *attribute = list->Add();
    attribute->AttributeId = id;
    attribute->Caption = QString::fromUtf8(caption);
    attribute->AttributeTypeId = typeId;
    // SetValue upper-cases a to z, so the attribute captioned "A.own" holds the value "A.OWN".
    // Expected captions and expected values can therefore differ in case below.
    attribute->SetValue(attribute->Caption);
    return attribute;
}

// Attribute 7 at seven places, groups 300 and categories 4 at two:
//   B(1): group G1(100): 7 "B.G1"
//   A(2): own 7 "A.own"; group G2(200): 7 "A.G2", subgroup G3(300): 7 "A.G2.G3";
//         group G5(300) "A.G5"; subcategory A1(3): 7 "A.A1", group (300) "A.A1.G"
//   C(4): group G4(400): 7 "C.G4"; subcategory C1(5): 7 "C.C1"; subcategory (4) "B4"
struct SearchTree {
    // The pointers below refer to nodes inside this list, so they hold only as long as this object
    // does.
    TkxAttributeCategoryList root;
    TkxAttributeCategory *B, *A, *C;
    TkxAttributeGroup *G2;

    SearchTree()
    {
        B = AddCategory(&root, 1, "B");
        // Type ids 71 to 77 number the seven attributes in the order they are built. A type lookup
        // returns only a number, and this is how that number tells which place it came from.
        AddAttribute(AddGroup(B->Groups(), 100, "B.G1")->Attributes(), 7, "B.G1", 71);
        A = AddCategory(&root, 2, "A");
        AddAttribute(A->Attributes(), 7, "A.own", 72);
        G2 = AddGroup(A->Groups(), 200, "A.G2");
        AddAttribute(G2->Attributes(), 7, "A.G2", 73);
        AddAttribute(AddGroup(G2->Groups(), 300, "A.G2.G3")->Attributes(), 7, "A.G2.G3", 74);
        // This group shares id 300 with A.G2.G3, which lies deeper but under an earlier group.
        // FindGroup(300) on A's group list thus shows whether siblings are tried before subgroups.
        AddGroup(A->Groups(), 300, "A.G5");
        TkxAttributeCategory *a1 = AddCategory(A->Categories(), 3, "A.A1");
        AddAttribute(a1->Attributes(), 7, "A.A1", 75);
        AddGroup(a1->Groups(), 300, "A.A1.G");
        C = AddCategory(&root, 4, "C");
        AddAttribute(AddGroup(C->Groups(), 400, "C.G4")->Attributes(), 7, "C.G4", 76);
        AddAttribute(AddCategory(C->Categories(), 5, "C.C1")->Attributes(), 7, "C.C1", 77);
        // The id repeats that of the parent C, so FindCategory(4) can show that the outer node
        // wins.
        AddCategory(C->Categories(), 4, "C.4");
    }
};

// Turns a failed search into the text "none", so a miss is compared like any other result and a
// null pointer is never dereferenced.
QString CaptionOf(const TkxAttribute *attribute)
{
    return attribute ? attribute->Caption : QStringLiteral("none");
}

TEST(AttributeStructureTest, EachSearchKeepsItsOwnOrder)
{
    SearchTree tree;
    // One row holds three lookups of the same id, because the three do not walk the tree in the
    // same order. The lambdas delay the calls until the loop, where SCOPED_TRACE names the row
    // that failed.
    struct Case {
        const char *where;
        std::function<const TkxAttribute *()> find;
        std::function<int()> typeId;
        std::function<QString()> value;
        const char *found;
        int foundType;
        const char *valued;
    };
    // For a category, FindAttribute and GetAttributeValue try its own attributes, then its groups,
    // then subcategories, while GetAttributeTypeId puts subcategories first: A gives "A.own" but
    // type 75 from A.A1, and C gives "C.G4" but type 77 from C.C1. In a group, FindAttribute and
    // the type lookup go into subgroups first (74 from A.G2.G3), yet the value comes from the
    // group's own attribute. An absent id gives null, -1 and an empty string.
    const Case cases[] = {
        {"root list", [&] { return tree.root.FindAttribute(7); }, [&] { return tree.root.GetAttributeTypeId(7); },
         [&] { return tree.root.GetAttributeValue(7); }, "B.G1", 71, "B.G1"},
        {"category with own attribute", [&] { return tree.A->FindAttribute(7); },
         [&] { return tree.A->GetAttributeTypeId(7); }, [&] { return tree.A->GetAttributeValue(7); }, "A.own", 75,
         "A.OWN"},
        {"category with group and subcategory", [&] { return tree.C->FindAttribute(7); },
         [&] { return tree.C->GetAttributeTypeId(7); }, [&] { return tree.C->GetAttributeValue(7); }, "C.G4", 77,
         "C.G4"},
        {"group with subgroup", [&] { return tree.G2->FindAttribute(7); },
         [&] { return tree.G2->GetAttributeTypeId(7); }, [&] { return tree.G2->GetAttributeValue(7); }, "A.G2.G3",
         74, "A.G2"},
        {"absent id", [&] { return tree.root.FindAttribute(8); }, [&] { return tree.root.GetAttributeTypeId(8); },
         [&] { return tree.root.GetAttributeValue(8); }, "none", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(CaptionOf(c.find()), QString::fromUtf8(c.found));
        EXPECT_EQ(c.typeId(), c.foundType);
        EXPECT_EQ(c.value(), QString::fromUtf8(c.valued));
    }

    // Groups: a category's subcategories before its groups; a group list's
    // own groups before the subgroups of an earlier group.
    EXPECT_EQ(tree.A->FindGroup(300)->Group, u"A.A1.G");
    // G2 comes first in this list and contains a group 300 as well, but the direct member A.G5 is
    // found. Asked through the category one line up, the same id leads to the subcategory's group.
    EXPECT_EQ(tree.A->Groups()->FindGroup(300)->Group, u"A.G5");
    EXPECT_EQ(tree.root.FindGroup(400)->Group, u"C.G4");
    EXPECT_EQ(tree.root.FindGroup(500), nullptr);
    // Categories: the list's own first, then depth first.
    EXPECT_EQ(tree.root.FindCategory(4)->Category, u"C");
    EXPECT_EQ(tree.root.FindCategory(5)->Category, u"C.C1");
    EXPECT_EQ(tree.root.FindCategory(3)->Category, u"A.A1");
    EXPECT_EQ(tree.root.FindCategory(9), nullptr);
    // IndexOfId looks at the list's direct members only. Category 3 sits one level down inside A,
    // so it has no index here although FindCategory(3) reaches it; category 4 is the third entry,
    // index 2.
    EXPECT_EQ(tree.root.IndexOfId(3), -1);
    EXPECT_EQ(tree.root.IndexOfId(4), 2);
    // The count takes in the whole tree and counts places, not distinct ids: all seven attributes
    // share id 7.
    EXPECT_EQ(tree.root.CountAttributes(), 7);
}

TEST(AttributeStructureTest, ValueIsLocalElseSharedElseOwnDefault)
{
    struct Case {
        // The first three fields are in order of precedence: the first one that is not blank
        // decides the result.
        const char *local, *value, *defaultValue, *expected;
    };
    // Row two shows that a local value of only white space counts as blank, and that the shared
    // value is trimmed, "  12 V " becoming "12 V". Row four shows that the default is trimmed too
    // but keeps its case, since it does not pass through the upper-casing setters.
    const Case cases[] = {
        {"", "12 v", "30", "12 V"},
        {" \t", "  12 V ", "30", "12 V"},
        {"loc", "val", "def", "LOC"},
        {"", "", " def ", "def"},
        {"", "", "", ""}, // the type's default is not consulted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        TkxAttributeStructure structure;
        // The type has the id the attribute refers to and a default of its own, so the last row
        // would return "TYPE DEFAULT" if the lookup ever fell back to the type.
        TkxAttributeType *type = structure.AttributeTypes()->Add();
        type->AttributeTypeId = 3;
        type->DefaultValue = QStringLiteral("TYPE DEFAULT");
        TkxAttributeCategory *root = structure.Categories()->Add();
        // The empty caption also sets an empty value, which the row's own value replaces below.
        TkxAttribute *attribute = AddAttribute(root->Attributes(), 9, "", 3);
        attribute->SetLocalValue(QString::fromUtf8(c.local));
        attribute->SetValue(QString::fromUtf8(c.value));
        attribute->DefaultValue = QString::fromUtf8(c.defaultValue);
        EXPECT_EQ(structure.Categories()->GetAttributeValue(9), QString::fromUtf8(c.expected));
    }

    // A blank first category passes on to the next; within one list every
    // occurrence counts, so the last one does.
    TkxAttributeCategoryList list;
    // A single space is as good as no value, so the search does not stop at this category even
    // though the id is present in it.
    AddAttribute(AddCategory(&list, 1, "")->Attributes(), 9, " ");
    TkxAttributeCategory *second = AddCategory(&list, 2, "");
    AddAttribute(second->Attributes(), 9, "first");
    AddAttribute(second->Attributes(), 9, "second");
    EXPECT_EQ(list.GetAttributeValue(9), u"SECOND");
}

TEST(AttributeStructureTest, ValuesAreUpperCasedForAToZOnly)
{
    // An attribute that stands in no list can still be given values, so this needs no structure
    // around it.
    TkxAttribute attribute;
    attribute.SetValue(QStringLiteral("ne 12v"));
    EXPECT_EQ(attribute.Value(), u"NE 12V");
    // Letters outside a to z must pass through unchanged: "ü", "é" and "è" stay lower case while
    // their neighbours change. A locale-aware or full Unicode upper-casing would fail here.
    attribute.SetLocalValue(QStringLiteral("grün ébène"));
    EXPECT_EQ(attribute.LocalValue(), u"GRüN éBèNE");
}

TEST(AttributeStructureTest, ValueOperationsReachEveryOccurrenceAndTheLastElementWins)
{
    SearchTree tree;
    // Building the tree gave each attribute its caption as value. Clearing first means that an
    // attribute missed by ApplyValues shows up as empty and not with a leftover text.
    tree.root.ClearValues();
    auto values = std::make_unique<kxAttributeValueArray>();
    // Id 7 comes twice, so "two" must overwrite "one"; id 8 matches no attribute in the tree and
    // must leave no trace.
    for (const auto &[id, text] : {std::pair{7, "one"}, std::pair{8, "other"}, std::pair{7, "two"}}) {
        auto value = std::make_unique<kxAttributeValue>();
        value->AttributeID = id;
        value->Value = QString::fromUtf8(text);
        values->Add(std::move(value));
    }
    tree.root.ApplyValues(values.get());
    // Called on C's subcategory list only, so of the seven attributes just C.C1 gets a local
    // value. The others keep an empty part after the slash.
    tree.C->Categories()->ApplyLocalValues(values.get());

    QStringList seen;
    // Each entry reads caption=value/local value. The visitors are std::function objects because a
    // lambda that calls itself needs a name it can capture.
    std::function<void(const TkxAttributeList *)> visitList = [&](const TkxAttributeList *list) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const TkxAttribute *attribute = list->Items(i);
            seen << attribute->Caption + u'=' + attribute->Value() + u'/' + attribute->LocalValue();
        }
    };
    std::function<void(const TkxAttributeGroupList *)> visitGroups = [&](const TkxAttributeGroupList *groups) {
        for (int i = 0; i < groups->GetCount(); ++i) {
            visitList(groups->Items(i)->Attributes());
            visitGroups(groups->Items(i)->Groups());
        }
    };
    // Walks a category's own attributes, then subcategories, then groups. This fixes the order of
    // the expected list, where A.A1 comes before A.G2 and C.C1 before C.G4.
    std::function<void(const TkxAttributeCategoryList *)> visit = [&](const TkxAttributeCategoryList *categories) {
        for (int i = 0; i < categories->GetCount(); ++i) {
            visitList(categories->Items(i)->Attributes());
            visit(categories->Items(i)->Categories());
            visitGroups(categories->Items(i)->Groups());
        }
    };
    visit(&tree.root);
    EXPECT_EQ(seen, QStringList({"B.G1=TWO/", "A.own=TWO/", "A.A1=TWO/", "A.G2=TWO/", "A.G2.G3=TWO/",
                                 "C.C1=TWO/TWO", "C.G4=TWO/"}));

    // ClearValues must empty the local value as well: C.C1 carries both at this point, and a line
    // ends in "=/" only if both parts are empty.
    tree.root.ClearValues();
    seen.clear();
    visit(&tree.root);
    for (const QString &line : seen)
        EXPECT_TRUE(line.endsWith(u"=/")) << line.toStdString();
}

// ---- loading from the server's arrays ---------------------------------

std::unique_ptr<kxAttribute> ServerAttribute(int id, const char *caption)
{
    // Everything is derived from the id, so a test can work out the expected fields: id 3 gives
    // type 30, default "d3" and order 3.
    auto attribute = std::make_unique<kxAttribute>();
    attribute->AttributeID = id;
    attribute->AttributeTypeID = id * 10;
    attribute->Caption = QString::fromUtf8(caption);
    attribute->Description = QStringLiteral("about ") + attribute->Caption;
    attribute->DefaultValue = QStringLiteral("d%1").arg(id);
    attribute->Order = id;
    return attribute;
}

// Power(10): subcategory Ignition(11) with attribute 1; group Wires(20) with
// attribute 3 and subgroup Colors(21) with attribute 2; own attribute 4.
// Odd(12) says it has neither groups nor attributes but carries both.
std::unique_ptr<kxAttributeCategoryArray> ServerTree()
{
    // The tree is built from the inside out, because each node is moved into its parent's array
    // and its local pointer is empty afterwards.
    auto colors = std::make_unique<kxAttributeGroup>();
    colors->GroupID = 21;
    colors->Group = QStringLiteral("Colors");
    // The Has flags are set by hand to match the content. The loader goes by the flag and not by
    // the array, so without this line attribute 2 would be left out.
    colors->HasAttributes = true;
    colors->GetAttributes()->Add(ServerAttribute(2, "Wire color"));

    auto wires = std::make_unique<kxAttributeGroup>();
    wires->GroupID = 20;
    wires->Group = QStringLiteral("Wires");
    wires->Order = 2;
    wires->HasGroups = true;
    wires->HasAttributes = true;
    wires->GetGroups()->Add(std::move(colors));
    wires->GetAttributes()->Add(ServerAttribute(3, "Gauge"));

    auto ignition = std::make_unique<kxAttributeCategory>();
    ignition->CategoryID = 11;
    ignition->Category = QStringLiteral("Ignition");
    ignition->HasAttributes = true;
    ignition->GetAttributes()->Add(ServerAttribute(1, "Key type"));

    auto power = std::make_unique<kxAttributeCategory>();
    power->CategoryID = 10;
    power->Category = QStringLiteral("Power");
    power->Order = 1;
    power->HasCategories = true;
    power->HasGroups = true;
    power->HasAttributes = true;
    power->GetCategories()->Add(std::move(ignition));
    power->GetGroups()->Add(std::move(wires));
    power->GetAttributes()->Add(ServerAttribute(4, "Voltage"));

    auto odd = std::make_unique<kxAttributeCategory>();
    odd->CategoryID = 12;
    odd->Category = QStringLiteral("Odd");
    // The flags of this category stay at their defaults, so neither this group nor attribute 5 may
    // appear after loading.
    odd->GetGroups()->Add(std::make_unique<kxAttributeGroup>());
    odd->GetAttributes()->Add(ServerAttribute(5, "Hidden"));

    auto array = std::make_unique<kxAttributeCategoryArray>();
    array->Add(std::move(power));
    array->Add(std::move(odd));
    return array;
}

std::unique_ptr<kxAttributeTypeArray> ServerTypes()
{
    auto boolean = std::make_unique<kxAttributeType>();
    // Types 30 and 40 are those of attributes 3 and 4. Attributes 1 and 2 refer to types 10 and
    // 20, which are not in this array.
    boolean->AttributeTypeID = 30;
    boolean->AttributeType = QStringLiteral("Boolean");
    boolean->Caption = QStringLiteral("Yes or no");
    boolean->DefaultValue = QStringLiteral("NO");
    for (const auto &[id, text] : {std::pair{1, "YES"}, std::pair{2, "NO"}}) {
        auto item = std::make_unique<kxAttributePickItem>();
        item->PickItemID = id;
        item->PickItem = QString::fromUtf8(text);
        boolean->GetPickItems()->Add(std::move(item));
    }
    auto text = std::make_unique<kxAttributeType>();
    text->AttributeTypeID = 40;
    text->AttributeType = QStringLiteral("String");
    auto array = std::make_unique<kxAttributeTypeArray>();
    array->Add(std::move(boolean));
    array->Add(std::move(text));
    return array;
}

// The structure as korv's data module makes it, loaded from the arrays.
std::unique_ptr<TkxAttributeStructure> LoadedStructure(TkxSessionManager *session)
{
    auto structure = std::make_unique<TkxAttributeStructure>();
    // Set before any node is added, so that the nodes made below can take the session manager from
    // their list.
    structure->SetSessionManager(session);
    structure->Categories()->Add()->Category = QStringLiteral("Vehicle Information");
    // The server array is a temporary that is destroyed at the end of this statement. The loader
    // has to copy what it needs during the call and may keep no pointer into it; the same goes for
    // the types below.
    structure->Categories()->Items(0)->Categories()->LoadFromArray(ServerTree().get());
    structure->AttributeTypes()->LoadFromArray(ServerTypes().get());
    return structure;
}

TEST(AttributeStructureTest, LoadingReadsFlaggedBranchesAndHandsDownParentIds)
{
    TkxSessionManager session;
    auto structure = LoadedStructure(&session);
    TkxAttributeCategoryList *top = structure->Categories()->Items(0)->Categories();
    ASSERT_EQ(top->GetCount(), 2);
    // A capacity equal to the count means that loading left no spare slots.
    EXPECT_EQ(top->Capacity(), 2);
    const TkxAttributeCategory *power = top->Items(0);
    EXPECT_EQ(power->Category, u"Power");
    EXPECT_EQ(power->Order, 1);
    EXPECT_TRUE(power->HasCategories && power->HasGroups && power->HasAttributes);
    EXPECT_EQ(power->Owner, top);
    EXPECT_EQ(power->GetSessionManager(), &session);

    // Which category and group each node ends up under.
    struct Place {
        int attributeId, parentCategory, parentGroup;
    };
    // An attribute gets the id of its innermost group and of the category that holds the group,
    // however deep the group is nested. Attribute 2 in Colors therefore has group 21 and category
    // 10; attributes directly in a category have group 0.
    for (const Place &place : {Place{4, 10, 0}, Place{1, 11, 0}, Place{3, 10, 20}, Place{2, 10, 21}}) {
        const TkxAttribute *attribute = structure->Categories()->FindAttribute(place.attributeId);
        ASSERT_NE(attribute, nullptr) << place.attributeId;
        EXPECT_EQ(attribute->ParentCategoryId, place.parentCategory) << place.attributeId;
        EXPECT_EQ(attribute->ParentGroupId, place.parentGroup) << place.attributeId;
        EXPECT_EQ(attribute->AttributeTypeId, place.attributeId * 10);
        EXPECT_EQ(attribute->DefaultValue, QStringLiteral("d%1").arg(place.attributeId));
        EXPECT_EQ(attribute->Order, place.attributeId);
        // The server tree describes attributes but brings no values; those arrive later through
        // ApplyValues.
        EXPECT_EQ(attribute->Value(), QString());
    }
    EXPECT_EQ(power->Categories()->Items(0)->ParentCategoryId, 10);
    // The wrapping "Vehicle Information" category was given no id, so Power has 0 as its parent
    // although it is not at the top.
    EXPECT_EQ(power->ParentCategoryId, 0);
    const TkxAttributeGroup *wires = structure->Categories()->FindGroup(20);
    EXPECT_EQ(wires->ParentCategoryId, 10);
    EXPECT_EQ(wires->ParentGroupId, 0);
    EXPECT_EQ(wires->Order, 2);
    const TkxAttributeGroup *colors = structure->Categories()->FindGroup(21);
    EXPECT_EQ(colors->ParentCategoryId, 10);
    // A subgroup refers to the group around it and still to the category of the outermost group,
    // whereas Wires, directly in Power, has parent group 0.
    EXPECT_EQ(colors->ParentGroupId, 20);
    EXPECT_EQ(colors->GetSessionManager(), &session);
    EXPECT_EQ(colors->Owner, wires->Groups());

    // Branches whose flag is clear are not read.
    const TkxAttributeCategory *odd = top->Items(1);
    EXPECT_EQ(odd->Groups()->GetCount(), 0);
    EXPECT_EQ(odd->Attributes()->GetCount(), 0);
    EXPECT_EQ(structure->Categories()->CountAttributes(), 4);

    // One new value per attribute, appended: per category own attributes,
    // subcategories, groups (own attributes, subgroups).
    auto ids = std::make_unique<kxAttributeValueArray>();
    // An element that is already in the array shows that collecting appends and does not start
    // afresh.
    ids->Add(std::make_unique<kxAttributeValue>());
    ids->GetItems(0)->AttributeID = 99;
    structure->Categories()->CollectAttributeIds(ids.get());
    QList<int> collected;
    for (int i = 0; i < ids->Count(); ++i) {
        collected << ids->GetItems(i)->AttributeID;
        EXPECT_EQ(ids->GetItems(i)->Value, QString());
    }
    // After the 99 come Power's own attribute 4, Ignition's 1, then 3 from Wires and 2 from its
    // subgroup Colors. The unread attribute 5 is missing.
    EXPECT_EQ(collected, QList<int>({99, 4, 1, 3, 2}));

    const TkxAttributeTypeList *types = structure->AttributeTypes();
    ASSERT_EQ(types->GetCount(), 2);
    EXPECT_EQ(types->IndexOfId(40), 1);
    EXPECT_EQ(types->IndexOfId(41), -1);
    const TkxAttributeType *boolean = types->Items(0);
    EXPECT_EQ(boolean->AttributeType, u"Boolean");
    EXPECT_EQ(boolean->DefaultValue, u"NO");
    ASSERT_EQ(boolean->PickList()->GetCount(), 2);
    EXPECT_EQ(boolean->PickList()->Items(1)->PickItem, u"NO");
    EXPECT_EQ(boolean->PickList()->Items(1)->PickItemId, 2);
    // Pick items get the id of the type that holds them, here 30, since ServerTypes sets none on
    // the item.
    EXPECT_EQ(boolean->PickList()->Items(1)->AttributeTypeId, 30);

    // Empty arrays leave empty lists.
    top->LoadFromArray(std::make_unique<kxAttributeCategoryArray>().get());
    structure->AttributeTypes()->LoadFromArray(std::make_unique<kxAttributeTypeArray>().get());
    EXPECT_EQ(top->GetCount(), 0);
    EXPECT_EQ(structure->AttributeTypes()->GetCount(), 0);
    EXPECT_EQ(ErrorOf([&] { top->GetItem(0); }), u"List index out of bounds (0)");
}

TEST(AttributeStructureTest, ExtractedGroupMovesWithItsSubtree)
{
    TkxSessionManager session;
    TkxSessionManager other;
    auto structure = LoadedStructure(&session);
    TkxAttributeGroupList *from = structure->Categories()->FindCategory(10)->Groups();
    TkxAttributeGroup *wires = from->Items(0);
    // Extract hands ownership to the caller and returns the same object, so the raw pointer stays
    // usable while taken, and later the new list, holds it. Asking again for a group that has left
    // the list gives null and changes nothing.
    std::unique_ptr<TkxAttributeGroup> taken = from->Extract(wires);
    ASSERT_EQ(taken.get(), wires);
    EXPECT_EQ(from->GetCount(), 0);
    EXPECT_EQ(from->Extract(wires), nullptr);

    TkxAttributeGroupList to;
    to.SetSessionManager(&other);
    // Adding makes the new list the owner and passes its session manager down to the group's inner
    // lists. The parent ids are left alone, so the group still names category 10, where it no
    // longer stands.
    EXPECT_EQ(to.AddGroup(std::move(taken)), wires);
    EXPECT_EQ(wires->Owner, &to);
    EXPECT_EQ(wires->GetSessionManager(), &other);
    EXPECT_EQ(wires->Groups()->GetSessionManager(), &other);
    EXPECT_EQ(wires->Attributes()->GetSessionManager(), &other);
    EXPECT_EQ(wires->ParentCategoryId, 10);
    EXPECT_EQ(wires->ParentGroupId, 0);
    EXPECT_EQ(to.FindGroup(21)->Attributes()->Items(0)->Caption, u"Wire color");
    // Gauge in Wires and Wire color in Colors: the subgroup came along, and the source tree no
    // longer finds attribute 3.
    EXPECT_EQ(to.CountAttributes(), 2);
    EXPECT_EQ(structure->Categories()->FindAttribute(3), nullptr);
}

// ---- the XML cache ----------------------------------------------------

QByteArray SavedXml(TkxAttributeStructure &structure)
{
    TXmlDocument document;
    TXmlElement *element = nullptr;
    // The structure is written as a child of the Cache root, so a reader finds it at
    // Root()->Child(0).
    EXPECT_TRUE(structure.SaveToNode(document.CreateRoot(QStringLiteral("Cache")), element));
    return document.ToXml();
}

TEST(AttributeStructureTest, XmlRoundTripKeepsTheShapeAndThePublishedProperties)
{
    TkxSessionManager session;
    TkxSessionManager other;
    auto structure = LoadedStructure(&session);
    auto values = std::make_unique<kxAttributeValueArray>();
    structure->Categories()->CollectAttributeIds(values.get());
    // Gives every attribute a shared and a local value, so that their absence from the XML below
    // proves they are left out and were not just empty.
    for (int i = 0; i < values->Count(); ++i)
        values->GetItems(i)->Value = QStringLiteral("v");
    structure->Categories()->ApplyValues(values.get());
    structure->Categories()->ApplyLocalValues(values.get());
    const QByteArray xml = SavedXml(*structure);
    // The leading space matters: without it the search would also match the end of
    // "DefaultValue=".
    EXPECT_FALSE(xml.contains(" Value=")) << xml.constData();
    EXPECT_FALSE(xml.contains("LocalValue=")) << xml.constData();
    EXPECT_TRUE(xml.contains("<kxAttributeStructure><kxAttributeTypeList Name=\"AttributeTypes\">"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<kxAttributeCategoryList Name=\"Categories\"><kxAttributeCategory ")) << xml.constData();

    TXmlDocument document;
    document.LoadXml(xml);
    TkxAttributeStructure copy;
    // A different session manager from the one used for saving, so the checks below show that
    // nodes take it from the structure they are loaded into.
    copy.SetSessionManager(&other);
    ASSERT_TRUE(copy.LoadFromNode(document.Root()->Child(0)));
    // Saving the copy must give the same bytes, which compares all written properties and their
    // order at once. What is not written has to be checked separately below.
    EXPECT_EQ(SavedXml(copy), xml);

    // Values are gone; every node has its list as owner and the session
    // manager of the list that re-created it.
    int nodes = 0;
    // Recurses through subgroups and counts each group, so a branch lost in loading shows up in
    // the total as well.
    std::function<void(TkxAttributeGroupList *)> checkGroups = [&](TkxAttributeGroupList *groups) {
        for (int i = 0; i < groups->GetCount(); ++i) {
            TkxAttributeGroup *group = groups->Items(i);
            ++nodes;
            EXPECT_EQ(group->Owner, groups);
            EXPECT_EQ(group->GetSessionManager(), &other);
            for (int j = 0; j < group->Attributes()->GetCount(); ++j) {
                EXPECT_EQ(group->Attributes()->Items(j)->Owner, group->Attributes());
                EXPECT_EQ(group->Attributes()->Items(j)->Value(), QString());
                EXPECT_EQ(group->Attributes()->Items(j)->LocalValue(), QString());
            }
            checkGroups(group->Groups());
        }
    };
    std::function<void(TkxAttributeCategoryList *)> check = [&](TkxAttributeCategoryList *categories) {
        EXPECT_EQ(categories->GetSessionManager(), &other);
        for (int i = 0; i < categories->GetCount(); ++i) {
            TkxAttributeCategory *category = categories->Items(i);
            ++nodes;
            EXPECT_EQ(category->Owner, categories);
            EXPECT_EQ(category->GetSessionManager(), &other);
            for (int j = 0; j < category->Attributes()->GetCount(); ++j) {
                EXPECT_EQ(category->Attributes()->Items(j)->Owner, category->Attributes());
                EXPECT_EQ(category->Attributes()->Items(j)->Value(), QString());
            }
            checkGroups(category->Groups());
            check(category->Categories());
        }
    };
    check(copy.Categories());
    // Four categories (Vehicle Information, Power, Ignition, Odd) and two groups (Wires, Colors).
    EXPECT_EQ(nodes, 6);
    EXPECT_EQ(copy.Categories()->CountAttributes(), 4);
    EXPECT_EQ(copy.Categories()->FindAttribute(2)->ParentGroupId, 21);
    EXPECT_EQ(copy.AttributeTypes()->Items(0)->PickList()->GetCount(), 2);
}

} // namespace
} // namespace korv::test
