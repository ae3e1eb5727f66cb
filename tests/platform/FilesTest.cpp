/*
 * Exercises the file helpers on a real file system: atomic replacement and setting aside, bounded
 * reading of user files, the check for files a desktop opener would run, and the cleaning of path
 * components. The tests that need files build them below test::Folders().data, largely through
 * WriteFileAtomically, so the later groups rely on that helper too. Failures are provoked by the
 * system itself, with a file size limit, a FIFO, a device link or a plain file in a folder's
 * place, and the expected messages carry the system's reason. The SafePath tests touch no files
 * and run over tables of names.
 */
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "RunnableFile.h"
#include "SafePath.h"
#include "TestEnvironment.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korv;
using korv::test::FileSizeLimit;

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so callers compare the
// result with text that is not empty.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AtomicFile, ReplacesWholeFileAndCreatesFolders)
{
    const QString name = test::Folders().data + QStringLiteral("/a/b/file.dat");
    ASSERT_TRUE(WriteFileAtomically(name, "first version"));
    // The second text is shorter on purpose: written over the first without truncation it would
    // leave "newst version".
    ASSERT_TRUE(WriteFileAtomically(name, "new"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
}

TEST(AtomicFile, ReportsAFolderThatCannotBeCreated)
{
    // A plain file stands where the next path needs a folder. That fails with ENOTDIR whatever the
    // user's rights, so the test also holds for root.
    const QString blocker = test::Folders().data + QStringLiteral("/plainfile");
    ASSERT_TRUE(WriteFileAtomically(blocker, "x"));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(blocker + QStringLiteral("/inside/file"), "y", &error));
    // The message names the folder that could not be made, not the file that was to go into it.
    // Both sides are compared as std::string so that a mismatch prints readably.
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("Cannot create the folder \"%1/inside\": Not a directory").arg(blocker).toStdString());
}

TEST(AtomicFile, AFailedWriteNamesTheFileAndTheReasonAndKeepsTheOldFile)
{
    const QString folder = test::Folders().data + QStringLiteral("/limited");
    const QString name = folder + QStringLiteral("/file.dat");
    ASSERT_TRUE(WriteFileAtomically(name, "old contents"));
    QString error;
    {
        // 64 * 1024 is 65536 bytes against a limit of 4096, so the write has to fail part of the
        // way. The block keeps the limit object to this one call; the checks below it read files
        // again.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileAtomically(name, QByteArray(64 * 1024, 'x'), &error));
    }
    EXPECT_EQ(error.toStdString(), QStringLiteral("Cannot write \"%1\": File too large").arg(name).toStdString());
    EXPECT_EQ(Contents(name), "old contents");
    // Hidden files are listed too, so a temporary file left over from the failed write would show
    // up beside file.dat.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.dat")});

    // /sys takes no new files, even from root.
    if (QFileInfo(QStringLiteral("/sys/kernel")).isDir()) {
        // The string still holds the message of the failed write above, so the comparison also
        // shows that a new failure replaces the old text.
        EXPECT_FALSE(WriteFileAtomically(QStringLiteral("/sys/korv-test.dat"), "x", &error));
        EXPECT_EQ(error.toStdString(), "Cannot write \"/sys/korv-test.dat\": Permission denied");
    }
}

// QSaveFile::commit alone flushes its buffer while closing, forgets why the
// flush failed and reports success for a file cut short.
TEST(AtomicFile, ACommitWhoseFlushFailsIsRefused)
{
    const QString name = test::Folders().data + QStringLiteral("/buffered.dat");
    ASSERT_TRUE(WriteFileAtomically(name, "old contents"));
    QString reason;
    {
        FileSizeLimit limit(4096);
        // Declared after the limit and therefore destroyed before it, so the file's whole life
        // falls under the limit.
        QSaveFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8000 bytes are more than the 4096 allowed, yet the write reports them all as taken
        // because Qt only buffers them. The failure can first appear when CommitSaveFile flushes.
        ASSERT_EQ(file.write(QByteArray(8000, 'x')), 8000);   // still in the buffer
        EXPECT_FALSE(CommitSaveFile(file, &reason));
    }
    EXPECT_EQ(reason.toStdString(), "File too large");
    EXPECT_EQ(Contents(name), "old contents");
}

