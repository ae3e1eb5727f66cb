#include "BoundedHTTPServer.h"

#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace korv::testsvc {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server stops.
constexpr std::chrono::milliseconds StopCheck{100};

// Waits until the socket has the event or the deadline passes; false also
// when the server stops or the socket fails.
bool WaitForSocket(socket_t sock, short event, Clock::time_point deadline, const std::function<bool()> &stopping)
{
    for (;;) {
        if (stopping())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{sock, event, 0};
        const int ready = ::poll(&fd, 1, int(std::min(left, StopCheck).count()));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0)
            return (fd.revents & event) != 0 || (fd.revents & POLLHUP) != 0;
    }
}

// A client still sending a refused body would get a reset at the close,
// which may discard the answer before it reads it: stop writing, and take
// what it sends for a moment more.
void Linger(socket_t sock, const std::function<bool()> &stopping)
{
    constexpr std::chrono::seconds LingerTime{1};
    ::shutdown(sock, SHUT_WR);
    const auto deadline = Clock::now() + LingerTime;
    std::array<char, 16384> discard;
    while (WaitForSocket(sock, POLLIN, deadline, stopping) && ::recv(sock, discard.data(), discard.size(), 0) > 0) {
    }
}

void Address(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port)
{
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host.data(), socklen_t(host.size()),
                      service.data(), socklen_t(service.size()), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host.data();
    port = std::atoi(service.data());
}

// The connection as the request handling sees it: reads give up at the
// deadline of the part of the request being read, writes at the write
// timeout of each write.
class TDeadlineStream : public httplib::Stream {
public:
    TDeadlineStream(socket_t sock, std::chrono::microseconds writeTimeout, std::function<bool()> stopping)
        : m_sock(sock), m_writeTimeout(writeTimeout), m_stopping(std::move(stopping))
    {
    }

    void SetReadDeadline(Clock::time_point deadline) { m_readDeadline = deadline; }

    // From now on the body is read: a read waits until the deadline, and no
    // longer than the time by which the bytes received so far would have
    // come at the floor rate after the grace.
    void StartBody(Clock::time_point deadline, std::chrono::milliseconds grace, size_t minRate)
    {
        m_readDeadline = deadline;
        m_bodyStart = Clock::now();
        m_bodyGrace = grace;
        m_minBodyRate = minRate;
        m_bodyReceived = 0;
    }

    // From now on, reads deliver at most this many bytes more; past them a
    // read fails and the body counts as refused.
    void LimitBody(size_t bytes) { m_bodyLeft = bytes; }
    void RefuseBody() { m_bodyRefused = true; }
    bool BodyRefused() const { return m_bodyRefused; }

    bool is_readable() const override
    {
        if (m_offset < m_size || WaitForSocket(m_sock, POLLIN, ReadDeadline(), m_stopping))
            return true;
        m_readFailed = true;
        return false;
    }

    // A read ran past its deadline (or the server stops): whatever was
    // answered, the rest of the connection cannot be trusted.
    bool ReadFailed() const { return m_readFailed; }

