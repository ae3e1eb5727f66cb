#include "QBConnector.h"

#include "Exception.h"
#include "QBStandIn.h"

#include <QFile>

#include <httplib.h>

namespace korv::testsvc {

TQBConnector::TQBConnector(Options options) : m_options(std::move(options)) {}

TQBConnector::~TQBConnector()
{
    Stop();
}

int TQBConnector::Start(int port)
{
    Stop();
    std::unique_ptr<httplib::Server> http;
    if (m_options.CertificateFile.isEmpty()) {
        http = std::make_unique<httplib::Server>();
    } else {
        auto secure = std::make_unique<httplib::SSLServer>(QFile::encodeName(m_options.CertificateFile).constData(),
                                                           QFile::encodeName(m_options.KeyFile).constData());
        if (!secure->is_valid())
            throw Exception(QStringLiteral("The connector cannot use the certificate \"%1\" with its key.")
                                .arg(m_options.CertificateFile));
        http = std::move(secure);
    }
    http->set_payload_max_length(16 * 1024 * 1024);
    const std::string expected =
        "Basic " + (m_options.User + u':' + m_options.Password).toUtf8().toBase64().toStdString();
    http->Post("/qbxml", [this, expected](const httplib::Request &request, httplib::Response &response) {
        if (request.get_header_value("Authorization") != expected) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"QuickBooks\"");
            return;
        }
        TQBStandInRequest framed =
            TQBStandIn::DecodeRequest(QByteArray(request.body.data(), qsizetype(request.body.size())));
        framed.CompanyFile = m_options.CompanyFile; // the connector serves its own file
        framed.Action.clear();
        const QByteArray reply = TQBStandIn::EncodeReply(TQBStandIn::Serve(framed));
        response.set_content(reply.constData(), size_t(reply.size()), "text/plain; charset=utf-8");
    });
    const char *host = "127.0.0.1";
    if (port == 0)
        port = http->bind_to_any_port(host);
    else if (!http->bind_to_port(host, port))
        port = -1;
    if (port <= 0)
        throw Exception(QStringLiteral("The connector cannot listen on %1.").arg(QLatin1StringView(host)));
    m_http = std::move(http);
    m_thread = std::thread([server = m_http.get()] { server->listen_after_bind(); });
    for (int i = 0; i < 5000 && !m_http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void TQBConnector::Stop()
{
    if (m_http)
        m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_http.reset();
}

} // namespace korv::testsvc
