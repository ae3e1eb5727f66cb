#pragma once

// What the areas' windows need of the program's central data module: the
// application context with its shortcuts, the client models the core shares,
// the folders, the accent colour, grid layouts, report output and desktop
// alerts. The data module implements it; pages include this header rather
// than the data module's own. The browser's vehicle state is not here: it
// hangs on the application context (uVehicleState.h).

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>

namespace korv {

class DataGrid;
class TOutputProgressWindow;
class TReportLink;
class TkxApplicationContext;
class TkxDiskCache;
class TkxDocumentPaths;
class TkxManufacturerList;
class TkxMessageDispatcher;
class TkxSessionManager;
class TkxVehicleList;
class TqelHistory;
class TqelSettings;

// The command-line switches the data module reads.
enum class TCommandLineFlag { LocalHomepage = 0x1, NoInternetCheck = 0x2, Debug = 0x4 };
Q_DECLARE_FLAGS(TCommandLineFlags, TCommandLineFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCommandLineFlags)

// Every parameter that equals "/LocalHomepage", "/NoInternetCheck" or
// "/Debug" without regard to case, wherever it stands.
TCommandLineFlags ParseCommandLine(const QStringList &parameters);

class IApplicationServices {
public:
    virtual ~IApplicationServices() = default;

    virtual TkxApplicationContext *GetContext() const = 0;
    virtual TCommandLineFlags CommandLineFlags() const = 0;
    // The context's parts.
    virtual TkxSessionManager *GetSessionManager() = 0;
    virtual TqelSettings *GetSettings() = 0;
    virtual TqelSettings *GetRankSettings() = 0;
    virtual TqelHistory *GetHistory() = 0;
    virtual TkxMessageDispatcher *GetMessageDispatcher() = 0;
    virtual bool IsDestroying() const = 0;

    // The client-side models the core's windows share with the areas, made
    // on first use with the session manager.
    virtual TkxVehicleList *GetVehicleList() = 0;
    // The product manufacturers: those of the vehicles shown until a page
    // loads the whole list.
    virtual TkxManufacturerList *GetManufacturers() = 0;
    // Local copies of documents and images with their download.
    virtual TkxDocumentPaths *GetDocumentPaths() = 0;
    // The downloaded pictures' cache.
    virtual TkxDiskCache *GetDiskCache() = 0;

    // The "InstallsPath" and "CommonFolder" settings with their defaults.
    virtual QString GetInstallsFolder() = 0;
    virtual QString GetCommonFolder() = 0;

    // The colour of headers and highlights in the views.
    virtual QColor GetAccentColor() const = 0;

    // Restores the grid's stored layout "<name>View.dat" and its filter
    // "<name>Filter.dat" when "AdvancedGrids" is on and the defaults are not
    // being restored; a revision other than the stored one resets it for this
    // run and says so. File errors pass on.
    virtual void LoadGridLayout(DataGrid *view, const QString &name, const QString &captionWord,
                                const QString &revision, const QString &revisionSetting) = 0;
    // Stores the layout and the filter (always) and the revision it was
    // written with.
    virtual void SaveGridLayout(DataGrid *view, const QString &name, const QString &revision,
                                const QString &revisionSetting) = 0;

    // Output a report with the default print style, with or without the
    // page header and footer and the background picture. The preview may be
    // prepared under the progress window of the work before it.
    virtual void PreviewReport(TReportLink *link, bool withHeaderFooter, bool withBackground,
                               TOutputProgressWindow *progress = nullptr) = 0;
    virtual void PrintReport(TReportLink *link, bool withHeaderFooter, bool withBackground) = 0;

    // Shows desktop alert `item` (2 to 9) with its caption, picture and
    // click action and the given text; item 2 takes the caller's caption.
    virtual void ShowAlert(int item, const QString &text, const QString &caption) = 0;
    // Offers to start QuickBooks, or starts it, when it is set up but not
    // running ("QBPrompt").
    virtual void CheckQuickBooksRunning() = 0;
};

// The data module while it exists (null before and after).
IApplicationServices *ApplicationServices();

} // namespace korv
