/*
 * Supplies the program's fixed titles, its base file name and text prepared for menus.
 */
#include "uProgramTitle.h"

#include "qelMiscFuncs.h"

#include <QFileInfo>

namespace korv {

QString ProgramTitle()
{
    return QStringLiteral("KORV");
}

QString ProgramShortTitle()
{
    return QStringLiteral("KORV");
}

QString MenuText(const QString &text)
{
    // A single "&" in a menu caption marks a shortcut letter; "A & B" becomes "A && B" and shows
    // one "&".
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString ProgramBaseName()
{
    // Only the last extension is cut: "korv.beta.exe" gives "korv.beta".
    return QFileInfo(GetAppFileName()).completeBaseName();
}

} // namespace korv
