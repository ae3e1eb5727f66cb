/*
 * Turns names that come from outside into pieces that stay a single path component. SafeFolderName
 * repairs a title and JoinSafePath takes a name as it is, but both leave the verdict to
 * IsSafePathComponent: the first gives an empty string on refusal, the second throws.
 * SafeExtension applies its own, stricter rule.
 */
#include "SafePath.h"

#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace korv {

bool IsSafePathComponent(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString SafeFolderName(const QString &title)
{
    QString result;
    result.reserve(title.size());
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\' || c == u':')
            result += u'-';
        else if (c.category() != QChar::Other_Control)
            result += c;
    }
    // Trimming comes after the replacement, so "../x" is "..-x" by now and ends as "-x".
    qsizetype start = 0;
    while (start < result.size() && (result.at(start) == u' ' || result.at(start) == u'.'))
        ++start;
    result = result.mid(start);
    return IsSafePathComponent(result) ? result : QString();
}

QString JoinSafePath(const QString &folder, const QString &name)
{
    if (!IsSafePathComponent(name))
        throw std::invalid_argument("Refused file name \"" + name.toStdString() + "\"");
    QString result = folder;
    if (!result.isEmpty() && !result.endsWith(u'/'))
        result += u'/';
    return result + name;
}

QString SafeExtension(const QString &name)
{
    // The last dot, backslash or colon decides: "a.b:c" has no extension. A slash after the dot is
    // caught by the character loop below.
    const qsizetype end = name.lastIndexOf(QRegularExpression(QStringLiteral("[.\\\\:]")));
    if (end < 0 || name.at(end) != u'.')
        return {};
    const QString extension = name.mid(end);
    // The size includes the dot.
    if (extension.size() < 2 || extension.size() > 11)
        return {};
    for (qsizetype i = 1; i < extension.size(); ++i) {
        const char16_t c = extension.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return {};
    }
    return extension;
}

} // namespace korv
