#pragma once

// The modal window in which the shop enters an appointment on the bay
// scheduler together with its QuickBooks estimate, work order or invoice:
// the scheduler's event editor with the transaction header, the appointment
// and the installation details on three tabs, and the conversions from one
// transaction to the next.

#include "dmScheduling.h"
#include "widgets/SchedulerEventEditor.h"

#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace Ui {
class TTransactionEditorPanels;
}

namespace korv {

class TApplyPaymentsFrame;
class TDisabledBeep;
class TScheduledJobFrame;
class TScheduledTransactionFrame;
class TaskDialog;

class TTransactionEditorForm : public TSchedulerEventEditor, public ITransactionEditor {
    Q_OBJECT

public:
    TTransactionEditorForm(TSchedulingData &data, TSchedulerEvent &event, QWidget *parent = nullptr);
    ~TTransactionEditorForm() override;

    // --- What the launchers drive -----------------------------------------
    bool HasTransactionFrame() const override;
    void SetCaption(const QString &caption) override;
    void SetTransactionType(const QString &type) override;
    void FixTransactionType() override;
    void ShowPageTabs() override;
    void AdaptTabsToType() override;
    void OpenOnAppointmentPage() override;
    void ShowWorkOrderSearch() override;
    void SetAppointmentChecked(bool checked) override;
    void SetAppointmentEnabled(bool enabled) override;
    void HideAssociationPanel() override;
    void PopulateFromEstimateId(const QString &txnId) override;
    void PopulateFromInvoiceId(const QString &txnId) override;
    void PopulateFromWorkOrderId(const QString &txnId) override;
    void Initialize() override;
    int ShowModal() override;

    // true: the Appointment Details sheet first and active, the association
    // panel hidden and its box ticked; false: Transaction Details first and
    // the association panel shown.
    void SetAppointmentFirst(bool value);
    // The current type applied to the tabs, the print caption and the
    // create button.
    void UpdateForTransactionType();
    // "Estimate", "Work Order", "Invoice"; empty without a transaction frame.
    QString TransactionType() const;

    // --- The actions -------------------------------------------------------
    void OkActionExecute();
    void CreateInvoiceActionExecute();
    void CreateWorkOrderActionExecute();
    void CheckScheduleActionExecute();
    // Print (with preview) and quick print (without) of the current transaction.
    void PrintActionExecute(bool preview);
    // The apply-payments frame over the editor for the invoice's customer.
    void PaymentsActionExecute();
    // Its "Done": hides it unless it wants to stay.
    void CancelButtonClick();
    // The actions' enabled states (run after every change).
    void UpdateActions();

    // --- The checks (true: go on) -------------------------------------------
    bool CheckPaidInvoice();
    bool CheckExistingInvoice();
    bool CheckAppointmentChanges();
    bool CheckInstallers();
    bool CheckRequiredInformation();
    // Saves the appointment fields, the transaction and, with tabs and an
    // associated appointment, posts the appointment.
    void SaveAll();

    // --- For the frames, the launchers and tests ----------------------------
    TScheduledTransactionFrame *TransactionFrame() const { return m_frame; }
    TScheduledJobFrame *JobFrame() const { return m_job; }
    QTabWidget *PageControl() const { return m_pages; }
    QWidget *WorkOrderSheet() const { return m_workOrderSheet; }
    QWidget *SchedulingSheet() const { return m_schedulingSheet; }
    QWidget *VehicleSheet() const { return m_vehicleSheet; }
    QWidget *AssociatePanel() const { return m_associatePanel; }
    QCheckBox *AppointmentCheckbox() const { return m_appointmentCheck; }
    QLabel *HeaderLabel() const { return m_headerText; }
    QPushButton *CheckScheduleButton() const { return m_checkScheduleButton; }
    QToolButton *CreateButton() const { return m_createButton; }
    QPushButton *HelpButton() const { return m_helpButton; }
    // The help context of what is shown: the transaction's on its page, else the page's.
    int HelpContext() const;
    QAction *OkAction() const { return m_okAction; }
    QAction *CreateWorkOrderAction() const { return m_createWorkOrderAction; }
    QAction *CreateInvoiceAction() const { return m_createInvoiceAction; }
    QAction *CheckScheduleAction() const { return m_checkScheduleAction; }
    QAction *PrintAction() const { return m_printAction; }
    QAction *PaymentsAction() const { return m_paymentsAction; }
    QToolButton *PaymentsButton() const { return m_paymentsButton; }
    QToolButton *PrintButton() const { return m_printButton; }
    TApplyPaymentsFrame *ApplyPayments() const { return m_applyPayments; }
    QAction *QuickPrintAction() const { return m_quickPrintAction; }
    bool TabsShown() const { return m_tabsShown; }
    bool OkPressed() const { return m_okPressed; }
    // The storage event the posts of this editor went into; 0 before.
    qint64 PostedEventId() const { return m_postedEventId; }
    // Whether the control of that object name was changed since the last
    // clear (deStart, teStart, deEnd, teEnd, cbAllDayEvent, cbReminder,
    // cbResources).
    bool IsControlModified(const QString &name) const { return m_modifiedControls.contains(name); }
    // The editor's change notification.
    void NotifyChanged();

