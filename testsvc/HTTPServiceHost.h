#pragma once

#include "HTTPLimits.h"
#include "HTTPRoutes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TEventHTTPServer;

// Serves a remoting server over HTTP on 127.0.0.1 (TEventHTTPServer: one
// thread polls the connections, a bounded pool handles the requests, and
// deadlines cut off requests that do not arrive in time, so that slow
// clients never hold back the others): every POST, whatever its path, is one
// request; the reply goes back with status 200, or 500 for a fault. GET
// "/updates/Setup.<ext>" (bin, sh, msi or exe) answers the sample setup
// program that the test update service offers, with its Content-Length. GET
// "/Documents/Product/", "/Documents/Vehicle/", "/Images/Product/" or
// "/Images/Vehicle/" and a file name answers a file of the sample content
// (ContentServices.h) with its Content-Length, or 404 for a name it does not
// know or may not use.
//
// Two test paths, served only to the tests that ask for them
// (ServeMisbehavingPaths), show how a client bears a misbehaving server:
// POST "/test/trickle" answers 200 with one byte every 200 ms and never ends
// (never slow enough for a stall limit); POST "/test/flood" answers 200 with
// bytes without end, or with "?bytes=<n>" n bytes announced by their
// Content-Length. Both stop when the client hangs up or the host stops.
// They would let any client hold a connection for good, so a host that is
// not asked treats them as any other POST.
class THTTPServiceHost {
public:
    explicit THTTPServiceHost(TROServer &server);
    ~THTTPServiceHost();
    THTTPServiceHost(const THTTPServiceHost &) = delete;
    THTTPServiceHost &operator=(const THTTPServiceHost &) = delete;

    // Adds routes of another test service (such as the merchant service's
    // pages and gateway); they take their requests before the remoting POST.
    // Call before Start.
    void AddRoutes(std::function<void(THTTPRoutes &)> install) { m_routes.push_back(std::move(install)); }

    // Takes effect at the next Start.
    void SetLimits(const THTTPLimits &limits) { m_limits = limits; }
    // Test hook: also serve the two test paths above, from the next Start.
    void ServeMisbehavingPaths() { m_misbehavingPaths = true; }

    // Binds the port (0: any free one) and starts serving; answers the port.
    // Raises korv::Exception, in a sentence, when the port cannot be bound
    // (one in use included: it is never shared).
    int Start(int port = 0);
    // Stops serving and waits for the threads.
    void Stop();

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString BaseURL() const;

    // The bytes of the sample setup program.
    static QByteArray SampleSetup();
    // Test hook: send only the first `bytes` bytes of the setup while still
    // announcing its whole length, then drop the connection, as a transfer
    // cut short does; -1 sends everything again.
    void SetSetupCutShort(qint64 bytes) { m_setupCutShort = bytes; }
    // GET "/smileys/<name>" and "/forum/pictures/<name>" answer the forum
    // pictures of the sample posts; this counts those requests.
    int ForumPictureRequests() const { return m_forumPictureRequests; }

private:
    TROServer &m_server;
    std::unique_ptr<TEventHTTPServer> m_http;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_setupCutShort{-1};
    std::atomic<int> m_forumPictureRequests{0};
    std::vector<std::function<void(THTTPRoutes &)>> m_routes;
    THTTPLimits m_limits;
    bool m_misbehavingPaths = false;
};

} // namespace korv::testsvc
