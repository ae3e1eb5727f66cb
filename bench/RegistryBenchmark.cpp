// Reading and writing large registry hives: parsing grows with the file's
// size (20,000 values in one key, or 20,000 subkeys, at the top), lookups do
// not grow with the number of names in a key, and a write to a hive that no
// other program changed does not parse the file again. A hive file just
// under the size limit, of a million keys, loads and takes one write within
// 2 s, its peak memory within 10 times the file (peak_x_file); so does, or
// is refused, one of keys nested hundreds to a line.
//   build/bench/bench_registry
#include "RegFile.h"
#include "RegistryHive.h"

#include <QElapsedTimer>
#include <QFile>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <utility>

#include <sys/resource.h>
#include <unistd.h>

using namespace korv;

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

QByteArray ManyValues(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Many]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + '\n';
    return text;
}

QByteArray ManyKeys(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < count; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + QByteArray::number(i) + "]\n\"v\"=dword:00000001\n\n";
    return text;
}

void Parse(benchmark::State &state, QByteArray (*make)(int))
{
    const QByteArray text = make(int(state.range(0)));
    for (auto _ : state) {
        RegKeyNode tree;
        if (!ParseRegFile(text, kRoot, tree))
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(tree);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ParseValuesInOneKey(benchmark::State &state) { Parse(state, &ManyValues); }
void BM_ParseSubkeys(benchmark::State &state) { Parse(state, &ManyKeys); }

void BM_FormatValuesInOneKey(benchmark::State &state)
{
    RegKeyNode tree;
    ParseRegFile(ManyValues(int(state.range(0))), kRoot, tree);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatRegFile(tree, kRoot));
    state.SetComplexityN(state.range(0));
}

void BM_LookupInOneKey(benchmark::State &state)
{
    RegKeyNode tree;
    ParseRegFile(ManyValues(int(state.range(0))), kRoot, tree);
    const RegKeyNode *key = tree.Find({QStringLiteral("software"), QStringLiteral("MANY")});
    const QString name = QStringLiteral("VALUE%1").arg(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(key->FindValue(name));
    state.SetComplexityN(state.range(0));
}

// One value changed in a hive of n values, written through the hive (lock,
// check, format, atomic write).
void BM_HiveWriteOneValue(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
    {
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(ManyValues(int(state.range(0))));
    }
    RegistryHive hive(kRoot, fileName);
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Many")};
    int n = 0;
    for (auto _ : state)
        hive.SetValue(key, RegValue::FromInteger(QStringLiteral("Value0"), ++n));
    state.SetComplexityN(state.range(0));
}

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The shape of a hive that was found: a key with one short value every 53
// bytes (as the hive writes them), up to just under the size limit
// (RegistryHive::MaxFileBytes).
void BM_HiveAtTheSizeLimit(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
    qint64 fileSize = 0;
    {
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write("Windows Registry Editor Version 5.00\n\n");
        QByteArray chunk;
        for (int i = 0; file.size() + chunk.size() < RegistryHive::MaxFileBytes - 1024; ++i) {
            chunk += "[HKEY_CURRENT_USER\\Software\\Flood\\K" + QByteArray::number(i).rightJustified(7, '0')
                + "]\n\"v\"=\"x\"\n\n";
            if (chunk.size() > (1 << 20))
                file.write(std::exchange(chunk, QByteArray()));
        }
        file.write(chunk);
        fileSize = file.size();
    }
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Flood"), QStringLiteral("K0000001")};
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        {
            RegistryHive hive(kRoot, fileName);
            if (!hive.Value(key, QStringLiteral("v")))
                state.SkipWithError("not loaded");
            state.counters["load_seconds"] = double(clock.elapsed()) / 1000;
            hive.SetValue(key, RegValue::FromString(QStringLiteral("v"), QStringLiteral("y")));
            state.counters["seconds"] = double(clock.elapsed()) / 1000;
        }
        state.counters["file_MiB"] = double(fileSize) / (1 << 20);
        state.counters["peak_x_file"] = double(PeakResidentBytes() - before) / double(fileSize);
    }
}

// A hive file found in the wild: lines of keys nested 511 levels deep, each
// line a new chain (8.2 million keys in 16 MiB, two bytes of file a key).
// Loaded (or refused) within 2 s and 10 times the file, its peak counted
// as at the size limit; run it alone (--benchmark_filter=ChainedKeys), as
// the peak is the process's.
void BM_HiveOfChainedKeys(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
    constexpr qint64 FileSize = 16775863;
    {
        QByteArray text = "Windows Registry Editor Version 5.00\n\n";
        text.reserve(FileSize);
        const QByteArray chain = QByteArray("\\a").repeated(RegKeyNode::MaxDepth - 2) + "]\n";
        for (int i = 0;; ++i) {
            const QByteArray line = "[HKEY_CURRENT_USER\\xyz" + QByteArray::number(i) + chain;
            if (text.size() + line.size() > FileSize)
                break;
            text += line;
        }
        text.append(FileSize - text.size(), '\n');
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        {
            RegistryHive hive(kRoot, fileName);
            state.counters["loaded"] = hive.KeyExists({QStringLiteral("xyz0")}) ? 1 : 0;
            state.counters["load_seconds"] = double(clock.elapsed()) / 1000;
            state.counters["kept_x_file"] = double(ResidentBytes() - before) / double(FileSize);
            try {
                hive.SetValue({QStringLiteral("Software")}, RegValue::FromString(QStringLiteral("USERID"), QStringLiteral("Pat")));
            } catch (const ERegistryException &) {
            }
            state.counters["seconds"] = double(clock.elapsed()) / 1000;
        }
        state.counters["peak_x_file"] = double(PeakResidentBytes() - before) / double(FileSize);
    }
}

} // namespace

BENCHMARK(BM_HiveOfChainedKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiveAtTheSizeLimit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseValuesInOneKey)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ParseSubkeys)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FormatValuesInOneKey)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LookupInOneKey)->RangeMultiplier(4)->Range(100, 25600)->Complexity();
BENCHMARK(BM_HiveWriteOneValue)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
