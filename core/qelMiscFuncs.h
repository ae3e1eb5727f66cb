#pragma once

#include "ChildDescriptors.h"
#include "DateTime.h"
#include "ShellFolders.h"
#include "widgets/DesktopOpen.h"

#include <QString>
#include <QUrl>
#include <QStringList>

#include <functional>

class QObject;

namespace korv {

// Folders and system ---------------------------------------------------------

// The folder of a kind with exactly one trailing "/", or "" when the kind has
// no folder here. The folder need not exist.
QString GetShellFolder(ShellFolderKind kind);
bool ShellFolderExists(ShellFolderKind kind);

// There is no Windows folder and no system folder here: both give "".
QString GetSystemDir();
QString GetWindowsDir();
QString GetTempDir();
// The path with exactly one trailing "/"; "" stays "".
QString IncludeTrailingPathDelimiter(const QString &path);
// The folder that holds the program's own folder, with a trailing "/".
QString GetProgramFilesDir();

// The full path of the running program, and its folder with a trailing "/".
QString GetAppFileName();
QString GetAppDir();

bool IsWin9x();
bool IsWinNT();
bool IsWinVistaOrLater();
bool IsWinXPOrLater();

bool IsUserAdmin();
bool IsUserInLocalGroup(quint32 groupRid);
void DisableGhosting();

// Appends the executable path of every running process that may be read;
// does nothing for a null list.
void GetProcessList(QStringList *list);
// A running process whose path (compareFullPath) or file name equals name,
// without regard to case.
bool IsProcessRunning(const QString &name, bool compareFullPath = false);

// Raises EOSError where there is no installer service to set up.
void EnsureInstallerService();

// Virtual-key codes that IsKeyDown knows.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

// The pressed state of a modifier key or mouse button; the windowing system
// tells nothing about other keys, which read as up.
bool IsKeyDown(int virtualKey);
bool IsLeftButtonDown();

// The total physical memory in kilobytes, as "%10.0n KB" formats it.
QString GetPhysicalMemoryText();

// Qt's pointing-hand cursor already is the system's hand cursor.
void SetHandCursor();

// Files ----------------------------------------------------------------------

// The whole file as text (UTF-8; a file that is not valid UTF-8 is read as
// Windows-1252). Raises when the file cannot be opened.
QString ReadFileToString(const QString &fileName);
// The same, or "" when the file does not exist.
QString LoadTextFileIfExists(const QString &fileName);
// Replace the file's contents with the text (UTF-8), atomically. Raises on failure.
void WriteStringToFile(const QString &fileName, const QString &text);
void SaveTextFile(const QString &fileName, const QString &text);

// Size in bytes; 0 when the file is missing or cannot be read.
qint64 GetFileSizeOf(const QString &fileName);
// Creation time (the last change where the file system keeps none) in local
// time, at the two-second resolution of a DOS time; 0 when the file is missing.
TDateTime GetFileCreationDate(const QString &fileName);
// Makes the file writable, then deletes it; true when deleted.
bool ForceDeleteFile(const QString &fileName);
// Moves an existing folder with its contents to the trash.
void DeleteDirectory(const QString &path);
int CountDirectoryEntries(const QString &path);
bool IsDirectoryEmpty(const QString &path);

int GetDriveTypeOf(QChar letter);
bool IsDriveReady(QChar letter);

// True when the name may serve as a file or folder name.
bool IsValidIdentifier(const QString &name);
// The type name of the file's extension, for example "PDF document"; "" for
// an empty name. The file need not exist.
QString GetShellFileTypeName(const QString &fileName);

// The running program's file carries the program's version; any other file
// has no version resource (false, all four 0).
bool GetFileVersionNumbers(const QString &fileName, int &major, int &minor, int &release, int &build);
// "major.minor.release (Build n)", or "1.0.0 (Build 0)" without version.
QString GetFileVersionText(const QString &fileName);

// Programs -------------------------------------------------------------------

// Show commands. Programs here choose their own window state, so the show
// command is passed along but not acted on.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;

struct TStartupInfo {
    int ShowWindow = SW_SHOWNORMAL;
};

// Starts the command line (program and arguments, double quotes grouping;
// no shell is involved) in the directory ("" keeps the current one). When
// the program cannot be started the result is an error number
// (ERROR_FILE_NOT_FOUND for a missing program); without wait STILL_ACTIVE at
// once; with wait the exit code, events being processed while waiting. A
// failed wait raises EOSError. The program gets none of korv's descriptors
// (KeepDescriptorsFromChildren); one started without wait runs on after
// korv ends.
int ExecuteAndWait(const QString &commandLine, const TStartupInfo &startupInfo, const QString &directory,
                   bool wait);
// Runs the file with the parameters, in directory or else in the file's own folder.
int RunProgram(const QString &fileName, const QString &parameters, bool wait, int showCommand,
               const QString &directory);

// Shell file operations on one item, without confirmation.
enum TShellFileOperation { foCopy = 0, foDelete = 1, foMove = 2, foRename = 3 };
// Copy, delete (to the trash), move or rename; false on failure. Any other
// operation raises "Unhandled operation".
bool ShellFileOperation(QObject *owner, const QString &from, const QString &to, int operation);

// Nesting counters -----------------------------------------------------------

// The hourglass over every long operation; End also when the operation fails.
void BeginBusyCursor();
void EndBusyCursor();
int BusyCursorDepth();

// Freezes painting of the main window around bulk changes; nothing happens
// while no main window is registered.
void BeginMainFormUpdate();
void EndMainFormUpdate();
int MainFormUpdateDepth();
// The main window registers how its painting is locked (true) and released
// (false) when it is created, and an empty function when it goes.
void RegisterMainFormUpdateLock(std::function<void(bool locked)> lock);

// Hooks around bulk changes of a tree; they do nothing.
void BeginControlUpdate(QObject *tree);
void EndControlUpdate(QObject *tree);

// Begin on construction, End on destruction, so the End runs on every way out.
class BusyCursorScope {
public:
    BusyCursorScope() { BeginBusyCursor(); }
    ~BusyCursorScope() { EndBusyCursor(); }
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;
};

class MainFormUpdateScope {
public:
    MainFormUpdateScope() { BeginMainFormUpdate(); }
    ~MainFormUpdateScope() { EndMainFormUpdate(); }
    MainFormUpdateScope(const MainFormUpdateScope &) = delete;
    MainFormUpdateScope &operator=(const MainFormUpdateScope &) = delete;
};

} // namespace korv
