/*
 * Keeps a tree of attributes copied from record arrays: categories contain categories, groups and
 * attributes, and groups contain groups and attributes. Loading replaces a list's contents and
 * recurses downwards, with the parent ids set on a child list before it loads, because its items
 * copy them. Values arrive separately, by attribute id. An id may be carried by several
 * attributes, so writes go through the whole tree, while a lookup gives one answer that depends on
 * the order in which the branches are asked. Lists and their items pass the same calls to one
 * another, so a new query has to be added at several levels.
 */
#include "kxAttributeStructure.h"

#include "kxCommon_Intf.h"
#include "kxVehicles_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uAnswerArrays.h"

namespace korv {

// ---- types ------------------------------------------------------------

int TkxAttributeTypeList::IndexOfId(int attributeTypeId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Items(i)->AttributeTypeId == attributeTypeId)
            return i;
    }
    return -1;
}

// Copies the records field by field, pick items included. Clear runs first, so a second load
// replaces the types rather than adding to them.
void TkxAttributeTypeList::LoadFromArray(kxAttributeTypeArray *types)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(types);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        kxAttributeType &source = ArrayItem(types, i);
        TkxAttributeType *type = Add();
        type->AttributeTypeId = source.AttributeTypeID;
        type->AttributeType = source.AttributeType;
        type->Caption = source.Caption;
        type->DefaultValue = source.DefaultValue;
        kxAttributePickItemArray *pickItems = source.GetPickItems();
        const int pickCount = ArrayCount(pickItems);
        type->PickList()->SetCapacity(pickCount);
        for (int j = 0; j < pickCount; ++j) {
            const kxAttributePickItem &pickSource = ArrayItem(pickItems, j);
            TkxAttributePickItem *pickItem = type->PickList()->Add();
            pickItem->PickItemId = pickSource.PickItemID;
            pickItem->PickItem = pickSource.PickItem;
            pickItem->AttributeTypeId = type->AttributeTypeId;
        }
        type->PickList()->SetCapacity(type->PickList()->GetCount());
    }
    SetCapacity(GetCount());
}

// ---- attributes -------------------------------------------------------

void TkxAttribute::SetValue(const QString &value)
{
    // Values are kept in upper case, whereas DefaultValue stays as loaded, so a result of
    // GetAttributeValue that fell back to the default can have mixed case.
    m_value = UpperCase(value);
}

void TkxAttribute::SetLocalValue(const QString &value)
{
    m_localValue = UpperCase(value);
}

TXObject *TkxAttributeList::NewItem()
{
    TkxAttribute *attribute = m_items.Append(std::make_unique<TkxAttribute>());
    attribute->Owner = this;
    return attribute;
}

void TkxAttributeList::LoadFromArray(kxAttributeArray *attributes)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(attributes);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        const kxAttribute &source = ArrayItem(attributes, i);
        TkxAttribute *attribute = Add();
        attribute->AttributeId = source.AttributeID;
        // The parent ids belong to the list, so they have to be set on it before this load; they
        // are not taken from the array's records.
        attribute->ParentCategoryId = ParentCategoryId;
        attribute->ParentGroupId = ParentGroupId;
        attribute->AttributeTypeId = source.AttributeTypeID;
        attribute->Caption = source.Caption;
        attribute->DefaultValue = source.DefaultValue;
        attribute->Description = source.Description;
        attribute->Order = source.Order;
    }
    SetCapacity(GetCount());
}

TkxAttribute *TkxAttributeList::FindAttribute(int attributeId) const
{
    for (const auto &attribute : m_items) {
        if (attribute->AttributeId == attributeId)
            return attribute.get();
    }
    return nullptr;
}

int TkxAttributeList::GetAttributeTypeId(int attributeId) const
{
    const TkxAttribute *attribute = FindAttribute(attributeId);
    return attribute ? attribute->AttributeTypeId : -1;
}

