/*
 * Builds the home page's address, sorts the links clicked in it into commands and ordinary
 * addresses, and writes the style sheet that hides some of them. ClassifyInternalLink first looks
 * at the extension, then at the file name, and for an execute link searches ExecuteAllowList.
 */
#include "uHomePage.h"

namespace korv {

QString HomePageAddress(bool localHomepage, const QString &appDir, const QString &homepagePath,
                        const QString &contentHost)
{
    if (localHomepage) {
        // The slash is added only when missing, so "/opt/app" and "/opt/app/" give the same
        // address. An empty folder stays empty and gives a relative path, not one at the root.
        QString folder = appDir;
        if (!folder.isEmpty() && !folder.endsWith(u'/'))
            folder += u'/';
        return folder + QStringLiteral("Homepage/Home") + QStringLiteral(".htm");
    }
    // The page name is appended directly, so a homepagePath has to bring its own trailing slash,
    // as "korv/" does.
    const QString folder = homepagePath.isEmpty() ? QStringLiteral("korv/") : homepagePath;
    return QStringLiteral("http://%1/client_homes/2/%2index.asp").arg(contentHost, folder);
}

QString AddressExtension(const QString &address)
{
    const qsizetype dot = address.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    const QStringView rest = QStringView(address).mid(dot);
    if (rest.contains(u'\\') || rest.contains(u':'))
        return QString();
    return rest.toString();
}

const QStringList &ExecuteAllowList()
{
    static const QStringList actions = {
        QStringLiteral("SelectVehicleAction"),   QStringLiteral("BrowseVehiclesAction"),
        QStringLiteral("HomePageAction"),        QStringLiteral("ViewDocumentsAction"),
        QStringLiteral("ViewProductsAction"),    QStringLiteral("ViewManufacturersAction"),
        QStringLiteral("CommunityAction"),       QStringLiteral("InstallsAction"),
        QStringLiteral("SolversAction"),         QStringLiteral("UpdatesAction"),
        QStringLiteral("HelpAction"),            QStringLiteral("AboutAction"),
        QStringLiteral("ParloAction"),
    };
    return actions;
}

TInternalLink ClassifyInternalLink(const QString &address)
{
    const QString extension = AddressExtension(address);
    const bool internal = extension.compare(QLatin1String(".Internal"), Qt::CaseInsensitive) == 0;
    const bool execute = extension.compare(QLatin1String(".Execute"), Qt::CaseInsensitive) == 0;
    if (!internal && !execute)
        return {};
    QString path = address;
    path.replace(u'/', u'\\');
    // With neither character present both searches give -1, and the file name is the whole
    // address.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
    const QString fileName = path.mid(cut + 1);
    if (fileName.compare(QLatin1String("VEHICLE_SELECTION.INTERNAL"), Qt::CaseInsensitive) == 0)
        return {TInternalLinkKind::VehicleSelection, QString()};
    if (fileName.compare(QLatin1String("AUTO_UPDATE.INTERNAL"), Qt::CaseInsensitive) == 0)
        return {TInternalLinkKind::AutoUpdate, QString()};
    if (execute) {
        const QString name = fileName.left(fileName.size() - extension.size());
        for (const QString &action : ExecuteAllowList()) {
            if (action.compare(name, Qt::CaseInsensitive) == 0)
                return {TInternalLinkKind::Execute, action};
        }
    }
    return {TInternalLinkKind::NotImplemented, QString()};
}

QString HiddenCommandLinksCss(const QStringList &actions)
{
    QStringList selectors;
    for (const QString &action : actions)
        selectors << QStringLiteral("a[href$=\"%1.Execute\" i]").arg(action);
    if (selectors.isEmpty())
        return QString();
    return selectors.join(QStringLiteral(", ")) + QStringLiteral(" { display: none !important; }");
}

} // namespace korv
