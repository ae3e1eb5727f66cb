#include "BrowserUi.h"

#include "MainFormTables.h"

namespace korv {

void RegisterBrowserUi()
{
}

} // namespace korv
