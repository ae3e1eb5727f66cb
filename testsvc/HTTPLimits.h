#pragma once

#include <chrono>
#include <cstddef>

namespace korv::testsvc {

// How long a request may take to arrive, how slowly its body may come, and
// how many connections an HTTP host serves at once.
struct THTTPLimits {
    // From the request's first byte to the end of its headers.
    std::chrono::milliseconds HeaderTimeout{10000};
    // From the end of the headers to the end of the body.
    std::chrono::milliseconds BodyTimeout{60000};
    // Past the grace, a body must keep arriving at the floor rate on
    // average from its start (bytes per second; 0: no floor), or it is cut
    // off: clients that dribble their bodies hold a connection for seconds,
    // not for the whole body timeout.
    std::chrono::milliseconds BodyGrace{5000};
    std::size_t MinBodyRate = 16 * 1024;
    // Connections served at the same time, each on a thread of its own;
    // more wait for one to end.
    std::size_t MaxConnections = 256;
};

} // namespace korv::testsvc
