/*
 * Connects the back office's logic to the main window. RegisterBackOfficeUi hands over a factory
 * for the scheduling data module and the handlers for messages, actions, pages and reports, and
 * the main window's events later come back through them. Code that needs the module looks it up
 * with SchedulingData() at the time of the call and skips that work when it gives null. Message
 * 0x800 leads to BackOfficeStartup, which installs the question about unsettled changes before
 * stored changes are settled.
 */
#include "BackOfficeUi.h"

#include "CrashReporter.h"

#include "SchedulingDialogs.h"
#include "fBayOptions.h"
#include "fCustomers.h"
#include "fDefaultInstallers.h"
#include "fInstallerReportSettings.h"
#include "fListReportSettings.h"
#include "fMain.h"
#include "fNPDReport.h"
#include "fPayments.h"
#include "fSchedule.h"
#include "fTransactions.h"
#include "fScheduleMonths.h"
#include "fTransactionEditor.h"
#include "uChargeJournalDialogs.h"
#include "uQBUnsettledChange.h"
#include "uScheduleCustomerPicker.h"
#include "dmScheduling.h"
#include "kxApplicationContext.h"
#include "MainFormTables.h"

#include "Exception.h"
#include "qelMiscFuncs.h"
#include "widgets/MessageBox.h"
#include "widgets/StatusBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTime>
#include <QWidget>

namespace korv {

namespace {
// The main window's start-up message.
constexpr int WM_STARTUP_MESSAGE = 0x800;

// Both layouts' status bars, so the text is there whichever one shows.
void SetStatusText(TMainForm *form, const QString &text)
{
    // Without a form there is nothing to write to, and either of its bars may be missing.
    if (!form)
        return;
    for (StatusBar *bar : {form->GetStatusBar(), form->GetRibbonStatusBar()})
        if (bar)
            bar->SetText(text);
}
} // namespace

void RegisterBackOfficeUi()
{
    // Static because the module keeps working with a pointer to it after this function has
    // returned.
    static TSchedulingDialogs dialogs;
    // Stored now and run later with the application context. The prompts are set before the module
    // is handed out, so whoever receives it can already ask its questions.
    SetContextModuleFactory([](TkxApplicationContext &context) -> std::unique_ptr<QObject> {
        auto data = std::make_unique<TSchedulingData>(context, SchedulingDataOptions(QCoreApplication::arguments()));
        data->SetPrompts(&dialogs);
        return data;
    });
    // The window shows its own dialogs for 0x803 to 0x805; the bays, the
    // company file and the editor's close are the back office's, and its
    // report offer runs in the start-up message before the checks.
    for (int message : {WM_BAYS_MOVED, WM_QB_WRONG_COMPANY_FILE, WM_EDITOR_CLOSED})
        RegisterMessageHandler({message, [message](TMainForm *, qintptr wParam, qintptr) {
                                    // `message` is captured by value because the loop variable is
                                    // gone when the handler runs. The handler's result is not
                                    // used.
                                    HandleBackOfficeMessage(message, wParam);
                                }});
    RegisterMessageHandler({WM_STARTUP_MESSAGE, [](TMainForm *, qintptr, qintptr) { BackOfficeStartup(); }});
    RegisterActionHandler({QStringLiteral("RecycleQBAction"), [](TMainForm *form) {
                               RecycleQuickBooksData([form](const QString &text) { SetStatusText(form, text); });
                           }});
    RegisterActionHandler({QStringLiteral("NewAppointmentAction"), [](TMainForm *) { NewAppointment(); }});
    RegisterActionHandler({QStringLiteral("NpdReportAction"), [](TMainForm *) { RunNPDReport(); }});
    // The module is looked up inside the handler and not captured here, since it does not exist
    // yet at registration.
    RegisterActionHandler({QStringLiteral("QuickBooksWizardAction"), [](TMainForm *) {
                               if (TSchedulingData *data = SchedulingData())
                                   data->RunQuickBooksWizard();
                           }});
    RegisterActionHandler({QStringLiteral("SchedulingOptionsAction"), [](TMainForm *) {
                               if (TSchedulingData *data = SchedulingData())
                                   data->ShowOptions();
                           }});
    // The bay options edit a bay's default technicians with the technician selection.
    SetDefaultInstallersEditor(EditDefaultInstallers);
    RenameSchedulerResourceTexts();
    RegisterPage<TSchedulePage>(QStringLiteral("Schedule"), 76);
    RegisterNavigationGroup({900, QStringLiteral("SchedulingGroup"), QStringLiteral("Scheduling"), 76,
                             &TScheduleMonthsFrame::staticMetaObject, {}});
    RegisterCustomersUi();
    RegisterPaymentsUi();
    RegisterScheduleCustomerPicker();
    RegisterTransactionsUi();
    // Reports: each settings form runs its reports until closed.
    RegisterActionHandler({QStringLiteral("InstallerActivityAction"), [](TMainForm *form) {
                               TInstallerReportSettingsForm settings(form);
                               if (TSchedulingData *data = SchedulingData()) {
                                   // The bays and label captions, as the schedule page loads them.
                                   if (data->SchedulerStorage().ResourceCount() == 0) {
                                       // An empty storage means no bays have been loaded yet, for
                                       // example when the report is opened before the schedule.
                                       // Bays already loaded are used as they are.
                                       data->LoadSchedulingOptions(true);
                                       data->LoadBayResources(data->SchedulerStorage());
                                   }
                                   // The form gets a pointer to the module's own storage, not a
                                   // copy. Without a module the form still opens, but with no
                                   // resources set.
                                   settings.SetResources(&data->SchedulerStorage());
                               }
                               settings.exec();
                           }});
    RegisterActionHandler({QStringLiteral("PaymentReportAction"),
                           [](TMainForm *form) { TPaymentReportSettingsForm(form).exec(); }});
    RegisterActionHandler({QStringLiteral("TransactionReportAction"),
                           [](TMainForm *form) { TTransactionReportSettingsForm(form).exec(); }});
    // The transaction editor: launchers, schedulers and the new-transaction actions.
    RegisterTransactionEditor();
}

// Returns true for a known message even when there is no module to act on it, so the result says
// whose message it is and not whether anything was done. RegisterBackOfficeUi routes 0x801, 0x802
// and 0x806 here; the cases for 0x803 to 0x805 serve direct calls.
bool HandleBackOfficeMessage(int message, long long wParam)
{
    TSchedulingData *data = SchedulingData();
    switch (message) {
    case WM_BAYS_MOVED:
        if (data)
            data->HandleBaysMoved(wParam);
        return true;
    case WM_QB_WRONG_COMPANY_FILE:
    case WM_QB_ENABLE_UAC:
    case WM_QB_AUTO_LOGIN:
    case WM_QB_ITEM_IN_USE:
        // The failed operation may have left its window disabled.
        if (QWidget *active = QApplication::activeWindow())
            active->setEnabled(true);
        // Comes after the window is enabled, because handling the error can bring up a dialog.
        if (data)
            data->HandleQuickBooksError(message);
        return true;
    case WM_EDITOR_CLOSED:
        if (data)
            data->HandleEditorClosed();
        return true;
    default:
        return false;
    }
}

// False both without a module and while QuickBooks is not configured.
bool CanRecycleQuickBooksData()
{
    TSchedulingData *data = SchedulingData();
    return data && data->IsQuickBooksConfigured();
}

void RecycleQuickBooksData(const std::function<void(const QString &text)> &status)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    // Lives to the end of the function, so the busy cursor also covers the status calls and is
    // undone when an exception leaves.
    const BusyCursorScope busy;
    try {
        // Cached lists are dropped here and not read again, so success says nothing about whether
        // QuickBooks can be reached.
        data->RecycleQBData();
    } catch (const Exception &error) {
        // `status` may be an empty function, and calling one would throw, so it is tested before
        // both uses.
        if (status)
            status(QStringLiteral("QuickBooks data was not refreshed: %1").arg(error.Message()));
        // Passes the same exception on with its own type. Exceptions of other types skip this
        // block and leave without a status text.
        throw;
    }
    if (status)
        status(QStringLiteral("QuickBooks data refreshed at %1. Each list is read again from QuickBooks when it is next "
                          "used.")
               .arg(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat)));
}

