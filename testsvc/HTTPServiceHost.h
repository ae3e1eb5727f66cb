#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace korv {
class TROServer;
}

namespace korv::testsvc {

// Serves a remoting server over HTTP on 127.0.0.1, on threads of its own:
// every POST, whatever its path, is one request; the reply goes back with
// status 200, or 500 for a fault.
class THTTPServiceHost {
public:
    explicit THTTPServiceHost(TROServer &server);
    ~THTTPServiceHost();
    THTTPServiceHost(const THTTPServiceHost &) = delete;
    THTTPServiceHost &operator=(const THTTPServiceHost &) = delete;

    // Binds the port (0: any free one) and starts serving; answers the port.
    // Raises korv::Exception when the port cannot be bound.
    int Start(int port = 0);
    // Stops serving and waits for the threads.
    void Stop();

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString BaseURL() const;

private:
    TROServer &m_server;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace korv::testsvc
