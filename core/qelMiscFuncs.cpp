/*
 * Helpers for folders, system facts, files, starting programs, the busy cursor and the main form's
 * update lock. Folder functions answer a path ending in "/" or an empty text, and questions about
 * Windows are passed on to WindowsFacts. Reading and writing text throws an Exception on failure,
 * while starting a program mostly reports an error number. The two nesting counters and the
 * registered lock callback are the state kept between calls, so a Begin has to be paired with its
 * End.
 */
#include "qelMiscFuncs.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "UserFile.h"
#include "OSError.h"
#include "ProgramVersion.h"
#include "ShellFiles.h"
#include "Windows1252.h"
#include "WindowsFacts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace korv {
namespace {

int g_busyCursorDepth = 0;
int g_mainFormUpdateDepth = 0;

// A local static exists from its first use on, so a callback can be registered even while other
// globals are still being initialized.
std::function<void(bool)> &MainFormLock()
{
    static std::function<void(bool)> lock;
    return lock;
}

// Brings any number of trailing slashes down to one: "/tmp//" becomes "/tmp/", and "/" is emptied
// and then restored. An empty folder stays empty, as adding a slash would turn "no folder" into
// the root.
QString WithTrailingDelimiter(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QString result = folder;
    while (result.endsWith(u'/'))
        result.chop(1);
    return result + u'/';
}

// The folder part of a path with its trailing "/", "" when it has none.
QString ExtractFilePath(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

// Also false before the application object exists, since qobject_cast of a null pointer gives
// null.
bool IsGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The single screen cursor of the program: the top of Qt's override-cursor
// stack, default when there is none or it is the arrow. A program without
// windows has no cursor to ask: it is always default there.
bool ScreenCursorIsDefault()
{
    if (!IsGuiApplication())
        return true;
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return !cursor || cursor->shape() == Qt::ArrowCursor;
}

void SetScreenCursorBusy()
{
    if (!IsGuiApplication())
        return;
    // Replaces the top cursor instead of pushing another, so nested busy calls do not pile up
    // entries on the stack.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetScreenCursorDefault()
{
    if (!IsGuiApplication())
        return;
    // Empties the whole stack, including override cursors set by other code.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool IsForbiddenAnywhere(char16_t c)
{
    switch (c) {
    case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
    case 128: case 129: case 141: case 142: case 143: case 144: case 157: case 158:
        return true;
    default:
        // A NUL would cut the name short where the system takes it.
        return c < 32;
    }
}

// Why a program cannot be started, as an error number; 0 when it can.
int CheckProgram(const QString &program, const QString &directory, QString *resolved)
{
    // The folder is checked first, so when both folder and program are wrong the caller gets
    // ERROR_DIRECTORY.
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return ERROR_DIRECTORY;
    if (program.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    QString path;
    // A name with a slash is a path, and a relative one is resolved against this process's current
    // folder, not `directory`. A bare name is searched for in PATH.
    if (program.contains(u'/')) {
        path = QFileInfo(program).absoluteFilePath();
    } else {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ERROR_FILE_NOT_FOUND;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return ERROR_FILE_NOT_FOUND;
    // Folders usually carry the execute permission too, so they have to be ruled out separately.
    if (info.isDir() || !info.isExecutable())
        return ERROR_ACCESS_DENIED;
    *resolved = path;
    return 0;
}

} // namespace

// Folders and system ---------------------------------------------------------

QString IncludeTrailingPathDelimiter(const QString &path)
{
    return WithTrailingDelimiter(path);
}

QString GetShellFolder(ShellFolderKind kind)
{
    switch (kind) {
    case ShellFolderKind::SystemFolder:
        return GetSystemDir();
    case ShellFolderKind::WindowsFolder:
        return GetWindowsDir();
    default:
        return WithTrailingDelimiter(ShellFolderPath(kind));
    }
}

bool ShellFolderExists(ShellFolderKind kind)
{
    const QString folder = GetShellFolder(kind);
    // The system and Windows folders are empty texts here, so they count as not existing.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString GetSystemDir()
{
    return {};
}

QString GetWindowsDir()
{
    return {};
}

QString GetTempDir()
{
    return WithTrailingDelimiter(QDir::tempPath());
}

QString GetProgramFilesDir()
{
    QString appDir = GetAppDir();
    // Without the trailing slash, absolutePath() gives the parent: "/opt/app/bin/" leads to
    // "/opt/app/". With it, the answer would be the program's own folder.
    appDir.chop(1);
    return WithTrailingDelimiter(QFileInfo(appDir).absolutePath());
}

QString GetAppFileName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Qt knows the program path only once an application object exists; before that, the link
    // Linux keeps for the running process gives it.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetAppDir()
{
    return ExtractFilePath(GetAppFileName());
}

bool IsWin9x()
{
    return WindowsFacts().IsWin9xPlatform();
}

bool IsWinNT()
{
    return !WindowsFacts().IsWin9xPlatform();
}

bool IsWinVistaOrLater()
{
    return IsWinNT() && WindowsFacts().MajorVersion() > 5;
}

bool IsWinXPOrLater()
{
    const TWindowsFacts &facts = WindowsFacts();
    // Version 5.0 fails, 5.1 passes by its minor number, and 6.0 passes through IsWinVistaOrLater.
    return IsWinNT()
           && (IsWinVistaOrLater() || (facts.MajorVersion() == 5 && facts.MinorVersion() > 0));
}

bool IsUserAdmin()
{
    return IsUserInLocalGroup(DOMAIN_ALIAS_RID_ADMINS);
}

bool IsUserInLocalGroup(quint32 groupRid)
{
    // On a 9x platform every user counts as a member of any group, so IsUserAdmin is true there.
    if (!IsWinNT())
        return true;
    return WindowsFacts().IsUserInLocalGroup(groupRid);
}

void DisableGhosting()
{
    WindowsFacts().DisableProcessWindowsGhosting();
}

void GetProcessList(QStringList *list)
{
    // Appends to what the list already holds; a null list is ignored.
    if (list)
        list->append(WindowsFacts().RunningProcesses());
}

bool IsProcessRunning(const QString &name, bool compareFullPath)
{
    QStringList processes;
    GetProcessList(&processes);
    for (const QString &line : std::as_const(processes)) {
        // For a line without a slash lastIndexOf gives -1, so mid(0) compares the whole line.
        const QString candidate = compareFullPath ? line : line.mid(line.lastIndexOf(u'/') + 1);
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void EnsureInstallerService()
{
    if (IsWinNT())
        WindowsFacts().EnsureInstallerService();
}

bool IsKeyDown(int virtualKey)
{
    if (!IsGuiApplication())
        return false;
    // Qt's modifiers do not tell left keys from right ones, so the sided key codes below answer
    // for either side.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VK_RBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case VK_MBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU: case VK_LMENU: case VK_RMENU:
        return modifiers.testFlag(Qt::AltModifier);
    case VK_LWIN: case VK_RWIN:
        return modifiers.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}

bool IsLeftButtonDown()
{
    return IsKeyDown(VK_LBUTTON);
}

QString GetPhysicalMemoryText()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // with digit grouping, as %n has
    // With English digit grouping, 8589934592 bytes become 8388608 KB, shown as "8,388,608" with
    // one leading space to fill ten places.
    const qlonglong kilobytes = qlonglong(WindowsFacts().TotalPhysicalMemory() / 1024);
    return locale.toString(kilobytes).rightJustified(10) + QStringLiteral(" KB");
}

void SetHandCursor() {}

// Files ----------------------------------------------------------------------

QString ReadFileToString(const QString &fileName)
{
    QByteArray bytes;
    QString reason;
    if (ReadUserFile(fileName, &bytes, &reason) != UserFileRead::Read)
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() has an answer only after
    // it.
    QString text = utf8.decode(bytes);
    // Accented Windows-1252 text is rarely valid UTF-8: a byte E9 followed by a plain letter is an
    // error, and the whole file is then read as Windows-1252.
    if (utf8.hasError())
        return FromWindows1252(bytes);
    return text;
}

QString LoadTextFileIfExists(const QString &fileName)
{
    // Only a missing file gives an empty text; one that exists but cannot be read still throws.
    if (!QFileInfo::exists(fileName))
        return {};
    return ReadFileToString(fileName);
}

void WriteStringToFile(const QString &fileName, const QString &text)
{
    QString error;
    // The text is written as UTF-8 without a byte order mark, so a file read as Windows-1252
    // changes its encoding when saved back.
    if (!WriteFileAtomically(fileName, text.toUtf8(), &error))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, error));
}

void SaveTextFile(const QString &fileName, const QString &text)
{
    WriteStringToFile(fileName, text);
}

qint64 GetFileSizeOf(const QString &fileName)
{
    QFile file(fileName);
    // 0 stands for a file that cannot be opened as well as for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

TDateTime GetFileCreationDate(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return 0;
    QDateTime created = info.birthTime();
    // Not every file system records a creation time; the last change stands in for it.
    if (!created.isValid())
        created = info.lastModified();
    created = created.toLocalTime();
    const QTime time = created.time();
    // Cuts to even seconds, the two-second step of DOS file times, and drops milliseconds:
    // 12:30:45.700 becomes 12:30:44.
    created.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    return ToDateTime(created);
}

bool ForceDeleteFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A read-only file is made writable first. Links are left out because setPermissions would
    // change the file they point to, while remove deletes just the link.
    if (info.exists() && !info.isSymLink())
        QFile::setPermissions(fileName, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
    return QFile::remove(fileName);
}

void DeleteDirectory(const QString &path)
{
    // The folder goes to the trash through foDelete. A path that is a file or does not exist is
    // left alone, and the result of the move is not reported.
    if (QFileInfo(path).isDir())
        ShellFileOperation(nullptr, path, QString(), foDelete);
}

int CountDirectoryEntries(const QString &path)
{
    // QDir takes an empty path for the current folder, whose entries would then be counted.
    if (path.isEmpty())
        return 0;
    return int(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

bool IsDirectoryEmpty(const QString &path)
{
    // A folder that does not exist has no entries either, so it counts as empty.
    return CountDirectoryEntries(path) == 0;
}

int GetDriveTypeOf(QChar letter)
{
    return WindowsFacts().DriveType(letter.toUpper());
}

bool IsDriveReady(QChar letter)
{
    // Letters outside A to Z are turned away before the system is asked, so "c" is looked up as C
    // and "1" is simply not ready.
    const QChar drive = letter.toUpper();
    if (drive < u'A' || drive > u'Z')
        return false;
    return WindowsFacts().DriveHasSize(drive);
}

bool IsValidIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    const char16_t first = name.front().unicode();
    // The first character has stricter rules: ".a" and " a" are refused, while "a.b" and "a b"
    // pass.
    if (first == u' ' || first == u'.' || IsForbiddenAnywhere(first))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (IsForbiddenAnywhere(name.at(i).unicode()))
            return false;
    }
    return true;
}

QString GetShellFileTypeName(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    // Only the last extension counts, not patterns on the whole name.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("File");
    // Only the suffix is looked up, behind a neutral name: for "notes.tar.gz" that is "file.gz".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix,
                                                           QMimeDatabase::MatchExtension);
    // The default type means the suffix is unknown; the name is then built from it, so "x.qqq"
    // gives "QQQ File".
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
        return type.comment();
    return suffix.toUpper() + QStringLiteral(" File");
}

bool GetFileVersionNumbers(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    major = minor = release = build = 0;
    const QString file = QFileInfo(fileName).canonicalFilePath();
    // Only the running program has version numbers here. Canonical paths make a link to it match
    // as well, and a missing file gives an empty path and is refused.
    if (file.isEmpty() || file != QFileInfo(GetAppFileName()).canonicalFilePath())
        return false;
    const ProgramVersionNumbers version = ProgramVersion();
    major = version.major;
    minor = version.minor;
    release = version.release;
    build = version.build;
    return true;
}

QString GetFileVersionText(const QString &fileName)
{
    int major, minor, release, build;
    if (!GetFileVersionNumbers(fileName, major, minor, release, build))
        return QStringLiteral("1.0.0 (Build 0)");
    // Numbers 2, 1, 0 and 35 give "2.1.0 (Build 35)".
    return QStringLiteral("%1.%2.%3 (Build %4)").arg(major).arg(minor).arg(release).arg(build);
}

// Programs -------------------------------------------------------------------

int ExecuteAndWait(const QString &commandLine, const TStartupInfo &startupInfo, const QString &directory,
                   bool wait)
{
    Q_UNUSED(startupInfo)
    QStringList arguments = QProcess::splitCommand(commandLine);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    QString path;
    if (const int error = CheckProgram(program, directory, &path))
        return error;

    QProcess process;
    // Uses the path CheckProgram resolved, so the file that was checked is the one that runs.
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(directory);
    // The programs are windowed ones: nobody reads their output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    KeepDescriptorsFromChildren();
    // A detached program outlives the local QProcess, whose destructor would kill one begun with
    // start().
    if (!wait)
        return process.startDetached() ? STILL_ACTIVE : ERROR_BAD_EXE_FORMAT;

    process.start();
    if (!process.waitForStarted(-1))
        return ERROR_BAD_EXE_FORMAT;
    // Waits in slices of 100 ms and handles events in between, so windows keep repainting. Event
    // handlers can therefore run, and even call in here again, before this returns.
    while (!process.waitForFinished(100)) {
        // The program may have ended while events were handled; waitForFinished then answers false
        // although there is nothing left to wait for.
        if (process.state() == QProcess::NotRunning)
            break;
        // A timeout just means the slice is over; any other error ends the wait.
        if (process.error() != QProcess::Timedout)
            throw EOSError(0, process.errorString());
        QCoreApplication::processEvents();
    }
    return process.exitCode();
}

int RunProgram(const QString &fileName, const QString &parameters, bool wait, int showCommand,
               const QString &directory)
{
    // The quotes keep a path with spaces together when the command line is split again: "/opt/my
    // app/run" stays one argument.
    QString commandLine = u'"' + fileName + u'"';
    if (!parameters.isEmpty())
        commandLine += u' ' + parameters;
    // Without a folder the program starts in its own. A bare name has none, so the folder stays
    // empty and the current one is inherited.
    const QString folder = directory.isEmpty() ? ExtractFilePath(fileName) : directory;
    TStartupInfo startupInfo;
    startupInfo.ShowWindow = showCommand;
    return ExecuteAndWait(commandLine, startupInfo, folder, wait);
}

bool ShellFileOperation(QObject *owner, const QString &from, const QString &to, int operation)
{
    Q_UNUSED(owner)
    switch (operation) {
    case foCopy:
        return CopyFileOrFolder(from, to);
    case foDelete:
        // Deleting means moving to the trash, and `to` is not used.
        return MoveToTrash(from);
    case foMove:
        return MoveFileOrFolder(from, to);
    case foRename:
        return RenameFileOrFolder(from, to);
    default:
        throw Exception(QStringLiteral("Unhandled operation"));
    }
}

// Nesting counters -----------------------------------------------------------

void BeginBusyCursor()
{
    // A cursor that someone else reset does not stay counted. A program
    // without windows (a tool, a test service) keeps the count alone.
    if (IsGuiApplication() && ScreenCursorIsDefault())
        g_busyCursorDepth = 0;
    SetScreenCursorBusy();
    ++g_busyCursorDepth;
}

void EndBusyCursor()
{
    if (g_busyCursorDepth > 0)
        --g_busyCursorDepth;
    // After two Begins the first End leaves depth 1 and the wait cursor; the second reaches 0 and
    // restores the default. A surplus End stays at 0.
    if (g_busyCursorDepth == 0)
        SetScreenCursorDefault();
}

int BusyCursorDepth()
{
    return g_busyCursorDepth;
}

void BeginMainFormUpdate()
{
    const auto &lock = MainFormLock();
    // With no callback registered nothing is counted, so the depth stays 0.
    if (!lock)
        return;
    // Only the outermost Begin locks. The depth rises after the callback returns, so one that
    // throws leaves the count unchanged.
    if (g_mainFormUpdateDepth == 0)
        lock(true);
    ++g_mainFormUpdateDepth;
}

void EndMainFormUpdate()
{
    if (g_mainFormUpdateDepth > 0)
        --g_mainFormUpdateDepth;
    const auto &lock = MainFormLock();
    // The callback also gets `false` for an End without a counted Begin, so it has to accept an
    // unlock while nothing is locked.
    if (g_mainFormUpdateDepth == 0 && lock)
        lock(false);
}

int MainFormUpdateDepth()
{
    return g_mainFormUpdateDepth;
}

void RegisterMainFormUpdateLock(std::function<void(bool locked)> lock)
{
    // Replaces the earlier callback; an empty function turns the locking off.
    MainFormLock() = std::move(lock);
}

void BeginControlUpdate(QObject *) {}

void EndControlUpdate(QObject *) {}

} // namespace korv
