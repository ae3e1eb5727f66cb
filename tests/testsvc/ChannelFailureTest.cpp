// What goes wrong between client and server: each failure reaches the caller
// as a clear error, the failure event can ask for the request again, and the
// channel serves the next call.
#include "EchoTestSupport.h"
#include "ROHTTPClient.h"
#include "ROZlib.h"
#include "RORegistry.h"
#include "ScriptedHTTPServer.h"
#include "TransferFailure.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtEndian>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <curl/curl.h>
#include <thread>

using namespace korv;
using namespace korv::test;
using namespace Qt::StringLiterals;

namespace {

// The counter and the second string are there only because the call needs them. The tests look at
// the returned text, which is the text sent: "ping" gives "ping".
QString Call(IEchoService &service, const QString &text = QStringLiteral("ping"))
{
    qint32 counter = 0;
    QString upper;
    return service.EchoText(text, counter, upper);
}

// The message of an error raised by f, or "" when none.
template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const EROException &e) {
        return e.Message();
    } catch (const std::exception &e) {
        // The prefix keeps a foreign exception from passing for a remoting error where a test
        // compares the whole sentence or its start, and the failure output still shows what was
        // thrown.
        return QStringLiteral("not a remoting error: ") + QString::fromUtf8(e.what());
    }
    return {};
}

// A server that answers through the script for the first request and like
// the echo server afterwards.
class ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The echo types have to be registered in this process before a client can use them; the
        // last test in this file depends on a process where nobody has done so.
        Echo_Intf_Initialize();
        testsvc::ConfigureServerEnvelope(m_server);
        RegisterEchoService(m_server);
        m_envelope = ClientEnvelope();
        m_message = ClientMessage(MessageKind::BinaryCompressed, m_envelope.get());
    }

    // Replaces the HTTP server, so the request index starts at 0 again and a test can script one
    // bad reply after another. With a null function even the first request goes to the echo
    // server.
    void Serve(std::function<ScriptedHTTPServer::Response(const QByteArray &request)> first)
    {
        // The script is captured by value because the handler outlives this call; it also uses
        // m_server, which must therefore outlive m_http.
        m_http = std::make_unique<ScriptedHTTPServer>([this, first](int index, const ScriptedHTTPServer::Request &r) {
            if (index == 0 && first)
                return first(r.Body);
            return ScriptedHTTPServer::Response{200, m_server.ProcessRequest(r.Body).Stream};
        });
        // The channel still holds the address of the previous server, so it must be pointed at the
        // new one.
        m_channel.SetTargetURL(m_http->URL());
    }

    // A reply of the echo server to the request, unwrapped.
    QByteArray PlainReply(const QByteArray &request) { return m_envelope->Unwrap(m_server.ProcessRequest(request).Stream); }

    // The proxy works on the fixture's message and channel, so services made one after another
    // share their state. That is what lets a test see whether a failure left anything behind.
    std::unique_ptr<IEchoService> Service() { return CoEchoService::Create(*m_message, m_channel); }

    // The order of these members matters, since they are destroyed from last to first: the HTTP
    // server goes before the m_server its handler calls, and the message goes before the envelope
    // whose plain pointer it was given.
    TROServer m_server;
    std::unique_ptr<TROAESEncryptionEnvelope> m_envelope;
    std::unique_ptr<TROMessage> m_message;
    TROWinInetHTTPChannel m_channel;
    std::unique_ptr<ScriptedHTTPServer> m_http;
};

} // namespace

