// Requests a hostile peer sends to the HTTP host: a line or headers past
// their bounds, bodies that would take more memory than the host gives
// them all, and more idle connections than it takes. Each is answered or
// refused in a sentence, and everyone else is still served.
#include "EventHTTPServer.h"
#include "HTTPPathPattern.h"
#include "HTTPRequestHead.h"
#include "HTTPServiceHost.h"
#include "QBConnector.h"
#include "RawConnection.h"
#include "ROServer.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace korv;
using namespace std::chrono_literals;

namespace hostile_requests {

using test::Connect;
using test::Send;

// What the host sends until it closes the connection; nothing when it did
// not close it within the wait.
std::optional<std::string> ReadToClose(int fd, std::chrono::milliseconds wait = 5s)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0)
            return received;
        received.append(buffer, size_t(count));
    }
}

// One request on a connection of its own: the answer, to the close.
std::string Exchange(int port, const std::string &request)
{
    const int fd = Connect(port);
    if (fd < 0 || !Send(fd, request)) {
        ::close(fd);
        return "not sent";
    }
    const std::optional<std::string> answer = ReadToClose(fd);
    ::close(fd);
    return answer.value_or("not closed");
}

httplib::Result NormalGet(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Get("/updates/Setup.bin");
}

std::string Ranges(std::size_t bytes)
{
    std::string ranges = "bytes=0-0";
    while (ranges.size() + 4 <= bytes)
        ranges += ",0-0";
    return ranges;
}

std::string Parameters(int count)
{
    std::string query = "a=b";
    for (int i = 1; i < count; ++i)
        query += "&a=b";
    return query;
}

// Header lines of about this many bytes in all.
std::string Fillers(std::size_t bytes)
{
    std::string lines;
    while (lines.size() < bytes)
        lines += "X-Filler: " + std::string(std::min<std::size_t>(4000, bytes - lines.size()), 'v') + "\r\n";
    return lines;
}

std::string Chunks(int count)
{
    std::string chunks;
    for (int i = 0; i < count; ++i)
        chunks += "1000\r\n" + std::string(0x1000, 'c') + "\r\n";
    return chunks + "0\r\n\r\n";
}

