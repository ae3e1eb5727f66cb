#pragma once

#include <QString>

#include <memory>

namespace korv::testsvc {

class TEventHTTPServer;

// The remote connector of the stand-in: serves one company file to the
// integrator's remote form on 127.0.0.1, over http, or over https with a
// certificate and its key; every request needs the user and password
// (basic authentication). Served as the test services are (TEventHTTPServer).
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
    std::unique_ptr<TEventHTTPServer> m_http;
};

} // namespace korv::testsvc