TEST_F(ScriptedTest, RetrySendsTheSameRequestAgain)
{
    Serve([this](const QByteArray &) {
        TROBinMessage fault;
        // The fault is wrapped in the envelope like a normal reply. Despite status 500 the client
        // must open the body and raise the exception it carries, not merely report the status.
        fault.WriteException(EROSessionNotFound("Session not found"));
        return ScriptedHTTPServer::Response{500, m_envelope->Wrap(fault.WriteToStream())};
    });
    int failures = 0;
    m_channel.OnFailure = [&](TROTransportChannel &channel, const std::exception &error, bool &retry) {
        ++failures;
        EXPECT_EQ(&channel, &m_channel);
        // A failed ASSERT leaves only this lambda, with retry untouched, so the outer call would
        // then end with the original error.
        ASSERT_TRUE(dynamic_cast<const EROSessionNotFound *>(&error));
        // As a re-login does: a call of its own on the same message first.
        EXPECT_EQ(Call(*Service(), "relogin"), "relogin");
        retry = true;
    };
    EXPECT_EQ(Call(*Service(), "original"), "original");
    EXPECT_EQ(failures, 1);
    const auto requests = m_http->Requests();
    // Request 0 is the original, answered with the fault; request 1 is the "relogin" sent from
    // inside the handler; request 2 is the repeat. The size is asserted first because the indexing
    // below relies on it.
    ASSERT_EQ(requests.size(), 3u);
    // The repeat must be byte for byte the first request, although the nested call has used the
    // same message in between. The channel therefore can't take the bytes from the message's
    // present state.
    EXPECT_EQ(requests[2].Body, requests[0].Body);
    // Shows that the nested call really put different bytes on the wire, so the equality above
    // means something.
    EXPECT_NE(requests[1].Body, requests[0].Body);
}

TEST_F(ScriptedTest, WithoutRetryTheErrorReachesTheCallerUnchanged)
{
    Serve([this](const QByteArray &) {
        TROBinMessage fault;
        fault.WriteException(EROSessionNotFound("Session not found"));
        return ScriptedHTTPServer::Response{500, m_envelope->Wrap(fault.WriteToStream())};
    });
    bool called = false;
    m_channel.OnFailure = [&](TROTransportChannel &, const std::exception &, bool &retry) {
        called = true;
        // retry comes in as false: a handler that does nothing lets the error through.
        EXPECT_FALSE(retry);
    };
    // The class is checked, not just the text, since callers tell a lost session from other errors
    // by its type. The single request shows that nothing was sent again unasked.
    EXPECT_THROW(Call(*Service()), EROSessionNotFound);
    EXPECT_TRUE(called);
    EXPECT_EQ(m_http->Requests().size(), 1u);
}

