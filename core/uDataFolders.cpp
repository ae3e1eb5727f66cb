/*
 * Builds the paths of the program's folders from the Windows shell folders, the program title and
 * two settings. DataFolder is the root under which the cache, printing, grid layout and structure
 * folders hang, and it is also the default of CommonFolder. Paths that pass through ForcedFolder
 * are created on the way out, so asking for one touches the disk at each call.
 */
#include "uDataFolders.h"

#include "ShellFolders.h"
#include "WindowsFacts.h"
#include "qelMiscFuncs.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"

#include <QDir>

namespace korv {

namespace {

const QString CompanyFolder = QStringLiteral("Quellton, Inc.");

QString ForcedFolder(const QString &folder)
{
    // The result of mkpath is dropped: the path comes back even when the folder could not be made.
    QDir().mkpath(folder);
    return folder;
}

// Vista and later keep the program files folders read-only.
bool ProgramFolderIsReadOnly()
{
    // Windows Vista reports major version 6, Windows XP 5.
    return WindowsFacts().MajorVersion() > 5;
}

} // namespace

QString DataFolder()
{
    QString base;
    if (ShellFolderExists(ShellFolderKind::LocalAppData))
        base = GetShellFolder(ShellFolderKind::LocalAppData);
    else if (ShellFolderExists(ShellFolderKind::AppData))
        base = GetShellFolder(ShellFolderKind::AppData);
    // Empty when neither folder exists or the chosen one gives no path; the roaming folder is not
    // tried once the local one exists.
    if (base.isEmpty())
        return GetAppDir();
    return ForcedFolder(base + CompanyFolder + u'/' + ProgramTitle() + u'/');
}

QString CacheFolder()
{
    return ForcedFolder(DataFolder() + QStringLiteral("Cache/"));
}

QString PrintingFolder()
{
    return ForcedFolder(DataFolder() + QStringLiteral("Printing/"));
}

QString GridLayoutFolder()
{
    return ForcedFolder(DataFolder() + QStringLiteral("GridViews/"));
}

QString StructureFolder()
{
    return ForcedFolder(DataFolder() + QStringLiteral("Structure/"));
}

QString InstallsFolder(TqelSettings &settings)
{
    // A fresh account may lack its documents folder: it is created as the
    // user folders' rules ask before the program folder stands in.
    const QString base = CreateShellFolder(ShellFolderKind::Personal) ? GetShellFolder(ShellFolderKind::Personal)
                                                                       : GetAppDir();
    // The default is worked out, and the documents folder created if need be, even when the
    // setting holds a path of its own.
    const QString fallback = IncludeTrailingPathDelimiter(base) + QStringLiteral("Custom Installs/");
    return ForcedFolder(IncludeTrailingPathDelimiter(InstallsPathSetting.Get(settings, fallback)));
}

QString CommonFolder(TqelSettings &settings)
{
    const QString folder = CommonFolderSetting.Get(settings, DataFolder());
    // The text may stand anywhere in the path and in any case, so "C:/Program Files (x86)/Shared"
    // counts too.
    if (folder.contains(QLatin1String("PROGRAM FILES"), Qt::CaseInsensitive) && ProgramFolderIsReadOnly())
        return DataFolder();
    return IncludeTrailingPathDelimiter(folder);
}

QString CommonFilesFolder()
{
    return IncludeTrailingPathDelimiter(GetProgramFilesDir()) + QStringLiteral("Common Files/Solvane Technologies, Inc./");
}

QString ReportExplorerRoot()
{
    return IncludeTrailingPathDelimiter(GetShellFolder(ShellFolderKind::Personal)) + CompanyFolder + u'/'
           + ProgramTitle() + u'/';
}

} // namespace korv