// Within one attribute the local value wins, then the value, then the default, and blanks count as
// empty: a blank local value, value RED and default Blue give RED. The loop does not stop at a
// match, so among attributes sharing an id the last one decides, even when its result is empty.
QString TkxAttributeList::GetAttributeValue(int attributeId) const
{
    QString result;
    for (const auto &attribute : m_items) {
        if (attribute->AttributeId != attributeId)
            continue;
        result = TrimText(attribute->LocalValue());
        if (result.isEmpty())
            result = TrimText(attribute->Value());
        if (result.isEmpty())
            result = TrimText(attribute->DefaultValue);
    }
    return result;
}

// Writes to each attribute with this id, since it may stand in the list more than once; an id that
// is not here changes nothing.
void TkxAttributeList::ApplyValue(int attributeId, const QString &value, bool local)
{
    for (const auto &attribute : m_items) {
        if (attribute->AttributeId != attributeId)
            continue;
        if (local)
            attribute->SetLocalValue(value);
        else
            attribute->SetValue(value);
    }
}

void TkxAttributeList::ClearValues()
{
    for (const auto &attribute : m_items) {
        attribute->SetValue(QString());
        attribute->SetLocalValue(QString());
    }
}

// Appends after what other lists have put there: with 3 slots filled and 2 attributes here, the
// array grows to 5 and slots 3 and 4 are written.
void TkxAttributeList::CollectAttributeIds(kxAttributeValueArray *values) const
{
    // One growth per list, not per attribute.
    const int first = values->Count();
    values->Resize(first + GetCount());
    for (int i = 0; i < GetCount(); ++i)
        values->GetItems(first + i)->AttributeID = Items(i)->AttributeId;
}

// ---- groups -----------------------------------------------------------

TkxAttributeGroup::TkxAttributeGroup()
    : m_groups(std::make_unique<TkxAttributeGroupList>()), m_attributes(std::make_unique<TkxAttributeList>())
{
}

TkxAttributeGroup::~TkxAttributeGroup() = default;

void TkxAttributeGroup::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_groups->SetSessionManager(session);
    m_attributes->SetSessionManager(session);
}

// Searches nested groups before the group's own attributes, the reverse of GetAttributeValue. If
// an id stands at both depths, the attribute found here may not be the one whose value is
// reported.
TkxAttribute *TkxAttributeGroup::FindAttribute(int attributeId) const
{
    if (TkxAttribute *found = m_groups->FindAttribute(attributeId))
        return found;
    return m_attributes->FindAttribute(attributeId);
}

int TkxAttributeGroup::GetAttributeTypeId(int attributeId) const
{
    const int typeId = m_groups->GetAttributeTypeId(attributeId);
    return typeId >= 0 ? typeId : m_attributes->GetAttributeTypeId(attributeId);
}

QString TkxAttributeGroup::GetAttributeValue(int attributeId) const
{
    const QString value = m_attributes->GetAttributeValue(attributeId);
    return value.isEmpty() ? m_groups->GetAttributeValue(attributeId) : value;
}

void TkxAttributeGroup::ApplyValue(int attributeId, const QString &value, bool local)
{
    m_attributes->ApplyValue(attributeId, value, local);
    m_groups->ApplyValue(attributeId, value, local);
}

void TkxAttributeGroup::ClearValues()
{
    m_attributes->ClearValues();
    m_groups->ClearValues();
}

// Own attributes come first, then nested groups depth first, so the array's order follows the
// tree. CountAttributes gives the number of slots this adds.
void TkxAttributeGroup::CollectAttributeIds(kxAttributeValueArray *values) const
{
    m_attributes->CollectAttributeIds(values);
    m_groups->CollectAttributeIds(values);
}

int TkxAttributeGroup::CountAttributes() const
{
    return m_attributes->GetCount() + m_groups->CountAttributes();
}

TXObject *TkxAttributeGroupList::NewItem()
{
    return AddGroup(std::make_unique<TkxAttributeGroup>());
}

// Takes ownership, whether of a new group or of one taken out of another list with Extract.
// Session and owner become this list's; the group's parent ids are left alone, so a caller moving
// a group has to see to them.
TkxAttributeGroup *TkxAttributeGroupList::AddGroup(std::unique_ptr<TkxAttributeGroup> group)
{
    TkxAttributeGroup *added = m_items.Append(std::move(group));
    added->SetSessionManager(m_sessionManager);
    added->Owner = this;
    return added;
}

