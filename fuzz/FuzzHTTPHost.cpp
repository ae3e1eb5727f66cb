// Sends the test services' HTTP host, and the QuickBooks connector, requests
// written from the input's bytes over loopback, with the HTTP library in the
// loop: a method and a path of the routes, query parameters, headers of many
// kinds and sizes, a body of a length given or chunked, a content coding,
// and the request sent in pieces. Every whole request gets an answer (one
// whose head is near the connection memory may get a reset instead), and
// after each the next plain request is answered as before; a request that
// hangs up on the way is not waited for.
//
// The input: method, route, query parameter count (two bytes, big-endian),
// header count, then per header a kind and a length byte, then the body's
// form and length (two bytes), then how many pieces the request goes in;
// past the end of the input every byte is 0.

#include "HTTPServiceHost.h"
#include "QBConnector.h"
#include "ROServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

using namespace korv;

namespace {

class TBytes {
public:
    TBytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    unsigned Word() { return Byte() << 8 | Byte(); }
    unsigned Pick(unsigned count) { return Byte() % count; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct THosts {
    TROServer Server;
    testsvc::THTTPServiceHost Host{Server};
    testsvc::TQBConnector Connector{{QStringLiteral("none.qbw"), QStringLiteral("clerk"), QStringLiteral("pw"), {}, {}}};
    int HostPort = 0;
    int ConnectorPort = 0;
};

THosts &Hosts()
{
    static THosts *hosts = [] {
        auto *made = new THosts;
        made->HostPort = made->Host.Start();
        made->ConnectorPort = made->Connector.Start();
        return made;
    }();
    return *hosts;
}

[[noreturn]] void Finding(const std::string &what, const std::string &request)
{
    std::fprintf(stderr, "finding: %s\nrequest (%zu bytes): %s\n", what.c_str(), request.size(),
                 request.substr(0, 600).c_str());
    std::abort();
}

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// What arrives until the peer closes, or nothing when it does not within
// the wait.
std::optional<std::string> ReadToClose(int fd, std::chrono::milliseconds wait)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[16384];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            return received;
        received.append(buffer, size_t(count));
    }
}

// How long a whole request may wait for its answer; the host's own
// deadlines are seconds longer.
constexpr std::chrono::milliseconds AnswerWait{4000};
// A head this long leaves room in a connection's memory (32 KiB) for the
// host's own answer; past the memory the library refuses it itself.
constexpr size_t HeadWithinMemory = 24 * 1024;

const char *const Methods[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "get", "DELETE"};
const char *const Paths[] = {"/updates/Setup.bin", "/BIN", "/SOAP", "/qbxml", "/Documents/Product/a.pdf",
                             "/smileys/a.png", "/client_homes/2/korv/index.html", "/", "/updates/Setup.exe"};
const char *const HeaderNames[] = {"X-Filler", "Range", "Content-Encoding", "Accept-Encoding", "Cookie",
                                   "Authorization", "Content-Type", "Expect", "X-Filler"};

std::string Text(size_t length, char fill)
{
    return std::string(length, fill);
}

// A request written from the bytes, and whether it is whole (its body is
// all there, as its head announces).
std::string Request(TBytes &bytes, bool *whole)
{
    *whole = true;
    const std::string method = Methods[bytes.Pick(std::size(Methods))];
    std::string target = Paths[bytes.Pick(std::size(Paths))];
    const unsigned parameters = bytes.Word() % 2048;
    if (parameters > 0) {
        target += '?';
        for (unsigned i = 0; i < parameters; ++i)
            target += i == 0 ? "a=b" : "&a=b";
    }
    std::string head = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const unsigned headers = bytes.Byte() % 64;
    for (unsigned i = 0; i < headers; ++i) {
        const char *name = HeaderNames[bytes.Pick(std::size(HeaderNames))];
        const size_t length = bytes.Byte() * 16;
        std::string value = std::string(name) == "Range" ? "bytes=0-" + std::to_string(length)
                            : std::string(name) == "Content-Encoding" ? (length % 3 == 0 ? "gzip" : "identity")
                            : std::string(name) == "Expect" ? "100-continue"
                                                                : Text(length, 'v');
        head += std::string(name) + ": " + value + "\r\n";
    }
    const unsigned form = bytes.Pick(4); // 0 none, 1 length, 2 chunked, 3 length announced larger
    const size_t length = bytes.Word() * 8;
    std::string body;
    if (form == 1 || form == 3) {
        head += "Content-Length: " + std::to_string(form == 3 ? length + 1 : length) + "\r\n";
        body = Text(length, 'b');
        *whole = form == 1;
    } else if (form == 2) {
        head += "Transfer-Encoding: chunked\r\n";
        for (size_t left = length; left > 0;) {
            const size_t piece = std::min<size_t>(left, 4096);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece);
            body += size + Text(piece, 'c') + "\r\n";
            left -= piece;
        }
        body += "0\r\n\r\n";
    }
    return head + "\r\n" + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    THosts &hosts = Hosts();
    TBytes bytes(data, size);
    const int port = bytes.Pick(4) == 0 ? hosts.ConnectorPort : hosts.HostPort;
    bool whole = true;
    const std::string request = Request(bytes, &whole);
    const unsigned pieces = 1 + bytes.Pick(8);
    const int fd = Connect(port);
    if (fd < 0)
        Finding("the host takes no connection", request);
    bool sent = true;
    for (unsigned i = 0; i < pieces && sent; ++i) {
        const size_t from = request.size() * i / pieces;
        const size_t to = request.size() * (i + 1) / pieces;
        sent = SendAll(fd, request.data() + from, to - from);
    }
    // The host may refuse and close before all is sent; what it said is read
    // all the same.
    const std::optional<std::string> answer = ReadToClose(fd, whole ? AnswerWait : std::chrono::milliseconds(50));
    ::close(fd);
    if (whole && !answer)
        Finding("a whole request got no answer", request);
    // A head past the connection's memory is refused by the library while
    // it still arrives, and its close may reset the connection before the
    // client reads the refusal: only heads within it are held to one.
    const bool withinMemory = request.find("\r\n\r\n") <= HeadWithinMemory;
    if (whole && withinMemory && answer->rfind("HTTP/1.", 0) != 0 && sent)
        Finding("a whole request was closed without an answer", request);

    // The next plain request is answered as before.
    const int next = Connect(hosts.HostPort);
    const std::string plain = "GET /updates/Setup.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (next < 0 || !SendAll(next, plain.data(), plain.size()))
        Finding("the next request could not be sent", request);
    const std::optional<std::string> after = ReadToClose(next, AnswerWait);
    ::close(next);
    if (!after || after->rfind("HTTP/1.1 200", 0) != 0)
        Finding("the next plain request was answered \"" + (after ? after->substr(0, after->find('\r')) : "nothing") +
                    "\"",
                request);
    return 0;
}
