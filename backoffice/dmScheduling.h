#pragma once

// The back office's data module: the QuickBooks connection and its cached
// lists, the appointments on the install bays (stored on the scheduling
// service, cached month by month, kept in the scheduler storage), the UPC
// lookup and the launchers of the transaction editor. One instance, owned
// by the application context; its questions go through a prompt interface
// that the back office's windows answer.

#include "SchedulerStorage.h"
#include "uQBSchedulingServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace korv {

class TkxApplicationContext;
class TkxSchedulerCacher;
class TkxSessionManager;
class TqelSettings;
class TQBCCAuthorize;
class TQBCCCharge;
class TQBClassList;
class TQBCustomerCache;
class TQBCustomerCacheList;
class TQBCustomerMessageList;
class TQBCustomerTypeList;
class TQBDateDrivenTermList;
class TQBEmployeeList;
class TQBInventoryGroup;
class TQBInventoryGroupList;
class TQBInventoryItemList;
class TQBItemSalesTaxList;
class TQBPaymentMethodList;
class TQBPriceLevelList;
class TQBReceivedPaymentList;
class TQBSalesOrderList;
class TQBSalesRepList;
class TQBSalesTaxCodeList;
class TQBShipMethodList;
class TQBStandardTermList;
namespace uQBTransactions {
class TQBTransactionList;
}
using uQBTransactions::TQBTransactionList;
class TibqCompany;
class TibqCustomer;
class TibqQBObject;
class kxBayInstallersArray;
class kxEmployeeArray;
class kxInstallBayArray;
class kxLinkedTransaction;
class kxSchedulingOptions3;
class kxScheduledInstall5;
class kxScheduledVehicle3;

// Private messages of the main window that the module posts or handles.
inline constexpr int WM_BAYS_MOVED = 0x801;
inline constexpr int WM_QB_WRONG_COMPANY_FILE = 0x802;
inline constexpr int WM_QB_ENABLE_UAC = 0x803;
inline constexpr int WM_QB_AUTO_LOGIN = 0x804;
inline constexpr int WM_QB_ITEM_IN_USE = 0x805;
inline constexpr int WM_EDITOR_CLOSED = 0x806;

// The answers of the module's questions (the numbers of the dialogs' modal
// results).
enum TSchedulingAnswer : int {
    saNone = 0,
    saOk = 1,
    saCancel = 2,
    saAbort = 3,
    saRetry = 4,
    saYes = 6,
    saNo = 7,
};

struct TSchedulingChoice {
    int Answer = saNone;
    bool Verified = false;   // the "do not show again" box
};

enum class TDebugDialog { Delete, Duplicate, Update };

// What the module asks of its windows; the back office's widgets answer it,
// tests put their own in.
class ISchedulingPrompts {
public:
    virtual ~ISchedulingPrompts() = default;

    // The explanation of a first access (611) or an open QuickBooks dialog
    // (608) with OK and Retry: saOk or saRetry.
    virtual int CompanyFileAccess(const QString &text) = 0;
    // A Yes/No question about the work-order memo: saYes or saNo.
    virtual int ConfirmMemoUpdate(const QString &question) = 0;
    virtual TSchedulingChoice DeleteAppointment() = 0;
    virtual TSchedulingChoice RescheduleInvoiced() = 0;
    // The texts are built from the two terms (already lower case).
    virtual TSchedulingChoice ChangeInstallers(const QString &technicians, const QString &installBay) = 0;
    // "Keep Association" saYes, "Remove Association" saNo.
    virtual int WorkOrderNotFound() = 0;
    virtual void ShowUpcSynch() = 0;
    virtual void CloseUpcSynch() = 0;
    // "Yes, I am ready" saYes, else saNo.
    virtual int NPDPrompt() = 0;
    // "Allow" saYes, "Cancel" saNo (also on closing), "Display Debug
    // Information" saAbort.
    virtual int DebugConfirm(TDebugDialog dialog, const QString &details) = 0;

