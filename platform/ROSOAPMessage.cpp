/*
 * Turns typed values into a SOAP envelope and back. When writing, the serializer appends elements
 * to a buffer, and DoWriteToStream wraps them in the envelope, the client header and an operation
 * element or fault. When reading, ParseDocument builds a bounded tree of Node, and
 * DoReadFromStream checks the envelope, takes out the client ID and the names, and points the
 * serializer at the operation element. Values are then looked up by name or position in the
 * innermost of a stack of contexts, where each structure or array being read adds one.
 */
#include "ROSOAPMessage.h"

#include "ROArray.h"
#include "RORegistry.h"
#include "ROTransportErrors.h"
#include "ROWinInetHTTPChannel.h"
#include "XmlLimits.h"

#include <QDate>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <limits>

namespace korv {

namespace soap_detail {

// One element of a message read: local name, namespace, text (of elements
// without children) and the two schema-instance attributes that matter.
struct Node {
    QString Name;
    QString Namespace;
    QString Text;
    QString Type;
    bool Nil = false;
    std::vector<Node> Children;

    const Node *Child(QLatin1StringView name) const
    {
        for (const Node &child : Children) {
            if (child.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &child;
        }
        return nullptr;
    }
};

} // namespace soap_detail

using soap_detail::Node;

namespace {

constexpr char EnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr char InstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr int MaxClassNameLength = 256;
constexpr int MaxFaultTextLength = 65536;
constexpr qint64 MillisecondsPerDay = 86400000;

const QDate &DateTimeBase()
{
    static const QDate base(1899, 12, 30);
    return base;
}

// Element names are reduced to ASCII: each UTF-16 unit from 0x80 up becomes an underscore, so
// "Größe" is written as "Gr__e". ASCII characters pass as they are, so the caller has to supply a
// name that XML allows.
void AppendName(QByteArray &out, QStringView name)
{
    for (QChar c : name)
        out.append(char(c.unicode() < 0x80 ? c.unicode() : '_'));
}

// UTF-8 text with the XML escapes. Characters XML 1.0 cannot carry at all
// are refused rather than sent in a message the peer cannot read.
void AppendText(QByteArray &out, QStringView name, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *p = utf8.constData();
    const qsizetype n = utf8.size();
    // The bytes from start up to i wait to be copied in one run. An escape flushes them and moves
    // start past the character: for "a&b", "a" goes out, then the escape, and the last append adds
    // "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = quint8(p[i]);
        const char *escape = nullptr;
        switch (c) {
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        case '&': escape = "&amp;"; break;
        case '"': escape = "&quot;"; break;
        // An XML parser turns a bare carriage return into a line feed, so it is sent as a
        // character reference to survive the trip.
        case '\r': escape = "&#13;"; break;
        case '\t': case '\n': break;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8. Masking the lowest bit of the
        // third byte matches both, while other characters that start with EF pass.
        case 0xEF:
            if (i + 2 < n && quint8(p[i + 1]) == 0xBF && (quint8(p[i + 2]) & 0xFE) == 0xBE)
                throw EROException(QStringLiteral("\"%1\" holds a character that a SOAP message cannot carry")
                                       .arg(name));
            break;
        default:
            if (c < 0x20)
                throw EROException(
                    QStringLiteral("\"%1\" holds the control character U+%2, which a SOAP message cannot carry")
                        .arg(name)
                        .arg(c, 4, 16, QLatin1Char('0')));
        }
        if (escape) {
            out.append(p + start, i - start);
            out.append(escape);
            start = i + 1;
        }
    }
    out.append(p + start, n - start);
}

QByteArray CurrencyText(TROCurrency value)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, where a plain -value
    // would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QByteArray text = negative ? QByteArrayLiteral("-") : QByteArray();
    text += QByteArray::number(magnitude / 10000);
    // The amount counts ten-thousandths, so the fraction is padded to four digits: 12345 gives
    // "1.2345", and -5 gives "-0.0005" with three zeros added.
    const QByteArray fraction = QByteArray::number(magnitude % 10000);
    text += '.';
    text += QByteArray(4 - fraction.size(), '0');
    text += fraction;
    return text;
}

// Takes an optional sign, digits and an optional fraction, and leaves value untouched when it
// returns false. Four decimals are kept and the fifth rounds the magnitude, so halves move away
// from zero: "1.23456" gives 10000 + 2345 + 1 = 12346, and "-1.00005" gives -10001.
bool ParseCurrency(QStringView text, TROCurrency &value)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    quint64 whole = 0;
    int digits = 0;
    // Checked after each digit, this bound keeps both the next step and the later multiplication
    // by 10000 from wrapping a quint64.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) / 10000;
    for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
        whole = whole * 10 + quint64(text[i].digitValue());
        if (whole > limit)
            return false;
    }
    quint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit(); ++i, ++digits) {
            if (places < 4) {
                fraction = fraction * 10 + quint64(text[i].digitValue());
                ++places;
            } else if (places == 4) {
                // Counting this digit as a fifth place makes later ones fall through both
                // branches: they are consumed but change nothing.
                roundUp = text[i].digitValue() >= 5;
                ++places;
            }
        }
    }
    if (i != text.size() || digits == 0)
        return false;
    // Missing places count as zeros: "2.5" leaves fraction at 5, which becomes 5000 and makes
    // 25000 in all.
    for (; places < 4; ++places)
        fraction *= 10;
    quint64 magnitude = whole * 10000 + fraction + (roundUp ? 1 : 0);
    // A whole part equal to limit passes the earlier check, yet with a large fraction the sum can
    // still exceed a qint64.
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return false;
    value = negative ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

