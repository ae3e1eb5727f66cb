#include "EventHTTPServer.h"

#include "Exception.h"
#include "HTTPRequestHead.h"

#include <httplib.h>
#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <strings.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace korv::testsvc {

namespace {

const std::string BodiesFull = "The service is taking in as many request bodies as it can hold: "
                               "send the request again in a moment.";

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point Never = Clock::time_point::max();

// How often the watchdog looks at the deadlines, and how long a paused
// answer waits before its provider is asked again.
constexpr std::chrono::milliseconds Tick{25};
constexpr std::chrono::milliseconds PauseTime{50};
// How long a refused body is taken, unread, after its answer.
constexpr std::chrono::seconds LingerTime{1};

// Descriptors each connection costs: MHD's and the watchdog's duplicate.
constexpr rlim_t DescriptorsPerConnection = 2;
constexpr rlim_t SpareDescriptors = 256;
// Connections past the limit that the library still takes, so that the
// idle longest can make room for them.
constexpr std::size_t EvictionRoom = 64;
// Once bodies of this size in all have been given back, the watchdog hands
// free memory back to the system, at most once a TrimTime.
constexpr std::size_t TrimAfter = 1024 * 1024;
constexpr std::chrono::seconds TrimTime{1};
// A body of no more than this is always taken.
constexpr std::size_t SmallBody = 64 * 1024;
// Query parameters a request line may carry: each takes a record of the
// connection's memory (THTTPLimits::ConnectionMemory).
constexpr std::size_t MaxQueryParameters = 100;
// A body of unknown length arrives in blocks of this size: grown as one
// string it would be copied whole at every step on the polling thread.
constexpr std::size_t BodyBlock = 1024 * 1024;

// Connections need descriptors: take what the hard limit allows, and
// answers how many connections that leaves room for.
std::size_t ConnectionRoom(std::size_t wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::min<std::size_t>(wanted, 256);
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t room = limit.rlim_cur > SpareDescriptors * 2
                            ? (limit.rlim_cur - SpareDescriptors) / DescriptorsPerConnection
                            : limit.rlim_cur / (DescriptorsPerConnection * 2);
    return std::min<std::size_t>(wanted, std::size_t(room));
}

// A listening socket of this process alone (no SO_REUSEPORT: a second
// server on a port in use is refused, never handed half its connections).
int Listen(const std::string &host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw Exception(QStringLiteral("The test services cannot listen on \"%1\": it is not an IPv4 address.")
                            .arg(QString::fromStdString(host)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw Exception(QStringLiteral("The test services cannot open a socket: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Lets a restart take the port while the last run's connections linger
    // in TIME_WAIT; a port someone listens on stays refused.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        const QString where = QStringLiteral("%1:%2").arg(QString::fromStdString(host)).arg(port);
        if (error == EADDRINUSE)
            throw Exception(QStringLiteral("Port %1 is in use, perhaps by another copy of the test services: "
                                           "this copy does not start.")
                                .arg(where));
        throw Exception(QStringLiteral("The test services cannot listen on %1: %2.")
                            .arg(where, QString::fromLocal8Bit(std::strerror(error))));
    }
    return fd;
}

int BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

MHD_Result AddValue(void *target, MHD_ValueKind, const char *key, const char *value)
{
    static_cast<httplib::Headers *>(target)->emplace(key, value ? value : "");
    return MHD_YES;
}

// A request for one range of content; several ranges are answered with the
// whole content, so no request makes a copy of it for each.
std::optional<TContentRange> OneRange(const httplib::Request &request, std::size_t size)
{
    if (request.ranges.size() != 1)
        return std::nullopt;
    const auto [first, last] = request.ranges.front();
    return ContentRange(first, last, size);
}

void AddHeaders(MHD_Response *answer, const httplib::Headers &headers)
{
    for (const auto &[key, value] : headers)
        if (strcasecmp(key.c_str(), "Content-Length") != 0 && strcasecmp(key.c_str(), "Transfer-Encoding") != 0)
            MHD_add_response_header(answer, key.c_str(), value.c_str());
}

// A response whose content is a string: handed over, not copied.
MHD_Response *ContentAnswer(std::string content, std::size_t offset, std::size_t length)
{
    auto *kept = new std::string(std::move(content));
    return MHD_create_response_from_buffer_with_free_callback_cls(
        length, kept->data() + offset, [](void *data) { delete static_cast<std::string *>(data); }, kept);
}

} // namespace

// A connection as the watchdog sees it.
struct TEventHTTPServer::TConnection {
    MHD_Connection *Handle = nullptr;
    // A duplicate of MHD's socket: shutting it down ends the connection
    // without racing MHD's close of its own descriptor.
    int Socket = -1;
    Clock::time_point Deadline = Never;
    // While a body arrives: its start and bytes, for the floor rate.
    bool InBody = false;
    Clock::time_point BodyStart;
    std::size_t BodyReceived = 0;
    // A paused answer, resumed by the watchdog at this time.
    Clock::time_point ResumeAt = Never;
    // When a request or its bytes last came: at the connection limit, the
    // connection idle longest is closed for a new one.
    Clock::time_point LastActive = Clock::now();
    bool Cut = false;
    // The peer hung up; the library is told once it has read all before.
    bool HungUp = false;
    // The query parameters of the request line, when past the bound: its
    // query was cut before the library read it.
    std::size_t ParametersCut = 0;
};

// One request and its answer.
struct TEventHTTPServer::TExchange {
    httplib::Request Request;
    httplib::Response Response;
    const THTTPRoutes::WaitingHandler *Route = nullptr;
    std::vector<std::string> Groups;
    // What a waiting handler keeps between its calls.
    std::shared_ptr<void> State;
    // The part of the memory for bodies this body holds.
    std::size_t Reserved = 0;
    // The body's bytes so far; a body of unknown length is kept in blocks
    // until its request is handled (Gather).
    std::size_t Received = 0;
    bool Blocked = false;
    std::vector<std::string> Blocks;

    void Append(const char *data, std::size_t size)
    {
        Received += size;
        if (!Blocked) {
            Request.body.append(data, size);
            return;
        }
        while (size > 0) {
            if (Blocks.empty() || Blocks.back().size() == Blocks.back().capacity()) {
                // The blocks hold no more than the body's part of the
                // memory for bodies (its bytes so far are `held`, every
                // block full): memory the allocator handed out before is
                // resident whole, written or not.
                const std::size_t held = Received - size;
                Blocks.emplace_back();
                Blocks.back().reserve(std::clamp<std::size_t>(Reserved - held, 1, BodyBlock));
            }
            std::string &block = Blocks.back();
            const std::size_t part = std::min(size, block.capacity() - block.size());
            block.append(data, part);
            data += part;
            size -= part;
        }
    }
    // The body whole, on a handler's thread: each block is given back as
    // soon as it is copied.
    void Gather()
    {
        if (Blocks.empty())
            return;
        Request.body.reserve(Received);
        for (std::string &block : Blocks) {
            Request.body.append(block);
            std::string().swap(block);
        }
        Blocks.clear();
    }
    void Drop()
    {
        std::string().swap(Request.body);
        Blocks.clear();
        Blocks.shrink_to_fit();
        Received = 0;
    }
    enum class Stage { Receiving, Refused, RefusedOnTheWay, Handling, Answered } Stage = Stage::Receiving;
    // Set by the handler's thread before it resumes the connection.
    std::atomic<bool> Ready{false};
};

// A content provider's answer, asked for more on the polling thread as the
// connection can take it. A provider that has nothing yet (writes nothing
// and goes on) pauses the connection for a moment rather than being asked
// again at once.
struct TEventHTTPServer::TStream {
    TEventHTTPServer *Server = nullptr;
    MHD_Connection *Connection = nullptr;
    httplib::ContentProvider Provider;
    std::size_t Length = 0; // 0 with Chunked: unknown
    bool Chunked = false;
    std::string Pending;
    std::size_t PendingOffset = 0;
    bool Done = false;

    static ssize_t Read(void *self, uint64_t position, char *buffer, std::size_t room)
    {
        auto &stream = *static_cast<TStream *>(self);
        if (stream.PendingOffset == stream.Pending.size()) {
            stream.Pending.clear();
            stream.PendingOffset = 0;
            if (stream.Done)
                return MHD_CONTENT_READER_END_OF_STREAM;
            httplib::DataSink sink;
            sink.write = [&stream](const char *data, std::size_t size) {
                stream.Pending.append(data, size);
                return true;
            };
            sink.is_writable = [] { return true; };
            sink.done = [&stream] { stream.Done = true; };
            const std::size_t left = stream.Chunked ? 0 : stream.Length - std::size_t(position);
            if (!stream.Provider(std::size_t(position), left, sink))
                return MHD_CONTENT_READER_END_WITH_ERROR;
            if (stream.Pending.empty()) {
                if (stream.Done)
                    return MHD_CONTENT_READER_END_OF_STREAM;
                auto *state = static_cast<TConnection *>(
                    MHD_get_connection_info(stream.Connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
                return state && stream.Server->Pause(*state) ? 0 : MHD_CONTENT_READER_END_WITH_ERROR;
            }
        }
        const std::size_t count = std::min(room, stream.Pending.size() - stream.PendingOffset);
        std::memcpy(buffer, stream.Pending.data() + stream.PendingOffset, count);
        stream.PendingOffset += count;
        return ssize_t(count);
    }
};

// Runs the handlers: a fixed number of threads taking requests in the order
// they came.
class TEventHTTPServer::TPool {
public:
    explicit TPool(std::size_t threads)
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
            m_threads.emplace_back([this] { Work(); });
    }
    ~TPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }
    void Enqueue(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

struct TEventHTTPServer::TCallbacks {
    static MHD_Result Access(void *self, MHD_Connection *connection, const char *url, const char *method,
                             const char *version, const char *data, std::size_t *size, void **context)
    {
        auto &server = *static_cast<TEventHTTPServer *>(self);
        auto *state = static_cast<TConnection *>(
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
        if (!state)
            return MHD_NO;
        auto *exchange = static_cast<TExchange *>(*context);
        if (!exchange) {
            exchange = new TExchange;
            *context = exchange;
            server.BeginRequest(connection, *state, *exchange, url, method, version);
            return MHD_YES;
        }
        if (*size > 0) {
            if (exchange->Stage == TExchange::Stage::Receiving) {
                const std::size_t needed = exchange->Received + *size;
                if (needed > server.m_payloadLimit) {
                    if (!server.RefuseRest(*state, *exchange, 413, server.TooLarge()))
                        return MHD_NO;
                } else if (!server.ReserveBody(*exchange, needed)) {
                    if (!server.RefuseRest(*state, *exchange, 503, BodiesFull))
                        return MHD_NO;
                } else
                    exchange->Append(data, *size);
            }
            {
                std::lock_guard lock(server.m_mutex);
                state->LastActive = Clock::now();
                state->BodyReceived += *size;
                if (state->InBody)
                    state->Deadline = server.BodyDeadline(*state);
            }
            *size = 0;
            return MHD_YES;
        }
        switch (exchange->Stage) {
        case TExchange::Stage::Receiving:
            server.Dispatch(connection, *state, *exchange);
            break;
        case TExchange::Stage::Handling:
            if (exchange->Ready)
                server.Answer(connection, *exchange);
            break;
        case TExchange::Stage::RefusedOnTheWay:
            // Answered already: nothing more goes on this connection.
            return MHD_NO;
        case TExchange::Stage::Refused:
        case TExchange::Stage::Answered:
            break;
        }
        return MHD_YES;
    }

    static void Completed(void *self, MHD_Connection *connection, void **context, MHD_RequestTerminationCode)
    {
        auto &server = *static_cast<TEventHTTPServer *>(self);
        std::unique_ptr<TExchange> exchange(static_cast<TExchange *>(*context));
        *context = nullptr;
        if (exchange)
            server.ReleaseBody(std::move(exchange));
        auto *state = static_cast<TConnection *>(
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
        if (!state)
            return;
        std::lock_guard lock(server.m_mutex);
        state->InBody = false;
        state->LastActive = Clock::now();
        state->Deadline = Clock::now() + server.m_limits.HeaderTimeout;
    }

    // The request line's address, before the library reads its query into
    // the connection's memory, where each parameter takes a record: one too
    // many there and the library drops the request without an answer. A
    // query past the bound is cut off here (the library's own buffer, which
    // it reads next) and the request refused in a sentence.
    static void *Address(void *, const char *uri, MHD_Connection *connection)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto *state = info ? static_cast<TConnection *>(info->socket_context) : nullptr;
        char *query = uri ? const_cast<char *>(std::strchr(uri, '?')) : nullptr;
        if (!state || !query)
            return nullptr;
        std::size_t parameters = 1;
        for (const char *c = query + 1; *c; ++c)
            parameters += *c == '&' || *c == ';';
        if (parameters > MaxQueryParameters) {
            query[1] = '\0';
            state->ParametersCut = parameters;
        }
        return nullptr;
    }

    static void Notify(void *self, MHD_Connection *connection, void **context, MHD_ConnectionNotificationCode what)
    {
        auto &server = *static_cast<TEventHTTPServer *>(self);
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            server.m_handedOver.fetch_sub(1);
            auto *state = new TConnection;
            state->Handle = connection;
            state->Socket = ::fcntl(MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd,
                                    F_DUPFD_CLOEXEC, 0);
            state->Deadline = Clock::now() + server.m_limits.HeaderTimeout;
            *context = state;
            std::lock_guard lock(server.m_mutex);
            server.m_connections.insert(state);
            epoll_event hangUp{};
            hangUp.events = EPOLLRDHUP | EPOLLONESHOT;
            hangUp.data.ptr = state;
            if (state->Socket >= 0)
                ::epoll_ctl(server.m_hangUps, EPOLL_CTL_ADD, state->Socket, &hangUp);
            if (++server.m_open > server.m_connectionLimit)
                server.CloseIdlest(*state);
            return;
        }
        auto *state = static_cast<TConnection *>(*context);
        if (!state)
            return;
        {
            std::lock_guard lock(server.m_mutex);
            server.m_connections.erase(state);
            if (state->Socket >= 0)
                ::epoll_ctl(server.m_hangUps, EPOLL_CTL_DEL, state->Socket, nullptr);
            if (!state->Cut)
                --server.m_open;
        }
        if (state->Socket >= 0)
            ::close(state->Socket);
        delete state;
        *context = nullptr;
    }
};

TEventHTTPServer::TEventHTTPServer(THTTPRoutes routes, const THTTPLimits &limits, std::size_t payloadLimit)
    : m_routes(std::move(routes)), m_limits(limits), m_payloadLimit(payloadLimit)
{
}

TEventHTTPServer::~TEventHTTPServer()
{
    Stop();
}

void TEventHTTPServer::UseTLS(std::string certificate, std::string key)
{
    m_certificate = std::move(certificate);
    m_key = std::move(key);
}

int TEventHTTPServer::Start(const std::string &host, int port)
{
    Stop();
    const int listener = Listen(host, port);
    const int bound = BoundPort(listener);
    const auto seconds = [](std::chrono::seconds time) { return unsigned(std::max<long long>(time.count(), 1)); };
    m_stopping = false;
    m_pool = std::make_unique<TPool>(m_limits.Handlers);
    const bool tls = !m_key.empty();
    // The library takes a few connections past the limit: each closes the
    // connection idle longest, whatever its address.
    const std::size_t room = ConnectionRoom(m_limits.MaxConnections + EvictionRoom);
    m_connectionLimit = room >= m_limits.MaxConnections + EvictionRoom
                            ? m_limits.MaxConnections
                            : std::max<std::size_t>(1, room - std::min(EvictionRoom, room / 2));
    m_open = 0;
    m_bodies = 0;
    m_handedOver = 0;
    m_hangUps = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<MHD_OptionItem> options{
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(room), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(m_limits.ConnectionMemory), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(seconds(m_limits.IdleTimeout)), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&TCallbacks::Notify), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&TCallbacks::Completed), this},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&TCallbacks::Address), this},
    };
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, m_certificate.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, m_key.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    // The library takes ten connections a round of its polling: a crowd
    // that connects again and again would queue new clients behind it for
    // seconds. They are taken here as they come, and handed over.
    // Three polling threads, each with a library server of its own (the
    // library's own pool of them hangs now and then), share the reading:
    // the fewer connections each has, the sooner it comes round to a new
    // one, however busy a crowd's bodies keep the rest.
    for (MHD_Daemon *&daemon : m_daemons)
        daemon = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC |
                                      MHD_ALLOW_SUSPEND_RESUME | (tls ? MHD_USE_TLS : 0),
                                  0, nullptr, nullptr, &TCallbacks::Access, this, MHD_OPTION_ARRAY, options.data(),
                                  MHD_OPTION_END);
    m_daemon = m_daemons[0];
    m_stopAccepting = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopAccepting < 0 || std::count(std::begin(m_daemons), std::end(m_daemons), nullptr) > 0) {
        for (MHD_Daemon *&daemon : m_daemons) {
            if (daemon)
                MHD_stop_daemon(daemon);
            daemon = nullptr;
        }
        if (m_stopAccepting >= 0)
            ::close(m_stopAccepting);
        m_stopAccepting = -1;
        m_daemon = nullptr;
    }
    if (!m_daemon) {
        ::close(listener);
        ::close(m_hangUps);
        m_hangUps = -1;
        m_pool.reset();
        if (tls)
            throw Exception(QStringLiteral("The certificate and key given cannot serve https on %1:%2.")
                                .arg(QString::fromStdString(host))
                                .arg(bound));
        throw Exception(QStringLiteral("The test services cannot serve on %1:%2.")
                            .arg(QString::fromStdString(host))
                            .arg(bound));
    }
    m_listener = listener;
    m_watchdog = std::thread([this] { Watch(); });
    m_acceptor = std::thread([this, listener, room] { Accept(listener, room); });
    return bound;
}

