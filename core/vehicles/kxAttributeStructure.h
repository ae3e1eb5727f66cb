#pragma once

// The installation attributes: a tree of categories, each with
// subcategories, nesting groups and attributes, and the flat list of
// attribute types with their pick lists. The tree says which attributes
// exist; the current vehicle's values are written into the same attribute
// objects when a vehicle is loaded and emptied before the next one.
//
// The properties (Q_PROPERTY) are what the XML cache keeps. Values, owners,
// session managers and the lists' parent ids are not kept: reading
// re-creates every node through its list (NewItem), which gives it the
// list as owner and the list's session manager.
//
// The same attribute id may stand at several places. Value operations reach
// every one; each search returns the first in its own order.

#include "XObjects.h"

#include <QString>

#include <memory>

namespace korv {

class TkxSessionManager;
class kxAttributeArray;
class kxAttributeCategoryArray;
class kxAttributeGroupArray;
class kxAttributeTypeArray;
class kxAttributeValueArray;

class TkxAttributePickItem : public TXObject {
    Q_OBJECT
    Q_PROPERTY(int AttributeTypeId MEMBER AttributeTypeId)
    Q_PROPERTY(QString PickItem MEMBER PickItem)
    Q_PROPERTY(int PickItemId MEMBER PickItemId)

public:
    int AttributeTypeId = 0; // the type the item belongs to
    QString PickItem;
    int PickItemId = 0;
};

class TkxAttributePickList : public TXObjectList<TkxAttributePickItem> {
    Q_OBJECT
};

class TkxAttributeType : public TXObject {
    Q_OBJECT
    Q_PROPERTY(QString AttributeType MEMBER AttributeType)
    Q_PROPERTY(int AttributeTypeId MEMBER AttributeTypeId)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString DefaultValue MEMBER DefaultValue)
    Q_PROPERTY(TkxAttributePickList *PickList READ PickList CONSTANT)

public:
    TkxAttributePickList *PickList() { return &m_pickList; }
    const TkxAttributePickList *PickList() const { return &m_pickList; }

    QString AttributeType; // the kind the pages interpret: "Boolean", "Locale", "Image", ...
    int AttributeTypeId = 0;
    QString Caption;
    QString DefaultValue; // of every attribute of this type

private:
    TkxAttributePickList m_pickList;
};

class TkxAttributeTypeList : public TXObjectList<TkxAttributeType> {
    Q_OBJECT

public:
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // The first type with that id, else -1.
    int IndexOfId(int attributeTypeId) const;
    // Replaces the types by the server's.
    void LoadFromArray(kxAttributeTypeArray *types);

private:
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeList;

class TkxAttribute : public TXObject {
    Q_OBJECT
    Q_PROPERTY(int AttributeId MEMBER AttributeId)
    Q_PROPERTY(TkxAttributeType *AttributeType MEMBER AttributeType)
    Q_PROPERTY(int AttributeTypeId MEMBER AttributeTypeId)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString DefaultValue MEMBER DefaultValue)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(int Order MEMBER Order)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)
    Q_PROPERTY(int ParentGroupId MEMBER ParentGroupId)

public:
    int AttributeId = 0;
    // Not owned and never set here: callers find the type by AttributeTypeId.
    TkxAttributeType *AttributeType = nullptr;
    int AttributeTypeId = 0;
    QString Caption;
    QString DefaultValue; // shown when the vehicle has no value
    QString Description;
    int Order = 0;
    int ParentCategoryId = 0;
    int ParentGroupId = 0; // 0 directly in a category
    TkxAttributeList *Owner = nullptr;

    // The shared and the company-local value for the current vehicle, both
    // stored with a to z upper-cased.
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value);
    const QString &LocalValue() const { return m_localValue; }
    void SetLocalValue(const QString &value);

private:
    QString m_value;
    QString m_localValue;
};

class TkxAttributeList : public TXObjectList<TkxAttribute> {
    Q_OBJECT

public:
    // Appends an attribute owned by this list (attributes carry no session
    // manager).
    TXObject *NewItem() override;
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void LoadFromArray(kxAttributeArray *attributes);

    // Given to the attributes loaded into the list.
    int ParentCategoryId = 0;
    int ParentGroupId = 0;

