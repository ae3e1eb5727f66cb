/*
 * Serves one company file over HTTP or HTTPS: a POST to /qbxml is checked for its credentials,
 * decoded, answered by TQBStandIn and encoded again. The handler reads m_options through the
 * connector while requests run, so the server must stop before the connector goes away.
 */
#include "QBConnector.h"

#include "Exception.h"
#include "EventHTTPServer.h"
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
    // Makes a second Start a restart; if that one then fails, the connector is left without a
    // server.
    Stop();
    // Built once and copied into the handler: user "a" with password "b" expects "Basic YTpi".
    const std::string expected =
        "Basic " + (m_options.User + u':' + m_options.Password).toUtf8().toBase64().toStdString();
    THTTPRoutes routes;
    routes.Post("/qbxml", [this, expected](const httplib::Request &request, httplib::Response &response) {
        // Checked before the body is decoded; a missing header reads as empty and so is refused.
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
    auto http = std::make_unique<TEventHTTPServer>(std::move(routes), THTTPLimits{}, 16 * 1024 * 1024);
    if (!m_options.CertificateFile.isEmpty()) {
        QFile certificate(m_options.CertificateFile);
        QFile key(m_options.KeyFile);
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("The connector cannot use the certificate \"%1\" with its key.")
                                .arg(m_options.CertificateFile));
        http->UseTLS(certificate.readAll().toStdString(), key.readAll().toStdString());
    }
    port = http->Start("127.0.0.1", port);
    // Kept only once started: an exception above destroys the local server and leaves m_http null.
    m_http = std::move(http);
    return port;
}

void TQBConnector::Stop()
{
    // Null before the first Start and after an earlier Stop, so repeated calls are harmless.
    if (m_http)
        m_http->Stop();
    m_http.reset();
    TQBStandIn::CloseIdleConnections();
}

} // namespace korv::testsvc
