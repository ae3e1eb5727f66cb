#pragma once

#include "MainFormTables.h"
#include "uApplicationWindow.h"

#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <any>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLocalServer;
class QMenu;
class QPrinter;
class QToolBar;
class QUrl;

namespace Ui {
class TMainForm;
}

namespace korv {

class BarManager;
class BarManagerToolBar;
class GizmoPanel;
class ImageList;
class NavigationBar;
class NavigationGroup;
class Ribbon;
class StatusBar;
class TBasePage;
class TFormSaver;
class TLogFrame;
class TNavigatorBaseFrame;
class TPageControl;
class TApplicationData;
class TTabSheet;
class TkxMessageReceiver;
class TResizeThrottle;
class TVehicleRequestServer;
class TVehicleSelectors;
class kxVehicle2;

// Stand-ins for the window's contact with the world, for tests. An empty
// member leaves the real behaviour.
struct TMainFormSeams {
    // The start-up's pause before the home page (400 ms).
    std::function<void(int milliseconds)> Sleep;
    // Instead of handing a link to the desktop.
    std::function<void(const QUrl &url)> OpenLink;
    // The tick count the wiring-table re-layout is throttled by.
    std::function<std::uint32_t()> TickCount;
    std::function<void()> Beep;
    // Instead of the printer set-up dialog: true confirms.
    std::function<bool(QPrinter &printer)> PrinterSetupDialog;
    // Whether the start-up fills the vehicle selectors (tests without a
    // vehicle service leave them empty).
    bool FillSelectorsAtStart = true;
    // Whether the window listens for vehicle requests of other programs.
    bool ListenForVehicleRequests = true;
    // The folder the chat program is looked for in instead of korv's own
    // (a test's program folder is shared by the tests running beside it).
    QString ChatProgramFolder;
};
TMainFormSeams &MainFormSeams();

// Opens a web or mail link with the desktop; only http, https and mailto
// links are opened. False when the link was refused.
bool OpenLink(const QUrl &url);

// The private messages of the main window (posted as PrivateMessageEvent).
inline constexpr int WM_USER_ACCOUNT_CONTROL = 0x803;
inline constexpr int WM_AUTOMATIC_LOGIN_FAILED = 0x804;
inline constexpr int WM_ITEM_IN_USE = 0x805;
inline constexpr int WM_QUICK_SEARCH = 0x808;
inline constexpr int WM_RESIZE_GROUPS = 0x809;
inline constexpr int WM_SHOW_VEHICLE = 0x814;

// Dispatcher code of a make whose whole model tree was loaded (a TkxMake *);
// the selected vehicle is VehicleSelectedCode.
inline constexpr int ModelsReloadedCode = 11;

// The layout revision of the toolbars: a stored layout of another revision
// is not used.
inline constexpr char16_t ToolbarRevision[] = u"{BEC9C77B-06F3-4EEA-9CC2-8E450D174503}";

// The ribbon main window: navigation bar at the left, one tab per open page,
// the remote call log below the pages (hidden at start).
class TMainForm : public QMainWindow, public IApplicationWindow {
    Q_OBJECT

public:
    // Does the window's part of the start-up, creating the data module.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Pages. A page is found by its class or a class derived from it; only
    // a class in the page table with that exact identity is created.
    int ShowPage(const QMetaObject *pageClass);
    TBasePage *OpenPage(const QMetaObject *pageClass);
    int FindPageIndex(const QMetaObject *pageClass) const;
    TBasePage *FindPage(const QMetaObject *pageClass) const;
    TBasePage *GetActivePage() const;
    void CloseTab(TTabSheet *sheet);
    QList<TTabSheet *> ActivationOrder() const { return m_activationOrder; }

    template <class T>
    int ShowPage()
    {
        return ShowPage(&T::staticMetaObject);
    }
    template <class T>
    T *OpenPage()
    {
        return static_cast<T *>(OpenPage(&T::staticMetaObject));
    }

    void ApplySettings();
    void UpdatePagesAppearance();

    const ImageList &GetImages16() const;
    const ImageList &GetImages24() const;
    const ImageList &GetImages32() const;
    const ImageList &GetImages48() const;

    // The frame filling a navigation group: the first one in a depth-first
    // search of the group's control. A group's registered frame is made when
    // the group is first shown or its frame first asked for here.
    static TNavigatorBaseFrame *GroupFrame(NavigationGroup *group);
    // The same without making a pending frame.
    static TNavigatorBaseFrame *MadeGroupFrame(NavigationGroup *group);
    NavigationGroup *Group(const QString &objectName) const;
    // The frame of the Vehicles group (the shown vehicle's category tree);
    // null while no subsystem brings it.
    TNavigatorBaseFrame *VehicleCategoriesFrame() const { return m_vehicleCategoriesFrame; }

    QString SkinName() const override { return m_skinName; }
    TLookAndFeelKind LookAndFeelKind() const override { return m_lookAndFeelKind; }