TEST_F(ScriptedTest, BadRepliesGiveClearErrorsAndTheChannelRecovers)
{
    // The limit of 1 MiB is the 1048576 bytes named in the expected error below. The cast holds
    // because the fixture makes a binary message.
    static_cast<TROBinMessage &>(*m_message).SetMaxDecompressedSize(1024 * 1024);
    // Declared outside the table because the reply function refers to it and runs later, while the
    // loop makes its calls.
    TROAESEncryptionEnvelope wrongPassword;
    wrongPassword.SetPassword("not the password");

    const struct {
        const char *name;
        std::function<ScriptedHTTPServer::Response(const QByteArray &)> reply;
        const char *error;
    } cases[] = {
        {"error page", [](const QByteArray &) { return ScriptedHTTPServer::Response{404, "<html>Not Found</html>"}; },
         "answered with status 404 and no message"},
        {"not a message", [](const QByteArray &) { return ScriptedHTTPServer::Response{200, "garbage, not a message"}; },
         "not a binary message"},
        {"empty reply", [](const QByteArray &) { return ScriptedHTTPServer::Response{200, {}}; },
         "answered with status 200 and no message"},
        {"unknown envelope",
         [this](const QByteArray &request) {
             // Unwrapping and wrapping again gives a sound reply in the client's own envelope, so
             // the marker changed next is the only thing wrong with it.
             QByteArray reply = m_envelope->Wrap(PlainReply(request));
             // The marker takes the three bytes from offset 6. The replacement has the same
             // length, so whatever follows stays where it was, and the error must quote the marker
             // it found.
             reply.replace(6, 3, "XYZ");
             return ScriptedHTTPServer::Response{200, reply};
         },
         "Unknown envelope marker \"XYZ\""},
        {"wrong password",
         [&](const QByteArray &request) {
             // The reply itself is good and only the password differs, so the error must come from
             // opening the envelope and not from reading the message.
             return ScriptedHTTPServer::Response{200, wrongPassword.Wrap(PlainReply(request))};
         },
         "wrong envelope password"},
        {"compression bomb",
         [this](const QByteArray &request) {
             // The first 28 bytes of a real reply are kept, and a new compressed body follows
             // them. Its 8 MiB of zeros shrink to a small fraction for the transfer but unpack to
             // 8388608 bytes, eight times the limit set above.
             QByteArray reply = PlainReply(request).left(28);
             reply[5] = 1;
             reply += ZlibCompress(QByteArray(8 * 1024 * 1024, '\0'));
             return ScriptedHTTPServer::Response{200, m_envelope->Wrap(reply)};
         },
         "beyond the limit of 1048576 bytes"},
        {"dropped connection",
         [this](const QByteArray &request) {
             // The last member makes the scripted server break the connection off before the
             // answer is complete; the reply itself is a valid one.
             return ScriptedHTTPServer::Response{200, m_server.ProcessRequest(request).Stream, true};
         },
         "broke off before its answer was complete"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case: its first request gets the bad reply and its second goes to
        // the echo server.
        Serve(c.reply);
        int failures = 0;
        // The handler counts and leaves retry alone, so the call must fail after exactly one
        // report.
        m_channel.OnFailure = [&](TROTransportChannel &, const std::exception &, bool &) { ++failures; };
        const QString error = ErrorOf([&] { Call(*Service()); });
        EXPECT_TRUE(error.contains(QLatin1StringView(c.error))) << qPrintable(error);
        EXPECT_EQ(failures, 1);
        // Same message and channel as the failed call. A half-read reply or a leftover error state
        // in either would spoil this one.
        EXPECT_EQ(Call(*Service(), "next"), "next");
    }
}

TEST_F(ScriptedTest, RequestHeadersFollowTheMessageKind)
{
    // No script is needed here: the echo server answers both calls, and the test looks only at the
    // recorded requests.
    Serve(nullptr);
    Call(*Service());
    auto soapMessage = ClientMessage(MessageKind::SOAP, m_envelope.get());
    qint32 counter = 0;
    QString upper;
    CoEchoService::Create(*soapMessage, m_channel)->EchoText("x", counter, upper);

    const auto requests = m_http->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/octet-stream");
    // The binary request has no SOAPAction value at all, while the SOAP request below must send a
    // pair of quotes with nothing between them.
    EXPECT_EQ(requests[0].Header("SOAPAction"), "");
    EXPECT_EQ(requests[0].Header("User-Agent"), "RemObjects SDK");
    EXPECT_TRUE(requests[0].Head.startsWith("POST /BIN HTTP/1.1"));
    EXPECT_EQ(requests[1].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(requests[1].Header("SOAPAction"), "\"\"");
}

TEST(HTTPChannelTest, RefusedPortThenAWorkingServer)
{
    Echo_Intf_Initialize();
    EchoHost host;
    auto envelope = ClientEnvelope();
    auto message = ClientMessage(MessageKind::BinaryCompressed, envelope.get());
    TROWinInetHTTPChannel channel;
    // The port is picked anew in each run, so the checks below compare the start of the sentence
    // and the reason, not the whole text.
    channel.SetTargetURL(QStringLiteral("http://127.0.0.1:%1/BIN").arg(ScriptedHTTPServer::UnusedPort()));
    const QString error = ErrorOf([&] { Call(*CoEchoService::Create(*message, channel)); });
    EXPECT_TRUE(error.startsWith("The server at 127.0.0.1:")) << qPrintable(error);
    EXPECT_TRUE(error.contains("could not be reached: nothing answers there.")) << qPrintable(error);

    // The same message and channel are used again, so the refused connection must not have left
    // them unusable.
    channel.SetTargetURL(host.URL());
    EXPECT_EQ(Call(*CoEchoService::Create(*message, channel)), "ping");
}

// Each way a call can fail to reach its service is said as a sentence that
// names the service and its address: nothing listening, a peer that takes
// the connection and never answers, an untrusted certificate (below), and,
// as libcurl reports them, a name no computer has, a connection that never
// comes, and a mail server's refusals.
TEST(HTTPClientTest, TransportFailuresAreSaidAsSentences)
{
    TROHTTPClient client;
    // The name is given in lower case to fit the middle of a sentence. At the start the client
    // must capitalise it, as the expected "The chat service" shows.
    client.SetServiceName(QStringLiteral("the chat service"));
    const int unused = ScriptedHTTPServer::UnusedPort();
    EXPECT_EQ(ErrorOf([&] { client.Post(QStringLiteral("http://127.0.0.1:%1/bin").arg(unused), "x", {}); }),
              QStringLiteral("The chat service at 127.0.0.1:%1 could not be reached: nothing answers there. Check "
                             "that it runs and that its address is right, then try again.")
                  .arg(unused));

    // A listener that never accepts: the connection is made, the answer never comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The address is zeroed, so the port is 0 and the system picks a free one at bind; getsockname
    // reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // The system completes connections for a listening socket up to its backlog, even if accept is
    // never called. The client thus connects and then waits for an answer.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const int silent = ntohs(address.sin_port);
    // One second keeps the test short, since the client has to sit out the whole limit.
    client.SetStallTimeoutSeconds(1);
    EXPECT_EQ(ErrorOf([&] { client.Post(QStringLiteral("http://127.0.0.1:%1/bin").arg(silent), "x", {}); }),
              QStringLiteral("The chat service at 127.0.0.1:%1 stopped answering before its answer was complete. "
                             "Try again later.")
                  .arg(silent));
    ::close(listener);

    // These hosts are never contacted: the table hands libcurl's results straight to
    // TransferFailureSentence.
    const TTransferPeer chat{QStringLiteral("the chat service"), QStringLiteral("chat.quellton.example:8099")};
    const TTransferPeer mail{QStringLiteral("the mail server"), QStringLiteral("mail.quellton.example:25")};
    const struct {
        TTransferPeer peer;
        CURLcode code;
        // The text matters beside the code: the 550 in the refused recipient's sentence can come
        // only from here. It may also be empty, as for CURLE_USE_SSL_FAILED, where the sentence
        // uses libcurl's general text for the code, "Requested SSL level failed".
        const char *curlText;
        // Whether the connection had been made when the transfer failed. The time-out row passes
        // false and must read as a connection that never came, unlike the silent listener above,
        // which did connect.
        bool connected;
        QString sentence;
    } reported[] = {
        {chat, CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: chat.quellton.example", false,
         u"The chat service at chat.quellton.example:8099 could not be reached: no computer of that name is known. "
         "Check the address and this computer's network connection, then try again."_s},
        {chat, CURLE_OPERATION_TIMEDOUT, "Connection timed out after 10001 milliseconds", false,
         u"The chat service at chat.quellton.example:8099 could not be reached: it did not answer the connection "
         "in time. Check this computer's network connection and the address, then try again."_s},
        {chat, CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: self-signed certificate", false,
         u"No secure connection to the chat service at chat.quellton.example:8099 could be made: its certificate "
         "is not one this computer trusts (SSL certificate problem: self-signed certificate). Nothing was sent. "
         "Check the address, or ask the service's administrator."_s},
        {{{}, u"127.0.0.1:8377"_s}, CURLE_GOT_NOTHING, "Empty reply from server", true,
         u"The connection to the server at 127.0.0.1:8377 broke off before its answer was complete. Try again."_s},
        {mail, CURLE_SEND_ERROR, "RCPT failed: 550", true,
         u"The mail server at mail.quellton.example:25 refused a recipient's address (it answered 550). Check the "
         "addresses, or ask the mail server's administrator."_s},
        {mail, CURLE_USE_SSL_FAILED, "", true,
         u"No secure connection to the mail server at mail.quellton.example:25 could be made: it does not offer "
         "encryption (Requested SSL level failed). Nothing was sent. Check the address, or ask the service's "
         "administrator."_s},
        {mail, CURLE_LOGIN_DENIED, "Login denied", true,
         u"The mail server at mail.quellton.example:25 refused the user name or password."_s},
    };
    for (const auto &c : reported) {
        SCOPED_TRACE(c.curlText);
        EXPECT_EQ(TransferFailureSentence(c.peer, c.code, QString::fromUtf8(c.curlText), c.connected), c.sentence);
    }
}

TEST(HTTPChannelTest, WrongEnvelopePasswordAtTheServer)
{
    Echo_Intf_Initialize();
    EchoHost host;
    auto envelope = ClientEnvelope();
    envelope->SetPassword("a password the server does not know");
    auto message = ClientMessage(MessageKind::BinaryPlain, envelope.get());
    TROWinInetHTTPChannel channel;
    channel.SetTargetURL(host.URL());
    // The server cannot open the request; its fault comes back in the
    // envelope it knows, which this client cannot open either.
    const QString error = ErrorOf([&] { Call(*CoEchoService::Create(*message, channel)); });
    EXPECT_TRUE(error.contains("wrong envelope password")) << qPrintable(error);

    // The message works with this same envelope object, so the corrected password takes effect
    // without a new message or channel.
    envelope->SetPassword(QString::fromUtf16(TestEnvelopePassword));
    EXPECT_EQ(Call(*CoEchoService::Create(*message, channel)), "ping");
}

TEST(HTTPChannelTest, ServerAnswersGarbageWithAFault)
{
    EchoHost host;
    TROHTTPClient client;
    // Post works below the message layer: status 500 is no error to it, and the body comes back
    // for the caller to read.
    const TROHTTPClient::Reply reply = client.Post(host.URL(), "not a message", {});
    EXPECT_EQ(reply.Status, 500);
    TROBinMessage message;
    try {
        // The fault has no envelope around it, so a message without one can read it. Reading
        // raises the server's exception, and the next line is reached only if it doesn't.
        message.ReadFromStream(reply.Body);
        FAIL() << "no fault";
    } catch (const EROUnregisteredServerException &e) {
        EXPECT_EQ(e.Message(), "An exception was raised on the server: The request is not a message");
    }
}

// A server that trickles its answer never trips the stall limit; the call
// time-out ends the call, and the error names the address.
TEST(HTTPClientTest, ATricklingAnswerEndsAtTheCallTimeOut)
{
    EchoHost host;
    TROHTTPClient client;
    // The stall limit is the shorter of the two, so if a slow trickle counted as a stall, the call
    // would end first with the other sentence, "stopped answering".
    client.SetCallTimeoutSeconds(2);
    client.SetStallTimeoutSeconds(1);
    const QString url = host.URL(QStringLiteral("/test/trickle"));
    const QString error = ErrorOf([&] { client.Post(url, "request", {}); });
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("The server at %1 did not send its whole answer within 2 seconds. Try again later.")
                  .arg(TTransferPeer::AddressOf(QUrl(url)))
                  .toStdString());
    // The client must still work after the time-out. Status 500 is the server's normal answer to
    // this body, as the test above shows.
    EXPECT_EQ(client.Post(host.URL(), "not a message", {}).Status, 500);
}

TEST(HTTPClientTest, AnAnswerPastTheSizeLimitIsRefused)
{
    EchoHost host;
    TROHTTPClient client;
    // The limit is inclusive: 100001 announced bytes are refused, while the 100000 in the last
    // check arrive whole.
    client.SetMaxReplySize(100000);
    // Announced by its length, or sent without end in chunks.
    for (const QString &path : {QStringLiteral("/test/flood?bytes=100001"), QStringLiteral("/test/flood")}) {
        const QString url = host.URL(path);
        const QString error = ErrorOf([&] { client.Post(url, "request", {}); });
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("The server at %1 sent an answer that cannot be taken: it is larger than the "
                                 "limit of 100000 bytes.")
                      .arg(TTransferPeer::AddressOf(QUrl(url)))
                      .toStdString());
    }
    EXPECT_EQ(client.Post(host.URL(QStringLiteral("/test/flood?bytes=100000")), "request", {}).Body.size(), 100000);
}

