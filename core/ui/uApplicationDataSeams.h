#pragma once

#include <functional>

namespace korv {

// Stand-ins for the start-up's contact with the outside world, for tests.
// An empty member leaves the real behaviour.
struct TApplicationDataSeams {
    // Answers the internet check's connection attempt instead of connecting.
    std::function<bool()> CheckInternetConnection;
    // Answers TryLogin without logging in (tests of other parts of the window).
    std::function<bool()> TryLogin;
};
TApplicationDataSeams &ApplicationDataSeams();

} // namespace korv