// Days since 1899-12-30 as the whole part, the time of day as the size of
// the fraction (also for dates before the base, whose value is negative).
QByteArray DateTimeText(TDateTime value)
{
    if (!std::isfinite(value))
        value = 0;
    double whole = std::trunc(value);
    // For 1.25 and -1.25 alike, a quarter of a day is 21600000 ms, so the results are
    // 1899-12-31T06:00 and 1899-12-29T06:00.
    qint64 ms = std::llround(std::fabs(value - whole) * double(MillisecondsPerDay));
    // Rounding can reach a full day, as it does for 0.999999999999. The time then becomes midnight
    // of the next day instead of hour 24. Adding 1 also holds before the base, because day 0
    // follows day -1.
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        whole += 1;
    }
    const QDate date = DateTimeBase().addDays(qint64(whole));
    const int y = date.year();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%04d-%02d-%02dT%02d:%02d:%02d.%03d", y < 0 ? "-" : "",
                  y < 0 ? -y : y, date.month(), date.day(), int(ms / 3600000), int(ms / 60000 % 60),
                  int(ms / 1000 % 60), int(ms % 1000));
    return QByteArray(buffer);
}

bool ParseNumber(QStringView text, qsizetype &i, int digits, int &out)
{
    out = 0;
    for (int k = 0; k < digits; ++k, ++i) {
        if (i >= text.size() || !text[i].isDigit())
            return false;
        out = out * 10 + text[i].digitValue();
    }
    return true;
}

// A date alone is accepted and means midnight; a time needs hours, minutes and seconds. The value
// changes on success alone.
bool ParseDateTime(QStringView text, TDateTime &value)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negativeYear = false;
    if (i < text.size() && text[i] == u'-') {
        negativeYear = true;
        ++i;
    }
    int y, m, d;
    if (!ParseNumber(text, i, 4, y) || i >= text.size() || text[i++] != u'-' || !ParseNumber(text, i, 2, m)
        || i >= text.size() || text[i++] != u'-' || !ParseNumber(text, i, 2, d))
        return false;
    // QDate checks the day against the month, so 2023-02-30 is refused rather than carried into
    // March.
    const QDate date(negativeYear ? -y : y, m, d);
    if (!date.isValid())
        return false;
    qint64 ms = 0;
    if (i < text.size() && text[i] == u'T') {
        ++i;
        int hh, mm, ss;
        if (!ParseNumber(text, i, 2, hh) || i >= text.size() || text[i++] != u':' || !ParseNumber(text, i, 2, mm)
            || i >= text.size() || text[i++] != u':' || !ParseNumber(text, i, 2, ss) || hh > 24 || mm > 59
            || ss > 59)
            return false;
        ms = (qint64(hh) * 3600 + mm * 60 + ss) * 1000;
        if (i < text.size() && text[i] == u'.') {
            ++i;
            // The scale runs 100, 10, 1, 0, so digits after the third are cut, not rounded: ".5"
            // adds 500 ms and ".1239" adds 123 ms.
            int scale = 100;
            const qsizetype from = i;
            for (; i < text.size() && text[i].isDigit(); ++i) {
                ms += text[i].digitValue() * scale;
                scale /= 10;
            }
            if (i == from)
                return false;
        }
        // A zone, when a peer sends one, is not applied: both ends use local time.
        if (i < text.size() && text[i] == u'Z')
            ++i;
        else if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            i = text.size();
    }
    if (i != text.size())
        return false;
    // Mirrors DateTimeText: before the base the fraction is subtracted, so 1899-12-29T06:00:00 is
    // day -1 and becomes -1.25, not -0.75.
    const qint64 days = DateTimeBase().daysTo(date);
    const double fraction = double(ms) / double(MillisecondsPerDay);
    value = days >= 0 ? double(days) + fraction : double(days) - fraction;
    return true;
}

[[noreturn]] void ThrowInvalidDocument(const QString &reason)
{
    throw EROStreamError(QStringLiteral("Stream read error: not a valid SOAP message (%1)").arg(reason));
}

// What the element tree of a message costs so far, against its limits.
class TreeCost {
public:
    explicit TreeCost(const TROSOAPReadLimits &limits) : m_limits(limits) {}
    void AddElement()
    {
        if (++m_elements > m_limits.MaxElements)
            ThrowInvalidDocument(QStringLiteral("more than %1 elements").arg(m_limits.MaxElements));
        // The element, with the room its parent's list keeps to grow into.
        AddBytes(qint64(sizeof(Node)) * 3 / 2);
    }
    void AddText(qsizetype characters) { AddBytes(2 * qint64(characters)); }
    // A string kept once, with its heap block.
    void AddString(qsizetype characters) { AddBytes(32 + 2 * qint64(characters)); }

private:
    void AddBytes(qint64 bytes)
    {
        m_bytes += bytes;
        if (m_bytes > m_limits.MaxTreeBytes)
            ThrowInvalidDocument(QStringLiteral("its elements take more than %1 bytes").arg(m_limits.MaxTreeBytes));
    }
    const TROSOAPReadLimits &m_limits;
    qint64 m_elements = 0;
    qint64 m_bytes = 0;
};

