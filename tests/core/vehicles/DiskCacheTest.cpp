// The picture cache in a folder of this test process: recency, eviction, the
// index file and the names that reach the file system.

#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "kxDiskCache.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace korv::test {
namespace {

QByteArray ReadAll(const QString &name)
{
    // A file that cannot be opened reads as empty, so callers compare with non-empty content to
    // tell the two apart.
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &name, const QByteArray &data)
{
    QFile file(name);
    // ASSERT_TRUE leaves only this helper, not the test that called it, and needs a function
    // returning void. The data is flushed when file goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class DiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test has a folder named after itself, emptied first because files from an earlier
        // run would upset the checks. The trailing slash lets file names be appended directly.
        folder = Folders().data + QStringLiteral("/cache-") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        cache = MakeCache();
    }
    // Each call reads the index afresh from the shared folder, so a second cache sees what the
    // first one saved. Folder, index name and capacity must be set before LoadIndex, which uses
    // all three; in a new folder there is no index yet and the cache starts empty.
    std::unique_ptr<TkxDiskCache> MakeCache(int capacity = 250)
    {
        auto result = std::make_unique<TkxDiskCache>();
        result->SetFolder(folder.chopped(1));
        result->SetIndexFileName(QStringLiteral("cache.dat"));
        result->SetCapacity(capacity);
        result->LoadIndex();
        return result;
    }
    QString folder;
    std::unique_ptr<TkxDiskCache> cache;
};

TEST_F(DiskCacheTest, GetMakesAnEntryMostRecentAndFindsKeysWithoutRegardToCase)
{
    EXPECT_EQ(cache->Get(QStringLiteral("http://h/a.png")), QString());
    const QString a = cache->Put(QStringLiteral("http://h/a.png"), "A");
    const QString b = cache->Put(QStringLiteral("http://h/b.gif"), "B");
    EXPECT_TRUE(a.startsWith(folder));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".png")));
    // The name is 38 characters from "{" to "}" plus the 4 of ".png".
    EXPECT_EQ(QFileInfo(a).fileName().size(), 38 + 4);
    EXPECT_EQ(ReadAll(a), QByteArray("A"));
    EXPECT_EQ(cache->Keys(), QStringList({QStringLiteral("HTTP://H/A.PNG"), QStringLiteral("HTTP://H/B.GIF")}));

    // Keys runs from least to most recent, so a hit moves the entry to the end; a miss must leave
    // the order alone.
    EXPECT_EQ(cache->Get(QStringLiteral("HTTP://h/A.png")), a);
    EXPECT_EQ(cache->Keys().last(), QStringLiteral("HTTP://H/A.PNG"));
    EXPECT_EQ(cache->Get(QStringLiteral("unknown")), QString());
    EXPECT_EQ(cache->Keys().last(), QStringLiteral("HTTP://H/A.PNG"));

    // A known key keeps its file, which is rewritten; nothing is evicted.
    EXPECT_EQ(cache->Put(QStringLiteral("http://h/B.GIF"), "B2"), b);
    EXPECT_EQ(ReadAll(b), QByteArray("B2"));
    EXPECT_EQ(cache->Count(), 2);

    // A file removed behind the cache's back still gives its path.
    QFile::remove(a);
    // Get answers from the index without looking at the disk, so callers must be ready for a path
    // whose file is gone.
    EXPECT_EQ(cache->Get(QStringLiteral("http://h/a.png")), a);
}

TEST_F(DiskCacheTest, EvictsTheLeastRecentEntryAndItsFileAtCapacity)
{
    QStringList paths;
    // Fills the cache exactly to its capacity of 250, so the next new key has to push one out.
    for (int i = 0; i < 250; ++i)
        paths.append(cache->Put(QStringLiteral("k%1.jpg").arg(i), "x"));
    cache->Get(QStringLiteral("k0.jpg"));   // k1 is now the least recent
    const QString newest = cache->Put(QStringLiteral("k250.jpg"), "y");
    EXPECT_EQ(cache->Count(), 250);
    EXPECT_FALSE(QFile::exists(paths.at(1)));
    EXPECT_TRUE(QFile::exists(paths.at(0)));
    EXPECT_TRUE(QFile::exists(newest));
    EXPECT_EQ(cache->Get(QStringLiteral("k1.jpg")), QString());

    // Lowering the capacity evicts at once, files included. K0 survives because the Get above
    // moved it behind k249.
    cache->SetCapacity(2);
    EXPECT_EQ(cache->Keys(), QStringList({QStringLiteral("K0.JPG"), QStringLiteral("K250.JPG")}));
    EXPECT_FALSE(QFile::exists(paths.at(249)));
}

