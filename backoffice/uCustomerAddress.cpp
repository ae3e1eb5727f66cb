/*
 * Converts a QuickBooks address between the XML of its aggregate, the fields of TQBAddressFields
 * and the text of a memo. AddressFromXml and AddressToXml handle the first pair, AddressToMemo and
 * AddressFromMemo the second. Reading a memo back needs the address it was shown from: lines that
 * still read as shown take their fields from that address, and the rest go through the city
 * pattern or become free lines. The functions keep no state between calls.
 */
#include "uCustomerAddress.h"

#include "XmlTree.h"

#include <QRegularExpression>

#include <algorithm>

namespace korv {
namespace {

const char *const AddrNames[5] = {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5"};

// Splits a memo into trimmed lines. Blank lines stay in the list, and an empty memo gives one
// empty line.
QStringList MemoLines(const QString &memo)
{
    QString text = memo;
    // The pair goes first: replacing a lone "\r" before it would turn "\r\n" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        lines << line.trimmed();
    return lines;
}

// The last line equal to `shown` (not empty), taken out of `lines`.
bool TakeLine(QStringList &lines, const QString &shown)
{
    if (shown.isEmpty())
        return false;
    // Searched from the end because the country is shown last: if Addr1 and the country are both
    // "Canada", the country line is the one taken and Addr1 stays.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i) == shown) {
            lines.removeAt(i);
            return true;
        }
    return false;
}

// "Eugene, OR 97401", "Vancouver, BC V6B 1A1": a city, a comma, a state or
// province in capitals and a postal code with a digit in it.
bool ReadCityLine(const QString &line, TQBAddressFields &address)
{
    // The code is 2 to 10 characters long with a digit after its first one, so "97401",
    // "97401-1234" and "V6B 1A1" match, while "Smith, LLC Services" does not. On a failed match
    // `address` stays as it was, which lets the caller try another line.
    static const QRegularExpression cityLine(
        QStringLiteral("^(.*\\S)\\s*,\\s*([A-Z]{2,3})\\s+([A-Za-z0-9](?=[A-Za-z0-9 -]*\\d)[A-Za-z0-9 -]{1,9})$"));
    const QRegularExpressionMatch match = cityLine.match(line);
    if (!match.hasMatch())
        return false;
    address.City = match.captured(1);
    address.State = match.captured(2);
    address.PostalCode = match.captured(3).trimmed();
    return true;
}

// Tells a country line from a street line: "Canada" has no digit, "Suite 5" has one.
bool HasDigit(const QString &line)
{
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

bool TQBAddressFields::operator==(const TQBAddressFields &other) const
{
    for (int i = 0; i < 5; ++i)
        if (Addr[i] != other.Addr[i])
            return false;
    return City == other.City && State == other.State && PostalCode == other.PostalCode && Country == other.Country;
}

TQBAddressFields AddressFromXml(const QString &xml)
{
    TQBAddressFields address;
    if (xml.trimmed().isEmpty())
        return address;
    // The inner XML is a row of sibling elements, so it gets a root of its own to parse as one
    // tree.
    auto root = ParseXmlTree(QStringLiteral("<a>") + xml + QStringLiteral("</a>"));
    // The whole element given: read its children.
    const TXmlNode *node = root.get();
    // A lone child with children is the aggregate itself, as in "<BillAddress><City>...". A lone
    // child without any is read as a field.
    if (node->ChildCount() == 1 && node->Child(0)->ChildCount() > 0)
        node = node->Child(0);
    for (int i = 0; i < node->ChildCount(); ++i) {
        const TXmlNode &c = *node->Child(i);
        // Names are compared without regard to case, and if an element occurs twice the later one
        // wins.
        for (int j = 0; j < 5; ++j)
            if (c.Name().compare(QLatin1StringView(AddrNames[j]), Qt::CaseInsensitive) == 0)
                address.Addr[j] = c.Text();
        if (c.Name().compare(QStringLiteral("City"), Qt::CaseInsensitive) == 0)
            address.City = c.Text();
        else if (c.Name().compare(QStringLiteral("State"), Qt::CaseInsensitive) == 0)
            address.State = c.Text();
        else if (c.Name().compare(QStringLiteral("PostalCode"), Qt::CaseInsensitive) == 0)
            address.PostalCode = c.Text();
        else if (c.Name().compare(QStringLiteral("Country"), Qt::CaseInsensitive) == 0)
            address.Country = c.Text();
    }
    return address;
}

QString AddressToXml(const TQBAddressFields &address)
{
    QString xml;
    // Both values go into one arg call, so a "%1" inside an address is kept as text and not filled
    // in by a second pass.
    const auto add = [&xml](const QString &name, const QString &value) {
        if (!value.isEmpty())
            xml += QStringLiteral("<%1>%2</%1>").arg(name, XmlEscape(value));
    };
    for (int j = 0; j < 5; ++j)
        add(QLatin1StringView(AddrNames[j]), address.Addr[j]);
    add(QStringLiteral("City"), address.City);
    add(QStringLiteral("State"), address.State);
    add(QStringLiteral("PostalCode"), address.PostalCode);
    add(QStringLiteral("Country"), address.Country);
    return xml;
}

QString AddressCityLine(const TQBAddressFields &address)
{
    QString line = address.City;
    if (!address.City.isEmpty() && !address.State.isEmpty())
        line += u',';
    // City "Eugene" and code "97401" without a state give "Eugene 97401"; a state and code without
    // a city give "OR 97401" with no leading blank.
    for (const QString &part : {address.State, address.PostalCode})
        if (!part.isEmpty())
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    return line.trimmed();
}

QString AddressToMemo(const TQBAddressFields &address)
{
    QStringList lines;
    for (const QString &addr : address.Addr)
        if (!addr.isEmpty())
            lines << addr;
    // Either may be empty. Trailing empty lines are trimmed off below, but a country without a
    // city line keeps a blank line before it, which AddressFromMemo drops again.
    lines << AddressCityLine(address) << address.Country;
    QString text = lines.join(u'\n').trimmed();
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Works by elimination: the country line and the city line are taken out of the list first, and
// what is left becomes Addr1 onwards. `result` is written just before a return of true.
bool AddressFromMemo(const QString &memo, const TQBAddressFields &original, int lineLimit,
                     TQBAddressFields &result, QString &error)
{
    // Compared as both read, so a field with blanks at its ends (kept in the
    // company file) survives a memo left as shown.
    if (MemoLines(memo).join(u'\n').trimmed() == MemoLines(AddressToMemo(original)).join(u'\n').trimmed()) {
        result = original;
        return true;
    }
    QStringList lines = MemoLines(memo);
    // Blank lines must go before any position is compared, and they don't count against the limit.
    lines.removeAll(QString());
    TQBAddressFields address;
    // The memo's lines are trimmed, so the country is compared trimmed too, but the field gets the
    // original text with its blanks.
    bool country = TakeLine(lines, original.Country.trimmed());
    if (country)
        address.Country = original.Country;
    // Where the city line stood: a line after it, the last, is the country.
    qsizetype cityAt = -1;
    const QString shownCity = AddressCityLine(original);
    // An unchanged city line takes the three original fields without being parsed. A line such as
    // "Eugene 97401" has no comma and would not fit the pattern.
    if (!shownCity.isEmpty() && lines.lastIndexOf(shownCity) >= 0) {
        cityAt = lines.lastIndexOf(shownCity);
        lines.removeAt(cityAt);
        address.City = original.City;
        address.State = original.State;
        address.PostalCode = original.PostalCode;
    } else if (!lines.isEmpty() && ReadCityLine(lines.last(), address)) {
        // A city line typed or edited last goes to its fields.
        cityAt = lines.size() - 1;
        lines.removeLast();
    } else if (!country && lines.size() >= 2 && !HasDigit(lines.last()) &&
               ReadCityLine(lines.at(lines.size() - 2), address)) {
        cityAt = lines.size() - 2;
        lines.removeAt(cityAt);
    }
    // Removing the city line moves the line after it to `cityAt`. With "1 Main St", "Vancouver, BC
    // V6B 1A1", "Canada", cityAt is 1 and two lines remain, so "Canada" at index 1 becomes the
    // country. If the city line was last, cityAt equals the new size and nothing is taken.
    if (!country && cityAt >= 0 && cityAt == lines.size() - 1 && !HasDigit(lines.last())) {
        address.Country = lines.takeLast();
        country = true;
    }
    // Checked before the copy below, since Addr has five elements: `lineLimit` must not exceed 5.
    if (lines.size() > lineLimit) {
        error = QStringLiteral("The address has %1 lines, but QuickBooks keeps only %2 besides the city line and the "
                               "country. Join some of the lines and save again.")
                    .arg(lines.size())
                    .arg(lineLimit);
        return false;
    }
    // Lines fill up from Addr1 without gaps, so an edited address that had Addr1 and Addr3 comes
    // back with Addr1 and Addr2.
    for (qsizetype i = 0; i < lines.size(); ++i)
        address.Addr[i] = lines.at(i);
    result = address;
    return true;
}

} // namespace korv
