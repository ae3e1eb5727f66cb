#pragma once

#include <QString>

namespace korv {

// The parts of a remote connector text (URL='host:port' User='...'
// [SSLServerCert='...'] Password='...'), written the one way that the
// options and the connection-string builder share. A "'" inside a value is
// doubled, which the transport reads back as one, so no value can end its
// quotes early and add parameters.
QString QBQuoteConnectorValue(const QString &value);
// "URL='host:port' User='user'", then " SSLServerCert='file'" when a
// certificate is given: the text "QBFileName" holds.
QString QBConnectorText(const QString &host, int port, const QString &user, const QString &certificate);
// "Password='password'".
QString QBConnectorPasswordPart(const QString &password);
// The text already names a password (texts stored by earlier versions).
bool QBConnectorHasPassword(const QString &text);
// A host name or an IP address (IPv6 in brackets), as the remote computer
// must be.
bool IsValidRemoteHost(const QString &host);

} // namespace korv