// The names, namespaces and types of a tree, each kept once and shared by
// the elements that have it: a message repeats a few of them many times.
class TreeStrings {
public:
    explicit TreeStrings(TreeCost &cost) : m_cost(cost) {}
    QString Get(QStringView text)
    {
        if (text.isEmpty())
            return QString();
        const QString key = text.toString();
        // The cost is charged when a string is first seen. Later elements get an implicitly shared
        // QString, so a five-character name costs 32 + 10 = 42 bytes once, however often it
        // repeats.
        auto found = m_strings.constFind(key);
        if (found == m_strings.constEnd()) {
            m_cost.AddString(key.size());
            found = m_strings.insert(key);
        }
        return *found;
    }

private:
    TreeCost &m_cost;
    QSet<QString> m_strings;
};

// Builds the element tree of a message. No DTD is accepted (no entities to
// expand), nesting is bounded, and so is what XmlLimits.h bounds, in time
// linear in the size of the message; the tree is bounded as it grows.
std::shared_ptr<Node> ParseDocument(const QByteArray &stream, const TROSOAPReadLimits &limits)
{
    QString error;
    {
        // Checked as text, read from the bytes: the text, twice their size,
        // is gone before the tree grows.
        const QString text = DecodeXmlDocument(stream, &error);
        if (!error.isEmpty())
            ThrowInvalidDocument(error);
        if (error = XmlStartTagError(text); !error.isEmpty())
            ThrowInvalidDocument(error);
    }
    auto document = std::make_shared<Node>();
    QXmlStreamReader xml(stream);
    // The path from the document node to the element being read. Its pointers stay valid although
    // the child lists are vectors that move their elements when they grow: a new element is added
    // to the innermost open one, whose earlier children are closed by then and no longer on the
    // path.
    std::vector<Node *> open{document.get()};
    TXmlNamespaceScope namespaces;
    TreeCost cost(limits);
    TreeStrings strings(cost);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The path includes the document node, so its size here is the level of the new
            // element: the root arrives with 1, and level MaxNestingDepth is the last one
            // accepted.
            if (int(open.size()) > TROSOAPSerializer::MaxNestingDepth)
                throw EROStreamError(QStringLiteral("Stream read error: elements nested deeper than %1 levels")
                                         .arg(TROSOAPSerializer::MaxNestingDepth));
            if (error = namespaces.Enter(xml.namespaceDeclarations()); !error.isEmpty())
                ThrowInvalidDocument(QStringLiteral("%1, line %2").arg(error).arg(xml.lineNumber()));
            // Charged before the node is created, so a message over its limit stops before the
            // tree grows further.
            cost.AddElement();
            Node &node = open.back()->Children.emplace_back();
            node.Name = strings.Get(xml.name());
            node.Namespace = strings.Get(xml.namespaceUri());
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                // Matching by namespace accepts whatever prefix the sender bound to it, and passes
                // over a plain "type" attribute that has none.
                if (attribute.namespaceUri() != QLatin1StringView(InstanceNamespace))
                    continue;
                if (attribute.name() == u"nil")
                    node.Nil = attribute.value() == u"true" || attribute.value() == u"1";
                else if (attribute.name() == u"type")
                    node.Type = strings.Get(attribute.value());
            }
            open.push_back(&node);
            break;
        }
        case QXmlStreamReader::EndElement:
            // Text found before the first child, such as indentation, has been collected by now
            // and is dropped, so an element has either text or children.
            if (!open.back()->Children.empty())
                open.back()->Text.clear();
            open.pop_back();
            namespaces.Leave();
            break;
        case QXmlStreamReader::Characters:
            // The size test keeps text outside the root away from the document node. Text after a
            // first child is skipped, as the end of the element would clear it anyway.
            if (open.size() > 1 && open.back()->Children.empty()) {
                cost.AddText(xml.text().size());
                open.back()->Text += xml.text();
            }
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw EROStreamError(QStringLiteral("Stream read error: a SOAP message may not declare a DTD or entities"));
        default:
            break;
        }
    }
    // atEnd also turns true on a parse error, so a malformed or cut-off message leaves the loop
    // normally and is told apart from a complete one here.
    if (xml.hasError())
        ThrowInvalidDocument(QStringLiteral("%1, line %2").arg(xml.errorString()).arg(xml.lineNumber()));
    return document;
}

// Pops a read context on every way out.
class ContextGuard {
public:
    explicit ContextGuard(std::function<void()> pop) : m_pop(std::move(pop)) {}
    ~ContextGuard() { m_pop(); }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    std::function<void()> m_pop;
};

