#pragma once

#include "HTTPLimits.h"

#include <httplib.h>

namespace korv::testsvc {

// An HTTP server that slow or idle clients cannot stall: a client that
// dribbles its request is cut off at the deadline, or as soon as its body
// falls behind the floor rate (THTTPLimits), and every connection has
// a worker of its own, so that the ones still waiting for their bytes never
// hold back the others. Waits end early when the server stops.
//
// A body larger than the payload limit (set_payload_max_length) is refused
// with 413 and the connection closed: by its Content-Length, before any of
// it is read; sent in chunks, as soon as its bytes (chunk lines counted)
// pass the limit. A body with a Content-Encoding is refused unread with
// 415. A request for several ranges is answered with the whole content.
class TBoundedHTTPServer : public httplib::Server {
public:
    explicit TBoundedHTTPServer(const THTTPLimits &limits = {});

    // Binds the port (0: any free one) with room for a burst of connections
    // waiting to be taken (the library's listen queue of 5 makes the rest
    // of a burst retry a second later). Answers the port, or -1.
    int Bind(const std::string &host, int port);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Waits for the first byte of the next request on a kept-alive
    // connection; false when none came in time or the server stops.
    bool AwaitRequest(socket_t sock) const;
    bool Stopping() const { return svr_sock_ == INVALID_SOCKET; }

    THTTPLimits m_limits;
};

} // namespace korv::testsvc
