#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace korv {

// Relative ids of the built-in local groups that IsUserInLocalGroup asks about.
inline constexpr quint32 DOMAIN_ALIAS_RID_ADMINS = 0x220;
inline constexpr quint32 DOMAIN_ALIAS_RID_USERS = 0x221;
inline constexpr quint32 DOMAIN_ALIAS_RID_GUESTS = 0x222;

// Drive types, numbered as GetDriveType numbers them.
inline constexpr int DRIVE_UNKNOWN = 0;
inline constexpr int DRIVE_NO_ROOT_DIR = 1;
inline constexpr int DRIVE_REMOVABLE = 2;
inline constexpr int DRIVE_FIXED = 3;
inline constexpr int DRIVE_REMOTE = 4;
inline constexpr int DRIVE_CDROM = 5;

// States Windows Installer reports for products and components.
inline constexpr int INSTALLSTATE_UNKNOWN = -1;
inline constexpr int INSTALLSTATE_LOCAL = 3;
inline constexpr int INSTALLSTATE_DEFAULT = 5;

// Flags of the MSXML presence set.
inline constexpr int MSXML2_PRESENT = 1;
inline constexpr int MSXML3_PRESENT = 2;
inline constexpr int MSXML4_PRESENT = 4;

// The facts about Windows that the program's decisions depend on, answered
// with what holds on Linux. The program asks WindowsFacts() and keeps its
// own rules; tests derive from this class and override single answers.
class TWindowsFacts {
public:
    virtual ~TWindowsFacts();

    // Platform and version as GetVersionEx reports them. Linux answers as a
    // current NT system: none of the Windows 9x fallbacks apply, and the
    // Vista-era paths (per-user data folders, newer fonts) are what a Linux
    // desktop offers.
    virtual bool IsWin9xPlatform() const { return false; }
    virtual int MajorVersion() const { return 10; }
    virtual int MinorVersion() const { return 0; }

    // GDI+ is Windows' painting library; Qt's painting stands in for it.
    virtual bool GdiPlusAvailable() const { return true; }
    // Desktop composition with glass frames (DwmIsCompositionEnabled). Linux
    // compositors offer no glass frame to draw on, so the answer is no.
    virtual bool CompositionEnabled() const { return false; }
    // The screen's logical pixels per inch as the "large fonts" setting sets
    // it. Without a screen to ask (this layer links no GUI) the standard 96;
    // the program installs TScreenWindowsFacts, which asks the primary screen.
    virtual int ScreenPixelsPerInch() const { return 96; }
    // DisableProcessWindowsGhosting. Linux window managers put no ghost
    // window over a busy program, so there is nothing to switch off.
    virtual void DisableProcessWindowsGhosting() {}

    // Membership of the running user in a built-in local group. The
    // administrators' group holds an elevated (root) process only, as an
    // administrator's filtered token under user account control does not
    // count; every user belongs to the users' group; no other group is known.
    virtual bool IsUserInLocalGroup(quint32 groupRid) const;

    // Sets the Windows Installer service to start on demand and starts it.
    // There is no such service here: raises EOSError
    // ERROR_SERVICE_DOES_NOT_EXIST, as the service manager would, and
    // changes nothing.
    virtual void EnsureInstallerService();
    // Windows Installer's state of a product, and of a component of it
    // with its key path. Nothing is installed through Windows Installer here.
    virtual int InstallerProductState(const QString &productCode) const;
    virtual int InstallerComponentPath(const QString &productCode, const QString &componentId,
                                       QString *path) const;

    // The MSXML libraries present in the system folder and their
    // re-registration. QtXml, always linked, stands in for all three; there
    // is no COM, so registering does nothing.
    virtual int MsxmlLibraries() const { return MSXML2_PRESENT | MSXML3_PRESENT | MSXML4_PRESENT; }
    virtual void RegisterComServer(const QString &fileName);

    // User account control is on (the machine policy value "EnableLUA";
    // false when it or its key is missing or unreadable). Linux has no such
    // switch, so only a policy written by the set-up or a test turns it on.
    virtual bool UACEnabled() const;

    // The executable path of every process whose executable may be read
    // (/proc/<pid>/exe); others are skipped.
    virtual QStringList RunningProcesses() const;
    // Total physical memory in bytes.
    virtual quint64 TotalPhysicalMemory() const;

    // Drives by upper-case letter. There are no drive letters here: every
    // letter answers as a missing drive.
    virtual int DriveType(QChar letter) const;
    virtual bool DriveHasSize(QChar letter) const;
};

// The facts in force.
TWindowsFacts &WindowsFacts();

// Puts other facts in force and returns the previous ones; nullptr puts the
// Linux answers back.
std::unique_ptr<TWindowsFacts> SetWindowsFacts(std::unique_ptr<TWindowsFacts> facts);

// Puts facts in force for the lifetime of the object (tests).
class ScopedWindowsFacts {
public:
    explicit ScopedWindowsFacts(std::unique_ptr<TWindowsFacts> facts)
        : m_previous(SetWindowsFacts(std::move(facts))) {}
    ~ScopedWindowsFacts() { SetWindowsFacts(std::move(m_previous)); }
    ScopedWindowsFacts(const ScopedWindowsFacts &) = delete;
    ScopedWindowsFacts &operator=(const ScopedWindowsFacts &) = delete;

private:
    std::unique_ptr<TWindowsFacts> m_previous;
};

} // namespace korv
