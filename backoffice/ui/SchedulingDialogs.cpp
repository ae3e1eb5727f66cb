/*
 * Puts the scheduling module's questions and notices on screen as task dialogs, and opens the
 * windows it needs. Fixed texts sit in one table: MakeSchedulingDialog turns the row of a kind
 * into a TaskDialog, a method executes it over the active window, and its modal result becomes the
 * caller's answer. Dialogs whose texts come wholly from the caller are built by hand instead. Two
 * things outlast a call: the product notice, held from ShowUpcSynch to CloseUpcSynch, and the
 * window that EnableActiveForm disabled, held until it is enabled again.
 */
#include "qelMiscFuncs.h"
#include "SchedulingDialogs.h"

#include "fMain.h"
#include "uUnopenedLink.h"
#include "fQuickBooksOptions.h"
#include "fQuickBooksWizard.h"
#include "fSchedulingOptions.h"
#include "uApplicationServices.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace korv {

namespace {

// Looked up anew at each call, so a dialog belongs to whichever window is active at that moment.
// The result is null when no window of the application is active, and the callers pass that on as
// it is.
QWidget *Parent()
{
    return QApplication::activeWindow();
}

// Keeps both halves of the outcome: the modal result and whether the verification box was ticked.
// DeleteAppointment, RescheduleInvoiced and ChangeInstallers do not store the tick themselves, so
// acting on it is left to their caller.
TSchedulingChoice Choice(const TaskDialogResult &result)
{
    return {result.modalResult, result.verificationChecked};
}

// One command link of a dialog; an empty caption is no link.
struct TDialogLink {
    // A view does not own its characters. The table's texts are string literals, which live as
    // long as the program; a view of a temporary QString would dangle here.
    QStringView Caption;
    QStringView Info;
    int Result = mrNone;
};

// One dialog of the module, as its task dialog shows it. A text left empty is
// not set; an expandable text comes with the "More information" captions.
struct TDialogRow {
    // The rows name these fields with designated initialisers, which C++ requires in declaration
    // order. Moving a field here means reordering the rows that set it; a new field needs a
    // default, or rows that omit it get an empty value unnoticed.
    TSchedulingDialogKind Kind;
    QStringView Title = {};
    QStringView Instruction = {};
    QStringView Content = {};
    TaskDialogIcon Icon = TaskDialogIcon::None;
    QStringView Header = {};
    // Handed over together with Header, so it has no effect in a row without a header text.
    // FooterIcon depends on Footer in the same way.
    TaskDialogIcon HeaderIcon = TaskDialogIcon::None;
    QStringView ExpandedText = {};
    // Applied even when ExpandedText is empty: the debug rows set it although their text arrives
    // only in DebugConfirm.
    bool Expanded = false;
    bool ExpandedInFooter = false;
    QStringView Verification = {};
    QStringView Footer = {};
    TaskDialogIcon FooterIcon = TaskDialogIcon::None;
    TaskDialogButtons Buttons = {};
    // Room for three links. A row with fewer leaves the remaining captions empty, and a fourth
    // does not compile until the array grows.
    TDialogLink Links[3] = {};
    int DefaultResult = mrNone;
    // Rows that ask a yes-or-no question replace this default, so that dismissing the dialog gives
    // one of their own answers. For Delete that is mrNo, but for Unfound it is mrYes, which keeps
    // the association.
    int CancelResult = mrCancel;
    // The product synchronisation notice: a marquee on top that cannot be cancelled.
    bool Progress = false;
};

// Shared by the three rows whose methods return a TSchedulingChoice, the type that can carry the
// tick back to the caller.
constexpr QStringView DoNotShowAgain = u"Do not show this prompt again.";

// The debug confirmations differ in their texts only; the details are added
// when one is asked.
constexpr TDialogRow DebugRow(TSchedulingDialogKind kind, QStringView title, QStringView instruction,
                              QStringView content, QStringView allowInfo, QStringView cancelInfo)
{
    // The three results are what DebugConfirm translates: mrYes allows, mrNo refuses and mrAbort
    // asks for the debug information. As the cancel result is mrNo too, dismissing the dialog
    // refuses the change. ExpandedText stays empty here, so MakeSchedulingDialog sets neither that
    // text nor its captions for these rows.
    return {.Kind = kind,
            .Title = title,
            .Instruction = instruction,
            .Content = content,
            .Header = u"Debug Confirmation Dialog",
            .HeaderIcon = TaskDialogIcon::Shield,
            .Expanded = true,
            .ExpandedInFooter = true,
            .Footer = u"This dialog was enabled by running the program with /debug",
            .FooterIcon = TaskDialogIcon::Information,
            .Links = {{u"Allow", allowInfo, mrYes},
                      {u"Cancel", cancelInfo, mrNo},
                      {u"Display Debug Information",
                       u"Display detailed debug information with the option to mail a bug report.", mrAbort}},
            .CancelResult = mrNo};
}

using K = TSchedulingDialogKind;

// Searched by Kind, so the order of the rows is free, but the first match wins and a second row of
// the same kind would never be reached. The results given to the links are an agreement with the
// methods further down: swapping mrYes and mrNo in Unfound, for example, would make
// WorkOrderNotFound report the opposite answer. Defaults are chosen row by row: mrNo for Delete,
// mrYes for Reschedule.
constexpr TDialogRow DialogRows[] = {
    {.Kind = K::Delete,
     .Title = u"Delete Confirmation",
     .Instruction = u"Delete appointment",
     .Content = u"Are you sure you want to delete the selected appointment?",
     .Icon = TaskDialogIcon::Confirmation,
     .ExpandedText = u"Any associated transactions will NOT be deleted, and will still be availabe in from the Browse "
                     u"Transactions screen.",
     .Verification = DoNotShowAgain,
     .Links = {{u"Yes, delete", u"Delete the selected appointment.", mrYes},
               {u"No", u"Do not delete the selected appointment.", mrNo}},
     .DefaultResult = mrNo,
     .CancelResult = mrNo},
    {.Kind = K::Reschedule,
     .Title = u"Rescheduling appointment",
     .Instruction = u"Appointment has an invoice",
     .Content = u"You are trying to reschedule an appointment for which an invoice has already been created. Are you "
                u"sure you want to reschedule this appointment?",
     .Icon = TaskDialogIcon::Confirmation,
     .ExpandedText =
         u"One legitimate reason you may want to do this is if an invoice was created to take a pre-payment.",
     .Verification = DoNotShowAgain,
     .Links = {{u"Yes, reschedule",
                u"I understand that this appointment has already had an invoice created, and still wish to "
                u"reschedule.",
                mrYes},
               {u"Do not reschedule", u"I do not wish to reschedule this appointment at this time.", mrNo}},
     .DefaultResult = mrYes,
     .CancelResult = mrNo},
    // Its texts and links name the technicians: the caller adds them.
    {.Kind = K::ChangeInstallers,
     .Icon = TaskDialogIcon::Confirmation,
     .Verification = DoNotShowAgain,
     .DefaultResult = mrYes,
     .CancelResult = mrNo},
    {.Kind = K::Unfound,
     .Title = u"Associated Work Order",
     .Instruction = u"Work Order not found.",
     .Content = u"The work order associated with this appointment was not found in QuickBooks. It has either been "
                u"deleted in QuickBooks or resides in a different company file.",
     .Icon = TaskDialogIcon::Warning,
     .Links = {{u"Keep Association",
                u"Keep the specified work order associated with this appointment even though it cannot be found. "
                u"The work order will not be updated.",
                mrYes},
               {u"Remove Association", u"Remove the associated work order from the appointment.", mrNo}},
     .DefaultResult = mrYes,
     .CancelResult = mrYes},
    {.Kind = K::UpcSynch,
     .Title = u"Synching Products",
     .Instruction = u"Synching Product UPC's with QuickBooks",
     .Content = u"The scanned UPC was not found. This may be a new product. Please wait while your product UPC's "
                u"are synchronized with QuickBooks.",
     .Icon = TaskDialogIcon::Information,
     .ExpandedText = u"Synchronization may take several seconds depending on the number of inventory items in "
                     u"QuickBooks, but should only be necessary when new items are added.",
     .Expanded = true,
     .Progress = true},
    {.Kind = K::NPDPrompt,
     .Title = u"NPD Group",
     .Instruction = u"NPD Group Participation",
     .Content = u"Thank you for enrolling as one of the NPD Group's retailer partners. This software makes it simple "
                u"to submit weekly NPD reports.\n\nAre you ready to setup your NPD reports and submit your first "
                u"report?",
     .Icon = TaskDialogIcon::Confirmation,
     .Footer = u"You can setup NPD reporting at any time by clicking the NPD Report button on the Sales & "
               u"Scheduling tab of the application.      ",
     .FooterIcon = TaskDialogIcon::Information,
     .Links = {{u"Yes, I am ready",
                u"I have my partner ID, username and password from NPD Group and am ready to submit a report.", mrYes},
               {u"No I am not ready", u"I am not ready to setup and submit my first NPD report.", mrNo}},
     .DefaultResult = mrYes,
     .CancelResult = mrNo},
    DebugRow(K::DebugDelete, u"Delete Scheduled Appointment", u"Allow deletion of a scheduled appointment",
             u"The program is trying to delete a scheduled appointment. Are you sure you want the scheduled "
             u"appointment deleted?",
             u"Allow the program to delete the scheduled appointment.",
             u"Do not allow the program to delete the scheduled appointment."),
    DebugRow(K::DebugDupe, u"Schedule Duplicate Appointment", u"Allow scheduling of a duplicate appointment",
             u"The program is trying to schedule a duplicate appointment. Are you sure you want to allow the "
             u"scheduling of a duplicate appointment?",
             u"Allow the program to schedule a duplicate appointment.",
             u"Do not allow the program to schedule a duplicate appointment."),
    DebugRow(K::DebugUpdate, u"Update Associated Work Order", u"Allow updating of an associated work order",
             u"The program is trying to update an existing appointment, changing the work order with which it is "
             u"associated. Do you want to allow this change?",
             u"Allow the program to change the associated work order.",
             u"Do not allow the program to change the work order associated with the appointment."),
    {.Kind = K::WrongCompanyFile,
     .Title = u"QuickBooks Company File",
     .Instruction = u"Different Company File Open",
     .Content = u"A different company file is currently open in QuickBooks than is specified in the QuickBooks "
                u"Integration section of the Scheduling Options.\n\nTo procede, the same company file must be open "
                u"in QuickBooks as specified in the QuickBooks Integration options.",
     .Icon = TaskDialogIcon::Warning,
     .Footer = u"This can happen after restoring a QuickBooks backup or portable file if the user restored the data "
               u"as a different file name.",
     .FooterIcon = TaskDialogIcon::Information,
     .Links = {{u"Run the QuickBooks Wizard",
                u"Display the QuickBooks Setup Wizard to guide me through selecting a company file.", mrOk},
               {u"Display QuickBooks Integration options", u"Display the QuickBooks Integration options", mrYes},
               {u"Cancel", u"I will open the proper company file within QuickBooks before continuing.", mrCancel}},
     .DefaultResult = mrOk},
    {.Kind = K::EnableUAC,
     .Title = u"User Account Control",
     .Instruction = u"User account control disabled",
     .Content = u"There was an error communicating with QuickBooks. This can be caused by having User Account "
                u"Control (UAC) disabled under Windows Vista.\n\nIn order for applications to communicate with "
                u"QuickBooks under Windows Vista, UAC must be enabled.",
     .Icon = TaskDialogIcon::Warning,
     .Footer = u"This is a requirement set forth by Intuit.",
     .Buttons = TaskDialogButton::Cancel,
     .Links = {{u"Learn how to enable UAC",
                u"Click here to visit Microsoft's support site outlining how to enable UAC under Windows Vista.", mrOk},
               {u"More information on QuickBooks and UAC",
                u"Click here to visit Intuit's website detailing UAC requirements in order for applications to "
                u"interface with QuickBooks under Windows Vista.",
                mrYes}},
     .DefaultResult = mrOk},
    {.Kind = K::AutoLogin,
     .Title = u"Automatic Login",
     .Instruction = u"Automatic login failed",
     .Content = u"The program was unable to automatically login to the QuickBooks company file.\n\nThe QuickBooks "
                u"administrator must grant permission for automatic login through the Integrated Application "
                u"preferences.  If such permission was already granted, the administrator must revoke permission, "
                u"then grant the permission again.",
     .Icon = TaskDialogIcon::Warning,
     .Buttons = TaskDialogButton::Ok},
    {.Kind = K::ItemInUse,
     .Title = u"Item In Use",
     .Instruction = u"Unable to save changes",
     .Content = u"There was an error saving changes because the current transaction or customer is being edited in "
                u"QuickBooks.\n\nPlease switch to QuickBooks and close any open transaction or customer windows, and "
                u"then try again.",
     .Icon = TaskDialogIcon::Warning,
     .Buttons = TaskDialogButton::Ok},
};

} // namespace

