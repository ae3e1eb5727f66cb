/*
 * Gives rules objects access by field name to the change a processor is applying, converts
 * variants to fixed types, and keeps the factories of rules classes by id. NewValue, OldValue and
 * SetNewValue all pass through FieldPosition and Change, so they raise an error when there is no
 * current change or the delta lacks the field. The position found indexes the change's value
 * vectors, which may be shorter than the field list. The conversions stand apart from this and
 * work on any variant.
 */
#include "DABusinessProcessorRules.h"

#include <limits>

namespace korv {

namespace {

TDARulesRegistry<TDABusinessProcessorRulesFactory> &ProcessorRules()
{
    // Built on the first call, so a registration made from another file's static initialiser finds
    // it ready.
    static TDARulesRegistry<TDABusinessProcessorRulesFactory> registry;
    return registry;
}

QString KindOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Null");
    switch (value.typeId()) {
    case QMetaType::Int:
        return QStringLiteral("Integer");
    case QMetaType::LongLong:
        return QStringLiteral("Int64");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    case QMetaType::Double:
        return QStringLiteral("Double");
    case QMetaType::QString:
        return QStringLiteral("String");
    case QMetaType::QByteArray:
        return QStringLiteral("Array Byte");
    default:
        return QString::fromLatin1(value.typeName());
    }
}

[[noreturn]] void CannotConvert(const QVariant &value, const char *into)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(KindOf(value), QLatin1StringView(into)));
}

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A number, or a text that reads as one.
double Number(const QVariant &value, const char *into)
{
    bool ok = value.isValid() && !value.isNull() && (IsNumber(value) || value.typeId() == QMetaType::QString);
    const double number = ok ? value.toDouble(&ok) : 0;
    if (!ok)
        CannotConvert(value, into);
    return number;
}

} // namespace

qint32 VariantToInteger(const QVariant &value)
{
    const double number = Number(value, "Integer");
    // Checked before narrowing, so 2147483648 raises the error instead of wrapping to a negative
    // number.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        CannotConvert(value, "Integer");
    // A double is rounded, not cut off: 2.6 gives 3.
    return value.typeId() == QMetaType::Double ? qint32(qRound(number)) : qint32(value.toLongLong());
}

qint64 VariantToLargeInt(const QVariant &value)
{
    // Integers skip the detour through double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    const double number = Number(value, "Int64");
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Whole numbers in a text are read directly for the same reason. "2.6" fails here and
        // falls through to rounding, giving 3.
        const qint64 exact = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return exact;
    }
    return qRound64(number);
}

bool VariantToBoolean(const QVariant &value)
{
    // Other texts have to read as numbers: "0" is false, "-1" is true, and "yes" raises the error.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
    }
    return Number(value, "Boolean") != 0;
}

double VariantToDateTime(const QVariant &value)
{
    // Dates travel as plain numbers here; a variant holding a QDate or QDateTime is refused.
    return Number(value, "Date");
}

QString VariantToString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Handled apart because QVariant would spell the value in lower case.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!value.isValid() || value.isNull() || !IsNumber(value))
        CannotConvert(value, "String");
    return value.toString();
}

QByteArray VariantToBlob(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // A character up to U+00FF becomes exactly one byte, without UTF-8 encoding, so bytes carried
    // in a text keep their count.
    if (value.typeId() == QMetaType::QString)
        return value.toString().toLatin1();
    throw EConvertError(QStringLiteral("Invalid variant type for a blob: %1").arg(KindOf(value)));
}

int TDADelta::IndexOfLoggedField(const QString &name) const
{
    for (int i = 0; i < LoggedFields.size(); ++i) {
        if (LoggedFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Since it is noreturn, the overrides that should give a result can consist of this call alone.
void TDABusinessProcessorRules::Refuse()
{
    throw EDABusinessProcessorRulesError(
        QStringLiteral("This method is not supported on the Business Processor Rule, but only on the client."));
}

TDADeltaChange &TDABusinessProcessorRules::Change() const
{
    // Read again on every call, so one rules object follows the processor from change to change.
    if (!m_processor.CurrentChange)
        throw EDABusinessProcessorRulesError(QStringLiteral("The business processor has no current change."));
    return *m_processor.CurrentChange;
}

int TDABusinessProcessorRules::FieldPosition(const QString &field) const
{
    const int position = Change().Delta().IndexOfLoggedField(field);
    if (position < 0)
        throw EDABusinessProcessorRulesError(QStringLiteral("Cannot find field %1").arg(field));
    return position;
}

QVariant TDABusinessProcessorRules::NewValue(const QString &field) const
{
    const size_t position = size_t(FieldPosition(field));
    const std::vector<QVariant> &values = Change().NewValues;
    // With two values and a field at position 3 the result is an invalid variant, which
    // VariantIsNull takes as Null.
    return position < values.size() ? values[position] : QVariant();
}

QVariant TDABusinessProcessorRules::OldValue(const QString &field) const
{
    const size_t position = size_t(FieldPosition(field));
    const std::vector<QVariant> &values = Change().OldValues;
    return position < values.size() ? values[position] : QVariant();
}

void TDABusinessProcessorRules::SetNewValue(const QString &field, const QVariant &value)
{
    const size_t position = size_t(FieldPosition(field));
    std::vector<QVariant> &values = Change().NewValues;
    // Writing position 4 of a change with two new values grows the vector to five; positions 2 and
    // 3 become invalid variants. The old values stay untouched.
    if (values.size() <= position)
        values.resize(position + 1);
    values[position] = value;
}

void RegisterBusinessProcessorRules(const QString &id, TDABusinessProcessorRulesFactory factory)
{
    ProcessorRules().Register(id, std::move(factory));
}

TDABusinessProcessorRulesFactory FindBusinessProcessorRules(const QString &id)
{
    // An unknown id gives an empty function, and calling that throws, so test the result first.
    return ProcessorRules().Find(id);
}

} // namespace korv