namespace {

// A peer on 127.0.0.1 that answers every connection with a short chunked
// body and then trailer lines without end, until the client hangs up.
class TrailerFloodPeer {
public:
    TrailerFloodPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because Run uses the listener as soon as the thread exists.
        m_thread = std::thread([this] { Run(); });
    }
    ~TrailerFloodPeer()
    {
        // The flag must be set before the join, or Run would never end. Run sees it within 100 ms
        // while idle, or after a send that waits at most 5 seconds for room. The listener is
        // closed only afterwards, when no thread polls it any more.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/BIN").arg(m_port); }
    qint64 Sent() const { return m_sent; }

private:
    void Run()
    {
        pollfd listening{m_listener, POLLIN, 0};
        while (!m_stop) {
            // The short wait brings the loop back to m_stop even if no client ever connects.
            if (::poll(&listening, 1, 100) <= 0)
                continue;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            // Connections are served one at a time, so a second client gets its answer only after
            // the first has hung up.
            Serve(connection);
            ::close(connection);
        }
    }
    void Serve(int connection)
    {
        // The request as far as it came at once; the answer does not wait for more.
        char request[65536];
        if (::recv(connection, request, sizeof(request), 0) <= 0)
            return;
        // The chunk "5" carries "hello", and the chunk "0" ends the body and opens the trailers.
        // Only an empty line would end those, and it is never sent.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n";
        // Each line has 11 + 1000 + 2 = 1013 bytes, so a block has 64832. Four blocks make 259328
        // bytes, and the fifth passes the client's limit of 307200.
        const std::string trailers = [] {
            std::string lines;
            for (int i = 0; i < 64; ++i)
                lines += "X-Trailer: " + std::string(1000, 't') + "\r\n";
            return lines;
        }();
        if (!SendAll(connection, head))
            return;
        // The condition does all the work: blocks go out until the client hangs up, no room
        // appears in time, or the destructor sets m_stop.
        while (!m_stop && SendAll(connection, trailers)) {
        }
    }
    bool SendAll(int connection, const std::string &bytes)
    {
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, 5000) <= 0)
            return false;
        // Without MSG_NOSIGNAL, sending to a client that has hung up would raise SIGPIPE and end
        // the whole test process instead of returning an error.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        // Counts what the system accepted for sending, which may be more than the client has read.
        m_sent += sent;
        return true;
    }

    int m_listener = -1;
    int m_port = 0;
    // The flag and the count are atomic because the test's thread and the peer's thread both use
    // them.
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

} // namespace