// Ownership goes to the caller: letting the result go destroys the group with its whole subtree.
std::unique_ptr<TkxAttributeGroup> TkxAttributeGroupList::Extract(TkxAttributeGroup *group)
{
    return m_items.Extract(group);
}

void TkxAttributeGroupList::LoadFromArray(kxAttributeGroupArray *groups)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(groups);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        kxAttributeGroup &source = ArrayItem(groups, i);
        TkxAttributeGroup *group = Add();
        group->GroupId = source.GroupID;
        group->ParentCategoryId = ParentCategoryId;
        group->ParentGroupId = ParentGroupId;
        // Child lists need their parent ids before the loads below, which copy them into the
        // children. For group 7 in category 2, a nested group 9 gets parents 2 and 7, and the
        // attributes of group 9 get 2 and 9.
        group->Groups()->ParentCategoryId = group->ParentCategoryId;
        group->Groups()->ParentGroupId = group->GroupId;
        group->Attributes()->ParentCategoryId = group->ParentCategoryId;
        group->Attributes()->ParentGroupId = group->GroupId;
        group->Group = source.Group;
        group->Order = source.Order;
        group->HasGroups = source.HasGroups;
        group->HasAttributes = source.HasAttributes;
        if (source.HasGroups)
            group->Groups()->LoadFromArray(source.GetGroups());
        if (source.HasAttributes)
            group->Attributes()->LoadFromArray(source.GetAttributes());
    }
    SetCapacity(GetCount());
}

int TkxAttributeGroupList::IndexOfId(int groupId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Items(i)->GroupId == groupId)
            return i;
    }
    return -1;
}

// Checks the direct groups before going down, so one of them wins over a nested group with the
// same id. Below that the search is depth first, branch by branch.
TkxAttributeGroup *TkxAttributeGroupList::FindGroup(int groupId) const
{
    const int index = IndexOfId(groupId);
    if (index >= 0)
        return Items(index);
    for (const auto &group : m_items) {
        if (TkxAttributeGroup *found = group->Groups()->FindGroup(groupId))
            return found;
    }
    return nullptr;
}

TkxAttribute *TkxAttributeGroupList::FindAttribute(int attributeId) const
{
    for (const auto &group : m_items) {
        if (TkxAttribute *found = group->FindAttribute(attributeId))
            return found;
    }
    return nullptr;
}

int TkxAttributeGroupList::GetAttributeTypeId(int attributeId) const
{
    for (const auto &group : m_items) {
        const int typeId = group->GetAttributeTypeId(attributeId);
        if (typeId >= 0)
            return typeId;
    }
    return -1;
}

