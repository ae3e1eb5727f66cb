#pragma once

// Forum post bodies as korv writes and reads them, and their rendering into
// the HTML page of the post viewer. A body is HTML: text with "&amp;",
// "&lt;", "&gt;" and "&quot;", "<br>" line breaks, "[QUOTE=author]...
// [/QUOTE]" quotations, the korv signature block and, from the service,
// "<edited>" marks. None of this keeps state.

#include "DateTime.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace korv {

class TkxThread;
class TkxTopic;

// What the post editor announces through the message dispatcher, with no
// sender: an edited post (a TkxThread *), a reply or quotation (the new
// TkxThread *), a new topic (a TForumTopicChange *).
inline constexpr int ForumPostEditedCode = 12;
inline constexpr int ForumPostAddedCode = 13;
inline constexpr int ForumTopicAddedCode = 14;

// The object of code 14: the new topic and its first post. It owns
// neither and lives only for the dispatch; receivers copy what they keep.
struct TForumTopicChange {
    TkxTopic *Topic = nullptr;
    TkxThread *Thread = nullptr;
};

// Appended to every body korv sends.
inline constexpr char16_t ForumSignatureBlock[] =
    u"<appsig><br><br><i>Posted from Quellton, Inc. KORV</i></appsig>";

// The four entities korv writes: & < > and the double quote.
QString ForumHtmlEncode(const QString &text);
// The body with the signature block appended unless it already holds it.
QString AddSignature(const QString &body);
// Editor text to the body to send: encoded, signed, line breaks as "<br>".
QString BodyToHtml(const QString &text);
// Without edit marks and signature blocks; a block without its closing
// tag stays, with everything after it.
QString StripEditedAndSignature(const QString &body);
// Decodes every named HTML entity and decimal and hexadecimal ones; one
// that is unknown or names no character stays as written.
QString DecodeHtmlEntities(const QString &text);
// A body back to editor text: without marks and signature, line breaks and
// table rows as CR LF, tags removed, entities decoded. Never fails, so any
// post can be edited or quoted.
QString PostToPlainText(const QString &body);

// The service's clock runs 8 hours behind UTC; the result is that moment
// in the zone, daylight saving included; invalid for a moment outside the
// years 1 to 9999.
QDateTime ServerTimeToLocal(TDateTime serverTime, const QTimeZone &zone = QTimeZone::systemTimeZone());
// "mmm/d/yyyy" and "h:nnam/pm", e.g. "Dec/30/1899" and "3:00pm".
QString FormatEditDate(const QDateTime &time);
QString FormatEditTime(const QDateTime &time);

// The steps of RenderPost, each over a body.
// Smileys ("<img src="smileys/...") and root-relative pictures
// ("<img src="/...") get the forum site's address; tag and attribute in
// any case.
QString RewriteSitePictures(const QString &body, const QString &siteAddress);
// Marks every match of the text (case ignored) in blue bold, in text only:
// never inside a tag, an entity, a quotation marker or an edit mark.
QString HighlightText(const QString &body, const QString &highlight);
// "[QUOTE=author]text[/QUOTE]" to the quotation table; nested ones too.
QString ExpandQuotations(const QString &body);
// "<edited>" marks to "Edited by <name> on <date> at <time>".
QString ConvertEditMarks(const QString &body, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The complete HTML page of one post for the viewer.
QString RenderPost(const TkxThread &post, const QString &highlight, const QString &siteAddress,
                   const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace korv
