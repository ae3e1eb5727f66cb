#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace korv::testsvc {

// The routes of an HTTP host: a handler by method and path, the path a
// regular expression matched against the whole path (its groups in
// request.matches), tried in the order they were added. Handlers see the
// request whole, body read, and fill in the response (status, headers,
// content or a content provider); a response left without a status is 200.
class THTTPRoutes {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    THTTPRoutes &Get(const std::string &pattern, Handler handler);
    THTTPRoutes &Post(const std::string &pattern, Handler handler);

    // The handler for the request's method and path (a GET route serves
    // HEAD too), with the path's groups put in request.matches; null when
    // none matches.
    const Handler *Find(httplib::Request &request) const;

private:
    struct TRoute {
        std::string Method;
        std::regex Pattern;
        Handler Run;
    };
    std::vector<TRoute> m_routes;
};

} // namespace korv::testsvc