// Chooses what a fault says about an error. An EROException gives its own class name, and anything
// else goes out as "Exception". The text comes from Message() when the error derives from
// Exception, otherwise from what(), taken as UTF-8.
QString ClassNameOf(const std::exception &error, QString *text)
{
    auto *roError = dynamic_cast<const EROException *>(&error);
    if (auto *korvError = dynamic_cast<const Exception *>(&error))
        *text = korvError->Message();
    else
        *text = QString::fromUtf8(error.what());
    return roError ? QString(roError->ClassName()) : QStringLiteral("Exception");
}

} // namespace

// ---- serializer -----------------------------------------------------------

TROSOAPSerializer::TROSOAPSerializer() = default;
TROSOAPSerializer::~TROSOAPSerializer() = default;

// The contexts hold raw pointers into the document, so the shared pointer has to be kept as long
// as they are in use. A null element leaves the stack empty, and a read then throws in Find.
void TROSOAPSerializer::SetReadContext(std::shared_ptr<const Node> document, const Node *element)
{
    m_document = std::move(document);
    m_context.clear();
    if (element)
        m_context.push_back({element, 0});
}

void TROSOAPSerializer::ClearReadContext()
{
    m_context.clear();
    m_document.reset();
}

// The type is a whole schema name or just a prefix that typeName completes: "xsd:int" stands
// alone, while "tns:" is joined to a class name. With xsoSendUntyped or a null type the attribute
// is left out, and ReadStruct then goes by the declared class.
void TROSOAPSerializer::OpenElement(QStringView name, const char *type, QLatin1StringView typeName)
{
    m_out.append('<');
    AppendName(m_out, name);
    if (!m_options.testFlag(xsoSendUntyped) && type) {
        m_out.append(" xsi:type=\"");
        m_out.append(type);
        m_out.append(typeName.data(), typeName.size());
        m_out.append('"');
    }
    m_out.append('>');
}

void TROSOAPSerializer::CloseElement(QStringView name)
{
    m_out.append("</");
    AppendName(m_out, name);
    m_out.append('>');
}

// Stands for a null object, as opposed to an empty element: ReadStruct, ReadArray and ReadBinary
// return nullptr for it, whereas an empty element gives them an empty object to fill.
void TROSOAPSerializer::WriteNil(QStringView name)
{
    m_out.append('<');
    AppendName(m_out, name);
    m_out.append(" xsi:nil=\"true\"/>");
}

// The text is appended without escaping, so pass what cannot contain markup, such as the numbers,
// GUIDs and base64 that the callers format. Free text has to go through AppendText.
void TROSOAPSerializer::WriteSimple(QStringView name, const char *xsdType, QByteArrayView text)
{
    OpenElement(name, xsdType);
    m_out.append(text.data(), text.size());
    CloseElement(name);
}

void TROSOAPSerializer::WriteRawElement(const char *name, const QString &text)
{
    const QLatin1StringView element(name);
    m_out.append('<').append(name).append('>');
    AppendText(m_out, QString(element), text);
    m_out.append("</").append(name).append('>');
}

void TROSOAPSerializer::WriteInteger(QStringView name, qint32 value, int)
{
    WriteSimple(name, "xsd:int", QByteArray::number(value));
}

void TROSOAPSerializer::WriteInt64(QStringView name, qint64 value, int)
{
    WriteSimple(name, "xsd:long", QByteArray::number(value));
}

void TROSOAPSerializer::WriteBoolean(QStringView name, bool value, int)
{
    WriteSimple(name, "xsd:boolean", value ? "true" : "false");
}

void TROSOAPSerializer::WriteDouble(QStringView name, double value, int)
{
    // XML Schema spells the special values INF, -INF and NaN, so they are set by hand. Finite
    // values use the shortest digits that read back as the same double, such as 0.1.
    QByteArray text;
    if (std::isnan(value))
        text = "NaN";
    else if (std::isinf(value))
        text = value > 0 ? "INF" : "-INF";
    else
        text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    WriteSimple(name, "xsd:double", text);
}

void TROSOAPSerializer::WriteCurrency(QStringView name, TROCurrency value, int)
{
    WriteSimple(name, "xsd:decimal", CurrencyText(value));
}

void TROSOAPSerializer::WriteDateTime(QStringView name, TDateTime value, int)
{
    WriteSimple(name, "xsd:dateTime", DateTimeText(value));
}

void TROSOAPSerializer::WriteAnsiString(QStringView name, const QString &value, int)
{
    OpenElement(name, "xsd:string");
    AppendText(m_out, name, value);
    CloseElement(name);
}

void TROSOAPSerializer::WriteUtf8String(QStringView name, const QString &value, int index)
{
    WriteAnsiString(name, value, index);
}

void TROSOAPSerializer::WriteWideString(QStringView name, const QString &value, int index)
{
    WriteAnsiString(name, value, index);
}

void TROSOAPSerializer::WriteGuid(QStringView name, const QUuid &value, int)
{
    WriteSimple(name, "xsd:string", value.toByteArray(QUuid::WithBraces).toUpper());
}

