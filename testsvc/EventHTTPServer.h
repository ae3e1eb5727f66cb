#pragma once

#include "HTTPLimits.h"
#include "HTTPRoutes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace korv::testsvc {

// An HTTP server whose waiting and slow clients cost a socket and a buffer,
// not a thread: one thread takes new connections as they come and hands
// each to the one of a few polling threads (epoll) with the fewest, which
// reads its requests; a request read whole is handled on a bounded pool of
// handler threads while its connection waits aside, so that a slow handler
// holds up no one's bytes. The limits (THTTPLimits) bound the connections, what each
// may take, the bodies being received in all, and how long a request may
// take to arrive: a watchdog cuts off a connection past its deadline. At the
// connection limit a new connection closes the one idle longest, so that a
// new client always gets in, whatever its address.
//
// A request's target, each header and the whole head are bounded before
// anything reads them (414, 431); its range and route are read without
// recursion.
//
// A body larger than the payload limit is refused with 413 and the
// connection closed: by its Content-Length, before any of it is read; sent
// in chunks, as soon as its bytes pass the limit. A body that does not fit
// in the memory for bodies is refused with 503 in the same way, before it is
// stored; a body holds its part until its request is answered. A body with a
// Content-Encoding is refused unread with 415. A request for one range of
// content is answered with that range (206); for several, with the whole.
//
// The port is bound for this server alone: a port another program listens
// on is refused, never shared.
class TEventHTTPServer {
public:
    TEventHTTPServer(THTTPRoutes routes, const THTTPLimits &limits, std::size_t payloadLimit);
    ~TEventHTTPServer();
    TEventHTTPServer(const TEventHTTPServer &) = delete;
    TEventHTTPServer &operator=(const TEventHTTPServer &) = delete;

    // Serves https from the next Start with this certificate and key (PEM).
    void UseTLS(std::string certificate, std::string key);

    // Binds host:port (0: any free port) and serves; answers the port.
    // Raises korv::Exception, in a sentence, when the port cannot be bound.
    int Start(const std::string &host, int port);
    // Stops serving: requests being handled finish first; those waiting
    // for a handler are answered 503 at once.
    void Stop();

    // Requests given to the handlers and not answered yet, waiting for a
    // handler or not; whether a stop has begun.
    std::size_t Handling() const;
    bool Stopping() const;

    // Connections cut off at a deadline so far.
    std::size_t CutOff() const;
    // Idle connections closed for new ones so far.
    std::size_t ClosedIdle() const;

    struct TConnection;
    struct TExchange;
    struct TStream;

private:
    class TPool;

    // MHD's callbacks, on the polling threads.
    struct TCallbacks;
    friend TCallbacks;

    void BeginRequest(MHD_Connection *connection, TConnection &state, TExchange &exchange, const char *url,
                      const char *method, const char *version);
    void Refuse(MHD_Connection *connection, TExchange &exchange, int status, const std::string &reason);
    // Answers a body that ran past the limit on its way, or a head too long
    // for the library to answer, on the socket itself; false when the
    // connection can only be closed (https).
    bool RefuseRest(TConnection &state, TExchange &exchange, int status, const std::string &reason);
    std::string TooLarge() const;
    // Grows the body's part of the memory for bodies to `size`; false when
    // it does not fit.
    bool ReserveBody(TExchange &exchange, std::size_t size);
    void ReleaseBody(std::unique_ptr<TExchange> exchange);
    // With m_mutex held.
    void GiveBack(std::size_t reserved);
    void Close(TConnection &state);
    void CloseIdlest(const TConnection &arrived);
    void Dispatch(MHD_Connection *connection, TConnection &state, TExchange &exchange);
    void Run(MHD_Connection *connection, TExchange &exchange);
    // False when the handler waits: it is run again on `resume`.
    bool Handle(TExchange &exchange, std::function<void()> resume) const;
    void Answer(MHD_Connection *connection, TExchange &exchange);
    std::chrono::steady_clock::time_point BodyDeadline(const TConnection &state) const;
    // Takes the listener's connections until the stop is signalled.
    void Accept(int listener, std::size_t room);
    // Stops sending until the watchdog resumes the connection a moment
    // later; false when the server stops.
    bool Pause(TConnection &state);
    void Watch();

    THTTPRoutes m_routes;
    THTTPLimits m_limits;
    std::size_t m_payloadLimit;
    std::string m_certificate; // with m_key: https
    std::string m_key;
    MHD_Daemon *m_daemons[3] = {};
    MHD_Daemon *m_daemon = nullptr; // the first: serving
    std::unique_ptr<TPool> m_pool;
    std::thread m_watchdog;
    std::thread m_acceptor;
    int m_listener = -1;
    int m_stopAccepting = -1; // an eventfd
    // The connections' duplicates, for the watchdog to learn that a peer
    // hung up (an epoll set).
    int m_hangUps = -1;
    // Connections handed to the library that it has not started yet.
    std::atomic<std::size_t> m_handedOver{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unordered_set<TConnection *> m_connections;
    std::size_t m_handling = 0;
    std::size_t m_cutOff = 0;
    std::size_t m_closedIdle = 0;
    std::size_t m_connectionLimit = 0;
    std::size_t m_open = 0; // not closed by us yet
    std::size_t m_bodies = 0;
    std::size_t m_givenBack = 0; // by bodies, since the last trim
    std::chrono::steady_clock::time_point m_trimmed;
    bool m_stopping = false;
};

} // namespace korv::testsvc
