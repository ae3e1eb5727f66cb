/*
 * Turns HTTP requests into calls on a remoting server and answers a few GET paths with sample
 * files. Start builds a fresh route table, hands it to a new event server and keeps that server
 * until Stop. The handlers hold a pointer to this host and run while the server does, so the
 * destructor stops serving before the members go. They share the atomic stop flag, the setup cut
 * and the picture counter with the threads that call the host's methods.
 */
#include "HTTPServiceHost.h"

#include "EventHTTPServer.h"
#include "Exception.h"
#include "ContentServices.h"
#include "ROServer.h"
#include "SampleData.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace korv::testsvc {

namespace {

constexpr qsizetype SampleSetupSize = 192 * 1024;

} // namespace

THTTPServiceHost::THTTPServiceHost(TROServer &server) : m_server(server) {}

THTTPServiceHost::~THTTPServiceHost()
{
    Stop();
}

int THTTPServiceHost::Start(int port)
{
    // A second Start replaces the running server. Stop also raises m_stopping, so the flag is
    // cleared only after it.
    Stop();
    THTTPRoutes routes;
    THTTPRoutes *http = &routes;
    m_stopping = false;
    // Routes are tried in order, so those added from outside come first and can take a path before
    // any of the host's own.
    for (const auto &install : m_routes)
        install(routes);
    if (m_misbehavingPaths) {
        // Neither sleeps: a provider that has nothing yet is asked again a
        // moment later, without holding the server's thread.
        http->Post("/test/trickle", [this](const httplib::Request &, httplib::Response &response) {
            // Held by a shared pointer because the provider outlives this handler and must find
            // the time of the last byte again at each call.
            auto last = std::make_shared<std::chrono::steady_clock::time_point>();
            response.set_chunked_content_provider("text/plain", [this, last](size_t, httplib::DataSink &sink) {
                const auto now = std::chrono::steady_clock::now();
                // True without a write means that nothing is ready yet but the response goes on;
                // false, once the host is stopping, ends it.
                if (now - *last < std::chrono::milliseconds(200))
                    return !m_stopping;
                *last = now;
                return !m_stopping && sink.write("x", 1);
            });
        });
        http->Post("/test/flood", [this](const httplib::Request &request, httplib::Response &response) {
            static const std::string block(64 * 1024, 'x');
            const auto send = [this](size_t count, httplib::DataSink &sink) {
                // Sends one block at most per call. With "?bytes=100000" and a sink that takes all
                // it is given, the first call writes 65536 bytes and the second the remaining
                // 34464.
                return !m_stopping && sink.write(block.data(), std::min(count, block.size()));
            };
            if (request.has_param("bytes"))
                response.set_content_provider(std::stoull(request.get_param_value("bytes")), "text/plain",
                                              [send](size_t, size_t left, httplib::DataSink &sink) {
                                                  return send(left, sink);
                                              });
            else
                response.set_chunked_content_provider("text/plain", [send](size_t, httplib::DataSink &sink) {
                    return send(block.size(), sink);
                });
        });
    }
    // Matches every path, so it has to come after the other POST routes; any added later would
    // never be reached.
    http->Post(".*", [this](THTTPRoutes::TCall &call) {
        // The body as it is, not a copy: it lasts as long as the request. A
        // request that waits for its part of the reading memory holds no
        // handler meanwhile.
        auto pending = std::static_pointer_cast<TROServer::TPending>(call.State);
        // Empty on the first call only. When called again after Resume, the request has already
        // been opened and queued, and goes straight to Answer.
        if (!pending) {
            const httplib::Request &request = call.Request;
            pending = m_server.Open(QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size())));
            // Stored before Queue, so that the request is already in place for the next call if
            // this one has to wait.
            call.State = pending;
            if (!m_server.Queue(*pending, call.Resume))
                return false;
        }
        const TROServer::Reply reply = m_server.Answer(*pending);
        // The pending request refers to the body's bytes without owning them, so it is let go as
        // soon as the reply is made.
        call.State.reset();
        httplib::Response &response = call.Response;
        response.status = reply.Fault ? 500 : 200;
        response.set_content(reply.Stream.constData(), size_t(reply.Stream.size()),
                             reply.Kind == TROServer::ReplyKind::SOAP ? "text/xml; charset=utf-8"
                                                                      : "application/octet-stream");
        return true;
    });
    http->Get(R"(/updates/Setup\.(bin|sh|msi|exe))", [this](const httplib::Request &, httplib::Response &response) {
        // Built once, on the first request, and kept for the life of the process; the provider
        // below reads from it after this handler has returned.
        static const QByteArray setup = SampleSetup();
        // Read once, so a change of the setting during a transfer does not affect a response
        // already begun.
        const qint64 cut = m_setupCutShort;
        if (cut < 0) {
            response.set_content(setup.constData(), size_t(setup.size()), "application/octet-stream");
            return;
        }
        // Announces the whole size even though the provider stops at the cut.
        response.set_content_provider(size_t(setup.size()), "application/octet-stream",
                                      [cut](size_t offset, size_t length, httplib::DataSink &sink) {
                                          // With a cut of 1000, the call at offset 0 writes at
                                          // most 1000 bytes and the call at offset 1000 ends here.
                                          // A cut of 0 sends no content at all.
                                          if (qint64(offset) >= cut)
                                              return false; // drops the connection
                                          const size_t count = std::min(length, size_t(cut - qint64(offset)));
                                          sink.write(setup.constData() + offset, count);
                                          return true;
                                      });
    });
    // The content file server: a document or picture by its folder and
    // file name (without regard to case), from the content services of this
    // process.
    http->Get(R"(/(Documents|Images)/(Product|Vehicle)/([^/]+))",
              [](const httplib::Request &, const std::vector<std::string> &groups, httplib::Response &response) {
                  const bool documents = groups[1] == "Documents";
                  const bool vehicle = groups[2] == "Vehicle";
                  const kxDocumentType kind = documents ? (vehicle ? dtVehicleDocument : dtProductDocument)
                                                        : (vehicle ? dtVehicleImage : dtProductImage);
                  const QString name = QString::fromStdString(groups[3]);
                  TContentServices *content = ContentServices();
                  // Without content services, any name is answered like an unknown one, with 404.
                  const std::optional<QByteArray> file = content ? content->File(kind, name) : std::nullopt;
                  if (!file) {
                      response.status = 404;
                      return;
                  }
                  response.set_content(file->constData(), size_t(file->size()), "application/octet-stream");
              });
    // The outside forum site's pictures: smileys and root-relative pictures
    // of the sample posts, by plain file names only.
    http->Get(R"(/(smileys|forum/pictures)/([A-Za-z0-9_-]+\.(png|gif|jpg)))",
              [this](const httplib::Request &, const std::vector<std::string> &groups, httplib::Response &response) {
                  // Counts requests for names without a picture too, since it comes before the
                  // lookup.
                  ++m_forumPictureRequests;
                  // The folder only picks the prefix: "/smileys/a.png" reads the fixture
                  // "files/Forum-Smiley-a.png", and "/forum/pictures/a.png" reads
                  // "files/Forum-a.png".
                  const QString prefix = groups[1] == "smileys" ? QStringLiteral("files/Forum-Smiley-")
                                                                         : QStringLiteral("files/Forum-");
                  const QByteArrayView file = SampleFixture(prefix + QString::fromStdString(groups[2]));
                  if (file.isEmpty()) {
                      response.status = 404;
                      return;
                  }
                  response.set_content(file.data(), size_t(file.size()), "image/png");
              });
    // No route takes more than the remoting server does.
    auto server = std::make_unique<TEventHTTPServer>(std::move(routes), m_limits, size_t(m_server.MaxRequestStreamSize()));
    // If this raises, the new server is destroyed with its pointer, m_http stays empty and the
    // port stays 0 from the Stop above.
    m_port = server->Start("127.0.0.1", port);
    m_http = std::move(server);
    return m_port;
}

void THTTPServiceHost::Stop()
{
    // Set before the server is stopped, so that the endless providers end at their next call.
    // Stopping twice does no harm: the second time there is no server left.
    m_stopping = true;
    if (m_http)
        m_http->Stop();
    m_http.reset();
    m_port = 0;
}

QByteArray THTTPServiceHost::SampleSetup()
{
    // A shell script that only says what it is, padded to a size that takes
    // several reads to arrive.
    QByteArray setup("#!/bin/sh\necho \"KORV sample setup: nothing is installed.\"\nexit 0\n");
    // Whole lines are added until the size is reached or passed, then the excess is cut, giving
    // exactly 196608 bytes.
    while (setup.size() < SampleSetupSize)
        setup.append("# padding of the sample setup program\n");
    setup.truncate(SampleSetupSize);
    return setup;
}

QString THTTPServiceHost::BaseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace korv::testsvc
