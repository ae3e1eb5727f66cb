// The remoting server with requests side by side: a request is read and
// answered without the lock that runs one operation at a time.

#include "ROBinMessage.h"
#include "ROExceptions.h"
#include "ROSOAPMessage.h"
#include "ROServer.h"
#include "ROZlib.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace korv;

namespace {

// A service whose operations run until the test lets them finish; it notes
// the operations in the order they ran.
class TGateService : public TROInvoker {
public:
    QString InterfaceName() const override { return QStringLiteral("Gate"); }
    void Invoke(TROMessage &request, TROMessage &response, TROTransportChannel *) override
    {
        if (!m_started.exchange(true))
            Running.set_value();
        Open.wait();
        // Operations run one at a time.
        Calls.push_back(request.MessageName());
        response.InitializeResponseMessage(nullptr, QStringLiteral("L"), InterfaceName(), request.MessageName());
        response.Serializer().WriteInteger(u"Result", 1);
        response.Finalize();
    }

    std::promise<void> Running; // set by the first call
    std::shared_future<void> Open;
    QStringList Calls;

private:
    std::atomic<bool> m_started = false;
};

QByteArray GateRequest(const QByteArray &attributes = QByteArray(), const QString &operation = QStringLiteral("Wait"))
{
    TROSOAPMessage request;
    request.InitializeRequestMessage(nullptr, QStringLiteral("L"), QStringLiteral("Gate"), operation);
    request.Finalize();
    QByteArray stream = request.WriteToStream();
    const QByteArray element = "<ns:" + operation.toLatin1();
    return stream.replace(element + ' ', element + attributes + ' ');
}

// A request of about this many bytes, most of them in an attribute.
QByteArray PaddedGateRequest(qsizetype size, const QString &operation = QStringLiteral("Wait"))
{
    return GateRequest(" a=\"" + QByteArray(size, 'x') + '"', operation);
}

// Waits until the state holds; the time allowed only ends a test whose
// state never comes.
bool Await(const std::function<bool()> &state)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!state() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return state();
}

// A server with 32 MB of reading memory whose Gate operations wait until
// `open` is set.
struct TGatedServer {
    static TROServerLimits Limits()
    {
        TROServerLimits limits;
        limits.ReadingMemory = 32 * 1024 * 1024;
        return limits;
    }
    TGatedServer() : server(Limits()), calls(*new TGateService)
    {
        calls.Open = open.get_future().share();
        server.RegisterService(std::unique_ptr<TGateService>(&calls));
    }

    TROServer server;
    TGateService &calls; // owned by the server
    std::promise<void> open;
};

} // namespace

// Requests wait for their part of the reading memory, which they hold until
// they are answered; small calls find room beside large ones.
TEST(RemotingServer, RequestsAreReadWithinTheReadingMemory)
{
    TROServerLimits limits;
    limits.ReadingMemory = 32 * 1024 * 1024;
    TROServer server(limits);
    auto gate = std::make_unique<TGateService>();
    std::promise<void> open;
    gate->Open = open.get_future().share();
    server.RegisterService(std::move(gate));

    // Each counts 24 times its 400 KB: two fit in the three quarters of the
    // memory that large requests may take, a third does not, and all four
    // would pass the whole of it.
    const QByteArray large = PaddedGateRequest(400 * 1024);
    const qsizetype largeCost = TROServer::ReadingCost(large.size(), true);
    ASSERT_GT(4 * largeCost, limits.ReadingMemory);
    std::vector<std::future<TROServer::Reply>> replies;
    for (int i = 0; i < 4; ++i)
        replies.push_back(std::async(std::launch::async, [&] { return server.ProcessRequest(large); }));
    // Until all four have come: counted, or waiting for their part. The
    // counted ones stay until the gate opens.
    EXPECT_TRUE(Await([&] { return server.ReadingNow() / largeCost + server.ReadingWaiting() == 4; }))
        << server.ReadingNow() << " bytes counted, " << server.ReadingWaiting() << " waiting";
    EXPECT_LE(server.ReadingNow(), limits.ReadingMemory);
    EXPECT_EQ(server.ReadingNow(), 2 * largeCost);
    EXPECT_EQ(server.ReadingWaiting(), 2);

    const qsizetype smallCost = TROServer::ReadingCost(GateRequest().size(), true);
    auto small = std::async(std::launch::async, [&] { return server.ProcessRequest(GateRequest()); });
    EXPECT_TRUE(Await([&] { return server.ReadingNow() == 2 * largeCost + smallCost; }))
        << server.ReadingNow() << " bytes counted, " << server.ReadingWaiting() << " waiting";
    open.set_value();
    for (auto &reply : replies)
        EXPECT_FALSE(reply.get().Fault);
    EXPECT_FALSE(small.get().Fault);
    EXPECT_EQ(server.ReadingNow(), 0);
    EXPECT_EQ(server.ReadingWaiting(), 0);
}

