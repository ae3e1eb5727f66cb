/*
 * Keeps the appointment storage in step with the scheduling service and QuickBooks, and passes
 * other calls on to helper objects it owns. LoadSchedule fills the storage from the schedule cache
 * with m_loading set, so that the storage's handlers ignore its changes. Later edits reach those
 * same handlers: a modified event becomes an install record, is added or updated through the cache
 * and then written to the work order's memo; a deleted one is removed from both. Setting handled
 * refuses a change. The helpers refer to one another, so the order of creation and release
 * matters.
 */
#include "dmScheduling.h"

#include "Exception.h"
#include "PrivateMessage.h"
#include "QuickBooksStatus.h"
#include "kxApplicationContext.h"
#include "kxScheduleCacher.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "ibqComponents.h"
#include "kxMessageDispatcher.h"
#include "uAppointmentChecks.h"
#include "uCustomerEditor.h"
#include "uInstallBays.h"
#include "uNPDSubmissions.h"
#include "uProductUpcLookup.h"
#include "uProgramTitle.h"
#include "uQBCustomers.h"
#include "uQBLists.h"
#include "uQuickBooksConnection.h"
#include "uQuickBooksErrorFilters.h"
#include "uScheduleOptions.h"
#include "uTransactionLaunchers.h"
#include "uWorkOrderMemo.h"

#include <QLocale>

namespace korv {

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object. It is null
// before creation and after destruction, so callers of SchedulingData have to allow for that.
TSchedulingData *g_schedulingData = nullptr;

// Settings of this module.
const QString DeleteAppointmentName = QStringLiteral("DeleteAppointment");
// The three settings here work alike: a missing value reads as -1 and means that the question is
// asked. Ticking the dialog's box with the answer that lets the work go on stores 0, and any value
// other than -1 keeps the question away.
const QString ChangeInstallersName = QStringLiteral("ChangeInstallers");
const QString RescheduleInvoiceName = QStringLiteral("RescheduleInvoice");

// A busy level that also ends when the work raises.
using Busy = BusyCursorScope;

} // namespace

TSchedulingData *SchedulingData()
{
    return g_schedulingData;
}

// --- Creation ------------------------------------------------------------------

TSchedulingData::TSchedulingData(TkxApplicationContext &context, TOptions options)
    : m_context(context),
      m_debug(options.Debug),
      m_tickSource(&TkxSessionManager::SystemTickCount),
      m_connection(std::make_unique<TQuickBooksConnection>(context, m_prompts, m_tickSource)),
      m_lists(std::make_unique<TQBLists>(context, *m_connection, m_tickSource)),
      m_errorFilters(std::make_unique<TQuickBooksErrorFilters>(context, *m_connection, m_prompts)),
      m_bays(std::make_unique<TInstallBays>(context)),
      m_options(std::make_unique<TScheduleOptions>(context, *m_bays)),
      m_memo(std::make_unique<TWorkOrderMemo>(context, *m_connection, m_prompts,
                                              [this]() -> kxEmployeeArray & { return *GetCurrentInstallers(); })),
      m_checks(std::make_unique<TAppointmentChecks>(m_storage, m_prompts)),
      m_upcLookup(std::make_unique<TProductUpcLookup>(context, *m_lists, m_prompts)),
      m_npd(std::make_unique<TNPDSubmissions>(context, *m_connection, m_prompts)),
      m_launchers(std::make_unique<TTransactionLaunchers>(*this))
{
    // The connection and the error filters hold references to m_prompts, and the connection one to
    // m_tickSource as well. A later change of either member therefore reaches them without being
    // passed on.
    const Busy busy;
    kxScheduling_Intf_Initialize();
    g_schedulingData = this;
    AddCustomFields(m_storage);
    m_storage.OnEventInserted = [this](TSchedulerStorage &s, TSchedulerEvent &e, bool &h) {
        SchedulerStorageEventInserted(s, e, h);
    };
    m_storage.OnEventModified = [this](TSchedulerStorage &s, TSchedulerEvent &e, bool &h) {
        SchedulerStorageEventModified(s, e, h);
    };
    m_storage.OnEventDeleted = [this](TSchedulerStorage &s, TSchedulerEvent &e, bool &h) {
        SchedulerStorageEventDeleted(s, e, h);
    };
    // In a debug run the filters stay unregistered, so these QuickBooks errors are treated by the
    // crash reporter like other errors.
    if (!m_debug)
        m_errorFilters->Register();
    SetQBSchedulingData(this);
    TQuickBooksStatus &status = QuickBooksStatus();
    // These callbacks capture this object, so the destructor replaces the whole status with an
    // empty one before it takes anything apart.
    status.IsQuickBooksConfigured = [this] { return IsQuickBooksConfigured(); };
    status.IsQuickBooksInstalled = [this] { return IsQuickBooksInstalled(); };
    status.IsQuickBooksRunning = [this] { return IsQuickBooksRunning(); };
    status.StartQuickBooks = [this] { StartQuickBooks(); };
}