// Copies a row of the table into a new dialog and hands it over unshown, so that a caller can
// still add texts or links before executing it, as ChangeInstallers and DebugConfirm do. The
// caller owns the dialog.
std::unique_ptr<TaskDialog> MakeSchedulingDialog(TSchedulingDialogKind kind)
{
    auto dialog = std::make_unique<TaskDialog>();
    const auto row = std::find_if(std::begin(DialogRows), std::end(DialogRows),
                                  [kind](const TDialogRow &r) { return r.Kind == kind; });
    // A kind without a row gives a blank dialog and not a null pointer, which is why callers use
    // the result without checking it.
    if (row == std::end(DialogRows))
        return dialog;
    TaskDialog &d = *dialog;
    // Runs the setter only for a text that is present, converting the view to an owned QString
    // first. An empty text therefore leaves the dialog's own state untouched instead of
    // overwriting it.
    const auto set = [](QStringView text, auto &&apply) {
        if (!text.isEmpty())
            apply(text.toString());
    };
    set(row->Title, [&d](const QString &t) { d.SetTitle(t); });
    set(row->Instruction, [&d](const QString &t) { d.SetInstruction(t); });
    set(row->Content, [&d](const QString &t) { d.SetContent(t); });
    d.SetMainIcon(row->Icon);
    set(row->Header, [&](const QString &t) { d.SetHeader(t, row->HeaderIcon); });
    set(row->ExpandedText, [&d](const QString &t) {
        // The captions belong to the expandable text and are set only with it. A dialog that gets
        // its expanded text later, as in DebugConfirm, does not receive them.
        d.SetExpandedText(t);
        d.SetExpandCaptions(QStringLiteral("More information"), QStringLiteral("Less information"));
    });
    d.SetExpanded(row->Expanded);
    d.SetExpandedInFooter(row->ExpandedInFooter);
    set(row->Verification, [&d](const QString &t) { d.SetVerificationText(t); });
    set(row->Footer, [&](const QString &t) { d.SetFooter(t, row->FooterIcon); });
    d.SetCommonButtons(row->Buttons);
    // Looks at all three slots and skips the empty ones, so links are added in table order.
    // NPDPrompt, for instance, fills two slots and gets two links.
    for (const TDialogLink &link : row->Links)
        if (!link.Caption.isEmpty())
            d.AddCommandLink(link.Caption.toString(), link.Info.toString(), link.Result);
    d.SetDefaultResult(row->DefaultResult);
    d.SetCancelResult(row->CancelResult);
    // With cancelling switched off the user cannot dismiss this dialog, so whoever shows it must
    // also close it from code. ShowUpcSynch and CloseUpcSynch are that pair.
    if (row->Progress) {
        d.SetProgressBar(true, true);
        d.SetTopMost(true);
        d.SetAllowCancel(false);
    }
    return dialog;
}

