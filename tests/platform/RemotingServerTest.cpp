// The remoting server with requests side by side: a request is read and
// answered without the lock that runs one operation at a time.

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
        Running.set_value();
        Open.wait();
        response.InitializeResponseMessage(nullptr, QStringLiteral("L"), InterfaceName(), request.MessageName());
        response.Serializer().WriteInteger(u"Result", 1);
        response.Finalize();
    }

    std::promise<void> Running;
    std::shared_future<void> Open;
};

QByteArray GateRequest(const QByteArray &attributes = QByteArray())
{
    TROSOAPMessage request;
    request.InitializeRequestMessage(nullptr, QStringLiteral("L"), QStringLiteral("Gate"), QStringLiteral("Wait"));
    request.Finalize();
    QByteArray stream = request.WriteToStream();
    return stream.replace("<ns:Wait ", "<ns:Wait" + attributes + ' ');
}

// An envelope that passes the bytes through and notes how many requests it
// opens at the same time, each taking a while.
class TCountingEnvelope : public TROMessageEnvelope {
public:
    QByteArray EnvelopeMarker() const override { return "COUNT"; }
    mutable std::atomic<int> Opening = 0;
    mutable std::atomic<int> MostAtOnce = 0;

protected:
    void ProcessOutgoing(QByteArrayView plain, QByteArray &out) const override { out.append(plain); }
    QByteArray ProcessIncoming(QByteArrayView data, quint32) const override
    {
        const int now = ++Opening;
        for (int most = MostAtOnce; now > most && !MostAtOnce.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --Opening;
        return data.toByteArray();
    }
};

} // namespace

TEST(RemotingServer, LargeRequestsAreReadAFewAtATime)
{
    TROServerLimits limits;
    limits.LargeRequestSize = 1000;
    limits.MaxLargeRequestsAtOnce = 1;
    TROServer server(limits);
    auto owned = std::make_unique<TCountingEnvelope>();
    TCountingEnvelope &envelope = *owned;
    server.AddEnvelope(std::move(owned));
    std::vector<std::future<TROServer::Reply>> replies;
    for (int i = 0; i < 3; ++i) {
        const QByteArray request = envelope.Wrap(QByteArray(2000, 'x'));
        replies.push_back(std::async(std::launch::async, [&server, request] { return server.ProcessRequest(request); }));
    }
    for (auto &reply : replies)
        EXPECT_TRUE(reply.get().Fault);
    EXPECT_EQ(envelope.MostAtOnce, 1);

}

TEST(RemotingServer, ASOAPRequestPastItsLimitIsRefusedUnread)
{
    TROServerLimits limits;
    limits.MaxSOAPRequestSize = 4096;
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
