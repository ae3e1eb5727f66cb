#pragma once

#include <chrono>
#include <cstddef>

namespace korv::testsvc {

// How long a request may take to arrive, and how many connections an HTTP
// host serves at once.
struct THTTPLimits {
    // From the request's first byte to the end of its headers.
    std::chrono::milliseconds HeaderTimeout{10000};
    // From the end of the headers to the end of the body.
    std::chrono::milliseconds BodyTimeout{60000};
    // Connections served at the same time, each on a thread of its own;
    // more wait for one to end.
    std::size_t MaxConnections = 256;
};

} // namespace korv::testsvc
