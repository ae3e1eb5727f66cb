/*
 * Checks the text of a forum post on its way in both directions. BodyToHtml encodes what was
 * typed, turns line breaks into br tags and appends the signature block, and PostToPlainText
 * undoes this for editing. The steps that prepare a post for reading are tested one at a time, and
 * RenderPost is then checked as a whole page. Tables of cases run in loops of EXPECT checks, so a
 * failing row doesn't hide the rows after it. The constant Sig is the only state the tests share,
 * so they can run in any order.
 */
#include "uForumPost.h"

#include "kxForumStructure.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using namespace Qt::StringLiterals;

// No length is passed, so fromUtf16 reads up to the terminating zero and the block has to end with
// one.
const QString Sig = QString::fromUtf16(ForumSignatureBlock);

TEST(ForumPost, EditorTextBecomesASignedBody)
{
    // CR LF, LF, CR and even LF CR each count as one break. Encoding has to come before the br
    // tags go in, or their own angle brackets would be encoded too.
    struct Case { QString text, body; };
    const Case cases[] = {
        {u"a < b\r\nsecond \"line\""_s, u"a &lt; b<br>second &quot;line&quot;"_s + Sig},
        {u"one\ntwo\rthree\n\rfour"_s, u"one<br>two<br>three<br>four"_s + Sig},
        {u"R&B"_s, u"R&amp;B"_s + Sig},
        // A typed signature block is encoded, so the real one still follows.
        {Sig, ForumHtmlEncode(Sig) + Sig},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BodyToHtml(c.text), c.body) << c.text.toStdString();
    // AddSignature leaves a body alone that already ends with the real block, unlike the typed
    // block above, which is no longer equal to it once encoded.
    EXPECT_EQ(AddSignature(u"x"_s + Sig), u"x"_s + Sig);
}

