#pragma once

#include <QIcon>

namespace korv::chat {

// parlochat's image list: 0 technician, 1 user, 2 settings, 3 history,
// 4 close, 5 away, 6 back, 7 about.
QIcon ChatImage(int index);

} // namespace korv::chat
