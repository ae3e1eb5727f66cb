#include "SchedulingDialogs.h"

#include "fMain.h"
#include "fQuickBooksOptions.h"
#include "fQuickBooksWizard.h"
#include "fSchedulingOptions.h"
#include "uApplicationServices.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QUrl>
#include <QVBoxLayout>

namespace korv {

namespace {

const QString MoreInformation = QStringLiteral("More information");
const QString LessInformation = QStringLiteral("Less information");
const QString DoNotShowAgain = QStringLiteral("Do not show this prompt again.");

QWidget *Parent()
{
    return QApplication::activeWindow();
}

void Debug(TaskDialog &dialog, const QString &title, const QString &instruction, const QString &content,
           const QString &allowInfo, const QString &cancelInfo)
{
    dialog.SetTitle(title);
    dialog.SetInstruction(instruction);
    dialog.SetContent(content);
    dialog.SetHeader(QStringLiteral("Debug Confirmation Dialog"), TaskDialogIcon::Shield);
    dialog.SetFooter(QStringLiteral("This dialog was enabled by running the program with /debug"),
                     TaskDialogIcon::Information);
    dialog.SetExpandedInFooter(true);
    dialog.SetExpanded(true);
    dialog.SetCommonButtons({});
    dialog.AddCommandLink(QStringLiteral("Allow"), allowInfo, mrYes);
    dialog.AddCommandLink(QStringLiteral("Cancel"), cancelInfo, mrNo);
    dialog.AddCommandLink(QStringLiteral("Display Debug Information"),
                          QStringLiteral("Display detailed debug information with the option to mail a bug report."),
                          mrAbort);
    dialog.SetCancelResult(mrNo);
}

TSchedulingChoice Choice(const TaskDialogResult &result)
{
    return {result.modalResult, result.verificationChecked};
}

} // namespace

std::unique_ptr<TaskDialog> MakeSchedulingDialog(TSchedulingDialogKind kind)
{
    auto dialog = std::make_unique<TaskDialog>();
    TaskDialog &d = *dialog;
    using K = TSchedulingDialogKind;
    switch (kind) {
    case K::Delete:
        d.SetTitle(QStringLiteral("Delete Confirmation"));
        d.SetInstruction(QStringLiteral("Delete appointment"));
        d.SetMainIcon(TaskDialogIcon::Confirmation);
        d.SetContent(QStringLiteral("Are you sure you want to delete the selected appointment?"));
        d.SetExpandedText(QStringLiteral("Any associated transactions will NOT be deleted, and will still be availabe "
                                         "in from the Browse Transactions screen."));
        d.SetExpandCaptions(MoreInformation, LessInformation);
        d.SetVerificationText(DoNotShowAgain);
        d.SetCommonButtons({});
        d.AddCommandLink(QStringLiteral("Yes, delete"), QStringLiteral("Delete the selected appointment."), mrYes);
        d.AddCommandLink(QStringLiteral("No"), QStringLiteral("Do not delete the selected appointment."), mrNo);
        d.SetDefaultResult(mrNo);
        d.SetCancelResult(mrNo);
        break;
    case K::Reschedule:
        d.SetTitle(QStringLiteral("Rescheduling appointment"));
        d.SetInstruction(QStringLiteral("Appointment has an invoice"));
        d.SetMainIcon(TaskDialogIcon::Confirmation);
        d.SetContent(QStringLiteral("You are trying to reschedule an appointment for which an invoice has already "
                                    "been created. Are you sure you want to reschedule this appointment?"));
        d.SetExpandedText(QStringLiteral(
            "One legitimate reason you may want to do this is if an invoice was created to take a pre-payment."));
        d.SetExpandCaptions(MoreInformation, LessInformation);
        d.SetVerificationText(DoNotShowAgain);
        d.SetCommonButtons({});
        d.AddCommandLink(QStringLiteral("Yes, reschedule"),
                         QStringLiteral("I understand that this appointment has already had an invoice created, and "
                                        "still wish to reschedule."),
                         mrYes);
        d.AddCommandLink(QStringLiteral("Do not reschedule"),
                         QStringLiteral("I do not wish to reschedule this appointment at this time."), mrNo);
        d.SetDefaultResult(mrYes);
        d.SetCancelResult(mrNo);
        break;
    case K::ChangeInstallers:
        d.SetMainIcon(TaskDialogIcon::Confirmation);
        d.SetVerificationText(DoNotShowAgain);
        d.SetCommonButtons({});
        d.SetDefaultResult(mrYes);
        d.SetCancelResult(mrNo);
        break;
    case K::Unfound:
        d.SetTitle(QStringLiteral("Associated Work Order"));
        d.SetInstruction(QStringLiteral("Work Order not found."));
        d.SetMainIcon(TaskDialogIcon::Warning);
        d.SetContent(QStringLiteral("The work order associated with this appointment was not found in QuickBooks. It "
                                    "has either been deleted in QuickBooks or resides in a different company file."));
        d.SetCommonButtons({});
        d.AddCommandLink(QStringLiteral("Keep Association"),
                         QStringLiteral("Keep the specified work order associated with this appointment even though "
                                        "it cannot be found. The work order will not be updated."),
                         mrYes);
        d.AddCommandLink(QStringLiteral("Remove Association"),
                         QStringLiteral("Remove the associated work order from the appointment."), mrNo);
        d.SetDefaultResult(mrYes);
        d.SetCancelResult(mrYes);
        break;
    case K::UpcSynch:
        d.SetTitle(QStringLiteral("Synching Products"));
        d.SetInstruction(QStringLiteral("Synching Product UPC's with QuickBooks"));
        d.SetMainIcon(TaskDialogIcon::Information);
        d.SetContent(QStringLiteral("The scanned UPC was not found. This may be a new product. Please wait while "
                                    "your product UPC's are synchronized with QuickBooks."));
        d.SetExpandedText(QStringLiteral("Synchronization may take several seconds depending on the number of "
                                         "inventory items in QuickBooks, but should only be necessary when new items "
                                         "are added."));
        d.SetExpandCaptions(MoreInformation, LessInformation);
        d.SetExpanded(true);
        d.SetCommonButtons({});
        d.SetProgressBar(true, true);
        d.SetTopMost(true);
        d.SetAllowCancel(false);
        break;
    case K::NPDPrompt:
        d.SetTitle(QStringLiteral("NPD Group"));
        d.SetInstruction(QStringLiteral("NPD Group Participation"));
        d.SetMainIcon(TaskDialogIcon::Confirmation);
        d.SetContent(QStringLiteral("Thank you for enrolling as one of the NPD Group's retailer partners. This "
                                    "software makes it simple to submit weekly NPD reports.\n\nAre you ready to setup "
                                    "your NPD reports and submit your first report?"));
        d.SetFooter(QStringLiteral("You can setup NPD reporting at any time by clicking the NPD Report button on the "
                                   "Sales & Scheduling tab of the application.      "),
                    TaskDialogIcon::Information);
        d.SetCommonButtons({});
        d.AddCommandLink(QStringLiteral("Yes, I am ready"),
                         QStringLiteral("I have my partner ID, username and password from NPD Group and am ready to "
                                        "submit a report."),
                         mrYes);
        d.AddCommandLink(QStringLiteral("No I am not ready"),
                         QStringLiteral("I am not ready to setup and submit my first NPD report."), mrNo);
        d.SetDefaultResult(mrYes);
        d.SetCancelResult(mrNo);
        break;
    case K::DebugDelete:
        Debug(d, QStringLiteral("Delete Scheduled Appointment"), QStringLiteral("Allow deletion of a scheduled appointment"),
              QStringLiteral("The program is trying to delete a scheduled appointment. Are you sure you want the "
                             "scheduled appointment deleted?"),
              QStringLiteral("Allow the program to delete the scheduled appointment."),
              QStringLiteral("Do not allow the program to delete the scheduled appointment."));
        break;
    case K::DebugDupe:
        Debug(d, QStringLiteral("Schedule Duplicate Appointment"),
              QStringLiteral("Allow scheduling of a duplicate appointment"),
              QStringLiteral("The program is trying to schedule a duplicate appointment. Are you sure you want to "
                             "allow the scheduling of a duplicate appointment?"),
              QStringLiteral("Allow the program to schedule a duplicate appointment."),
              QStringLiteral("Do not allow the program to schedule a duplicate appointment."));
        break;
    case K::DebugUpdate:
        Debug(d, QStringLiteral("Update Associated Work Order"),
              QStringLiteral("Allow updating of an associated work order"),
              QStringLiteral("The program is trying to update an existing appointment, changing the work order with "
                             "which it is associated. Do you want to allow this change?"),
              QStringLiteral("Allow the program to change the associated work order."),
              QStringLiteral("Do not allow the program to change the work order associated with the appointment."));
        break;
    case K::WrongCompanyFile:
        d.SetTitle(QStringLiteral("QuickBooks Company File"));
        d.SetInstruction(QStringLiteral("Different Company File Open"));
        d.SetMainIcon(TaskDialogIcon::Warning);
        d.SetContent(QStringLiteral("A different company file is currently open in QuickBooks than is specified in "
                                    "the QuickBooks Integration section of the Scheduling Options.\n\nTo procede, the "
                                    "same company file must be open in QuickBooks as specified in the QuickBooks "
                                    "Integration options."));
        d.SetFooter(QStringLiteral("This can happen after restoring a QuickBooks backup or portable file if the user "
                                   "restored the data as a different file name."),
                    TaskDialogIcon::Information);
        d.SetCommonButtons({});
        d.AddCommandLink(QStringLiteral("Run the QuickBooks Wizard"),
                         QStringLiteral("Display the QuickBooks Setup Wizard to guide me through selecting a company "
                                        "file."),
                         mrOk);
        d.AddCommandLink(QStringLiteral("Display QuickBooks Integration options"),
                         QStringLiteral("Display the QuickBooks Integration options"), mrYes);
        d.AddCommandLink(QStringLiteral("Cancel"),
                         QStringLiteral("I will open the proper company file within QuickBooks before continuing."),
                         mrCancel);
        d.SetDefaultResult(mrOk);
        break;
    case K::EnableUAC:
        d.SetTitle(QStringLiteral("User Account Control"));
        d.SetInstruction(QStringLiteral("User account control disabled"));
        d.SetMainIcon(TaskDialogIcon::Warning);
        d.SetContent(QStringLiteral("There was an error communicating with QuickBooks. This can be caused by having "
                                    "User Account Control (UAC) disabled under Windows Vista.\n\nIn order for "
                                    "applications to communicate with QuickBooks under Windows Vista, UAC must be "
                                    "enabled."));
        d.SetFooter(QStringLiteral("This is a requirement set forth by Intuit."));
        d.SetCommonButtons(TaskDialogButton::Cancel);
        d.AddCommandLink(QStringLiteral("Learn how to enable UAC"),
                         QStringLiteral("Click here to visit Microsoft's support site outlining how to enable UAC "
                                        "under Windows Vista."),
                         mrOk);
        d.AddCommandLink(QStringLiteral("More information on QuickBooks and UAC"),
                         QStringLiteral("Click here to visit Intuit's website detailing UAC requirements in order for "
                                        "applications to interface with QuickBooks under Windows Vista."),
                         mrYes);
        d.SetDefaultResult(mrOk);
        break;
    case K::AutoLogin:
        d.SetTitle(QStringLiteral("Automatic Login"));
        d.SetInstruction(QStringLiteral("Automatic login failed"));
        d.SetMainIcon(TaskDialogIcon::Warning);
        d.SetCommonButtons(TaskDialogButton::Ok);
        d.SetContent(QStringLiteral("The program was unable to automatically login to the QuickBooks company file."
                                    "\n\nThe QuickBooks administrator must grant permission for automatic login "
                                    "through the Integrated Application preferences.  If such permission was already "
                                    "granted, the administrator must revoke permission, then grant the permission "
                                    "again."));
        break;
    case K::ItemInUse:
        d.SetTitle(QStringLiteral("Item In Use"));
        d.SetInstruction(QStringLiteral("Unable to save changes"));
        d.SetMainIcon(TaskDialogIcon::Warning);
        d.SetCommonButtons(TaskDialogButton::Ok);
        d.SetContent(QStringLiteral("There was an error saving changes because the current transaction or customer is "
                                    "being edited in QuickBooks.\n\nPlease switch to QuickBooks and close any open "
                                    "transaction or customer windows, and then try again."));
        break;
    }
    return dialog;
}

TSchedulingDialogs::TSchedulingDialogs() = default;
TSchedulingDialogs::~TSchedulingDialogs() = default;

int TSchedulingDialogs::CompanyFileAccess(const QString &text)
{
    TaskDialog dialog;
    dialog.SetMainIcon(TaskDialogIcon::Information);
    dialog.SetContent(text);
    dialog.SetCommonButtons(TaskDialogButtons(TaskDialogButton::Ok) | TaskDialogButton::Retry);
    dialog.SetCancelResult(mrOk);
    return dialog.Execute(Parent()).modalResult == mrRetry ? saRetry : saOk;
}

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
    return Choice(MakeSchedulingDialog(TSchedulingDialogKind::Delete)->Execute(Parent()));
}