    // The dialogs the main window shows after a QuickBooks error filter fired.
    virtual int WrongCompanyFile() = 0;   // saOk wizard, saYes options, saCancel
    virtual int EnableUAC() = 0;          // saOk, saYes, saCancel
    virtual void AutoLoginFailed() = 0;
    virtual void ItemInUse() = 0;

    // Windows the module opens.
    virtual bool RunQuickBooksWizard() = 0;
    virtual void ApplyMainFormSettings() = 0;
    // frame: "" for the panels, "QuickBooks" for the QuickBooks options.
    virtual void ShowOptions(const QString &frame) = 0;
    // The main program's check that QuickBooks runs (after the options).
    virtual void CheckQuickBooksRunning() {}
    virtual void RunNPDReportAction() = 0;
    virtual void OpenWebPage(const QString &url) = 0;
    // The active window is disabled while a company file is being opened.
    virtual void EnableActiveForm(bool enabled) = 0;
};

// The transaction editor as the launchers drive it; the editor's unit
// registers a factory.
class ITransactionEditor {
public:
    virtual ~ITransactionEditor() = default;
    virtual bool HasTransactionFrame() const = 0;
    virtual void SetCaption(const QString &caption) = 0;
    // "Estimate", "Work Order" or "Invoice" in the frame's type box.
    virtual void SetTransactionType(const QString &type) = 0;
    virtual void FixTransactionType() = 0;
    virtual void ShowPageTabs() = 0;
    virtual void AdaptTabsToType() = 0;
    // The "Appointment Details" sheet first and active, the association
    // panel hidden and its box ticked.
    virtual void OpenOnAppointmentPage() = 0;
    virtual void ShowWorkOrderSearch() = 0;
    virtual void SetAppointmentChecked(bool checked) = 0;
    virtual void SetAppointmentEnabled(bool enabled) = 0;
    virtual void HideAssociationPanel() = 0;
    virtual void PopulateFromEstimateId(const QString &txnId) = 0;
    virtual void PopulateFromInvoiceId(const QString &txnId) = 0;
    virtual void PopulateFromWorkOrderId(const QString &txnId) = 0;
    // The platform editor's preparation, then the modal showing.
    virtual void Initialize() = 0;
    virtual int ShowModal() = 0;
};

class TSchedulingData;
// Makes the editor over the module's editor event.
using TTransactionEditorFactory =
    std::function<std::unique_ptr<ITransactionEditor>(TSchedulingData &data, TSchedulerEvent &event)>;
void SetTransactionEditorFactory(TTransactionEditorFactory factory);
bool HasTransactionEditorFactory();
// The editor while a launcher shows it, else nullptr.
ITransactionEditor *OpenTransactionEditor();

class TSchedulingData : public QObject, public IQBSchedulingData {
    Q_OBJECT

public:
    struct TOptions {
        bool Debug = false;   // "/Debug" on the command line
    };
    TSchedulingData(TkxApplicationContext &context, TOptions options);
    ~TSchedulingData() override;

    void SetPrompts(ISchedulingPrompts *prompts) { m_prompts = prompts; }
    ISchedulingPrompts *Prompts() const { return m_prompts; }
    // Milliseconds of a wrapping 32-bit tick count (tests give their own).
    void SetTickSource(std::function<std::uint32_t()> source);
    bool IsDebug() const { return m_debug; }

    TqelSettings *GetSettings() const;
    // A remote call's milliseconds in the call log, under the program's base name and the label.
    void LogRemoteCall(const QString &label, qint64 milliseconds);
    TkxSessionManager *GetSessionManager() const;

