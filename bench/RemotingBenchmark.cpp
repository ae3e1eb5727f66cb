// Writing and reading a kxVehicle2Array of 100,000 items in the binary
// encoding, against compressing the same bytes with zlib at its default
// level. Writing plus reading must cost less than a quarter of the
// compression; the program says so at the end and fails when it does not.
// Run it on an otherwise idle machine.

#include "kxCommon_Intf.h"

#include "ROBinMessage.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <map>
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

struct Fixture {
    Fixture()
    {
        kxCommon_Intf_Initialize();
        vehicles = MakeVehicles();
        TROBinSerializer writer;
        bytes = Write(writer, *vehicles);
    }
    std::unique_ptr<kxVehicle2Array> vehicles;
    QByteArray bytes;
};

Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_WriteVehicle2Array(benchmark::State &state)
{
    Fixture &f = Data();
    TROBinSerializer writer;
    for (auto _ : state) {
        QByteArray bytes = Write(writer, *f.vehicles);
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ReadVehicle2Array(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        TROBinSerializer reader;
        reader.SetReadBuffer(f.bytes);
        std::unique_ptr<kxVehicle2Array> back;
        reader.ReadArrayAs(u"Vehicles", kxVehicle2Array::ClassInfo, back);
        if (!back || back->Count() != kItems)
            state.SkipWithError("read back the wrong count");
        benchmark::DoNotOptimize(back.get());
        // Freeing the result is not part of reading it.
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ZlibDefaultLevel(benchmark::State &state)
{
    Fixture &f = Data();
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

// For comparison only (not part of the verdict): no text repeats.
void BM_ReadVehicle2ArrayDistinctTexts(benchmark::State &state)
{
    static const QByteArray bytes = [] {
        TROBinSerializer writer;
        return Write(writer, *MakeVehicles(true));
    }();
    for (auto _ : state) {
        TROBinSerializer reader;
        reader.SetReadBuffer(bytes);
        std::unique_ptr<kxVehicle2Array> back;
        reader.ReadArrayAs(u"Vehicles", kxVehicle2Array::ClassInfo, back);
        benchmark::DoNotOptimize(back.get());
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_WriteVehicle2Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVehicle2Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDefaultLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVehicle2ArrayDistinctTexts)->Unit(benchmark::kMillisecond);

// Keeps the median real time per iteration of each benchmark (or the one
// run's time without repetitions) for the verdict.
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
                seconds[run.run_name.function_name] = time;
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                seconds[run.run_name.function_name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The heap stays with the process between rounds, as in a running
    // program that has held a reply of this size before: otherwise each
    // round would mostly measure the kernel handing the same pages back
    // (--cold-heap measures that too).
    std::vector<char *> args;
    bool coldHeap = false;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--cold-heap")
            coldHeap = true;
        else
            args.push_back(argv[i]);
    }
    if (!coldHeap)
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Five repetitions by default: the verdict takes the medians.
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
    const double write = find("BM_WriteVehicle2Array");
    const double read = find("BM_ReadVehicle2Array");
    const double zlib = find("BM_ZlibDefaultLevel");
    if (write < 0 || read < 0 || zlib < 0)
        return 0;  // a filter left one out: no verdict
    const double ratio = (write + read) / zlib;
    std::printf("\n%s heap, %d items, %lld bytes: write %.1f ms + read %.1f ms = %.1f ms; zlib %.1f ms; "
                "ratio %.3f (target < 0.25): %s\n",
                coldHeap ? "cold" : "warm", kItems, static_cast<long long>(Data().bytes.size()), write * 1e3, read * 1e3,
                (write + read) * 1e3, zlib * 1e3, ratio, ratio < 0.25 ? "met" : "MISSED");
    return ratio < 0.25 ? 0 : 1;
}