TSchedulingData::~TSchedulingData()
{
    // Whatever outside code can use to reach this object is withdrawn first. The second entry is
    // cleared only if it still points here, so that a newer object's registration survives.
    QuickBooksStatus() = TQuickBooksStatus();
    if (QBSchedulingData() == this)
        SetQBSchedulingData(nullptr);
    // The filters use the connection, so they leave the crash reporter before its objects are
    // released. The kept connection is closed next, while the object that holds it still exists;
    // ReleaseCompanies destroys that object further down.
    m_errorFilters.reset();
    m_connection->CloseKeptConnection();
    // The handlers are emptied so that changes to the storage during the rest of the release
    // cannot call into helpers that are already gone.
    m_storage.OnEventInserted = {};
    m_storage.OnEventModified = {};
    m_storage.OnEventDeleted = {};
    // Appointment side first, then the QuickBooks objects, the schedule cache last.
    m_launchers.reset();
    m_bays->ReleaseInstallBays();
    // The options were built on the bays and hold on to them, so they are freed before m_bays is.
    m_options.reset();
    m_currentInstallers.reset();
    m_transactionInstall.reset();
    m_installById.reset();
    m_loadedEvents.clear();
    m_bays.reset();
    m_upcLookup.reset();
    m_connection->ReleaseConnection();
    m_lists->ReleaseTransactionLists();
    m_connection->ReleaseCompanies();
    // The lists were built on the connection object, which outlives them: it is not reset here and
    // goes later with the other members.
    m_lists.reset();
    // An exception that left the destructor would end the program, so a failing release of the
    // cache is swallowed.
    try {
        m_scheduleCacher.reset();
    } catch (...) {
    }
    if (g_schedulingData == this)
        g_schedulingData = nullptr;
}

void TSchedulingData::SetTickSource(std::function<std::uint32_t()> source)
{
    // An empty source brings back the system counter, so m_tickSource can be called without a
    // check. The connection reads the member by reference, but an existing cache was handed its
    // source and has to be given the new one.
    m_tickSource = source ? std::move(source) : std::function<std::uint32_t()>(&TkxSessionManager::SystemTickCount);
    if (m_scheduleCacher)
        m_scheduleCacher->SetTickSource(m_tickSource);
}

std::uint32_t TSchedulingData::Tick() const
{
    return m_tickSource();
}

TqelSettings *TSchedulingData::GetSettings() const
{
    return m_context.GetSettings();
}

TkxSessionManager *TSchedulingData::GetSessionManager() const
{
    return m_context.GetSessionManager();
}

// --- Connection and the QuickBooks program ---------------------------------------

QString TSchedulingData::GetConnectionString()
{
    return m_connection->GetConnectionString();
}
bool TSchedulingData::IsQuickBooksConfigured()
{
    return m_connection->IsQuickBooksConfigured();
}
TQBConnection *TSchedulingData::GetQBConnection()
{
    // The connection belongs to m_connection. Callers must not delete it or keep it beyond this
    // object's life.
    return m_connection->GetQBConnection();
}
void TSchedulingData::ResetQBConnection()
{
    m_connection->ResetQBConnection();
}
void TSchedulingData::ApplyConnectionString()
{
    m_connection->ApplyConnectionString();
}
bool TSchedulingData::IsQuickBooksInstalled()
{
    return m_connection->IsQuickBooksInstalled();
}
bool TSchedulingData::IsQuickBooksRunning()
{
    return m_connection->IsQuickBooksRunning();
}
void TSchedulingData::StartQuickBooks()
{
    m_connection->StartQuickBooks();
}
QString TSchedulingData::GetCompanyFileFolder()
{
    return m_connection->GetCompanyFileFolder();
}
bool TSchedulingData::OpenCompanyFile(const QString &companyFile)
{
    return m_connection->OpenCompanyFile(companyFile);
}
bool TSchedulingData::RunQuickBooksWizard()
{
    return m_connection->RunQuickBooksWizard();
}
TibqCompany *TSchedulingData::GetCompany()
{
    return m_connection->GetCompany();
}
quint32 TSchedulingData::GetPrimaryTimeOut()
{
    return m_connection->GetPrimaryTimeOut();
}
quint32 TSchedulingData::GetSecondaryTimeOut()
{
    return m_connection->GetSecondaryTimeOut();
}
quint32 TSchedulingData::GetScheduleTimeOut()
{
    return m_connection->GetScheduleTimeOut();
}

void TSchedulingData::ShowOptions(const QString &frame)
{
    m_connection->ShowOptions(frame);
}

void TSchedulingData::HandleQuickBooksError(int message)
{
    m_errorFilters->HandleQuickBooksError(message);
}

// --- Lists ---------------------------------------------------------------------

void TSchedulingData::LogRemoteCall(const QString &label, qint64 milliseconds)
{
    m_context.LogRemoteCall(ProgramBaseName() + label, -1, milliseconds);
}

void TSchedulingData::ApplyTimeOuts()
{
    m_lists->ApplyTimeOuts();
    // The time-out is read when the cache is created, so a changed setting has to be passed to an
    // existing cache here. If there is no cache yet, this call creates one.
    GetScheduleCacher()->SetRefreshSeconds(ScheduleRefreshSeconds(GetScheduleTimeOut()));
}

