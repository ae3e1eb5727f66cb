/*
 * Answers the system tests from WindowsFacts, with the version test first so that a major version
 * of 5 or less gives false without the second question.
 */
#include "qelVistaFuncs.h"

#include "WindowsFacts.h"

#include <QFontDatabase>
#include <QWidget>

namespace korv {
namespace {

const QString VistaFontName = QStringLiteral("Segoe UI");

bool IsFontInstalled(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.cbegin(), families.cend(), [&](const QString &installed) {
        return installed.compare(family, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool IsWindowsVista()
{
    return WindowsFacts().MajorVersion() > 5;
}

bool IsUACEnabled()
{
    return IsWindowsVista() && WindowsFacts().UACEnabled();
}

bool IsCompositionEnabled()
{
    return IsWindowsVista() && WindowsFacts().CompositionEnabled();
}

void SetVistaFonts(QWidget *form)
{
    if (!form || !IsWindowsVista())
        return;
    QFont font = form->font();
    // Also keeps a repeated call from enlarging the font again: 9 points become 10 once, then the
    // family matches.
    if (font.family().compare(VistaFontName, Qt::CaseInsensitive) == 0 || !IsFontInstalled(VistaFontName))
        return;
    font.setFamily(VistaFontName);
    // A font sized in pixels reports a point size of -1, so its pixel size grows instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else
        font.setPixelSize(font.pixelSize() + 1);
    form->setFont(font);
}

} // namespace korv
