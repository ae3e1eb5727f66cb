/*
 * Maps the kinds of shell folder to the user's and the system's XDG locations, and creates such a
 * folder on request. User folders come from QStandardPaths, shared ones from the XDG search lists
 * in the environment. A kind without a counterpart gives an empty path, which CreateShellFolder
 * turns into false.
 */
#include "ShellFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace korv {
namespace {

QString Writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// The lowest-precedence entry of a list of base folders: the system's own.
QString BaseSystemFolder(const char *variable, const QString &fallback)
{
    // These lists name the most important folder first, so the search runs from the back:
    // "/usr/local/share:/usr/share" gives "/usr/share". Relative entries are passed over, and a
    // list without an absolute one gives the fallback.
    const QStringList dirs = qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts);
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it) {
        if (it->startsWith(u'/'))
            return QDir::cleanPath(*it);
    }
    return fallback;
}

QString SystemDataFolder()
{
    return BaseSystemFolder("XDG_DATA_DIRS", QStringLiteral("/usr/share"));
}

QString SystemConfigFolder()
{
    return BaseSystemFolder("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

QString Below(const QString &folder, const QString &name)
{
    // An empty base must stay empty; adding the name would give a path in the root folder, such as
    // "/autostart".
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

} // namespace

QString ShellFolderPath(ShellFolderKind kind)
{
    using K = ShellFolderKind;
    switch (kind) {
    case K::AppData:
        return Writable(QStandardPaths::GenericConfigLocation);
    case K::Cache:
        return Writable(QStandardPaths::GenericCacheLocation);
    case K::Desktop:
        return Writable(QStandardPaths::DesktopLocation);
    case K::Fonts:
        return Writable(QStandardPaths::FontsLocation);
    case K::LocalAppData:
        return Writable(QStandardPaths::GenericDataLocation);
    case K::MyMusic:
        return Writable(QStandardPaths::MusicLocation);
    case K::MyPictures:
        return Writable(QStandardPaths::PicturesLocation);
    case K::MyVideo:
        return Writable(QStandardPaths::MoviesLocation);
    case K::Personal:
        return Writable(QStandardPaths::DocumentsLocation);
    case K::Programs:
        return Writable(QStandardPaths::ApplicationsLocation);
    case K::Startup:
        return Below(Writable(QStandardPaths::GenericConfigLocation), QStringLiteral("autostart"));
    case K::CommonAppData:
    case K::CommonDocuments:
        return SystemDataFolder();
    case K::CommonPrograms:
        return Below(SystemDataFolder(), QStringLiteral("applications"));
    case K::CommonStartup:
        return Below(SystemConfigFolder(), QStringLiteral("autostart"));
    // Kinds with no folder here. They are listed instead of caught by a default, so that a
    // compiler can warn when a new kind is not handled.
    case K::AdministrativeTools:
    case K::CDBurning:
    case K::Cookies:
    case K::Favorites:
    case K::History:
    case K::LocalSettings:
    case K::NetHood:
    case K::PrintHood:
    case K::Recent:
    case K::SendTo:
    case K::StartMenu:
    case K::Templates:
    case K::QuickLaunch:
    case K::WindowsFolder:
    case K::SystemFolder:
    case K::CommonAdministrativeTools:
    case K::CommonDesktop:
    case K::CommonFavorites:
    case K::CommonStartMenu:
    case K::CommonTemplates:
    case K::CommonMusic:
    case K::CommonPictures:
    case K::CommonVideo:
        break;
    }
    return {};
}

bool CreateShellFolder(ShellFolderKind kind)
{
    const QString path = ShellFolderPath(kind);
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(target).isDir())
        return true;
    // The missing components, outermost first.
    QStringList missing;
    // Walks up until something exists: for /a/b/c with only /a present, the list becomes /a/b,
    // /a/b/c.
    for (QString folder = target; !folder.isEmpty() && !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        // The root is its own parent, so the walk has to stop there.
        if (QFileInfo(folder).path() == folder)
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        // Folders are made one by one so that each new level, not just the last, is open to its
        // owner only. The second test accepts a folder that another program created in the
        // meantime.
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(target).isDir();
}

} // namespace korv
