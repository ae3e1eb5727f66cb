#pragma once

// What the screen programs share: where the pictures go, and how they are
// saved with the places readability.sh measures (ScreenRegions.h).

#include "ScreenRegions.h"

#include <QDir>
#include <QString>

namespace korv {

// The folder that receives the pictures: KORV_SCREENSHOT_DIR, which
// take-screens.sh sets, else the current folder.
inline QString ScreenFolder()
{
    const QString folder = qEnvironmentVariable("KORV_SCREENSHOT_DIR");
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

} // namespace korv
