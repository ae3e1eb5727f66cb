// The chat test service with many sessions open: one log-in (which every
// other session hears of), and the log-out of all of them for being idle,
// for 1,000 to 16,000 sessions. Both should cost about the same per session
// however many are open. The service logs each idle log-out on stderr:
//   bench_chat_service 2>/dev/null

#include "ChatService.h"
#include "ROServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace korv;

namespace {

std::unique_ptr<testsvc::TChatService> ServiceWith(TROServer &server, int sessions)
{
    auto service = testsvc::RegisterChatService(server);
    service->SetTechnicianOnline(false);
    for (int i = 0; i < sessions; ++i)
        service->Login(QStringLiteral("user %1").arg(i), {});
    return service;
}

void BM_LogIn(benchmark::State &state)
{
    TROServer server;
    const auto service = ServiceWith(server, int(state.range(0)));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(service->Login(QStringLiteral("new %1").arg(i++), {}));
}
BENCHMARK(BM_LogIn)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_LogOutAllIdle(benchmark::State &state)
{
    TROServer server;
    const auto service = ServiceWith(server, int(state.range(0)));
    for (auto _ : state)
        service->LogOutSessionsIdleSince(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LogOutAllIdle)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
