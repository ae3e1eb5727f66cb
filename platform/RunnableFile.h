#pragma once

#include <QString>

namespace korv {

// Why a file must not be handed to the desktop's opener: the opener runs
// what it is given when that is a program, a script, a desktop launcher, an
// installer or a package, so such files never go to it. Judged by the type
// its name gives, the type and the marks its content gives, and its
// executable bit. Returns "" for a document that only opens, else the reason
// as a phrase ("it is marked as executable", "its content is a program"...).
// A file that cannot be read is refused as well.
QString RunnableFileReason(const QString &path);

} // namespace korv
