#include "DesktopOpen.h"

#include "ChildDescriptors.h"

#include <QDesktopServices>

namespace korv {

bool OpenWithDesktop(const QUrl &url)
{
    KeepDescriptorsFromChildren();
    return QDesktopServices::openUrl(url);
}

} // namespace korv