// The range parser and the route match once recursed for each byte of a
// long header or path, on the thread that reads every connection.
TEST(HostileRequestTest, ALongRangeOrAddressIsRefusedAndTheServiceLives)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start();
    testsvc::TQBConnector connector({QStringLiteral("none.qbw"), QStringLiteral("clerk"), QStringLiteral("pw"), {}, {}});
    const int connectorPort = connector.Start();
    const std::string end = " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const char *bound = "limit of 8192 bytes.";
    const char *tooBig = "too big for the memory constraints";
    const struct {
        const char *What;
        int Port;
        std::string Request;
        const char *Status;
        const char *Sentence;
    } cases[] = {
        {"a Range of 24 KB", port, "GET /updates/Setup.bin" + end + "Range: " + Ranges(24 * 1024) + "\r\n\r\n", "431",
         bound},
        {"a Range of 24 KB to the connector", connectorPort,
         "GET /qbxml" + end + "Range: " + Ranges(24 * 1024) + "\r\n\r\n", "431", bound},
        {"a document path of 20 KB", port, "GET /Documents/Product/" + std::string(20 * 1024, 'a') + end + "\r\n", "414",
         bound},
        {"a remoting path of 20 KB", port, "POST /" + std::string(20 * 1024, 'b') + end + "Content-Length: 1\r\n\r\nx",
         "414", bound},
        // Past a connection's memory the library refuses the line itself.
        {"a document path of 40 KB", port, "GET /Documents/Product/" + std::string(40 * 1024, 'a') + end + "\r\n", "414",
         tooBig},
        {"a remoting path of 40 KB", port, "POST /" + std::string(40 * 1024, 'b') + end + "Content-Length: 1\r\n\r\nx",
         "414", tooBig},
        {"a path of 40 KB to the connector", connectorPort,
         "POST /" + std::string(40 * 1024, 'c') + end + "Content-Length: 1\r\n\r\nx", "414", tooBig},
        // Each query parameter takes a record of the connection's memory.
        {"500 query parameters", port, "GET /updates/Setup.bin?" + Parameters(500) + end + "\r\n", "414",
         "query parameters"},
        {"500 query parameters to the connector", connectorPort, "GET /qbxml?" + Parameters(500) + end + "\r\n",
         "414", "query parameters"},
        {"a query of 20 KB", port, "GET /updates/Setup.bin?" + std::string(20 * 1024, '&') + end + "\r\n", "414",
         "query parameters"},
        // A head that fills most of a connection's memory leaves the body a
        // few bytes at a time, and the answer no room at all.
        {"headers of 20 KB, a chunked body and Expect: 100-continue", port,
         "POST /BIN" + end + "Expect: 100-continue\r\n" + Fillers(20 * 1024) + "Transfer-Encoding: chunked\r\n\r\n" +
             Chunks(120),
         "431", "limit of 16384 bytes."},
        {"headers of 31,900 bytes and a body", port,
         "POST /BIN" + end + Fillers(31900) + "Content-Length: 100000\r\n\r\n" + std::string(100000, 'b'), "431",
         "limit of 16384 bytes."},
        {"headers of 31,000 bytes to the connector", connectorPort,
         "POST /qbxml" + end + Fillers(31000) + "Content-Length: 100000\r\n\r\n" + std::string(100000, 'b'), "431",
         "limit of 16384 bytes."},
        {"100 query parameters", port, "GET /updates/Setup.bin?" + Parameters(100) + end + "\r\n", "200", nullptr},
        // Within the bounds: many ranges get the whole file, and a long name
        // nothing.
        {"a Range of 8,000 bytes", port, "GET /updates/Setup.bin" + end + "Range: " + Ranges(8000) + "\r\n\r\n", "200",
         nullptr},
        {"a document path of 8,000 bytes", port, "GET /Documents/Product/" + std::string(8000, 'a') + end + "\r\n",
         "404", nullptr},
    };
    for (const auto &c : cases) {
        const std::string answer = Exchange(c.Port, c.Request);
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.Status) << c.What << ": " << answer.substr(0, 300);
        if (c.Sentence) {
            EXPECT_NE(answer.find(c.Sentence), std::string::npos) << c.What << ": " << answer;
        }
        const httplib::Result result = NormalGet(port);
        ASSERT_TRUE(result) << "after " << c.What << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << "after " << c.What;
    }
    httplib::Client client("127.0.0.1", connectorPort);
    const httplib::Result result = client.Post("/qbxml", "x", "text/plain");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 401);
}

