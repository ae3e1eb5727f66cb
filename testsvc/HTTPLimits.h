#pragma once

#include <chrono>
#include <cstddef>

namespace korv::testsvc {

// How long a request may take to arrive, how slowly its body may come, and
// what an HTTP host gives connections and handlers.
struct THTTPLimits {
    // From the moment a connection waits for a request (its start, or the
    // end of the answer before) to the end of the request's headers: an
    // idle kept-alive connection is closed after it too.
    std::chrono::milliseconds HeaderTimeout{10000};
    // From the end of the headers to the end of the body.
    std::chrono::milliseconds BodyTimeout{60000};
    // Past the grace, a body must keep arriving at the floor rate on
    // average from its start (bytes per second; 0: no floor), or it is cut
    // off: clients that dribble their bodies hold a connection for seconds,
    // not for the whole body timeout.
    std::chrono::milliseconds BodyGrace{5000};
    std::size_t MinBodyRate = 16 * 1024;
    // A connection that sends and takes nothing for this long is closed,
    // whatever its deadlines (whole seconds).
    std::chrono::seconds IdleTimeout{10};
    // Connections open at once; a connection costs a socket and its
    // buffers, not a thread. Past them a new connection closes the one idle
    // longest.
    std::size_t MaxConnections = 4096;
    // What one connection may take for its request line, headers and
    // buffers (its body is kept apart, bounded by the payload limit). At
    // most 32 KiB the library takes it from the heap; above, it maps and
    // unmaps it for each connection, and every unmap costs the polling
    // thread a flush on all processors while clients reconnect fast.
    std::size_t ConnectionMemory = 32 * 1024;
    // What the bodies being received and handled may take in all; a body
    // that does not fit is refused before it is stored. Bodies of up to
    // 64 KiB are always taken.
    std::size_t BodyMemory = std::size_t(256) * 1024 * 1024;
    // Requests handled at once; more wait for a handler in the order they
    // came, their connections costing nothing meanwhile.
    std::size_t Handlers = 32;
};

} // namespace korv::testsvc