TSchedulingChoice TSchedulingDialogs::RescheduleInvoiced()
{
    return Choice(MakeSchedulingDialog(TSchedulingDialogKind::Reschedule)->Execute(Parent()));
}

TSchedulingChoice TSchedulingDialogs::ChangeInstallers(const QString &technicians, const QString &installBay)
{
    const auto dialog = MakeSchedulingDialog(TSchedulingDialogKind::ChangeInstallers);
    dialog->SetTitle(QStringLiteral("Adjust ") + technicians);
    dialog->SetInstruction(QStringLiteral("Adjust ") + technicians + QStringLiteral(" for appointment"));
    dialog->SetContent(QStringLiteral("You have changed the ") + installBay +
                       QStringLiteral(" for the current appointment. Would you like to adjust the list of ") +
                       technicians + QStringLiteral(" associated with the appointment?"));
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
    return MakeSchedulingDialog(TSchedulingDialogKind::Unfound)->Execute(Parent()).modalResult == mrNo ? saNo : saYes;
}

void TSchedulingDialogs::ShowUpcSynch()
{
    m_upcSynch = MakeSchedulingDialog(TSchedulingDialogKind::UpcSynch);
    m_upcSynch->Show(Parent());
    QApplication::processEvents();
}

void TSchedulingDialogs::CloseUpcSynch()
{
    if (m_upcSynch)
        m_upcSynch->Close();
    m_upcSynch.reset();
}

