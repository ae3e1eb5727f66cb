#pragma once

#include "DateTime.h"
#include "OwnedList.h"
#include "kxApplicationContext.h"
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
class PictureCollection;
class TXObject;
class TkxAttribute;
class TkxAttributeStructure;
class TkxAttributeType;
class TkxForumStructure;
class TkxThread;
class TkxTopic;
class TkxTopicSearchResults;
class kxAttributeValueArray;
class kxDocument6Array;
class kxForumTopicArray;
class kxIntegerIntegerArrayArray;
class kxProduct6Array;
class kxVehicle;
class kxVehicle2;
class TkxDiskCache;
class TkxDocumentPaths;
class TkxDocumentCategoryList;
class TkxManufacturerList;
class TkxProduct;
class TkxProductCategoryList;
class TkxVehicleFavoriteList;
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

// The command-line switches the data module reads.
enum class TCommandLineFlag { LocalHomepage = 0x1, NoInternetCheck = 0x2, Debug = 0x4 };
Q_DECLARE_FLAGS(TCommandLineFlags, TCommandLineFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCommandLineFlags)

// Every parameter that equals "/LocalHomepage", "/NoInternetCheck" or
// "/Debug" without regard to case, wherever it stands.
TCommandLineFlags ParseCommandLine(const QStringList &parameters);

// Stand-ins for the start-up's contact with the outside world, for tests.
// An empty member leaves the real behaviour.
struct TApplicationDataSeams {
    // Answers the internet check's connection attempt instead of connecting.
    std::function<bool()> CheckInternetConnection;
    // Answers TryLogin without logging in (tests of other parts of the window).
    std::function<bool()> TryLogin;
};
TApplicationDataSeams &ApplicationDataSeams();

// The measurement units of attribute types: lengths in inches and feet, and
// the weight type of the content data in pounds.
inline constexpr int InchesAttributeTypeId = 41;
inline constexpr int FeetAttributeTypeId = 42;
inline constexpr int PoundsAttributeTypeId = 43;

// The structure cache's names: the file "<name>.xml" in the "Structure"
// folder, the settings "<name>Crc" and "<name>Date".
inline constexpr char16_t AttributeStructureName[] = u"AttributeStructure";
inline constexpr char16_t DocumentStructureName[] = u"DocumentStructure";
inline constexpr char16_t ProductStructureName[] = u"ProductStructure2";

// The private message that asks the main window for the offline-viewing dialog.
inline constexpr int WM_WININET2_ERROR = 0x807;

// The central data module: one instance, created by the main window during
// its own creation and owned by it, reachable through ApplicationData().
// Its creation checks the internet connection (a refusal with "Abort" ends
// the start-up) and loads the data settings; the main window then logs in
// through TryLogin. It owns the application context (settings, session,
// message dispatcher, history, prompt overrides) and answers for it with
// windows: the login dialog, the splash, the remote call log. Printing,
// grid layouts, start-up checks and desktop alerts are its own.
class TApplicationData : public QObject, public IkxLoginPrompt {
    Q_OBJECT

public:
    TApplicationData();
    ~TApplicationData() override;
    TApplicationData(const TApplicationData &) = delete;
    TApplicationData &operator=(const TApplicationData &) = delete;

    // The built-in default service location: the content host's
    // "/kxt/carguides/KXHarbor25.dll/BIN".
    static QString GetDefaultServiceLocation();

    TCommandLineFlags CommandLineFlags() const { return m_commandLineFlags; }
    // Results of the internet check during creation.
    bool StartupAborted() const { return m_startupAborted; }
    bool InternetAvailable() const { return m_internetAvailable; }
    // True once the data settings step ran; the shutdown saves only what
    // was loaded, so an aborted start leaves the stored settings alone.
    bool DataSettingsLoaded() const { return m_dataSettingsLoaded; }

    // The logic below the windows; later units take it from here or from
    // ApplicationContext().
    TkxApplicationContext *GetContext() const { return m_context.get(); }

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