void TROSOAPSerializer::WriteEnumerated(QStringView name, const TROEnumInfo &type, qint32 ordinal, int)
{
    // This has to come before Identifiers is indexed. With a Count of 3, the ordinals 0 to 2 are
    // valid.
    if (ordinal < 0 || ordinal >= type.Count)
        throw EROException(QStringLiteral("Invalid value %1 of \"%2\"").arg(ordinal).arg(type.QName()));
    const QString identifier = QString::fromUtf16(type.Identifiers[ordinal]);
    OpenElement(name, "tns:", type.QName());
    // A registered wire name can be any text, so it is escaped, unlike the type name above.
    AppendText(m_out, name, EnumWireName(QString(type.QName()), identifier));
    CloseElement(name);
}

void TROSOAPSerializer::WriteStruct(QStringView name, TROComplexType *value, const TROClassInfo &, int)
{
    if (!value) {
        WriteNil(name);
        return;
    }
    // Names the object's own class, not the declared one, so that ReadStruct can recreate a
    // descendant sent where its base is declared.
    OpenElement(name, "tns:", value->ClassName());
    value->WriteTo(*this);
    CloseElement(name);
}

void TROSOAPSerializer::WriteArray(QStringView name, TROArray *value, const TROClassInfo &, int)
{
    if (!value) {
        WriteNil(name);
        return;
    }
    OpenElement(name, "tns:", value->ClassName());
    value->WriteTo(*this);
    CloseElement(name);
}

void TROSOAPSerializer::WriteBinary(QStringView name, TROBinaryMemoryStream *value, int)
{
    if (!value) {
        WriteNil(name);
        return;
    }
    WriteSimple(name, "xsd:base64Binary", value->Bytes().toBase64());
}

// An index of zero or more picks a child by position, ignores the name and leaves the cursor
// alone; past the end it gives null. A negative index searches by name without regard to case,
// from the cursor on and then from the start. Elements that share a name thus come out one after
// another: with children a, b, a, asking for a twice gives the first and then the last.
const Node *TROSOAPSerializer::Find(QStringView name, int index)
{
    if (m_context.empty())
        throw EROStreamError(QStringLiteral("Stream read error: no message read"));
    Context &context = m_context.back();
    const std::vector<Node> &children = context.Element->Children;
    if (index >= 0)
        return size_t(index) < children.size() ? &children[size_t(index)] : nullptr;
    // Values come in order, so the next element is nearly always the one.
    for (size_t i = context.Cursor; i < children.size(); ++i) {
        if (children[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            context.Cursor = i + 1;
            return &children[i];
        }
    }
    // Finds an element the peer sent earlier than expected. The cursor stays put, so the values
    // that follow carry on from where they were.
    for (size_t i = 0; i < context.Cursor && i < children.size(); ++i) {
        if (children[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return &children[i];
    }
    return nullptr;
}

// Null means there is nothing to assign, because the element is missing or nil. The readers that
// use this then keep the caller's value, so a field the peer does not send retains its default. An
// element with children gives empty text, which the number readers refuse.
const QString *TROSOAPSerializer::ValueText(QStringView name, int index)
{
    const Node *node = Find(name, index);
    if (!node || node->Nil)
        return nullptr;
    return &node->Text;
}

void TROSOAPSerializer::ThrowInvalid(QStringView name, const QString &text) const
{
    throw EROStreamError(QStringLiteral("Stream read error: invalid value \"%1\" for \"%2\"")
                             .arg(text.left(100), name));
}

void TROSOAPSerializer::ReadInteger(QStringView name, qint32 &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        bool ok = false;
        // Converting into a local first means that bad text leaves the caller's value as it was.
        const qint32 v = QStringView(*text).trimmed().toInt(&ok);
        if (!ok)
            ThrowInvalid(name, *text);
        value = v;
    }
}

void TROSOAPSerializer::ReadInt64(QStringView name, qint64 &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        bool ok = false;
        const qint64 v = QStringView(*text).trimmed().toLongLong(&ok);
        if (!ok)
            ThrowInvalid(name, *text);
        value = v;
    }
}

void TROSOAPSerializer::ReadBoolean(QStringView name, bool &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        const QStringView t = QStringView(*text).trimmed();
        if (t == u"true" || t == u"1")
            value = true;
        else if (t == u"false" || t == u"0")
            value = false;
        else
            ThrowInvalid(name, *text);
    }
}

void TROSOAPSerializer::ReadDouble(QStringView name, double &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        const QStringView t = QStringView(*text).trimmed();
        if (t == u"INF")
            value = std::numeric_limits<double>::infinity();
        else if (t == u"-INF")
            value = -std::numeric_limits<double>::infinity();
        else if (t == u"NaN")
            value = std::numeric_limits<double>::quiet_NaN();
        else {
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (!ok)
                ThrowInvalid(name, *text);
            value = v;
        }
    }
}

void TROSOAPSerializer::ReadCurrency(QStringView name, TROCurrency &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        if (!ParseCurrency(*text, value))
            ThrowInvalid(name, *text);
    }
}

void TROSOAPSerializer::ReadDateTime(QStringView name, TDateTime &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        if (!ParseDateTime(*text, value))
            ThrowInvalid(name, *text);
    }
}

