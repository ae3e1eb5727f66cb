/*
 * Checks the Linux side of services named after Windows ones: trash, file operations, special
 * folders and system facts. The file tests work on real files in a temporary folder, run one
 * operation and read the result back from disk, including the .trashinfo record that belongs to a
 * trashed item. They share one trash folder, which the fixture empties first so that entry names
 * are predictable. System facts come from a process-wide object that a scoped override replaces
 * for the length of a block.
 */
#include "OSError.h"
#include "ShellFiles.h"
#include "ShellFolders.h"
#include "TestEnvironment.h"
#include "WindowsFacts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace korv;

namespace {

QString TrashFolder()
{
    return test::Folders().data + QStringLiteral("/Trash");
}

// Creates missing parent folders first, since QFile::open does not. A failed ASSERT here returns
// from this helper only; the calling test goes on.
void WriteFile(const QString &name, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A file that can't be opened reads as empty, so callers compare with contents that are not empty.
QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of a .trashinfo file.
QMap<QString, QString> TrashInfo(const QString &name)
{
    QMap<QString, QString> keys;
    const QList<QByteArray> lines = ReadFile(TrashFolder() + QStringLiteral("/info/") + name
                                             + QStringLiteral(".trashinfo")).split('\n');
    // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(lines.value(0), QByteArray("[Trash Info]"));
    for (const QByteArray &line : lines) {
        // Splits at the first "=", so a value may hold more of them. The header and blank lines
        // have none and are skipped. Values stay percent-encoded.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return keys;
}

class ShellFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trash outlives a single test. Without this, an entry left by an earlier test could
        // push an item to a numbered name.
        QDir(TrashFolder()).removeRecursively();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir{test::Folders().root + QStringLiteral("/work-XXXXXX")};
};

} // namespace

TEST_F(ShellFilesTest, TrashKeepsTheItemAndRecordsWhereItCameFrom)
{
    const QString file = Path(QStringLiteral("my report.txt"));
    WriteFile(file, "contents");
    // One second of slack, because DeletionDate holds whole seconds: an item trashed at 12:00:05.9
    // is recorded as 12:00:05, which may lie before the moment the test began.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    ASSERT_TRUE(MoveToTrash(file));

    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(ReadFile(TrashFolder() + QStringLiteral("/files/my report.txt")), QByteArray("contents"));
    const auto info = TrashInfo(QStringLiteral("my report.txt"));
    EXPECT_EQ(info.value(QStringLiteral("Path")),
              QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/")));
    // Checks the encoding against a literal as well: the space becomes %20 while the slashes stay
    // as they are.
    EXPECT_TRUE(info.value(QStringLiteral("Path")).endsWith(QStringLiteral("/my%20report.txt")));
    const QDateTime deleted = QDateTime::fromString(info.value(QStringLiteral("DeletionDate")), Qt::ISODate);
    ASSERT_TRUE(deleted.isValid());
    EXPECT_GE(deleted, before);
    EXPECT_LE(deleted, QDateTime::currentDateTime());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // The trash folder must give no rights to group or others.
    EXPECT_EQ(QFileInfo(TrashFolder()).permissions() & others, QFile::Permissions());
}

TEST_F(ShellFilesTest, TrashGivesASecondItemOfTheSameNameItsOwnEntry)
{
    const QString folder = Path(QStringLiteral("project"));
    WriteFile(folder + QStringLiteral("/a.txt"), "first");
    ASSERT_TRUE(MoveToTrash(folder + u'/'));   // a trailing delimiter names the folder
    // Builds the same path again, now that the first folder has gone to the trash, so both items
    // compete for the name "project".
    WriteFile(folder + QStringLiteral("/a.txt"), "second");
    ASSERT_TRUE(MoveToTrash(folder));

    EXPECT_EQ(ReadFile(TrashFolder() + QStringLiteral("/files/project/a.txt")), QByteArray("first"));
    EXPECT_EQ(ReadFile(TrashFolder() + QStringLiteral("/files/project.2/a.txt")), QByteArray("second"));
    // The suffix belongs to the trash entry only. The recorded path is still the original one,
    // without ".2".
    EXPECT_TRUE(TrashInfo(QStringLiteral("project.2")).value(QStringLiteral("Path")).endsWith(QStringLiteral("/project")));
}

TEST_F(ShellFilesTest, TrashOfAMissingItemFailsAndLeavesNothingBehind)
{
    QString error;
    EXPECT_FALSE(MoveToTrash(Path(QStringLiteral("nothing")), &error));
    EXPECT_FALSE(error.isEmpty());
    // The info record must not stay behind without an item; a missing info folder gives an empty
    // list too.
    EXPECT_TRUE(QDir(TrashFolder() + QStringLiteral("/info")).entryList(QDir::Files).isEmpty());
}

TEST_F(ShellFilesTest, CopyMoveAndRenameFollowTheShellsDestinationRules)
{
    WriteFile(Path(QStringLiteral("src/one.txt")), "one");
    WriteFile(Path(QStringLiteral("src/sub/two.txt")), "two");
    QDir().mkpath(Path(QStringLiteral("existing")));

    // Into an existing folder; to a new name with missing parents; a file replaced.
    ASSERT_TRUE(CopyFileOrFolder(Path(QStringLiteral("src")), Path(QStringLiteral("existing"))));
    // The target folder existed, so the source was put inside it under its own name, with its
    // subfolders.
    EXPECT_EQ(ReadFile(Path(QStringLiteral("existing/src/sub/two.txt"))), QByteArray("two"));
    ASSERT_TRUE(CopyFileOrFolder(Path(QStringLiteral("src/one.txt")), Path(QStringLiteral("new/deep/copy.txt"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("new/deep/copy.txt"))), QByteArray("one"));
    WriteFile(Path(QStringLiteral("target.txt")), "old");
    ASSERT_TRUE(CopyFileOrFolder(Path(QStringLiteral("src/sub/two.txt")), Path(QStringLiteral("target.txt"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("target.txt"))), QByteArray("two"));
    // A folder can't be copied into its own subfolder, which would make the copy contain itself.
    EXPECT_FALSE(CopyFileOrFolder(Path(QStringLiteral("src")), Path(QStringLiteral("src/sub"))));

    // "moved" does not exist yet, so it becomes the folder's new name and not a parent: the file
    // is at moved/sub, not moved/src/sub.
    ASSERT_TRUE(MoveFileOrFolder(Path(QStringLiteral("src")), Path(QStringLiteral("moved"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("src"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("moved/sub/two.txt"))), QByteArray("two"));

    // Renaming never moves into an existing folder, as copying does above; a name already taken is
    // a failure.
    EXPECT_FALSE(RenameFileOrFolder(Path(QStringLiteral("moved")), Path(QStringLiteral("existing"))));
    ASSERT_TRUE(RenameFileOrFolder(Path(QStringLiteral("moved")), Path(QStringLiteral("renamed"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("renamed/one.txt"))), QByteArray("one"));
    // The source is gone after the rename above, so this fails.
    EXPECT_FALSE(RenameFileOrFolder(Path(QStringLiteral("moved")), Path(QStringLiteral("again"))));
}

TEST(ShellFolders, MapToTheFreedesktopFolders)
{
    const test::TestFolders &f = test::Folders();
    // Fixed here because the expected common folders depend on them. The expected data folder is
    // /usr/share, not the first entry.
    qputenv("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
    qputenv("XDG_CONFIG_DIRS", "/etc/xdg");
    // Kinds with no counterpart give an empty path, and so does 99, a value that matches no listed
    // kind.
    struct Case { ShellFolderKind kind; QString path; };
    const Case cases[] = {
        {ShellFolderKind::LocalAppData, f.data},
        {ShellFolderKind::AppData, f.config},
        {ShellFolderKind::Desktop, f.home + QStringLiteral("/Desktop")},
        {ShellFolderKind::Personal, f.home + QStringLiteral("/Documents")},
        {ShellFolderKind::Programs, f.data + QStringLiteral("/applications")},
        {ShellFolderKind::Startup, f.config + QStringLiteral("/autostart")},
        {ShellFolderKind::CommonAppData, QStringLiteral("/usr/share/")},
        {ShellFolderKind::CommonPrograms, QStringLiteral("/usr/share/applications")},
        {ShellFolderKind::CommonStartup, QStringLiteral("/etc/xdg/autostart")},
        {ShellFolderKind::QuickLaunch, QString()},
        {ShellFolderKind::WindowsFolder, QString()},
        {ShellFolderKind::SystemFolder, QString()},
        {ShellFolderKind::NetHood, QString()},
        {static_cast<ShellFolderKind>(99), QString()},
    };
    // Both sides are cleaned, so a trailing slash makes no difference: "/usr/share/" equals
    // "/usr/share".
    for (const Case &c : cases)
        EXPECT_EQ(QDir::cleanPath(ShellFolderPath(c.kind)), QDir::cleanPath(c.path)) << int(c.kind);
}

TEST(WindowsFacts, LinuxAnswersAndTestOverrides)
{
    TWindowsFacts &facts = WindowsFacts();
    EXPECT_FALSE(facts.IsWin9xPlatform());
    EXPECT_GT(facts.MajorVersion(), 5);
    EXPECT_TRUE(facts.GdiPlusAvailable());
    EXPECT_FALSE(facts.CompositionEnabled());
    EXPECT_EQ(facts.ScreenPixelsPerInch(), 96);
    EXPECT_TRUE(facts.IsUserInLocalGroup(DOMAIN_ALIAS_RID_USERS));
    EXPECT_FALSE(facts.IsUserInLocalGroup(DOMAIN_ALIAS_RID_GUESTS));
    EXPECT_EQ(facts.DriveType(u'C'), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(facts.DriveHasSize(u'C'));
    EXPECT_GT(facts.TotalPhysicalMemory(), 0u);
    // Caught by hand instead of with EXPECT_THROW, because the error code and the message are
    // checked too. ADD_FAILURE covers the case that nothing is thrown.
    try {
        facts.EnsureInstallerService();
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.ErrorCode(), ERROR_SERVICE_DOES_NOT_EXIST);
        EXPECT_EQ(e.Message(), QStringLiteral("The specified service does not exist as an installed service."));
    }

    // Overrides two answers and inherits the rest from the Linux facts.
    struct Win98 : TWindowsFacts {
        bool IsWin9xPlatform() const override { return true; }
        int MajorVersion() const override { return 4; }
    };
    {
        // Takes ownership of the override; the end of the block puts the former facts back.
        ScopedWindowsFacts scoped(std::make_unique<Win98>());
        EXPECT_TRUE(WindowsFacts().IsWin9xPlatform());
        EXPECT_EQ(WindowsFacts().MajorVersion(), 4);
    }
    EXPECT_FALSE(WindowsFacts().IsWin9xPlatform());
}

TEST(WindowsFacts, ProcessListHoldsThisProcess)
{
    const QStringList processes = WindowsFacts().RunningProcesses();
    // Compared by canonical path, with symbolic links resolved. A failure prints the whole list.
    EXPECT_TRUE(processes.contains(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()))
        << processes.join(u'\n').toStdString();
    for (const QString &path : processes)
        EXPECT_TRUE(path.startsWith(u'/')) << path.toStdString();
}
