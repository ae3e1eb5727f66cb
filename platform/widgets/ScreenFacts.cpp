#include "ScreenFacts.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <memory>

namespace korv {

int TScreenWindowsFacts::ScreenPixelsPerInch() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TWindowsFacts::ScreenPixelsPerInch();
    // Qt scales a large-fonts screen by its device-pixel ratio and reports
    // the standard 96 logically; the ratio brings back the screen's own.
    return int(std::lround(screen->logicalDotsPerInchY() * screen->devicePixelRatio()));
}

void InstallScreenFacts()
{
    SetWindowsFacts(std::make_unique<TScreenWindowsFacts>());
}

} // namespace korv
