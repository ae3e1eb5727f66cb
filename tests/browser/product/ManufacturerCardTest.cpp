// The contact card's lines and the rules for links handed to the desktop.
#include "kxProductStructure.h"
#include "uManufacturerCard.h"
#include "uShellLinks.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// Checks the functions behind a contact card and its links on plain values, without a widget or a
// service. ArrangeManufacturerCard and ManufacturerCardTexts both read a TkxManufacturer, but the
// first decides which lines show and where, the second what they say, so a hidden line can still
// have a text. WebLinkFor and MailLinkFor turn stored text into a QUrl and refuse by giving back
// an invalid one. The two tables put each case's text into SCOPED_TRACE, so a failure tells which
// row it came from.
constexpr int Minimum = 105;

// Region and PostalCode stay unset, so in the layout table the city alone decides whether the
// region line shows.
TkxManufacturer Maker(const char *address2, const char *city, const char *phone, const char *fax,
                      const char *website, const char *email)
{
    TkxManufacturer m;
    m.Manufacturer = QStringLiteral("Maker");
    m.Address1 = QStringLiteral("1 Main Street");
    m.Address2 = QString::fromUtf8(address2);
    m.City = QString::fromUtf8(city);
    m.Phone = QString::fromUtf8(phone);
    m.Fax = QString::fromUtf8(fax);
    m.Website = QString::fromUtf8(website);
    m.Email = QString::fromUtf8(email);
    return m;
}

TEST(ManufacturerCard, LinesMoveUpForWhatIsMissingAndTheHeightKeepsItsMinimum)
{
    struct Case {
        const char *name;
        TkxManufacturer maker;
        bool region, phone, fax;
        int regionTop, phoneTop, websiteTop, emailTop, height;
    };
    // Lines step by 16 pixels. Phone and fax share one line: with one address line the region is
    // at 65, phone or fax at 81, website at 97, e-mail at 113, and the card ends at 129. A missing
    // phone line or website gives its place to the next line, but a missing region keeps its
    // place, so PhoneTop stays 81 even when nothing but the name and first address line is left.
    const Case cases[] = {
        {"full, two address lines", Maker("Suite 1", "Tempe", "4805550140", "4805550141", "w", "e"), true, true, true,
         81, 97, 113, 129, 145},
        {"full, one address line", Maker("", "Tempe", "4805550140", "4805550141", "w", "e"), true, true, true, 65, 81,
         97, 113, 129},
        {"fax on the phone line, website below it", Maker("", "Tempe", "", "4805550141", "w", "e"), true, false, true,
         65, 81, 97, 113, 129},
        {"neither phone nor fax", Maker("", "Tempe", "", "", "w", "e"), true, false, false, 65, 81, 81, 97, 113},
        {"no website: the e-mail takes its line", Maker("", "Tempe", "1", "", "", "e"), true, true, false, 65, 81, 97,
         97, 113},
        {"81 pixels raised to the minimum", Maker("", "", "", "", "", ""), false, false, false, 65, 81, 81, 81,
         Minimum},
        {"a blank fax is no fax", Maker("", "Tempe", "", "  ", "w", "e"), true, false, false, 65, 81, 81, 97, 113},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TManufacturerCardLayout layout = ArrangeManufacturerCard(c.maker, Minimum);
        EXPECT_EQ(layout.RegionVisible, c.region);
        EXPECT_EQ(layout.PhoneVisible, c.phone);
        EXPECT_EQ(layout.FaxVisible, c.fax);
        EXPECT_EQ(layout.RegionTop, c.regionTop);
        EXPECT_EQ(layout.PhoneTop, c.phoneTop);
        EXPECT_EQ(layout.WebsiteTop, c.websiteTop);
        EXPECT_EQ(layout.EmailTop, c.emailTop);
        EXPECT_EQ(layout.Height, c.height);
    }
}

