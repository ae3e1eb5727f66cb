#pragma once

#include "DateTime.h"
#include "kxApplicationContext.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uSkins.h"

#include <QColor>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QPainter;
class QPixmap;
class QRect;
class QWidget;

namespace korv {

class DataGrid;
class DesktopAlert;
class IVehicleState;
class TkxDiskCache;
class TkxDocumentPaths;
class TkxManufacturerList;
class TkxVehicleList;
class TDataAbstractData;
class TkxMessageDispatcher;
class TkxSessionManager;
class TPromptOverrideList;
// Printing.
class TComponentPrinter;
class TPrintEngine;
class TPrintStyle;
class TPrintStyleManager;
class TReportExplorer;
class TReportLink;
class TqelHistory;
class TqelSettings;

// The private message that asks the main window for the offline-viewing dialog.
inline constexpr int WM_WININET2_ERROR = 0x807;

// The central data module: one instance, created by the main window during
// its own creation and owned by it; the main window's units reach it through
// ApplicationData(), other areas through ApplicationServices().
// Its creation checks the internet connection (a refusal with "Abort" ends
// the start-up) and loads the data settings; the main window then logs in
// through TryLogin. It owns the application context (settings, session,
// message dispatcher, history, prompt overrides) and answers for it with
// windows: the login dialog, the splash, the remote call log. Printing,
// grid layouts, start-up checks and desktop alerts are its own. It makes the
// browser's vehicle state with the factory the browser registered and hands
// it to the context.
class TApplicationData : public QObject, public IkxLoginPrompt, public IApplicationServices {
    Q_OBJECT

public:
    TApplicationData();
    ~TApplicationData() override;
    TApplicationData(const TApplicationData &) = delete;
    TApplicationData &operator=(const TApplicationData &) = delete;

    // The built-in default service location: the content host's
    // "/kxt/carguides/KXHarbor25.dll/BIN".
    static QString GetDefaultServiceLocation();

    TCommandLineFlags CommandLineFlags() const override { return m_commandLineFlags; }
    // Results of the internet check during creation.
    bool StartupAborted() const { return m_startupAborted; }
    bool InternetAvailable() const { return m_internetAvailable; }
    // True once the data settings step ran; the shutdown saves only what
    // was loaded, so an aborted start leaves the stored settings alone.
    bool DataSettingsLoaded() const { return m_dataSettingsLoaded; }

    // The logic below the windows; later units take it from here or from
    // ApplicationContext().
    TkxApplicationContext *GetContext() const override { return m_context.get(); }

    // Logs in under the busy cursor; an error is shown in an error message
    // box. Answers whether a session exists now.
    bool TryLogin();
    // Runs before every read of the session id: logs in with the stored
    // credentials when no one is, else shows the login dialog.
    void Login();
    // Logs off and logs in again from the stored location and credentials
    // (after the connection options changed).
    void Reconnect();
    // Logs off when logged in; errors are ignored.
    void Logoff();
    // Forgets every remembered prompt answer.
    void ResetPromptAnswers();

    // The crash-reporter filter: swallows the HTTP channel's offline-viewing
    // error and asks the main window (message 0x807) for its dialog.
    static bool HandleHttpChannelError(const std::exception &error);
    // The dialog "Internet Configuration Problem", shown modally.
    void ExecuteWinInet2Dialog();

    // The body of a support e-mail, encoded for a "mailto:" link.
    QString GetSupportMailBody();

    TkxSessionManager *GetSessionManager() override;
    TqelSettings *GetSettings() override;
    TqelSettings *GetRankSettings() override;
    TPromptOverrideList *GetPromptOverrides();
    TqelHistory *GetHistory() override;
    TkxMessageDispatcher *GetMessageDispatcher() override;
    // The client-side models, made on first use with the session manager
    // and freed with the data module, before the session.
    TkxVehicleList *GetVehicleList() override;
    // The content tables' data module, made during creation.
    TDataAbstractData *GetDataAbstractData() const { return m_dataAbstract.get(); }
    // Local copies of documents and images with their download from the
    // "ContentFileServer" setting (by default "http://" and the content
    // host), based in GetCommonFolder().
    TkxDocumentPaths *GetDocumentPaths() override;
    // The downloaded pictures' cache in CacheFolder(): index "cache.dat",
    // 250 entries, the index loaded on creation.
    TkxDiskCache *GetDiskCache() override;
    // The product manufacturers: those of the vehicles shown until a page
    // loads the whole list.
    TkxManufacturerList *GetManufacturers() override;
    // The browser's vehicle state, made with the registered factory during
    // creation (null without one); also the context's.
    IVehicleState *GetVehicleState() const { return m_vehicleState.get(); }

    // The custom installs: the "InstallsPath" setting, by default
    // "Custom Installs/" in the documents folder (else the program folder).
    QString GetInstallsFolder() override;
    // The shared documents: the "CommonFolder" setting, by default the data
    // folder, which also stands in for a folder below "Program Files" on
    // systems that keep programs' folders read-only. Not created here.
    QString GetCommonFolder() override;
    // The colour of headers and highlights in the views.
    QColor GetAccentColor() const override;
    // The rule behind it: the Office 2003 blue when the Office 2003 look is
    // in use with no skin (or an Office 2007 skin) and the themes and
    // colour scheme allow it, else the painter's colour.
    static QColor AccentColorFor(bool themesActive, TLookAndFeelKind kind, bool office2003Scheme,
                                 const QString &skinName, const QColor &painterColor);