TEST(HTTPPathPatternTest, MatchesAndGroupsAsTheRegularExpressionWould)
{
    using Groups = std::vector<std::string>;
    const struct {
        const char *Pattern;
        std::string Path;
        std::optional<Groups> Expected;
    } cases[] = {
        {".*", "/anything/at/all", Groups{"/anything/at/all"}},
        {".*", "", Groups{""}},
        {"/qbxml", "/qbxml", Groups{"/qbxml"}},
        {"/qbxml", "/qbxml/", std::nullopt},
        {R"(/updates/Setup\.(bin|sh|msi|exe))", "/updates/Setup.msi", Groups{"/updates/Setup.msi", "msi"}},
        {R"(/updates/Setup\.(bin|sh|msi|exe))", "/updates/SetupXbin", std::nullopt},
        {R"(/updates/Setup\.(bin|sh|msi|exe))", "/updates/Setup.bins", std::nullopt},
        {R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))", "/Images/Vehicle/F150-Dash.png",
         Groups{"/Images/Vehicle/F150-Dash.png", "Images", "Vehicle", "F150-Dash.png"}},
        {R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))", "/Images/Vehicle/a/b", std::nullopt},
        {R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))", "/Images/Vehicle/", std::nullopt},
        {R"(/(smileys|forum/pictures)/([A-Za-z0-9_-]+\.(png|gif|jpg)))", "/forum/pictures/a_b-1.gif",
         Groups{"/forum/pictures/a_b-1.gif", "forum/pictures", "a_b-1.gif", "gif"}},
        {R"(/(smileys|forum/pictures)/([A-Za-z0-9_-]+\.(png|gif|jpg)))", "/smileys/a.b.png", std::nullopt},
        {R"(/client_homes/2/(harbor|korv)/([A-Za-z0-9_.-]+))", "/client_homes/2/korv/page.html",
         Groups{"/client_homes/2/korv/page.html", "korv", "page.html"}},
        // The longer repeat and the first alternative first, as the
        // expression prefers them.
        {"/(a*)(a?)", "/aa", Groups{"/aa", "aa", ""}},
        {R"(/(\d+)-(x|xy)(y?))", "/12-xy", Groups{"/12-xy", "12", "x", "y"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(testsvc::THTTPPathPattern(c.Pattern).Match(c.Path), c.Expected) << c.Pattern << " " << c.Path;

    // A path far longer than a request's bound still takes no stack.
    const std::string huge = "/Documents/Product/" + std::string(4 * 1024 * 1024, 'a');
    EXPECT_TRUE(testsvc::THTTPPathPattern(".*").Match(huge));
    EXPECT_EQ(testsvc::THTTPPathPattern(R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))").Match(huge)->at(3).size(),
              size_t(4 * 1024 * 1024));

    for (const char *bad : {"(open", "close)", "[a-", "*", "a\\w", "[z-a]"})
        EXPECT_THROW(testsvc::THTTPPathPattern{bad}, std::invalid_argument) << bad;
}