TQBCustomerCacheList *TSchedulingData::GetCustomerCache()
{
    // The list getters and Populate calls from here on keep nothing in this class; the lists live
    // in m_lists. They must not be called after the destructor has freed it.
    return m_lists->GetCustomerCache();
}
TQBInventoryItemList *TSchedulingData::GetInventoryItems()
{
    return m_lists->GetInventoryItems();
}
TQBDateDrivenTermList *TSchedulingData::GetDateDrivenTerms()
{
    return m_lists->GetDateDrivenTerms();
}
TQBStandardTermList *TSchedulingData::GetStandardTerms()
{
    return m_lists->GetStandardTerms();
}
TQBSalesRepList *TSchedulingData::GetSalesReps()
{
    return m_lists->GetSalesReps();
}
TQBSalesTaxCodeList *TSchedulingData::GetSalesTaxCodes()
{
    return m_lists->GetSalesTaxCodes();
}
TQBItemSalesTaxList *TSchedulingData::GetItemSalesTaxes()
{
    return m_lists->GetItemSalesTaxes();
}
TQBCustomerMessageList *TSchedulingData::GetCustomerMessages()
{
    return m_lists->GetCustomerMessages();
}
TQBPaymentMethodList *TSchedulingData::GetPaymentMethods()
{
    return m_lists->GetPaymentMethods();
}
TQBPriceLevelList *TSchedulingData::GetPriceLevels()
{
    return m_lists->GetPriceLevels();
}
TQBCustomerTypeList *TSchedulingData::GetCustomerTypes()
{
    return m_lists->GetCustomerTypes();
}
TQBEmployeeList *TSchedulingData::GetEmployees()
{
    return m_lists->GetEmployees();
}
TQBClassList *TSchedulingData::GetClasses()
{
    return m_lists->GetClasses();
}
TQBShipMethodList *TSchedulingData::GetShipMethods()
{
    return m_lists->GetShipMethods();
}
TQBSalesOrderList *TSchedulingData::GetSalesOrders()
{
    return m_lists->GetSalesOrders();
}
TQBTransactionList *TSchedulingData::GetTransactions()
{
    return m_lists->GetTransactions();
}
TQBReceivedPaymentList *TSchedulingData::GetReceivedPayments()
{
    return m_lists->GetReceivedPayments();
}
TQBCCAuthorize *TSchedulingData::GetCardAuthorizer()
{
    return m_lists->GetCardAuthorizer();
}
void TSchedulingData::PopulateInventoryItems()
{
    m_lists->PopulateInventoryItems();
}
void TSchedulingData::PopulateItemSalesTaxes()
{
    m_lists->PopulateItemSalesTaxes();
}
void TSchedulingData::PopulateDateDrivenTerms()
{
    m_lists->PopulateDateDrivenTerms();
}
void TSchedulingData::PopulateStandardTerms()
{
    m_lists->PopulateStandardTerms();
}
void TSchedulingData::PopulateSalesReps()
{
    m_lists->PopulateSalesReps();
}
void TSchedulingData::PopulateSalesTaxCodes()
{
    m_lists->PopulateSalesTaxCodes();
}
void TSchedulingData::PopulateCustomerMessages()
{
    m_lists->PopulateCustomerMessages();
}
void TSchedulingData::PopulatePaymentMethods()
{
    m_lists->PopulatePaymentMethods();
}
void TSchedulingData::PopulatePriceLevels()
{
    m_lists->PopulatePriceLevels();
}
void TSchedulingData::PopulateCustomerTypes()
{
    m_lists->PopulateCustomerTypes();
}
void TSchedulingData::PopulateShipMethods()
{
    m_lists->PopulateShipMethods();
}
void TSchedulingData::PopulateClasses()
{
    m_lists->PopulateClasses();
}
void TSchedulingData::PopulateEmployees()
{
    m_lists->PopulateEmployees();
}
void TSchedulingData::RecycleQBData()
{
    m_lists->RecycleQBData();
}
TQBCustomerCache *TSchedulingData::PopulateCustomers(const QString &name)
{
    return m_lists->PopulateCustomers(name);
}
TQBCustomerCache *TSchedulingData::PopulateCustomerRange(const QString &fromName, const QString &toName)
{
    return m_lists->PopulateCustomerRange(fromName, toName);
}
void TSchedulingData::PopulateSalesOrders(TDateTime fromDate, TDateTime toDate)
{
    m_lists->PopulateSalesOrders(fromDate, toDate);
}
void TSchedulingData::SaveCustomerCard(const QString &customerListId, const TQBCCCharge &charge)
{
    m_lists->SaveCustomerCard(customerListId, charge);
}
void TSchedulingData::LoadCustomerInto(const QString &customerListId, TibqCustomer &customer)
{
    m_lists->LoadCustomerInto(customerListId, customer);
}
void TSchedulingData::RefreshCustomer(const QString &customerListId)
{
    // A customer that is not in the cache has no stale copy, so it is neither read from QuickBooks
    // nor announced to the listeners.
    TQBCustomerCacheList *cache = GetCustomerCache();
    if (customerListId.isEmpty() || !cache->FindByListID(customerListId))
        return;
    TibqCustomer customer;
    // The save this follows has succeeded: a failed read leaves the cached
    // customer as it was, to be read at the next refresh.
    try {
        customer.QBConnectionString = GetConnectionString();
        customer.GetCustomer(customerListId);
    } catch (const Exception &) {
        return;
    }
    const QString response = customer.QBResponseAggregate();
    // The search goes on after a match, because the same customer can sit in more than one cache
    // entry. If two of three entries hold it, both are loaded from the one response. The ids are
    // compared without regard to case.
    for (int b = 0; b < cache->Count(); ++b) {
        TQBCustomerList &customers = *cache->GetItem(b)->Customers;
        for (int i = 0; i < customers.Count(); ++i)
            if (customers.GetItem(i)->ListID.compare(customerListId, Qt::CaseInsensitive) == 0)
                customers.GetItem(i)->LoadFromXML(response);
    }
    // The listeners are told after the cached copies are updated, so what they look up there is
    // already new. The customer passed is a local object: they may use it during the call but must
    // not keep its address.
    m_context.GetMessageDispatcher()->Dispatch(CustomerChangedCode, &customer, nullptr);
}
void TSchedulingData::TransactionSaved(const TibqTransaction &transaction)
{
    m_context.GetMessageDispatcher()->Dispatch(TransactionSavedCode, &transaction, nullptr);
}
TQBInventoryGroup *TSchedulingData::FindItemGroup(const QString &listId)
{
    return m_lists->FindItemGroup(listId);
}