// An empty answer does not end the search: if the first group holds the attribute blank and the
// second holds RED, the result is RED.
QString TkxAttributeGroupList::GetAttributeValue(int attributeId) const
{
    for (const auto &group : m_items) {
        const QString value = group->GetAttributeValue(attributeId);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// No match ends the loop, so copies of an attribute in different branches receive the same value.
void TkxAttributeGroupList::ApplyValue(int attributeId, const QString &value, bool local)
{
    for (const auto &group : m_items)
        group->ApplyValue(attributeId, value, local);
}

void TkxAttributeGroupList::ClearValues()
{
    for (const auto &group : m_items)
        group->ClearValues();
}

void TkxAttributeGroupList::CollectAttributeIds(kxAttributeValueArray *values) const
{
    for (const auto &group : m_items)
        group->CollectAttributeIds(values);
}

int TkxAttributeGroupList::CountAttributes() const
{
    int count = 0;
    for (const auto &group : m_items)
        count += group->CountAttributes();
    return count;
}

// ---- categories -------------------------------------------------------

TkxAttributeCategory::TkxAttributeCategory()
    : m_categories(std::make_unique<TkxAttributeCategoryList>()), m_groups(std::make_unique<TkxAttributeGroupList>()),
      m_attributes(std::make_unique<TkxAttributeList>())
{
}

TkxAttributeCategory::~TkxAttributeCategory() = default;

void TkxAttributeCategory::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_categories->SetSessionManager(session);
    m_groups->SetSessionManager(session);
    m_attributes->SetSessionManager(session);
}

// Own attributes come first, then groups, then sub-categories; for an id held more than once this
// order picks the attribute.
TkxAttribute *TkxAttributeCategory::FindAttribute(int attributeId) const
{
    if (TkxAttribute *found = m_attributes->FindAttribute(attributeId))
        return found;
    if (TkxAttribute *found = m_groups->FindAttribute(attributeId))
        return found;
    return m_categories->FindAttribute(attributeId);
}

// Sub-categories are asked before the category's own groups, so the deeper match wins where group
// ids repeat.
TkxAttributeGroup *TkxAttributeCategory::FindGroup(int groupId) const
{
    if (TkxAttributeGroup *found = m_categories->FindGroup(groupId))
        return found;
    return m_groups->FindGroup(groupId);
}

// Asks in the opposite order to FindAttribute, so for a repeated id the type may come from another
// attribute than the one found there. A negative answer passes the question on, and is the result
// if the last place has none either.
int TkxAttributeCategory::GetAttributeTypeId(int attributeId) const
{
    int typeId = m_categories->GetAttributeTypeId(attributeId);
    if (typeId < 0)
        typeId = m_groups->GetAttributeTypeId(attributeId);
    if (typeId < 0)
        typeId = m_attributes->GetAttributeTypeId(attributeId);
    return typeId;
}

// The nearest value wins: own attributes, then groups, then sub-categories, the later two being
// asked only while the result is still empty.
QString TkxAttributeCategory::GetAttributeValue(int attributeId) const
{
    QString value = m_attributes->GetAttributeValue(attributeId);
    if (value.isEmpty())
        value = m_groups->GetAttributeValue(attributeId);
    if (value.isEmpty())
        value = m_categories->GetAttributeValue(attributeId);
    return value;
}

void TkxAttributeCategory::ApplyValue(int attributeId, const QString &value, bool local)
{
    m_attributes->ApplyValue(attributeId, value, local);
    m_categories->ApplyValue(attributeId, value, local);
    m_groups->ApplyValue(attributeId, value, local);
}

void TkxAttributeCategory::ClearValues()
{
    m_attributes->ClearValues();
    m_categories->ClearValues();
    m_groups->ClearValues();
}

// Sub-categories come before groups here, unlike in GetAttributeValue; the order decides which
// slot an id gets.
void TkxAttributeCategory::CollectAttributeIds(kxAttributeValueArray *values) const
{
    m_attributes->CollectAttributeIds(values);
    m_categories->CollectAttributeIds(values);
    m_groups->CollectAttributeIds(values);
}

int TkxAttributeCategory::CountAttributes() const
{
    return m_attributes->GetCount() + m_categories->CountAttributes() + m_groups->CountAttributes();
}

TXObject *TkxAttributeCategoryList::NewItem()
{
    TkxAttributeCategory *category = m_items.Append(std::make_unique<TkxAttributeCategory>());
    category->SetSessionManager(m_sessionManager);
    category->Owner = this;
    return category;
}

void TkxAttributeCategoryList::LoadFromArray(kxAttributeCategoryArray *categories)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(categories);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        kxAttributeCategory &source = ArrayItem(categories, i);
        TkxAttributeCategory *category = Add();
        category->CategoryId = source.CategoryID;
        // Set before the loads below, because the child lists copy this id into their items.
        // Category 4 thus becomes the parent of its sub-categories, groups and attributes, while
        // its own parent is the id this list was given.
        category->Categories()->ParentCategoryId = category->CategoryId;
        category->Groups()->ParentCategoryId = category->CategoryId;
        category->Attributes()->ParentCategoryId = category->CategoryId;
        category->ParentCategoryId = ParentCategoryId;
        category->Category = source.Category;
        category->Order = source.Order;
        category->HasCategories = source.HasCategories;
        category->HasGroups = source.HasGroups;
        category->HasAttributes = source.HasAttributes;
        // A branch whose flag is clear is not read, whatever the array holds.
        if (source.HasCategories)
            category->Categories()->LoadFromArray(source.GetCategories());
        if (source.HasGroups)
            category->Groups()->LoadFromArray(source.GetGroups());
        if (source.HasAttributes)
            category->Attributes()->LoadFromArray(source.GetAttributes());
    }
    SetCapacity(GetCount());
}

