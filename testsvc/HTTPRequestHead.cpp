/*
 * Bounds a parsed request's target and headers, and turns its Range header into offsets.
 * ReadRequestHead adds up sizes first and reads the Range text only once they pass, through
 * ParseByteRanges, which checks the syntax without knowing the content's size. ContentRange later
 * fits one such range to a real size. In both, -1 marks an end of the range that was not given.
 */
#include "HTTPRequestHead.h"

#include <httplib.h>

#include <algorithm>
#include <limits>

namespace korv::testsvc {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits at the start of `text`, taken off it; -1 when there are none,
// nothing past the largest offset.
std::optional<long long> Number(std::string_view &text)
{
    long long value = -1;
    while (!text.empty() && IsDigit(text.front())) {
        const int digit = text.front() - '0';
        if (value < 0)
            value = 0;
        // Tests before multiplying, since signed overflow is undefined: value * 10 + digit fits
        // exactly when value is at most (max - digit) / 10.
        if (value > (std::numeric_limits<long long>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        text.remove_prefix(1);
    }
    return value;
}

} // namespace

// "bytes=0-99,200-299" gives First 0, Last 99 and Count 2; "bytes=-500" gives -1 and 500. One bad
// range, such as "5-2", a lone "-" or the nothing after a trailing comma, voids the whole header.
std::optional<TByteRanges> ParseByteRanges(std::string_view header)
{
    constexpr std::string_view unit = "bytes=";
    if (header.substr(0, unit.size()) != unit)
        return std::nullopt;
    std::string_view rest = header.substr(unit.size());
    TByteRanges ranges;
    for (;;) {
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
        const std::optional<long long> first = Number(rest);
        if (!first || rest.empty() || rest.front() != '-')
            return std::nullopt;
        rest.remove_prefix(1);
        const std::optional<long long> last = Number(rest);
        if (!last || (*first < 0 && *last < 0) || (*first >= 0 && *last >= 0 && *first > *last))
            return std::nullopt;
        if (ranges.Count++ == 0) {
            ranges.First = *first;
            ranges.Last = *last;
        }
        if (rest.empty())
            return ranges;
        if (rest.front() != ',')
            return std::nullopt;
        rest.remove_prefix(1);
    }
}

TContentRange ContentRange(long long first, long long last, std::size_t size)
{
    TContentRange range;
    // With a size of 1000, {-1, 200} gives offset 800 and length 200, and {-1, 5000} the whole
    // content. A count of 0 leaves length 0, which is not satisfiable.
    if (first < 0) {
        // The last bytes.
        const std::size_t count = std::min<std::size_t>(std::size_t(std::max<long long>(last, 0)), size);
        range.Offset = size - count;
        range.Length = count;
    } else {
        range.Offset = std::size_t(first);
        // Last is inclusive, hence the 1, added as unsigned so that the largest offset cannot
        // overflow. {900, 5000} of 1000 bytes ends at 1000 and has length 100.
        const std::size_t end = last < 0 ? size : std::size_t(std::min<unsigned long long>(size, (unsigned long long)(last) + 1));
        range.Satisfiable = range.Offset < size && range.Offset < end;
        range.Length = range.Satisfiable ? end - range.Offset : 0;
    }
    range.Satisfiable = range.Satisfiable && range.Length > 0;
    return range;
}

std::optional<THTTPRefusal> ReadRequestHead(httplib::Request &request)
{
    // The longer of the two counts. Each parameter adds its name, its value and 2 bytes for the
    // signs around them.
    std::size_t target = std::max(request.target.size(), request.path.size());
    for (const auto &[name, value] : request.params)
        target += name.size() + value.size() + 2;
    if (target > MaxRequestTarget)
        return THTTPRefusal{414, "The request's address is longer than the limit of " +
                                     std::to_string(MaxRequestTarget) + " bytes."};
    std::size_t head = target + request.method.size() + request.version.size();
    for (const auto &[name, value] : request.headers) {
        // Checked before the total, so that the refusal can name the header; the name is cut to 64
        // bytes because it may itself be the part that is too long.
        if (name.size() > MaxHeaderValue || value.size() > MaxHeaderValue)
            return THTTPRefusal{431, "The request header \"" + name.substr(0, 64) + "\" is longer than the limit of " +
                                         std::to_string(MaxHeaderValue) + " bytes."};
        head += name.size() + value.size() + 4;
    }
    if (head > MaxRequestHead)
        return THTTPRefusal{431, "The request's line and headers take " + std::to_string(head) +
                                     " bytes, more than the limit of " + std::to_string(MaxRequestHead) + " bytes."};
    // Cleared first, so that a missing or unreadable Range header leaves no ranges at all.
    request.ranges.clear();
    if (request.has_header("Range"))
        if (const std::optional<TByteRanges> ranges = ParseByteRanges(request.get_header_value("Range"))) {
            // Only how many there are matters past the first.
            request.ranges.emplace_back(ssize_t(ranges->First), ssize_t(ranges->Last));
            // The second entry is a placeholder that only shows there was more than one range; its
            // values are not the peer's.
            if (ranges->Count > 1)
                request.ranges.emplace_back(0, -1);
        }
    return std::nullopt;
}

} // namespace korv::testsvc