// --- Storage, bays and options ---------------------------------------------------

void TSchedulingData::AddCustomFields(TSchedulerStorage &storage)
{
    using T = TSchedulerFieldType;
    // The old fields go first, so preparing the same storage twice does not add them twice.
    storage.ClearCustomFields();
    // These names have to match the ones used by EventToInstall, InstallToEvent and the handlers
    // letter for letter, including WordOrderId. Changing one means changing it in each of those
    // places. Chassis is a yes or no value that carries the vehicle's right-hand drive.
    const std::pair<const char *, T> fields[] = {
        {"WordOrderId", T::Text}, {"InstallId", T::Integer}, {"Make", T::Text},        {"Model", T::Text},
        {"Year", T::Integer},     {"BodyType", T::Text},     {"TrimLevel", T::Text},   {"Chassis", T::Boolean},
        {"Color", T::Text},       {"VINNumber", T::Text},    {"Odometer", T::Text},    {"License", T::Text},
        {"StockNumber", T::Text}, {"RONumber", T::Text},     {"Notes", T::Text},       {"CustomerId", T::Text},
        {"EventScheduled", T::Boolean},
    };
    for (const auto &[name, type] : fields)
        storage.AddCustomField(QString::fromLatin1(name), type);
}

TkxSchedulerCacher *TSchedulingData::GetScheduleCacher()
{
    if (!m_scheduleCacher) {
        // The cache is set up completely before it is stored in the member. If a step throws, the
        // member stays empty and the next call starts afresh.
        auto cacher = std::make_unique<TkxSchedulerCacher>();
        cacher->SetSessionManager(GetSessionManager());
        cacher->SetRefreshSeconds(ScheduleRefreshSeconds(GetScheduleTimeOut()));
        cacher->SetTickSource(m_tickSource);
        m_scheduleCacher = std::move(cacher);
    }
    return m_scheduleCacher.get();
}

void TSchedulingData::LoadSchedule(bool force, TDateTime date)
{
    // While this is set, the storage's handlers return at once. Without it, clearing the storage
    // could ask about deletions and remove appointments from the service, and filling it could
    // store them there again.
    m_loading = true;
    const Busy busy;
    const MainFormUpdateScope frozen;
    struct TLoadingEnd {
        TSchedulingData &data;
        ~TLoadingEnd() { data.m_loading = false; }
    } loadingEnd{*this};

    // The old appointments go before the new ones are fetched, so a fetch that throws leaves the
    // storage empty rather than showing an old schedule.
    m_storage.DeleteAll();
    m_storage.BeginUpdate();
    // Local objects end in reverse order: the update is closed first, while m_loading is still
    // set, so handlers called from EndUpdate stay quiet. The loading flag falls next, and the
    // window and the cursor are freed last. This also holds when the fetch throws.
    struct TUpdateEnd {
        TSchedulerStorage &storage;
        ~TUpdateEnd() { storage.EndUpdate(); }
    } updateEnd{m_storage};
    m_loadedEvents.clear();
    // Just the year and month of the date are used, so 3 March and 28 March ask for the same
    // schedule.
    const QDate day = DateOf(date);
    TkxSchedulerCacher *cacher = GetScheduleCacher();
    cacher->GetInstalls(day.year(), day.month(), force, 1, 1);
    TkxCachedScheduleList &months = cacher->Schedules();
    // What gets loaded is each month the cache now holds, which may be more than the month asked
    // for. A month without an install array is passed over.
    for (int m = 0; m < months.GetCount(); ++m) {
        const kxScheduledInstall5Array *installs = months.GetItem(m)->Installs();
        for (int i = 0; installs && i < installs->Count(); ++i) {
            TSchedulerEvent event = m_storage.NewEvent();
            InstallToEvent(*installs->GetItems(i), event);
            m_loadedEvents << m_storage.Append(event);
        }
    }
}

kxInstallBayArray *TSchedulingData::GetInstallBays()
{
    return m_bays->GetInstallBays();
}
bool TSchedulingData::HasInstallBays() const
{
    return m_bays->HasInstallBays();
}
void TSchedulingData::LoadInstallBays()
{
    m_bays->LoadInstallBays();
}
void TSchedulingData::LoadBayResources(TSchedulerStorage &storage)
{
    m_bays->LoadBayResources(storage);
}
void TSchedulingData::SetInstallBays(kxInstallBayArray &bays)
{
    m_bays->SetInstallBays(bays);
}
QList<int> TSchedulingData::ParseBayIds(const QString &bayText)
{
    // The parsing needs no loaded bays, so InstallToEvent can use it on a record before the bays
    // have been fetched.
    return TInstallBays::ParseBayIds(bayText);
}
QString TSchedulingData::GetBayNames(const QString &bayText, const TSchedulerStorage &resources)
{
    return TInstallBays::GetBayNames(bayText, resources);
}
kxBayInstallersArray *TSchedulingData::GetBayInstallers()
{
    return m_bays->GetBayInstallers();
}
void TSchedulingData::LoadBayInstallers()
{
    m_bays->LoadBayInstallers();
}
void TSchedulingData::SetBayInstallers(kxBayInstallersArray &installers)
{
    m_bays->SetBayInstallers(installers);
}
kxSchedulingOptions3 *TSchedulingData::GetOptions()
{
    return m_options->GetOptions();
}
void TSchedulingData::LoadSchedulingOptions(bool getBays)
{
    m_options->LoadSchedulingOptions(getBays);
}
void TSchedulingData::SetSchedulingOptions(kxSchedulingOptions3 &options)
{
    m_options->SetSchedulingOptions(options);
}
void TSchedulingData::ApplyOptionCaptions()
{
    m_options->ApplyOptionCaptions();
}
void TSchedulingData::ApplyStartOfWeek(TSchedulerViewSettings &view)
{
    m_options->ApplyStartOfWeek(view);
}
void TSchedulingData::ApplyWorkDays(TSchedulerViewSettings &view)
{
    m_options->ApplyWorkDays(view);
}