// A large request waiting for its part is let in before requests that came
// after it, however many keep coming: it does not wait for a moment when
// none is read.
TEST(RemotingServer, AWaitingRequestIsNotOvertakenByLaterOnes)
{
    TGatedServer gated;
    TROServer &server = gated.server;
    TGateService &calls = gated.calls;
    std::promise<void> &open = gated.open;

    // Mid-size requests count 24 times 400 KB, two at a time; the large one
    // counts all that large requests may take, so it is read alone.
    const QByteArray mid = PaddedGateRequest(400 * 1024, QStringLiteral("Mid"));
    const QByteArray large = PaddedGateRequest(1536 * 1024, QStringLiteral("Large"));
    const qsizetype midCost = TROServer::ReadingCost(mid.size(), true);
    const auto send = [&](const QByteArray &request) {
        return std::async(std::launch::async, [&server, &request] { return server.ProcessRequest(request); });
    };
    std::vector<std::future<TROServer::Reply>> replies;
    replies.push_back(send(mid));
    replies.push_back(send(mid));
    ASSERT_TRUE(Await([&] { return server.ReadingNow() == 2 * midCost; })) << server.ReadingNow();
    replies.push_back(send(large));
    ASSERT_TRUE(Await([&] { return server.ReadingWaiting() == 1; }));
    replies.push_back(send(mid));
    ASSERT_TRUE(Await([&] { return server.ReadingWaiting() == 2; }));

    open.set_value();
    for (auto &reply : replies)
        EXPECT_FALSE(reply.get().Fault);
    EXPECT_EQ(calls.Calls.join(u' ').toStdString(), "Mid Mid Large Mid");
}

// A request that costs more than large requests may take is counted at
// that part, and its SOAP tree may take no more than its share of the
// part; a request of the same size with a tree within it is read.
TEST(RemotingServer, ACappedRequestsTreeIsBoundByItsCountedPart)
{
    TROServerLimits limits;
    limits.ReadingMemory = 32 * 1024 * 1024;
    const qsizetype counted = limits.ReadingMemory - limits.ReadingMemory / 4;
    TROServer server(limits);
    auto gate = std::make_unique<TGateService>();
    std::promise<void> open;
    open.set_value();
    gate->Open = open.get_future().share();
    server.RegisterService(std::move(gate));
    const auto request = [](const QByteArray &content) {
        return PaddedGateRequest(4 * 1024 * 1024 - content.size()).replace("</ns:Wait>", content + "</ns:Wait>");
    };
    ASSERT_GT(TROServer::ReadingCost(request("").size(), true), counted);

    // 200,000 empty elements: a tree of some 40 MB.
    const TROServer::Reply refused = server.ProcessRequest(request(QByteArray("<a/>").repeated(200 * 1000)));
    EXPECT_TRUE(refused.Fault);
    const QRegularExpression said(QStringLiteral("its elements take more than (\\d+) bytes"));
    const QRegularExpressionMatch limit = said.match(QString::fromUtf8(refused.Stream));
    ASSERT_TRUE(limit.hasMatch()) << refused.Stream.left(2000).data();
    EXPECT_LE(limit.captured(1).toLongLong(), counted);

    // 3 MB of text: a tree of 6 MB.
    const TROServer::Reply read = server.ProcessRequest(request("<b>" + QByteArray(3 * 1024 * 1024, 'y') + "</b>"));
    EXPECT_FALSE(read.Fault) << read.Stream.left(2000).data();
}

// A compressed request is counted as it inflates, against the request
// limit, before it may take the memory.
TEST(RemotingServer, ACompressedRequestPastTheLimitIsRefusedUninflated)
{
    TROServerLimits limits;
    limits.MaxRequestSize = 1024 * 1024;
    TROServer server(limits);
    server.RegisterService(std::make_unique<TGateService>());
    const auto request = [](qsizetype inflated) {
        TROBinMessage message;
        message.InitializeRequestMessage(nullptr, QStringLiteral("L"), QStringLiteral("Nobody"), QStringLiteral("Op"));
        message.Serializer().WriteAnsiString(u"Text", QString(inflated, u'x'));
        message.Finalize();
        return message.WriteToStream();
    };
    const TROServer::Reply refused = server.ProcessRequest(request(2 * 1024 * 1024));
    EXPECT_TRUE(refused.Fault);
    EXPECT_TRUE(refused.Stream.contains("inflates beyond the limit of 1048548 bytes")) << refused.Stream.data();
    const TROServer::Reply read = server.ProcessRequest(request(1000 * 1000));
    EXPECT_TRUE(read.Stream.contains("Unknown interface")) << read.Stream.data();
}