void TEventHTTPServer::Accept(int listener, std::size_t room)
{
    // Past the library's connection limit it would close what it is handed
    // without a word: until it has room, new clients wait in the backlog.
    constexpr int LookAgainMs = 10;
    for (;;) {
        // The new connection goes to the polling thread with fewer.
        std::size_t connections = 0;
        std::size_t fewest = std::numeric_limits<std::size_t>::max();
        MHD_Daemon *daemon = m_daemons[0];
        for (MHD_Daemon *candidate : m_daemons) {
            const MHD_DaemonInfo *info = MHD_get_daemon_info(candidate, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
            const std::size_t count = info ? info->num_connections : 0;
            connections += count;
            if (count < fewest) {
                fewest = count;
                daemon = candidate;
            }
        }
        const bool full = connections + m_handedOver.load() + 1 >= room;
        pollfd ready[2] = {{m_stopAccepting, POLLIN, 0}, {full ? -1 : listener, POLLIN, 0}};
        if (::poll(ready, 2, full ? LookAgainMs : -1) < 0 && errno != EINTR)
            return;
        if (ready[0].revents)
            return;
        if (!(ready[1].revents & POLLIN))
            continue;
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors or memory: the connection waits a moment
            // rather than the thread spinning on it.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(ready, 1, LookAgainMs);
            continue;
        }
        m_handedOver.fetch_add(1);
        // The library closes the socket when it cannot take it.
        if (MHD_add_connection(daemon, fd, reinterpret_cast<sockaddr *>(&address), length) != MHD_YES)
            m_handedOver.fetch_sub(1);
    }
}

