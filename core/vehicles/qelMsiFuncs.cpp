/*
 * Answers Windows Installer queries through replaceable functions in one shared object, falling
 * back to "unknown" or an empty folder when none is set.
 */
#include "qelMsiFuncs.h"

#include "WindowsFacts.h"

#include <QFileInfo>

namespace korv {

TMsiSeam &MsiSeam()
{
    static TMsiSeam seam;
    return seam;
}

int MsiQueryProductState(const QString &productCode)
{
    const auto &query = MsiSeam().QueryProductState;
    return query ? query(productCode) : INSTALLSTATE_UNKNOWN;
}

QString GetMsiComponentFolder(const QString &productCode, const QString &componentId)
{
    const auto &get = MsiSeam().GetComponentPath;
    if (!get)
        return {};
    QString path;
    if (get(productCode, componentId, path) != INSTALLSTATE_LOCAL || path.isEmpty())
        return {};
    // The key path names a file, so "/opt/app/a.dll" gives "/opt/app/".
    return QFileInfo(path).absolutePath() + u'/';
}

} // namespace korv