// Trailer lines after a chunked body are bounded as the headers are: the
// call ends at once with a clear error, whatever the time limits.
TEST(HTTPClientTest, EndlessTrailersAreRefused)
{
    TrailerFloodPeer peer;
    TROHTTPClient client;
    // Far longer than the limit on the lines should need. Were the flood stopped only by time, the
    // error would be the time-out sentence and the comparison would fail.
    client.SetCallTimeoutSeconds(20);
    EXPECT_EQ(ErrorOf([&] { client.Post(peer.URL(), "request", {}); }).toStdString(),
              QStringLiteral("The server at %1 sent an answer that cannot be taken: its header and trailer lines "
                             "take more than 307200 bytes.")
                  .arg(TTransferPeer::AddressOf(QUrl(peer.URL())))
                  .toStdString());
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TROHTTPClient::DownloadLimits limits;
    // A download takes its time limit from here, not from the client's call time-out. Its error
    // names the full URL, where Post names only the address.
    limits.DeadlineSeconds = 20;
    EXPECT_EQ(ErrorOf([&] { client.Download(peer.URL(), file, {}, {}, limits); }).toStdString(),
              QStringLiteral("The download of %1 failed: the answer's header and trailer lines take more than "
                             "307200 bytes.")
                  .arg(peer.URL())
                  .toStdString());
    // The socket buffers hold a few megabytes; the peer got no further.
    EXPECT_LT(peer.Sent(), 64 * 1024 * 1024);
}

