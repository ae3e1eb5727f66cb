// Cost of one service call over loopback HTTP against a bare libcurl POST of
// the same bytes to the same server, and the client-side parts of the
// difference: writing the request, compression, envelope and reading the
// reply (each both ways where the call does it both ways). At the end it
// prints the call's overhead over the bare POST and their ratio.
//   build/bench/bench_transport [--benchmark_repetitions=5 ...]
#include "EchoService.h"
#include "HeapSettings.h"
#include "HTTPServiceHost.h"
#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "ROServer.h"
#include "ROWinInetHTTPChannel.h"
#include "ROZlib.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

using namespace korv;

namespace {

constexpr int ItemCount = 10000;
const QString Password = QStringLiteral("benchmark password");

// The server runs in a process of its own, as it does for korv, so that
// neither side's memory traffic shows in the other's figures.
int g_serverPort = 0;

void RunServer(int reportFd)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    TROServer server;
    auto envelope = std::make_unique<TROAESEncryptionEnvelope>();
    envelope->SetPassword(Password);
    server.AddEnvelope(std::move(envelope));
    test::RegisterEchoService(server);
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start();
    if (write(reportFd, &port, sizeof port) != sizeof port)
        _exit(1);
    close(reportFd);
    pause();
    _exit(0);
}

// Forks the server before any thread exists; answers its port.
int StartServerProcess()
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        RunServer(fds[1]);
    }
    close(fds[1]);
    int port = 0;
    if (read(fds[0], &port, sizeof port) != sizeof port)
        port = 0;
    close(fds[0]);
    return port;
}

QString BaseURL() { return QStringLiteral("http://127.0.0.1:%1").arg(g_serverPort); }

struct Setup {
    TROAESEncryptionEnvelope envelope;
    TROBinMessage message;
    TROWinInetHTTPChannel channel;
    EchoItemArray items;
    QByteArray request;        // as sent: compressed and enveloped
    QByteArray reply;          // as received
    QByteArray plainReply;     // envelope taken off, still compressed
    QByteArray replyBody;      // inflated body after the header

    Setup()
    {
        Echo_Intf_Initialize();
        envelope.SetPassword(Password);
        // As korv configures its binary message.
        message.SetUseCompression(true);
        message.SetCompressionBufferSize(512 * 1024);
        message.Envelopes().Add().SetEnvelope(&envelope);
        channel.SetTargetURL(BaseURL() + "/kxt/BIN");
        for (int i = 0; i < ItemCount; ++i) {
            auto item = std::make_unique<EchoItem>();
            item->ItemID = i;
            item->Title = QStringLiteral("Item number %1").arg(i);
            item->Amount = i * 1.25;
            items.Add(std::move(item));
        }
        message.OnWriteToStream = [this](const QByteArray &stream) { request = stream; };
        message.OnReadFromStream = [this](const QByteArray &stream) { reply = stream; };
        CoEchoService::Create(message, channel)->EchoItems(&items);
        message.OnWriteToStream = nullptr;
        message.OnReadFromStream = nullptr;
        plainReply = envelope.Unwrap(reply);
        replyBody = ZlibDecompress(QByteArrayView(plainReply).sliced(TROBinHeader::Size), 1 << 30);
    }
};

Setup &State()
{
    static Setup setup;
    return setup;
}

// The call, split by the message's stream events into: request ready
// (written, compressed, enveloped), on the wire (transport and the server),
// reply read (envelope off, inflated, read), result freed.
void BM_Call(benchmark::State &state)
{
    Setup &s = State();
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, written, received, read;
    double writing = 0, transport = 0, reading = 0, freeing = 0;
    s.message.OnWriteToStream = [&](const QByteArray &) { written = Clock::now(); };
    s.message.OnReadFromStream = [&](const QByteArray &) { received = Clock::now(); };
    auto service = CoEchoService::Create(s.message, s.channel);
    for (auto _ : state) {
        start = Clock::now();
        {
            auto back = service->EchoItems(&s.items);
            read = Clock::now();
            benchmark::DoNotOptimize(back);
        }
        const Clock::time_point end = Clock::now();
        writing += std::chrono::duration<double, std::micro>(written - start).count();
        transport += std::chrono::duration<double, std::micro>(received - written).count();
        reading += std::chrono::duration<double, std::micro>(read - received).count();
        freeing += std::chrono::duration<double, std::micro>(end - read).count();
    }
    s.message.OnWriteToStream = nullptr;
    s.message.OnReadFromStream = nullptr;
    const double n = double(state.iterations());
    state.counters["write_us"] = writing / n;
    state.counters["transport_us"] = transport / n;
    state.counters["read_us"] = reading / n;
    state.counters["free_us"] = freeing / n;
    state.counters["request_bytes"] = double(s.request.size());
    state.counters["reply_bytes"] = double(s.reply.size());
}

