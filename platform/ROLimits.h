#pragma once

#include <QtGlobal>

namespace korv {

// The largest message the remoting layer reads or accepts, whole or
// inflated: a reply or request past it is refused rather than held in memory.
inline constexpr qsizetype MaxMessageSize = qsizetype(256) * 1024 * 1024;

} // namespace korv
