// Loading the seven structure tables from their cache files, as the content
// tables' data module does at start (read, check the CRC-32 against the
// setting, parse, open with indexes and links), against only reading the
// same files and computing their CRC-32. The tabular group holds one grid of
// 100,000 cells (200 columns by 500 rows, every fourth a text cell). The
// goal: loading takes at most 4 times the reading.
//   build/bench/bench_content_tables
#include "ContentTables.h"
#include "DateTime.h"
#include "dmDataAbstract.h"
#include "kxApplicationContext.h"
#include "uDataFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

using namespace korv;

namespace {

constexpr int Columns = 200;
constexpr int Rows = 500;

using Group = TDataAbstractData::TStructureGroup;

void Fill(TDADataTable &table, const TDAValues &values)
{
    table.Close();
    table.LoadFromStreamTable(TDAStreamTable::FromValues(table.LogicalName(), table.Schema(), values));
}

// The module with generated structure tables saved as its cache files.
struct Fixture {
    TkxApplicationContext context;
    TDataAbstractData module{context};

    Fixture()
    {
        const double date = ToDate(QDate(2024, 11, 4));
        TDAValues categories, attributes;
        for (int c = 1; c <= 20; ++c) {
            categories.insert(categories.end(), {c, c > 5 ? QVariant(c % 5 + 1) : QVariant(),
                                                 QStringLiteral("Category %1").arg(c), c, date, date});
            for (int a = 0; a < 10; ++a)
                attributes.insert(attributes.end(), {c, 1000 + c * 10 + a, date, date});
        }
        Fill(*module.CommonInstallCategoryTable(), categories);
        Fill(*module.CommonInstallAttributeTable(), attributes);
        Fill(*module.HorizontalCategoryTable(), {1, QVariant(), QStringLiteral("Wiring"), 1, date, date});
        Fill(*module.HorizontalGroupTable(), {1, 1, QStringLiteral("Harness"), 1, date, date});
        TDAValues columns, rows, cells;
        for (int c = 1; c <= Columns; ++c)
            columns.insert(columns.end(), {c, 1, QStringLiteral("Column %1").arg(c), c, 100, date, date});
        for (int r = 1; r <= Rows; ++r)
            rows.insert(rows.end(), {r, 1, QStringLiteral("Row %1").arg(r), r, date, date});
        for (int c = 1; c <= Columns; ++c) {
            for (int r = 1; r <= Rows; ++r) {
                const bool text = (c + r) % 4 == 0;
                cells.insert(cells.end(), {c, r, text ? QVariant() : QVariant(1000 + r % 300),
                                           text ? QVariant(QStringLiteral("Pin %1 of %2").arg(r).arg(c)) : QVariant(),
                                           date, date, 1});
            }
        }
        Fill(*module.HorizontalColumnTable(), columns);
        Fill(*module.HorizontalRowTable(), rows);
        Fill(*module.HorizontalCellTable(), cells);
        module.SaveCache(Group::CommonInstalls);
        module.SaveCache(Group::Horizontal);
    }

    std::vector<QString> Files() const
    {
        std::vector<QString> files;
        for (Group group : {Group::CommonInstalls, Group::Horizontal}) {
            for (TDADataTable *table : module.GroupTables(group))
                files.push_back(TDataAbstractData::CacheFileName(*table));
        }
        return files;
    }
};

Fixture &TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_LoadStructureTables(benchmark::State &state)
{
    Fixture &fixture = TheFixture();
    for (auto _ : state) {
        // A start finds the tables empty: the last round's rows go untimed.
        state.PauseTiming();
        fixture.module.CommonInstallCategoryTable()->Close();
        fixture.module.HorizontalCategoryTable()->Close();
        state.ResumeTiming();
        if (!fixture.module.LoadCache(Group::CommonInstalls) || !fixture.module.LoadCache(Group::Horizontal))
            state.SkipWithError("the cache did not load");
    }
    // Every cell is there, and the grid's index finds a column.
    TDADataTable *cells = fixture.module.HorizontalCellTable();
    cells->SetFilter(QStringLiteral("ColumnId = 7"));
    cells->SetFiltered(true);
    if (cells->RecordCount() != Rows)
        state.SkipWithError("the cells did not load");
    cells->SetFiltered(false);
}

void BM_ReadFilesWithCrc(benchmark::State &state)
{
    const std::vector<QString> files = TheFixture().Files();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString &name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("a file is missing");
            const QByteArray data = file.readAll();
            bytes += data.size();
            benchmark::DoNotOptimize(
                crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_LoadStructureTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFilesWithCrc)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Settings and cache files in a folder of their own.
    QTemporaryDir folder;
    qputenv("KORV_REGISTRY_DIR", folder.filePath(QStringLiteral("registry")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The client rules the module gives its tables.
    uClientBusinessLogic_Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
