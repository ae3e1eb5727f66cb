#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fManufacturers.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterManufacturersPage();
}

} // namespace korv