TEST(AtomicFile, SetsADamagedFileAsideUnderADatedName)
{
    const QString name = test::Folders().data + QStringLiteral("/aside/company.dat");
    ASSERT_TRUE(WriteFileAtomically(name, "first"));
    // Setting aside renames the file and returns the new name, which leaves the original name free
    // for the next write.
    const QString first = SetFileAside(name);
    // Only the first digit after the prefix is pinned, since the rest depends on the clock.
    EXPECT_TRUE(first.startsWith(name + QStringLiteral(".damaged-2"))) << first.toStdString();
    EXPECT_FALSE(QFile::exists(name));
    ASSERT_TRUE(WriteFileAtomically(name, "second"));
    const QString second = SetFileAside(name);
    // removeDuplicates returns how many entries it dropped, so 0 means that the two names differ,
    // although the calls may fall within the same second.
    EXPECT_EQ(QStringList({first, second}).removeDuplicates(), 0);
    QFile kept(second);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("second"));
    QString error;
    // The call before has already moved the file away, so there is nothing to set aside: the
    // result is an empty name together with a reason.
    EXPECT_TRUE(SetFileAside(name, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// What the desktop's opener may be given: documents, never what it would run.
// The new contents never go over a FIFO or a device, nor through a link to
// one: the rename would put a file in its place.
TEST(AtomicFile, RefusesToReplaceWhatIsNoRegularFile)
{
    const QString folder = test::Folders().data + QStringLiteral("/not-regular/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder + "fifo", folder + "link"));
    for (const char *name : {"fifo", "link"}) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(folder + name, "contents", &error)) << name;
        // For the link, the message gives the path as the caller passed it, not the FIFO it leads
        // to.
        EXPECT_EQ(error, QStringLiteral("Cannot write \"%1\": it is not a regular file").arg(folder + name));
        struct stat left;
        // stat follows links, so for both names it reports the FIFO itself. lstat would describe
        // the link and the check below would fail for it.
        ASSERT_EQ(::stat(QFile::encodeName(folder + name).constData(), &left), 0);
        EXPECT_TRUE(S_ISFIFO(left.st_mode)) << name;
    }
}

// Only a regular file is read, at once and whole, up to the limit; a FIFO,
// a link to a device and a folder are refused without blocking.
TEST(UserFile, ReadsOnlyRegularFilesUpToTheLimit)
{
    const QString folder = test::Folders().data + QStringLiteral("/user-files/");
    ASSERT_TRUE(QDir().mkpath(folder + "folder"));
    ASSERT_TRUE(WriteFileAtomically(folder + "small", "0123456789"));
    // No process opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo").constData(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a reader that did not look at the file type first
    // would go on up to its limit.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + "zero"));
    ASSERT_TRUE(QFile::link(folder + "small", folder + "link-to-small"));
    // The file "small" holds exactly 10 bytes: a limit of 10 reads it and a limit of 9 refuses it,
    // so the limit is inclusive. A link is judged by its target, which is why "link-to-small"
    // reads while "zero" fails.
    const struct {
        const char *name;
        qint64 limit;
        UserFileRead result;
        const char *reason;  // part of it
    } cases[] = {
        {"small", 10, UserFileRead::Read, ""},
        {"link-to-small", 10, UserFileRead::Read, ""},
        {"small", 9, UserFileRead::Failed, "it holds more than 9 bytes"},
        {"missing", 10, UserFileRead::Missing, "No such file"},
        {"fifo", 10, UserFileRead::Failed, "not a regular file"},
        {"zero", MaxUserFileBytes, UserFileRead::Failed, "not a regular file"},
        {"folder", 10, UserFileRead::Failed, "not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray contents;
        QString reason;
        EXPECT_EQ(ReadUserFile(folder + c.name, &contents, &reason, c.limit), c.result);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        // A failed read has to leave the contents empty; no first part of a file that is too long
        // may come back.
        EXPECT_EQ(contents, c.result == UserFileRead::Read ? QByteArray("0123456789") : QByteArray());
    }
}

TEST(RunnableFile, RefusesProgramsScriptsAndLaunchersByNameContentOrMode)
{
    const QString folder = test::Folders().data + QStringLiteral("/runnable/");
    // The length is given because a constructor from a C string would stop at the first zero byte.
    // The literal is split after \x7F because the E that follows would otherwise be taken as a
    // further hex digit.
    const QByteArray elf("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0", 20);
    // The rows separate the three grounds for refusal. "price list.xls" and "setup.msi" hold the
    // same bytes, so only the name decides; "manual.pdf" has a harmless name over program bytes;
    // "report.csv" differs by its mode alone. "notes.txt" starts with # but not with #!, and so is
    // no script.
    const struct {
        const char *name;
        QByteArray bytes;
        bool executableBit;
        const char *reason; // part of the reason; nullptr: handed over
    } cases[] = {
        {"price list.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), false, nullptr},
        {"wiring.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", false, nullptr},
        {"notes.txt", "#include <not a script>\n", false, nullptr},
        {"wiring.desktop", "[Desktop Entry]\nType=Application\nExec=run\n", false, "desktop launcher"},
        {"wiring.txt", "\xEF\xBB\xBF# notes\n\n[Desktop Entry]\nExec=run\n", false, "desktop launcher"},
        {"install.sh", "#!/bin/sh\necho hi\n", false, "script"},
        {"install.dat", "#!/usr/bin/python3\nprint(1)\n", false, "script"},
        {"run.sh", "echo hi\n", false, "x-shellscript"},
        {"tool.py", "print(1)\n", false, "x-python"},
        {"manual.pdf", elf, false, "a program"},
        {"setup.doc", "MZ\x90", false, "Windows program"},
        {"setup.msi", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), false, "x-msi"},
        {"report.csv", "a,b\n", true, "marked as executable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QString::fromUtf8(c.name);
        ASSERT_TRUE(WriteFileAtomically(path, c.bytes));
        // The bit is added after the write, on top of the permissions the new file got, since
        // writing the file again could replace them.
        if (c.executableBit)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        const QString reason = RunnableFileReason(path);
        if (c.reason)
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QString());
    }
    // A file that cannot be examined gets a reason as well, so a caller that tests for an empty
    // reason does not hand it over.
    EXPECT_TRUE(RunnableFileReason(folder + QStringLiteral("gone.pdf")).contains(QStringLiteral("cannot be read")));
}

TEST(SafePath, RefusesNamesThatLeaveTheFolder)
{
    struct Case { const char *name; bool safe; };
    // Dots matter only as the whole name: "..hidden" passes where "." and ".." do not. The
    // backslash and the colon are refused too, although Linux would take them as ordinary
    // characters.
    const Case cases[] = {
        {"picture.jpg", true}, {"my file.pdf", true}, {"..hidden", true},
        {"", false}, {"  ", false}, {".", false}, {"..", false},
        {"../etc", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false}, {"tab\tname", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSafePathComponent(QString::fromUtf8(c.name)), c.safe) << c.name;
    EXPECT_THROW(JoinSafePath(QStringLiteral("/tmp"), QStringLiteral("..")), std::invalid_argument);
    // A slash at the end of the folder is not doubled.
    EXPECT_EQ(JoinSafePath(QStringLiteral("/tmp/"), QStringLiteral("x")), QStringLiteral("/tmp/x"));
}

TEST(SafePath, FolderNamesFromTitles)
{
    struct Case { const char *title; const char *folder; };
    // Separators and control characters are treated differently: slash, backslash and colon each
    // become a hyphen, while the tab and \x7f vanish without a replacement. Dots and spaces at the
    // front are cut off, so " ..2010 X" gives "2010 X".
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
        // A title of nothing but dots and spaces leaves an empty name, which a caller has to
        // handle itself. Any other result must pass the component check.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(IsSafePathComponent(folder)) << c.title;
        }
    }
}

TEST(SafePath, KeepsOnlyPlainShortExtensions)
{
    struct Case { const char *name; const char *extension; };
    // Up to ten characters may follow the dot: "1234567890" is kept and "12345678901" is not. One
    // unfit character drops the whole extension, so "a.jpg?x=1" gives none rather than ".jpg".
    // Letter case is kept.
    const Case cases[] = {
        {"PIC.JPG", ".JPG"}, {"http://host/a/photo.png", ".png"}, {"a.jpg?x=1", ""}, {"x.b/c", ""},
        {"noextension", ""}, {"dir.d\\file", ""}, {"C:x", ""}, {"a.", ""}, {"a.1234567890", ".1234567890"},
        {"a.12345678901", ""}, {"a.j\xc3\xa9g", ""}, {"a.j g", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
}