    // True when this run starts with the default toolbar, grid and printing
    // layouts.
    bool RestoreDefaults() const { return m_restoreDefaults; }

    // A new first row of the main window's remote call log.
    void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration);

    bool IsDestroying() const override { return !m_context || m_context->IsDestroying(); }

    // The login's windows: the splash's status and the login dialog.
    void LoginStarting() override;
    void PromptLogin(const QString &reason) override;

    // The weekly update check; an error passes to the caller and leaves
    // "LastUpdateCheck" unchanged.
    void CheckForUpdates();
    // Opens the update wizard on the answer of the last check (the click on
    // the "Updates Available" alert).
    void ShowAvailableUpdate();

    // Printing: the components are made with their defaults on first use.
    TPrintStyleManager *GetPrintStyleManager();
    // The built-in style every report is printed with: letter paper,
    // margins of half an inch, the watermark as its background picture.
    TPrintStyle *DefaultPrintStyle();
    TComponentPrinter *GetComponentPrinter();
    TPrintEngine *GetPrintEngine();
    TReportExplorer *GetPrintExplorer();
    // Loaded once in the data settings step: nothing with the defaults being
    // restored, nothing (and a message) when the stored revision is not this
    // program's; a read error is shown and keeps what was loaded before it.
    void LoadPrintingSettings();
    // Saved once when the data module goes; errors pass on.
    void SavePrintingSettings();
    // Output a report with the default print style, with or without the
    // page header and footer (page number, date, disclaimer) and the
    // background picture.
    void PreviewReport(TReportLink *link, bool withHeaderFooter, bool withBackground,
                       TOutputProgressWindow *progress = nullptr) override;
    void PrintReport(TReportLink *link, bool withHeaderFooter, bool withBackground) override;
    void OutputReport(TReportLink *link, bool preview, bool withBackground, bool withHeaderFooter,
                      TOutputProgressWindow *progress = nullptr);
    void ApplyReportLinkStyle(TReportLink *link);
    // The link's page set-up and the printer and orientation last used.
    void LoadReportLinkSettings(TReportLink *link);
    void SaveReportLinkSettings(TReportLink *link);
    // The footer text of printed reports (lines end in CR LF).
    static QString GetPrintDisclaimer();

    // Start-up checks and desktop alerts.
    // Shows desktop alert `item` (2 to 9) with its caption, picture and
    // click action and the given text; item 2 takes the caller's caption.
    void ShowAlert(int item, const QString &text, const QString &caption = QString()) override;
    DesktopAlert *GetDesktopAlert();
    // Run once after the main window's first activation: the weekly update
    // check, large fonts, old Windows, QuickBooks, the weekly report. A
    // failing update check is reported and the later checks still run.
    void RunStartupChecks();
    // Offers to start QuickBooks, or starts it, when it is set up but not
    // running ("QBPrompt").
    void CheckQuickBooksRunning() override;

    // Grid layouts.
    // Restores the grid's stored layout "<name>View.dat" and its filter
    // "<name>Filter.dat" when "AdvancedGrids" is on and the defaults are not
    // being restored; a revision other than the stored one resets it for this
    // run and says so. File errors pass on.
    void LoadGridLayout(DataGrid *view, const QString &name, const QString &captionWord, const QString &revision,
                        const QString &revisionSetting) override;
    // Stores the layout and the filter (always) and the revision it was
    // written with.
    void SaveGridLayout(DataGrid *view, const QString &name, const QString &revision,
                        const QString &revisionSetting) override;

private:
    bool EnsureInternetConnection();
    bool CheckInternetConnection();
    void LoadDataSettings();
    void SaveDataSettings();

    bool m_startupAborted = false;
    bool m_internetAvailable = false;
    bool m_restoreDefaults = false;
    TCommandLineFlags m_commandLineFlags;
    bool m_dataSettingsLoaded = false;
    int m_crashFilterId = 0;
    // Handlers given to the desktop alerts hold this; it is cleared when the
    // data module goes, so they then do nothing.
    std::shared_ptr<TApplicationData *> m_self;
    std::unique_ptr<TkxApplicationContext> m_context;
    std::unique_ptr<TkxVehicleList> m_vehicleList;
    std::unique_ptr<TDataAbstractData> m_dataAbstract;
    std::unique_ptr<TkxDiskCache> m_diskCache;
    std::unique_ptr<TkxDocumentPaths> m_documentPaths;
    std::unique_ptr<TkxManufacturerList> m_manufacturers;
    std::unique_ptr<IVehicleState> m_vehicleState;
    // Printing.
    void CreatePrintingComponents();
    std::unique_ptr<TPrintStyleManager> m_printStyleManager;
    TPrintStyle *m_defaultPrintStyle = nullptr;
    std::unique_ptr<TPrintEngine> m_printEngine;
    std::unique_ptr<TComponentPrinter> m_componentPrinter;
    std::unique_ptr<TReportExplorer> m_printExplorer;
    // The stores that a read error kept from loading: saving them would
    // replace intact settings with the defaults.
    bool m_printStylesUnread = false;
    bool m_printExplorerUnread = false;
    // Start-up checks and desktop alerts.
    void CheckWeeklyReport(TDateTime now);
    DesktopAlert *m_desktopAlert = nullptr;
    // Update check: the answer of the last check that found an update, kept
    // until the wizard opened from its alert closes.
    QString m_updateVersion;
    QString m_updateAddress;
    QString m_updateNotes;
};

// The data module while it exists: set as the first step of its creation,
// cleared when it is destroyed.
TApplicationData *ApplicationData();

} // namespace korv
