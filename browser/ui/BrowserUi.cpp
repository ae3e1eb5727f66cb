#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fDocuments.h"
#include "fProducts.h"

namespace korv {

void RegisterBrowserUi()
{
    RegisterPage<TDocumentsPage>(QStringLiteral("Document Browse"), 23);
    RegisterPage<TProductsPage>(QStringLiteral("Product Browse"), 45);
}

} // namespace korv
