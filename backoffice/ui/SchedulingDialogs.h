#pragma once

#include "dmScheduling.h"
#include "qelSettings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QWidget;

namespace korv {

class TaskDialog;

// The scheduling data module's questions and notices as task dialogs, and
// the windows it opens.
class TSchedulingDialogs : public ISchedulingPrompts {
public:
    TSchedulingDialogs();
    ~TSchedulingDialogs() override;

    int CompanyFileAccess(const QString &text) override;
    int ConfirmMemoUpdate(const QString &question) override;
    TSchedulingChoice DeleteAppointment() override;
    TSchedulingChoice RescheduleInvoiced() override;
    TSchedulingChoice ChangeInstallers(const QString &technicians, const QString &installBay) override;
    int WorkOrderNotFound() override;
    void ShowUpcSynch() override;
    void CloseUpcSynch() override;
    int NPDPrompt() override;
    int DebugConfirm(TDebugDialog dialog, const QString &details) override;
    int WrongCompanyFile() override;
    int EnableUAC() override;
    void AutoLoginFailed() override;
    void ItemInUse() override;
    bool RunQuickBooksWizard() override;
    void ApplyMainFormSettings() override;
    void ShowOptions(const QString &frame) override;
    void CheckQuickBooksRunning() override;
    void RunNPDReportAction() override;
    void OpenWebPage(const QString &url) override;
    void EnableActiveForm(bool enabled) override;

private:
    std::unique_ptr<TaskDialog> m_upcSynch;
    QPointer<QWidget> m_disabledForm;
};

// Builds one of the module's dialogs (tests look at the texts).
enum class TSchedulingDialogKind {
    Delete, Reschedule, ChangeInstallers, Unfound, UpcSynch, NPDPrompt, DebugDelete, DebugDupe, DebugUpdate,
    WrongCompanyFile, EnableUAC, AutoLogin, ItemInUse,
};
std::unique_ptr<TaskDialog> MakeSchedulingDialog(TSchedulingDialogKind kind);

// The texts of one "Update Customer Information" question.
struct TCustomerUpdateTexts {
    QString Title;
    QString Instruction;
    QString Content;
    QString UpdateNote;
    QString KeepNote;
};

// Whether changed information goes to the customer's record: the stored
// answer, or the question when none is stored (-1). 0 updates, anything else
// does not; a ticked verification box stores the answer. Without settings
// the question is asked every time.
int AskUpdateCustomerInformation(QWidget *parent, TqelSettings *settings, const TSettingKey<int> &setting,
                                 const TCustomerUpdateTexts &texts);

} // namespace korv