    TkxSessionManager *GetSessionManager();
    TqelSettings *GetSettings();
    TqelSettings *GetRankSettings();
    TPromptOverrideList *GetPromptOverrides();
    TqelHistory *GetHistory();
    TkxMessageDispatcher *GetMessageDispatcher();
    // The client-side models, made on first use with the session manager
    // and freed with the data module, before the session.
    TkxVehicleList *GetVehicleList();
    // Made with one root category, "Vehicle Information".
    TkxAttributeStructure *GetAttributeStructure();
    // The content tables' data module, made during creation.
    TDataAbstractData *GetDataAbstractData() const { return m_dataAbstract.get(); }
    // Made with one root category, "Documents" (id 0).
    TkxDocumentCategoryList *GetDocumentCategories();
    // Local copies of documents and images with their download from the
    // "ContentFileServer" setting (by default "http://" and the content
    // host), based in GetCommonFolder().
    TkxDocumentPaths *GetDocumentPaths();
    // The downloaded pictures' cache in GetCacheFolder(): index "cache.dat",
    // 250 entries, the index loaded on creation.
    TkxDiskCache *GetDiskCache();
    // Loaded from "Software\Quellton, Inc.\KORV\Favorites\" on creation.
    TkxVehicleFavoriteList *GetVehicleFavorites();
    // The product manufacturers: those of the vehicles shown until a page
    // loads the whole list.
    TkxManufacturerList *GetManufacturers();
    // The product category tree: one root "Products", its levels below
    // filled by LoadStructures (cached as "ProductStructure2").
    TkxProductCategoryList *GetProductCategories();
    // Copies of the products delivered for the current vehicle, in the
    // order of the values answer.
    const TOwnedList<TkxProduct> &VehicleProducts() const { return m_vehicleProducts; }
    TkxForumStructure *GetForumStructure();
    // The forum topics of the current vehicle (and of searches).
    TkxTopicSearchResults *GetTopicSearchResults();
    // The vehicle shown (filled by the values load) and the one picked in
    // the selector (a copy of the shown one after every change); both
    // made with VehicleID -1.
    kxVehicle2 *GetCurrentVehicle();
    kxVehicle2 *GetSelectedVehicle();
    // Product category id -> manufacturer ids: over the whole catalogue
    // (filled by LoadStructures) and among the current vehicle's products
    // (filled by LoadVehicleValues), each also of non-universal products.
    kxIntegerIntegerArrayArray *GetCategoryManufacturers();
    kxIntegerIntegerArrayArray *GetCategoryNonUniversalManufacturers();
    kxIntegerIntegerArrayArray *GetVehicleCategoryManufacturers();
    kxIntegerIntegerArrayArray *GetVehicleCategoryNonUniversalManufacturers();

    // --- Structures and vehicle values ---------------------------------
    // The three category trees and the two catalogue-wide manufacturer
    // maps, once per run: each tree from its file in the structure cache
    // while the file matches its stored checksum and the login's structure
    // date is not later than the stored one, else from the server (and
    // written to the cache). The trees shown are pruned of categories
    // without documents or products; the files keep them whole. Service
    // errors pass on and the next call tries again.
    void LoadStructures();
    bool StructuresLoaded() const { return m_structuresLoaded; }
    // Reads `object` from the cache file of `name`: false without MSXML, a
    // file, a matching checksum, or on an error (then desktop alert 9).
    bool LoadCachedStructure(TXObject *object, const QString &name);
    // Writes the file atomically, then its checksum setting.
    void SaveCachedStructure(TXObject *object, const QString &name);
    // The values, documents, products, manufacturer maps and forum topics
    // of the vehicle, once (until ShowVehicle shows another one). Service
    // errors pass on with nothing marked loaded.
    void LoadVehicleValues(int vehicleId);
    bool ValuesLoaded() const { return m_valuesLoaded; }
    // Rewrites the texts of values of the measuring attribute types: the
    // inch signs dropped, " X " between dimensions, the unit appended; with
    // "Metric" on, converted to millimetres, decimetres or kilograms (a text
    // that does not convert whole stays, without unit).
    void ApplyMeasureUnits(kxAttributeValueArray *values);
    // Converts every number of a text of numbers separated by single
    // blanks, "X" or "x" with `factor`, in the user's number format; false
    // (and the text unchanged) when any part is no number or reads -1.
    static bool ConvertMeasureText(QString &text, double factor);
    TkxAttributeType *FindAttributeType(int attributeTypeId);
    // The text shown for an attribute: the local value, else the value,
    // else the attribute's or its type's default; "Click to view image" for
    // images, empty for a "No" of Boolean and Locale types.
    QString GetAttributeDisplayText(const TkxAttribute *attribute);
    // Stores an edited value for the current vehicle: the shared value with
    // CanEdit, else the local one with CanLocal (typing the shared value
    // back clears the local one). A refusal of the service raises
    // korv::Exception naming the attribute and changes neither value.
    void SetAttributeValue(TkxAttribute *attribute, const QString &text);
    // The service calls behind it; false when the service refused.
    bool SaveAttributeValue(int vehicleId, int attributeId, const QString &value);
    bool SaveLocalAttributeValue(int vehicleId, int attributeId, const QString &value);
    // "<year> <make> <model> <body type>[ <trim>]", asked of the service
    // (empty when it has no such vehicle) or of a vehicle given.
    QString GetVehicleDescription(int vehicleId);
    static QString FormatVehicleDescription(kxVehicle *vehicle);
    // The setting "UniversalProducts".
    bool ShowUniversalProducts();
    // Drops "[<make> <model> <year>] " and "[<year> <make> <model>] " from
    // the current vehicle's topic subjects and makes them the topic search
    // results.
    void LoadVehicleTopics(kxForumTopicArray *topics);
    // Removes `prefix` (without regard to case) and the character after it
    // when the subject is longer than that.
    static QString RemoveSubjectPrefix(const QString &subject, const QString &prefix);