void TROSOAPSerializer::ReadAnsiString(QStringView name, QString &value, int index)
{
    // Uses Find directly because missing and nil differ for strings: missing keeps the old value,
    // nil empties it. The text is not trimmed, as blanks may belong to it.
    const Node *node = Find(name, index);
    if (node)
        value = node->Nil ? QString() : node->Text;
}

void TROSOAPSerializer::ReadUtf8String(QStringView name, QString &value, int index)
{
    ReadAnsiString(name, value, index);
}

void TROSOAPSerializer::ReadWideString(QStringView name, QString &value, int index)
{
    ReadAnsiString(name, value, index);
}

void TROSOAPSerializer::ReadGuid(QStringView name, QUuid &value, int index)
{
    if (const QString *text = ValueText(name, index)) {
        const QStringView t = QStringView(*text).trimmed();
        if (t.isEmpty()) {
            value = QUuid();
            return;
        }
        const QUuid id = QUuid::fromString(t);
        // fromString gives a null GUID both for bad text and for the GUID made of 32 zeros;
        // counting the zeros tells them apart.
        if (id.isNull() && t.count(u'0') != 32)
            ThrowInvalid(name, *text);
        value = id;
    }
}

void TROSOAPSerializer::ReadEnumerated(QStringView name, const TROEnumInfo &type, qint32 &ordinal, int index)
{
    if (const QString *text = ValueText(name, index)) {
        const QString wire = QStringView(*text).trimmed().toString();
        // Reverses EnumWireName, so a wire name without a mapping is taken as the identifier
        // itself. The mapping lookup ignores case, but the comparison with Identifiers below is
        // exact.
        QString identifier = EnumIdentifierOfWireName(QString(type.QName()), wire);
        if (identifier.isEmpty())
            identifier = wire;
        for (int i = 0; i < type.Count; ++i) {
            if (QStringView(type.Identifiers[i]) == identifier) {
                ordinal = i;
                return;
            }
        }
        ThrowInvalid(name, *text);
    }
}

// Returns a new object that the caller owns, or nullptr when the element is missing or nil. The
// object passed in by the caller is not used or changed.
TROComplexType *TROSOAPSerializer::ReadStruct(QStringView name, const TROClassInfo &declared,
                                              TROComplexType *, int index)
{
    const Node *node = Find(name, index);
    if (!node || node->Nil)
        return nullptr;
    const TROClassInfo *cls = &declared;
    if (!node->Type.isEmpty()) {
        // A typed peer names the class it sent, which may be a later version.
        const QStringView typeName = QStringView(node->Type).mid(node->Type.indexOf(u':') + 1);
        // Dropping the prefix turns "tns:TOrder" into "TOrder"; without a colon, indexOf gives -1
        // and the whole text is kept. An unregistered name falls back to the declared class. A
        // registered one that does not descend from it is refused, since helpers such as Downcast
        // cast the result without a check.
        const TROClassInfo *named = FindROClass(typeName);
        if (named && named->Create && named != cls) {
            if (!named->InheritsFrom(declared))
                throw EROStreamError(
                    QStringLiteral("Unexpected class found in stream; class \"%1\" does not descend from \"%2\".")
                        .arg(named->QName(), declared.QName()));
            cls = named;
        }
    }
    if (!cls->Create)
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(cls->QName()));
    std::unique_ptr<TROObject> created(cls->Create());
    auto *object = dynamic_cast<TROComplexType *>(created.get());
    if (!object)
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(cls->QName()));
    // From here the object's values are looked up among this element's children. If ReadFrom
    // throws, the guard pops the context and the unique_ptr frees the half-read object; on
    // success, release passes it to the caller.
    m_context.push_back({node, 0});
    ContextGuard pop([this] { m_context.pop_back(); });
    object->ReadFrom(*this);
    (void)created.release();
    return object;
}

TROArray *TROSOAPSerializer::ReadArray(QStringView name, const TROClassInfo &declared, TROArray *, int index)
{
    const Node *node = Find(name, index);
    if (!node || node->Nil)
        return nullptr;
    std::unique_ptr<TROObject> created(declared.Create ? declared.Create() : nullptr);
    auto *array = dynamic_cast<TROArray *>(created.get());
    if (!array)
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(declared.QName()));
    // The number of children sets the length before ReadFrom runs. Unlike in ReadStruct, the
    // element's type attribute is not consulted, so the declared class decides.
    array->ResizeForReading(int(node->Children.size()));
    m_context.push_back({node, 0});
    ContextGuard pop([this] { m_context.pop_back(); });
    array->ReadFrom(*this);
    (void)created.release();
    return array;
}

TROBinaryMemoryStream *TROSOAPSerializer::ReadBinary(QStringView name, TROBinaryMemoryStream *current,
                                                     int index)
{
    const Node *node = Find(name, index);
    if (!node || node->Nil)
        return nullptr;
    QByteArray encoded = node->Text.toLatin1();
    // Senders may break base64 into lines, and the strict decoding below would reject the blanks.
    // Other foreign characters stay in and make it fail.
    encoded.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        ThrowInvalid(name, node->Text);
    // With a current stream, its bytes are replaced and the same pointer comes back; otherwise the
    // caller receives a new stream to own.
    if (current) {
        current->SetBytes(std::move(*decoded));
        return current;
    }
    return new TROBinaryMemoryStream(std::move(*decoded));
}

