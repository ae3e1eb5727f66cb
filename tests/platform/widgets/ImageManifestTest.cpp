/*
 * Checks the image manifest against the theme and the four image lists built for fixed sizes. One
 * test walks the entries and asks each list for a pixmap; the other checks the order of the
 * indexes, the presence of those in use and the answer for unknown ones.
 */
#include "WidgetTestSupport.h"
#include "widgets/ImageManifest.h"

#include <QIcon>
#include <QSet>
#include <gtest/gtest.h>

using namespace korv;

TEST(ImageManifest, EveryListedIndexGivesAnImageInEveryList)
{
    // An empty manifest would let the loop below pass without checking anything.
    ASSERT_FALSE(ImageManifest().empty());
    const ImageList *lists[] = {&Images16(), &Images24(), &Images32(), &Images48()};
    for (const ImageManifestEntry &entry : ImageManifest()) {
        // The first choice is meant, not the fallback: a misspelt name shows here.
        EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(entry.iconName))) << entry.index << " " << entry.iconName;
        EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(entry.fallbackName)))
            << entry.index << " " << entry.fallbackName;
        for (const ImageList *list : lists) {
            const QPixmap pixmap = list->Pixmap(entry.index);
            EXPECT_FALSE(pixmap.isNull()) << entry.index << " at " << list->Size();
            EXPECT_LE(pixmap.width(), list->Size()) << entry.index;
        }
    }
}

TEST(ImageManifest, IsOneSortedTableAndUnknownIndexesGiveNothing)
{
    QSet<int> seen;
    // With -1 as the start, the first index may be 0; the strict comparison then also rejects
    // duplicates, as 12 after 12 fails.
    int previous = -1;
    for (const ImageManifestEntry &entry : ImageManifest()) {
        EXPECT_GT(entry.index, previous);
        previous = entry.index;
        seen.insert(entry.index);
    }
    // Indexes the program uses in its page table, groups, actions and alerts.
    for (int index : {0, 12, 17, 20, 21, 34, 37, 38, 39, 40, 43, 45, 46, 47, 48, 67, 76, 82, 105, 114, 115, 124, 125,
                      127, 129, 130, 133, 136})
        EXPECT_TRUE(seen.contains(index)) << index;
    EXPECT_FALSE(Images16().Contains(-1));
    EXPECT_TRUE(Images16().Icon(-1).isNull());
    // 10 is a gap inside the table's range, not a value below it like -1.
    EXPECT_TRUE(Images32().Icon(10).isNull());
    EXPECT_EQ(Images48().IconSize(), QSize(48, 48));
}
