#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fAbout.h"
#include "fHome.h"
#include "fMain.h"
#include "fPreview.h"
#include "fTranslate.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterPage<THomePage>(QStringLiteral("KORV Home"), 20);
    RegisterPage<TPreviewPage>(QStringLiteral("Document Preview"), 47);
    RegisterTranslateFrame([](TMainForm *, QWidget *parent) { return new TTranslateFrame(parent); });
    RegisterActionHandler({QStringLiteral("TranslationAction"), [](TMainForm *form) { form->ToggleTranslatePanel(); }});
    RegisterActionHandler({QStringLiteral("AboutAction"), [](TMainForm *form) {
                               TAboutForm about(form);
                               about.exec();
                           }});
}

} // namespace korv
