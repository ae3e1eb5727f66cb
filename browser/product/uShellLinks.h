#pragma once

// Server texts that the product and manufacturer views hand to the desktop
// (a product's link, a maker's website and e-mail): only web and mail links
// leave the program, and an e-mail text can only ever be an address.

#include <QString>
#include <QUrl>

namespace korv {

// The web link a text names: an http or https address as it stands, a
// mailto link as it stands, a bare host name ("www.example.com/x") with
// "http://" before it; a text that starts with "www." is always a web
// link. Any other scheme, a path or a blank text gives an
// invalid QUrl.
QUrl WebLinkFor(const QString &text);

// "mailto:" with the trimmed text as the encoded address, so that the text
// cannot add a subject, headers or attachments; invalid for a blank text or
// one that holds a blank or a control character.
QUrl MailLinkFor(const QString &address);

// "The link "<text>" was not opened: only web (http, https) and e-mail
// links are."
QString RefusedLinkMessage(const QString &text);

} // namespace korv