    // Skins and interface styles: the stored choice applied at start (a
    // seasonal skin once per season and year), a skin or plain style made
    // the look, the skin menus filled from the built-in skins and the skin
    // files, and the choice stored at close.
    void RestoreSkin() override;
    void ApplySkin(const QString &name);
    void SetInterfaceStyle(TLookAndFeelKind kind);
    void BuildSkinMenus();
    void SaveInterfaceStyle();
    // The skin or style the user chose, written to the registry at once.
    void SaveLookChoice();
    QList<QAction *> SkinItems() const { return m_skinItems; }
    // The skin buttons are checked for the skin in use, and so is the
    // submenu ("Office 2010", say) that holds it, so that the "Appearance"
    // menu shows where the current skin is.
    void CheckSkinItems();

    // The translate panel takes text while "&Translate" is shown.
    bool IsTranslationShown() const;
    void ShowTranslatePanel(const QString &text);
    // Shows the translate panel and focuses its phrase box; "&Translation".
    void ShowTranslatePanel();
    void ToggleTranslatePanel();
    void HideTranslatePanel();
    GizmoPanel *TranslatePanel() const { return m_translatePanel; }
    ITranslateFrame *TranslateFrame() const { return m_translateFrame; }

    // Whether the message loop shows the window when it starts.
    bool ShowMainForm() const { return m_showMainForm; }

    Ribbon *GetRibbon() const;
    NavigationBar *GetNavigationBar() const;
    TPageControl *GetPageControl() const;
    StatusBar *GetStatusBar() const;
    StatusBar *GetRibbonStatusBar() const;
    GizmoPanel *LogPanel() const { return m_logPanel; }
    TLogFrame *LogFrame() const { return m_logFrame; }
    TFormSaver *FormSaver() const { return m_formSaver; }
    QAction *Action(const QString &objectName) const override;
    // The data module's view of the window.
    QWidget *PopupParent() override { return this; }
    bool RibbonVisible() const override;
    void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration) override;
    void SetActiveNavigationGroup(const QString &objectName) override;

    // Enables and checks the actions by the state of the window and its pages.
    void UpdateActions();
    // Titles and captions with the program's name, and the fixed texts.
    void ApplyTitles();
    // Which actions show, set once at creation.
    void UpdateActionVisibility();
    // The transactions and payments groups and the "Sales" ribbon group
    // exist exactly while QuickBooks is configured.
    void UpdateQuickBooksGroups();
    // A "mailto:" link with the subject and the support mail body.
    void SendSupportEmail(const QString &address, const QString &subject);
    static QString SupportEmailLink(const QString &address, const QString &subject, const QString &body);
    // The chat program's file: "parlochat" in the program folder.
    static QString ChatProgramFile();
    // The weekly report's image and hint as the login result gives them.
    void UpdateNpdReportState();
    void PrinterSetup();

    // The vehicle selector bar.
    void FillMakes();
    void FillModels();
    void FillYears();
    void FillBodyTypes();
    void FillTrimLevels();
    void FillChassis();
    bool SelectorsComplete() const;
    void SelectVehicleFromSelectors();
    void FillSelectorsFromVehicle(kxVehicle2 &vehicle);
    void HandleDispatchedMessage(int code, const std::any &object);
    // "/ShowVehicle" followed by a vehicle id, or by a company vehicle number
    // and the company id.
    void ShowVehicleFromCommandLine(const QStringList &parameters);
    TVehicleSelectors *Selectors() const { return m_selectors; }
    QToolBar *VehicleSelectBar() const { return m_vehicleSelectBar; }
    // The classic toolbars: "MenuBar", "StandardBar", "VehicleSelectBar"
    // and "SalesAndSchedulingBar".
    BarManager *GetBarManager() const { return m_barManager; }
    // The toolbar list of a right click on the bar areas.
    QMenu *createPopupMenu() override;
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }
    // The favourites menu of the "Favorites" ribbon group, rebuilt as it opens.
    void BuildFavoritesMenu();
    QMenu *FavoritesPopup() const { return m_favoritesPopup; }
    QMenu *FavoritesSubItem() const { return m_favoritesSubItem; }
    QList<QAction *> FavoriteItems() const { return m_favoriteItems; }
    QList<QAction *> RecentItems() const { return m_recentItems; }
    QMenu *EditPopup() const { return m_editPopup; }
    // Where other programs ask for a vehicle (message 0x814).
    TVehicleRequestServer *VehicleRequests() const { return m_vehicleRequests; }
    // The drop-down and "Go To" menus of the history, rebuilt as they open.
    void BuildBackMenu();
    void BuildForwardMenu();
    void BuildGoToMenu();
    QMenu *BackMenu() const { return m_backMenu; }
    QMenu *ForwardMenu() const { return m_forwardMenu; }
    QMenu *GoToMenu() const { return m_goToMenu; }

signals:
    void Closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void customEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // First activation and the start-up message.
    void changeEvent(QEvent *event) override;

