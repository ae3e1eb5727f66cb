#include "IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QStandardPaths>

namespace korv {

void SetUpIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : dataFolders) {
        const QString icons = QDir(folder).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

void FollowPaletteWithIconTheme(const QPalette &palette)
{
    // Most icons sit on the lists, panels and ribbon, which take the base
    // colour; a look may frame them in a dark window colour all the same.
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    const QString theme = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    if (QIcon::themeName() != theme)
        QIcon::setThemeName(theme);
}

} // namespace korv
