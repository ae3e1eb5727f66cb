#pragma once

#include "MainFormTables.h"
#include "dmApplication.h"
#include "uApplicationWindow.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace Ui {
class TMainForm;
}

namespace korv {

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
class TTabSheet;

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
    // search of the group's control.
    static TNavigatorBaseFrame *GroupFrame(NavigationGroup *group);
    NavigationGroup *Group(const QString &objectName) const;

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

    // The translate panel takes text while "&Translate" is shown.
    bool IsTranslationShown() const;
    void ShowTranslatePanel(const QString &text);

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
    void FormDestroy();
    void CreateActions();
    void CreateRibbon();
    void CreateNavigationGroups();
    void CreateLogPanel();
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
    QMenu *m_backMenu = nullptr;
    QMenu *m_forwardMenu = nullptr;
    QMenu *m_goToMenu = nullptr;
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