TEST(HTTPRequestHeadTest, ReadsTheFirstByteRangeAndCountsTheRest)
{
    const struct {
        std::string Header;
        std::optional<testsvc::TByteRanges> Expected;
    } cases[] = {
        {"bytes=0-499", testsvc::TByteRanges{0, 499, 1}},
        {"bytes=500-", testsvc::TByteRanges{500, -1, 1}},
        {"bytes=-500", testsvc::TByteRanges{-1, 500, 1}},
        {"bytes=0-0, 5-9,-3", testsvc::TByteRanges{0, 0, 3}},
        {Ranges(1024 * 1024), testsvc::TByteRanges{0, 0, (1024 * 1024 - 9) / 4 + 1}},
        {"bytes=5-4", std::nullopt},
        {"bytes=-", std::nullopt},
        {"bytes=1-2,", std::nullopt},
        {"bytes=1-2;3-4", std::nullopt},
        {"items=0-1", std::nullopt},
        {"bytes=99999999999999999999-", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<testsvc::TByteRanges> read = testsvc::ParseByteRanges(c.Header);
        ASSERT_EQ(read.has_value(), c.Expected.has_value()) << c.Header.substr(0, 40);
        if (read) {
            EXPECT_EQ(read->First, c.Expected->First) << c.Header.substr(0, 40);
            EXPECT_EQ(read->Last, c.Expected->Last) << c.Header.substr(0, 40);
            EXPECT_EQ(read->Count, c.Expected->Count) << c.Header.substr(0, 40);
        }
    }
}

// A body announced by its length and stalled, and a chunked body without
// end: past the memory for bodies the next is refused before it is stored,
// and the memory is there again once they go.
TEST(HostileRequestTest, BodiesShareOneBudgetAndGiveItBackWhenTheyGo)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.BodyMemory = 1024 * 1024;
    host.SetLimits(limits);
    const int port = host.Start();
    const std::string head = "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const std::string declared = head + "Content-Length: 700000\r\n\r\n";

    const int stalled = Connect(port);
    ASSERT_TRUE(Send(stalled, declared + std::string(100000, 'x')));
    // Refused unread, whether it waits for its answer or goes on sending.
    std::string answer = Exchange(port, declared);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 503") << answer.substr(0, 300);
    EXPECT_NE(answer.find("send the request again in a moment."), std::string::npos) << answer;

    const int chunked = Connect(port);
    ASSERT_TRUE(Send(chunked, head + "Transfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    bool open = true;
    for (int i = 0; open && i < 64; ++i) {
        open = Send(chunked, chunk);
        pollfd ready{chunked, POLLIN, 0};
        open = open && ::poll(&ready, 1, 0) == 0;
    }
    const std::optional<std::string> refused = ReadToClose(chunked);
    ::close(chunked);
    ASSERT_TRUE(refused) << "the chunked body is still read";
    EXPECT_EQ(refused->substr(0, 12), "HTTP/1.1 503") << refused->substr(0, 300);

    // Once the stalled body goes, a body as large is read (and refused by
    // the remoting server as not a message).
    ::close(stalled);
    for (int attempt = 0; attempt < 100; ++attempt) {
        answer = Exchange(port, declared + std::string(700000, 'x'));
        if (answer.substr(0, 12) != "HTTP/1.1 503")
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 500") << answer.substr(0, 300);
}

// A body of unknown length is kept in parts while it arrives: it reaches
// the handler whole and in order, whatever sizes its chunks have.
TEST(HostileRequestTest, AChunkedBodyReachesTheHandlerWhole)
{
    testsvc::THTTPRoutes routes;
    routes.Post("/echo", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(request.body, "application/octet-stream");
    });
    testsvc::TEventHTTPServer http(std::move(routes), {}, 8 * 1024 * 1024);
    const int port = http.Start("127.0.0.1", 0);
    std::string body;
    for (std::size_t i = 0; body.size() < 2600 * 1024; ++i)
        body += std::to_string(i) + ',';
    std::string request = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0, size = 1; at < body.size(); at += size, size = size * 7 % 300007 + 1) {
        const std::string chunk = body.substr(at, size);
        char length[32];
        std::snprintf(length, sizeof(length), "%zx\r\n", chunk.size());
        request += length + chunk + "\r\n";
    }
    request += "0\r\n\r\n";
    const std::string answer = Exchange(port, request);
    ASSERT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer.substr(0, 300);
    const std::size_t end = answer.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(answer.compare(end + 4, std::string::npos, body) == 0)
        << answer.size() - end - 4 << " bytes answered of " << body.size();
}

// Idle connections from two addresses fill the limit: a new client gets in,
// and the connection idle longest makes room for it.
TEST(HostileRequestTest, AtTheConnectionLimitTheConnectionIdleLongestMakesRoom)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.MaxConnections = 8;
    host.SetLimits(limits);
    const int port = host.Start();
    std::vector<int> idle;
    for (size_t i = 0; i < limits.MaxConnections; ++i) {
        idle.push_back(Connect(port, i % 2 ? "127.0.0.1" : "127.0.5.2"));
        ASSERT_NE(idle.back(), -1);
        // In the order they came.
        std::this_thread::sleep_for(10ms);
    }
    for (int call = 0; call < 3; ++call) {
        const httplib::Result result = NormalGet(port);
        ASSERT_TRUE(result) << "call " << call << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
    }
    EXPECT_TRUE(ReadToClose(idle.front())) << "the idlest connection is still open";
    std::string received;
    pollfd ready{idle.back(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 200), 0) << "the newest idle connection was closed";
    for (const int fd : idle)
        ::close(fd);
}

} // namespace hostile_requests

namespace hostile_requests {

// Waits until the state holds; the time allowed only ends a test whose
// state never comes.
bool Await(const std::function<bool()> &state)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!state() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    return state();
}

