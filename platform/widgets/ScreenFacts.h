#pragma once

#include "WindowsFacts.h"

namespace korv {

// The facts that need the screen: the primary screen's logical pixels per
// inch, so a desktop set to large fonts (120 and more) is seen.
class TScreenWindowsFacts : public TWindowsFacts {
public:
    int ScreenPixelsPerInch() const override;
};

// Makes the screen's facts the program's; called once the application exists.
void InstallScreenFacts();

} // namespace korv
