/*
 * Recognises four QuickBooks errors by the code in their text and turns each into a message posted
 * to the main window, which later comes back through HandleQuickBooksError to show a dialog. A
 * filter that returns false leaves the error to the crash reporter. Posting lets the failed
 * operation unwind before a dialog opens.
 */
#include "uQuickBooksErrorFilters.h"

#include "CrashReporter.h"
#include "PrivateMessage.h"
#include "WindowsFacts.h"
#include "ibqErrors.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uQuickBooksConnection.h"
#include "uSchedulingPrompts.h"
#include "uSettingKeys.h"

namespace korv {

namespace {

// Where the two links of the user-account-control dialog lead.
const TSettingKey<QString> UACHelpURLSetting{
    u"UACHelpURL", QStringLiteral("https://support.microsoft.com/windows/user-account-control-settings")};
const TSettingKey<QString> QBUACHelpURLSetting{
    u"QBUACHelpURL", QStringLiteral("https://quickbooks.intuit.com/learn-support/")};
// Whether the error is the integrator's QuickBooks error carrying the code text.
bool IsQBErrorWith(const std::exception &error, const char *code)
{
    // The cast gives null for other kinds of error, which then do not match. The colon is part of
    // the code, so 602: does not match a text with 6021.
    const auto *qb = dynamic_cast<const EIBizQB *>(&error);
    return qb && qb->Message().toUpper().contains(QLatin1StringView(code));
}

} // namespace

TQuickBooksErrorFilters::TQuickBooksErrorFilters(TkxApplicationContext &context, TQuickBooksConnection &connection,
                                                 ISchedulingPrompts *const &prompts)
    : m_context(context), m_connection(connection), m_prompts(prompts)
{
}

void TQuickBooksErrorFilters::Register()
{
    CrashReporter &reporter = CrashReporter::Instance();
    for (auto filter : {&TQuickBooksErrorFilters::FilterWrongCompanyFile, &TQuickBooksErrorFilters::FilterEnableUAC,
                        &TQuickBooksErrorFilters::FilterAutoLogin, &TQuickBooksErrorFilters::FilterItemInUse})
        m_filterIds.push_back(reporter.AddFilter([this, filter](const std::exception &error) {
            return (this->*filter)(error);
        }));
}

TQuickBooksErrorFilters::~TQuickBooksErrorFilters()
{
    for (int id : m_filterIds)
        CrashReporter::Instance().RemoveFilter(id);
}

bool TQuickBooksErrorFilters::FilterWrongCompanyFile(const std::exception &error)
{
    if (!IsQBErrorWith(error, "602:"))
        return false;
    PostMainWindowMessage(WM_QB_WRONG_COMPANY_FILE);
    return true;
}

bool TQuickBooksErrorFilters::FilterEnableUAC(const std::exception &error)
{
    if (!IsQBErrorWith(error, "606:"))
        return false;
    const bool running = m_connection.IsQuickBooksRunning();
    // The error is claimed on Windows versions above 5 when QuickBooks is running or user account
    // control is off. On version 6 with the control on and QuickBooks closed, it stays with the
    // crash reporter.
    if (!(WindowsFacts().MajorVersion() > 5 && (running || !WindowsFacts().UACEnabled())))
        return false;
    PostMainWindowMessage(WM_QB_ENABLE_UAC);
    return true;
}

bool TQuickBooksErrorFilters::FilterAutoLogin(const std::exception &error)
{
    if (!IsQBErrorWith(error, "851:"))
        return false;
    if (!m_connection.IsQuickBooksInstalled())
        return false;
    PostMainWindowMessage(WM_QB_AUTO_LOGIN);
    return true;
}

bool TQuickBooksErrorFilters::FilterItemInUse(const std::exception &error)
{
    if (!IsQBErrorWith(error, "809:"))
        return false;
    PostMainWindowMessage(WM_QB_ITEM_IN_USE);
    return true;
}

void TQuickBooksErrorFilters::HandleQuickBooksError(int message)
{
    // The failed operation's busy level was left raised when it unwound.
    EndBusyCursor();
    // This check comes after the busy level has ended, so the cursor recovers even when there are
    // no prompts to show a dialog.
    if (!m_prompts)
        return;
    switch (message) {
    case WM_QB_WRONG_COMPANY_FILE:
        switch (m_prompts->WrongCompanyFile()) {
        // The answers stand for the dialog's two ways on: OK runs the set-up wizard and Yes opens
        // the QuickBooks options. Other answers change nothing.
        case saOk:
            m_connection.RunQuickBooksWizard();
            break;
        case saYes:
            m_connection.ShowOptions(QStringLiteral("QuickBooks"));
            break;
        default:
            break;
        }
        break;
    case WM_QB_ENABLE_UAC:
        switch (m_prompts->EnableUAC()) {
        case saOk:
            m_prompts->OpenWebPage(UACHelpURLSetting.Get(*m_context.GetSettings()));
            break;
        case saYes:
            m_prompts->OpenWebPage(QBUACHelpURLSetting.Get(*m_context.GetSettings()));
            break;
        default:
            break;
        }
        break;
    case WM_QB_AUTO_LOGIN:
        m_prompts->AutoLoginFailed();
        break;
    case WM_QB_ITEM_IN_USE:
        m_prompts->ItemInUse();
        break;
    default:
        break;
    }
}

} // namespace korv