void TEventHTTPServer::Stop()
{
    if (!m_daemon)
        return;
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        // Handlers running finish and give their connections back; paused
        // answers are resumed to end.
        m_wake.wait(lock, [this] { return m_handling == 0; });
        for (TConnection *state : m_connections)
            if (state->ResumeAt != Never) {
                state->ResumeAt = Never;
                MHD_resume_connection(state->Handle);
            }
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    const uint64_t one = 1;
    if (::write(m_stopAccepting, &one, sizeof(one)) < 0) {
        // An eventfd's counter does not fill up with one write.
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (MHD_Daemon *&daemon : m_daemons) {
        MHD_stop_daemon(daemon);
        daemon = nullptr;
    }
    m_daemon = nullptr;
    ::close(m_listener);
    m_listener = -1;
    ::close(m_stopAccepting);
    m_stopAccepting = -1;
    ::close(m_hangUps);
    m_hangUps = -1;
    m_pool.reset();
}

std::size_t TEventHTTPServer::Handling() const
{
    std::lock_guard lock(m_mutex);
    return m_handling;
}

bool TEventHTTPServer::Stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

std::size_t TEventHTTPServer::CutOff() const
{
    std::lock_guard lock(m_mutex);
    return m_cutOff;
}

std::chrono::steady_clock::time_point TEventHTTPServer::BodyDeadline(const TConnection &state) const
{
    const Clock::time_point cap = state.BodyStart + m_limits.BodyTimeout;
    if (m_limits.MinBodyRate == 0)
        return cap;
    const auto earned = std::chrono::microseconds(
        std::chrono::microseconds::rep(state.BodyReceived * 1000000 / m_limits.MinBodyRate));
    return std::min(cap, state.BodyStart + m_limits.BodyGrace + earned);
}

void TEventHTTPServer::BeginRequest(MHD_Connection *connection, TConnection &state, TExchange &exchange,
                                    const char *url, const char *method, const char *version)
{
    httplib::Request &request = exchange.Request;
    request.method = method;
    request.path = url;
    request.target = url;
    request.version = version;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &AddValue, &request.headers);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &AddValue, &request.params);
    if (const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        char address[INET6_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(info->client_addr);
        if (in->sin_family == AF_INET && ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof(address))) {
            request.remote_addr = address;
            request.remote_port = ntohs(in->sin_port);
        }
    }
    {
        std::lock_guard lock(m_mutex);
        state.LastActive = Clock::now();
        state.InBody = true;
        state.BodyStart = Clock::now();
        state.BodyReceived = 0;
        state.Deadline = BodyDeadline(state);
    }
    if (const std::size_t parameters = std::exchange(state.ParametersCut, 0)) {
        Refuse(connection, exchange, 414,
               "The request's address has " + std::to_string(parameters) + " query parameters; at most " +
                   std::to_string(MaxQueryParameters) + " are taken.");
        return;
    }
    if (const std::optional<THTTPRefusal> refusal = ReadRequestHead(request)) {
        // A long head leaves the library too little of the connection's
        // memory to write an answer in: it would close the connection
        // without one. The answer goes straight to the socket.
        if (refusal->Status != 431 || !RefuseRest(state, exchange, refusal->Status, refusal->Reason))
            Refuse(connection, exchange, refusal->Status, refusal->Reason);
        return;
    }
    // The library would inflate an encoded body past every limit on its
    // bytes, and no client of these services encodes one (messages carry
    // their own compression): any coding but "identity" is refused.
    for (std::size_t i = 0; i < request.get_header_value_count("Content-Encoding"); ++i) {
        const std::string coding = request.get_header_value("Content-Encoding", i);
        if (coding.empty() || strcasecmp(coding.c_str(), "identity") == 0)
            continue;
        Refuse(connection, exchange,
               415, "A request body with Content-Encoding \"" + coding.substr(0, 64) + "\" is not accepted: send it as it is.");
        return;
    }
    if (request.has_header("Content-Length")) {
        const std::string length = request.get_header_value("Content-Length");
        errno = 0;
        char *end = nullptr;
        const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
        if (errno == ERANGE || announced > m_payloadLimit)
            Refuse(connection, exchange, 413, TooLarge());
        else if (announced > 0 && !ReserveBody(exchange, std::size_t(announced)))
            Refuse(connection, exchange, 503, BodiesFull);
        else
            request.body.reserve(std::size_t(announced));
    } else {
        exchange.Blocked = true;
    }
}