kxEmployeeArray *TSchedulingData::GetCurrentInstallers()
{
    // The result is not null, just empty at first. This one list is shared: EventToInstall copies
    // it into each record it fills, and the memo reads it too. It therefore has to hold the
    // technicians of the appointment at hand before that appointment is saved.
    if (!m_currentInstallers)
        m_currentInstallers = std::make_unique<kxEmployeeArray>();
    return m_currentInstallers.get();
}

// --- Appointments --------------------------------------------------------------

namespace {

QString Text(const TSchedulerEvent &event, const char *field)
{
    // A field without a value gives an empty text, so callers can test the result with isEmpty
    // instead of checking for null.
    return event.CustomField(QString::fromLatin1(field)).toString();
}

} // namespace

QString TSchedulingData::GetEventBayIds(const TSchedulerEvent &event) const
{
    // In the storage's resource order.
    QStringList ids;
    // With the storage's resources in the order 3, 1, 2 and an event shared with 1, 3 and 9, the
    // result is 3,1,9. The order matters because BaysChanged compares the whole text with the
    // stored one.
    for (int i = 0; i < m_storage.ResourceCount(); ++i)
        if (event.IsSharedWith(m_storage.Resource(i).ResourceID))
            ids << QString::number(m_storage.Resource(i).ResourceID);
    // Bays the storage does not show (yet) keep their place after them.
    for (int id : event.ResourceIds())
        if (!m_storage.FindResource(id))
            ids << QString::number(id);
    return ids.join(u',');
}

void TSchedulingData::EventToInstall(kxScheduledInstall5 &install, const TSchedulerEvent &event)
{
    const QVariant installId = event.CustomField(QStringLiteral("InstallId"));
    // An event that was not stored yet gives 0, the value that the modified and deleted handlers
    // take to mean unknown to the service.
    install.InstallId = installId.isNull() ? 0 : installId.toInt();
    install.Bays = GetEventBayIds(event);
    install.Subject = event.Caption;
    install.Description = event.Location;
    install.LabelColor = event.LabelColor;
    install.StartTime = event.Start;
    install.EndTime = event.Finish;
    install.AllDayEvent = event.AllDayEvent;
    install.Reminder = event.Reminder;
    install.ReminderTime = event.ReminderMinutesBeforeStart;
    install.State = event.State;
    // Two notes travel separately: the appointment's own go through the event's Message, and the
    // vehicle's through the custom field Notes. InstallToEvent keeps the same split.
    install.Notes = event.Message;
    install.WorkOrderId = Text(event, "WordOrderId");
    install.CustomerId = Text(event, "CustomerId");
    kxScheduledVehicle3 &vehicle = *install.GetScheduledVehicle();
    vehicle.Make = Text(event, "Make");
    vehicle.Model = Text(event, "Model");
    vehicle.BodyType = Text(event, "BodyType");
    vehicle.TrimLevel = Text(event, "TrimLevel");
    vehicle.Color = Text(event, "Color");
    vehicle.VINNumber = Text(event, "VINNumber");
    vehicle.Odometer = Text(event, "Odometer");
    vehicle.License = Text(event, "License");
    vehicle.StockNumber = Text(event, "StockNumber");
    // An empty year is skipped, so the record keeps its initial value instead of having a 0
    // written over it by the conversion.
    if (!event.IsNull(QStringLiteral("Year")))
        vehicle.Year = event.CustomField(QStringLiteral("Year")).toInt();
    vehicle.RightHandDrive = event.CustomField(QStringLiteral("Chassis")).toBool();
    vehicle.Notes = Text(event, "Notes");
    install.RONumber = Text(event, "RONumber");
    // The event itself carries no technicians, so they come from the shared list, whatever event
    // is being converted.
    install.GetInstallers()->Assign(GetCurrentInstallers());
}

