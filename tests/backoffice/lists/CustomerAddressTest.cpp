// The address rule of the customer form and the transaction editor: an
// address shown in a memo and read back from it.

#include "uCustomerAddress.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fills Addr from index 0 in the order given. An empty string in the list still takes its slot, so
// the lines A, empty, C put C in Addr[2] and leave Addr[1] empty. The index is not checked, so a
// caller must not pass more lines than Addr holds.
TQBAddressFields Address(std::initializer_list<QString> lines, const QString &city, const QString &state,
                         const QString &postalCode, const QString &country)
{
    TQBAddressFields address;
    int i = 0;
    for (const QString &line : lines)
        address.Addr[i++] = line;
    address.City = city;
    address.State = state;
    address.PostalCode = postalCode;
    address.Country = country;
    return address;
}

// Each case pairs the fields with the exact memo text. Empty street lines are left out of the
// memo: A in Addr[0] and C in Addr[2] come out as two adjoining lines. Without a city line or a
// country the text ends at the last street line, with no line break after it.
TEST(CustomerAddress, MemoShowsTheLinesThenCityLineThenCountry)
{
    const struct {
        TQBAddressFields Address;
        QString Memo;
    } cases[] = {
        {Address({u"Jill Jones"_s, u"4 Elm Ave"_s}, u"Beaverton"_s, u"OR"_s, u"97005"_s, {}),
         u"Jill Jones\n4 Elm Ave\nBeaverton, OR 97005"_s},
        {Address({u"A"_s, {}, u"C"_s}, u"Toronto"_s, u"ON"_s, u"M5H 2M9"_s, u"Canada"_s),
         u"A\nC\nToronto, ON M5H 2M9\nCanada"_s},
        // No state: no comma; no city: the state leads.
        {Address({u"A"_s}, u"Salem"_s, {}, u"97301"_s, {}), u"A\nSalem 97301"_s},
        {Address({u"A"_s}, {}, u"OR"_s, u"97301"_s, {}), u"A\nOR 97301"_s},
        // An empty city line still stands before the country.
        {Address({u"A"_s}, {}, {}, {}, u"USA"_s), u"A\n\nUSA"_s},
        {Address({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, {}, {}, {}, {}), u"1\n2\n3\n4\n5"_s},
        {TQBAddressFields(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddressToMemo(c.Address), c.Memo) << c.Memo.toStdString();
}

// The result depends on the original address as well as on the memo. A memo that still matches
// what the original shows gives back the original's own fields; otherwise the lines are sorted
// anew into street lines, city line and country.
TEST(CustomerAddress, MemoIntoAddress)
{
    // Shared as the original of most cases. The first case runs it through AddressToMemo, which
    // ties the two functions together: what one shows, the other must take as untouched.
    const TQBAddressFields shown =
        Address({u"Baxter Marine Supply"_s, u"Pier 9"_s}, u"Seattle"_s, u"WA"_s, u"98101"_s, u"USA"_s);
    const struct {
        const char *Name;
        QString Memo;
        // An empty original stands for a new customer. City line and country must then be found
        // from the text alone: "Eugene, OR 97401" is split into its fields, while "Building C,
        // Suite 100" stays a street line even as the last line.
        TQBAddressFields Original;
        int Limit;
        // The whole address is compared, so a field whose line is gone from an edited memo must be
        // empty. In the five-line case USA is no longer typed, and Country is expected empty
        // although the original has it.
        TQBAddressFields Expected;
    } cases[] = {
        {"untouched keeps every field", AddressToMemo(shown), shown, 4, shown},
        {"untouched with Windows line breaks", u"Baxter Marine Supply\r\nPier 9\r\nSeattle, WA 98101\r\nUSA"_s, shown, 4,
         shown},
        {"a line added keeps city and country",
         u"Baxter Marine Supply\nAttn: Dana\nPier 9\nSeattle, WA 98101\nUSA"_s, shown, 4,
         Address({u"Baxter Marine Supply"_s, u"Attn: Dana"_s, u"Pier 9"_s}, u"Seattle"_s, u"WA"_s, u"98101"_s, u"USA"_s)},
        {"an edited city line goes to its fields",
         u"Baxter Marine Supply\nPier 9\nSeattle, WA 98104\nUSA"_s, shown, 4,
         Address({u"Baxter Marine Supply"_s, u"Pier 9"_s}, u"Seattle"_s, u"WA"_s, u"98104"_s, u"USA"_s)},
        {"an edited country after the city line is the country",
         u"Baxter Marine Supply\nPier 9\nSeattle, WA 98101\nUnited States"_s, shown, 4,
         Address({u"Baxter Marine Supply"_s, u"Pier 9"_s}, u"Seattle"_s, u"WA"_s, u"98101"_s, u"United States"_s)},
        {"a new customer's city line goes to its fields", u"Jill Jones\n4 Elm Ave\nBeaverton, OR 97005"_s,
         TQBAddressFields(), 4, Address({u"Jill Jones"_s, u"4 Elm Ave"_s}, u"Beaverton"_s, u"OR"_s, u"97005"_s, {})},
        {"a new customer's city line and country", u"Morgan Miles\n1200 Northwest Blvd\nBuilding C, Suite 100\n"
                                                   "Eugene, OR 97401\nUSA"_s,
         TQBAddressFields(), 5,
         Address({u"Morgan Miles"_s, u"1200 Northwest Blvd"_s, u"Building C, Suite 100"_s}, u"Eugene"_s, u"OR"_s,
                 u"97401"_s, u"USA"_s)},
        {"a postal code with letters", u"Quinn Printer\n88 Dock Road\nVancouver, BC V6B 1A1\nCanada"_s,
         TQBAddressFields(), 4,
         Address({u"Quinn Printer"_s, u"88 Dock Road"_s}, u"Vancouver"_s, u"BC"_s, u"V6B 1A1"_s, u"Canada"_s)},
        {"a street line with a comma stays a street line", u"A\nBuilding C, Suite 100"_s, TQBAddressFields(), 4,
         Address({u"A"_s, u"Building C, Suite 100"_s}, {}, {}, {}, {})},
        {"empty lines are dropped", u"\nJill Jones\n\n\n4 Elm Ave\n"_s, TQBAddressFields(), 4,
         Address({u"Jill Jones"_s, u"4 Elm Ave"_s}, {}, {}, {}, {})},
        {"five lines with qbXML 6.0", u"1\n2\n3\n4\n5\nSeattle, WA 98101"_s, shown, 5,
         Address({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, u"Seattle"_s, u"WA"_s, u"98101"_s, {})},
        {"emptied memo empties the address", QString(), shown, 4, TQBAddressFields()},
        {"untouched keeps the blanks at a field's ends",
         u"Jill Jones\n E4lm Ave\nBeaverton, OR 97005"_s,
         Address({u"Jill Jones"_s, u" E4lm Ave "_s}, u"Beaverton"_s, u"OR"_s, u"97005"_s, {}), 4,
         Address({u"Jill Jones"_s, u" E4lm Ave "_s}, u"Beaverton"_s, u"OR"_s, u"97005"_s, {})},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that no case can pass on fields or an error text left by the
        // one before.
        TQBAddressFields result;
        QString error;
        // A refused memo ends the whole test here, since the result would mean nothing; a wrong
        // field below is only recorded and the next case still runs.
        ASSERT_TRUE(AddressFromMemo(c.Memo, c.Original, c.Limit, result, error)) << c.Name;
        EXPECT_TRUE(result == c.Expected) << c.Name << ": " << AddressToXml(result).toStdString();
        EXPECT_TRUE(error.isEmpty()) << c.Name;
    }
}

TEST(CustomerAddress, LinesBeyondTheLimitAreRefused)
{
    const TQBAddressFields shown = Address({u"A"_s}, u"Seattle"_s, u"WA"_s, u"98101"_s, u"USA"_s);
    // Starts as a filled address so that the check after the first refusal can tell that a refused
    // memo leaves the result as it was.
    TQBAddressFields result = shown;
    QString error;
    // Five free lines before qbXML 6.0, six after.
    EXPECT_FALSE(AddressFromMemo(u"1\n2\n3\n4\n5\nSeattle, WA 98101\nUSA"_s, shown, 4, result, error));
    EXPECT_TRUE(error.contains(u"keeps only 4"_s)) << error.toStdString();
    EXPECT_TRUE(result == shown);
    error.clear();
    // Without a city line or country all six lines are street lines, one more than the limit.
    EXPECT_FALSE(AddressFromMemo(u"1\n2\n3\n4\n5\n6"_s, shown, 5, result, error));
    EXPECT_TRUE(error.contains(u"6 lines"_s)) << error.toStdString();
    // Counted as the message says: the street lines alone, a typed city line
    // and country besides.
    error.clear();
    // Seven lines in the memo, but the last two go to City, State, PostalCode and Country, which
    // leaves five street lines against a limit of 5.
    EXPECT_TRUE(AddressFromMemo(u"Morgan Miles\n1200 Northwest Blvd\nBuilding C, Suite 100\nDock 2\nRear door\n"
                                "Eugene, OR 97401\nUSA"_s,
                                TQBAddressFields(), 5, result, error))
        << error.toStdString();
    EXPECT_EQ(result.Addr[4], u"Rear door"_s);
    EXPECT_EQ(result.Country, u"USA"_s);
    // Eight lines in the memo, of which six are street lines; the message has to name 6, not 8.
    EXPECT_FALSE(AddressFromMemo(u"1\n2\n3\n4\n5\n6\nEugene, OR 97401\nUSA"_s, TQBAddressFields(), 5, result, error));
    EXPECT_TRUE(error.contains(u"has 6 lines"_s)) << error.toStdString();
}

TEST(CustomerAddress, XmlRoundTrip)
{
    // The gaps at Addr[1] and Addr[3] matter: they write no element, yet the others keep their
    // numbers, so x is Addr3. Reading must go by the number in the tag and not by the order of the
    // elements, or x would come back in Addr[1].
    const TQBAddressFields address =
        Address({u"Smith & Sons"_s, {}, u"x"_s, {}, u"Five"_s}, u"Portland"_s, u"OR"_s, u"97205"_s, u"US"_s);
    const QString xml = AddressToXml(address);
    EXPECT_EQ(xml, u"<Addr1>Smith &amp; Sons</Addr1><Addr3>x</Addr3><Addr5>Five</Addr5><City>Portland</City>"
                   u"<State>OR</State><PostalCode>97205</PostalCode><Country>US</Country>"_s);
    EXPECT_TRUE(AddressFromXml(xml) == address);
    // The fields are read the same with or without an enclosing element, and empty text gives an
    // empty address instead of a failure.
    EXPECT_TRUE(AddressFromXml(u"<BillAddress>"_s + xml + u"</BillAddress>"_s) == address);
    EXPECT_TRUE(AddressFromXml(QString()).IsEmpty());
}

} // namespace
