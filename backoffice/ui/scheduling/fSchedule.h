#pragma once

#include "fBase.h"

#include <QDate>

#include <memory>

class QAction;
class QFrame;
class QStandardItemModel;
class QLabel;
class QToolButton;

namespace korv {

class DataGrid;
class TGridHighlightDelegate;
class TScheduleSearchBaseFrame;
class TScheduleSearchOptionsFrame;
class TScheduler;
class TSchedulerEvent;
class TSchedulerReportLink;
class TSchedulingData;
class TSchedulerStorage;
class kxScheduledInstall5;
class kxScheduledInstall5Array;

// The scheduler's settings from the program settings and the shop's
// scheduling options: the bays as resources, first day of the week, work
// time and days, bays per page. Shared by the page and the conflict check.
void ApplyScheduleSettings(TSchedulingData &data, TScheduler &scheduler, TSchedulerStorage &storage);

// The bay scheduler page: the shared appointment storage in day view, one
// column per bay.
class TSchedulePage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSchedulePage(QWidget *owner);
    ~TSchedulePage() override;

    TScheduler *Scheduler() const { return m_scheduler; }

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override { return true; }
    void RefreshPage() override;
    bool CanRefresh() override { return true; }

    void CancelSearch();
    // Loads the month of the first shown day and shows the page (0x8BC).
    void WMReloadSchedule();
    void OpenAppointmentEditor(TSchedulerEvent &event);
    // After a new appointment was stored: its day shown, it selected and
    // scrolled into view.
    void ShowNewAppointment(qint64 id);

    // The search bar: the current search frame (made on first use), its
    // options and the result grid that takes the scheduler's place.
    TScheduleSearchBaseFrame *GetSearchFrame();
    QFrame *SearchPanel() const { return m_searchPanel; }
    QAction *SearchAction() const { return m_searchAction; }
    QAction *AdvancedAction() const { return m_advancedAction; }
    QToolButton *SearchButton() const { return m_searchButton; }
    QToolButton *AdvancedButton() const { return m_advancedButton; }
    // Says in words, beside the red term, that a search found nothing.
    QLabel *NothingFoundLabel() const { return m_nothingFound; }
    TScheduleSearchOptionsFrame *SearchOptionsFrame() const { return m_searchOptionsFrame; }
    DataGrid *SearchGrid() const { return m_searchGrid; }
    QStandardItemModel *SearchModel() const { return m_searchModel; }
    void ShowSearchResults(kxScheduledInstall5Array &results);
    void GoToAppointment(const kxScheduledInstall5 &install);
    void SearchActionExecute();
    void SearchActionUpdate();
    void AdvancedActionExecute();

    // The columns of the result grid.
    enum TSearchColumn {
        SubjectColumn, DescriptionColumn, BaysColumn, InstallersColumn, DateColumn, StartColumn, EndColumn,
        LabelColumn, StateColumn, AllDayColumn, ReminderColumn, ReminderTimeColumn, NotesColumn, MakeColumn,
        ModelColumn, YearColumn, BodyTypeColumn, TrimLevelColumn, ColorColumn, VINNumberColumn, OdometerColumn,
        LicenseColumn, VehicleNotesColumn, ChassisColumn, SearchColumnCount
    };

protected:
    void customEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadInstallers(const TSchedulerEvent &event);
    void SchedulerBeforeEditing(TSchedulerEvent &event, bool &allow, bool inPlace);
    void ConnectScheduler();
    void CreateSearchBar();
    void ShadeSearchBar();
    void CreateSearchGrid();
    int ChooseSearchFrameClass();
    void LayoutSearchFrame();
    void SearchPanelResize();
    void SearchEditKeyUp(int key);
    void SearchOptionClicked(int kind);
    void SearchOptionsFrameCloseButtonClick();
    void HideSearchOptions();
    void AdvancedActionUpdate();
    void FillResultRow(int row, kxScheduledInstall5 &install);
    void SearchViewCellDblClick(int viewRow);
    void ShowScheduler();
    void UpdateWatermark();

    QFrame *m_searchPanel = nullptr;
    TScheduler *m_scheduler = nullptr;
    QAction *m_searchAction = nullptr;
    QAction *m_advancedAction = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_advancedButton = nullptr;
    QLabel *m_nothingFound = nullptr;
    TScheduleSearchOptionsFrame *m_searchOptionsFrame = nullptr;
    QMetaObject::Connection m_focusWatch;
    TScheduleSearchBaseFrame *m_searchFrame = nullptr;
    int m_searchFrameKind = -1;   // set by an option button, else chosen
    DataGrid *m_searchGrid = nullptr;
    QStandardItemModel *m_searchModel = nullptr;
    TGridHighlightDelegate *m_highlight = nullptr;
    std::unique_ptr<TSchedulerReportLink> m_scheduleLink;
    qint64 m_dragEvent = 0;
};

// The resource texts of the scheduler say "Bay".
void RenameSchedulerResourceTexts();

} // namespace korv