namespace {

// A certificate for 127.0.0.1 that nobody signed.
void WriteSelfSignedCertificate(const QByteArray &certFile, const QByteArray &keyFile)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for 3600 seconds, so the dates give no reason to refuse it.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This name belongs to the certificate: entries added to it change the certificate directly,
    // and it must not be freed separately.
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. The name must
    // be complete before it is copied here.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above; a later change would
    // make it invalid.
    X509_sign(cert, key, EVP_sha256());
    FILE *out = std::fopen(certFile.constData(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.constData(), "w");
    // No cipher is given, so the key is stored unencrypted and the server can load it without a
    // password.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

TEST(HTTPChannelTest, HttpsVerifiesTheCertificate)
{
    Echo_Intf_Initialize();
    const QByteArray certFile = QFile::encodeName(QDir(Folders().root).filePath("cert.pem"));
    const QByteArray keyFile = QFile::encodeName(QDir(Folders().root).filePath("key.pem"));
    WriteSelfSignedCertificate(certFile, keyFile);
    httplib::SSLServer https(certFile.constData(), keyFile.constData());
    ASSERT_TRUE(https.is_valid());
    int posts = 0;
    // Matches every path, so any POST that got past the certificate check would be counted.
    https.Post(".*", [&](const httplib::Request &, httplib::Response &response) {
        ++posts;
        response.set_content("unexpected", "text/plain");
    });
    // Binding before the thread starts makes the port known here, in time for the URL below.
    const int port = https.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { https.listen_after_bind(); });
    while (!https.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto envelope = ClientEnvelope();
    auto message = ClientMessage(MessageKind::BinaryPlain, envelope.get());
    TROWinInetHTTPChannel channel;
    channel.SetTargetURL(QStringLiteral("https://127.0.0.1:%1/BIN").arg(port));
    const QString error = ErrorOf([&] { Call(*CoEchoService::Create(*message, channel)); });
    EXPECT_TRUE(error.contains("certificate")) << qPrintable(error);
    EXPECT_EQ(posts, 0) << "nothing may be sent to an unverified server";
    // listen_after_bind returns only once the server is stopped, so the join would wait forever
    // without this.
    https.stop();
    thread.join();
}

TEST(LibraryChannelTest, ALibraryThatCannotBeLoadedIsNamed)
{
    Echo_Intf_Initialize();
    auto envelope = ClientEnvelope();
    auto message = ClientMessage(MessageKind::BinaryCompressed, envelope.get());
    TRODLLChannel channel;

    const QString junk = QDir(Folders().root).filePath("Junk.dll");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no library");
    file.close();
    const QString noEntry = QDir(Folders().root).filePath("NoEntry.dll");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ECHO_SERVER_DLL), noEntry + ".tmp"));
    // The entry's name, overwritten in a copy of a real library.
    QFile copy(noEntry + ".tmp");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QByteArray bytes = copy.readAll();
    copy.close();
    // If the name were not in the file, the replacement would change nothing and the copy would
    // load like the real library.
    ASSERT_GT(bytes.count("RODLLDispatch"), 0);
    // Both names have 13 characters, so nothing else in the library moves and it still loads; only
    // the lookup of the entry fails.
    bytes.replace("RODLLDispatch", "RODLLNotHere!");
    QFile patched(noEntry);
    ASSERT_TRUE(patched.open(QIODevice::WriteOnly));
    patched.write(bytes);
    patched.close();

    const struct {
        QString file;
        // %1 stands for the file's path. Only the start is compared, so the error may go on with
        // more detail.
        const char *error;
    } cases[] = {
        {junk, "Cannot load the server library \"%1\""},
        {QDir(Folders().root).filePath("Missing.dll"), "Cannot load the server library \"%1\": the file does not exist"},
        {noEntry, "The server library \"%1\" has no entry \"RODLLDispatch\""},
    };
    for (const auto &c : cases) {
        channel.SetDLLName(c.file);
        const QString error = ErrorOf([&] { Call(*CoEchoService::Create(*message, channel)); });
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error).arg(c.file))) << qPrintable(error);
        // Each round ends on the working library, so from the second round on the channel already
        // has one loaded. Setting a new name must make it give that one up, or the next bad file
        // would go unnoticed.
        channel.SetDLLName(EchoServerLibrary());
        EXPECT_EQ(Call(*CoEchoService::Create(*message, channel)), "ping");
    }
}

