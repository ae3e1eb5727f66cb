/*
 * Checks a set of free helper functions: the busy cursor, the main-window update lock, shell and
 * program folders, version and process queries, file helpers and the starting of programs. Where
 * an answer depends on the system, a test installs its own TWindowsFacts subclass through
 * ScopedWindowsFacts for the length of a block; the other tests work on real files, mostly below a
 * temporary folder made for each test. Cursor depth, update lock, default locale and trash outlive
 * a single test, so the tests that touch them reset them before or after. Results keep the Windows
 * conventions, error codes included, while paths and programs are those of a Unix system.
 */
#include "OSError.h"
#include "ProgramVersion.h"
#include "TestEnvironment.h"
#include "Windows1252.h"
#include "WindowsFacts.h"
#include "qelMiscFuncs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace korv;

namespace {

// Qt returns the top of its override stack, or null when the stack is empty. An arrow set as
// override therefore counts as not busy, just as no override does.
bool CursorIsBusy()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Leaves the busy cursor as a fresh program has it.
class BusyCursorTest : public ::testing::Test {
protected:
    // The helper's depth is unwound through its own End calls first; overrides a test pushed or
    // left through Qt itself are popped after that. Both belong to the process, not to the
    // fixture, so a remainder would reach the next test.
    void TearDown() override
    {
        while (BusyCursorDepth() > 0)
            EndBusyCursor();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

// Gives each test an empty folder of its own, removed with its contents when the fixture is
// destroyed.
class FilesTest : public ::testing::Test {
protected:
    // The check stands here because a fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Creates or truncates the file; a folder in the name must exist already. The local QFile
    // closes on return, so the bytes are on disk before the caller reads them. A failed ASSERT
    // leaves this function, not the calling test.
    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // QTemporaryDir replaces the six X with characters that make the name unique, so tests sharing
    // this root do not meet.
    QTemporaryDir m_dir{test::Folders().root + QStringLiteral("/work-XXXXXX")};
};

} // namespace

// Busy cursor ----------------------------------------------------------------

TEST_F(BusyCursorTest, NestedCallsKeepTheHourglassUntilTheLastEnd)
{
    BeginBusyCursor();
    BeginBusyCursor();
    BeginBusyCursor();
    EXPECT_EQ(BusyCursorDepth(), 3);
    EXPECT_TRUE(CursorIsBusy());
    EndBusyCursor();
    EndBusyCursor();
    EXPECT_TRUE(CursorIsBusy());
    EndBusyCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EndBusyCursor();   // one End too many
    // The depth stops at 0 instead of going to -1, so a surplus End does not swallow the next
    // Begin.
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCursorTest, ACursorResetByOthersStartsTheCountAgain)
{
    // Two ways foreign code can take the hourglass away: popping the override, or replacing the
    // top entry in place. changeOverrideCursor adds no entry, so the two leave stacks of different
    // depth.
    const std::pair<const char *, std::function<void()>> resets[] = {
        {"restored", [] { QGuiApplication::restoreOverrideCursor(); }},
        {"set to the arrow", [] { QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor)); }},
    };
    for (const auto &[name, reset] : resets) {
        SCOPED_TRACE(name);
        BeginBusyCursor();
        BeginBusyCursor();
        reset();
        BeginBusyCursor();
        // Two Begins came before the reset, yet the depth is 1 and not 3: a Begin that no longer
        // finds the hourglass forgets the earlier count.
        EXPECT_EQ(BusyCursorDepth(), 1);
        EXPECT_TRUE(CursorIsBusy());
        EndBusyCursor();
        // A single End is enough here, and in the arrow case it leaves no override at all, so the
        // arrow must not come back.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(BusyCursorTest, ScopeEndsWhenTheOperationFails)
{
    try {
        // The throw unwinds the block, and the destructor of the scope makes the matching End
        // before the handler is entered.
        BusyCursorScope busy;
        EXPECT_TRUE(CursorIsBusy());
        throw Exception(QStringLiteral("failed"));
    } catch (const Exception &) {
    }
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Main-window freeze ---------------------------------------------------------

TEST(MainFormUpdate, LocksOnceWhileNestedAndOnlyWithAMainWindow)
{
    BeginMainFormUpdate();
    EXPECT_EQ(MainFormUpdateDepth(), 0);   // no main window: nothing happens
    EndMainFormUpdate();

    QStringList calls;
    // The callback records each change of the lock, so the list shows how often the window was
    // really locked, not how often Begin was called.
    RegisterMainFormUpdateLock([&](bool locked) { calls << (locked ? "lock" : "unlock"); });
    BeginMainFormUpdate();
    {
        // The depth goes 1, 2 and back to 1 when the block closes. The callback runs on the step
        // from 0 to 1 and on the way back to 0, so these inner steps leave the list alone.
        MainFormUpdateScope inner;
        EXPECT_EQ(MainFormUpdateDepth(), 2);
    }
    EXPECT_EQ(calls, QStringList{"lock"});
    EndMainFormUpdate();
    EXPECT_EQ(calls, (QStringList{"lock", "unlock"}));
    EndMainFormUpdate();   // without a Begin the lock is released all the same
    EXPECT_EQ(calls, (QStringList{"lock", "unlock", "unlock"}));
    EXPECT_EQ(MainFormUpdateDepth(), 0);
    // The callback holds a reference to the local list and must be unregistered before the test
    // returns; a later update would write to a destroyed object.
    RegisterMainFormUpdateLock({});
}

// Folders and system ---------------------------------------------------------

TEST(ShellFolder, EndsWithOneDelimiterOrIsEmpty)
{
    const QString desktop = GetShellFolder(ShellFolderKind::Desktop);
    EXPECT_EQ(desktop, test::Folders().home + QStringLiteral("/Desktop/"));
    // A folder's path and its existence are separate answers. The folder is removed and then made
    // again, so ShellFolderExists is seen to follow the disk.
    QDir(desktop).removeRecursively();
    EXPECT_FALSE(ShellFolderExists(ShellFolderKind::Desktop));
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_TRUE(ShellFolderExists(ShellFolderKind::Desktop));

    // A value outside the enumeration gives an empty path and false, not an exception.
    EXPECT_EQ(GetShellFolder(static_cast<ShellFolderKind>(99)), QString());
    EXPECT_FALSE(ShellFolderExists(static_cast<ShellFolderKind>(99)));
    // Walks the kinds by number, from 0 to CommonVideo. A kind added behind CommonVideo is reached
    // only when this bound moves with it. Kinds with no folder here may be empty; the others must
    // end in exactly one slash.
    for (int kind = 0; kind <= int(ShellFolderKind::CommonVideo); ++kind) {
        const QString folder = GetShellFolder(static_cast<ShellFolderKind>(kind));
        if (!folder.isEmpty()) {
            EXPECT_TRUE(folder.endsWith(u'/') && !folder.endsWith(QStringLiteral("//"))) << kind;
        }
    }
    // These kinds have no counterpart on this platform and answer with the empty string, which
    // callers must expect before they append a file name.
    EXPECT_EQ(GetShellFolder(ShellFolderKind::SystemFolder), QString());
    EXPECT_EQ(GetShellFolder(ShellFolderKind::WindowsFolder), QString());
    EXPECT_EQ(GetShellFolder(ShellFolderKind::QuickLaunch), QString());
}

TEST(ProgramFolders, FollowTheRunningProgram)
{
    // absolutePath gives no closing slash, while the helpers add one. For a program
    // /opt/korv/korv, app is "/opt/korv", GetAppDir gives "/opt/korv/" and GetProgramFilesDir the
    // folder above, "/opt/".
    const QString app = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    EXPECT_EQ(GetAppFileName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetAppDir(), app + u'/');
    EXPECT_EQ(GetProgramFilesDir(), QFileInfo(app).absolutePath() + u'/');
    EXPECT_TRUE(GetTempDir().endsWith(u'/'));
    EXPECT_EQ(GetSystemDir(), QString());
}

TEST(WindowsVersion, TestsFollowTheFacts)
{
    // Replaces the facts a version test asks for; what is not overridden keeps the answer of the
    // base class.
    struct Facts : TWindowsFacts {
        bool nine = false;
        int major = 10, minor = 0;
        bool IsWin9xPlatform() const override { return nine; }
        int MajorVersion() const override { return major; }
        int MinorVersion() const override { return minor; }
        // With the user in no group, IsUserAdmin can be true only through the rule for systems
        // outside NT, which is what the loop checks.
        bool IsUserInLocalGroup(quint32) const override { return false; }
        void EnsureInstallerService() override { ++installerCalls; }
        int installerCalls = 0;
    };
    struct Case { bool nine; int major, minor; bool nt, xp, vista; };
    // XP begins at 5.1 and Vista at 6.0. The rows 5.0 and 5.1 differ in the minor number alone, so
    // a test of the major number is not enough. The 4.10 row is the one outside NT.
    const Case cases[] = {
        {false, 10, 0, true, true, true},
        {false, 6, 0, true, true, true},
        {false, 5, 1, true, true, false},
        {false, 5, 0, true, false, false},
        {true, 4, 10, false, false, false},
    };
    for (const Case &c : cases) {
        auto owned = std::make_unique<Facts>();
        // Ownership moves into the scope below; this plain pointer stays to read the call count
        // and is used only while that scope lives.
        Facts *facts = owned.get();
        facts->nine = c.nine;
        facts->major = c.major;
        facts->minor = c.minor;
        ScopedWindowsFacts scoped(std::move(owned));
        // Names the failing row by one number: 5.1 shows as 501, 4.10 as 410.
        SCOPED_TRACE(c.major * 100 + c.minor);
        EXPECT_EQ(IsWin9x(), c.nine);
        EXPECT_EQ(IsWinNT(), c.nt);
        EXPECT_EQ(IsWinXPOrLater(), c.xp);
        EXPECT_EQ(IsWinVistaOrLater(), c.vista);
        // Outside NT every user counts as an administrator and there is no
        // installer service to set up.
        EXPECT_EQ(IsUserAdmin(), c.nine);
        EnsureInstallerService();
        EXPECT_EQ(facts->installerCalls, c.nine ? 0 : 1);
    }
}

TEST(WindowsVersion, InstallerServiceIsMissingHere)
{
    try {
        // No replacement facts are installed here, so the built-in ones answer; they raise an
        // error with a code instead of passing silently.
        EnsureInstallerService();
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.ErrorCode(), ERROR_SERVICE_DOES_NOT_EXIST);
    }
}

TEST(Processes, ListHoldsThisProcess)
{
    GetProcessList(nullptr);   // does nothing
    // The entry put in beforehand must still be first afterwards: the function appends and does
    // not clear the caller's list.
    QStringList list{QStringLiteral("kept")};
    GetProcessList(&list);
    EXPECT_EQ(list.first(), QStringLiteral("kept"));
    // The list holds paths with symbolic links resolved, so the program's own path has to be made
    // canonical before it is looked up.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_TRUE(list.contains(self));

    const QString name = QFileInfo(self).fileName();
    // By default the bare file name is compared without regard to case. With true as second
    // argument the full path is compared, so the path matches and the bare name does not.
    EXPECT_TRUE(IsProcessRunning(name.toUpper()));
    EXPECT_TRUE(IsProcessRunning(self, true));
    EXPECT_FALSE(IsProcessRunning(name, true));
    EXPECT_FALSE(IsProcessRunning(QStringLiteral("no-such-program-here")));
}

TEST(PhysicalMemory, KilobytesWithGroupingInTenColumns)
{
    struct Facts : TWindowsFacts {
        // 8 << 30 is 8,589,934,592 bytes; divided by 1024 that is 8,388,608. The grouped number
        // has nine characters, so one blank fills the ten columns.
        quint64 TotalPhysicalMemory() const override { return 8ull << 30; }
    };
    ScopedWindowsFacts scoped(std::make_unique<Facts>());
    // The grouping sign comes from the default locale, which is fixed here so the expected text
    // holds on any machine, and handed back to the system's below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GetPhysicalMemoryText(), QStringLiteral(" 8,388,608 KB"));
    QLocale::setDefault(QLocale::system());
}

// Files ----------------------------------------------------------------------

TEST(Drives, LetterRulesWithoutDriveLetters)
{
    EXPECT_FALSE(IsDriveReady(u'c'));
    EXPECT_FALSE(IsDriveReady(u'C'));
    EXPECT_EQ(GetDriveTypeOf(u'c'), DRIVE_NO_ROOT_DIR);

    struct Facts : TWindowsFacts {
        // Answers for the capital letter only. That 'c' is ready too shows the letter is raised to
        // upper case before the facts are asked.
        bool DriveHasSize(QChar letter) const override { return letter == u'C'; }
    };
    ScopedWindowsFacts scoped(std::make_unique<Facts>());
    struct Case { char16_t letter; bool ready; };
    // '@' and '[' are the neighbours of 'A' and 'Z' in the character table, so they probe both
    // ends of the letter range.
    for (const Case c : {Case{u'c', true}, Case{u'C', true}, Case{u'D', false}, Case{u'1', false},
                         Case{u'[', false}, Case{u'@', false}})
        EXPECT_EQ(IsDriveReady(QChar(c.letter)), c.ready) << char(c.letter);
}

TEST(ValidIdentifier, FirstAndLaterCharacters)
{
    struct Case { QString name; bool valid; };
    // A dot or blank is refused in front but allowed later, and control characters below U+0020
    // are refused. Between U+0080 and U+009F the answer varies: U+0081, U+008D, U+0090 and U+009E
    // are refused, U+0091 and U+009F pass, so one range test will not do. The string with a zero
    // character needs its length given, or it would end after "x".
    const Case cases[] = {
        {QStringLiteral("my.file"), true},
        {QStringLiteral("my file."), true},
        {QStringLiteral("Ökonomie €"), true},
        {QStringLiteral(".profile"), false},
        {QStringLiteral(" leading"), false},
        {QString(), false},
        {QStringLiteral("\tname"), false},
        {QStringLiteral("na\x01me"), false},
        {QString::fromUtf16(u"na\u001fme"), false},
        {QString::fromUtf16(u"x\0y", 3), false},
        {QString::fromUtf16(u"\u0080x"), false},
        {QString::fromUtf16(u"x\u0081"), false},
        {QString::fromUtf16(u"x\u008dy"), false},
        {QString::fromUtf16(u"x\u0090y"), false},
        {QString::fromUtf16(u"x\u009ey"), false},
        {QString::fromUtf16(u"x\u0091y"), true},
        {QString::fromUtf16(u"x\u009fy"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidIdentifier(c.name), c.valid) << c.name.toStdString();
    // Each sign is tried last and first, because the first character has rules of its own.
    for (const char sign : {'"', '*', '/', ':', '<', '>', '?', '\\', '|'}) {
        EXPECT_FALSE(IsValidIdentifier(QStringLiteral("a") + QChar(sign))) << sign;
        EXPECT_FALSE(IsValidIdentifier(QChar(sign) + QStringLiteral("a"))) << sign;
    }
}

TEST_F(FilesTest, VersionTextOnlyForTheRunningProgram)
{
    Write(QStringLiteral("plain.bin"), "no version here");
    // A file without version data and a missing file give the same default text;
    // GetFileVersionNumbers below tells the failure by returning false.
    EXPECT_EQ(GetFileVersionText(Path(QStringLiteral("plain.bin"))), QStringLiteral("1.0.0 (Build 0)"));
    EXPECT_EQ(GetFileVersionText(Path(QStringLiteral("missing.exe"))), QStringLiteral("1.0.0 (Build 0)"));
    // Starting at 9 shows that a failed call still writes its outputs: left alone they would add
    // up to 36, not 0.
    int major = 9, minor = 9, release = 9, build = 9;
    EXPECT_FALSE(GetFileVersionNumbers(Path(QStringLiteral("plain.bin")), major, minor, release, build));
    EXPECT_EQ(major + minor + release + build, 0);

    const ProgramVersionNumbers v = ProgramVersion();
    EXPECT_TRUE(GetFileVersionNumbers(GetAppFileName(), major, minor, release, build));
    EXPECT_EQ(GetFileVersionText(GetAppFileName()),
              QStringLiteral("%1.%2.%3 (Build %4)").arg(v.major).arg(v.minor).arg(v.release).arg(v.build));
}

TEST_F(FilesTest, TextFilesRoundTripAndOldFilesStillRead)
{
    // The folder "sub" does not exist yet; SaveTextFile has to create it.
    const QString name = Path(QStringLiteral("sub/notes.txt"));
    SaveTextFile(name, QStringLiteral("Zürich – 5 €\nline 2"));
    EXPECT_EQ(ReadFileToString(name), QStringLiteral("Zürich – 5 €\nline 2"));
    // The text has 19 characters but 24 bytes in UTF-8: ü takes two, the dash and the euro sign
    // three each. An added byte order mark would make the size 27.
    EXPECT_EQ(GetFileSizeOf(name), QStringLiteral("Zürich – 5 €\nline 2").toUtf8().size());

    // In Windows-1252 ü is the single byte FC, which is not valid UTF-8. Reading must fall back to
    // the old encoding for such a file.
    Write(QStringLiteral("old.txt"), ToWindows1252(QStringLiteral("Zürich 5 €")));
    EXPECT_EQ(LoadTextFileIfExists(Path(QStringLiteral("old.txt"))), QStringLiteral("Zürich 5 €"));

    EXPECT_EQ(LoadTextFileIfExists(Path(QStringLiteral("missing.txt"))), QString());
    // The two readers differ on a missing file: LoadTextFileIfExists gives an empty string,
    // ReadFileToString throws.
    EXPECT_THROW(ReadFileToString(Path(QStringLiteral("missing.txt"))), Exception);
    EXPECT_EQ(GetFileSizeOf(Path(QStringLiteral("missing.txt"))), 0);
}

TEST_F(FilesTest, FileHelpers)
{
    Write(QStringLiteral("locked.txt"), "x");
    const QString locked = Path(QStringLiteral("locked.txt"));
    // Takes the write permission away, so the deletion has to succeed on a read-only file. The
    // second call finds nothing and returns false.
    QFile::setPermissions(locked, QFile::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(locked));
    EXPECT_FALSE(ForceDeleteFile(locked));

    const QString folder = Path(QStringLiteral("folder"));
    QDir().mkpath(folder);
    EXPECT_TRUE(IsDirectoryEmpty(folder));
    Write(QStringLiteral("folder/.hidden"), "");
    Write(QStringLiteral("folder/noextension"), "");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    // Counts the hidden file, the file without extension and the subfolder, 3 in all; the entries
    // "." and ".." are left out.
    EXPECT_EQ(CountDirectoryEntries(folder), 3);
    EXPECT_EQ(CountDirectoryEntries(Path(QStringLiteral("missing"))), 0);

    Write(QStringLiteral("dated.txt"), "x");
    const TDateTime created = GetFileCreationDate(Path(QStringLiteral("dated.txt")));
    const QDateTime when = FromDateTime(created);
    // The time comes back in steps of two seconds, so it may differ slightly from the clock; the
    // five seconds allowed below cover that and a slow run.
    EXPECT_EQ(when.time().second() % 2, 0);
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(GetFileCreationDate(Path(QStringLiteral("missing"))), 0);
}

TEST(ShellFileTypeName, FromTheExtension)
{
    EXPECT_EQ(GetShellFileTypeName(QString()), QString());
    // The file need not exist, the name alone decides. An unknown extension gives its capitals
    // plus "File", no extension gives "File", and of several extensions the last one counts.
    EXPECT_EQ(GetShellFileTypeName(QStringLiteral("/nowhere/archive.qqzz")), QStringLiteral("QQZZ File"));
    EXPECT_EQ(GetShellFileTypeName(QStringLiteral("README")), QStringLiteral("File"));
    EXPECT_EQ(GetShellFileTypeName(QStringLiteral("backup.tar.gz")), GetShellFileTypeName(QStringLiteral("x.gz")));
    const QString pdf = GetShellFileTypeName(QStringLiteral("/nowhere/manual.pdf"));
    EXPECT_FALSE(pdf.isEmpty());
    // The description of a known type depends on the machine, so the test only rules out the
    // fallback text.
    EXPECT_NE(pdf, QStringLiteral("PDF File"));
}

// Programs -------------------------------------------------------------------

TEST_F(FilesTest, RunProgramOfAMissingFileGivesFileNotFound)
{
    // A failed start must give the same code whether the caller waits or not.
    for (const bool wait : {true, false}) {
        EXPECT_EQ(RunProgram(Path(QStringLiteral("missing-program")), QStringLiteral("/s x.dll"), wait,
                             SW_SHOWNORMAL, QString()),
                  ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(RunProgram(QStringLiteral("regsvr32.exe"), QStringLiteral("/s msxml3.dll"), true, SW_SHOWNORMAL,
                         QString()),
              ERROR_FILE_NOT_FOUND);
    // Write leaves the file without execute permission, so it is found but may not be started.
    Write(QStringLiteral("not-executable"), "#!/bin/sh\n");
    EXPECT_EQ(RunProgram(Path(QStringLiteral("not-executable")), QString(), true, SW_SHOWNORMAL, QString()),
              ERROR_ACCESS_DENIED);
    // A missing working folder has its own error code; it must not be mistaken for a missing
    // program, as /bin/sh exists.
    EXPECT_EQ(RunProgram(QStringLiteral("/bin/sh"), QString(), true, SW_SHOWNORMAL, Path(QStringLiteral("nodir"))),
              ERROR_DIRECTORY);
    Write(QStringLiteral("garbage"), "not a program");
    // The file passes the checks for existence and permission, so the fault appears only when the
    // system tries to load it. It must reach the caller without waiting as well.
    QFile::setPermissions(Path(QStringLiteral("garbage")), QFile::ReadOwner | QFile::ExeOwner);
    for (const bool wait : {true, false}) {
        EXPECT_EQ(RunProgram(Path(QStringLiteral("garbage")), QString(), wait, SW_SHOWNORMAL, QString()),
                  ERROR_BAD_EXE_FORMAT);
    }
}

TEST_F(FilesTest, RunProgramWaitsForTheExitCodeInTheProgramsFolder)
{
    // The script lies in a folder with a blank in its name; it runs there.
    const QString folder = Path(QStringLiteral("my tools"));
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/tool.sh");
    {
        // The block closes the file before the script is run; Linux refuses to execute a file that
        // is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script leaves its evidence in its working folder: where it ran, and its arguments,
        // each followed by a bar. The sleep keeps it alive long enough for the caller to have to
        // wait, and 7 is a code no ordinary success gives.
        file.write("#!/bin/sh\npwd > where.txt\nprintf '%s|' \"$@\" > args.txt\nsleep 0.3\nexit 7\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    // An empty last argument means no working folder was named, and the program's own folder is
    // used.
    EXPECT_EQ(RunProgram(script, QStringLiteral("/s \"two words\""), true, SW_SHOWNORMAL, QString()), 7);
    EXPECT_TRUE(timerFired);   // events were processed while waiting
    EXPECT_EQ(ReadFileToString(folder + QStringLiteral("/where.txt")).trimmed(), QFileInfo(folder).canonicalFilePath());
    // The quoted part arrives as one argument without its quotes; split at the blank it would read
    // "/s|two|words|".
    EXPECT_EQ(ReadFileToString(folder + QStringLiteral("/args.txt")), QStringLiteral("/s|two words|"));

    // Without waiting, the result says that the program was started, not how it ended, even for
    // one that finishes at once.
    EXPECT_EQ(RunProgram(QStringLiteral("/bin/true"), QString(), false, SW_SHOWNORMAL, QString()), STILL_ACTIVE);
}

// A program korv starts, and leaves running, holds none of korv's
// descriptors: one holding the web engine's channels kept the engine's
// helper processes alive long after korv ended.
TEST_F(FilesTest, AProgramStartedWithoutWaitHoldsNoneOfKorvsDescriptors)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);   // inheritable, as the engine's are
    // The child lives for 3 seconds, longer than the 1.5 seconds poll waits below. Had it
    // inherited the write end, poll would run out of time and return 0.
    EXPECT_EQ(RunProgram(QStringLiteral("/bin/sleep"), QStringLiteral("3"), false, SW_SHOWNORMAL, QString()),
              STILL_ACTIVE);
    ::close(ends[1]);
    // With no writer left the read end reports its end at once.
    pollfd read{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&read, 1, 1500), 1);
    // POLLHUP is reported without being asked for, and means the last writer is gone.
    EXPECT_TRUE(read.revents & POLLHUP);
    ::close(ends[0]);
}

TEST_F(FilesTest, ShellFileOperations)
{
    Write(QStringLiteral("a.txt"), "a");
    EXPECT_TRUE(ShellFileOperation(nullptr, Path(QStringLiteral("a.txt")), Path(QStringLiteral("b.txt")), foCopy));
    EXPECT_TRUE(ShellFileOperation(nullptr, Path(QStringLiteral("b.txt")), Path(QStringLiteral("c.txt")), foRename));
    // The target folder "d" does not exist; the move creates it. The copy left a.txt in place for
    // the deletion below.
    EXPECT_TRUE(ShellFileOperation(nullptr, Path(QStringLiteral("c.txt")), Path(QStringLiteral("d/c.txt")), foMove));
    EXPECT_EQ(ReadFileToString(Path(QStringLiteral("d/c.txt"))), QStringLiteral("a"));

    // Delete goes to the trash, with its information file beside it.
    const QString trash = test::Folders().data + QStringLiteral("/Trash/");
    // Starts with an empty trash, so that an a.txt from an earlier run cannot force another name
    // on this one.
    QDir(trash).removeRecursively();
    EXPECT_TRUE(ShellFileOperation(nullptr, Path(QStringLiteral("a.txt")), QString(), foDelete));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.txt"))));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("files/a.txt")));
    // The information file records where the item came from. absoluteFilePath works on the text of
    // the path, so it can be asked after the file has gone.
    EXPECT_TRUE(ReadFileToString(trash + QStringLiteral("info/a.txt.trashinfo"))
                    .contains(QStringLiteral("Path=") + QFileInfo(Path(QStringLiteral("a.txt"))).absoluteFilePath()));
    EXPECT_FALSE(ShellFileOperation(nullptr, Path(QStringLiteral("a.txt")), QString(), foDelete));

    // The closing slash must not matter, and the folder goes to the trash whole, as the check for
    // files/d/c.txt shows.
    DeleteDirectory(Path(QStringLiteral("d/")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("d"))));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("files/d/c.txt")));

    try {
        // An unknown operation code raises an exception, while a known operation that fails
        // returns false.
        ShellFileOperation(nullptr, Path(QStringLiteral("x")), QString(), 4);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unhandled operation"));
    }
}
