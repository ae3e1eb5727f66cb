// The remoting server with requests side by side: a request is read and
// answered without the lock that runs one operation at a time.

#include "ROBinMessage.h"
#include "ROExceptions.h"
#include "ROSOAPMessage.h"
#include "ROServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace korv;

namespace {

// A service whose one operation runs until the test lets it finish.
class TGateService : public TROInvoker {
public:
    QString InterfaceName() const override { return QStringLiteral("Gate"); }
    void Invoke(TROMessage &request, TROMessage &response, TROTransportChannel *) override
    {
        if (!m_started.exchange(true))
            Running.set_value();
        Open.wait();
        response.InitializeResponseMessage(nullptr, QStringLiteral("L"), InterfaceName(), request.MessageName());
        response.Serializer().WriteInteger(u"Result", 1);
        response.Finalize();
    }

    std::promise<void> Running; // set by the first call
    std::shared_future<void> Open;

private:
    std::atomic<bool> m_started = false;
};

QByteArray GateRequest(const QByteArray &attributes = QByteArray())
{
    TROSOAPMessage request;
    request.InitializeRequestMessage(nullptr, QStringLiteral("L"), QStringLiteral("Gate"), QStringLiteral("Wait"));
    request.Finalize();
    QByteArray stream = request.WriteToStream();
    return stream.replace("<ns:Wait ", "<ns:Wait" + attributes + ' ');
}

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
    std::future<void> running = gate->Running.get_future();
    server.RegisterService(std::move(gate));

    // Each counts 24 times its 400 KB: two fit in the three quarters of the
    // memory that large requests may take, a third does not.
    const QByteArray large = GateRequest(" a=\"" + QByteArray(400 * 1024, 'x') + '"');
    const qsizetype largeCost = TROServer::ReadingCost(large.size(), true);
    std::vector<std::future<TROServer::Reply>> replies;
    std::atomic<qsizetype> most = 0;
    std::atomic<bool> done = false;
    std::thread watch([&] {
        while (!done) {
            most = std::max<qsizetype>(most, server.ReadingNow());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 3; ++i)
        replies.push_back(std::async(std::launch::async, [&] { return server.ProcessRequest(large); }));
    running.wait();
    const auto settled = [&](qsizetype expected) {
        for (int i = 0; i < 500 && server.ReadingNow() != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return server.ReadingNow();
    };
    EXPECT_EQ(settled(2 * largeCost), 2 * largeCost);
    auto small = std::async(std::launch::async, [&] { return server.ProcessRequest(GateRequest()); });
    EXPECT_EQ(settled(2 * largeCost + TROServer::ReadingCost(GateRequest().size(), true)),
              2 * largeCost + TROServer::ReadingCost(GateRequest().size(), true));
    open.set_value();
    for (auto &reply : replies)
        EXPECT_FALSE(reply.get().Fault);
    EXPECT_FALSE(small.get().Fault);
    done = true;
    watch.join();
    EXPECT_EQ(server.ReadingNow(), 0);
    EXPECT_LE(most, limits.ReadingMemory);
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
