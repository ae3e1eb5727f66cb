/*
 * Holds the filters of a grid's columns, tests cell texts against them, describes them in words
 * and stores them as JSON or as a binary stream. A column's filter is a list of allowed texts, a
 * condition with an operator and operand, or both, and then both must hold. The two loaders build
 * a fresh filter and raise an Exception through Damaged at the first thing they cannot accept, so
 * a caller gets a complete filter or none. What Save and ToJson write has to stay in step with
 * Restore and FromJson.
 */
#include "GridFilter.h"

#include "Exception.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>

namespace korv {
namespace {

constexpr quint32 StreamMagic = 0x4B47464C;  // "KGFL"
// Restore accepts this number alone, so a change to the layout Save writes needs a new one.
constexpr quint16 StreamVersion = 1;

// The name goes into saved JSON and has to stay as it is for old data to load; the text is what
// the user reads.
struct OperatorEntry {
    FilterOperator op;
    const char *name;
    const char *text;
};

// An operator without an entry here has no name, and FromJson would reject the JSON written for
// it.
constexpr OperatorEntry Operators[] = {
    {FilterOperator::Equals, "equals", "equals"},
    {FilterOperator::NotEquals, "notEquals", "does not equal"},
    {FilterOperator::Contains, "contains", "contains"},
    {FilterOperator::BeginsWith, "beginsWith", "begins with"},
    {FilterOperator::Greater, "greater", "is greater than"},
    {FilterOperator::Less, "less", "is less than"},
};

std::optional<FilterOperator> OperatorFromName(const QString &name)
{
    for (const OperatorEntry &entry : Operators) {
        if (name == QLatin1String(entry.name))
            return entry.op;
    }
    return std::nullopt;
}

QString OperatorName(FilterOperator op)
{
    for (const OperatorEntry &entry : Operators) {
        if (entry.op == op)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

// The blank marker carries no quotes, so it differs from a cell whose text really is "(Blanks)".
QString Quoted(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("(Blanks)") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Numbers compare as numbers, everything else as text.
int CompareValues(const QString &text, const QVariant &value, const QString &operand)
{
    // Text order would put "10" before "9"; as numbers 10 is greater. The text comparison takes
    // over as soon as either side is no number.
    if (const std::optional<int> order = CompareAsNumbers(value, operand.trimmed()))
        return *order;
    return QString::localeAwareCompare(text, operand);
}

// Never returns, so the code after a failed check can rely on it, as FromJson does when it
// dereferences op.
[[noreturn]] void Damaged(const QString &why)
{
    throw Exception(QStringLiteral("The grid filter is damaged: %1.").arg(why));
}

// Reads a text list without trusting its count: Qt's own reader reserves
// room for as many entries as the stream claims before reading any.
void ReadTexts(QDataStream &stream, QStringList &texts)
{
    quint32 count = 0;
    stream >> count;
    // Every text takes at least its four length bytes.
    if (stream.status() != QDataStream::Ok || count > stream.device()->bytesAvailable() / 4) {
        // With 12 bytes left, a count of 3 may pass and 4 is refused. The failure stays in the
        // stream's status, where Restore finds it after the column's last field.
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString text;
        stream >> text;
        texts << text;
    }
}

} // namespace

// No order at all differs from 0, which means equal numbers; CompareValues falls back to text on
// the former.
std::optional<int> CompareAsNumbers(const QVariant &a, const QVariant &b)
{
    bool aIsNumber = false;
    bool bIsNumber = false;
    const double x = a.toDouble(&aIsNumber);
    const double y = b.toDouble(&bIsNumber);
    if (!aIsNumber || !bIsNumber)
        return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The pointer leads into the filter's own list, so it holds only until the columns change; null
// means the column is not filtered.
const ColumnFilter *GridFilter::Column(const QString &column) const
{
    for (const ColumnFilter &filter : m_columns) {
        if (filter.column == column)
            return &filter;
    }
    return nullptr;
}

// Setting an empty filter removes the column. An existing entry is replaced in place, which keeps
// the order in which Text lists the columns.
void GridFilter::SetColumn(const ColumnFilter &filter)
{
    if (filter.IsEmpty()) {
        RemoveColumn(filter.column);
        return;
    }
    for (ColumnFilter &existing : m_columns) {
        if (existing.column == filter.column) {
            existing = filter;
            return;
        }
    }
    m_columns.append(filter);
}

void GridFilter::RemoveColumn(const QString &column)
{
    m_columns.removeIf([&column](const ColumnFilter &filter) { return filter.column == column; });
}

void GridFilter::Clear()
{
    m_columns.clear();
    m_enabled = true;
}

// The value list compares exactly, case included, while the text operators ignore case. An empty
// list or a missing condition lets everything through, and the enabled flag is not looked at here.
bool GridFilter::Matches(const ColumnFilter &filter, const QString &text, const QVariant &value)
{
    if (!filter.values.isEmpty() && !filter.values.contains(text))
        return false;
    if (!filter.condition)
        return true;
    const QString &operand = filter.condition->operand;
    switch (filter.condition->op) {
    case FilterOperator::Equals:
        return text.compare(operand, Qt::CaseInsensitive) == 0;
    case FilterOperator::NotEquals:
        return text.compare(operand, Qt::CaseInsensitive) != 0;
    case FilterOperator::Contains:
        return text.contains(operand, Qt::CaseInsensitive);
    case FilterOperator::BeginsWith:
        return text.startsWith(operand, Qt::CaseInsensitive);
    case FilterOperator::Greater:
        return CompareValues(text, value, operand) > 0;
    case FilterOperator::Less:
        return CompareValues(text, value, operand) < 0;
    }
    return true;
}

QString GridFilter::OperatorText(FilterOperator op)
{
    for (const OperatorEntry &entry : Operators) {
        if (entry.op == op)
            return QString::fromLatin1(entry.text);
    }
    return QString();
}

// Columns and their parts are joined with "and", giving for instance: City is "Rome" and Amount is
// greater than "5". Each function may be empty, and then the raw name or text is used.
QString GridFilter::Text(const TNameText &caption, const TValueText &value, const TValueText &operand) const
{
    QStringList parts;
    for (const ColumnFilter &filter : m_columns) {
        const QString name = caption ? caption(filter.column) : filter.column;
        QStringList column;
        if (!filter.values.isEmpty()) {
            QStringList values;
            for (const QString &each : filter.values)
                values << Quoted(value ? value(filter.column, each) : each);
            // Passing both texts to one arg call fills the places together, so a "%2" inside a
            // name or value stays as it is.
            column << (filter.values.size() == 1
                           ? QStringLiteral("%1 is %2").arg(name, values.first())
                           : QStringLiteral("%1 is any of (%2)").arg(name, values.join(QStringLiteral(", "))));
        }
        if (filter.condition) {
            const QString &typed = filter.condition->operand;
            column << QStringLiteral("%1 %2 %3")
                          .arg(name, OperatorText(filter.condition->op),
                               Quoted(operand ? operand(filter.column, typed) : typed));
        }
        parts << column.join(QStringLiteral(" and "));
    }
    return parts.join(QStringLiteral(" and "));
}

QJsonObject GridFilter::ToJson() const
{
    QJsonArray columns;
    for (const ColumnFilter &filter : m_columns) {
        QJsonObject entry;
        entry.insert(QStringLiteral("column"), filter.column);
        if (!filter.values.isEmpty())
            entry.insert(QStringLiteral("values"), QJsonArray::fromStringList(filter.values));
        if (filter.condition) {
            entry.insert(QStringLiteral("operator"), OperatorName(filter.condition->op));
            entry.insert(QStringLiteral("operand"), filter.condition->operand);
        }
        columns.append(entry);
    }
    QJsonObject object;
    object.insert(QStringLiteral("enabled"), m_enabled);
    object.insert(QStringLiteral("columns"), columns);
    return object;
}

GridFilter GridFilter::FromJson(const QJsonObject &object)
{
    GridFilter filter;
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    const QJsonValue columns = object.value(QStringLiteral("columns"));
    if (!enabled.isBool() || !columns.isArray())
        Damaged(QStringLiteral("no column list"));
    filter.m_enabled = enabled.toBool();
    for (const QJsonValue &value : columns.toArray()) {
        const QJsonObject entry = value.toObject();
        ColumnFilter column;
        if (!value.isObject() || !entry.value(QStringLiteral("column")).isString())
            Damaged(QStringLiteral("a column entry is incomplete"));
        column.column = entry.value(QStringLiteral("column")).toString();
        const QJsonValue values = entry.value(QStringLiteral("values"));
        // A missing key stands for no values, as ToJson leaves it out then; an explicit null is
        // not an array and counts as damage.
        if (!values.isUndefined()) {
            if (!values.isArray())
                Damaged(QStringLiteral("a value list is not a list"));
            for (const QJsonValue &item : values.toArray()) {
                if (!item.isString())
                    Damaged(QStringLiteral("a listed value is not a text"));
                column.values << item.toString();
            }
        }
        if (entry.contains(QStringLiteral("operator"))) {
            const std::optional<FilterOperator> op
                = OperatorFromName(entry.value(QStringLiteral("operator")).toString());
            if (!op || !entry.value(QStringLiteral("operand")).isString())
                Damaged(QStringLiteral("a condition is unknown"));
            column.condition = FilterCondition{*op, entry.value(QStringLiteral("operand")).toString()};
        }
        if (column.IsEmpty())
            Damaged(QStringLiteral("a column entry is empty"));
        filter.m_columns.append(column);
    }
    return filter;
}

QByteArray GridFilter::Save() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    // Fixed-width types keep the layout the same on all platforms, and the pinned stream version
    // keeps Qt's own encoding of strings the same across releases.
    stream << StreamMagic << StreamVersion << m_enabled << qint32(m_columns.size());
    for (const ColumnFilter &filter : m_columns) {
        stream << filter.column << filter.values << bool(filter.condition);
        if (filter.condition)
            stream << qint32(filter.condition->op) << filter.condition->operand;
    }
    return data;
}

GridFilter GridFilter::Restore(const QByteArray &data)
{
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != StreamMagic)
        Damaged(QStringLiteral("not a filter"));
    if (version != StreamVersion)
        Damaged(QStringLiteral("unknown version %1").arg(version));
    GridFilter filter;
    qint32 count = 0;
    stream >> filter.m_enabled >> count;
    // Bounds the loop before any column is read; a negative or huge count is refused here.
    if (stream.status() != QDataStream::Ok || count < 0 || count > 10000)
        Damaged(QStringLiteral("the column count is wrong"));
    for (qint32 i = 0; i < count; ++i) {
        ColumnFilter column;
        bool hasCondition = false;
        stream >> column.column;
        ReadTexts(stream, column.values);
        stream >> hasCondition;
        if (hasCondition) {
            qint32 op = -1;
            QString operand;
            stream >> op >> operand;
            // Holds only while Equals is the first and Less the last operator, with no gaps. The
            // numbers themselves are stored, so reordering the operators would change the meaning
            // of saved filters.
            if (op < int(FilterOperator::Equals) || op > int(FilterOperator::Less))
                Damaged(QStringLiteral("a condition is unknown"));
            column.condition = FilterCondition{FilterOperator(op), operand};
        }
        if (stream.status() != QDataStream::Ok)
            Damaged(QStringLiteral("it ends early"));
        if (column.IsEmpty())
            Damaged(QStringLiteral("a column entry is empty"));
        filter.m_columns.append(column);
    }
    // A filter has to use up its data exactly; one byte left over is refused.
    if (!stream.atEnd())
        Damaged(QStringLiteral("it has data past its end"));
    return filter;
}

} // namespace korv
