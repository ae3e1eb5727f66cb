#pragma once

// What the back office's data module asks of its windows, and the private
// messages of the main window it posts; shared by the module's units.

#include <QString>

namespace korv {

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

} // namespace korv
