/*
 * Answers HTTP requests on a loopback port from one background thread. The constructor binds the
 * port and starts the thread, which accepts a connection, reads requests from it one after
 * another, records each and sends what the script returns. Callers on other threads share the
 * recorded requests under a mutex and end the loops through an atomic stop flag, which the waits
 * for incoming data poll.
 */
#include "ScriptedHTTPServer.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace korv::test {

namespace {

int Listen(int *port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a test port");
    *port = ntohs(address.sin_port);
    return fd;
}

// Waits for data while checking the stop flag; false on stop.
bool WaitReadable(int fd, const std::atomic<bool> &stop)
{
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // The 20 ms timeout bounds how long a quiet socket can delay noticing the stop flag.
        const int rc = poll(&p, 1, 20);
        if (rc > 0)
            return true;
        if (rc < 0)
            return false;
    }
    return false;
}

bool SendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t sent = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

QByteArray ScriptedHTTPServer::Request::Header(const QByteArray &name) const
{
    const QList<QByteArray> lines = Head.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

ScriptedHTTPServer::ScriptedHTTPServer(Script script) : m_script(std::move(script))
{
    m_listener = Listen(&m_port);
    if (listen(m_listener, 8) != 0)
        throw std::runtime_error("cannot listen on a test port");
    m_thread = std::thread([this] { Run(); });
}

ScriptedHTTPServer::~ScriptedHTTPServer()
{
    m_stop = true;
    // The thread still polls the listener until it is joined, so the socket is closed only
    // afterwards.
    m_thread.join();
    close(m_listener);
}

QString ScriptedHTTPServer::URL(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::vector<ScriptedHTTPServer::Request> ScriptedHTTPServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedHTTPServer::UnusedPort()
{
    int port = 0;
    close(Listen(&port));
    return port;
}

void ScriptedHTTPServer::Run()
{
    while (WaitReadable(m_listener, m_stop)) {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        while (Serve(connection)) {
        }
        close(connection);
    }
}

bool ScriptedHTTPServer::Serve(int connection)
{
    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype length = -1;
    char buffer[65536];
    for (;;) {
        if (headEnd < 0) {
            headEnd = data.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                Request probe{data.left(headEnd), {}};
                length = probe.Header("Content-Length").toLongLong();
            }
        }
        // With headEnd 50 and Content-Length 7, the request is complete at 61 bytes, 4 being the
        // blank line's. Without that header the length is 0.
        if (headEnd >= 0 && data.size() >= headEnd + 4 + length)
            break;
        if (!WaitReadable(connection, m_stop))
            return false;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        data.append(buffer, got);
    }
    Request request{data.left(headEnd), data.mid(headEnd + 4, length)};
    int index = 0;
    {
        // Recorded before the answer goes out, so a client holding its answer finds its request in
        // Requests(). The lock ends before the script runs, which may therefore call Requests()
        // itself.
        std::lock_guard lock(m_mutex);
        index = int(m_requests.size());
        m_requests.push_back(request);
    }
    const Response response = m_script(index, request);
    const QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(response.Status)
        + " Scripted\r\nContent-Type: application/octet-stream\r\nContent-Length: "
        + QByteArray::number(response.Body.size()) + "\r\n\r\n";
    if (response.DropHalfway) {
        SendAll(connection, head.constData(), head.size());
        SendAll(connection, response.Body.constData(), response.Body.size() / 2);
        return false;
    }
    const QByteArray all = head + response.Body;
    return SendAll(connection, all.constData(), all.size());
}

} // namespace korv::test