    // The first attribute with that id.
    TkxAttribute *FindAttribute(int attributeId) const;
    // The type id of the first attribute with that id, else -1.
    int GetAttributeTypeId(int attributeId) const;
    // Of every attribute with that id (so the last one counts): the trimmed
    // local value, else the value, else the default.
    QString GetAttributeValue(int attributeId) const;
    void ApplyValue(int attributeId, const QString &value, bool local);
    void ClearValues();
    void CollectAttributeIds(kxAttributeValueArray *values) const;

private:
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeGroupList;

class TkxAttributeGroup : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxAttributeList *Attributes READ Attributes CONSTANT)
    Q_PROPERTY(QString Group MEMBER Group)
    Q_PROPERTY(int GroupId MEMBER GroupId)
    Q_PROPERTY(TkxAttributeGroupList *Groups READ Groups CONSTANT)
    Q_PROPERTY(bool HasAttributes MEMBER HasAttributes)
    Q_PROPERTY(bool HasGroups MEMBER HasGroups)
    Q_PROPERTY(int Order MEMBER Order)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)
    Q_PROPERTY(int ParentGroupId MEMBER ParentGroupId)

public:
    TkxAttributeGroup();
    ~TkxAttributeGroup() override;

    TkxAttributeList *Attributes() const { return m_attributes.get(); }
    TkxAttributeGroupList *Groups() const { return m_groups.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Passed on to both lists.
    void SetSessionManager(TkxSessionManager *session);

    QString Group;
    int GroupId = 0;
    bool HasAttributes = false;
    bool HasGroups = false;
    int Order = 0;
    int ParentCategoryId = 0; // the category holding the top of this group tree
    int ParentGroupId = 0;    // the enclosing group, 0 at the top
    TkxAttributeGroupList *Owner = nullptr;

    // Searches and value operations of one group: see the category list.
    TkxAttribute *FindAttribute(int attributeId) const;
    int GetAttributeTypeId(int attributeId) const;
    QString GetAttributeValue(int attributeId) const;
    void ApplyValue(int attributeId, const QString &value, bool local);
    void ClearValues();
    void CollectAttributeIds(kxAttributeValueArray *values) const;
    int CountAttributes() const;

private:
    std::unique_ptr<TkxAttributeGroupList> m_groups;
    std::unique_ptr<TkxAttributeList> m_attributes;
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeGroupList : public TXObjectList<TkxAttributeGroup> {
    Q_OBJECT

public:
    // Appends a new group through AddGroup.
    TXObject *NewItem() override;
    // Takes the group over with its subtree: the list becomes its owner and
    // gives it its session manager; the group's parent ids stay.
    TkxAttributeGroup *AddGroup(std::unique_ptr<TkxAttributeGroup> group);
    // Removes the group without freeing it; nullptr when the list does not
    // hold it.
    std::unique_ptr<TkxAttributeGroup> Extract(TkxAttributeGroup *group);
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void LoadFromArray(kxAttributeGroupArray *groups);

    // Given to the groups loaded into the list.
    int ParentCategoryId = 0;
    int ParentGroupId = 0;

    // The first group of this list with that id, else -1.
    int IndexOfId(int groupId) const;
    // This list's groups first, then group by group the subgroups.
    TkxAttributeGroup *FindGroup(int groupId) const;
    TkxAttribute *FindAttribute(int attributeId) const;
    int GetAttributeTypeId(int attributeId) const;
    QString GetAttributeValue(int attributeId) const;
    void ApplyValue(int attributeId, const QString &value, bool local);
    void ClearValues();
    void CollectAttributeIds(kxAttributeValueArray *values) const;
    int CountAttributes() const;

private:
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeCategoryList;

class TkxAttributeCategory : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxAttributeList *Attributes READ Attributes CONSTANT)
    Q_PROPERTY(TkxAttributeCategoryList *Categories READ Categories CONSTANT)
    Q_PROPERTY(QString Category MEMBER Category)
    Q_PROPERTY(int CategoryId MEMBER CategoryId)
    Q_PROPERTY(TkxAttributeGroupList *Groups READ Groups CONSTANT)
    Q_PROPERTY(bool HasAttributes MEMBER HasAttributes)
    Q_PROPERTY(bool HasCategories MEMBER HasCategories)
    Q_PROPERTY(bool HasGroups MEMBER HasGroups)
    Q_PROPERTY(int Order MEMBER Order)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)

