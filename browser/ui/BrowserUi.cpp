#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fDocuments.h"
#include "fForums.h"
#include "fManufacturers.h"
#include "fProductDetails.h"
#include "fProducts.h"
#include "fVehicleCategories.h"
#include "uBrowserFrames.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterCategoryFrames();
    RegisterNavigationGroup({400, QStringLiteral("VehiclesGroup"), QStringLiteral("Vehicles"), 34,
                             &TVehicleCategoriesFrame::staticMetaObject, {}});
    RegisterPage<TDocumentsPage>(QStringLiteral("Document Browse"), 23);
    RegisterPage<TProductsPage>(QStringLiteral("Product Browse"), 45);
    RegisterManufacturersPage();
    RegisterPage<TForumsPage>(QStringLiteral("Community Forums"), 48);
    UseProductDetailsFrame();
}

void UseProductDetailsFrame()
{
    TProductPageSeams &seams = ProductPageSeams();
    seams.CreateDetails = [](QWidget *parent) -> QWidget * { return new TProductDetailsFrame(parent); };
    seams.ShowProduct = [](QWidget *details, TkxProduct *product) {
        static_cast<TProductDetailsFrame *>(details)->ShowProduct(product);
    };
    seams.UpdateDetailsAppearance = [](QWidget *details) {
        static_cast<TProductDetailsFrame *>(details)->UpdateAppearance();
    };
}

} // namespace korv