// Constructor and destructor are defined here because the header only forward-declares TaskDialog.
// The unique_ptr member needs the complete type to delete its dialog, and this is where that type
// is known.
TSchedulingDialogs::TSchedulingDialogs() = default;
TSchedulingDialogs::~TSchedulingDialogs() = default;

// Only an explicit Retry gives saRetry. Dismissing the dialog counts as mrOk and so returns saOk,
// which means that a caller looping on saRetry ends its loop when the user closes the window.
int TSchedulingDialogs::CompanyFileAccess(const QString &text)
{
    TaskDialog dialog;
    dialog.SetMainIcon(TaskDialogIcon::Information);
    dialog.SetContent(text);
    dialog.SetCommonButtons(TaskDialogButtons(TaskDialogButton::Ok) | TaskDialogButton::Retry);
    dialog.SetCancelResult(mrOk);
    return dialog.Execute(Parent()).modalResult == mrRetry ? saRetry : saOk;
}

// Anything other than Yes, dismissal included, returns saNo, so a memo is not confirmed for update
// by closing the question.
int TSchedulingDialogs::ConfirmMemoUpdate(const QString &question)
{
    TaskDialog dialog;
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    dialog.SetContent(question);
    dialog.SetCommonButtons(TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No);
    dialog.SetCancelResult(mrNo);
    return dialog.Execute(Parent()).modalResult == mrYes ? saYes : saNo;
}