public:
    TkxAttributeCategory();
    ~TkxAttributeCategory() override;

    TkxAttributeList *Attributes() const { return m_attributes.get(); }
    TkxAttributeCategoryList *Categories() const { return m_categories.get(); }
    TkxAttributeGroupList *Groups() const { return m_groups.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Passed on to the three lists.
    void SetSessionManager(TkxSessionManager *session);

    QString Category;
    int CategoryId = 0;
    bool HasAttributes = false;
    bool HasCategories = false;
    bool HasGroups = false;
    int Order = 0;
    int ParentCategoryId = 0; // 0 directly below the root
    TkxAttributeCategoryList *Owner = nullptr;

    // Searches and value operations of one category: see the category list.
    TkxAttribute *FindAttribute(int attributeId) const;
    TkxAttributeGroup *FindGroup(int groupId) const;
    int GetAttributeTypeId(int attributeId) const;
    QString GetAttributeValue(int attributeId) const;
    void ApplyValue(int attributeId, const QString &value, bool local);
    void ClearValues();
    void CollectAttributeIds(kxAttributeValueArray *values) const;
    int CountAttributes() const;

private:
    std::unique_ptr<TkxAttributeCategoryList> m_categories;
    std::unique_ptr<TkxAttributeGroupList> m_groups;
    std::unique_ptr<TkxAttributeList> m_attributes;
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeCategoryList : public TXObjectList<TkxAttributeCategory> {
    Q_OBJECT

public:
    // Appends a category owned by this list with its session manager.
    TXObject *NewItem() override;
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Replaces the list's contents by the server's tree, reading a branch
    // only when its Has* flag is set.
    void LoadFromArray(kxAttributeCategoryArray *categories);

    // The id of the category owning the list; given to the categories
    // loaded into it.
    int ParentCategoryId = 0;

    // Every operation below covers each category with everything below it.
    // The searches go depth first and keep list order; where an id stands
    // at several places each search has its own order:
    //   FindAttribute      category: own attributes, groups, subcategories;
    //                      group: subgroups, own attributes
    //   GetAttributeTypeId category: subcategories, groups, own attributes;
    //                      group: subgroups, own attributes
    //   GetAttributeValue  category: own attributes, groups, subcategories;
    //                      group: own attributes, subgroups; the first
    //                      non-blank value counts
    //   FindGroup          category: subcategories, groups; group list: its
    //                      own groups, then the subgroups group by group
    //   FindCategory       this list's categories, then the subcategories
    //                      category by category

    // The first category of this list (not below it) with that id, else -1.
    int IndexOfId(int categoryId) const;
    TkxAttributeCategory *FindCategory(int categoryId) const;
    TkxAttributeGroup *FindGroup(int groupId) const;
    TkxAttribute *FindAttribute(int attributeId) const;
    // -1 when the id stands nowhere.
    int GetAttributeTypeId(int attributeId) const;
    // Trimmed, maybe empty; the type's default is not consulted.
    QString GetAttributeValue(int attributeId) const;
    // Attribute objects below the list: an id at two places counts twice.
    int CountAttributes() const;
    // Appends one value (id set, value empty) per attribute below the list.
    void CollectAttributeIds(kxAttributeValueArray *values) const;
    // Element by element, each to every attribute with its id, so a later
    // element with the same id wins.
    void ApplyValues(kxAttributeValueArray *values);
    void ApplyLocalValues(kxAttributeValueArray *values);
    // Empties the value and the local value of every attribute.
    void ClearValues();
    // The value (or the local value) of every attribute with that id.
    void ApplyValue(int attributeId, const QString &value, bool local);

private:
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxAttributeStructure : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxAttributeTypeList *AttributeTypes READ AttributeTypes CONSTANT)
    Q_PROPERTY(TkxAttributeCategoryList *Categories READ Categories CONSTANT)

public:
    TkxAttributeStructure();
    ~TkxAttributeStructure() override;

    TkxAttributeTypeList *AttributeTypes() const { return m_attributeTypes.get(); }
    // Holds the root category; the server's categories live below it.
    TkxAttributeCategoryList *Categories() const { return m_categories.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Passed on to both lists.
    void SetSessionManager(TkxSessionManager *session);

private:
    std::unique_ptr<TkxAttributeCategoryList> m_categories;
    std::unique_ptr<TkxAttributeTypeList> m_attributeTypes;
    TkxSessionManager *m_sessionManager = nullptr;
};

} // namespace korv