    // --- Showing a vehicle, history, recent vehicles, favourites -------
    // The one road to showing a vehicle: loads its values when it is
    // another vehicle or its values are not loaded (so a failed load is
    // tried again), tells every view (dispatcher code 10 with the selected
    // vehicle), records it in the history and the recent vehicles. Service
    // errors pass on.
    void ShowVehicle(int vehicleId);
    // A vehicle by a company's own number: "The specified vehicle was not
    // found." when the service knows none.
    void ShowCompanyVehicle(int companyId, int vehicleNumber);
    int CurrentVehicleId() const { return m_currentVehicleId; }
    // A new history entry unless the current one is this vehicle (then -1);
    // the description moves to the end of the recent vehicles.
    int AddToHistory(int vehicleId, const QString &description);
    // The last 20 vehicles shown, oldest first: description and vehicle id.
    struct TRecentVehicle {
        QString Description;
        int VehicleId = -1;
    };
    const QList<TRecentVehicle> &RecentVehicles() const { return m_recentVehicles; }
    static constexpr int MaxRecentVehicles = 20;
    // "Software\Quellton, Inc.\KORV\RecentVehicles\": one string value
    // per vehicle, named by its id. A value whose name is no decimal number
    // is skipped. The save replaces the key in one registry batch.
    void LoadRecentVehicles();
    void SaveRecentVehicles();
    // Adds a favourite for the vehicle, named in the add-favourite dialog
    // (proposed: `name`, made unique among the favourites); for a vehicle
    // that already is one, says so with its caption. True when one was added.
    bool AddFavorite(int vehicleId, const QString &name);
    // The current vehicle's title, " (RIGHT HAND DRIVE)" appended for one.
    QString GetVehicleTitle();
    bool HideBlankValues() const { return m_hideBlankValues; }
    void SetHideBlankValues(bool hide);
    // True when the text occurs (without regard to case) in the topic's
    // subject or, with a post, in the post's subject or body.
    static bool TopicMatchesText(const TkxTopic *topic, const TkxThread *post, const QString &text);
    void ResetDocumentVehicleIds();
    void ResetProductVehicleIds();

    // The program title "KORV": it names the data folder and appears in
    // captions and messages. The menu forms double every "&".
    static QString GetTitle();
    static QString GetShortTitle();
    static QString GetTitleForMenu();
    static QString GetShortTitleForMenu();
    // The running program's file name without folder and extension.
    static QString GetProgramBaseName();

    // "Quellton, Inc./KORV/" in the local application data folder, else in
    // the roaming one, else the program folder itself; created when missing.
    // With a trailing "/".
    static QString GetDataFolder();
    // Folders in the data folder, created when missing.
    static QString GetCacheFolder();
    static QString GetPrintingFolder();
    static QString GetGridLayoutFolder();
    static QString GetStructureFolder();
    // The custom installs: the "InstallsPath" setting, by default
    // "Custom Installs/" in the documents folder (else the program folder).
    QString GetInstallsFolder();
    // The shared documents: the "CommonFolder" setting, by default the data
    // folder, which also stands in for a folder below "Program Files" on
    // systems that keep programs' folders read-only. Not created here.
    QString GetCommonFolder();
    // "Common Files/Solvane Technologies, Inc./" in the program files
    // folder; not created.
    static QString GetCommonFilesFolder();
    // "Quellton, Inc./KORV/" in the documents folder; not created.
    static QString GetReportExplorerRoot();

    // The colour of headers and highlights in the views.
    QColor GetAccentColor() const;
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

    bool IsDestroying() const { return !m_context || m_context->IsDestroying(); }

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
    void PreviewReport(TReportLink *link, bool withHeaderFooter, bool withBackground);
    void PrintReport(TReportLink *link, bool withHeaderFooter, bool withBackground);
    void OutputReport(TReportLink *link, bool preview, bool withBackground, bool withHeaderFooter);
    void ApplyReportLinkStyle(TReportLink *link);
    // The link's page set-up and the printer and orientation last used.
    void LoadReportLinkSettings(TReportLink *link);
    void SaveReportLinkSettings(TReportLink *link);
    // The footer text of printed reports (lines end in CR LF).
    static QString GetPrintDisclaimer();

