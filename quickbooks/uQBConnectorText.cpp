/*
 * Writes and checks the parts of a remote connector text; the quoting here must match what
 * TibqConnectionString reads.
 */
#include "uQBConnectorText.h"

#include "Exception.h"
#include "ibqTransport.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace korv {

QString QBQuoteConnectorValue(const QString &value)
{
    QString doubled = value;
    // O'Hara becomes 'O''Hara', and an empty value becomes ''.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString QBConnectorText(const QString &host, int port, const QString &user, const QString &certificate)
{
    QString text = QStringLiteral("URL=") + QBQuoteConnectorValue(QStringLiteral("%1:%2").arg(host).arg(port)) +
                   QStringLiteral(" User=") + QBQuoteConnectorValue(user);
    if (!certificate.isEmpty())
        text += QStringLiteral(" SSLServerCert=") + QBQuoteConnectorValue(certificate);
    return text;
}

QString QBConnectorPasswordPart(const QString &password)
{
    return QStringLiteral("Password=") + QBQuoteConnectorValue(password);
}

bool QBConnectorHasPassword(const QString &text)
{
    try {
        return TibqConnectionString(text).Has(QStringLiteral("Password"));
    } catch (const Exception &) {
        // Not readable as pairs: an earlier text with a raw password part still names one.
        return text.contains(QStringLiteral("Password="), Qt::CaseInsensitive);
    }
}

bool IsValidRemoteHost(const QString &host)
{
    if (host.startsWith(u'[') && host.endsWith(u']'))
        return QHostAddress(host.mid(1, host.size() - 2)).protocol() == QAbstractSocket::IPv6Protocol;
    QHostAddress address;
    // Three dots are asked for because QHostAddress also reads shortened forms such as 10.1. A
    // bare IPv6 address is refused, as its colons would run into the port.
    if (address.setAddress(host))
        return address.protocol() == QAbstractSocket::IPv4Protocol && host.count(u'.') == 3;
    // Each label has 1 to 63 letters, digits or hyphens with no hyphen at either end, and the
    // whole name at most 253 characters.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(host).hasMatch();
}

} // namespace korv