TSchedulingChoice TSchedulingDialogs::DeleteAppointment()
{
    // The temporary unique_ptr lives until the end of the full expression, so the dialog stays
    // alive while it executes and while Choice copies the two values out of its result.
    return Choice(MakeSchedulingDialog(TSchedulingDialogKind::Delete)->Execute(Parent()));
}

TSchedulingChoice TSchedulingDialogs::RescheduleInvoiced()
{
    // Dismissing this dialog gives mrNo, the same as its second link, although the row's default
    // result is mrYes.
    return Choice(MakeSchedulingDialog(TSchedulingDialogKind::Reschedule)->Execute(Parent()));
}

// Completes a row that holds only the icon, verification text and results. Both arguments are
// wording to be put into sentences: with "technicians" the title reads "Adjust technicians" and
// the instruction "Adjust technicians for appointment".
TSchedulingChoice TSchedulingDialogs::ChangeInstallers(const QString &technicians, const QString &installBay)
{
    const auto dialog = MakeSchedulingDialog(TSchedulingDialogKind::ChangeInstallers);
    dialog->SetTitle(QStringLiteral("Adjust ") + technicians);
    dialog->SetInstruction(QStringLiteral("Adjust ") + technicians + QStringLiteral(" for appointment"));
    dialog->SetContent(QStringLiteral("You have changed the ") + installBay +
                       QStringLiteral(" for the current appointment. Would you like to adjust the list of ") +
                       technicians + QStringLiteral(" associated with the appointment?"));
    // Must carry mrYes, because the row has already named that as the default result. The link
    // below must carry mrNo likewise, to match the row's cancel result.
    dialog->AddCommandLink(QStringLiteral("Yes, adjust ") + technicians,
                           QStringLiteral("I would like to open the appointment and adjust the list of ") +
                               technicians + QStringLiteral(" associated with it."),
                           mrYes);
    dialog->AddCommandLink(QStringLiteral("Do not adjust"),
                           QStringLiteral("I do not wish to adjust the ") + technicians +
                               QStringLiteral(" associated with this appointment at this time."),
                           mrNo);
    return Choice(dialog->Execute(Parent()));
}

