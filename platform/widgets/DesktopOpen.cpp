/*
 * Opens addresses through the desktop and passes those that fail to one callback shared by the
 * whole process.
 */
#include "DesktopOpen.h"

#include "ChildDescriptors.h"

#include <QDesktopServices>

#include <utility>

namespace korv {
namespace {

UnopenedAddressNotice &Notice()
{
    static UnopenedAddressNotice notice;
    return notice;
}

} // namespace

bool OpenWithDesktop(const QUrl &url)
{
    // Has to come before openUrl, which may start a child process.
    KeepDescriptorsFromChildren();
    return QDesktopServices::openUrl(url);
}

UnopenedAddressNotice SetUnopenedAddressNotice(UnopenedAddressNotice notice)
{
    return std::exchange(Notice(), std::move(notice));
}

bool OpenWithDesktopOrNotify(const QUrl &url, QWidget *parent)
{
    if (OpenWithDesktop(url))
        return true;
    // Calling an empty std::function would throw, so an unset notice is skipped.
    if (const UnopenedAddressNotice &notice = Notice())
        notice(url, parent);
    return false;
}

} // namespace korv
