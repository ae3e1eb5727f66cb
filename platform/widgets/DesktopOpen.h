#pragma once

#include <QUrl>

namespace korv {

// Hands the address or file to the desktop's handler, which gets none of
// the program's descriptors (KeepDescriptorsFromChildren). Whether a handler
// took it.
bool OpenWithDesktop(const QUrl &url);

} // namespace korv
