/*
 * Converts forum posts between typed text, stored HTML, plain text and the page shown to the
 * reader. RenderPost drives the display path: picture addresses, highlighting, quotations, then
 * edit marks. Highlighting has to come before the last two, because it steps over the quotation
 * and edit markers, which afterwards would have become ordinary visible text and markup.
 * PostToPlainText goes the other way, removing blocks and tags before it decodes entities.
 * Highlighting and decoding share ReadEntity, so both agree on what counts as an entity.
 */
#include "uForumPost.h"

#include "kxForumStructure.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace korv {

namespace {

// One named entity: the name without its "&" and ";", and the one or two code points it stands
// for. `second` is 0 when there is just one.
struct THtmlEntity {
    const char *name;
    char32_t first;
    char32_t second;
};

#include "uHtmlEntities.inc"

// The searches for these four markers are case sensitive, so "[quote=" stays ordinary text.
const QString QuoteOpen = QStringLiteral("[QUOTE=");
const QString QuoteClose = QStringLiteral("[/QUOTE]");
const QString EditedOpen = QStringLiteral("<edited>");
const QString EditedClose = QStringLiteral("</edited>");

// Removes every block from `open` through the first `close` after it; a
// block without its closing tag ends the removal.
QString RemoveBlocks(QString text, const QString &open, const QString &close)
{
    for (qsizetype from = 0;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0)
            break;
        text.remove(start, end + close.size() - start);
        // The search goes on at the cut, where the text behind the block now begins. For
        // "a<edited>x</edited>b" the start is 1, 18 characters go, and "ab" is searched on from 1.
        from = start;
    }
    return text;
}

// A code above FFFF becomes a surrogate pair, so the result can be two QChars long.
QString FromCodePoint(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

// Zero, the surrogates D800 to DFFF and values above 10FFFF are refused; ReadEntity then reports
// no entity and the reference stays in the text as written.
bool IsCharacter(uint code)
{
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The text an entity at `at` ("&...;") stands for and its length; length 0
// when there is none there.
qsizetype ReadEntity(const QString &text, qsizetype at, QString *decoded)
{
    const qsizetype semicolon = text.indexOf(u';', at + 1);
    // The longest name is 32 characters; anything longer is no entity.
    if (semicolon < 0 || semicolon - at > 34 || semicolon == at + 1)
        return 0;
    const QStringView name = QStringView(text).mid(at + 1, semicolon - at - 1);
    if (name.startsWith(u'#')) {
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const QStringView digits = name.mid(hex ? 2 : 1);
        if (digits.isEmpty())
            return 0;
        // The digits are checked one by one because toUInt would also accept surrounding blanks or
        // a plus sign. A number too large for it is caught by `ok` below.
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            const bool digit = (u >= '0' && u <= '9') ||
                               (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
            if (!digit)
                return 0;
        }
        bool ok = false;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok || !IsCharacter(code))
            return 0;
        *decoded = FromCodePoint(code);
        return semicolon - at + 1;
    }
    const QByteArray key = name.toLatin1();
    const auto *end = std::end(HtmlEntities);
    // The binary search needs HtmlEntities sorted in strcmp order, which puts capitals before
    // small letters; an entry out of place may not be found. It yields the first name not less
    // than the key, so equality still has to be tested.
    const auto *found = std::lower_bound(std::begin(HtmlEntities), end, key,
                                         [](const THtmlEntity &e, const QByteArray &k) {
                                             return std::strcmp(e.name, k.constData()) < 0;
                                         });
    if (found == end || key != found->name)
        return 0;
    *decoded = FromCodePoint(found->first);
    if (found->second)
        *decoded += FromCodePoint(found->second);
    // The length counts both the "&" and the ";": for "&lt;" at 5 the semicolon is at 8, which
    // gives 4.
    return semicolon - at + 1;
}

// Upper case of ASCII letters only, so positions stay those of the text.
QString AsciiUpper(const QString &text)
{
    // QString::toUpper could lengthen the text, as "ß" becomes "SS", and shift the positions
    // behind it.
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return upper;
}

// Inserts `insert` after the first `offset` characters of every match of
// `pattern` (upper case) in the text, matched in any case.
QString InsertAfterPattern(QString text, const QString &pattern, qsizetype offset, const QString &insert)
{
    // The search runs on an upper case copy while the text keeps its own case. Each insertion goes
    // into both, so that a position found in the copy is also right in the text.
    QString upper = AsciiUpper(text);
    for (qsizetype at = upper.indexOf(pattern); at >= 0; at = upper.indexOf(pattern, at + insert.size())) {
        text.insert(at + offset, insert);
        upper.insert(at + offset, insert);
    }
    return text;
}

// ExpandQuotations puts the author between this and QuoteMiddle, and the quoted text between
// QuoteMiddle and QuoteTail. Tags opened in one piece are closed in a later one, so the three must
// be changed together.
const QString QuoteHead = QStringLiteral(
    "<P><table width=\"95%\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>"
    "<font size=\"1\" face=\"verdana\"><b>");
const QString QuoteMiddle = QStringLiteral(
    " wrote:</b>"
    "   <table width=\"100%\" border=\"0\" cellpadding=\"1\" cellspacing=\"0\" bgcolor=\"#999999\">"
    "    <tr>"
    "    <td><table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\" bgcolor=\"#FFFFFF\">"
    "      <tr>"
    "       <td><font size=\"1\" face=\"verdana\">");
const QString QuoteTail = QStringLiteral(
    "</font></td>"
    "      </tr>"
    "     </table></font></td> "
    "   </tr>"
    "  </table></td>"
    "</tr>"
    "</table> </P>");

} // namespace

