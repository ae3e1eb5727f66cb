#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fAbout.h"
#include "fBrowse.h"
#include "fDocuments.h"
#include "fForums.h"
#include "fHome.h"
#include "fInfo.h"
#include "fMain.h"
#include "fManufacturers.h"
#include "fPreview.h"
#include "fProductDetails.h"
#include "fProducts.h"
#include "fSelect.h"
#include "fTranslate.h"
#include "fVehicleCategories.h"
#include "uBrowserFrames.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterPage<THomePage>(QStringLiteral("KORV Home"), 20);
    RegisterPage<TPreviewPage>(QStringLiteral("Document Preview"), 47);
    RegisterPage<TSelectPage>(QStringLiteral("Vehicle Selection"), 21);
    RegisterPage<TBrowsePage>(QStringLiteral("Vehicle Browse"), 22);
    RegisterPage<TInfoPage>(QStringLiteral("Vehicle Information"), 34);
    RegisterCategoryFrames();
    RegisterNavigationGroup({400, QStringLiteral("VehiclesGroup"), QStringLiteral("Vehicles"), 34,
                             &TVehicleCategoriesFrame::staticMetaObject, {}});
    RegisterPage<TDocumentsPage>(QStringLiteral("Document Browse"), 23);
    RegisterPage<TProductsPage>(QStringLiteral("Product Browse"), 45);
    RegisterManufacturersPage();
    RegisterPage<TForumsPage>(QStringLiteral("Community Forums"), 48);
    UseProductDetailsFrame();
    RegisterTranslateFrame([](TMainForm *, QWidget *parent) { return new TTranslateFrame(parent); });
    RegisterActionHandler({QStringLiteral("TranslationAction"), [](TMainForm *form) { form->ToggleTranslatePanel(); }});
    RegisterActionHandler({QStringLiteral("AboutAction"), [](TMainForm *form) {
                               TAboutForm about(form);
                               about.exec();
                           }});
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
