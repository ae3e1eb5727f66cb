// Feeds a request's line and headers, as a peer sends them, to what the
// test services read of them before a handler runs: the bounds, the byte
// range and the route. A crash, a sanitizer report or a slow unit is a
// finding; so is a route or range read otherwise than the library's regular
// expressions read the same short text, and a range outside its content.

#include "HTTPRequestHead.h"
#include "HTTPRoutes.h"

#include <httplib.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

using namespace korv::testsvc;

namespace {

// The path patterns of the services' routes (the host's, the client homes',
// the connector's), the one that takes every path last.
const char *const Patterns[] = {
    R"(/updates/Setup\.(bin|sh|msi|exe))",
    R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))",
    R"(/(smileys|forum/pictures)/([A-Za-z0-9_-]+\.(png|gif|jpg)))",
    R"(/client_homes/2/(harbor|korv)/([A-Za-z0-9_.-]+))",
    "/qbxml",
    ".*",
};

// Text this short is read by the regular expressions without trouble.
constexpr std::size_t Comparable = 256;

THTTPRoutes ServiceRoutes()
{
    THTTPRoutes routes;
    for (const char *pattern : Patterns)
        routes.Get(pattern, [](const httplib::Request &, const std::vector<std::string> &groups, httplib::Response &) {
            if (groups.empty())
                std::abort();
        });
    return routes;
}

// The line and headers as the library splits them.
httplib::Request Split(std::string_view text)
{
    httplib::Request request;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    const std::size_t space = line.find(' ');
    request.method = std::string(line.substr(0, space));
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    request.target = std::string(line.substr(0, line.find(' ')));
    request.path = request.target.substr(0, request.target.find('?'));
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 1);
        end = text.find('\n');
        const std::string_view header = text.substr(0, end);
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers.emplace(std::string(header.substr(0, colon)), std::string(value));
    }
    return request;
}

void CompareRoutes(const std::string &path)
{
    static const std::vector<std::pair<THTTPPathPattern, std::regex>> compiled = [] {
        std::vector<std::pair<THTTPPathPattern, std::regex>> all;
        for (const char *pattern : Patterns)
            all.emplace_back(THTTPPathPattern(pattern), std::regex(pattern));
        return all;
    }();
    for (const auto &[pattern, expression] : compiled) {
        const auto groups = pattern.Match(path);
        std::smatch match;
        if (std::regex_match(path, match, expression) != groups.has_value())
            std::abort();
        if (!groups)
            continue;
        if (groups->size() != match.size())
            std::abort();
        for (std::size_t i = 0; i < match.size(); ++i)
            if ((*groups)[i] != match[i].str())
                std::abort();
    }
}

void CompareRanges(const std::string &header)
{
    if (header.rfind("bytes=", 0) != 0 || header.find_first_not_of("0123456789,-", 6) != std::string::npos ||
        header.find(",-,") != std::string::npos || header.find("=-,") != std::string::npos ||
        header.substr(header.size() - 2) == ",-" || header == "bytes=-")
        return; // beyond what both read alike: a range of neither end is refused here
    httplib::Ranges theirs;
    const bool read = httplib::detail::parse_range_header(header, theirs);
    const std::optional<TByteRanges> ours = ParseByteRanges(header);
    if (read != ours.has_value())
        std::abort();
    if (read && (ours->Count != theirs.size() || ours->First != theirs.front().first ||
                 ours->Last != theirs.front().second))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const THTTPRoutes routes = ServiceRoutes();
    httplib::Request request = Split(std::string_view(reinterpret_cast<const char *>(data), size));
    request.method = "GET";
    if (ReadRequestHead(request))
        return 0;
    for (const std::size_t content : {std::size_t(0), std::size_t(1), size, std::size_t(192 * 1024)}) {
        if (request.ranges.size() != 1)
            break;
        const TContentRange range = ContentRange(request.ranges.front().first, request.ranges.front().second, content);
        if (range.Satisfiable && (range.Length == 0 || range.Offset + range.Length > content))
            std::abort();
    }
    std::vector<std::string> groups;
    if (const THTTPRoutes::WaitingHandler *handler = routes.Find(request, groups)) {
        httplib::Response response;
        std::shared_ptr<void> state;
        THTTPRoutes::TCall call{request, groups, response, state, {}};
        (*handler)(call);
    }
    if (request.path.size() <= Comparable)
        CompareRoutes(request.path);
    if (request.has_header("Range") && request.get_header_value("Range").size() <= Comparable)
        CompareRanges(request.get_header_value("Range"));
    return 0;
}