int TSchedulingDialogs::NPDPrompt()
{
    return MakeSchedulingDialog(TSchedulingDialogKind::NPDPrompt)->Execute(Parent()).modalResult == mrYes ? saYes
                                                                                                          : saNo;
}

int TSchedulingDialogs::DebugConfirm(TDebugDialog dialog, const QString &details)
{
    const auto kind = dialog == TDebugDialog::Delete      ? TSchedulingDialogKind::DebugDelete
                      : dialog == TDebugDialog::Duplicate ? TSchedulingDialogKind::DebugDupe
                                                          : TSchedulingDialogKind::DebugUpdate;
    const auto task = MakeSchedulingDialog(kind);
    task->SetExpandedText(details);
    const int result = task->Execute(Parent()).modalResult;
    return result == mrYes ? saYes : result == mrAbort ? saAbort : saNo;
}

int TSchedulingDialogs::WrongCompanyFile()
{
    return MakeSchedulingDialog(TSchedulingDialogKind::WrongCompanyFile)->Execute(Parent()).modalResult;
}

int TSchedulingDialogs::EnableUAC()
{
    return MakeSchedulingDialog(TSchedulingDialogKind::EnableUAC)->Execute(Parent()).modalResult;
}

void TSchedulingDialogs::AutoLoginFailed()
{
    MakeSchedulingDialog(TSchedulingDialogKind::AutoLogin)->Execute(Parent());
}

