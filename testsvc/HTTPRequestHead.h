#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
} // namespace httplib

namespace korv::testsvc {

// What the test services read of a request's line and headers, each
// bounded before anything parses it.
//
// The request target and each header may take this many bytes: as much as
// any client of the services sends, far less than a connection's memory.
constexpr std::size_t MaxRequestTarget = 8 * 1024;
constexpr std::size_t MaxHeaderValue = 8 * 1024;
// The target and the headers together: half a connection's memory, so that
// the other half reads the body and writes the answer. A head that filled
// it would have its body read a few bytes at a time, or get no answer.
constexpr std::size_t MaxRequestHead = 16 * 1024;

struct THTTPRefusal {
    int Status = 400;
    std::string Reason; // a sentence
};

// Checks the request's target and headers against their bounds and reads
// its Range header into request.ranges (one range at most: ranges beyond the
// first are answered with the whole, so they are only counted). A request
// past a bound is refused; a Range header that cannot be read is ignored.
std::optional<THTTPRefusal> ReadRequestHead(httplib::Request &request);

// A "Range" header's byte ranges: the first of them ({-1, n}: the last n
// bytes; {n, -1}: from n to the end) and how many there are; nothing when
// the header cannot be read. Reads the text once, with no recursion.
struct TByteRanges {
    long long First = -1;
    long long Last = -1;
    std::size_t Count = 0;
};
std::optional<TByteRanges> ParseByteRanges(std::string_view header);

// The part of a content of `size` bytes that one range asks for.
struct TContentRange {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    bool Satisfiable = true;
};
TContentRange ContentRange(long long first, long long last, std::size_t size);

} // namespace korv::testsvc
