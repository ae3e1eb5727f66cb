#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fVehicleCategories.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterNavigationGroup({400, QStringLiteral("VehiclesGroup"), QStringLiteral("Vehicles"), 34,
                             &TVehicleCategoriesFrame::staticMetaObject, {}});
}

} // namespace korv
