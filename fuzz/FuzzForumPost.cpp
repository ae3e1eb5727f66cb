// Feeds arbitrary text to the forum post rendering: the first line is the
// text to highlight, the rest the post's body. A crash, a sanitizer report,
// a leak or a slow unit is a finding, and so is text that does not come
// back whole from encoding and decoding its entities.

#include "kxForumStructure.h"
#include "uForumPost.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = text.indexOf(u'\n');
    TkxThread post;
    const QString highlight = newline < 0 ? QString() : text.left(newline);
    post.Body = newline < 0 ? text : text.mid(newline + 1);
    post.ShowSignature = size % 2 == 1;
    post.Signature = highlight;
    const QTimeZone zone = size % 3 == 0 ? QTimeZone::utc() : QTimeZone("America/New_York");
    (void)RenderPost(post, highlight, QStringLiteral("http://forums.example.com/"), zone);
    (void)PostToPlainText(post.Body);
    (void)StripEditedAndSignature(post.Body);
    if (DecodeHtmlEntities(ForumHtmlEncode(post.Body)) != post.Body)
        std::abort();
    return 0;
}