    // --- QuickBooks side ---------------------------------------------------
    QString GetConnectionString();
    QString BuildConnectionString(const QString &companyFile) const;
    bool IsQuickBooksConfigured();
    TQBConnection *GetQBConnection() override;
    void ResetQBConnection() override;
    void ApplyConnectionString() override;
    QString GetQuickBooksPath() const;
    bool IsQuickBooksInstalled() override;
    bool IsQuickBooksRunning() override;
    void StartQuickBooks() override;
    QString GetCompanyFileFolder() override;
    bool OpenCompanyFile(const QString &companyFile) override;
    bool RunQuickBooksWizard() override;
    void ApplyTimeOuts() override;
    quint32 GetPrimaryTimeOut() override;
    quint32 GetSecondaryTimeOut() override;
    quint32 GetScheduleTimeOut() override;

    TQBCustomerCacheList *GetCustomerCache();
    TQBInventoryItemList *GetInventoryItems();
    TQBInventoryGroupList *GetInventoryGroups();
    TQBDateDrivenTermList *GetDateDrivenTerms();
    TQBStandardTermList *GetStandardTerms();
    TQBSalesRepList *GetSalesReps();
    TQBSalesTaxCodeList *GetSalesTaxCodes();
    TQBItemSalesTaxList *GetItemSalesTaxes();
    TQBCustomerMessageList *GetCustomerMessages();
    TQBPaymentMethodList *GetPaymentMethods();
    // Always a list; it stays empty while the company file does not accept
    // qbXML 4.1.
    TQBPriceLevelList *GetPriceLevels();
    TQBCustomerTypeList *GetCustomerTypes();
    TQBEmployeeList *GetEmployees();
    TQBClassList *GetClasses();
    TQBShipMethodList *GetShipMethods();
    TQBSalesOrderList *GetSalesOrders();
    TQBTransactionList *GetTransactions();
    TQBReceivedPaymentList *GetReceivedPayments();
    TQBCCAuthorize *GetCardAuthorizer();
    TibqCompany *GetCompany();

    void RecycleQBData();
    TQBCustomerCache *PopulateCustomers(const QString &name);
    TQBCustomerCache *PopulateCustomerRange(const QString &fromName, const QString &toName);
    void PopulateInventoryItems();
    void PopulateItemSalesTaxes();
    void PopulateInventoryGroups();
    void PopulateDateDrivenTerms();
    void PopulateStandardTerms();
    void PopulateSalesReps();
    void PopulateSalesTaxCodes();
    void PopulateCustomerMessages();
    void PopulatePaymentMethods();
    void PopulatePriceLevels();
    void PopulateCustomerTypes();
    void PopulateShipMethods();
    void PopulateClasses();
    void PopulateEmployees();
    void PopulateSalesOrders(TDateTime fromDate, TDateTime toDate);

    void SaveCustomerCard(const QString &customerListId, const TQBCCCharge &charge);
    void LoadCustomerInto(const QString &customerListId, TibqCustomer &customer);
    // The group of that ListID (the callers hold ListIDs).
    TQBInventoryGroup *FindItemGroup(const QString &listId);

    // The QuickBooks error filters (registered unless "/Debug").
    static bool FilterWrongCompanyFile(const std::exception &error);
    static bool FilterEnableUAC(const std::exception &error);
    static bool FilterAutoLogin(const std::exception &error);
    static bool FilterItemInUse(const std::exception &error);

