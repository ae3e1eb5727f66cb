/*
 * Turns an image number into an icon of the desktop theme; a number outside the table gives a null
 * icon.
 */
#include "ChatImages.h"

namespace korv::chat {

QIcon ChatImage(int index)
{
    static const char *const names[] = {"user-group-properties", "user-identity", "configure", "view-history",
                                        "window-close", "user-away", "user-online", "help-about"};
    if (index < 0 || index >= int(std::size(names)))
        return {};
    return QIcon::fromTheme(QLatin1StringView(names[index]));
}

} // namespace korv::chat