void TEventHTTPServer::Refuse(MHD_Connection *connection, TExchange &exchange, int status, const std::string &reason)
{
    exchange.Stage = TExchange::Stage::Refused;
    MHD_Response *answer = ContentAnswer(reason, 0, reason.size());
    MHD_add_response_header(answer, "Content-Type", "text/plain");
    // The rest of the body is not read: nothing after it can be.
    MHD_add_response_header(answer, "Connection", "close");
    if (status == MHD_HTTP_SERVICE_UNAVAILABLE)
        MHD_add_response_header(answer, "Retry-After", "1");
    MHD_queue_response(connection, unsigned(status), answer);
    MHD_destroy_response(answer);
}

bool TEventHTTPServer::RefuseRest(TConnection &state, TExchange &exchange, int status, const std::string &reason)
{
    // The library answers only before a body or after it: this answer goes
    // straight to the socket, which is then closed for writing. A client
    // still sending would get a reset at a close, which may discard the
    // answer before it reads it: what it sends is taken, unread, a moment
    // more.
    exchange.Stage = TExchange::Stage::RefusedOnTheWay;
    exchange.Drop();
    {
        std::lock_guard lock(m_mutex);
        GiveBack(exchange.Reserved);
        exchange.Reserved = 0;
    }
    if (!m_key.empty())
        return false;
    const char *const phrase = status == 413   ? " Payload Too Large"
                               : status == 431 ? " Request Header Fields Too Large"
                                               : " Service Unavailable";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + phrase +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(reason.size()) + "\r\nConnection: close\r\n\r\n" + reason;
    ::send(state.Socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(state.Socket, SHUT_WR);
    std::lock_guard lock(m_mutex);
    state.InBody = false;
    state.Deadline = Clock::now() + LingerTime;
    return true;
}

void TEventHTTPServer::Dispatch(MHD_Connection *connection, TConnection &state, TExchange &exchange)
{
    exchange.Route = m_routes.Find(exchange.Request, exchange.Groups);
    std::lock_guard lock(m_mutex);
    state.InBody = false;
    state.Deadline = Never;
    if (m_stopping) {
        exchange.Stage = TExchange::Stage::Refused;
        const std::string reason = "The service is stopping.";
        MHD_Response *answer = ContentAnswer(reason, 0, reason.size());
        MHD_add_response_header(answer, "Connection", "close");
        MHD_queue_response(connection, MHD_HTTP_SERVICE_UNAVAILABLE, answer);
        MHD_destroy_response(answer);
        return;
    }
    exchange.Stage = TExchange::Stage::Handling;
    ++m_handling;
    MHD_suspend_connection(connection);
    m_pool->Enqueue([this, connection, &exchange] { Run(connection, exchange); });
}

void TEventHTTPServer::Run(MHD_Connection *connection, TExchange &exchange)
{
    // A stop does not wait for the requests still waiting for a handler:
    // they are answered at once.
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            exchange.State.reset();
            exchange.Response = httplib::Response();
            exchange.Response.status = 503;
            exchange.Response.set_header("Connection", "close");
            exchange.Response.set_content("The service is stopping.", "text/plain");
            exchange.Ready = true;
            MHD_resume_connection(connection);
            if (--m_handling == 0)
                m_wake.notify_all();
            return;
        }
    }
    exchange.Gather();
    // A handler that waits gives its thread back; it is run again when it
    // can go on, and nothing here touches the exchange meanwhile.
    if (!Handle(exchange, [this, connection, &exchange] {
            m_pool->Enqueue([this, connection, &exchange] { Run(connection, exchange); });
        }))
        return;
    std::lock_guard lock(m_mutex);
    exchange.Ready = true;
    MHD_resume_connection(connection);
    if (--m_handling == 0)
        m_wake.notify_all();
}

