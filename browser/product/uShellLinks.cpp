#include "uShellLinks.h"

#include <QRegularExpression>

namespace korv {

namespace {

bool IsAllowedScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == u"http" || lower == u"https" || lower == u"mailto";
}

} // namespace

QUrl WebLinkFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    // A host name, with a port and a path perhaps: letters, digits, dots and
    // dashes, beginning with a letter or digit and holding a dot or naming
    // a port.
    static const QRegularExpression host(
        QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9.-]*(\.[A-Za-z0-9-]+|:[0-9]+)(:[0-9]+)?([/?#]\S*)?$)"));
    static const QRegularExpression scheme(QStringLiteral(R"(^([A-Za-z][A-Za-z0-9+.-]*):)"));
    // "www." names a web host whatever follows it.
    if (trimmed.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        const QUrl url(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
        return url.isValid() && !url.host().isEmpty() ? url : QUrl();
    }
    const QRegularExpressionMatch schemeMatch = scheme.match(trimmed);
    const bool looksLikeHost = host.match(trimmed).hasMatch();
    if (schemeMatch.hasMatch() && !looksLikeHost) {
        if (!IsAllowedScheme(schemeMatch.captured(1)))
            return QUrl();
        QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme().toLower() != u"mailto" && url.host().isEmpty()))
            return QUrl();
        return url;
    }
    if (!looksLikeHost)
        return QUrl();
    QUrl url(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QUrl MailLinkFor(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    for (const QChar c : trimmed) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QUrl();
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode: "?", "&" and "%" of the text are encoded, never read as
    // the start of headers.
    url.setPath(trimmed, QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

QString RefusedLinkMessage(const QString &text)
{
    return QStringLiteral("The link \"%1\" was not opened: only web (http, https) and e-mail links are.")
        .arg(text.trimmed());
}

} // namespace korv
