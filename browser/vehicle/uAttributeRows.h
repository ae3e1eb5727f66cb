#pragma once

// What the attribute grid and the tabular wiring groups compute without
// widgets: editor kinds, help texts, hints of local values, the order of a
// group's manufacturers, the keys of collapsed headings and the starting
// widths of tabular columns.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace korv {

class TkxAttributeType;
class TkxProduct;

// The in-place editor of an attribute's value row.
enum class TAttributeEditor { CheckBox, IntegerSpin, FloatSpin, Memo, Hyperlink, PickList, Text };

// By the type's AttributeType, compared without regard to case; a "Note"
// gets the pop-up memo only for users who keep local values.
TAttributeEditor ChooseAttributeEditor(const TkxAttributeType *type, bool canLocal);

// A help text as shown: every "QRX" (this case only) reads "Quellton",
// trimmed.
QString AttributeHelpText(const QString &description);

// The hint of a value row whose local value is shown: the server value in
// single quotes, an embedded quote doubled.
QString LocalValueHint(const QString &serverValue);

// Keys of collapsed headings in the registry.
QString CategoryCollapseKey(int categoryId);
QString GroupCollapseKey(int groupId);

// A check box's value: "YES" ticked, "NO" cleared; a cell text ticks the box
// only when it reads "YES".
QString CheckBoxValue(bool checked);
bool CheckBoxChecked(const QString &text);

// The distinct manufacturer names of the products (letter case ignored; each
// with the rank of the first product that brought it, by its manufacturer
// id): ranked ones by rank, equal ranks by name in character order, the
// unranked (-1) last.
QStringList RankedManufacturerNames(const QList<const TkxProduct *> &products,
                                    const std::function<int(int manufacturerId)> &rankOf);

// The starting width of a tabular column: the width hint's percent of 150
// pixels, a hint of zero or less counting as 100.
int TabularColumnWidth(int widthHint);
// The sort value of a tabular row: negative orders count as 0.
int TabularRowOrder(int order);

} // namespace korv