TEST(LibraryChannelTest, TheLibraryKeepsItsRegistriesToItself)
{
    // This process registers no echo types; the library registers its own.
    if (FindROClass(u"EchoRecord"))
        GTEST_SKIP() << "needs a process of its own, as CTest runs it";
    auto envelope = ClientEnvelope();
    auto message = ClientMessage(MessageKind::BinaryPlain, envelope.get());
    TRODLLChannel channel;
    channel.SetDLLName(EchoServerLibrary());
    TEchoService_Proxy proxy(*message, channel);
    // The ID travels inside the message, and the library returns the one it received, in QUuid's
    // text form with braces.
    message->SetClientID(QUuid("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(proxy.LastClientID(), "{11111111-2222-3333-4444-555555555555}");
    // The library raises its own EchoFailure, but that class is unknown in this process, so the
    // client can raise only the general exception.
    EXPECT_THROW(proxy.Fail("EchoFailure", "x"), EROUnregisteredServerException);
    // Both lookups come after the library has run with its own types registered. A result other
    // than null would mean its registrations had reached this process's tables.
    EXPECT_EQ(FindROClass(u"EchoRecord"), nullptr);
    EXPECT_EQ(FindExceptionClass(u"EchoFailure"), nullptr);
    // Confirms that the library was still loaded during those lookups, so the nulls don't come
    // from its having been unloaded.
    EXPECT_TRUE(channel.IsLoaded());
}
