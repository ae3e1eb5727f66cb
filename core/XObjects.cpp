/*
 * Saves objects to XML elements and loads them back, driven by Qt's property metadata. KindOf
 * sorts a property into a kind, and that kind selects the text conversion: ValueText when saving,
 * ParseValue when loading. Plain values become attributes, while nested objects become child
 * elements tagged with the property name, through a recursive call. Lists first handle their own
 * properties this way and then their items. Unreadable text raises an exception, whereas a missing
 * element is reported by returning false.
 */
#include "XObjects.h"

#include "Exception.h"

#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korv {
namespace {

// The persisted properties of an object: everything declared below QObject,
// in alphabetical order of the names, letters compared without regard to case.
std::vector<QMetaProperty> PublishedProperties(const QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    std::vector<QMetaProperty> result;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        result.push_back(meta->property(i));
    // This order decides the order of attributes and child elements in the output. The stable sort
    // keeps names that differ only in case in declaration order.
    std::stable_sort(result.begin(), result.end(), [](const QMetaProperty &a, const QMetaProperty &b) {
        return QLatin1String(a.name()).compare(QLatin1String(b.name()), Qt::CaseInsensitive) < 0;
    });
    return result;
}

enum class Kind { Skip, Object, Boolean, Ordinal, Int64, UInt64, Float, String, Enum, Set };

struct Range {
    qint64 min;
    qint64 max;
};

// Fills in the range only for Ordinal; for other kinds the caller's value stays as it was.
Kind KindOf(const QMetaProperty &property, Range *range = nullptr)
{
    const auto ordinal = [range](qint64 min, qint64 max) {
        if (range)
            *range = {min, max};
        return Kind::Ordinal;
    };
    // Enums are tested before the type switch, which has no case for them and would return Skip.
    // Flag types count as enum types too, hence the inner test.
    if (property.isEnumType())
        return property.isFlagType() ? Kind::Set : Kind::Enum;
    const QMetaType type = property.metaType();
    if (type.flags() & QMetaType::PointerToQObject)
        return Kind::Object;
    switch (type.id()) {
    case QMetaType::Bool: return Kind::Boolean;
    case QMetaType::Int: return ordinal(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case QMetaType::UInt: return ordinal(0, std::numeric_limits<quint32>::max());
    case QMetaType::Short: return ordinal(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case QMetaType::UShort: return ordinal(0, std::numeric_limits<quint16>::max());
    case QMetaType::SChar: return ordinal(-128, 127);
    // Whether plain char is signed depends on the platform, so its limits are looked up, not
    // written out.
    case QMetaType::Char: return ordinal(std::numeric_limits<char>::min(), std::numeric_limits<char>::max());
    case QMetaType::UChar: return ordinal(0, 255);
    case QMetaType::QChar:
    case QMetaType::Char16: return ordinal(0, 0xFFFF);
    case QMetaType::Long:
    case QMetaType::LongLong: return Kind::Int64;
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Kind::UInt64;
    case QMetaType::Double:
    case QMetaType::Float: return Kind::Float;
    case QMetaType::QString: return Kind::String;
    // A property of any other type is neither saved nor loaded.
    default: return Kind::Skip;
    }
}

// The general float format with up to 15 significant digits: fixed notation
// from 0.00001 up to 15 digits before the point, otherwise "1.5E-7", "1E20".
QString FormatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Catches negative zero as well, which would otherwise come out as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // "d.dddddddddddddde+XX": the 15 significant digits and the exponent.
    const QString scientific = QString::number(value, 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    const bool negative = scientific.startsWith(u'-');
    // Sign and point are removed, leaving bare digits: 12.5 is "1.25000000000000e+01", which gives
    // digits "125" after trimming and exponent 1.
    QString digits = scientific.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result;
    // For 0.00000015 the digits are "15" and the exponent is -7, giving "1.5E-7". An exponent of
    // -5 still takes the fixed form, so 0.00001 stays "0.00001".
    if (exponent >= 15 || exponent < -5) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += u'.' + digits.mid(1);
        result += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        // For 0.00012 the digits are "12" and the exponent is -4, so three zeros go in between.
        result = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        // Puts back the trimmed zeros of a whole number: 1200 has digits "12" and exponent 3, so
        // two are added.
        result = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        result = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return negative ? u'-' + result : result;
}

// Numbers in the files always use "." whatever the user's locale.
double ParseFloat(const QString &text)
{
    QLocale c = QLocale::c();
    // Without this option "1,000" would be read as 1000; with it the text is refused.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

[[noreturn]] void ThrowRangeError()
{
    throw Exception(QStringLiteral("Range check error"));
}

// The text as a number truncated toward zero, within [min, max].
qint64 ParseOrdinal(const QString &text, qint64 min, qint64 max)
{
    const double value = std::trunc(ParseFloat(text));
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. For 0
    // to 255, "255.9" has already been cut to 255 and passes, while "256" does not.
    if (!(value >= static_cast<double>(min) && value <= static_cast<double>(max)))
        ThrowRangeError();
    return static_cast<qint64>(value);
}

QString ValueText(const QObject *object, const QMetaProperty &property, Kind kind)
{
    const QVariant value = property.read(object);
    switch (kind) {
    case Kind::Boolean:
        // True is written as -1, but loading takes any number that is not zero after truncation,
        // so "1" is true and "0.5" is false.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case Kind::Ordinal:
        // A QChar is stored as its UTF-16 code number, so the letter A becomes "65".
        if (property.metaType().id() == QMetaType::QChar)
            return QString::number(value.value<QChar>().unicode());
        return QString::number(value.toLongLong());
    case Kind::Enum:
        return QString::number(value.toLongLong());
    case Kind::Int64:
        return QString::number(value.toLongLong());
    case Kind::UInt64:
        return QString::number(value.toULongLong());
    case Kind::Float:
        return FormatFloat(value.toDouble());
    case Kind::String:
        return value.toString();
    case Kind::Set: {
        const QMetaEnum meta = property.enumerator();
        // Qt joins the set flags with "|"; the file uses commas, which ParseValue splits on.
        return QString::fromLatin1(meta.valueToKeys(value.toInt())).replace(u'|', u',');
    }
    case Kind::Skip:
    case Kind::Object:
        break;
    }
    return QString();
}

QVariant ParseValue(const QString &text, const QMetaProperty &property, Kind kind, const Range &range)
{
    switch (kind) {
    case Kind::Boolean:
        return QVariant(std::trunc(ParseFloat(text)) != 0);
    case Kind::Ordinal: {
        const qint64 value = ParseOrdinal(text, range.min, range.max);
        if (property.metaType().id() == QMetaType::QChar)
            return QVariant::fromValue(QChar(static_cast<char16_t>(value)));
        // The parsed number is 64 bits wide, so it is converted to the property's own type before
        // it is written.
        QVariant result(value);
        result.convert(property.metaType());
        return result;
    }
    case Kind::Enum: {
        const QMetaEnum meta = property.enumerator();
        qint64 min = std::numeric_limits<qint64>::max();
        qint64 max = std::numeric_limits<qint64>::min();
        // Only the lowest and highest key bound the value. With keys 0, 1 and 4, a stored 3 is
        // accepted although no key has it.
        for (int i = 0; i < meta.keyCount(); ++i) {
            min = std::min<qint64>(min, meta.value(i));
            max = std::max<qint64>(max, meta.value(i));
        }
        // Without keys the two limits would still be at their inverted starting values.
        if (meta.keyCount() == 0)
            ThrowRangeError();
        return QVariant(static_cast<int>(ParseOrdinal(text, min, max)));
    }
    case Kind::Int64:
    case Kind::UInt64: {
        bool ok = false;
        const QString trimmed = text.trimmed();
        // Parsed as integers and not through ParseFloat, because a double is exact only up to 53
        // bits: 9007199254740993 would lose its last digit. Fractions are therefore refused here,
        // not truncated.
        const QVariant value = kind == Kind::Int64 ? QVariant(trimmed.toLongLong(&ok, 10))
                                                   : QVariant(trimmed.toULongLong(&ok, 10));
        if (!ok) {
            // A number that does not fit is a range error, anything else a
            // conversion error.
            bool isNumber = false;
            QLocale::c().toDouble(trimmed, &isNumber);
            // For Int64, "9223372036854775808" is one too large and gives the range error; "1.5"
            // and "abc" give the conversion error.
            if (isNumber && !trimmed.contains(u'.') && !trimmed.contains(u'e', Qt::CaseInsensitive))
                ThrowRangeError();
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        QVariant result = value;
        result.convert(property.metaType());
        return result;
    }
    case Kind::Float: {
        QVariant result(ParseFloat(text));
        result.convert(property.metaType());
        return result;
    }
    case Kind::String:
        return QVariant(text);
    case Kind::Set: {
        const QMetaEnum meta = property.enumerator();
        // Empty text leaves this at 0, a set with no flags. Names are trimmed and must match a key
        // exactly, including case.
        int value = 0;
        for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            value |= meta.keyToValue(name.trimmed().toLatin1().constData(), &ok);
            if (!ok)
                throw Exception(QStringLiteral("Invalid property element: %1").arg(name.trimmed()));
        }
        return QVariant(value);
    }
    case Kind::Skip:
    case Kind::Object:
        break;
    }
    return QVariant();
}

TXObject *NestedObject(const QObject *object, const QMetaProperty &property)
{
    // Gives nullptr for an unset pointer and also for a QObject that is not a TXObject; saving and
    // loading both skip the property then.
    return qobject_cast<TXObject *>(property.read(object).value<QObject *>());
}

} // namespace

TXObject::TXObject(QObject *parent) : QObject(parent) {}

QString TXObject::ElementName() const
{
    // The class name includes its namespace: "korv::TXList" is cut to "TXList", and dropping the
    // first letter leaves "XList". A subclass needs Q_OBJECT, or it would report its base class's
    // name.
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    if (scope >= 0)
        name = name.mid(scope + 2);
    return name.mid(1);
}

// The element is created only once there is something to put in it. On return it is nullptr if
// nothing was written, so callers must check it before use.
bool TXObject::SaveToNode(TXmlElement *parent, TXmlElement *&element)
{
    element = nullptr;
    const auto ensureElement = [&] {
        if (!element)
            element = parent->AddChild(ElementName());
    };
    for (const QMetaProperty &property : PublishedProperties(this)) {
        const Kind kind = KindOf(property);
        if (kind == Kind::Skip)
            continue;
        if (kind == Kind::Object) {
            TXObject *nested = NestedObject(this, property);
            if (!nested)
                continue;
            // The nested object adds its element below this one, so this one has to exist first.
            ensureElement();
            TXmlElement *child = nullptr;
            if (!nested->SaveToNode(element, child))
                return false;
            // This attribute ties the child to its property: loading looks for it with exact case.
            // A nested object that wrote nothing has no child to tag.
            if (child)
                child->SetAttribute(QStringLiteral("Name"), QLatin1String(property.name()));
            continue;
        }
        ensureElement();
        element->SetAttribute(QLatin1String(property.name()), ValueText(this, property, kind));
    }
    return true;
}

// Properties whose attribute is absent keep their current value. An exception part way leaves the
// properties before it already changed.
bool TXObject::LoadFromNode(const TXmlElement *element)
{
    if (!element)
        return false;
    bool result = true;
    for (const QMetaProperty &property : PublishedProperties(this)) {
        const QString name = QLatin1String(property.name());
        Range range{0, 0};
        const Kind kind = KindOf(property, &range);
        if (kind == Kind::Object) {
            // The nested object must already exist, since loading fills it in place and never
            // creates one. That is why a read-only pointer property can still be loaded.
            TXObject *nested = NestedObject(this, property);
            if (!nested)
                continue;
            for (int i = 0; i < element->ChildCount(); ++i) {
                const TXmlElement *child = element->Child(i);
                if (child->HasAttribute(QStringLiteral("Name")) && child->Attribute(QStringLiteral("Name")) == name) {
                    result = nested->LoadFromNode(child);
                    break;
                }
            }
            continue;
        }
        // Read-only values are saved as attributes but passed over here.
        if (kind == Kind::Skip || !property.isWritable() || !element->HasAttribute(name))
            continue;
        const QVariant value = ParseValue(element->Attribute(name), property, kind, range);
        if (!property.write(this, value))
            throw Exception(QStringLiteral("Cannot set property %1 of %2").arg(name, ElementName()));
    }
    return result;
}

TXList::TXList(QObject *parent) : TXObject(parent) {}

// Own properties come first and may already have created the element; the items go into the same
// one.
bool TXList::SaveToNode(TXmlElement *parent, TXmlElement *&element)
{
    if (!TXObject::SaveToNode(parent, element))
        return false;
    const int count = GetCount();
    if (count == 0)
        return true;
    // A list without properties of its own still needs an element once it holds items. An empty
    // one leaves it nullptr.
    if (!element)
        element = parent->AddChild(ElementName());
    for (int i = 0; i < count; ++i) {
        TXmlElement *child = nullptr;
        if (!GetItem(i)->SaveToNode(element, child))
            return false;
    }
    return true;
}

bool TXList::LoadFromNode(const TXmlElement *element)
{
    // This runs before Clear, so a null element leaves the present items untouched.
    if (!TXObject::LoadFromNode(element))
        return false;
    // Loaded items replace the old ones; without this a second load would add to them.
    Clear();
    for (int i = 0; i < element->ChildCount(); ++i) {
        // Items are loaded in document order, which is the order they were saved in. The first
        // failure ends the load.
        if (!NewItem()->LoadFromNode(element->Child(i)))
            return false;
    }
    return true;
}

} // namespace korv