    // --- Appointment side --------------------------------------------------
    TSchedulerStorage &SchedulerStorage() { return m_storage; }
    void AddCustomFields(TSchedulerStorage &storage);
    void LoadSchedule(bool force, TDateTime date);
    kxInstallBayArray *GetInstallBays();
    bool HasInstallBays() const;
    void LoadInstallBays();
    void LoadBayResources(TSchedulerStorage &storage);
    void SetInstallBays(kxInstallBayArray &bays);
    static QString GetBayNames(const QString &bayText, const TSchedulerStorage &resources);
    // The bay ids of a bay text; blanks ignored, pieces that are not whole
    // numbers skipped.
    static QList<int> ParseBayIds(const QString &bayText);
    kxBayInstallersArray *GetBayInstallers();
    void LoadBayInstallers();
    void SetBayInstallers(kxBayInstallersArray &installers);
    kxSchedulingOptions3 *GetOptions();
    void LoadSchedulingOptions(bool getBays);
    void SetSchedulingOptions(kxSchedulingOptions3 &options);
    void ApplyOptionCaptions();
    void ApplyStartOfWeek(TSchedulerViewSettings &view);
    void ApplyWorkDays(TSchedulerViewSettings &view);
    kxEmployeeArray *GetCurrentInstallers();
    TkxSchedulerCacher *GetScheduleCacher();

    void EventToInstall(kxScheduledInstall5 &install, const TSchedulerEvent &event);
    void InstallToEvent(const kxScheduledInstall5 &install, TSchedulerEvent &event);
    QString GetEventBayIds(const TSchedulerEvent &event) const;
    kxScheduledInstall5 *GetInstallForTransaction(const QString &txnId, bool force);
    kxScheduledInstall5 *GetInstallById(qint32 installId, bool force);
    kxScheduledInstall5 *FindInstallForEvent(const TSchedulerEvent &event, bool force);
    std::unique_ptr<kxScheduledInstall5> FindInstallForWorkOrder(const QString &txnId);
    bool BaysChanged(const TSchedulerEvent &event);
    void SetBaysMayChange(bool mayChange) { m_baysMayChange = mayChange; }
    bool ConfirmRescheduleInvoiced(const TSchedulerEvent &event);
    bool SkipInstallerAdjustment();

    void SchedulerStorageEventInserted(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);
    void SchedulerStorageEventModified(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);
    void SchedulerStorageEventDeleted(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);

    QString BuildScheduleMemo(const TSchedulerEvent &event);
    void UpdateWorkOrderSchedule(const QString &txnId, TSchedulerEvent &event);
    void UpdateWorkOrderMemo(const QString &txnId, const QString &memo);
    void ClearWorkOrderSchedule(const QString &txnId);
    void HandleWorkOrderNotFound(TSchedulerEvent &event);
    bool RejectDuplicateAppointment(const TSchedulerEvent &event);
    bool AllowWorkOrderChange(qint32 installId, const QString &workOrderId);
    void ConfirmDebugDelete(const TSchedulerEvent &event, bool &handled);

    // --- UPC lookup and service extras ------------------------------------
    void AddLinkedTransaction(kxLinkedTransaction &transaction, kxLinkedTransaction &linkedTransaction);
    std::unique_ptr<kxScheduledVehicle3> GetCustomerVehicle(const QString &customerListId);
    void AddNPDSubmission();
    QString FindProductByUpc(const QString &upc);
    void SyncProductUpcs();
    void UploadProductUpcs();
    void PromptForNPDReport();

    // --- Editor launchers --------------------------------------------------
    TSchedulerEvent *EditorEvent() const { return m_editorEvent.get(); }
    TSchedulerEvent CreateNewEvent() const;
    void NewEstimate();
    void NewWorkOrder();
    void NewInvoice();
    void EditAppointment(const TSchedulerEvent &event);
    void OpenEstimate(const QString &txnId);
    void OpenInvoice(const QString &txnId);
    void OpenWorkOrder(const QString &txnId);
    void ShowOptions(const QString &frame = QString());