    bool is_writable() const override
    {
        return WaitForSocket(m_sock, POLLOUT, Clock::now() + m_writeTimeout, m_stopping);
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset == m_size) {
            if (!is_readable())
                return -1;
            ssize_t count;
            do
                count = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            while (count < 0 && errno == EINTR);
            if (count <= 0)
                return count;
            m_offset = 0;
            m_size = size_t(count);
            m_bodyReceived += m_size;
        }
        const size_t count = std::min({size, m_size - m_offset, m_bodyLeft});
        if (count == 0) {
            m_bodyRefused = true;
            return -1;
        }
        std::copy_n(m_buffer.data() + m_offset, count, ptr);
        m_offset += count;
        m_bodyLeft -= count;
        return ssize_t(count);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t count;
        do
            count = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (count < 0 && errno == EINTR);
        return count;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getpeername(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            Address(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            Address(address, length, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    Clock::time_point ReadDeadline() const
    {
        if (m_minBodyRate == 0)
            return m_readDeadline;
        const auto earned = std::chrono::microseconds(std::chrono::microseconds::rep(m_bodyReceived * 1000000 / m_minBodyRate));
        return std::min(m_readDeadline, m_bodyStart + m_bodyGrace + earned);
    }

    socket_t m_sock;
    std::chrono::microseconds m_writeTimeout;
    std::function<bool()> m_stopping;
    Clock::time_point m_readDeadline = Clock::now();
    std::array<char, 4096> m_buffer{};
    size_t m_offset = 0;
    size_t m_size = 0;
    size_t m_bodyLeft = std::numeric_limits<size_t>::max();
    Clock::time_point m_bodyStart;
    std::chrono::milliseconds m_bodyGrace{0};
    size_t m_minBodyRate = 0; // 0: headers are read, or no floor
    size_t m_bodyReceived = 0;
    bool m_bodyRefused = false;
    mutable bool m_readFailed = false;
};

// The connection this thread serves, for the handlers that see only the
// request.
thread_local TDeadlineStream *t_connection = nullptr;

// Answers a request whose body is not read; the connection closes after it.
void RefuseBody(httplib::Response &response, int status, const std::string &reason)
{
    response.status = status;
    response.set_content(reason, "text/plain");
    if (t_connection)
        t_connection->RefuseBody();
}

void RefuseBody(httplib::Response &response, size_t limit)
{
    RefuseBody(response, 413, "The request body is larger than the limit of " + std::to_string(limit) + " bytes.");
}

// The library would inflate an encoded body past every limit on its bytes,
// and no client of these services encodes one (messages carry their own
// compression): any coding but "identity" is refused.
bool RefusedEncoding(const httplib::Request &request, httplib::Response &response)
{
    for (size_t i = 0; i < request.get_header_value_count("Content-Encoding"); ++i) {
        const std::string coding = request.get_header_value("Content-Encoding", i);
        if (coding.empty() || strcasecmp(coding.c_str(), "identity") == 0)
            continue;
        RefuseBody(response, 415, "A request body with Content-Encoding \"" + coding.substr(0, 64) +
                                      "\" is not accepted: send it as it is.");
        return true;
    }
    return false;
}

// Several ranges would be answered as one multipart body built in memory,
// a copy of the file for each range: a request is answered with one range
// or, asking for more, with the whole file.
void KeepOneRange(httplib::Request &request)
{
    if (request.ranges.size() > 1)
        request.ranges.clear();
}

// Runs each connection on a thread of its own: threads are started as
// connections need them, up to the limit, and kept for later connections.
class TConnectionWorkers : public httplib::TaskQueue {
public:
    explicit TConnectionWorkers(size_t limit) : m_limit(std::max<size_t>(limit, 1)) {}
    ~TConnectionWorkers() override { shutdown(); }

    void enqueue(std::function<void()> job) override
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_idle < m_jobs.size() && m_threads.size() < m_limit)
            m_threads.emplace_back([this] { Work(); });
        m_wake.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                --m_idle;
                // The connections still queued are closed by their jobs.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    const size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace

TBoundedHTTPServer::TBoundedHTTPServer(const THTTPLimits &limits) : m_limits(limits)
{
    new_task_queue = [limit = limits.MaxConnections] { return new TConnectionWorkers(limit); };
    const auto announcedTooLarge = [this](const httplib::Request &request) {
        return request.has_header("Content-Length") &&
               request.get_header_value<uint64_t>("Content-Length") > payload_max_length_;
    };
    // A client that waits for "100 Continue" sends nothing of a refused body.
    set_expect_100_continue_handler([this, announcedTooLarge](const httplib::Request &request,
                                                               httplib::Response &response) {
        if (RefusedEncoding(request, response))
            return response.status;
        if (!announcedTooLarge(request))
            return 100;
        RefuseBody(response, payload_max_length_);
        return 413;
    });
    set_pre_routing_handler([this, announcedTooLarge](const httplib::Request &request, httplib::Response &response) {
        if (RefusedEncoding(request, response))
            return HandlerResponse::Handled;
        if (!announcedTooLarge(request))
            return HandlerResponse::Unhandled;
        RefuseBody(response, payload_max_length_);
        return HandlerResponse::Handled;
    });
    // A chunked body that ran past the limit failed its read ("400"); the
    // refusals above have their answer already.
    set_error_handler(HandlerWithResponse([this](const httplib::Request &, httplib::Response &response) {
        if (!t_connection || !t_connection->BodyRefused() || response.status == 413 || response.status == 415)
            return HandlerResponse::Unhandled;
        RefuseBody(response, payload_max_length_);
        return HandlerResponse::Handled;
    }));
}

int TBoundedHTTPServer::Bind(const std::string &host, int port)
{
    if (port == 0)
        port = bind_to_any_port(host);
    else if (!bind_to_port(host, port))
        return -1;
    if (port > 0)
        ::listen(svr_sock_, SOMAXCONN);
    return port;
}

bool TBoundedHTTPServer::AwaitRequest(socket_t sock) const
{
    return WaitForSocket(sock, POLLIN, Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_),
                         [this] { return Stopping(); });
}

bool TBoundedHTTPServer::process_and_close_socket(socket_t sock)
{
    const auto writeTimeout = std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
    bool served = false;
    for (size_t left = std::max<size_t>(keep_alive_max_count_, 1); left > 0 && AwaitRequest(sock); --left) {
        TDeadlineStream stream(sock, writeTimeout, [this] { return Stopping(); });
        stream.SetReadDeadline(Clock::now() + m_limits.HeaderTimeout);
        t_connection = &stream;
        bool closed = false;
        served = process_request(stream, left == 1, closed, [&](httplib::Request &request) {
            KeepOneRange(request);
            stream.StartBody(Clock::now() + m_limits.BodyTimeout, m_limits.BodyGrace, m_limits.MinBodyRate);
            stream.LimitBody(payload_max_length_);
        });
        t_connection = nullptr;
        // A refused body was not read: the rest of the connection is its bytes.
        if (stream.BodyRefused())
            Linger(sock, [this] { return Stopping(); });
        if (!served || closed || stream.ReadFailed() || stream.BodyRefused())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace korv::testsvc