bool TEventHTTPServer::Handle(TExchange &exchange, std::function<void()> resume) const
{
    httplib::Response &response = exchange.Response;
    if (!exchange.Route) {
        response.status = 404;
        return true;
    }
    try {
        THTTPRoutes::TCall call{exchange.Request, exchange.Groups, response, exchange.State, std::move(resume)};
        if (!(*exchange.Route)(call))
            return false;
    } catch (const std::exception &error) {
        response = httplib::Response();
        response.status = 500;
        response.set_content(std::string("The service failed: ") + error.what(), "text/plain");
    } catch (...) {
        response = httplib::Response();
        response.status = 500;
        response.set_content("The service failed.", "text/plain");
    }
    if (response.status <= 0)
        response.status = 200;
    return true;
}

void TEventHTTPServer::Answer(MHD_Connection *connection, TExchange &exchange)
{
    exchange.Stage = TExchange::Stage::Answered;
    httplib::Response &response = exchange.Response;
    int status = response.status;
    MHD_Response *answer = nullptr;
    if (response.content_provider_) {
        auto *stream = new TStream;
        stream->Server = this;
        stream->Connection = connection;
        stream->Provider = std::move(response.content_provider_);
        stream->Chunked = response.is_chunked_content_provider_;
        stream->Length = response.content_length_;
        answer = MHD_create_response_from_callback(stream->Chunked ? MHD_SIZE_UNKNOWN : stream->Length, 64 * 1024,
                                                   &TStream::Read, stream,
                                                   [](void *data) { delete static_cast<TStream *>(data); });
    } else {
        const std::size_t size = response.body.size();
        const std::optional<TContentRange> range = status == 200 ? OneRange(exchange.Request, size) : std::nullopt;
        if (range && !range->Satisfiable) {
            status = 416;
            answer = ContentAnswer({}, 0, 0);
            MHD_add_response_header(answer, "Content-Range", ("bytes */" + std::to_string(size)).c_str());
        } else if (range) {
            status = 206;
            answer = ContentAnswer(std::move(response.body), range->Offset, range->Length);
            const std::string where = "bytes " + std::to_string(range->Offset) + '-' +
                                      std::to_string(range->Offset + range->Length - 1) + '/' + std::to_string(size);
            MHD_add_response_header(answer, "Content-Range", where.c_str());
        } else {
            answer = ContentAnswer(std::move(response.body), 0, size);
        }
    }
    AddHeaders(answer, response.headers);
    MHD_queue_response(connection, unsigned(status), answer);
    MHD_destroy_response(answer);
}