    // --- The main window's messages ----------------------------------------
    // 0x801: the event by its storage id; nothing when it is gone.
    void HandleBaysMoved(qint64 eventId);
    // 0x802 to 0x805: one busy level ends, then the matching dialog.
    void HandleQuickBooksError(int message);
    // 0x806.
    void HandleEditorClosed();

private:
    template <class T> T *TimedList(std::unique_ptr<T> &list, quint32 interval, bool connect = true);
    void LogElapsed(const QString &label, std::uint32_t start);
    template <class F> void Refill(const QString &label, F &&fill);
    void FreeQBLists();
    bool OpenCompanyFileOnce(const QString &companyFile);
    std::uint32_t Tick() const;
    void NewTransaction(const QString &caption, const QString &type, bool pageTabs);
    void OpenTransaction(const QString &txnId, const QString &type);
    void ShowEditor(ITransactionEditor &editor);
    bool MayUpdateMemo(const QString &question);
    QString EventDetails(const TSchedulerEvent &event) const;
    void ReportDebug(const QString &message);

    TkxApplicationContext &m_context;
    ISchedulingPrompts *m_prompts = nullptr;
    bool m_debug = false;
    std::function<std::uint32_t()> m_tickSource;
    std::vector<int> m_filterIds;

    // QuickBooks side.
    bool m_keptConnectionOpened = false;
    bool m_companyRefreshed = false;
    std::uint32_t m_companyRefreshTick = 0;
    std::unique_ptr<TibqQBObject> m_internalConnection;
    std::unique_ptr<TibqCompany> m_qbCompany;
    std::unique_ptr<TibqCompany> m_company;
    std::unique_ptr<TQBConnection> m_connection;
    std::unique_ptr<TQBCustomerCacheList> m_customerCache;
    std::unique_ptr<TQBInventoryItemList> m_inventoryItems;
    std::unique_ptr<TQBInventoryGroupList> m_inventoryGroups;
    std::unique_ptr<TQBDateDrivenTermList> m_dateDrivenTerms;
    std::unique_ptr<TQBStandardTermList> m_standardTerms;
    std::unique_ptr<TQBSalesRepList> m_salesReps;
    std::unique_ptr<TQBSalesTaxCodeList> m_salesTaxCodes;
    std::unique_ptr<TQBItemSalesTaxList> m_itemSalesTaxes;
    std::unique_ptr<TQBCustomerMessageList> m_customerMessages;
    std::unique_ptr<TQBPaymentMethodList> m_paymentMethods;
    std::unique_ptr<TQBPriceLevelList> m_priceLevels;
    std::unique_ptr<TQBCustomerTypeList> m_customerTypes;
    std::unique_ptr<TQBEmployeeList> m_employees;
    std::unique_ptr<TQBClassList> m_classes;
    std::unique_ptr<TQBShipMethodList> m_shipMethods;
    std::unique_ptr<TQBSalesOrderList> m_salesOrders;
    std::unique_ptr<TQBTransactionList> m_transactions;
    std::unique_ptr<TQBReceivedPaymentList> m_receivedPayments;
    std::unique_ptr<TQBCCAuthorize> m_cardAuthorizer;

    // Appointment side.
    TSchedulerStorage m_storage;
    std::unique_ptr<TkxSchedulerCacher> m_scheduleCacher;
    std::unique_ptr<kxInstallBayArray> m_installBays;
    std::unique_ptr<kxSchedulingOptions3> m_options;
    std::unique_ptr<kxBayInstallersArray> m_bayInstallers;
    std::unique_ptr<kxEmployeeArray> m_currentInstallers;
    std::unique_ptr<kxScheduledInstall5> m_transactionInstall;
    QString m_transactionInstallTxnId;
    std::unique_ptr<kxScheduledInstall5> m_installById;
    qint32 m_installByIdId = 0;
    QList<qint64> m_loadedEvents;
    bool m_loading = false;
    bool m_baysMayChange = false;

    // UPC map (UPC to ListID) and the editor's event.
    std::unique_ptr<std::map<QString, QString>> m_upcMap;
    std::unique_ptr<TSchedulerEvent> m_editorEvent;
};

// The one instance while it exists.
TSchedulingData *SchedulingData();
// The options of the program's command line ("/Debug" without regard to case).
TSchedulingData::TOptions SchedulingDataOptions(const QStringList &arguments);

} // namespace korv