TEST(ForumPost, BodyBecomesEditorText)
{
    // Tags must be removed before entities are decoded, otherwise a typed "<b>", stored as
    // entities, would be dropped as a tag. The numeric limit is tested just past its end: the last
    // code point is 1114111, so 1114112 stays as written.
    struct Case { QString body, text; };
    const Case cases[] = {
        {u"a &lt; b<br>two"_s + Sig, u"a < b\r\ntwo"_s},
        {u"x<edited><editID>Dana</editID><editDate>45000.5</editDate></edited>y"_s, u"xy"_s},
        {u"<b>bold</b>&nbsp;<BR>next</TR>"_s, u"bold \r\nnext\r\n"_s},
        // Every named entity and numeric ones, decimal and hexadecimal.
        {u"caf&eacute; &copy; &#233;&#xE9;&#XE9; &hearts;"_s, u"caf\u00e9 \u00a9 \u00e9\u00e9\u00e9 \u2665"_s},
        // Unknown or invalid ones stay as written.
        {u"&bogus; &#xZZ; &#0; &#1114112; & alone"_s, u"&bogus; &#xZZ; &#0; &#1114112; & alone"_s},
        // A typed "<" survives the round trip; a "<" without ">" keeps the rest.
        {u"&lt;b&gt; is bold"_s, u"<b> is bold"_s},
        {u"a <b>x</b> <c"_s, u"a x <c"_s},
        // Blocks without their closing tag stay, with what follows.
        {u"a</edited>b<edited>c"_s, u"abc"_s},
        {u"a<appsig>sig"_s, u"asig"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PostToPlainText(c.body), c.text) << c.body.toStdString();
    // Saving an edited post appends the signature once.
    const QString body = BodyToHtml(u"line one\r\nline two"_s);
    // PostToPlainText takes the signature off and BodyToHtml puts one back, so repeated saves
    // don't make the body grow.
    EXPECT_EQ(BodyToHtml(PostToPlainText(body)), body);
}

TEST(ForumPost, StripEditedAndSignatureEndsOnMissingClosingTags)
{
    EXPECT_EQ(StripEditedAndSignature(u"a<edited>x</edited>b<appsig>s</appsig>"_s), u"ab"_s);
    // A closing tag counts only after its opening tag. Pairing the early one with the later
    // opening would give a block that ends before it starts.
    EXPECT_EQ(StripEditedAndSignature(u"</edited>a<edited>x"_s), u"</edited>a<edited>x"_s);
    // The unpaired closing tag is passed over, the complete block goes, and the last opening tag
    // stays with its text.
    EXPECT_EQ(StripEditedAndSignature(u"</appsig>a<appsig>x</appsig><appsig>y"_s), u"</appsig>a<appsig>y"_s);
}

TEST(ForumPost, ServerTimeUsesTheZonesRealRules)
{
    // Noon on the service clock (UTC-8) is 3 pm at UTC-5.
    const QDateTime fixed = ServerTimeToLocal(0.5, QTimeZone(-5 * 3600));
    EXPECT_EQ(fixed.date(), QDate(1899, 12, 30));
    EXPECT_EQ(fixed.time(), QTime(15, 0));
    // In summer New York is UTC-4: one hour later than its standard time.
    const QTimeZone newYork("America/New_York");
    // Needs time zone data on the machine. ASSERT ends the test here, since the New York results
    // below mean nothing with an invalid zone.
    ASSERT_TRUE(newYork.isValid());
    const TDateTime july = ToDate(QDate(2024, 7, 1)) + 0.5;
    // Noon at UTC-8 is 20:00 UTC, which is 16:00 at UTC-4. A service clock that followed summer
    // time would give 15:00 instead.
    EXPECT_EQ(ServerTimeToLocal(july, newYork).time(), QTime(16, 0));
    const TDateTime january = ToDate(QDate(2024, 1, 15)) + 0.5;
    EXPECT_EQ(ServerTimeToLocal(january, newYork).time(), QTime(15, 0));
    EXPECT_EQ(FormatEditDate(fixed), u"Dec/30/1899"_s);
    EXPECT_EQ(FormatEditTime(fixed), u"3:00pm"_s);
    // Hour 0 is written as 12am, and the minutes keep their leading zero.
    EXPECT_EQ(FormatEditTime(QDateTime(QDate(2024, 1, 1), QTime(0, 5))), u"12:05am"_s);
}

TEST(ForumPost, EditMarks)
{
    // A fixed offset keeps the results independent of the machine's zone. For example, 1.25 is
    // 6:00 on Dec 31, 1899 on the service clock, 14:00 UTC, and so 9:00am here. The name is
    // optional but the date is not, and "nan" must be refused although it can parse as a number.
    const QTimeZone zone(-5 * 3600);
    struct Case { QString body, html; };
    const Case cases[] = {
        {u"x<edited><editID>Dana</editID><editDate>0.5</editDate></edited>"_s,
         u"x<br><br>Edited by Dana on Dec/30/1899 at 3:00pm"_s},
        {u"x<edited><editDate>0.5</editDate></edited>y"_s, u"x<br><br>Edited on Dec/30/1899 at 3:00pm"_s + u"y"_s},
        {u"<edited><editDate>0.5</editDate></edited><edited><editDate>1.25</editDate></edited>"_s,
         u"<br><br>Edited on Dec/30/1899 at 3:00pm<br><br>Edited on Dec/31/1899 at 9:00am"_s},
        // Without a date or a closing tag the rest stays as it is.
        {u"a<edited><editID>x</editID></edited>b"_s, u"a<edited><editID>x</editID></edited>b"_s},
        {u"a<edited><editDate>0.5</editDate>"_s, u"a<edited><editDate>0.5</editDate>"_s},
        {u"a</edited><edited><editDate>0.5</editDate>"_s, u"a</edited><edited><editDate>0.5</editDate>"_s},
        // A date beyond any calendar stays as written.
        {u"a<edited><editDate>917000000000000000029.4</editDate></edited>"_s,
         u"a<edited><editDate>917000000000000000029.4</editDate></edited>"_s},
        {u"a<edited><editDate>nan</editDate></edited>"_s, u"a<edited><editDate>nan</editDate></edited>"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertEditMarks(c.body, zone), c.html) << c.body.toStdString();
}

TEST(ForumPost, Quotations)
{
    const QString one = ExpandQuotations(u"<b>hi</b>[QUOTE=Dana]the text[/QUOTE]after"_s);
    EXPECT_TRUE(one.startsWith(u"<b>hi</b><P><table width=\"95%\""_s));
    EXPECT_TRUE(one.contains(u"<b>Dana wrote:</b>"_s));
    EXPECT_TRUE(one.contains(u"<font size=\"1\" face=\"verdana\">the text</font></td>"_s));
    EXPECT_TRUE(one.endsWith(u"</table> </P>after"_s));

    // The nested quotation expands inside the outer one.
    const QString nested = ExpandQuotations(u"[QUOTE=A]a[QUOTE=B]b[/QUOTE]c[/QUOTE]"_s);
    // Would fail if either level left an opening or closing marker behind.
    EXPECT_FALSE(nested.contains(u"QUOTE"_s));
    EXPECT_LT(nested.indexOf(u"A wrote:"_s), nested.indexOf(u"B wrote:"_s));

    // Markers that cannot pair stay as text, and the loop ends.
    for (const QString &text : {u"[quote=A]x[/quote]"_s, u"[/QUOTE]x[QUOTE=A]y"_s, u"[QUOTE=A x[/QUOTE]"_s,
                                u"[QUOTE=A]x"_s})
        EXPECT_EQ(ExpandQuotations(text), text) << text.toStdString();
    const QString late = ExpandQuotations(u"[/QUOTE][QUOTE=A]x[/QUOTE]"_s);
    EXPECT_TRUE(late.startsWith(u"[/QUOTE]<P>"_s));
    // The first "]" after the opening marker belongs to the closing one, so taking it as the end
    // of the name would give the author "x[/QUOTE". The broken marker is skipped and the valid
    // quotation after it still expands.
    const QString noAuthor = ExpandQuotations(u"[QUOTE=x[/QUOTE] [QUOTE=B]y[/QUOTE]"_s);
    EXPECT_TRUE(noAuthor.startsWith(u"[QUOTE=x[/QUOTE] <P>"_s)) << noAuthor.toStdString();
}

TEST(ForumPost, HighlightMarksTextOnly)
{
    const QString b = u"<b><font color=\"#0000FF\">"_s, e = u"</font></b>"_s;
    // Matching ignores case but keeps the letters as written. Markup inserted into a marker or an
    // edit date would stop it from being parsed later. The search resumes behind each match, so
    // "aaa" holds "aa" once, and an empty search text changes nothing.
    struct Case { QString body, highlight, html; };
    const Case cases[] = {
        {u"Amp and AMP and amp"_s, u"amp"_s, b + u"Amp"_s + e + u" and "_s + b + u"AMP"_s + e + u" and "_s + b + u"amp"_s + e},
        // Never inside a tag or an entity; an entity is one character.
        {u"<img src=\"amp.png\">R&amp;B &amp;"_s, u"amp"_s, u"<img src=\"amp.png\">R&amp;B &amp;"_s},
        {u"R&amp;B"_s, u"r&b"_s, b + u"R&amp;B"_s + e},
        {u"<IMG src=\"x.gif\"> img"_s, u"img"_s, u"<IMG src=\"x.gif\"> "_s + b + u"img"_s + e},
        // Quotation markers and edit marks stay intact.
        {u"[QUOTE=quote]quote[/QUOTE]"_s, u"quote"_s, u"[QUOTE=quote]"_s + b + u"quote"_s + e + u"[/QUOTE]"_s},
        {u"<edited><editDate>0.5</editDate></edited>0.5"_s, u"0.5"_s,
         u"<edited><editDate>0.5</editDate></edited>"_s + b + u"0.5"_s + e},
        {u"aaa"_s, u"aa"_s, b + u"aa"_s + e + u"a"_s},
        {u"text"_s, QString(), u"text"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HighlightText(c.body, c.highlight), c.html) << c.body.toStdString();
}

TEST(ForumPost, SitePicturesGetTheSiteAddress)
{
    // The address has no slash at its end, so one is added for "smileys/a.gif" but not doubled for
    // "/pics/car.png". Addresses that are already absolute stay unchanged.
    const QString site = u"http://forum.test"_s;
    struct Case { QString body, html; };
    const Case cases[] = {
        {u"<IMG src=\"smileys/smile.gif\">"_s, u"<IMG src=\"http://forum.test/smileys/smile.gif\">"_s},
        {u"<img SRC=\"smileys/a.gif\"><iMg Src=\"smileys/b.gif\">"_s,
         u"<img SRC=\"http://forum.test/smileys/a.gif\"><iMg Src=\"http://forum.test/smileys/b.gif\">"_s},
        {u"<img src=\"/pics/car.png\">"_s, u"<img src=\"http://forum.test/pics/car.png\">"_s},
        {u"<img src=\"http://other/x.png\">"_s, u"<img src=\"http://other/x.png\">"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RewriteSitePictures(c.body, site), c.html) << c.body.toStdString();
}

TEST(ForumPost, RenderedPage)
{
    TkxThread post;
    post.Body = u"[QUOTE=Dana]q[/QUOTE]body"_s;
    post.ShowSignature = true;
    post.Signature = u"sig"_s;
    const QString page = RenderPost(post, QString(), u"http://f"_s);
    // The expected start stops before the font name, so changing the font doesn't break this test.
    EXPECT_TRUE(page.startsWith(
        u"<html><body bottomMargin=\"0\" leftMargin=\"8\" topMargin=\"8\" rightMargin=\"8\"><FONT face=\""_s));
    EXPECT_TRUE(page.contains(u"Dana wrote:"_s));
    EXPECT_TRUE(page.endsWith(u"body<br>________________<br>sig</font></p></body></html>"_s));
    // The separator line and signature need both the flag and a signature that isn't empty, so
    // each condition is switched off in turn.
    post.ShowSignature = false;
    EXPECT_FALSE(RenderPost(post, QString(), u"http://f"_s).contains(u"________________"_s));
    post.ShowSignature = true;
    post.Signature.clear();
    EXPECT_FALSE(RenderPost(post, QString(), u"http://f"_s).contains(u"________________"_s));
}

} // namespace
} // namespace korv
