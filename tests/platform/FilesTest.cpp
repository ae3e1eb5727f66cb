#include "AtomicFile.h"
#include "SafePath.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace korv;

TEST(AtomicFile, ReplacesWholeFileAndCreatesFolders)
{
    const QString name = test::Folders().data + QStringLiteral("/a/b/file.dat");
    ASSERT_TRUE(WriteFileAtomically(name, "first version"));
    ASSERT_TRUE(WriteFileAtomically(name, "new"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
}

TEST(AtomicFile, ReportsAFolderThatCannotBeCreated)
{
    const QString blocker = test::Folders().data + QStringLiteral("/plainfile");
    ASSERT_TRUE(WriteFileAtomically(blocker, "x"));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(blocker + QStringLiteral("/inside/file"), "y", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SafePath, RefusesNamesThatLeaveTheFolder)
{
    struct Case { const char *name; bool safe; };
    const Case cases[] = {
        {"picture.jpg", true}, {"my file.pdf", true}, {"..hidden", true},
        {"", false}, {"  ", false}, {".", false}, {"..", false},
        {"../etc", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false}, {"tab\tname", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSafePathComponent(QString::fromUtf8(c.name)), c.safe) << c.name;
    EXPECT_THROW(JoinSafePath(QStringLiteral("/tmp"), QStringLiteral("..")), std::invalid_argument);
    EXPECT_EQ(JoinSafePath(QStringLiteral("/tmp/"), QStringLiteral("x")), QStringLiteral("/tmp/x"));
}

TEST(SafePath, FolderNamesFromTitles)
{
    struct Case { const char *title; const char *folder; };
    const Case cases[] = {
        {"2004 FORD F-150 REGULAR CAB XLT", "2004 FORD F-150 REGULAR CAB XLT"},
        {"2004 FORD F-150 (RIGHT HAND DRIVE)", "2004 FORD F-150 (RIGHT HAND DRIVE)"},
        {"2010 A/B C\\D E:F", "2010 A-B C-D E-F"},
        {"2010 TAB\tNAME\x7f", "2010 TABNAME"},
        {" ..2010 X", "2010 X"},
        {"..", ""}, {" . ", ""}, {"", ""}, {"/", "-"},
    };
    for (const Case &c : cases) {
        const QString folder = SafeFolderName(QString::fromUtf8(c.title));
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.title;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(IsSafePathComponent(folder)) << c.title;
        }
    }
}

TEST(SafePath, KeepsOnlyPlainShortExtensions)
{
    struct Case { const char *name; const char *extension; };
    const Case cases[] = {
        {"PIC.JPG", ".JPG"}, {"http://host/a/photo.png", ".png"}, {"a.jpg?x=1", ""}, {"x.b/c", ""},
        {"noextension", ""}, {"dir.d\\file", ""}, {"C:x", ""}, {"a.", ""}, {"a.1234567890", ".1234567890"},
        {"a.12345678901", ""}, {"a.j\xc3\xa9g", ""}, {"a.j g", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
}
