#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fBrowse.h"
#include "fInfo.h"
#include "fSelect.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterPage<TSelectPage>(QStringLiteral("Vehicle Selection"), 21);
    RegisterPage<TBrowsePage>(QStringLiteral("Vehicle Browse"), 22);
    RegisterPage<TInfoPage>(QStringLiteral("Vehicle Information"), 34);
}

} // namespace korv
