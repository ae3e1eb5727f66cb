/*
 * Gathers warning texts by walking nested categories and groups, and compares selections of tree
 * nodes. CollectWarnings starts the walk, and the recursive helpers append to the one list it
 * owns, so the order of their calls is the order of the lines.
 */
#include "uVehicleInfo.h"

#include "kxAttributeStructure.h"

#include <algorithm>

namespace korv {
namespace {

void AddWarnings(const TkxAttributeList *attributes, QStringList &lines)
{
    for (int i = 0; i < attributes->GetCount(); ++i) {
        const TkxAttribute *attribute = attributes->Items(i);
        if (attribute->AttributeTypeId != WarningAttributeTypeId)
            continue;
        const QString value = attribute->Value().trimmed();
        if (!value.isEmpty())
            lines << value;
    }
}

// Recursion ends at a group whose subgroup list is empty. Equal texts from different groups are
// all kept.
void AddGroupWarnings(const TkxAttributeGroupList *groups, QStringList &lines)
{
    for (int i = 0; i < groups->GetCount(); ++i) {
        const TkxAttributeGroup *group = groups->Items(i);
        AddGroupWarnings(group->Groups(), lines);
        AddWarnings(group->Attributes(), lines);
    }
}

void AddCategoryWarnings(const TkxAttributeCategoryList *categories, QStringList &lines)
{
    for (int i = 0; i < categories->GetCount(); ++i) {
        const TkxAttributeCategory *category = categories->Items(i);
        AddCategoryWarnings(category->Categories(), lines);
        AddGroupWarnings(category->Groups(), lines);
        AddWarnings(category->Attributes(), lines);
    }
}

} // namespace

QStringList CollectWarnings(const TkxAttributeCategoryList *categories)
{
    QStringList lines;
    if (categories)
        AddCategoryWarnings(categories, lines);
    return lines;
}

// Only the ends of the joined text are trimmed: "A " and "B " give "A /B".
QString SectionPath(const QStringList &texts)
{
    return texts.join(u'/').trimmed();
}

bool TNodeSelection::SameNodes(const TNodeSelection &other) const
{
    if (Tree != other.Tree || Serials.size() != other.Serials.size())
        return false;
    // Sorting copies leaves both selections in their own order. Duplicates still count: 3, 3, 5
    // differs from 3, 5, 5.
    QList<int> mine = Serials;
    QList<int> theirs = other.Serials;
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs;
}

} // namespace korv
