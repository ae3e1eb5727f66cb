/*
 * Shows the merchant ticket dialogs modally over the active window, handing each the caller's
 * registry key before it runs. Neither method passes the dialog's result back to the caller.
 */
#include "QuickBooksUi.h"

#include "fQBMerchantConnection.h"
#include "fQBMerchantSession.h"
#include "uQBCCAuthorize.h"

#include <QApplication>

namespace korv {
namespace {

class TMerchantTicketDialogs : public IQBMerchantTicketPrompt {
public:
    void ShowConnectionSetup(const QString &registryKey) override
    {
        TMerchantConnectionForm form(QApplication::activeWindow());
        form.SetRegistryKey(registryKey);
        form.exec();
    }
    void ShowSessionLogin(const QString &registryKey) override
    {
        TMerchantSessionForm form(QApplication::activeWindow());
        form.SetRegistryKey(registryKey);
        form.exec();
    }
};

} // namespace

void RegisterQuickBooksUi()
{
    // Static because its address is handed on and must stay valid after this function returns.
    static TMerchantTicketDialogs dialogs;
    SetQBMerchantTicketPrompt(&dialogs);
}

} // namespace korv
