#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fForums.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterPage<TForumsPage>(QStringLiteral("Community Forums"), 48);
}

} // namespace korv
