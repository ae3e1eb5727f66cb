/*
 * Turns attribute and product data into what the grids show, with plain functions that share no
 * state. The results depend on the arguments alone, and the only outside call is to the rank
 * function handed in by the caller.
 */
#include "uAttributeRows.h"

#include "kxAttributeStructure.h"
#include "kxProductStructure.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace korv {

TAttributeEditor ChooseAttributeEditor(const TkxAttributeType *type, bool canLocal)
{
    if (!type)
        return TAttributeEditor::Text;
    const auto is = [type](const char *kind) {
        return type->AttributeType.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
    };
    if (is("Boolean") || is("Locale"))
        return TAttributeEditor::CheckBox;
    if (is("Integer"))
        return TAttributeEditor::IntegerSpin;
    if (is("Float"))
        return TAttributeEditor::FloatSpin;
    if (is("Note"))
        return canLocal ? TAttributeEditor::Memo : TAttributeEditor::Text;
    if (is("Image"))
        return TAttributeEditor::Hyperlink;
    // Reached only by kinds not named above, so an "Integer" type with a pick list still gets the
    // spin editor.
    if (type->PickList()->GetCount() > 0)
        return TAttributeEditor::PickList;
    return TAttributeEditor::Text;
}

QString AttributeHelpText(const QString &description)
{
    QString text = description;
    text.replace(QStringLiteral("QRX"), QStringLiteral("Quellton"), Qt::CaseSensitive);
    return text.trimmed();
}

QString LocalValueHint(const QString &serverValue)
{
    QString quoted = serverValue;
    // A server value of 5' reads '5''' in the hint once it is quoted.
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("Quellton Value: '%1'").arg(quoted);
}

QString CategoryCollapseKey(int categoryId)
{
    // The prefix keeps category 7 ("AC;7") apart from group 7 ("AG;7").
    return QStringLiteral("AC;") + QString::number(categoryId);
}

QString GroupCollapseKey(int groupId)
{
    return QStringLiteral("AG;") + QString::number(groupId);
}

QString CheckBoxValue(bool checked)
{
    return checked ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool CheckBoxChecked(const QString &text)
{
    return text.trimmed().compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
}

QStringList RankedManufacturerNames(const QList<const TkxProduct *> &products,
                                    const std::function<int(int manufacturerId)> &rankOf)
{
    struct Name {
        QString Text;
        int Rank;
    };
    QList<Name> names;
    for (const TkxProduct *product : products) {
        const bool known = std::any_of(names.cbegin(), names.cend(), [product](const Name &name) {
            return name.Text.compare(product->Manufacturer, Qt::CaseInsensitive) == 0;
        });
        // The rank is asked for once per name, and without a rank function each name counts as
        // unranked.
        if (!known)
            names.append({product->Manufacturer, rankOf ? rankOf(product->ManufacturerId) : -1});
    }
    std::stable_sort(names.begin(), names.end(), [](const Name &a, const Name &b) {
        // Unranked names must be set apart first, since -1 would otherwise sort before rank 0:
        // ranks 2, -1, 0 come out as 0, 2, -1.
        if ((a.Rank == -1) != (b.Rank == -1))
            return b.Rank == -1;
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank;
        return a.Text < b.Text;
    });
    QStringList ordered;
    for (const Name &name : std::as_const(names))
        ordered << name.Text;
    return ordered;
}

int TabularColumnWidth(int widthHint)
{
    const int percent = widthHint <= 0 ? 100 : widthHint;
    // Halves round away from zero: a hint of 33 gives 49.5 and so 50 pixels, a hint of 50 gives
    // 75.
    return int(std::lround(percent * 150 / 100.0));
}

int TabularRowOrder(int order)
{
    return order < 0 ? 0 : order;
}

} // namespace korv
