/*
 * Keeps routes in a list in the order they were added and finds the first one that fits a request.
 * Each handler is stored in the waiting form, so whoever calls Find runs them all the same way: a
 * plain handler is first wrapped to ignore the groups, then NeverWaiting wraps that to answer true
 * at once.
 */
#include "HTTPRoutes.h"

#include <httplib.h>

namespace korv::testsvc {

THTTPRoutes::WaitingHandler THTTPRoutes::NeverWaiting(GroupHandler handler)
{
    return [handler = std::move(handler)](TCall &call) {
        handler(call.Request, call.Groups, call.Response);
        return true;
    };
}

THTTPRoutes &THTTPRoutes::Get(const std::string &pattern, Handler handler)
{
    return Get(pattern, [handler = std::move(handler)](const httplib::Request &request, const std::vector<std::string> &,
                                                       httplib::Response &response) { handler(request, response); });
}

THTTPRoutes &THTTPRoutes::Get(const std::string &pattern, GroupHandler handler)
{
    m_routes.push_back({"GET", THTTPPathPattern(pattern), NeverWaiting(std::move(handler))});
    return *this;
}

THTTPRoutes &THTTPRoutes::Post(const std::string &pattern, Handler handler)
{
    return Post(pattern, NeverWaiting([handler = std::move(handler)](const httplib::Request &request,
                                                                      const std::vector<std::string> &,
                                                                      httplib::Response &response) {
                    handler(request, response);
                }));
}

THTTPRoutes &THTTPRoutes::Post(const std::string &pattern, WaitingHandler handler)
{
    m_routes.push_back({"POST", THTTPPathPattern(pattern), std::move(handler)});
    return *this;
}

const THTTPRoutes::WaitingHandler *THTTPRoutes::Find(const httplib::Request &request,
                                                     std::vector<std::string> &groups) const
{
    // Both branches make a temporary string, which the reference keeps alive until the function
    // returns.
    const std::string &method = request.method == "HEAD" ? std::string("GET") : request.method;
    for (const TRoute &route : m_routes) {
        if (route.Method != method)
            continue;
        if (auto matched = route.Pattern.Match(request.path)) {
            // The caller's groups change only on a match; after a null answer they are as they
            // were.
            groups = std::move(*matched);
            // Points into m_routes, so adding a route afterwards may leave it dangling.
            return &route.Run;
        }
    }
    return nullptr;
}

} // namespace korv::testsvc