private:
    // First activation and the start-up message.
    void FormActivate();
    void HandleStartupMessage();
    bool m_firstActivation = true;

    void FormCreate();
    // The window's updates off while it changes, on again after.
    void LockUpdates(bool locked);
    void FormDestroy();
    void CreateActions();
    void ConnectActions();
    void CreateMenus();
    void CreateSelectors();
    // Whether the page, group frame or handler an action needs is there and
    // its QuickBooks rule holds.
    bool ActionAvailable(const QString &name) const;
    void RunTableAction(const QString &name);
    TNavigatorBaseFrame *CreateGroupFrame(const QMetaObject *frameClass);
    std::function<QWidget *()> GroupFrameMaker(const QMetaObject *frameClass);
    void BuildRecentVehiclesPane();
    void RemoveStaleFtpLogs();
    void ShowRequestedVehicle(int first, int second);
    void DisplayInfoActionExecute();
    void AddFavoriteActionExecute();
    // The data module's vehicle: shown, current, selected.
    void ShowVehicle(int vehicleId);
    void ShowCompanyVehicle(int companyId, int number);
    void SetSelectedVehicle(const kxVehicle2 &vehicle);
    int CurrentVehicleId() const;
    // " - " and the current vehicle's description, or "" without one.
    QString CurrentVehicleSuffix() const;
    void HandlePrivateMessage(int message, qintptr wParam, qintptr lParam);
    void ShowUserAccountControlDialog();
    void ShowAuthorizationNotice(const QString &title, const QString &instruction);
    void RepaintSelectorBars();
    void ShowHomePage();
    void ToggleLogPanel();
    void CreateRibbon();
    void CreateClassicToolBars();
    void CreateNavigationGroups();
    void CreateLogPanel();
    void CreateTranslatePanel();
    void ApplyRibbonLayout();
    void LoadWindowSettings();
    void SaveWindowSettings();
    void SaveToolbarState();
    bool PageControlChanging(TTabSheet *newSheet);
    void PageControlChanged();
    void NavigationGroupChanged(NavigationGroup *group);
    bool FocusInPageArea() const;
    void GoToHistoryItem(int index);
    void ClearHistoryItems(QList<QAction *> &items);
    QAction *HistoryItem(int index, bool doubleAmpersands, QMenu *menu);
    void RunEditCommand(const QString &command);

    std::unique_ptr<Ui::TMainForm> m_ui;
    std::unique_ptr<TApplicationData> m_applicationData;
    QList<TTabSheet *> m_activationOrder;
    bool m_closingTab = false;
    bool m_destroying = false;
    bool m_showMainForm = false;
    bool m_windowSettingsLoaded = false;
    bool m_firstShow = true;
    bool m_restoringLook = false;
    QList<QAction *> m_backItems;
    QList<QAction *> m_forwardItems;
    QList<QAction *> m_goToItems;
    TFormSaver *m_formSaver = nullptr;
    GizmoPanel *m_logPanel = nullptr;
    TLogFrame *m_logFrame = nullptr;
    GizmoPanel *m_translatePanel = nullptr;
    ITranslateFrame *m_translateFrame = nullptr;
    QPointer<QWidget> m_focusBeforeTranslate;
    QMenu *m_backMenu = nullptr;
    QMenu *m_forwardMenu = nullptr;
    QMenu *m_goToMenu = nullptr;
    QMenu *m_favoritesPopup = nullptr;
    QMenu *m_favoritesSubItem = nullptr;
    QMenu *m_contactUsMenu = nullptr;
    QMenu *m_editPopup = nullptr;
    QList<QAction *> m_favoriteItems;
    QList<QAction *> m_recentItems;
    QToolBar *m_vehicleSelectBar = nullptr;
    BarManager *m_barManager = nullptr;
    // A stored toolbar layout was used at this start.
    bool m_toolbarLayoutLoaded = false;
    TVehicleSelectors *m_selectors = nullptr;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    bool m_suppressSelectorDispatch = false;
    bool m_printersInstalled = false;
    std::pair<quint64, QPointF> m_beepedPress{~quint64(0), QPointF()};
    TResizeThrottle *m_resizeThrottle = nullptr;
    TVehicleRequestServer *m_vehicleRequests = nullptr;
    TNavigatorBaseFrame *m_vehicleCategoriesFrame = nullptr;
    QString m_skinName;
    TLookAndFeelKind m_lookAndFeelKind = TLookAndFeelKind::lfStandard;

    // Skins and interface styles.
    void InstallLook();
    void CreateSkinMenus();
    void UpdateStyleActions();
    void SetHolderPanelHeader(bool header);
    QList<QAction *> m_skinItems;
    QAction *m_skinSeparator = nullptr;
    QMenu *m_schemesSubItem = nullptr;
    QMenu *m_seasonalSkinItem = nullptr;
    QMenu *m_office2007SkinItem = nullptr;
    QMenu *m_office2010SkinItem = nullptr;
    QMenu *m_interfaceSubItem = nullptr;
    QMenu *m_skinsSubItem = nullptr;
    bool m_holderHeaderPanel = false;
};

// The main window while it exists: set first thing in its creation.
TMainForm *MainForm();

// Program-wide switches set before any form is created.
void SetProgramWideSwitches();

} // namespace korv
