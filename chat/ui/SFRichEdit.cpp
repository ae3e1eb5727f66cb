/*
 * Finds web links with one pattern, used both to paint them and to tell which one lies under the
 * mouse. A left click goes from UrlAt through DoURLClick and LinkTarget to the opener, which all
 * edits share. WithLineBreaks puts zero width spaces into long words so that they can wrap, and
 * the code that reads links or copies text takes them out again.
 */
#include "SFRichEdit.h"

#include "widgets/DesktopOpen.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QUrl>

namespace korv::chat {

namespace {

const QRegularExpression &LinkPattern()
{
    // A zero width space is not white space to \s, so a link with break opportunities in it still
    // matches as one.
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?://|www\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

class LinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat link;
        link.setFontUnderline(true);
        link.setForeground(QColor(0, 0, 238));
        for (auto it = LinkPattern().globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), link);
        }
    }
};

constexpr QChar BreakOpportunity(0x200B);  // zero width space

QString WithoutBreaks(QString text)
{
    return text.remove(BreakOpportunity);
}

TSFRichEdit::Opener &CurrentOpener()
{
    static TSFRichEdit::Opener opener = [](const QUrl &url) { OpenWithDesktop(url); };
    return opener;
}

} // namespace

TSFRichEdit::TSFRichEdit(QWidget *parent) : QTextEdit(parent)
{
    // The document is the highlighter's parent and deletes it.
    new LinkHighlighter(document());
    // Without tracking, moves arrive only while a button is held, and the pointer could not change
    // over a link.
    viewport()->setMouseTracking(true);
}

TSFRichEdit::Opener TSFRichEdit::SetOpener(Opener opener)
{
    // Returns the old opener so that a caller can put it back. An empty one turns opening off, as
    // DoURLClick tests for it.
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

QUrl TSFRichEdit::LinkTarget(const QString &url)
{
    QString text = WithoutBreaks(url);
    // A sentence's full stop or comma is no part of the link.
    while (!text.isEmpty() && QStringLiteral(".,;:!?)").contains(text.back()))
        text.chop(1);
    if (text.startsWith(u"www.", Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const QUrl target(text, QUrl::StrictMode);
    // Scheme and host are judged on the parsed address, the same object that is returned for
    // opening, and not on the text.
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != u"http" && scheme != u"https") || target.host().isEmpty())
        return {};
    return target;
}

QString TSFRichEdit::UrlAt(const QPoint &viewportPos) const
{
    const QTextCursor cursor = cursorForPosition(viewportPos);
    const QTextBlock block = cursor.block();
    const int offset = cursor.position() - block.position();
    for (auto it = LinkPattern().globalMatch(block.text()); it.hasNext();) {
        const auto match = it.next();
        // The end is exclusive: a link that starts at 5 and is 10 long is hit at offsets 5 to 14.
        if (offset >= match.capturedStart() && offset < match.capturedEnd())
            return WithoutBreaks(match.captured());
    }
    return {};
}

void TSFRichEdit::DoURLClick(const QString &url)
{
    // Sent for each address, even one that LinkTarget then refuses to open.
    emit OnURLClick(url);
    const QUrl target = LinkTarget(url);
    if (target.isValid() && CurrentOpener())
        CurrentOpener()(target);
}

void TSFRichEdit::DropOldestLines(int maxLines, int maxCharacters)
{
    QTextDocument *text = document();
    int lines = text->blockCount();
    int characters = text->characterCount();
    if (lines <= maxLines && characters <= maxCharacters)
        return;
    const QTextBlock last = text->lastBlock();
    QTextBlock keep = text->begin();
    // Goes below the limit on purpose, so that the next drop is far off: with a limit of 5000, the
    // line count 5001 falls to 3750, or lower if the characters need it.
    while (keep != last && (lines > maxLines / 4 * 3 || characters > maxCharacters / 4 * 3)) {
        characters -= keep.length();
        --lines;
        keep = keep.next();
    }
    if (keep == text->begin())
        return;
    QTextCursor cursor(text);
    // A new cursor has its anchor at the start of the document, so this selects everything before
    // the first kept line.
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString TSFRichEdit::WithLineBreaks(const QString &text, qsizetype longWord)
{
    QString broken;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // With longWord 100, a run of 250 characters gets a break after 100 and after 200.
        // `broken` stays empty until the first break, so text without long words is returned as it
        // came.
        run = c.isSpace() ? 0 : run + 1;
        // Never between the halves of a surrogate pair.
        if (run > longWord && !c.isLowSurrogate()) {
            if (broken.isEmpty())
                broken = text.left(i);
            broken += BreakOpportunity;
            run = 1;
        }
        if (!broken.isEmpty())
            broken += c;
    }
    return broken.isEmpty() ? text : broken;
}

QMimeData *TSFRichEdit::createMimeDataFromSelection() const
{
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    if (data->hasHtml())
        data->setHtml(WithoutBreaks(data->html()));
    data->setText(WithoutBreaks(data->text()));
    return data;
}

void TSFRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    // Checked after the base class has handled the release, so dragging a selection that ends on a
    // link does not open it.
    if (event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const QString url = UrlAt(event->position().toPoint());
    if (!url.isEmpty())
        DoURLClick(url);
}

void TSFRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(UrlAt(event->position().toPoint()).isEmpty()
                              ? (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor)
                              : Qt::PointingHandCursor);
}

} // namespace korv::chat