int TSchedulingDialogs::WorkOrderNotFound()
{
    // Tests for mrNo and not for mrYes, so the association is given up only when the user picks
    // that link. Every other outcome returns saYes and keeps it.
    return MakeSchedulingDialog(TSchedulingDialogKind::Unfound)->Execute(Parent()).modalResult == mrNo ? saNo : saYes;
}

void TSchedulingDialogs::ShowUpcSynch()
{
    // Kept in a member because the notice has to stay up after this method returns. Calling this
    // again replaces the pointer, which destroys the earlier dialog.
    m_upcSynch = MakeSchedulingDialog(TSchedulingDialogKind::UpcSynch);
    m_upcSynch->Show(Parent());
    // Lets the notice be drawn before the caller starts its work; a caller that keeps the thread
    // busy would otherwise leave it unpainted. Other waiting events are handled here too, so slots
    // may run before this returns.
    QApplication::processEvents();
}

void TSchedulingDialogs::CloseUpcSynch()
{
    // The pointer is empty when no notice was shown or it was closed already, so an extra call
    // does no harm.
    if (m_upcSynch)
        m_upcSynch->Close();
    m_upcSynch.reset();
}

int TSchedulingDialogs::NPDPrompt()
{
    // The reverse of WorkOrderNotFound: only mrYes counts as consent, and dismissal returns saNo.
    return MakeSchedulingDialog(TSchedulingDialogKind::NPDPrompt)->Execute(Parent()).modalResult == mrYes ? saYes
                                                                                                          : saNo;
}