size_t Discard(char *, size_t size, size_t count, void *) { return size * count; }

void BM_BarePost(benchmark::State &state)
{
    Setup &s = State();
    CURL *curl = curl_easy_init();
    const QByteArray url = (BaseURL() + "/kxt/BIN").toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, s.request.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s.request.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    for (auto _ : state) {
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("post failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// The channel's own HTTP client posting the same bytes.
void BM_ClientPost(benchmark::State &state)
{
    Setup &s = State();
    TROHTTPClient client;
    const QString url = BaseURL() + "/kxt/BIN";
    for (auto _ : state)
        benchmark::DoNotOptimize(client.Post(url, s.request, {{"Content-Type", "application/octet-stream"}}));
}

// Client side, request: write the parameters.
void BM_WriteRequest(benchmark::State &state)
{
    Setup &s = State();
    TROBinMessage message;
    for (auto _ : state) {
        message.InitializeRequestMessage(nullptr, "EchoLibrary", "EchoService", "EchoItems");
        message.Serializer().WriteArray(u"Items", &s.items, EchoItemArray::ClassInfo);
        message.FreeStream();
    }
}

void BM_CompressRequest(benchmark::State &state)
{
    Setup &s = State();
    const QByteArray plain = s.envelope.Unwrap(s.request);
    const QByteArray body = ZlibDecompress(QByteArrayView(plain).sliced(TROBinHeader::Size), 1 << 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibCompress(body, 512 * 1024));
    state.counters["body_bytes"] = double(body.size());
}

void BM_EnvelopeRequest(benchmark::State &state)
{
    Setup &s = State();
    const QByteArray plain = s.envelope.Unwrap(s.request);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.envelope.Wrap(plain));
}

// Client side, reply: envelope off, inflate, read.
void BM_UnwrapReply(benchmark::State &state)
{
    Setup &s = State();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.envelope.Unwrap(s.reply));
}

void BM_DecompressReply(benchmark::State &state)
{
    Setup &s = State();
    const QByteArrayView body = QByteArrayView(s.plainReply).sliced(TROBinHeader::Size);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZlibDecompress(body, 1 << 30));
}

void BM_ReadReply(benchmark::State &state)
{
    Setup &s = State();
    QByteArray uncompressed = s.plainReply.left(TROBinHeader::Size) + s.replyBody;
    uncompressed[5] = 0;
    TROBinMessage message;
    for (auto _ : state) {
        message.ReadFromStream(uncompressed);
        std::unique_ptr<EchoItemArray> result;
        message.Serializer().ReadArrayAs(u"Result", EchoItemArray::ClassInfo, result);
        benchmark::DoNotOptimize(result);
        message.FreeStream();
    }
}

} // namespace

BENCHMARK(BM_Call)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvelopeRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnwrapReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadReply)->Unit(benchmark::kMicrosecond);

namespace {

// The console output, keeping the mean real time per iteration of each
// benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            Mean &mean = m_means[run.run_name.function_name];
            mean.seconds += run.real_accumulated_time / double(run.iterations);
            ++mean.count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Microseconds per iteration; 0 when the benchmark did not run.
    double Micros(const std::string &name) const
    {
        const auto it = m_means.find(name);
        return it == m_means.end() ? 0 : it->second.seconds / it->second.count * 1e6;
    }

private:
    struct Mean {
        double seconds = 0;
        int count = 0;
    };
    std::map<std::string, Mean> m_means;
};

} // namespace

int main(int argc, char **argv)
{
    // The heap as korv runs with it (the forked server keeps it too, as the
    // test services run in a korv process of their own).
    korv::SetProgramHeapThresholds();
    g_serverPort = StartServerProcess();
    if (g_serverPort <= 0) {
        std::fprintf(stderr, "the echo server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double call = reporter.Micros("BM_Call");
    const double bare = reporter.Micros("BM_BarePost");
    if (call > 0 && bare > 0)
        std::printf("\nCall %.0f us, bare POST of the same bytes %.0f us: overhead %.0f us, "
                    "%.2f times the bare POST\n",
                    call, bare, call - bare, (call - bare) / bare);
    return 0;
}