int TkxAttributeCategoryList::IndexOfId(int categoryId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Items(i)->CategoryId == categoryId)
            return i;
    }
    return -1;
}

// Direct categories are checked first, then the subtree of each in turn; null means that the id
// occurs nowhere below this list.
TkxAttributeCategory *TkxAttributeCategoryList::FindCategory(int categoryId) const
{
    const int index = IndexOfId(categoryId);
    if (index >= 0)
        return Items(index);
    for (const auto &category : m_items) {
        if (TkxAttributeCategory *found = category->Categories()->FindCategory(categoryId))
            return found;
    }
    return nullptr;
}

TkxAttributeGroup *TkxAttributeCategoryList::FindGroup(int groupId) const
{
    for (const auto &category : m_items) {
        if (TkxAttributeGroup *found = category->FindGroup(groupId))
            return found;
    }
    return nullptr;
}

TkxAttribute *TkxAttributeCategoryList::FindAttribute(int attributeId) const
{
    for (const auto &category : m_items) {
        if (TkxAttribute *found = category->FindAttribute(attributeId))
            return found;
    }
    return nullptr;
}

int TkxAttributeCategoryList::GetAttributeTypeId(int attributeId) const
{
    for (const auto &category : m_items) {
        const int typeId = category->GetAttributeTypeId(attributeId);
        if (typeId >= 0)
            return typeId;
    }
    return -1;
}

// An empty result means either an unknown id or an attribute that is blank wherever it occurs;
// FindAttribute tells the two apart.
QString TkxAttributeCategoryList::GetAttributeValue(int attributeId) const
{
    for (const auto &category : m_items) {
        const QString value = TrimText(category->GetAttributeValue(attributeId));
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

int TkxAttributeCategoryList::CountAttributes() const
{
    int count = 0;
    for (const auto &category : m_items)
        count += category->CountAttributes();
    return count;
}

// Leaves the entries already in the array in place, so pass an empty one to get this tree's ids
// alone.
void TkxAttributeCategoryList::CollectAttributeIds(kxAttributeValueArray *values) const
{
    for (const auto &category : m_items)
        category->CollectAttributeIds(values);
}

void TkxAttributeCategoryList::ApplyValue(int attributeId, const QString &value, bool local)
{
    for (const auto &category : m_items)
        category->ApplyValue(attributeId, value, local);
}

// Each pair goes through the whole tree, so the work grows with pairs times attributes. Attributes
// not named keep their former values; call ClearValues first when the array is meant to replace
// them. A later pair with the same id overwrites an earlier one.
void TkxAttributeCategoryList::ApplyValues(kxAttributeValueArray *values)
{
    for (int i = 0; i < ArrayCount(values); ++i) {
        const kxAttributeValue &value = ArrayItem(values, i);
        ApplyValue(value.AttributeID, value.Value, false);
    }
}

// Fills the local values, which GetAttributeValue prefers. An empty one hides nothing: the value
// set by ApplyValues shows through again.
void TkxAttributeCategoryList::ApplyLocalValues(kxAttributeValueArray *values)
{
    for (int i = 0; i < ArrayCount(values); ++i) {
        const kxAttributeValue &value = ArrayItem(values, i);
        ApplyValue(value.AttributeID, value.Value, true);
    }
}

void TkxAttributeCategoryList::ClearValues()
{
    for (const auto &category : m_items)
        category->ClearValues();
}

// ---- the structure ----------------------------------------------------

TkxAttributeStructure::TkxAttributeStructure()
    : m_categories(std::make_unique<TkxAttributeCategoryList>()),
      m_attributeTypes(std::make_unique<TkxAttributeTypeList>())
{
}

TkxAttributeStructure::~TkxAttributeStructure() = default;

// Reaches the two top lists; categories and groups created later copy the pointer from the list
// that makes them.
void TkxAttributeStructure::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_categories->SetSessionManager(session);
    m_attributeTypes->SetSessionManager(session);
}

} // namespace korv
