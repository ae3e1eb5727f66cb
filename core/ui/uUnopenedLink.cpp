/*
 * Words the notice for an address that no program would take, and shows it either after a failed
 * direct open or through the handler registered for the lower layers. Both ways build their text
 * with the same message function.
 */
#include "uUnopenedLink.h"

#include "fMain.h"
#include "widgets/DesktopOpen.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QUrlQuery>

namespace korv {

QString UnopenedLinkMessage(const QUrl &url)
{
    // Both places are filled by a single two-argument arg call, so a %1 or %20 inside the address
    // is left as it stands.
    const QString text = QStringLiteral("No %1 could be started. Copy this address into one: %2");
    if (url.isLocalFile())
        return text.arg(QStringLiteral("program"), QDir::toNativeSeparators(url.toLocalFile()));
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return text.arg(QStringLiteral("web browser"), url.toDisplayString());
    const QString subject = QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    return text.arg(QStringLiteral("e-mail program"), url.path())
        + (subject.isEmpty() ? QString() : QStringLiteral("\nSubject: ") + subject);
}

bool OpenLinkOrShowAddress(const QUrl &url, QWidget *parent)
{
    if (OpenLink(url))
        return true;
    ShowMessageBox(MessageKind::Information, UnopenedLinkMessage(url), parent);
    return false;
}

void InstallUnopenedLinkNotice()
{
    SetUnopenedAddressNotice([](const QUrl &url, QWidget *parent) {
        ShowMessageBox(MessageKind::Information, UnopenedLinkMessage(url), parent);
    });
}

} // namespace korv