    // Runs the conflict check form modally; tests answer it themselves.
    using TCheckScheduleRunner = std::function<int(QDialog &form)>;
    static TCheckScheduleRunner SetCheckScheduleRunner(TCheckScheduleRunner runner);

protected:
    void LoadEventValuesIntoControls() override;
    void StoreEventValuesFromControls() override;
    bool IsResourcePanelVisible() const override;
    bool PostEvent() override;
    void ClearModifiedFlags() override;

    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ArrangePanels();
    void TakeFormWidgets();
    void MovePanelsToSchedulingSheet();
    void AddCheckScheduleButton();
    void AdoptButtonBar();
    void AddHelpAndCreateButtons();
    void AddPrintButtons();
    void AddPaymentsButton();
    void AddApplyPaymentsFrame();
    void ConnectOkAction();
    void TrackAppointmentChanges();
    void BuildHeaderText();
    void CreateJobFrame();
    void CreateTransactionFrame();
    void ArrangeKeyboard();
    void TurnPage(bool forward);
    void WatchChanges(QWidget *root);
    void TransactionTypeChanged();
    void SetTabsShown(bool shown);
    void SetSheetVisible(QWidget *sheet, bool visible);
    bool IsSheetVisible(QWidget *sheet) const;
    void EnableAppointmentControls();
    void AppointmentCheckboxClick();
    void ResourcesChanged();
    void FormActivate();
    void FocusFirstField(QWidget *page);
    void HelpButtonClick();
    void CustomerPopupOpened();
    void CustomerPopupClosed();
    // Disables the form with the busy cursor for the scope's life.
    struct TBusyForm;

    // unreadTyping: a typed date that names no date was left untaken.
    bool CloseQuery(int &result, bool unreadTyping);
    void SaveForClose();
    void SaveTransaction(bool reload);
    // Date validation of the platform: false when the end lies before the start.
    bool DatesValid();
    // The platform's apply step: store and post the appointment.
    bool ApplyAppointment();
    void FocusInstallers();

    bool ConfirmSaveForPrint();
    bool ConfirmSaveForPayments();
    void ShowApplyPayments(bool shown);
    int ConfirmCreateTransaction(const QString &source, const QString &target);
    void Convert(bool toInvoice, bool saveAllFirst);
    // Takes a typed date or an open cell of the lines before the form is
    // read; false after the date's refusal.
    bool TakeTypedEntries();
    void CreateInvoiceFromEstimate();
    void CreateInvoiceFromWorkOrder();
    void CreateWorkOrderFromEstimate();
    void CreateWorkOrderFromInvoice();

    int RunDialog(TaskDialog &dialog);

    TSchedulingData &m_data;
    TScheduledTransactionFrame *m_frame = nullptr;
    TScheduledJobFrame *m_job = nullptr;
    std::unique_ptr<TDisabledBeep> m_beep;
    std::unique_ptr<Ui::TTransactionEditorPanels> m_ui;

    QWidget *m_mainHolder = nullptr;
    QWidget *m_headerPanel = nullptr;
    QLabel *m_headerText = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_workOrderSheet = nullptr;
    QWidget *m_schedulingSheet = nullptr;
    QWidget *m_vehicleSheet = nullptr;
    QWidget *m_workOrderHolder = nullptr;
    QWidget *m_schedulingHolder = nullptr;
    QWidget *m_vehicleHolder = nullptr;
    QWidget *m_associatePanel = nullptr;
    QCheckBox *m_appointmentCheck = nullptr;
    QWidget *m_buttonBar = nullptr;
    QPushButton *m_helpButton = nullptr;
    QToolButton *m_createButton = nullptr;
    QMenu *m_createMenu = nullptr;
    QPushButton *m_checkScheduleButton = nullptr;
    QAction *m_okAction = nullptr;
    QAction *m_createWorkOrderAction = nullptr;
    QAction *m_createInvoiceAction = nullptr;
    QAction *m_checkScheduleAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_paymentsAction = nullptr;
    QToolButton *m_paymentsButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_quickPrintButton = nullptr;
    TApplyPaymentsFrame *m_applyPayments = nullptr;
    QAction *m_quickPrintAction = nullptr;

    // Sheets hidden with their tab, by the code (the tab bar's own state
    // says nothing while the bar is hidden).
    QSet<QWidget *> m_hiddenSheets;
    QSet<QString> m_modifiedControls;
    QString m_popupCustomerId;
    qint64 m_postedEventId = 0;
    bool m_okPressed = false;
    bool m_tabsShown = true;
    bool m_activated = false;
    bool m_loading = false;
    bool m_closing = false;
};

// Installs the editor: the scheduling data module's launchers and every
// scheduler of the program open it, the scheduler's event texts and labels
// take the shop's words, and the main window's new estimate, work order and
// invoice actions launch it.
void RegisterTransactionEditor();

} // namespace korv
