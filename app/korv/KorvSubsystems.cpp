/*
 * Registers the four user interface areas by calling their functions in a fixed order.
 */
#include "KorvSubsystems.h"

#include "BackOfficeUi.h"
#include "BrowserUi.h"
#include "CalculatorsUi.h"
#include "QuickBooksUi.h"

namespace korv {

void RegisterKorvSubsystems()
{
    RegisterQuickBooksUi();
    RegisterCalculatorsUi();
    RegisterBackOfficeUi();
    RegisterBrowserUi();
}

} // namespace korv