bool TEventHTTPServer::Pause(TConnection &state)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return false;
    state.ResumeAt = Clock::now() + PauseTime;
    MHD_suspend_connection(state.Handle);
    return true;
}

void TEventHTTPServer::Watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, Tick, [this] { return m_stopping; });
        const Clock::time_point now = Clock::now();
        epoll_event hungUp[256];
        for (int count = int(std::size(hungUp)); count == int(std::size(hungUp));) {
            count = ::epoll_wait(m_hangUps, hungUp, int(std::size(hungUp)), 0);
            for (int i = 0; i < count; ++i)
                static_cast<TConnection *>(hungUp[i].data.ptr)->HungUp = true;
        }
        for (TConnection *state : m_connections) {
            // The library reads a socket until a read comes short, and then
            // waits for its next event: a hang-up that came behind the last
            // bytes leaves it waiting until the idle timeout, the body's
            // memory held. Once nothing is left unread it is told again,
            // by a shutdown of reading: what it reads next is the end, as
            // it would have been.
            int unread = 0;
            if (state->HungUp && !state->Cut && ::ioctl(state->Socket, FIONREAD, &unread) == 0 && unread == 0) {
                state->HungUp = false;
                ::shutdown(state->Socket, SHUT_RD);
            }
            if (state->ResumeAt <= now) {
                state->ResumeAt = Never;
                MHD_resume_connection(state->Handle);
            }
            if (state->Deadline <= now && !state->Cut) {
                ++m_cutOff;
                Close(*state);
            }
        }
        if (m_givenBack >= TrimAfter && now - m_trimmed >= TrimTime) {
            // Bodies that went leave their pages with the allocator; they
            // go back to the system here, not at each body's end.
            m_givenBack = 0;
            m_trimmed = now;
            lock.unlock();
            ::malloc_trim(0);
            lock.lock();
        }
    }
}

