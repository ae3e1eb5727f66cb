#pragma once

// The back office's data module: what the windows call, over one unit per
// concern (the QuickBooks connection, its error filters and cached lists,
// the bays, the options, the work-order memo, the checks under "/Debug",
// the UPC lookup, the NPD prompt and the editor launchers). It keeps the
// appointments themselves: stored on the scheduling service, cached month
// by month, kept in the scheduler storage. One instance, owned by the
// application context; its questions go through a prompt interface that the
// back office's windows answer.

#include "SchedulerStorage.h"
#include "uQBLists.h"
#include "uSchedulingPrompts.h"
#include "uTransactionLaunchers.h"
#include "uQBSchedulingServices.h"

#include <QObject>
#include <QSet>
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
using uQBTransactions::TQBTransactionList;
class TibqCompany;
class TibqTransaction;
class TNPDSubmissions;
class TProductUpcLookup;
class TAppointmentChecks;
class TInstallBays;
class TQuickBooksConnection;
class TScheduleOptions;
class TWorkOrderMemo;
class TQuickBooksErrorFilters;
class kxBayInstallersArray;
class kxEmployeeArray;
class kxInstallBayArray;
class kxLinkedTransaction;
class kxSchedulingOptions3;
class kxScheduledInstall5;
class kxScheduledVehicle3;

// A saved estimate, work order or invoice; the object is the saved
// TibqTransaction, holding QuickBooks' answer to the save.
inline constexpr int TransactionSavedCode = 1028;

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
    TQuickBooksConnection &Connection() { return *m_connection; }
    QString GetConnectionString();
    bool IsQuickBooksConfigured();
    TQBConnection *GetQBConnection() override;
    void ResetQBConnection() override;
    void ApplyConnectionString() override;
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
    // Changes with each RecycleQBData: a bucket, list or entry read under
    // another count is gone, so holders keep ids and look them up again.
    int QBDataRecycleCount() const { return m_lists->RecycleCount(); }
    TQBCustomerCache *PopulateCustomers(const QString &name);
    TQBCustomerCache *PopulateCustomerRange(const QString &fromName, const QString &toName);
    void PopulateInventoryItems();
    void PopulateItemSalesTaxes();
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
    // A saved invoice or payment moved the customer's balance: a customer
    // the cache holds is read again and the pages showing it are told
    // (customer changed). Nothing is asked for a customer not cached.
    void RefreshCustomer(const QString &customerListId);
    // An estimate, work order or invoice was saved: the pages listing it are
    // told (TransactionSavedCode).
    void TransactionSaved(const TibqTransaction &transaction);
    // The group of that ListID (the callers hold ListIDs).
    TQBInventoryGroup *FindItemGroup(const QString &listId);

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
    void SetBaysMayChange(bool mayChange) { m_baysMayChange = mayChange; }
    bool ConfirmRescheduleInvoiced(const TSchedulerEvent &event);
    bool SkipInstallerAdjustment();

    QString BuildScheduleMemo(const TSchedulerEvent &event);

    // --- UPC lookup and service extras ------------------------------------
    void AddLinkedTransaction(kxLinkedTransaction &transaction, kxLinkedTransaction &linkedTransaction);
    std::unique_ptr<kxScheduledVehicle3> GetCustomerVehicle(const QString &customerListId);
    void AddNPDSubmission();
    QString FindProductByUpc(const QString &upc);
    void PromptForNPDReport();

    // --- Editor launchers --------------------------------------------------
    TSchedulerEvent *EditorEvent() const;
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

    // Journal rows of unfinished card charges that the user put off for
    // this run.
    QSet<qint64> &PostponedCharges() { return m_postponedCharges; }

private:
    std::uint32_t Tick() const;
    bool BaysChanged(const TSchedulerEvent &event);
    // The storage's handlers: the service and the work order follow the
    // user's changes (not those of a loading).
    void SchedulerStorageEventInserted(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);
    void SchedulerStorageEventModified(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);
    void SchedulerStorageEventDeleted(TSchedulerStorage &sender, TSchedulerEvent &event, bool &handled);

    TkxApplicationContext &m_context;
    ISchedulingPrompts *m_prompts = nullptr;
    bool m_debug = false;
    std::function<std::uint32_t()> m_tickSource;
    QSet<qint64> m_postponedCharges;

    // QuickBooks side.
    std::unique_ptr<TQuickBooksConnection> m_connection;
    std::unique_ptr<TQBLists> m_lists;
    // Registered unless "/Debug".
    std::unique_ptr<TQuickBooksErrorFilters> m_errorFilters;

    // Appointment side.
    TSchedulerStorage m_storage;
    std::unique_ptr<TkxSchedulerCacher> m_scheduleCacher;
    std::unique_ptr<TInstallBays> m_bays;
    std::unique_ptr<TScheduleOptions> m_options;
    std::unique_ptr<TWorkOrderMemo> m_memo;
    // The checks under "/Debug".
    std::unique_ptr<TAppointmentChecks> m_checks;
    std::unique_ptr<kxEmployeeArray> m_currentInstallers;
    std::unique_ptr<kxScheduledInstall5> m_transactionInstall;
    QString m_transactionInstallTxnId;
    std::unique_ptr<kxScheduledInstall5> m_installById;
    qint32 m_installByIdId = 0;
    QList<qint64> m_loadedEvents;
    bool m_loading = false;
    bool m_baysMayChange = false;

    std::unique_ptr<TProductUpcLookup> m_upcLookup;
    std::unique_ptr<TNPDSubmissions> m_npd;
    std::unique_ptr<TTransactionLaunchers> m_launchers;
};

// The one instance while it exists.
TSchedulingData *SchedulingData();
// The options of the program's command line ("/Debug" without regard to case).
TSchedulingData::TOptions SchedulingDataOptions(const QStringList &arguments);

} // namespace korv
