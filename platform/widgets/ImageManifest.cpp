#include "ImageManifest.h"

#include <QPainter>

#include <algorithm>

namespace korv {
namespace {

// Index -> Breeze icon, chosen by what the program shows the index for.
// Sorted by index.
constexpr ImageManifestEntry kManifest[] = {
    {0, "document-print", "printer"},                       // Print
    {1, "preferences-devices-printer", "document-print"},    // Printer Setup
    {2, "application-exit", "window-close"},                 // Exit
    {3, "edit-undo", "go-previous"},                         // Undo
    {4, "edit-redo", "go-next"},                             // Redo
    {5, "edit-cut", "edit-delete"},                          // Cut
    {6, "edit-copy", "edit-paste"},                          // Copy
    {7, "edit-paste", "edit-copy"},                          // Paste
    {8, "edit-delete", "edit-clear"},                        // Delete
    {9, "edit-select-all", "edit-select"},                   // Select All
    {11, "view-split-top-bottom", "view-list-details"},      // Status Bar
    {12, "view-refresh", "edit-undo"},                       // Refresh; Reset Search
    {15, "bookmark-new", "list-add"},                        // Add to Favorites
    {16, "bookmarks-organize", "bookmarks"},                 // Organize Favorites
    {17, "bookmarks", "emblem-favorite"},                    // Favorite Vehicles group
    {18, "go-previous", "arrow-left"},                       // Back
    {19, "go-next", "arrow-right"},                          // Forward; translate button
    {20, "go-home", "user-home"},                            // Home Page; home page tab
    {21, "view-filter", "edit-find"},                        // Select a Vehicle; Find Invoices
    {22, "view-list-tree", "view-list-details"},             // Browse Vehicles
    {23, "document-multiple", "folder-documents"},           // Technical Diagrams; Document Browse
    {24, "system-software-update", "view-refresh"},          // Check for Updates
    {25, "configure", "preferences-other"},                  // Application Options
    {26, "internet-web-browser", "globe"},                   // the maker's web site
    {27, "help-feedback", "dialog-messages"},                // live-chat suggestion panel
    {28, "help-contents", "help-about"},                     // Help; help buttons
    {30, "office-chart-bar", "view-statistics"},             // Updated Data Statistics
    {31, "help-about", "dialog-information"},                // About
    {34, "car", "view-list-tree"},                           // Vehicle Information; Vehicles group
    {35, "document-open-recent", "text-x-generic"},          // history, favourite and document items
    {36, "documentinfo", "dialog-information"},              // vehicle details node
    {37, "folder", "inode-directory"},                       // category (closed folder)
    {38, "folder-open", "folder"},                           // category (selected, open folder)
    {39, "folder-documents", "folder"},                      // Technical Diagrams group; favourites root
    {40, "folder-pictures", "folder-open"},                  // My Installs; browse for folder
    {42, "go-jump", "go-next"},                              // Go (display vehicle information)
    {43, "dialog-warning", "emblem-warning"},                // warnings; failures shown as alerts
    {45, "package-x-generic", "package"},                    // Products
    {46, "system-users", "im-user"},                         // Installer Forums; technicians
    {47, "document-preview", "document-open"},               // Document Preview; Custom Installs page
    {48, "dialog-messages", "mail-message"},                 // Community Forums; Translate
    {49, "im-user-online", "im-user"},                       // community node
    {54, "configure-toolbars", "configure"},                 // advanced toolbars on
    {55, "edit-none", "dialog-cancel"},                      // advanced toolbars off
    {56, "view-grid", "view-list-details"},                  // advanced data grids on
    {57, "edit-clear-list", "dialog-cancel"},                // advanced data grids off
    {58, "edit-clear-history", "edit-clear"},                // clear log; recycle data; restore defaults
    {59, "help-hint", "help-contextual"},                    // help panels
    {60, "view-history", "office-report"},                   // Transaction History
    {61, "view-calendar-tasks", "preferences-other"},        // Activity Control
    {62, "document-edit", "document-properties"},            // Edit Customer
    {63, "edit-rename", "document-edit"},                    // Rename Entry
    {64, "dialog-cancel", "edit-clear"},                     // Cancel Search
    {65, "list-add", "document-new"},                        // New Appointment link; New Customer
    {66, "insert-image", "list-add"},                        // Add an Image (custom installs)
    {67, "system-software-update", "emblem-important"},      // Updates Available
    {68, "mail-message", "text-x-generic"},                  // forum topic
    {69, "object-locked", "lock"},                           // locked forum
    {70, "pin", "emblem-important"},                         // sticky topic
    {71, "emblem-important", "mail-mark-important"},         // priority topic
    {72, "im-user", "dialog-messages"},                      // Live Chat
    {73, "mail-message-new", "document-new"},                // New Topic
    {74, "edit-find", "search"},                             // Search
    {76, "view-calendar", "office-calendar"},                // Install Schedule; scheduler
    {77, "car", "mail-send"},                                // Vehicle Support; manufacturer; bay 0
    {78, "computer", "help-browser"},                        // Software Support; bay 1
    {81, "document-send", "mail-send"},                      // Submit Solution
    {82, "applications-utilities", "configure"},             // Installer Toolbox; Problem Solvers
    {83, "audio-speakers-symbolic", "accessories-calculator"}, // calculator unit
    {84, "accessories-calculator", "applications-utilities"}, // calculator solution
    {85, "draw-cuboid", "accessories-calculator"},           // rectangular enclosure
    {86, "draw-ellipse", "accessories-calculator"},          // cylindrical enclosure
    {87, "office-chart-line", "accessories-calculator"},     // calculator artwork
    {88, "office-chart-area", "accessories-calculator"},     // calculator artwork
    {89, "draw-triangle", "accessories-calculator"},         // triangular wedge enclosure
    {90, "draw-polygon", "accessories-calculator"},          // quadrangular wedge enclosure
    {91, "draw-donut", "accessories-calculator"},            // port length
    {92, "accessories-calculator", "applications-utilities"}, // calculator
    {93, "appointment-new", "view-calendar"},                // appointment
    {96, "document-print-preview", "document-print"},        // Print Out Options
    {97, "preferences-other", "configure"},                  // Sales & Scheduling Options
    {98, "flag-blue", "flag"},                               // bay 2
    {103, "flag-green", "flag"},                             // bay 3
    {105, "view-bank", "applications-office"},               // QuickBooks
    {106, "flag-red", "flag"},                               // bay 4
    {107, "flag-yellow", "flag"},                            // bay 5
    {108, "flag-black", "flag"},                             // bay 6
    {109, "flag", "emblem-favorite"},                        // bay 7
    {110, "view-resource-calendar", "view-calendar"},        // install bays; installer history
    {111, "clock", "chronometer"},                           // Work Time Options
    {112, "configure", "preferences-other"},                 // Advanced search
    {114, "favorites", "bookmarks"},                         // KORV Shortcuts
    {115, "preferences-desktop-font", "dialog-warning"},     // Large Fonts Detected
    {117, "wallet-open", "view-financial-account-cash"},     // Receive Payments
    {119, "tools-wizard", "configure"},                      // QuickBooks Setup Wizard
    {120, "document-new", "list-add"},                       // New Invoice
    {121, "view-task-add", "document-new"},                  // New Work Order
    {122, "office-report", "document-new"},                  // New Estimate
    {123, "appointment-new", "list-add"},                    // New Appointment
    {124, "view-financial-list", "financial-list"},          // Browse Transactions
    {125, "utilities-log-viewer", "view-list-text"},         // Method Call Log
    {126, "office-address-book", "system-users"},            // Browse Customers
    {127, "view-financial-account-cash", "wallet-open"},     // Browse Payments
    {128, "view-financial-transfer-reconciled", "view-history"}, // Payment History
    {129, "mail-send", "document-send"},                     // report ready for submission
    {130, "dialog-ok-apply", "mail-sent"},                   // report submitted
    {131, "arrow-up", "go-up"},                              // All Folders collapsed
    {132, "arrow-down", "go-down"},                          // All Folders expanded
    {133, "applications-engineering", "office-address-book"}, // Manufacturers; Industry Directory
    {134, "documentation", "help-contents"},                 // MECP Documentation
    {135, "dialog-information", "help-about"},               // blank values removed
    {136, "contact-new", "office-address-book"},             // Contact Information
};

// Picture index -> Breeze icon; sorted by index.
constexpr ImageManifestEntry kPictures[] = {
    {2, "folder-documents", "document-multiple"},            // document pages
    {4, "view-calendar", "office-calendar"},                 // schedule search results
    {5, "view-financial-list", "office-report"},             // sales orders to invoice
    {7, "package-x-generic", "package"},                     // product pages
    {9, "accessories-calculator", "applications-utilities"}, // problem solvers
    {10, "car", "view-list-tree"},                           // vehicle browse page
    {11, "dialog-messages", "mail-message"},                 // forums
    {13, "mail-message", "dialog-messages"},                 // forum topics
    {14, "folder-pictures", "folder"},                       // custom installs
    {15, "documentinfo", "dialog-information"},              // vehicle information
    {16, "utilities-log-viewer", "view-list-text"},          // remote call log
    {17, "view-financial-account-cash", "wallet-open"},      // transactions and payments
    {18, "applications-engineering", "office-address-book"}, // manufacturers
};

template <size_t N>
const ImageManifestEntry *FindIn(const ImageManifestEntry (&table)[N], int index)
{
    const auto end = std::end(table);
    const auto it = std::lower_bound(std::begin(table), end, index,
                                     [](const ImageManifestEntry &e, int i) { return e.index < i; });
    return it != end && it->index == index ? it : nullptr;
}

const ImageManifestEntry *Find(int index)
{
    return FindIn(kManifest, index);
}

QIcon ThemeIcon(const ImageManifestEntry &entry)
{
    const QString name = QString::fromLatin1(entry.iconName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon::fromTheme(QString::fromLatin1(entry.fallbackName));
}

} // namespace

std::span<const ImageManifestEntry> ImageManifest()
{
    return kManifest;
}

bool ImageList::Contains(int index) const
{
    return Find(index) != nullptr;
}

QIcon ImageList::Icon(int index) const
{
    const ImageManifestEntry *entry = Find(index);
    return entry ? ThemeIcon(*entry) : QIcon();
}

QPixmap ImageList::Pixmap(int index, QIcon::Mode mode) const
{
    return Icon(index).pixmap(IconSize(), mode);
}

const ImageList &Images16()
{
    static const ImageList list(16);
    return list;
}

const ImageList &Images24()
{
    static const ImageList list(24);
    return list;
}

const ImageList &Images32()
{
    static const ImageList list(32);
    return list;
}

const ImageList &Images48()
{
    static const ImageList list(48);
    return list;
}

std::span<const ImageManifestEntry> PictureManifest()
{
    return kPictures;
}

bool PictureCollection::Contains(int index) const
{
    return FindIn(kPictures, index) != nullptr;
}

QPixmap PictureCollection::Picture(int index) const
{
    const ImageManifestEntry *entry = FindIn(kPictures, index);
    if (!entry)
        return QPixmap();
    const QPixmap icon = ThemeIcon(*entry).pixmap(PictureSize, PictureSize);
    if (icon.isNull())
        return icon;
    QPixmap faded(icon.size());
    faded.setDevicePixelRatio(icon.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.22);
    painter.drawPixmap(0, 0, icon);
    return faded;
}

const PictureCollection &Pictures()
{
    static const PictureCollection collection;
    return collection;
}

} // namespace korv