void TSchedulingDialogs::ItemInUse()
{
    MakeSchedulingDialog(TSchedulingDialogKind::ItemInUse)->Execute(Parent());
}

bool TSchedulingDialogs::RunQuickBooksWizard()
{
    TQuickBooksWizardForm wizard(Parent());
    return wizard.exec() == QDialog::Accepted;
}

void TSchedulingDialogs::ApplyMainFormSettings()
{
    if (TMainForm *form = MainForm())
        form->ApplySettings();
}

void TSchedulingDialogs::ShowOptions(const QString &frame)
{
    TSchedulingOptionsForm form(Parent());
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
    if (TMainForm *form = MainForm())
        if (QAction *action = form->Action(QStringLiteral("NpdReportAction")))
            action->trigger();
}

void TSchedulingDialogs::OpenWebPage(const QString &url)
{
    const QUrl address(url);
    if (address.scheme() == QLatin1StringView("http") || address.scheme() == QLatin1StringView("https"))
        QDesktopServices::openUrl(address);
}

void TSchedulingDialogs::EnableActiveForm(bool enabled)
{
    // The window disabled is the one enabled again, whichever is active by then.
    if (!enabled) {
        m_disabledForm = QApplication::activeWindow();
        if (m_disabledForm)
            m_disabledForm->setEnabled(false);
    } else if (m_disabledForm) {
        m_disabledForm->setEnabled(true);
        m_disabledForm = nullptr;
    }
}

int AskUpdateCustomerInformation(QWidget *parent, TqelSettings *settings, const TSettingKey<int> &setting,
                                 const TCustomerUpdateTexts &texts)
{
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
    const int answer = result.modalResult == mrYes ? 0 : 1;
    if (result.verificationChecked && settings)
        setting.Set(*settings, answer);
    return answer;
}

} // namespace korv