    // Start-up checks and desktop alerts.
    // Shows desktop alert `item` (2 to 9) with its caption, picture and
    // click action and the given text; item 2 takes the caller's caption.
    void ShowAlert(int item, const QString &text, const QString &caption = QString());
    DesktopAlert *GetDesktopAlert();
    // Run once after the main window's first activation: the weekly update
    // check, large fonts, old Windows, QuickBooks, the weekly report. A
    // failing update check is reported and the later checks still run.
    void RunStartupChecks();
    // Offers to start QuickBooks, or starts it, when it is set up but not
    // running ("QBPrompt").
    void CheckQuickBooksRunning();

    // Grid layouts and drawing helpers.
    // Restores the grid's stored layout "<name>View.dat" and its filter
    // "<name>Filter.dat" when "AdvancedGrids" is on and the defaults are not
    // being restored; a revision other than the stored one resets it for this
    // run and says so. File errors pass on.
    void LoadGridLayout(DataGrid *view, const QString &name, const QString &captionWord, const QString &revision,
                        const QString &revisionSetting);
    // Stores the layout and the filter (always) and the revision it was
    // written with.
    void SaveGridLayout(DataGrid *view, const QString &name, const QString &revision,
                        const QString &revisionSetting);
    // Column filtering, grouping and moving; the group-by box goes when not.
    static void SetGridCustomization(DataGrid *view, bool allowed);
    // Opens the leading groups down to the first data row and selects it.
    static void FocusFirstDataRow(DataGrid *view);
    // Draws the cell text with the matches of the search text highlighted;
    // the view's focus picks the colours.
    static void DrawHighlightedText(const QWidget *view, QPainter *canvas, bool selected, const QRect &rect,
                                    const QString &searchText, const QString &cellText);
    static void DrawWatermark(const QPixmap &picture, QPixmap &bitmap, int bottomMargin, int rightMargin);
    // The pictures for grid backgrounds.
    static const PictureCollection &ImageCollection();
    // A watermark of the image collection's picture at `pictureIndex` in the
    // grid's bottom-right corner.
    static void SetGridWatermark(DataGrid *grid, int pictureIndex);
    static void ApplyEditStyles(QWidget *control);

signals:
    // The vehicle category frame's hooks: ShowVehicle asks for the tree to
    // be built once the vehicle is current (before its values load), then
    // for the vehicle branches to be rebuilt (vehicleShown true); a change
    // of the blank-values flag asks for the rebuild alone.
    void VehicleTreeBuildRequested();
    void VehicleTreeRefreshRequested(bool vehicleShown);
    // A favourite was added (the favourites frame adds and selects its node).
    void FavoriteAdded(int index);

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
    std::unique_ptr<TkxAttributeStructure> m_attributeStructure;
    std::unique_ptr<TkxVehicleList> m_vehicleList;
    std::unique_ptr<TDataAbstractData> m_dataAbstract;
    std::unique_ptr<TkxDiskCache> m_diskCache;
    std::unique_ptr<TkxDocumentPaths> m_documentPaths;
    std::unique_ptr<TkxDocumentCategoryList> m_documentCategories;
    std::unique_ptr<TkxManufacturerList> m_manufacturers;
    std::unique_ptr<TkxVehicleFavoriteList> m_vehicleFavorites;
    // Structures and vehicle values.
    void SaveStructureCache(TXObject *object, const QString &name);
    bool LoadStructureCache(TXObject *object, const QString &name);
    void MergeVehicleDocuments(kxDocument6Array *documents);
    double ServerStructureDate(const QString &name);
    void MergeVehicleProducts(kxProduct6Array *products);
    std::unique_ptr<TkxProductCategoryList> m_productCategories;
    TOwnedList<TkxProduct> m_vehicleProducts;
    std::unique_ptr<TkxForumStructure> m_forumStructure;
    std::unique_ptr<TkxTopicSearchResults> m_topicSearchResults;
    std::unique_ptr<kxVehicle2> m_currentVehicle;
    std::unique_ptr<kxVehicle2> m_selectedVehicle;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_categoryManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_vehicleCategoryManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_categoryNonUniversalManufacturers;
    std::unique_ptr<kxIntegerIntegerArrayArray> m_vehicleCategoryNonUniversalManufacturers;
    bool m_structuresLoaded = false;
    bool m_valuesLoaded = false;
    bool m_hideBlankValues = true;
    int m_currentVehicleId = -1;
    QList<TRecentVehicle> m_recentVehicles;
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