void NewAppointment()
{
    // The new event is created first and then handed to the editor; without a module neither
    // happens.
    if (TSchedulingData *data = SchedulingData())
        data->EditAppointment(data->CreateNewEvent());
}

bool CanCreateTransactions()
{
    // The module alone is not enough: the editor's factory must have been registered too.
    return SchedulingData() && HasTransactionEditorFactory();
}

void AskUserToCheckQuickBooksChanges()
{
    // The function is stored and run when a change needs the user's word. The parent window is
    // therefore the one active at the time of the question, not at installation.
    TQBUnsettledChange::SetChecker([](const QString &question) {
        switch (AskMessageBox(MessageKind::Confirmation, question,
                              TaskDialogButton::Yes | TaskDialogButton::No | TaskDialogButton::Cancel, mrCancel,
                              QApplication::activeWindow())) {
        case mrYes:
            return TQBUnsettledChange::TCheck::There;
        case mrNo:
            return TQBUnsettledChange::TCheck::NotThere;
        // Cancel, or any result other than Yes or No, leaves the change undecided; it is not
        // counted as missing from QuickBooks.
        default:
            return TQBUnsettledChange::TCheck::Undecided;
        }
    });
}

void BackOfficeStartup()
{
    // Must come before TellStoredQuickBooksChanges, since settling a stored change may need this
    // question.
    AskUserToCheckQuickBooksChanges();
    if (TSchedulingData *data = SchedulingData())
        data->PromptForNPDReport();
    // Changes sent to QuickBooks whose answers never came are asked about.
    CrashReporter::Instance().Guard([] { TellStoredQuickBooksChanges(QApplication::activeWindow()); });
    // Card charges whose payment QuickBooks may lack are offered again.
    CrashReporter::Instance().Guard([] { OfferOpenChargeJournalRows(QApplication::activeWindow()); });
}

void TellStoredQuickBooksChanges(QWidget *parent)
{
    TSchedulingData *data = SchedulingData();
    // With no module, no configured QuickBooks or no pending change the start goes on without a
    // message, and SettleStored is not called.
    if (!data || !data->IsQuickBooksConfigured() || TQBPendingChanges().All().isEmpty())
        return;
    // SettleStored is called once for the current connection, then one message box is shown per
    // change it returns. Made and OtherFile appear as information, every other outcome as a
    // warning.
    for (const TQBUnsettledChange::TSettled &settled : TQBUnsettledChange::SettleStored(data->GetConnectionString()))
        ShowMessageBox(settled.Outcome == TQBUnsettledChange::TOutcome::Made ||
                               settled.Outcome == TQBUnsettledChange::TOutcome::OtherFile
                           ? MessageKind::Information
                           : MessageKind::Warning,
                       settled.Notice, parent);
}

} // namespace korv
