// Stands in for libFuzzer where there is no clang: runs a fuzz target's
// entry point once over each seed file named on the command line, or over
// each file of a folder named there, in name order. A finding aborts or
// crashes the target, which fails the run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

QStringList SeedFiles(const QString &name)
{
    if (!QFileInfo(name).isDir())
        return {name};
    QStringList files;
    const QDir folder(name);
    for (const QString &file : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(file);
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QString &name : SeedFiles(QFile::decodeName(argv[i]))) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(file.errorString()));
                return 2;
            }
            const QByteArray bytes = file.readAll();
            // A buffer of exactly the seed's size, as libFuzzer passes it, so
            // that a sanitizer sees a read past the end.
            const auto data = std::make_unique<uint8_t[]>(size_t(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), data.get());
            std::printf("%s (%lld bytes)\n", qPrintable(name), static_cast<long long>(bytes.size()));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(data.get(), size_t(bytes.size()));
            ++runs;
        }
    }
    if (runs == 0) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }
    std::printf("%d seed files run\n", runs);
    return 0;
}