// One pass over the input, so the "&" of an inserted "&lt;" is not encoded again.
QString ForumHtmlEncode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// A body that already holds the block anywhere comes back unchanged, so a second call adds
// nothing.
QString AddSignature(const QString &body)
{
    const QString signature = QString::fromUtf16(ForumSignatureBlock);
    return body.contains(signature) ? body : body + signature;
}

QString BodyToHtml(const QString &text)
{
    // The signature is added after encoding so that its own markup is not escaped, but before the
    // line breaks are replaced, so any break in it is converted too.
    QString body = AddSignature(ForumHtmlEncode(text));
    const QString br = QStringLiteral("<br>");
    // The two-character breaks go first; otherwise "a\r\nb" would get two breaks instead of one.
    body.replace(QLatin1String("\r\n"), br);
    body.replace(QLatin1String("\n\r"), br);
    body.replace(u'\n', br);
    body.replace(u'\r', br);
    return body;
}

QString StripEditedAndSignature(const QString &body)
{
    return RemoveBlocks(RemoveBlocks(body, EditedOpen, EditedClose), QStringLiteral("<appsig>"),
                        QStringLiteral("</appsig>"));
}

QString DecodeHtmlEntities(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString decoded;
        if (text[i] == u'&') {
            if (const qsizetype length = ReadEntity(text, i, &decoded)) {
                out += decoded;
                // The loop adds the last step itself. Decoded text is not read again, so
                // "&amp;lt;" becomes "&lt;" and not "<".
                i += length - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString PostToPlainText(const QString &body)
{
    QString text = StripEditedAndSignature(body);
    // Replaced ahead of the decoding to get an ordinary blank, not the no-break space U+00A0 that
    // the name means in HTML. The numeric form "&#160;" is not caught here and does decode to
    // U+00A0.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    // Tags go before entities are decoded: a "<" the writer typed arrives as
    // "&lt;" and must stay text.
    for (const char *tag : {"<br>", "</br>", "<tr>", "</tr>"})
        text.replace(QLatin1String(tag), QLatin1String("\r\n"), Qt::CaseInsensitive);
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'<') {
            const qsizetype close = text.indexOf(u'>', i + 1);
            // A "<" with no ">" after it is not taken for a tag: the rest of the text is kept.
            if (close < 0) {
                plain += QStringView(text).mid(i);
                break;
            }
            i = close;
            continue;
        }
        plain += text[i];
    }
    return DecodeHtmlEntities(plain);
}

// Answers an invalid QDateTime for a serial out of range, which callers have to check. An invalid
// zone selects the system's.
QDateTime ServerTimeToLocal(TDateTime serverTime, const QTimeZone &zone)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Years 1 to 9999; NaN fails too. Beyond them the milliseconds overflow.
    if (!(serverTime >= -693593.0 && serverTime < 2958466.0))
        return {};
    const qint64 msecs = qRound64(serverTime * 86400000.0);
    // The serial counts days from 30 December 1899 on a clock fixed eight hours behind UTC, with
    // no daylight saving. So 2.5 is 1 January 1900 12:00 there and 20:00 UTC.
    const QDateTime utc = epoch.addMSecs(msecs).addSecs(8 * 3600);
    return utc.toTimeZone(zone.isValid() ? zone : QTimeZone::systemTimeZone());
}