void TSchedulingData::InstallToEvent(const kxScheduledInstall5 &install, TSchedulerEvent &event)
{
    // The getter for the vehicle cannot be called on a const record, hence the cast. The code
    // below just reads from the vehicle.
    auto &record = const_cast<kxScheduledInstall5 &>(install);
    // This mirrors EventToInstall. A field copied in one direction but not in the other would be
    // lost when a loaded appointment is saved again, so the two have to change together, along
    // with the list in AddCustomFields. The technicians are the exception: they are not put into
    // the event.
    event.SetCustomField(QStringLiteral("InstallId"), install.InstallId);
    event.SetResourceIds(ParseBayIds(install.Bays));
    event.Caption = install.Subject;
    event.Location = install.Description;
    event.LabelColor = install.LabelColor;
    event.Start = install.StartTime;
    event.Finish = install.EndTime;
    event.AllDayEvent = install.AllDayEvent;
    event.Reminder = install.Reminder;
    event.ReminderMinutesBeforeStart = install.ReminderTime;
    event.State = install.State;
    event.Message = install.Notes;
    event.SetCustomField(QStringLiteral("WordOrderId"), install.WorkOrderId);
    event.SetCustomField(QStringLiteral("CustomerId"), install.CustomerId);
    const kxScheduledVehicle3 &vehicle = *record.GetScheduledVehicle();
    event.SetCustomField(QStringLiteral("Make"), vehicle.Make);
    event.SetCustomField(QStringLiteral("Model"), vehicle.Model);
    event.SetCustomField(QStringLiteral("BodyType"), vehicle.BodyType);
    event.SetCustomField(QStringLiteral("TrimLevel"), vehicle.TrimLevel);
    event.SetCustomField(QStringLiteral("Color"), vehicle.Color);
    event.SetCustomField(QStringLiteral("VINNumber"), vehicle.VINNumber);
    event.SetCustomField(QStringLiteral("Odometer"), vehicle.Odometer);
    event.SetCustomField(QStringLiteral("License"), vehicle.License);
    event.SetCustomField(QStringLiteral("StockNumber"), vehicle.StockNumber);
    event.SetCustomField(QStringLiteral("Year"), vehicle.Year);
    event.SetCustomField(QStringLiteral("Chassis"), bool(vehicle.RightHandDrive));
    event.SetCustomField(QStringLiteral("Notes"), vehicle.Notes);
    event.SetCustomField(QStringLiteral("RONumber"), install.RONumber);
}

kxScheduledInstall5 *TSchedulingData::GetInstallForTransaction(const QString &txnId, bool force)
{
    // A null answer from the service is not remembered, because the test needs an install: asking
    // again for a transaction without one calls the service again. The returned pointer belongs to
    // this object and ends with the next fetch, or when the modified handler drops the install.
    if (m_transactionInstall && !force && m_transactionInstallTxnId.compare(txnId, Qt::CaseInsensitive) == 0)
        return m_transactionInstall.get();
    // The old install and its id are dropped before the call, so a call that throws leaves an
    // empty cache and not an install under the wrong id.
    m_transactionInstall.reset();
    m_transactionInstallTxnId.clear();
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*GetSessionManager());
    std::unique_ptr<kxScheduledInstall5> install;
    call->GetScheduledInstallForTransaction3(call.SessionId(), txnId, install);
    m_transactionInstall = std::move(install);
    m_transactionInstallTxnId = txnId;
    return m_transactionInstall.get();
}

kxScheduledInstall5 *TSchedulingData::GetInstallById(qint32 installId, bool force)
{
    if (m_installById && !force && m_installByIdId == installId)
        return m_installById.get();
    // As with transactions, the slot is emptied before the call and its id is set after success.
    // It holds one install, so asking for id 7 and then id 8 frees the first, and pointers to it
    // are no longer valid.
    m_installById.reset();
    m_installByIdId = 0;
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*GetSessionManager());
    std::unique_ptr<kxScheduledInstall5> install;
    call->GetScheduledInstall5(call.SessionId(), installId, install);
    m_installById = std::move(install);
    m_installByIdId = installId;
    return m_installById.get();
}

kxScheduledInstall5 *TSchedulingData::FindInstallForEvent(const TSchedulerEvent &event, bool force)
{
    const QVariant field = event.CustomField(QStringLiteral("InstallId"));
    if (field.isNull())
        return nullptr;
    const qint32 installId = field.toInt();
    // With force the cached months are passed over and the service is asked directly. Without it,
    // a cache that does not exist yet is not created just for this search.
    if (!force && m_scheduleCacher) {
        TkxCachedScheduleList &months = m_scheduleCacher->Schedules();
        // The refresh time is turned into milliseconds in 64 bits, so a large setting cannot
        // overflow. With 60 seconds the limit is 60000: a month stamped 59999 milliseconds ago is
        // searched, and one stamped 60000 ago is not. The unsigned difference below stays right
        // when the counter wraps.
        const qint64 age = qint64(m_scheduleCacher->RefreshSeconds()) * 1000;
        for (int m = 0; m < months.GetCount(); ++m) {
            TkxCachedSchedule &month = *months.GetItem(m);
            if (!month.Stamped() || qint64(std::uint32_t(Tick() - month.Stamp())) >= age || !month.Installs())
                continue;
            for (int i = 0; i < month.Installs()->Count(); ++i)
                if (month.Installs()->GetItems(i)->InstallId == installId)
                    return month.Installs()->GetItems(i);
        }
    }
    // Without force this may return the install kept from the last call with the same id, which
    // has no age limit of its own.
    return GetInstallById(installId, force);
}

std::unique_ptr<kxScheduledInstall5> TSchedulingData::FindInstallForWorkOrder(const QString &txnId)
{
    const Busy busy;
    kxStringArray terms;
    terms.Add(txnId);
    std::unique_ptr<kxScheduledInstall5Array> results;
    {
        TkxServiceCall<CokxSchedulingServices> call(*GetSessionManager());
        call->SearchForScheduledInstalls5(call.SessionId(), sbWorkOrderId, &terms, results);
    }
    if (!results || results->Count() == 0)
        return nullptr;
    // The results are freed when this method returns, so the caller gets a copy of its own. If
    // several installs carry the work order, the first one returned is taken.
    auto copy = std::make_unique<kxScheduledInstall5>();
    copy->Assign(results->GetItems(0));
    return copy;
}