TEST_F(DiskCacheTest, IndexRoundTripIsByteExactAndSkipsBadLines)
{
    cache->Put(QStringLiteral("http://h/1.png"), "1");
    cache->Put(QStringLiteral("http://h/a;b\r\nc.png"), "2");
    cache->SaveIndex();
    const QByteArray saved = ReadAll(folder + QStringLiteral("cache.dat"));
    // Two entries give two line ends, so the line break inside the second key is not written as it
    // stands.
    EXPECT_EQ(saved.count("\r\n"), 2);
    EXPECT_TRUE(saved.endsWith("\r\n"));

    auto again = MakeCache();
    EXPECT_EQ(again->Keys(), cache->Keys());
    EXPECT_EQ(again->FileNames(), cache->FileNames());
    // A key with ";" or a line break is still one entry, found by Get.
    EXPECT_EQ(again->Get(QStringLiteral("http://h/a;b\r\nc.png")), folder + cache->FileNames().last());
    // The Get before this one touched the entry that was already last. This one moves the first
    // entry to the end, so the new file must be the old one with its two lines swapped.
    again->Get(QStringLiteral("http://h/1.png"));
    again->SaveIndex();
    EXPECT_EQ(ReadAll(folder + QStringLiteral("cache.dat")), saved.mid(saved.indexOf("\r\n") + 2) + saved.left(saved.indexOf("\r\n") + 2));

    // Lines without a file name are skipped, as are names with a slash, backslash or colon and the
    // names "." and "..", which could lead out of the folder. In the last line the empty field is
    // passed over, {C} is taken and the rest ignored.
    WriteAll(folder + QStringLiteral("cache.dat"),
             "GOOD;{A}.png\r\nNOSEPARATOR\r\nEMPTY;\r\nSLASH;../x\r\nBACK;a\\b\r\nDRIVE;C:x\r\nDOT;.\r\n"
             "DOTS;..\r\nGOOD;{B}\nLAST;;{C};ignored");
    auto loaded = MakeCache();
    EXPECT_EQ(loaded->Keys(), QStringList({QStringLiteral("GOOD"), QStringLiteral("GOOD"), QStringLiteral("LAST")}));
    EXPECT_EQ(loaded->FileNames(), QStringList({QStringLiteral("{A}.png"), QStringLiteral("{B}"), QStringLiteral("{C}")}));
    // A repeated key stays in the list twice, and Get returns the first of them.
    EXPECT_EQ(loaded->Get(QStringLiteral("good")), folder + QStringLiteral("{A}.png"));

}

TEST_F(DiskCacheTest, LoadingStopsAtTheCapacity)
{
    // A damaged index far longer than the capacity: only its first lines are
    // read, bad ones counted among them, and an over-long line is skipped.
    QByteArray index = "A;{A}\r\nBAD\r\n" + QByteArray(200 * 1024, 'x') + ";{X}\nB;{B}\rC;{C}\n";
    // So many good lines follow that a loader without a limit would end up far above either
    // capacity.
    for (int i = 0; i < 200000; ++i)
        index += "K" + QByteArray::number(i) + ";{" + QByteArray::number(i) + "}\r\n";
    WriteAll(folder + QStringLiteral("cache.dat"), index);
    auto small = MakeCache(4);
    // Four lines are read: A, BAD, the over-long one and B, which leaves two entries. With a
    // capacity of 6, C and K0 follow; the lone carriage return after B also ends a line.
    EXPECT_EQ(small->Keys(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    small = MakeCache(6);
    EXPECT_EQ(small->Keys(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                          QStringLiteral("K0")}));
    small->Put(QStringLiteral("new"), "n");
    EXPECT_EQ(small->Count(), 5);
}

TEST_F(DiskCacheTest, OnlyPlainExtensionsReachTheFileName)
{
    struct Case { const char *key; const char *extension; };
    // The extension is kept with its case, but dropped when anything like "?" or "/" follows the
    // dot, so no part of a key can add a folder to the path.
    const Case cases[] = {{"PIC.JPG", ".JPG"}, {"a.jpg?x=1", ""}, {"x.b/c", ""}, {"noextension", ""}};
    for (const Case &c : cases) {
        const QString path = cache->Put(QString::fromLatin1(c.key), "x");
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(QFileInfo(path).absolutePath() + u'/', folder) << c.key;
        EXPECT_EQ(name.mid(38), QString::fromLatin1(c.extension)) << c.key;
        EXPECT_TRUE(name.startsWith(u'{') && name.at(37) == u'}') << c.key;
    }
}

TEST_F(DiskCacheTest, AFailedWriteAddsNoEntry)
{
    // A plain file where the folder should be: nothing can be written.
    TkxDiskCache blocked;
    WriteAll(folder + QStringLiteral("blocker"), "x");
    blocked.SetFolder(folder + QStringLiteral("blocker"));
    // The entry may be added only after the file is written, otherwise the count would be 1 here
    // and Get would return a path that never existed.
    EXPECT_THROW(blocked.Put(QStringLiteral("a.png"), "data"), std::runtime_error);
    EXPECT_EQ(blocked.Count(), 0);
    blocked.SetIndexFileName(QStringLiteral("cache.dat"));
    EXPECT_THROW(blocked.SaveIndex(), std::runtime_error);
}

} // namespace
} // namespace korv::test
