// Writing and reading a kxVehicle2Array of 100,000 items in the binary
// encoding, against compressing the same bytes with zlib at its default
// level. One run reports, side by side:
//   steady  - as korv runs: the heap thresholds korv's main sets, the
//             writer reused like a message's, the read result freed
//             inside the timing (korv frees every answer);
//   unfreed - the steady read with freeing left out, to show its share;
//   cold    - memory handed back to the system before each round
//             (malloc_trim) and a fresh writer and reader;
//   distinct - the steady figure on a fixture in which no text repeats,
//             so the reader's text cache gains nothing.
// The goal: steady write + read (freeing included) below a quarter of the
// compression; the program says so at the end and fails when it is missed.
// Run it on an otherwise idle machine. korv's and parlochat's main set the
// heap thresholds (HeapSettings.h); this program makes the same call, so
// that "steady" stays what korv sees. The figures with glibc's defaults,
// for comparison:
//   bench_remoting --glibc-defaults

#include "kxCommon_Intf.h"

#include "HeapSettings.h"
#include "ROBinMessage.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace korv;

namespace {

constexpr int kItems = 100000;

// Makes, models and body types repeat as in a real vehicle list; with
// distinctTexts every text of every item differs instead.
std::unique_ptr<kxVehicle2Array> MakeVehicles(bool distinctTexts = false)
{
    static const char *makes[] = {"Acura", "Buick", "Chevrolet", "Dodge", "Ford", "Honda", "Jeep"};
    static const char *models[] = {"Civic", "Accord", "Escape", "Focus", "Wrangler", "Malibu"};
    static const char *bodies[] = {"Sedan", "Coupe", "Wagon", "Pickup", "SUV"};
    auto vehicles = std::make_unique<kxVehicle2Array>();
    for (int i = 0; i < kItems; ++i) {
        auto v = std::make_unique<kxVehicle2>();
        v->VehicleID = 100000 + i;
        v->Publish = i % 3 != 0;
        v->Year = 1990 + i % 30;
        v->Trim = QStringLiteral("Trim %1 LX").arg(i % 97);
        v->Deleted = i % 50 == 0;
        v->CreateDate = QStringLiteral("2004-%1-%2").arg(1 + i % 12).arg(1 + i % 28);
        v->UpdateDate = QStringLiteral("2009-%1-%2").arg(1 + i % 12).arg(1 + i % 28);
        v->RightHandDrive = i % 7 == 0;
        v->GetMake()->MakeID = i % 7;
        v->GetMake()->Make = QString::fromLatin1(makes[i % 7]);
        v->GetMake()->HasVehicles = true;
        v->GetModel()->ModelID = i % 600;
        v->GetModel()->Model = QString::fromLatin1(models[i % 6]);
        v->GetBodyType()->BodyTypeID = i % 5;
        v->GetBodyType()->BodyType = QString::fromLatin1(bodies[i % 5]);
        v->GetVideoBodyType()->BodyTypeID = (i + 1) % 5;
        v->GetVideoBodyType()->BodyType = QString::fromLatin1(bodies[(i + 1) % 5]);
        if (distinctTexts) {
            v->Trim = QStringLiteral("Trim %1").arg(i);
            v->CreateDate = QStringLiteral("C%1").arg(i);
            v->UpdateDate = QStringLiteral("U%1").arg(i);
            v->GetMake()->Make = QStringLiteral("Make %1").arg(i);
            v->GetModel()->Model = QStringLiteral("Model %1").arg(i);
            v->GetBodyType()->BodyType = QStringLiteral("Body %1").arg(i);
            v->GetVideoBodyType()->BodyType = QStringLiteral("Video %1").arg(i);
        }
        vehicles->Add(std::move(v));
    }
    return vehicles;
}

// Like a message, the writer is reused from call to call.
QByteArray Write(TROBinSerializer &writer, kxVehicle2Array &vehicles)
{
    writer.ClearWriteBuffer();
    writer.WriteArray(u"Vehicles", &vehicles, kxVehicle2Array::ClassInfo);
    return writer.TakeWritten();
}

std::unique_ptr<kxVehicle2Array> Read(const QByteArray &bytes)
{
    TROBinSerializer reader;
    reader.SetReadBuffer(bytes);
    std::unique_ptr<kxVehicle2Array> back;
    reader.ReadArrayAs(u"Vehicles", kxVehicle2Array::ClassInfo, back);
    return back;
}

struct Fixture {
    explicit Fixture(bool distinctTexts)
    {
        kxCommon_Intf_Initialize();
        vehicles = MakeVehicles(distinctTexts);
        TROBinSerializer writer;
        bytes = Write(writer, *vehicles);
    }
    std::unique_ptr<kxVehicle2Array> vehicles;
    QByteArray bytes;
};

Fixture &Data(bool distinctTexts = false)
{
    static Fixture repeated(false);
    if (!distinctTexts)
        return repeated;
    static Fixture distinct(true);
    return distinct;
}

void CheckCount(benchmark::State &state, const kxVehicle2Array *back)
{
    if (!back || back->Count() != kItems)
        state.SkipWithError("read back the wrong count");
}

void BM_WriteSteady(benchmark::State &state)
{
    Fixture &f = Data(state.range(0) != 0);
    TROBinSerializer writer;
    for (auto _ : state) {
        QByteArray bytes = Write(writer, *f.vehicles);
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ReadSteady(benchmark::State &state)
{
    Fixture &f = Data(state.range(0) != 0);
    for (auto _ : state) {
        std::unique_ptr<kxVehicle2Array> back = Read(f.bytes);
        CheckCount(state, back.get());
        benchmark::DoNotOptimize(back.get());
        back.reset();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ReadUnfreed(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        std::unique_ptr<kxVehicle2Array> back = Read(f.bytes);
        CheckCount(state, back.get());
        benchmark::DoNotOptimize(back.get());
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

// Write and read as the first call after the heap went back to the system.
void BM_WriteReadCold(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        TROBinSerializer writer;
        QByteArray bytes = Write(writer, *f.vehicles);
        std::unique_ptr<kxVehicle2Array> back = Read(bytes);
        CheckCount(state, back.get());
        benchmark::DoNotOptimize(back.get());
        back.reset();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_Zlib(benchmark::State &state)
{
    Fixture &f = Data(state.range(0) != 0);
    QByteArray out(qsizetype(compressBound(uLong(f.bytes.size()))), '\0');
    uLongf size = 0;
    for (auto _ : state) {
        size = uLongf(out.size());
        const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                                 reinterpret_cast<const Bytef *>(f.bytes.constData()),
                                 uLong(f.bytes.size()), Z_DEFAULT_COMPRESSION);
        if (rc != Z_OK)
            state.SkipWithError("compress2 failed");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
    state.counters["compressed_bytes"] = double(size);
}

// Argument 0: texts repeat as in a real vehicle list; 1: no text repeats.
BENCHMARK(BM_WriteSteady)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSteady)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUnfreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReadCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps the median real time per iteration of each benchmark (or the one
// run's time without repetitions), by name with its argument, for the
// figures at the end.
class VerdictReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const double time =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds[run.run_name.str()] = time;
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                seconds[run.run_name.str()] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    bool glibcDefaults = false;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--glibc-defaults")
            glibcDefaults = true;
        else
            args.push_back(argv[i]);
    }
    if (!glibcDefaults)
        korv::SetProgramHeapThresholds();
    // Five repetitions by default: the figures take the medians.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (char *arg : args)
        given = given || std::string(arg).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto find = [&](const char *name) {
        const auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    const double write = find("BM_WriteSteady/0");
    const double read = find("BM_ReadSteady/0");
    const double unfreed = find("BM_ReadUnfreed");
    const double cold = find("BM_WriteReadCold");
    const double zlib = find("BM_Zlib/0");
    const double distinctWrite = find("BM_WriteSteady/1");
    const double distinctRead = find("BM_ReadSteady/1");
    const double distinctZlib = find("BM_Zlib/1");
    if (write < 0 || read < 0 || zlib < 0 || unfreed < 0 || cold < 0 || distinctWrite < 0 || distinctRead < 0 ||
        distinctZlib < 0)
        return 0;  // a filter left one out: no figures
    const double ratio = (write + read) / zlib;
    std::printf("\n%d items, %lld bytes; zlib %.1f ms\n", kItems, static_cast<long long>(Data().bytes.size()),
                zlib * 1e3);
    std::printf("  steady   write %.1f ms + read %.1f ms (freeing included) = %.1f ms, ratio %.3f  <- the goal\n",
                write * 1e3, read * 1e3, (write + read) * 1e3, ratio);
    std::printf("  unfreed  read %.1f ms: freeing is %.0f %% of the steady read\n", unfreed * 1e3,
                100.0 * (read - unfreed) / read);
    std::printf("  cold     write + read %.1f ms, ratio %.3f (%.1f times the steady figure)\n", cold * 1e3,
                cold / zlib, cold / (write + read));
    std::printf("  distinct write %.1f ms + read %.1f ms = %.1f ms; zlib of its bytes %.1f ms, ratio %.3f\n",
                distinctWrite * 1e3, distinctRead * 1e3, (distinctWrite + distinctRead) * 1e3, distinctZlib * 1e3,
                (distinctWrite + distinctRead) / distinctZlib);
    std::printf("Goal: steady write + read below 0.25 of zlib: %s\n", ratio < 0.25 ? "met" : "MISSED");
    return ratio < 0.25 ? 0 : 1;
}
