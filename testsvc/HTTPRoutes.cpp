#include "HTTPRoutes.h"

#include <httplib.h>

namespace korv::testsvc {

THTTPRoutes &THTTPRoutes::Get(const std::string &pattern, Handler handler)
{
    m_routes.push_back({"GET", std::regex(pattern), std::move(handler)});
    return *this;
}

THTTPRoutes &THTTPRoutes::Post(const std::string &pattern, Handler handler)
{
    m_routes.push_back({"POST", std::regex(pattern), std::move(handler)});
    return *this;
}

const THTTPRoutes::Handler *THTTPRoutes::Find(httplib::Request &request) const
{
    const std::string &method = request.method == "HEAD" ? std::string("GET") : request.method;
    for (const TRoute &route : m_routes)
        if (route.Method == method && std::regex_match(request.path, request.matches, route.Pattern))
            return &route.Run;
    return nullptr;
}

} // namespace korv::testsvc
