#pragma once

#include <QString>

namespace korv {

// The special folders the program asks for, in the order of their numbers.
enum class ShellFolderKind {
    AdministrativeTools,        // 0 "Administrative Tools"
    AppData,                    // 1 "AppData"
    Cache,                      // 2 "Cache"
    CDBurning,                  // 3 "CD Burning"
    Cookies,                    // 4 "Cookies"
    Desktop,                    // 5 "Desktop"
    Favorites,                  // 6 "Favorites"
    Fonts,                      // 7 "Fonts"
    History,                    // 8 "History"
    LocalAppData,               // 9 "Local AppData"
    LocalSettings,              // 10 "Local Settings"
    MyMusic,                    // 11 "My Music"
    MyPictures,                 // 12 "My Pictures"
    MyVideo,                    // 13 "My Video"
    NetHood,                    // 14 "NetHood"
    Personal,                   // 15 "Personal"
    PrintHood,                  // 16 "PrintHood"
    Programs,                   // 17 "Programs"
    Recent,                     // 18 "Recent"
    SendTo,                     // 19 "SendTo"
    StartMenu,                  // 20 "Start Menu"
    Startup,                    // 21 "Startup"
    Templates,                  // 22 "Templates"
    QuickLaunch,                // 23
    WindowsFolder,              // 24
    SystemFolder,               // 25
    CommonAdministrativeTools,  // 26 "Common Administrative Tools"
    CommonAppData,              // 27 "Common AppData"
    CommonDesktop,              // 28 "Common Desktop"
    CommonDocuments,            // 29 "Common Documents"
    CommonFavorites,            // 30 "Common Favorites"
    CommonPrograms,             // 31 "Common Programs"
    CommonStartMenu,            // 32 "Common Start Menu"
    CommonStartup,              // 33 "Common Startup"
    CommonTemplates,            // 34 "Common Templates"
    CommonMusic,                // 35 "CommonMusic"
    CommonPictures,             // 36 "CommonPictures"
    CommonVideo,                // 37 "CommonVideo"
};

// The Linux folder that stands in for a special folder, as the freedesktop
// base-directory and user-directory conventions name it; empty when Linux
// has no such folder (Quick Launch, the Windows and system folders, the
// network and printer neighbourhoods, and the like) or the kind is unknown.
// Per-user kinds follow $XDG_DATA_HOME, $XDG_CONFIG_HOME and the user
// folders; the all-users kinds follow the base system folders, the last
// entries of $XDG_DATA_DIRS (/usr/share) and $XDG_CONFIG_DIRS (/etc/xdg).
// The folder need not exist.
QString ShellFolderPath(ShellFolderKind kind);

// Creates the folder of a kind when it is missing, as the freedesktop rules
// ask: the folders it adds are the user's alone (mode 0700). True when the
// folder exists afterwards; false for kinds without a folder.
bool CreateShellFolder(ShellFolderKind kind);

} // namespace korv
