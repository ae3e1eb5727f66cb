#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace korv {

// A sound link that no program could be started for: the address to copy
// ("No web browser could be started. Copy this address into one: <address>";
// for a mail link "No e-mail program …", with its subject on a line of its
// own; for a file "No program …" and its path). Web pages, links, mail and
// files all say it so.
QString UnopenedLinkMessage(const QUrl &url);

// OpenLink (fMain.h); a link no program took is shown with UnopenedLinkMessage.
bool OpenLinkOrShowAddress(const QUrl &url, QWidget *parent);

// Makes the lower layers' desktop hand-overs (OpenWithDesktopOrNotify) show
// UnopenedLinkMessage when no program takes an address.
void InstallUnopenedLinkNotice();

} // namespace korv