int TSchedulingDialogs::DebugConfirm(TDebugDialog dialog, const QString &details)
{
    // A value that is neither Delete nor Duplicate ends up as DebugUpdate. A new TDebugDialog
    // value would therefore show the work order texts until it gets its own branch.
    const auto kind = dialog == TDebugDialog::Delete      ? TSchedulingDialogKind::DebugDelete
                      : dialog == TDebugDialog::Duplicate ? TSchedulingDialogKind::DebugDupe
                                                          : TSchedulingDialogKind::DebugUpdate;
    const auto task = MakeSchedulingDialog(kind);
    // Has to come after the dialog is made and before it is executed. The row already asks for the
    // expanded state in the footer, so the details are open from the start.
    task->SetExpandedText(details);
    const int result = task->Execute(Parent()).modalResult;
    // Three outcomes and not two: saAbort tells the caller that debug information was asked for,
    // which is neither permission nor a plain refusal. Results other than mrYes and mrAbort become
    // saNo.
    return result == mrYes ? saYes : result == mrAbort ? saAbort : saNo;
}

int TSchedulingDialogs::WrongCompanyFile()
{
    // Returns the raw modal result and not an sa code. The caller tells the links apart by it:
    // mrOk for the wizard, mrYes for the integration options, mrCancel for leaving things as they
    // are. Nothing is opened here.
    return MakeSchedulingDialog(TSchedulingDialogKind::WrongCompanyFile)->Execute(Parent()).modalResult;
}

int TSchedulingDialogs::EnableUAC()
{
    // Also a raw modal result: mrOk and mrYes stand for the two help links, and opening a page is
    // left to the caller.
    return MakeSchedulingDialog(TSchedulingDialogKind::EnableUAC)->Execute(Parent()).modalResult;
}

void TSchedulingDialogs::AutoLoginFailed()
{
    // The result is dropped, since the only button is Ok and there is nothing to decide. ItemInUse
    // does the same.
    MakeSchedulingDialog(TSchedulingDialogKind::AutoLogin)->Execute(Parent());
}

void TSchedulingDialogs::ItemInUse()
{
    MakeSchedulingDialog(TSchedulingDialogKind::ItemInUse)->Execute(Parent());
}