// The C locale keeps the month in English whatever the user's settings, as in "Jan/14/2004".
QString FormatEditDate(const QDateTime &time)
{
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3")
        .arg(QLocale::c().monthName(date.month(), QLocale::ShortFormat))
        .arg(date.day())
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString FormatEditTime(const QDateTime &time)
{
    const QTime t = time.time();
    // Hours 0 and 12 both show as 12: 0:05 gives "12:05am", 12:05 gives "12:05pm" and 13:07 gives
    // "1:07pm".
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2%3")
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QLatin1String("am") : QLatin1String("pm"));
}

QString RewriteSitePictures(const QString &body, const QString &siteAddress)
{
    // The offset 10 is the length of the pattern up to and including the opening quote, so the
    // address lands at the start of the picture's path. Smiley paths are relative and need a slash
    // added; those of the second pass bring their own.
    QString text = InsertAfterPattern(body, QStringLiteral("<IMG SRC=\"SMILEYS/"), 10, siteAddress + u'/');
    return InsertAfterPattern(text, QStringLiteral("<IMG SRC=\"/"), 10, siteAddress);
}

// Matches are sought in the decoded visible text and marked in the original body. Tags and
// quotation markers end a run, so a match never reaches across one.
QString HighlightText(const QString &body, const QString &highlight)
{
    if (highlight.isEmpty())
        return body;
    static const QString open = QStringLiteral("<b><font color=\"#0000FF\">");
    static const QString close = QStringLiteral("</font></b>");

    // The visible characters of one run of text, each with the span of the
    // body it stands for (an entity is one character of several).
    struct TVisible {
        QString text;
        QList<qsizetype> start, end;
    };
    QString out;
    // `out` is complete for the body up to this position. What lies between matches, tags
    // included, is copied unchanged at the next match or at the end.
    qsizetype copied = 0;
    auto flushRun = [&](TVisible &run) {
        if (run.text.isEmpty())
            return;
        for (qsizetype from = 0;;) {
            const qsizetype at = run.text.indexOf(highlight, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            // For the body "a&lt;b" the visible text is "a<b", with starts 0, 1, 5 and ends 1, 5,
            // 6. Searching "<b" matches at 1 with `last` 2, so body positions 1 up to 6 are
            // wrapped and the entity stays whole.
            const qsizetype last = at + highlight.size() - 1;
            out += QStringView(body).mid(copied, run.start[at] - copied);
            out += open;
            out += QStringView(body).mid(run.start[at], run.end[last] - run.start[at]);
            out += close;
            copied = run.end[last];
            from = last + 1;
        }
        run = TVisible();
    };

    TVisible run;
    for (qsizetype i = 0; i < body.size();) {
        qsizetype skipTo = -1;
        if (body[i] == u'<') {
            // An edit block is skipped with its contents, since markup put inside its date would
            // keep ConvertEditMarks from reading the number. Without a closing tag the rest of the
            // body goes unhighlighted.
            if (QStringView(body).mid(i).startsWith(EditedOpen)) {
                const qsizetype end = body.indexOf(EditedClose, i);
                skipTo = end < 0 ? body.size() : end + EditedClose.size();
            } else {
                const qsizetype end = body.indexOf(u'>', i);
                skipTo = end < 0 ? body.size() : end + 1;
            }
        } else if (QStringView(body).mid(i).startsWith(QuoteOpen)) {
            // Skipping through the "]" leaves the author's name unmarked. If there is none, just
            // the marker itself is skipped and the text behind it can still match.
            const qsizetype end = body.indexOf(u']', i);
            skipTo = end < 0 ? i + QuoteOpen.size() : end + 1;
        } else if (QStringView(body).mid(i).startsWith(QuoteClose)) {
            skipTo = i + QuoteClose.size();
        }
        if (skipTo >= 0) {
            flushRun(run);
            i = skipTo;
            continue;
        }
        QString decoded;
        qsizetype length = body[i] == u'&' ? ReadEntity(body, i, &decoded) : 0;
        if (length == 0) {
            decoded = body[i];
            length = 1;
        }
        // An entity can decode to two characters; each gets the span of the whole entity, so no
        // tag is inserted within it.
        for (QChar c : decoded) {
            run.text += c;
            run.start.append(i);
            run.end.append(i + length);
        }
        i += length;
    }
    flushRun(run);
    out += QStringView(body).mid(copied);
    return out;
}

QString ExpandQuotations(const QString &body)
{
    QString text = body;
    for (qsizetype from = 0;;) {
        const qsizetype open = text.indexOf(QuoteOpen, from);
        if (open < 0)
            break;
        // The first closing marker is taken, even for an outer quotation. In
        // "[QUOTE=A]x[QUOTE=B]y[/QUOTE]z[/QUOTE]" A pairs with the first one and B, on the next
        // round, with the last, so heads and tails still come out equal in number.
        const qsizetype close = text.indexOf(QuoteClose, open + QuoteOpen.size());
        if (close < 0)
            break;
        const qsizetype bracket = text.indexOf(u']', open + QuoteOpen.size());
        // A bracket found past `close` belongs to the closing marker or to later text, not to this
        // opening one.
        if (bracket < 0 || bracket >= close) {
            // No author: this marker stays as text.
            from = open + 1;
            continue;
        }
        const QString author = text.mid(open + QuoteOpen.size(), bracket - open - QuoteOpen.size());
        const QString quoted = text.mid(bracket + 1, close - bracket - 1);
        text.replace(open, close + QuoteClose.size() - open, QuoteHead + author + QuoteMiddle + quoted + QuoteTail);
        // The inner opening marker of a nested quotation is now in the
        // quoted text and pairs with the outer closing one next.
        from = open;
    }
    return text;
}

QString ConvertEditMarks(const QString &body, const QTimeZone &zone)
{
    static const QString idOpen = QStringLiteral("<editID>"), idClose = QStringLiteral("</editID>");
    static const QString dateOpen = QStringLiteral("<editDate>"), dateClose = QStringLiteral("</editDate>");
    QString text = body;
    for (;;) {
        const qsizetype start = text.indexOf(EditedOpen);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(EditedClose, start);
        if (end < 0)
            break;
        const QString block = text.mid(start, end - start);
        QString name;
        if (const qsizetype id = block.indexOf(idOpen); id >= 0) {
            const qsizetype idEnd = block.indexOf(idClose, id);
            // An id without its closing tag runs to the end of the block, since a length of -1
            // takes the rest.
            name = block.mid(id + idOpen.size(), idEnd < 0 ? -1 : idEnd - id - idOpen.size());
        }
        const qsizetype date = block.indexOf(dateOpen);
        const qsizetype dateEnd = date < 0 ? -1 : block.indexOf(dateClose, date);
        bool ok = false;
        // The service writes the serial with "." whatever the locale.
        const double serial =
            dateEnd < 0 ? 0 : block.mid(date + dateOpen.size(), dateEnd - date - dateOpen.size()).trimmed().toDouble(&ok);
        const QDateTime local = ok ? ServerTimeToLocal(serial, zone) : QDateTime();
        // A missing or unreadable date has to end the loop: each round searches from the start of
        // the text and would find the same block again. This block and those after it stay as they
        // are.
        if (!local.isValid())
            break;
        // With the serial 38000.5 and the zone UTC this is "Jan/14/2004 at 8:00pm".
        const QString when = FormatEditDate(local) + QLatin1String(" at ") + FormatEditTime(local);
        const QString note = name.isEmpty() ? QLatin1String("<br><br>Edited on ") + when
                                            : QLatin1String("<br><br>Edited by ") + name + QLatin1String(" on ") + when;
        text.replace(start, end + EditedClose.size() - start, note);
    }
    return text;
}

QString RenderPost(const TkxThread &post, const QString &highlight, const QString &siteAddress, const QTimeZone &zone)
{
    QString body = RewriteSitePictures(post.Body, siteAddress);
    body = HighlightText(body, highlight);
    body = ExpandQuotations(body);
    body = ConvertEditMarks(body, zone);
    // Appended after the conversions, so the signature is neither highlighted nor searched for
    // markers or picture paths.
    if (post.ShowSignature && !post.Signature.isEmpty())
        body += QLatin1String("<br>________________<br>") + post.Signature;
    // The arguments are filled in before the body is joined on, so a "%1" written in a post is not
    // taken for a placeholder.
    return QStringLiteral("<html><body bottomMargin=\"0\" leftMargin=\"8\" topMargin=\"8\" rightMargin=\"8\">"
                          "<FONT face=\"%1, verdana, arial, helvetica\" size=\"%2\">")
               .arg(QStringLiteral("Calibri"))
               .arg(2) +
           body + QLatin1String("</font></p></body></html>");
}

} // namespace korv