// ---- message --------------------------------------------------------------

TROSOAPMessage::TROSOAPMessage() = default;
TROSOAPMessage::~TROSOAPMessage() = default;

// Judges by the first visible byte: after an optional three-byte UTF-8 mark and any blanks, an
// opening angle bracket must follow. Empty or blank input is not a SOAP message.
bool TROSOAPMessage::IsSOAPMessage(QByteArrayView stream)
{
    qsizetype i = stream.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < stream.size() && (stream[i] == ' ' || stream[i] == '\t' || stream[i] == '\r' || stream[i] == '\n'))
        ++i;
    return i < stream.size() && stream[i] == '<';
}

TROMessage::MessageStartTest TROSOAPMessage::IsMessageStart() const
{
    return &TROSOAPMessage::IsSOAPMessage;
}

void TROSOAPMessage::SetAttributes(TROTransportChannel *channel, const QStringList &names,
                                   const QStringList &values)
{
    // The attributes have to be stored first, because Action is read back from them for the
    // header. Quotes inside the action are dropped, as the header value is itself quoted; without
    // an action, a bare pair of quotes is sent.
    TROMessage::SetAttributes(channel, names, values);
    // A web service names its action; our own servers take an empty one.
    if (auto *http = dynamic_cast<TROWinInetHTTPChannel *>(channel))
        http->SetHeaders(QByteArrayLiteral("SOAPAction"),
                         '"' + Attribute(QStringLiteral("Action")).toUtf8().replace('"', "") + '"');
}

bool TROSOAPMessage::DocumentStyle() const
{
    return Attribute(QStringLiteral("Style")).compare(QLatin1StringView("document"), Qt::CaseInsensitive) == 0;
}

void TROSOAPMessage::Start(const QString &libraryName, const QString &interfaceName, const QString &elementName)
{
    // Clears what an earlier fault or reply left, so the message object can be used again. This is
    // also why InitializeResponseMessage sets m_response after calling Start, not before.
    m_fault = false;
    m_response = false;
    m_libraryName = libraryName;
    m_elementName = elementName;
    m_serializer.ClearWriteBuffer();
    NotifyInitialized(interfaceName, elementName);
}

void TROSOAPMessage::InitializeRequestMessage(TROTransportChannel *, const QString &libraryName,
                                              const QString &interfaceName, const QString &messageName)
{
    Start(libraryName, interfaceName, messageName);
}

void TROSOAPMessage::InitializeResponseMessage(TROTransportChannel *, const QString &libraryName,
                                               const QString &interfaceName, const QString &messageName)
{
    Start(libraryName, interfaceName, messageName + QStringLiteral("Response"));
    m_response = true;
}

void TROSOAPMessage::InitializeEventMessage(TROTransportChannel *, const QString &libraryName,
                                            const QString &interfaceName, const QString &messageName)
{
    Start(libraryName, interfaceName, messageName);
}

void TROSOAPMessage::WriteException(const std::exception &error)
{
    QString text;
    const QString className = ClassNameOf(error, &text);
    m_fault = true;
    // Drops a reply that was partly written when the error occurred, so that the fault stands
    // alone in the body.
    m_serializer.ClearWriteBuffer();
    m_serializer.WriteRawElement("faultcode", QStringLiteral("SOAP-ENV:Server"));
    m_serializer.WriteRawElement("faultstring", text);
    m_serializer.AppendMarkup("<detail>");
    m_serializer.WriteRawElement("ExceptionClass", className);
    // The exception adds its own fields after ExceptionClass, inside the detail element, which is
    // where DoReadFromStream lets the recreated exception look for them.
    if (auto *roError = dynamic_cast<const EROException *>(&error))
        const_cast<EROException *>(roError)->WriteTo(m_serializer);
    m_serializer.AppendMarkup("</detail>");
}

void TROSOAPMessage::FreeStream()
{
    m_serializer.ClearWriteBuffer();
    m_serializer.ClearReadContext();
}