bool TSchedulingData::BaysChanged(const TSchedulerEvent &event)
{
    // The forced read compares the event with what the service holds, not with a cached month. It
    // has to happen before the change is saved, since afterwards both sides would be the same. An
    // event without a stored install counts as unchanged.
    const kxScheduledInstall5 *stored = FindInstallForEvent(event, true);
    return stored && stored->Bays.compare(GetEventBayIds(event), Qt::CaseInsensitive) != 0;
}

bool TSchedulingData::ConfirmRescheduleInvoiced(const TSchedulerEvent &event)
{
    kxScheduledInstall5 *stored = FindInstallForEvent(event, true);
    if (!stored)
        return true;
    bool invoiced = false;
    kxLinkedTransactionArray &links = *stored->GetLinkedTransactions();
    // One linked invoice among the transactions is enough; estimates or other links alone do not
    // lead to the question.
    for (int i = 0; i < links.Count(); ++i)
        invoiced = invoiced || links.GetItems(i)->TransactionType == ttInvoice;
    if (!invoiced || GetSettings()->GetInteger(RescheduleInvoiceName, -1) != -1)
        return true;
    // Without prompts the answer is No and the move is refused. Yes with the box ticked stores 0,
    // so the next invoiced appointment moves without a question. A ticked No is not stored, as it
    // would block later moves silently.
    const TSchedulingChoice choice = m_prompts ? m_prompts->RescheduleInvoiced() : TSchedulingChoice{saNo, false};
    if (choice.Verified && choice.Answer == saYes)
        GetSettings()->SetInteger(RescheduleInvoiceName, 0);
    return choice.Answer != saNo;
}

bool TSchedulingData::SkipInstallerAdjustment()
{
    if (GetSettings()->GetInteger(ChangeInstallersName, -1) != -1)
        return true;
    const QString technicians = QStringLiteral("Technicians").toLower();
    const QString bay = QStringLiteral("Install bay").toLower();
    const TSchedulingChoice choice =
        m_prompts ? m_prompts->ChangeInstallers(technicians, bay) : TSchedulingChoice{saNo, false};
    // True means that the technicians are left alone, so here it is No that can be remembered. A
    // ticked Yes is not stored, and without prompts the adjustment is skipped.
    if (choice.Verified && choice.Answer == saNo)
        GetSettings()->SetInteger(ChangeInstallersName, 0);
    return choice.Answer != saYes;
}

void TSchedulingData::SchedulerStorageEventInserted(TSchedulerStorage &, TSchedulerEvent &, bool &)
{
    if (m_loading)
        return;
    // An insertion is just logged. The record on the service is created by the modified handler,
    // when it meets an event that has no install id.
    m_context.LogRemoteCall(QStringLiteral("SchedulerStorage:EventInserted"), -1, 0);
}

void TSchedulingData::SchedulerStorageEventModified(TSchedulerStorage &, TSchedulerEvent &event, bool &handled)
{
    if (m_loading)
        return;
    const Busy busy;
    // The permission to look for a bay move lasts for one change. It is cleared on each way out
    // from here, including a refusal and an exception, so it cannot affect the next edit.
    struct TFlagEnd {
        bool &flag;
        ~TFlagEnd() { flag = false; }
    } flagEnd{m_baysMayChange};
    kxScheduledInstall5 install;
    // This is settled before the save, because BaysChanged needs the old bays from the service.
    const bool bayMove = m_baysMayChange && BaysChanged(event);
    EventToInstall(install, event);
    const QVariant installId = event.CustomField(QStringLiteral("InstallId"));
    if (m_debug && m_checks->RejectDuplicateAppointment(event)) {
        handled = true;
        return;
    }
    // A missing id or 0 means a new appointment. The id from the service is written back into the
    // event, so that the next edit updates this record instead of adding a second one.
    if (installId.isNull() || installId.toInt() == 0) {
        qint32 newId = 0;
        GetScheduleCacher()->AddInstall(install, newId);
        event.SetCustomField(QStringLiteral("InstallId"), newId);
    } else if (m_checks->AllowWorkOrderChange(GetInstallById(installId.toInt(), false), install.WorkOrderId)) {
        install.InstallId = installId.toInt();
        GetScheduleCacher()->UpdateInstall(install);
    } else {
        // A refused change of the work order ends here: neither the memo
        // nor the caches follow a change that was not stored.
        handled = true;
        return;
    }
    // The memo follows after the service has accepted the change, so a save that throws leaves the
    // work order in QuickBooks as it was. An appointment without a work order has no memo to
    // update.
    if (IsQuickBooksConfigured() && !install.WorkOrderId.isEmpty())
        m_memo->UpdateWorkOrderSchedule(install.WorkOrderId, event);
    const QVariant workOrder = event.CustomField(QStringLiteral("WordOrderId"));
    // The install kept by GetInstallForTransaction is out of date once its work order's
    // appointment has changed. Dropping it makes the next request read it from the service again;
    // an install of another transaction stays.
    if (!workOrder.isNull() && m_transactionInstall &&
        workOrder.toString().compare(m_transactionInstallTxnId, Qt::CaseInsensitive) == 0) {
        m_transactionInstall.reset();
        m_transactionInstallTxnId.clear();
    }
    // The message is posted and not handled here, so the question about technicians and the editor
    // open after the storage has finished this change. Only the event's id travels with it,
    // because the event may be gone by then.
    if (bayMove)
        PostMainWindowMessage(WM_BAYS_MOVED, qintptr(event.Id()), 0);
}

