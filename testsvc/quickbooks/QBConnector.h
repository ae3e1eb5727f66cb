#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace korv::testsvc {

// The remote connector of the stand-in: serves one company file to the
// integrator's remote form on 127.0.0.1, over http, or over https with a
// certificate and its key; every request needs the user and password
// (basic authentication). Runs on threads of its own.
class TQBConnector {
public:
    struct Options {
        QString CompanyFile;
        QString User;
        QString Password;
        QString CertificateFile; // both empty: http
        QString KeyFile;
    };
    explicit TQBConnector(Options options);
    ~TQBConnector();
    TQBConnector(const TQBConnector &) = delete;
    TQBConnector &operator=(const TQBConnector &) = delete;

    // Binds the port (0: any free one), starts serving and answers the port;
    // raises korv::Exception when it cannot.
    int Start(int port = 0);
    void Stop();

private:
    Options m_options;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
};

} // namespace korv::testsvc
