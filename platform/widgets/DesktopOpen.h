#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace korv {

// Hands the address or file to the desktop's handler, which gets none of
// the program's descriptors (KeepDescriptorsFromChildren). Whether a handler
// took it.
bool OpenWithDesktop(const QUrl &url);

// What the user is shown for an address no handler took. The program's
// window layer sets it (the address to copy); nothing is shown until then.
// Answers the one it replaces.
using UnopenedAddressNotice = std::function<void(const QUrl &url, QWidget *parent)>;
UnopenedAddressNotice SetUnopenedAddressNotice(UnopenedAddressNotice notice);

// OpenWithDesktop; an address no handler took goes to the notice.
bool OpenWithDesktopOrNotify(const QUrl &url, QWidget *parent);

} // namespace korv