void TEventHTTPServer::Close(TConnection &state)
{
    state.Cut = true;
    --m_open;
    ::shutdown(state.Socket, SHUT_RDWR);
}

void TEventHTTPServer::CloseIdlest(const TConnection &arrived)
{
    // A connection whose request is being handled or answered is not idle.
    TConnection *idlest = nullptr;
    for (TConnection *state : m_connections)
        if (state != &arrived && !state->Cut && state->Deadline != Never &&
            (!idlest || state->LastActive < idlest->LastActive))
            idlest = state;
    if (idlest) {
        ++m_closedIdle;
        Close(*idlest);
    }
}

bool TEventHTTPServer::ReserveBody(TExchange &exchange, std::size_t size)
{
    if (size <= exchange.Reserved)
        return true;
    // A body of unknown length takes its part in steps that double, so that
    // it asks seldom and holds little more than it has.
    const std::size_t step = std::min(m_payloadLimit, std::max({size, 2 * exchange.Reserved, SmallBody}));
    std::lock_guard lock(m_mutex);
    for (const std::size_t wanted : {step, size}) {
        // A small body is let in whatever the others take: it costs no more
        // than its connection's memory, and normal calls are small.
        if (wanted <= SmallBody || m_bodies - exchange.Reserved + wanted <= m_limits.BodyMemory) {
            m_bodies = m_bodies - exchange.Reserved + wanted;
            exchange.Reserved = wanted;
            return true;
        }
    }
    return false;
}

void TEventHTTPServer::ReleaseBody(std::unique_ptr<TExchange> exchange)
{
    const std::size_t reserved = exchange->Reserved;
    exchange.reset();
    if (reserved == 0)
        return;
    std::lock_guard lock(m_mutex);
    GiveBack(reserved);
}

void TEventHTTPServer::GiveBack(std::size_t reserved)
{
    // Many small bodies leave as many pages behind as one large one: what
    // they gave back is added up.
    m_bodies -= reserved;
    m_givenBack += reserved;
}

std::size_t TEventHTTPServer::ClosedIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_closedIdle;
}

std::string TEventHTTPServer::TooLarge() const
{
    return "The request body is larger than the limit of " + std::to_string(m_payloadLimit) + " bytes.";
}

} // namespace korv::testsvc