// Requests that wait for their part of the reading memory leave the
// handlers to everyone else: with two handlers, one request being read and
// three waiting, a download is still answered.
TEST(HostileRequestTest, ARequestWaitingForReadingMemoryHoldsNoHandler)
{
    TROServerLimits readingLimits;
    readingLimits.ReadingMemory = 8 * 1024 * 1024;
    TROServer server(readingLimits);
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.Handlers = 2;
    host.SetLimits(limits);
    const int port = host.Start();

    // Each counts more than half of what large requests may take.
    const std::string soap = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<SOAP-ENV:Body><ns:Echo xmlns:ns=\"urn:L-Nobody\" a=\"" +
                             std::string(200 * 1024, 'x') + "\"></ns:Echo></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const std::string request = "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: text/xml\r\n"
                                "Content-Length: " + std::to_string(soap.size()) + "\r\n\r\n" + soap;
    std::vector<int> large;
    {
        // The first one read waits for the operations.
        const auto operations = server.LockOperations();
        for (int i = 0; i < 4; ++i) {
            large.push_back(Connect(port));
            ASSERT_TRUE(Send(large.back(), request));
        }
        ASSERT_TRUE(Await([&] { return server.ReadingNow() > 0 && server.ReadingWaiting() > 0; }));
        const httplib::Result result = NormalGet(port);
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
    }
    for (const int fd : large) {
        const std::optional<std::string> answer = ReadToClose(fd, 30s);
        ::close(fd);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->substr(0, 12), "HTTP/1.1 500") << answer->substr(0, 200);
        EXPECT_NE(answer->find("Unknown interface"), std::string::npos) << answer->substr(0, 400);
    }
    EXPECT_EQ(server.ReadingNow(), 0);
}

// A stop waits for the requests the handlers work on, and answers those
// still waiting for a handler at once rather than handling them first.
TEST(HostileRequestTest, AStopAnswersTheRequestsWaitingForAHandlerWithoutHandlingThem)
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int handled = 0;
    bool released = false;
    testsvc::THTTPRoutes routes;
    routes.Post("/work", [&](const httplib::Request &, httplib::Response &response) {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        ++handled;
        response.set_content("done", "text/plain");
    });
    testsvc::THTTPLimits limits;
    limits.Handlers = 2;
    testsvc::TEventHTTPServer server(std::move(routes), limits, 1024);
    const int port = server.Start("127.0.0.1", 0);
    constexpr int Requests = 12;
    std::vector<std::thread> clients;
    for (int i = 0; i < Requests; ++i)
        clients.emplace_back([port] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(30);
            client.Post("/work", "x", "text/plain");
        });
    ASSERT_TRUE(Await([&] { return server.Handling() == Requests; }));
    // Both handlers at work, not only given their requests.
    ASSERT_TRUE(Await([&] {
        std::lock_guard lock(mutex);
        return running == int(limits.Handlers);
    }));
    std::thread stop([&server] { server.Stop(); });
    ASSERT_TRUE(Await([&] { return server.Stopping(); }));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    stop.join();
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(handled, int(limits.Handlers));
}

// Uploads whose clients send their bodies' bytes and hang up at once: the
// hang-up comes behind the last bytes the host reads, and the memory their
// bodies held is given back at once, not at the idle timeout.
TEST(HostileRequestTest, BodiesOfClientsThatHungUpBehindTheirBytesAreGivenBack)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.BodyMemory = 4 * 1024 * 1024;
    limits.IdleTimeout = std::chrono::seconds(120);
    limits.BodyGrace = std::chrono::seconds(120);
    host.SetLimits(limits);
    const int port = host.Start();
    const std::string head = "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (int i = 0; i < 8; ++i) {
        const int fd = Connect(port);
        // Endless: the last chunk does not come.
        const std::string chunks = Chunks(120);
        ASSERT_TRUE(Send(fd, head + "Transfer-Encoding: chunked\r\n\r\n" + chunks.substr(0, chunks.size() - 5)));
        ::close(fd);
    }
    // A body that needs nearly all the memory for bodies is read (and refused
    // by the remoting server as not a message) once theirs are given back.
    const std::string large = head + "Content-Length: 4000000\r\n\r\n" + std::string(4000000, 'x');
    // Until then it is refused with 503, often before all of it is sent.
    std::string answer;
    EXPECT_TRUE(Await([&] {
        answer = Exchange(port, large);
        return answer.substr(0, 12) == "HTTP/1.1 500";
    })) << answer.substr(0, 300);
}

} // namespace hostile_requests