TEST(ManufacturerCard, TextsOfTheLines)
{
    TkxManufacturer m = Maker("", "Troy", "2485550190", "", "www.corvane.example", "support@corvane.example");
    m.Region = QStringLiteral("MI");
    m.PostalCode = QStringLiteral("48083");
    const TManufacturerCardTexts texts = ManufacturerCardTexts(m);
    EXPECT_EQ(texts.Region, QStringLiteral("Troy, MI 48083"));
    EXPECT_TRUE(texts.Phone.startsWith(QStringLiteral("p: ")));
    EXPECT_EQ(texts.Fax, QStringLiteral("f: "));
    // The separators are put in even around empty parts: a comma and two spaces. Hiding such a
    // line is left to RegionVisible.
    EXPECT_EQ(ManufacturerCardTexts(TkxManufacturer()).Region, QStringLiteral(",  "));
}

TEST(ShellLinks, OnlyWebAndMailLinksLeaveAndABareHostBecomesHttp)
{
    // A bare host may carry a port, so localhost:8080/x must not be read as a link whose scheme is
    // "localhost". QUrl lowers the case of scheme and host but leaves the path alone, and
    // toString() shows a space in the path unencoded.
    const struct {
        const char *text;
        const char *url;  // empty: refused
    } cases[] = {
        {"http://www.voltline.example/vl4200", "http://www.voltline.example/vl4200"},
        {"https://shop.example/a?b=1", "https://shop.example/a?b=1"},
        {"  www.voltline.example  ", "http://www.voltline.example"},
        {"www.voltline.example/vl4200", "http://www.voltline.example/vl4200"},
        {"www.basslund.example/bl65c", "http://www.basslund.example/bl65c"},
        {"WWW.basslund.example/BL-65C_(2024)~spec", "http://www.basslund.example/BL-65C_(2024)~spec"},
        {"www.basslund.example/bl 65c", "http://www.basslund.example/bl 65c"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"mailto:dealers@voltline.example", "mailto:dealers@voltline.example"},
        {"HTTP://UPPER.EXAMPLE", "http://upper.example"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"C:\\Windows\\notepad.exe", ""},
        {"\\\\server\\share\\run.exe", ""},
        {"javascript:alert(1)", ""},
        {"ftp://files.example/x", ""},
        {"http://", ""},
        {"", ""},
        {"not a host", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QUrl url = WebLinkFor(QString::fromUtf8(c.text));
        if (*c.url == '\0')
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
        else
            EXPECT_EQ(url.toString(), QString::fromUtf8(c.url));
    }
}

TEST(ShellLinks, AnEmailTextIsOnlyEverTheAddress)
{
    EXPECT_EQ(MailLinkFor(QStringLiteral(" dealers@voltline.example ")).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:dealers@voltline.example"));
    // The question mark must be encoded as part of the path. Read as a query, it would let the
    // text add a cc or an attachment to the mail.
    const QUrl sneaky = MailLinkFor(QStringLiteral("a@b.example?cc=x@y.example&attach=/etc/passwd"));
    ASSERT_TRUE(sneaky.isValid());
    EXPECT_FALSE(sneaky.hasQuery());
    EXPECT_EQ(sneaky.path(), QStringLiteral("a@b.example?cc=x@y.example&attach=/etc/passwd"));
    EXPECT_TRUE(sneaky.toString(QUrl::FullyEncoded).contains(QStringLiteral("%3F")));
    // A line break inside the text is refused outright, not encoded, while blanks around an
    // address are only trimmed.
    EXPECT_FALSE(MailLinkFor(QStringLiteral("a@b.example\r\nBcc: c@d.example")).isValid());
    EXPECT_FALSE(MailLinkFor(QStringLiteral("   ")).isValid());
    EXPECT_TRUE(RefusedLinkMessage(QStringLiteral(" file:x ")).contains(QStringLiteral("\"file:x\"")));
}

} // namespace
} // namespace korv
