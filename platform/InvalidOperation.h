#pragma once

#include "Exception.h"

namespace korv {

// The user-interface framework's error for an operation a control cannot do
// in its present state (focusing a disabled or invisible window, for one).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace korv
