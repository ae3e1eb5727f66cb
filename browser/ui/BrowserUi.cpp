#include "BrowserUi.h"

#include "MainFormTables.h"
#include "uBrowserFrames.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterCategoryFrames();
}

} // namespace korv
