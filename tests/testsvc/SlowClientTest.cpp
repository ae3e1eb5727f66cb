// Clients that send their requests a little at a time, or nothing at all:
// the HTTP host keeps answering everyone else, and cuts off a request that
// does not arrive in time. Requests whose answer would cost far more than
// their bytes (bodies past the limit, encoded bodies, many ranges) are
// answered without it.
#include "ChatService.h"
#include "Exception.h"
#include "HTTPServiceHost.h"
#include "RawConnection.h"
#include "ROServer.h"
#include "ROZlib.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace korv;

namespace {

using test::Connect;
using test::Send;

// Reads what the host sent within the wait; false once it closed the
// connection.
bool StillOpen(int fd, std::string &received, int waitMs)
{
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, waitMs) > 0) {
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0)
            return false;
        received.append(buffer, size_t(count));
        waitMs = 0;
    }
    return true;
}

// Reads what the host sends until it closes the connection; false when it
// did not close it within the wait.
bool ClosedWithin(int fd, std::string &received, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0)
            return true;
        received.append(buffer, size_t(count));
    }
}

httplib::Result NormalGet(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Get("/updates/Setup.bin");
}

TEST(HTTPServiceHostTest, SlowAndIdleClientsDoNotHoldBackANormalCall)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start();

    // 32 clients that send a header line now and then, and 16 that send
    // nothing: together far more than a fixed pool of workers.
    std::vector<int> slow;
    std::vector<int> idle;
    for (int i = 0; i < 32; ++i) {
        slow.push_back(Connect(port));
        ASSERT_NE(slow.back(), -1);
        ASSERT_TRUE(Send(slow.back(), "GET /updates/Setup.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    for (int i = 0; i < 16; ++i) {
        idle.push_back(Connect(port));
        ASSERT_NE(idle.back(), -1);
    }
    std::atomic<bool> done = false;
    std::thread dribble([&] {
        for (int line = 0; !done; ++line) {
            for (const int fd : slow)
                Send(fd, "X-Slow-" + std::to_string(line) + ": 1\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    // Let the slow clients take their places first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The slow clients go on sending until after the call, whose time limit
    // is half their deadline for the headers.
    const httplib::Result result = NormalGet(port);
    done = true;
    dribble.join();
    for (const int fd : slow)
        ::close(fd);
    for (const int fd : idle)
        ::close(fd);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body.size(), size_t(testsvc::THTTPServiceHost::SampleSetup().size()));
}

// Whether the host closed the connection (or failed it); what it sent is
// dropped.
bool ClosedByHost(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0)
        return false;
    char buffer[4096];
    return ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0;
}

// A waiting client costs the host a socket, not a thread: hundreds of
// connections that send nothing, or a part of their body and then nothing,
// leave a normal call answered while every one of them is still held.
TEST(HTTPServiceHostTest, AnswersANormalCallWhileHundredsOfConnectionsWait)
{
    struct Case {
        const char *name;
        std::string start;
    };
    const Case cases[] = {
        {"idle", ""},
        {"stalled body", "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000000\r\n\r\n" +
                             std::string(64 * 1024, 'x')},
    };
    constexpr int Waiting = 300;
    // Deadlines far past the set-up of every connection, however long a
    // busy machine takes for it: each one is still held at the call.
    testsvc::THTTPLimits patient;
    patient.HeaderTimeout = patient.BodyTimeout = patient.BodyGrace = std::chrono::minutes(10);
    patient.IdleTimeout = std::chrono::minutes(10);
    patient.MinBodyRate = 0;
    for (const Case &c : cases) {
        TROServer server;
        testsvc::THTTPServiceHost host(server);
        host.SetLimits(patient);
        const int port = host.Start();
        std::vector<int> waiting;
        for (int i = 0; i < Waiting; ++i) {
            waiting.push_back(Connect(port));
            ASSERT_NE(waiting.back(), -1) << c.name;
            if (!c.start.empty()) {
                ASSERT_TRUE(Send(waiting.back(), c.start)) << c.name;
            }
        }
        const httplib::Result result = NormalGet(port);
        int closed = 0;
        for (const int fd : waiting) {
            closed += ClosedByHost(fd);
            ::close(fd);
        }
        ASSERT_TRUE(result) << c.name << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << c.name;
        // Answered only once the host let some of them go: they held it.
        EXPECT_EQ(closed, 0) << c.name << ": the call waited for waiting connections to end";
    }
}

// A second host on a port in use is refused in a sentence, never handed a
// share of the first one's connections; the first answers as before.
TEST(HTTPServiceHostTest, APortInUseIsRefusedNotShared)
{
    TROServer server;
    testsvc::THTTPServiceHost first(server);
    const int port = first.Start();
    testsvc::THTTPServiceHost second(server);
    QString refusal;
    try {
        second.Start(port);
    } catch (const Exception &error) {
        refusal = error.Message();
    }
    EXPECT_EQ(refusal, QStringLiteral("Port 127.0.0.1:%1 is in use, perhaps by another copy of the test services: "
                                      "this copy does not start.")
                           .arg(port));
    for (int i = 0; i < 10; ++i) {
        const httplib::Result result = NormalGet(port);
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
    }
}

TEST(HTTPServiceHostTest, ARequestThatDoesNotArriveInTimeIsCutOff)
{
    struct Case {
        const char *name;
        std::string start;
        std::string dribble;
    };
    const Case cases[] = {
        {"headers", "GET /updates/Setup.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"},
        {"body", "POST /bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n", "x"},
    };
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.HeaderTimeout = std::chrono::milliseconds(300);
    limits.BodyTimeout = std::chrono::milliseconds(300);
    host.SetLimits(limits);
    const int port = host.Start();
    for (const Case &c : cases) {
        const int fd = Connect(port);
        ASSERT_NE(fd, -1);
        std::string received;
        bool open = Send(fd, c.start);
        // Far longer than the deadlines: 200 pieces, 50 ms apart.
        for (int i = 0; open && i < 200; ++i)
            open = Send(fd, c.dribble) && StillOpen(fd, received, 50);
        ::close(fd);
        EXPECT_FALSE(open) << c.name << ": the host still waits for the request";
        EXPECT_EQ(received.rfind("HTTP/1.1 200", 0), std::string::npos) << c.name << ": " << received;
    }
    // A request in one piece still works.
    const httplib::Result result = NormalGet(port);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
}

// A body that falls behind the floor rate is cut off after the grace, long
// before the body timeout, while a body that keeps coming above the rate is
// read whole however long it takes past the grace, and its client is
// answered though the slow ones had every worker.
TEST(HTTPServiceHostTest, ABodySlowerThanTheFloorRateIsCutOff)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    testsvc::THTTPLimits limits;
    limits.BodyGrace = std::chrono::milliseconds(200);
    limits.MinBodyRate = 1024;
    limits.MaxConnections = 4;
    host.SetLimits(limits);
    const int port = host.Start();

    // A byte every 50 ms, for up to 10 s: far below the floor, and far
    // within the body timeout.
    std::vector<int> slow;
    for (size_t i = 0; i < limits.MaxConnections; ++i) {
        slow.push_back(Connect(port));
        ASSERT_NE(slow.back(), -1);
        ASSERT_TRUE(Send(slow.back(), "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n"));
    }
    std::atomic<int> cutOff = 0;
    std::vector<std::thread> dribblers;
    for (const int fd : slow)
        dribblers.emplace_back([fd, &cutOff] {
            std::string received;
            bool open = true;
            for (int i = 0; open && i < 200; ++i)
                open = Send(fd, "x") && StillOpen(fd, received, 50);
            if (!open && received.rfind("HTTP/1.1 200", 0) == std::string::npos)
                ++cutOff;
        });

    // 40 KB in pieces of 2 KB 50 ms apart: a second, some 40 times the floor.
    const int steady = Connect(port);
    ASSERT_NE(steady, -1);
    constexpr int Pieces = 20;
    const std::string piece(2000, 'x');
    ASSERT_TRUE(Send(steady, "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(Pieces * piece.size()) + "\r\n\r\n"));
    for (int i = 0; i < Pieces; ++i) {
        ASSERT_TRUE(Send(steady, piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string answer;
    EXPECT_TRUE(ClosedWithin(steady, answer, 30000));
    ::close(steady);
    for (std::thread &dribbler : dribblers)
        dribbler.join();
    for (const int fd : slow)
        ::close(fd);
    EXPECT_EQ(cutOff, int(slow.size()));
    // Read whole, and refused as not a message by the remoting server.
    EXPECT_EQ(answer.rfind("HTTP/1.1 500", 0), 0u) << answer;
}

// The test paths that answer without end are served to the tests that ask
// for them; for any other host they are a POST like any other.
TEST(HTTPServiceHostTest, TheMisbehavingTestPathsAreServedOnlyWhenAsked)
{
    for (const bool asked : {false, true}) {
        TROServer server;
        testsvc::THTTPServiceHost host(server);
        if (asked)
            host.ServeMisbehavingPaths();
        const int port = host.Start();
        for (const std::string path : {"/test/trickle", "/test/flood"}) {
            const int fd = Connect(port);
            ASSERT_NE(fd, -1);
            ASSERT_TRUE(Send(fd, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 7\r\n\r\nrequest"));
            // Up to the status line: a flood has no end to read to.
            std::string received;
            for (int wait = 0; wait < 6 && received.find("\r\n") == std::string::npos; ++wait) {
                pollfd ready{fd, POLLIN, 0};
                char buffer[4096];
                const ssize_t count = ::poll(&ready, 1, 10000) > 0 ? ::recv(fd, buffer, sizeof(buffer), 0) : 0;
                if (count <= 0)
                    break;
                received.append(buffer, size_t(count));
            }
            ::close(fd);
            EXPECT_EQ(received.substr(0, 12), asked ? "HTTP/1.1 200" : "HTTP/1.1 500") << path << " asked " << asked;
        }
    }
}

// A body past the route's limit is refused before it is read: announced by
// its Content-Length, at once; sent in chunks, as soon as it passes the
// limit. A body at the limit is still read.
TEST(HTTPServiceHostTest, ABodyPastItsLimitIsRefusedUnread)
{
    TROServerLimits limits;
    limits.MaxRequestSize = 1024 * 1024;
    TROServer server(limits);
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start();
    const size_t limit = size_t(server.MaxRequestStreamSize());
    const std::string refused = "HTTP/1.1 413";

    // Announced, and not a byte of it sent.
    int fd = Connect(port);
    ASSERT_NE(fd, -1);
    std::string received;
    ASSERT_TRUE(Send(fd, "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n"));
    EXPECT_TRUE(ClosedWithin(fd, received, 2000));
    EXPECT_EQ(received.rfind(refused, 0), 0u) << received;
    ::close(fd);

    // In chunks of 64 KB, without end.
    fd = Connect(port);
    ASSERT_NE(fd, -1);
    received.clear();
    bool open = Send(fd, "POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    size_t sent = 0;
    while (open && sent < 16 * limit) {
        open = Send(fd, chunk) && StillOpen(fd, received, 0);
        sent += chunk.size();
    }
    const bool closed = ClosedWithin(fd, received, 2000);
    ::close(fd);
    EXPECT_TRUE(closed) << "the host still reads the body after " << sent << " bytes";
    EXPECT_EQ(received.rfind(refused, 0), 0u) << received.substr(0, 200);

    // At the limit: read, and answered by the server (not a message).
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);
    const httplib::Result result = client.Post("/BIN", std::string(limit, 'x'), "application/octet-stream");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 500);
    EXPECT_NE(result->body.find("The request is not a message"), std::string::npos);
}

// A body with a Content-Encoding is refused before the library inflates
// it: on the remoting route and on the chat service's, each with bodies
// that inflate past its limit.
TEST(HTTPServiceHostTest, AnEncodedBodyIsRefusedUninflated)
{
    TROServer main;
    TROServer chat(testsvc::ChatServerLimits());
    for (TROServer *server : {&main, &chat}) {
        testsvc::THTTPServiceHost host(*server);
        const int port = host.Start();
        // Small on the wire, past the route's limit once inflated.
        const QByteArray body = ZlibCompress(QByteArray(server->MaxRequestStreamSize() + 1024 * 1024, '\0'));
        ASSERT_LT(body.size(), server->MaxRequestStreamSize());
        for (const char *coding : {"gzip", "deflate"}) {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10);
            const httplib::Result result = client.Post("/BIN", {{"Content-Encoding", coding}},
                                                       body.constData(), size_t(body.size()),
                                                       "application/octet-stream");
            const std::string what = std::string(coding) + " to a route of " +
                                     std::to_string(server->MaxRequestStreamSize()) + " bytes";
            ASSERT_TRUE(result) << what << ": " << httplib::to_string(result.error());
            EXPECT_EQ(result->status, 415) << what << ": " << result->body.substr(0, 200);
            EXPECT_NE(result->body.find("Content-Encoding"), std::string::npos) << what << ": " << result->body;
        }
    }
}

// A request for many ranges of a download gets the file once, whole; one
// range gets that range.
TEST(HTTPServiceHostTest, ManyRangesAreAnsweredWithTheWholeFileAndOneWithItsRange)
{
    TROServer server;
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start();
    const QByteArray setup = testsvc::THTTPServiceHost::SampleSetup();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);

    std::string ranges = "bytes=0-";
    for (int i = 0; i < 50; ++i)
        ranges += ",0-";
    httplib::Result result = client.Get("/updates/Setup.bin", {{"Range", ranges}});
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body.size(), size_t(setup.size()));
    EXPECT_FALSE(result->has_header("Content-Range"));

    result = client.Get("/updates/Setup.bin", {{"Range", "bytes=1000-1999"}});
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 206);
    EXPECT_EQ(result->get_header_value("Content-Range"), "bytes 1000-1999/" + std::to_string(setup.size()));
    EXPECT_EQ(result->body, setup.sliced(1000, 1000).toStdString());
}

} // namespace
