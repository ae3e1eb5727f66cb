#pragma once

#include "HTTPPathPattern.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace korv::testsvc {

// The routes of an HTTP host: a handler by method and path, the path
// matched whole against a pattern (THTTPPathPattern), tried in the order
// they were added. Handlers see the request whole, body read, and fill in
// the response (status, headers, content or a content provider); a response
// left without a status is 200. A handler that takes the groups gets the
// pattern's groups of the path (the 0th: the whole path). A waiting handler
// may wait for what it needs without holding a thread.
class THTTPRoutes {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
    using GroupHandler =
        std::function<void(const httplib::Request &, const std::vector<std::string> &, httplib::Response &)>;

    // A waiting handler answers false when it cannot go on yet, having
    // arranged for Resume to be called when it can; it is then called again,
    // on any thread, with the same State.
    struct TCall {
        const httplib::Request &Request;
        const std::vector<std::string> &Groups;
        httplib::Response &Response;
        std::shared_ptr<void> &State;
        std::function<void()> Resume;
    };
    using WaitingHandler = std::function<bool(TCall &)>;

    THTTPRoutes &Get(const std::string &pattern, Handler handler);
    THTTPRoutes &Get(const std::string &pattern, GroupHandler handler);
    THTTPRoutes &Post(const std::string &pattern, Handler handler);
    THTTPRoutes &Post(const std::string &pattern, WaitingHandler handler);

    // The handler for the request's method and path (a GET route serves
    // HEAD too), with the path's groups; null when none matches.
    const WaitingHandler *Find(const httplib::Request &request, std::vector<std::string> &groups) const;

private:
    struct TRoute {
        std::string Method;
        THTTPPathPattern Pattern;
        WaitingHandler Run;
    };
    static WaitingHandler NeverWaiting(GroupHandler handler);
    std::vector<TRoute> m_routes;
};

} // namespace korv::testsvc