// Finding what a compressed request inflates to takes as long as inflating
// it: one that inflates past a small request's size is counted as the
// largest message until it is let in and measured, so that such requests
// are measured one by one, never on every handler at once.
TEST(RemotingServer, ACompressedRequestThatInflatesFarIsMeasuredOnceLetIn)
{
    TGatedServer gated;
    TROServer &server = gated.server;
    TGateService &calls = gated.calls;
    std::promise<void> &open = gated.open;
    TROBinMessage message;
    message.InitializeRequestMessage(nullptr, QStringLiteral("L"), QStringLiteral("Gate"), QStringLiteral("Wait"));
    message.Serializer().WriteAnsiString(u"Text", QString(2 * 1024 * 1024, u'x'));
    message.Finalize();
    const QByteArray request = message.WriteToStream();
    ASSERT_LT(request.size(), 64 * 1024);

    // The first is let in, measured and held by its operation: it is
    // counted at what it inflates to, a quarter of what large requests may
    // take; the second, not measured yet, waits for all of that.
    auto first = std::async(std::launch::async, [&] { return server.ProcessRequest(request); });
    calls.Running.get_future().wait();
    const qsizetype measured = server.ReadingNow();
    const qsizetype inflated = ZlibInflatedSize(QByteArrayView(request).sliced(TROBinHeader::Size), request.size() * 1024);
    EXPECT_EQ(measured, TROServer::ReadingCost(TROBinHeader::Size + inflated, false));
    auto second = std::async(std::launch::async, [&] { return server.ProcessRequest(request); });
    EXPECT_TRUE(Await([&] { return server.ReadingWaiting() == 1; })) << server.ReadingNow() << " bytes counted";
    EXPECT_EQ(server.ReadingNow(), measured);

    open.set_value();
    EXPECT_FALSE(first.get().Fault);
    EXPECT_FALSE(second.get().Fault);
    EXPECT_EQ(calls.Calls.size(), 2);
    EXPECT_EQ(server.ReadingNow(), 0);
}

// A SOAP request's element tree takes no more than its part of the reading
// memory: one of small elements with many elements refused, one of the
// same size with ordinary elements read.
TEST(RemotingServer, ASOAPTreeIsBoundByTheRequestsSize)
{
    TROServer server;
    auto gate = std::make_unique<TGateService>();
    std::promise<void> open;
    open.set_value();
    gate->Open = open.get_future().share();
    server.RegisterService(std::move(gate));
    const auto request = [](const QByteArray &element) {
        QByteArray body;
        while (body.size() < 200 * 1024)
            body += element;
        return GateRequest().replace("</ns:Wait>", body + "</ns:Wait>");
    };
    const TROServer::Reply refused = server.ProcessRequest(request("<a/>"));
    EXPECT_TRUE(refused.Fault);
    EXPECT_TRUE(refused.Stream.contains("its elements take more than")) << refused.Stream.left(2000).data();
    const TROServer::Reply read = server.ProcessRequest(request("<Item>1234</Item>"));
    EXPECT_FALSE(read.Fault) << read.Stream.left(2000).data();
}

TEST(RemotingServer, ASOAPRequestPastItsLimitIsRefusedUnread)
{
    TROServerLimits limits;
    limits.MaxRequestSize = 4096;
    TROServer server(limits);
    server.RegisterService(std::make_unique<TGateService>());
    const TROServer::Reply refused = server.ProcessRequest(GateRequest(" a=\"" + QByteArray(5000, 'x') + '"'));
    EXPECT_TRUE(refused.Fault);
    EXPECT_TRUE(refused.Stream.contains("larger than the limit of 4096 bytes")) << refused.Stream.data();
}

TEST(RemotingServer, AHugeRequestIsReadWhileAnOperationRuns)
{
    TROServer server;
    auto gate = std::make_unique<TGateService>();
    std::promise<void> open;
    gate->Open = open.get_future().share();
    std::future<void> running = gate->Running.get_future();
    server.RegisterService(std::move(gate));

    auto normal = std::async(std::launch::async, [&] { return server.ProcessRequest(GateRequest()); });
    running.wait();

    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    auto huge = std::async(std::launch::async, [&] { return server.ProcessRequest(GateRequest(attributes)); });
    // Reading the huge request must not wait for the running operation,
    // which goes on until the huge request has its answer. (The wait only
    // ends the test should the two wait for each other.)
    const bool answeredWhileRunning = huge.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    open.set_value();
    EXPECT_TRUE(answeredWhileRunning);

    const TROServer::Reply refused = huge.get();
    EXPECT_TRUE(refused.Fault);
    EXPECT_TRUE(refused.Stream.contains("an element has more than 256 attributes")) << refused.Stream.left(2000).data();
    const TROServer::Reply answered = normal.get();
    EXPECT_FALSE(answered.Fault) << answered.Stream.data();
    TROSOAPMessage reply;
    reply.ReadFromStream(answered.Stream);
    qint32 result = 0;
    reply.Serializer().ReadInteger(u"Result", result);
    EXPECT_EQ(result, 1);
}
