// Reading and writing large registry hives: parsing grows with the file's
// size (20,000 values in one key, or 20,000 subkeys, at the top), lookups do
// not grow with the number of names in a key, and a write to a hive that no
// other program changed does not parse the file again.
//   build/bench/bench_registry
#include "RegFile.h"
#include "RegistryHive.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_ParseValuesInOneKey)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ParseSubkeys)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FormatValuesInOneKey)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LookupInOneKey)->RangeMultiplier(4)->Range(100, 25600)->Complexity();
BENCHMARK(BM_HiveWriteOneValue)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
