#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korv::test {

// A bare HTTP/1.1 server on 127.0.0.1 whose every answer comes from a
// script, for what a well-behaved server never does: error pages, broken
// messages, connections dropped halfway. One connection at a time, with
// keep-alive. Records each request.
class ScriptedHTTPServer {
public:
    struct Request {
        QByteArray Head;  // request line and headers
        QByteArray Body;
        QByteArray Header(const QByteArray &name) const;
    };
    struct Response {
        int Status = 200;
        QByteArray Body;
        // Announce the whole body but send only half of it, then close.
        bool DropHalfway = false;
    };
    using Script = std::function<Response(int index, const Request &request)>;

    explicit ScriptedHTTPServer(Script script);
    ~ScriptedHTTPServer();
    ScriptedHTTPServer(const ScriptedHTTPServer &) = delete;
    ScriptedHTTPServer &operator=(const ScriptedHTTPServer &) = delete;

    int Port() const { return m_port; }
    QString URL(const QString &path = QStringLiteral("/BIN")) const;
    std::vector<Request> Requests() const;

    // A port on 127.0.0.1 where nothing listens.
    static int UnusedPort();

private:
    void Run();
    bool Serve(int connection);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace korv::test
