// Pictures of the product and document pages.

#include "ProductPagesFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using ProductPagesScreens = ProductPagesTest;

// The product and document pages, the products with a search shown.
TEST_F(ProductPagesScreens, ProductsAndDocuments)
{
    const QString shots = ScreenFolder();
    // Both settings are made before the page is constructed, so it starts out with them.
    SetUniversal(true);
    UseProductDetailsFrame();
    TProductsPage page(nullptr);
    page.resize(1000, 760);
    page.show();
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    page.PageActivated();
    // Handles the events already pending, without a timed wait, so anything started by a later
    // timer wouldn't be in the picture.
    QApplication::processEvents();
    SaveGrab(page, QDir(shots).filePath(u"ProductsPage.png"_s));
    page.SearchPanel()->SearchEdit()->setText(u"remote"_s);
    // The search is run explicitly after its text is set, so the picture doesn't depend on typing
    // or Enter.
    page.SearchPanel()->RunSearch();
    QApplication::processEvents();
    SaveGrab(page, QDir(shots).filePath(u"ProductsPageSearch.png"_s));

    TDocumentsPage documents(nullptr);
    documents.resize(900, 420);
    documents.show();
    // Category 12 has to exist in the test data, as its pointer is used at once. Its documents are
    // loaded before the page is given category 1.
    TkxDocumentCategory *audio = BrowserState()->GetDocumentCategories()->FindById(12);
    audio->Documents()->Load(false, false);
    documents.ShowCategory(BrowserState()->GetDocumentCategories()->FindById(1), -1);
    documents.PageActivated();
    QApplication::processEvents();
    SaveGrab(documents, QDir(shots).filePath(u"DocumentsPage.png"_s));
}

} // namespace
} // namespace korv::test