bool TSchedulingDialogs::RunQuickBooksWizard()
{
    TQuickBooksWizardForm wizard(Parent());
    // Runs the wizard to its end before returning. Only acceptance gives true; cancelling or
    // closing it gives false.
    return wizard.exec() == QDialog::Accepted;
}

void TSchedulingDialogs::ApplyMainFormSettings()
{
    // Does nothing when there is no main form. CheckQuickBooksRunning and RunNPDReportAction guard
    // their lookups in the same way, so the caller is not told that the request had no effect.
    if (TMainForm *form = MainForm())
        form->ApplySettings();
}

void TSchedulingDialogs::ShowOptions(const QString &frame)
{
    TSchedulingOptionsForm form(Parent());
    // The comparison is exact and case-sensitive. Any other text, an empty one included, opens the
    // form without choosing a frame. The frame is chosen before ShowModal so that it is in place
    // when the form appears.
    if (frame == QLatin1StringView("QuickBooks"))
        form.ShowOptionsFrame<TQuickBooksOptions>();
    form.ShowModal();
}

void TSchedulingDialogs::CheckQuickBooksRunning()
{
    if (IApplicationServices *data = ApplicationServices())
        data->CheckQuickBooksRunning();
}

void TSchedulingDialogs::RunNPDReportAction()
{
    // The action is found by its name, so renaming it in the main form makes this call do nothing,
    // without an error.
    if (TMainForm *form = MainForm())
        if (QAction *action = form->Action(QStringLiteral("NpdReportAction")))
            action->trigger();
}

void TSchedulingDialogs::OpenWebPage(const QString &url)
{
    const QUrl address(url);
    // Only web addresses go further; other schemes, such as file, are dropped silently. QUrl
    // stores the scheme in lower case, so "HTTP" passes as well. Text without a scheme yields an
    // empty one and is dropped too.
    if (address.scheme() == QLatin1StringView("http") || address.scheme() == QLatin1StringView("https"))
        OpenLinkOrShowAddress(address, QApplication::activeWindow());
}

void TSchedulingDialogs::EnableActiveForm(bool enabled)
{
    // The window disabled is the one enabled again, whichever is active by then.
    if (!enabled) {
        // Only one window is remembered, so a disabling call needs its enabling call before the
        // next disabling one. With no active window the pointer is null, and the later enabling
        // call does nothing.
        m_disabledForm = QApplication::activeWindow();
        if (m_disabledForm)
            m_disabledForm->setEnabled(false);
    } else if (m_disabledForm) {
        // The QPointer turns null if the window was destroyed in the meantime, so a deleted window
        // is not touched here.
        m_disabledForm->setEnabled(true);
        m_disabledForm = nullptr;
    }
}

int AskUpdateCustomerInformation(QWidget *parent, TqelSettings *settings, const TSettingKey<int> &setting,
                                 const TCustomerUpdateTexts &texts)
{
    // Missing settings are treated like a missing answer, so both lead to the question.
    const int stored = settings ? setting.Get(*settings) : -1;
    if (stored != -1)
        return stored;
    TaskDialog dialog;
    dialog.SetTitle(texts.Title);
    dialog.SetInstruction(texts.Instruction);
    dialog.SetContent(texts.Content);
    dialog.AddCommandLink(QStringLiteral("Update Customer Information"), texts.UpdateNote, mrYes);
    dialog.AddCommandLink(QStringLiteral("Do not Update"), texts.KeepNote, mrCancel);
    dialog.SetDefaultResult(mrYes);
    dialog.SetVerificationText(QStringLiteral("Assume this response from now on."));
    const TaskDialogResult result = dialog.Execute(parent);
    // The stored number runs against the usual sense of a yes: mrYes becomes 0 and anything else
    // 1. A refusal is stored just like a consent when the box is ticked, and the next call then
    // returns that 1 without asking.
    const int answer = result.modalResult == mrYes ? 0 : 1;
    if (result.verificationChecked && settings)
        setting.Set(*settings, answer);
    return answer;
}

} // namespace korv
