#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fVehicleCategories.h"
#include "uBrowserFrames.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterCategoryFrames();
    RegisterNavigationGroup({400, QStringLiteral("VehiclesGroup"), QStringLiteral("Vehicles"), 34,
                             &TVehicleCategoriesFrame::staticMetaObject, {}});
}

} // namespace korv