QByteArray TROSOAPMessage::DoWriteToStream()
{
    // The buffer uses the prefixes xsi, xsd and tns without declaring them, so the envelope below
    // has to declare those same names.
    const QByteArray &body = m_serializer.Written();
    QByteArray out;
    out.reserve(body.size() + 800);
    out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
               " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
               " xmlns:tns=\"http://tempuri.org/\">"
               "<SOAP-ENV:Header><ROClientIDHeader xmlns=\"http://tempuri.org/\"><ID>");
    out.append(ClientID().toByteArray(QUuid::WithBraces).toUpper());
    out.append("</ID></ROClientIDHeader></SOAP-ENV:Header><SOAP-ENV:Body>");
    // The body takes one of three shapes: a fault, a document-style element with a default
    // namespace, or an element with the prefix ns. If there is no fault and the element name is
    // empty, it stays empty and the buffer is not sent.
    if (m_fault) {
        out.append("<SOAP-ENV:Fault>").append(body).append("</SOAP-ENV:Fault>");
    } else if (!m_elementName.isEmpty() && DocumentStyle()) {
        // Document/literal: the operation element (named as the attributes
        // override) and its children in the target namespace.
        QString name = Attribute(m_response ? QStringLiteral("SOAPOutputNameOverride")
                                            : QStringLiteral("SOAPInputNameOverride"));
        if (name.isEmpty())
            name = m_elementName;
        out.append('<');
        AppendName(out, name);
        out.append(" xmlns=\"");
        AppendText(out, u"namespace", Attribute(QStringLiteral("TargetNamespace")));
        out.append("\">").append(body).append("</");
        AppendName(out, name);
        out.append('>');
    } else if (!m_elementName.isEmpty()) {
        // The namespace carries the library and interface: Lib and Calc give "urn:Lib-Calc", which
        // DoReadFromStream takes apart again.
        out.append("<ns:");
        AppendName(out, m_elementName);
        out.append(" xmlns:ns=\"urn:");
        AppendText(out, u"namespace", m_libraryName + QLatin1Char('-') + InterfaceName());
        out.append("\">").append(body).append("</ns:");
        AppendName(out, m_elementName);
        out.append('>');
    }
    out.append("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return out;
}

void TROSOAPMessage::DoReadFromStream(const QByteArray &stream)
{
    // Releases the previous message first, so that after a failed parse its values can no longer
    // be read.
    m_serializer.ClearReadContext();
    std::shared_ptr<const Node> document = ParseDocument(stream, m_readLimits);
    const Node *envelope = document->Children.size() == 1 ? &document->Children.front() : nullptr;
    if (!envelope || envelope->Name != u"Envelope" || envelope->Namespace != QLatin1StringView(EnvelopeNamespace))
        throw EROStreamError(QStringLiteral("Stream read error: not a SOAP envelope"));
    // The header is optional. Without a valid ID in it, this step leaves the client ID of the
    // message unchanged.
    if (const Node *header = envelope->Child(QLatin1StringView("Header"))) {
        if (const Node *clientHeader = header->Child(QLatin1StringView("ROClientIDHeader"))) {
            if (const Node *id = clientHeader->Child(QLatin1StringView("ID"))) {
                const QUuid clientID = QUuid::fromString(QStringView(id->Text).trimmed());
                if (!clientID.isNull())
                    SetClientID(clientID);
            }
        }
    }
    const Node *body = envelope->Child(QLatin1StringView("Body"));
    if (!body || body->Children.empty())
        throw EROStreamError(QStringLiteral("Stream read error: the SOAP message has no body"));
    const Node &content = body->Children.front();

    if (content.Name == u"Fault" && content.Namespace == QLatin1StringView(EnvelopeNamespace)) {
        const Node *faultString = content.Child(QLatin1StringView("faultstring"));
        const Node *detail = content.Child(QLatin1StringView("detail"));
        const Node *exceptionClass = detail ? detail->Child(QLatin1StringView("ExceptionClass")) : nullptr;
        const QString className = exceptionClass ? exceptionClass->Text.trimmed() : QString();
        const QString text = faultString ? faultString->Text : QString();
        // Both lengths are checked before the exception is built from them: a class name of 256
        // characters passes, one of 257 does not.
        if (className.size() > MaxClassNameLength)
            throw EROStreamError(QStringLiteral("Stream read error: Invalid string length \"%1\"").arg(className.size()));
        if (text.size() > MaxFaultTextLength)
            throw EROStreamError(QStringLiteral("Stream read error: Invalid string length \"%1\"").arg(text.size()));
        std::unique_ptr<EROException> error = CreateFaultException(className, text);
        // Pointing the context at the detail element lets the exception read its own fields by
        // name. It is cleared afterwards, because a fault has no operation values to offer.
        if (detail) {
            m_serializer.SetReadContext(document, detail);
            error->ReadFrom(m_serializer);
            m_serializer.ClearReadContext();
        }
        error->Raise();
    }

    m_namespace = content.Namespace;
    // "urn:<library>-<interface>"
    QString interfaceName;
    m_libraryName.clear();
    // Splits at the first dash: "urn:Lib-Calc" gives library Lib and interface Calc, "urn:Lib-A-B"
    // gives Lib and A-B, and "urn:Calc" gives an interface without a library. Other namespaces
    // leave both names empty.
    if (content.Namespace.startsWith(QLatin1StringView("urn:"))) {
        const QStringView names = QStringView(content.Namespace).mid(4);
        const qsizetype dash = names.indexOf(u'-');
        if (dash >= 0) {
            m_libraryName = names.left(dash).toString();
            interfaceName = names.mid(dash + 1).toString();
        } else {
            interfaceName = names.toString();
        }
    }
    SetNames(interfaceName, content.Name);
    // Later reads start among the children of the operation element. The document is passed along
    // because content lies inside the tree, and the local pointer to it ends with this method.
    m_serializer.SetReadContext(document, &content);
}

} // namespace korv