void TSchedulingData::SchedulerStorageEventDeleted(TSchedulerStorage &, TSchedulerEvent &event, bool &handled)
{
    if (m_loading)
        return;
    if (GetSettings()->GetInteger(DeleteAppointmentName, -1) == -1) {
        const TSchedulingChoice choice = m_prompts ? m_prompts->DeleteAppointment() : TSchedulingChoice{saNo, false};
        // Closing the question counts like No, and without prompts the answer is No as well: in
        // both cases handled is set and the appointment stays. The box is looked at after a Yes,
        // so a refusal is not remembered.
        if (choice.Answer != saYes) {
            handled = true;
            return;
        }
        if (choice.Verified)
            GetSettings()->SetInteger(DeleteAppointmentName, 0);
    }
    const Busy busy;
    // In a debug run there is a further check, which can refuse the deletion through handled even
    // after a Yes above.
    if (m_debug)
        m_checks->ConfirmDebugDelete(event, handled);
    if (handled)
        return;
    // An event never stored on the service only leaves the storage.
    const QVariant installId = event.CustomField(QStringLiteral("InstallId"));
    if (installId.isNull() || installId.toInt() == 0)
        return;
    // The service comes first: if this call throws, the schedule in the work order's memo is left
    // in place along with the appointment it describes.
    GetScheduleCacher()->DeleteInstall(installId.toInt());
    const QString workOrder = Text(event, "WordOrderId");
    if (IsQuickBooksConfigured() && !workOrder.isEmpty())
        m_memo->ClearWorkOrderSchedule(workOrder);
}

QString TSchedulingData::BuildScheduleMemo(const TSchedulerEvent &event)
{
    return m_memo->BuildScheduleMemo(event);
}

// --- Service extras and the UPC lookup ------------------------------------------

void TSchedulingData::AddLinkedTransaction(kxLinkedTransaction &transaction, kxLinkedTransaction &linkedTransaction)
{
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*GetSessionManager());
    call->AddLinkedTransaction(call.SessionId(), &transaction, &linkedTransaction);
}

std::unique_ptr<kxScheduledVehicle3> TSchedulingData::GetCustomerVehicle(const QString &customerListId)
{
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*GetSessionManager());
    // The pointer starts out null and stays so if the call fills nothing in, so callers have to
    // check it. The vehicle then belongs to the caller.
    std::unique_ptr<kxScheduledVehicle3> vehicle;
    call->GetCustomerVehicle3(call.SessionId(), customerListId, vehicle);
    return vehicle;
}

void TSchedulingData::AddNPDSubmission()
{
    m_npd->AddNPDSubmission();
}

QString TSchedulingData::FindProductByUpc(const QString &upc)
{
    return m_upcLookup->FindProductByUpc(upc);
}

void TSchedulingData::PromptForNPDReport()
{
    m_npd->PromptForNPDReport();
}

// --- Editor launchers ------------------------------------------------------------

TSchedulerEvent *TSchedulingData::EditorEvent() const
{
    // The launchers were created with a reference to this object and can call back into it, so
    // they must not be used once its destructor has begun.
    return m_launchers->EditorEvent();
}
TSchedulerEvent TSchedulingData::CreateNewEvent() const
{
    return m_launchers->CreateNewEvent();
}
void TSchedulingData::NewEstimate()
{
    m_launchers->NewEstimate();
}
void TSchedulingData::NewWorkOrder()
{
    m_launchers->NewWorkOrder();
}
void TSchedulingData::NewInvoice()
{
    m_launchers->NewInvoice();
}
void TSchedulingData::EditAppointment(const TSchedulerEvent &event)
{
    m_launchers->EditAppointment(event);
}
void TSchedulingData::OpenEstimate(const QString &txnId)
{
    m_launchers->OpenEstimate(txnId);
}
void TSchedulingData::OpenInvoice(const QString &txnId)
{
    m_launchers->OpenInvoice(txnId);
}
void TSchedulingData::OpenWorkOrder(const QString &txnId)
{
    m_launchers->OpenWorkOrder(txnId);
}

// --- Messages of the main window -------------------------------------------------

void TSchedulingData::HandleBaysMoved(qint64 eventId)
{
    // The event is looked up by id because it may have been deleted or reloaded between the
    // posting and the handling of the message. If it is gone, there is nothing to adjust.
    const TSchedulerEvent *event = m_storage.FindEvent(eventId);
    if (!event)
        return;
    // The copy is taken before the question is shown. While a dialog is open the storage may
    // change, and a pointer into it could then lead nowhere.
    const TSchedulerEvent copy = *event;
    if (!SkipInstallerAdjustment())
        EditAppointment(copy);
}

void TSchedulingData::HandleEditorClosed()
{
    m_storage.FullRefresh();
}

// --- Registration ----------------------------------------------------------------

TSchedulingData::TOptions SchedulingDataOptions(const QStringList &arguments)
{
    TSchedulingData::TOptions options;
    // The first argument is the program's name and is left out. The comparison ignores case, so
    // /debug works like /Debug. Once found, the switch stays on whatever follows, and an empty
    // list gives the default options.
    for (const QString &argument : arguments.mid(1))
        options.Debug = options.Debug || argument.compare(QLatin1StringView("/Debug"), Qt::CaseInsensitive) == 0;
    return options;
}

} // namespace korv
