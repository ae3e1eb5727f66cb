// Feeds arbitrary bytes as the disk cache's index file. A refusal is clean;
// a crash, a sanitizer report or a leak is a finding, and so is an entry
// whose file lies outside the cache's folder, an index that does not read
// back the same once saved, or a store that is not found or grows a cache
// at its capacity (loading stops at the capacity).

#include "SafePath.h"
#include "kxDiskCache.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace korv;

namespace {

constexpr int Capacity = 8;

TkxDiskCache MakeCache(const QString &folder)
{
    TkxDiskCache cache;
    cache.SetFolder(folder);
    cache.SetIndexFileName(QStringLiteral("cache.dat"));
    cache.SetCapacity(Capacity);
    return cache;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/cache/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile index(folder + QStringLiteral("cache.dat"));
    if (!index.open(QIODevice::WriteOnly))
        std::abort();
    index.write(reinterpret_cast<const char *>(data), qint64(size));
    index.close();

    TkxDiskCache cache = MakeCache(folder);
    try {
        cache.LoadIndex();
    } catch (const std::runtime_error &) {
        return 0;
    }
    if (cache.Keys().size() != cache.FileNames().size() || cache.Count() > Capacity)
        std::abort();
    for (const QString &name : cache.FileNames())
        if (!IsSafePathComponent(name))
            std::abort();
    for (const QString &key : QStringList(cache.Keys())) {
        const QString path = cache.Get(key);
        if (!path.isEmpty() && !path.startsWith(folder))
            std::abort();
    }
    cache.SaveIndex();
    TkxDiskCache again = MakeCache(folder);
    again.LoadIndex();
    if (again.Keys() != cache.Keys() || again.FileNames() != cache.FileNames()) {
        qWarning() << "saved" << cache.Keys() << cache.FileNames() << "read back" << again.Keys() << again.FileNames();
        std::abort();
    }
    const int before = again.Count();
    const QString stored = again.Put(QStringLiteral("http://pictures.example.com/a.jpg"), QByteArray("x"));
    if (!stored.startsWith(folder) || again.Count() > Capacity || again.Count() < before ||
        again.Get(QStringLiteral("http://pictures.example.com/a.jpg")) != stored)
        std::abort();
    return 0;
}
