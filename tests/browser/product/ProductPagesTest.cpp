// The product and document pages, driving the real widgets, with the data
// module's session on the test services (the embedded server library).

#include "ProductPagesFixture.h"
#include "InkContrast.h"

namespace korv::test {
namespace {

// The empty product list is asserted first, because it proves that the rows below come from the
// loaded maps and not from products in memory.
TEST_F(ProductPagesTest, ACategoryListsItsSubcategoriesFromTheMapsBeforeItsProductsLoad)
{
    TProductsPage page(nullptr);
    TkxProductCategory *starters = ProductCategory(1);
    ASSERT_NE(starters, nullptr);
    ASSERT_EQ(starters->Products()->GetCount(), 0);
    page.ShowCategory(starters, CatalogueFilter);
    // 1-Way holds a non-universal product (Corvane's); 2-Way only a
    // universal one, listed once universal products show.
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"+1-Way Remote Starters"}));
    SetUniversal(true);
    page.RefreshPage();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"+1-Way Remote Starters", "+2-Way Remote Starters"}));
    const auto *model = page.ProductsModel();
    EXPECT_EQ(model->item(0, TProductsBase::DescriptionColumn)->text(),
              u"Category for distinguishing 1-way remote starter products"_s);
    // These accessors take a model row. Row 1 is a category, so it yields a category and no
    // product; row 2 is past the end of the two rows and yields null.
    EXPECT_EQ(page.GetRowProductCategory(1), ProductCategory(12));
    EXPECT_EQ(page.GetRowProduct(1), nullptr);
    EXPECT_EQ(page.GetRowProductCategory(2), nullptr);
}

TEST_F(ProductPagesTest, CatalogueRowsFollowTheManufacturerAndUniversalSettings)
{
    TProductsPage page(nullptr);
    // The products have to be in memory here, since the rows for the category's own products are
    // built from them.
    TkxProductCategory *oneWay = LoadedCategory(11);
    page.ShowCategory(oneWay, CatalogueFilter);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4"})) << "universal products hidden";
    SetUniversal(true);
    page.RefreshPage();
    // Products in the order of the list.
    EXPECT_EQ(Rows(*page.ProductsGrid()),
              QStringList({"+Digital Remote Starters", "CV-TH4", "VL-4200", "VL-BP1", "VL-KIT1"}));
    // A product's type column holds the name of its category. Rows relies on this: only the texts
    // "Product Category" and "Document Category" earn the plus sign.
    EXPECT_EQ(page.ProductsModel()->item(1, TProductsBase::TypeColumn)->text(), u"1-Way Remote Starters"_s);
    EXPECT_EQ(page.ProductsModel()->item(1, TProductsBase::ManufacturerColumn)->text(), u"Corvane"_s);
    EXPECT_EQ(page.GetRowProduct(1)->PartNumber, u"CV-TH4"_s);
    // Row 0 is the subcategory, so the four products occupy rows 1 to 4 and row 5 is the first one
    // past the end.
    EXPECT_EQ(page.GetRowProduct(4)->PartNumber, u"VL-KIT1"_s);
    EXPECT_EQ(page.GetRowProduct(5), nullptr);
    // Corvane unchecked: its products go; with Nordhaven unchecked too the
    // third level has no shown manufacturer left.
    SetChecked(2, false);
    SetChecked(4, false);
    page.RefreshPage();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"VL-4200", "VL-BP1", "VL-KIT1"}));
    // The manufacturers of the shown products are known for the details.
    EXPECT_GE(m_data->GetManufacturers()->IndexOfManufacturerId(1), 0);
    // Manufacturer 2 has just been unchecked and is still found: unchecking hides rows but does
    // not take the manufacturer out of this list.
    EXPECT_GE(m_data->GetManufacturers()->IndexOfManufacturerId(2), 0);
}

TEST_F(ProductPagesTest, AProductWithoutDescriptionSaysSo)
{
    TkxProductCategory *category = NewCategory();
    TkxProduct *product = category->Products()->Add();
    product->PartNumber = u"AV-1"_s;
    // Id 6 is among those the fixture checks, so the row is not hidden by the manufacturer
    // setting. The description is deliberately the one text left unset.
    product->ManufacturerId = 6;
    product->Manufacturer = u"Arclight Video"_s;
    TProductsPage page(nullptr);
    page.ShowCategory(category, CatalogueFilter);
    ASSERT_EQ(Rows(*page.ProductsGrid()), QStringList({"AV-1"}));
    EXPECT_EQ(page.ProductsModel()->item(0, TProductsBase::DescriptionColumn)->text(),
              u"No description available at this time"_s);
}

TEST_F(ProductPagesTest, VehicleModeListsTheVehiclesProductsAndCategoriesTheMapsName)
{
    SetUniversal(true);
    TkxProductCategory *starters = ProductCategory(1);
    TkxProductCategory *oneWay = LoadedCategory(11);
    // Only ids 5001 and 5003 are assigned to the vehicle. The other products stay in the same
    // list, so the expected two rows show that the filter works on the products and not on the
    // category.
    for (int i = 0; i < oneWay->Products()->GetCount(); ++i) {
        TkxProduct *product = oneWay->Products()->GetItem(i);
        if (product->ProductId == 5001 || product->ProductId == 5003)
            product->SetVehicleId(SampleVehicle);
    }
    TProductsPage page(nullptr);
    page.ShowCategory(oneWay, SampleVehicle);
    // Digital Remote Starters, listed in catalogue mode, is gone too, because nothing ties it to
    // the vehicle.
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4", "VL-4200"}));
    // 2-Way holds no product of the vehicle in memory; the vehicle's map
    // names a shown manufacturer for it.
    page.ShowCategory(starters, SampleVehicle);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"+1-Way Remote Starters"}));
    kxIntegerIntegerArrayArray *map = BrowserState()->GetVehicleCategoryNonUniversalManufacturers();
    auto entry = std::make_unique<kxIntegerIntegerArray>();
    // The entry reads as category 12 with manufacturer 1. It is filled before the move, since the
    // local pointer is empty once the map has taken ownership.
    entry->Id = 12;
    entry->GetItems()->Add(1);
    map->Add(std::move(entry));
    page.RefreshPage();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"+1-Way Remote Starters", "+2-Way Remote Starters"}));
    // Manufacturer 1 is the only one in the entry for category 12, so unchecking it removes 2-Way
    // again. 1-Way stays, as it still holds CV-TH4 of manufacturer 2 for the vehicle.
    SetChecked(1, false);
    page.RefreshPage();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"+1-Way Remote Starters"}));
}

TEST_F(ProductPagesTest, SortingKeepsCategoriesOnTheirSideInBothDirections)
{
    SetUniversal(true);
    TProductsPage page(nullptr);
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    DataGrid *grid = page.ProductsGrid();
    // Ascending order puts the category above the products and descending order puts it below
    // them, so the second list is the exact reverse of the first.
    grid->SortByColumn(TProductsBase::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(*grid), QStringList({"+Digital Remote Starters", "CV-TH4", "VL-4200", "VL-BP1", "VL-KIT1"}));
    grid->SortByColumn(TProductsBase::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(Rows(*grid), QStringList({"VL-KIT1", "VL-BP1", "VL-4200", "CV-TH4", "+Digital Remote Starters"}));
    // Only the first row is compared, which leaves the order of products by manufacturer to the
    // rank test. value(0) gives an empty string on an empty list, so a grid without rows fails the
    // check instead of crashing.
    grid->SortByColumn(TProductsBase::ManufacturerColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(*grid).value(0), u"+Digital Remote Starters"_s);
}

TEST_F(ProductPagesTest, TheManufacturerColumnSortsByRankUnrankedLastThenByName)
{
    // Manufacturers ranked 2, unranked, 1 and 1.
    TkxProductCategory *category = NewCategory();
    // The names are chosen against the ranks: sorting by name alone would give 1, 2, 3, 4, while
    // rank followed by name gives 3, 4, 1, 2.
    const struct {
        int id;
        const char16_t *name;
        int rank;
    } makers[] = {{1, u"A Ranked Two", 2}, {2, u"B Unranked", -1}, {3, u"C Ranked One", 1},
                  {4, u"D Ranked One", 1}};
    for (const auto &maker : makers) {
        TkxProduct *product = category->Products()->Add();
        product->PartNumber = u"P-"_s + QString::number(maker.id);
        product->ManufacturerId = maker.id;
        product->Manufacturer = QString::fromUtf16(maker.name);
        SetRank(maker.id, maker.rank);
    }
    // The page is a temporary that is destroyed at the end of this statement; the rules are kept
    // by value and used after it. The ranks must be set before this point.
    const TProductRowRules rules = TProductsPage(nullptr).Rules();
    // Rank 1 comes before rank 2 although "C" sorts after "A", so the rank is compared ahead of
    // the name.
    EXPECT_LT(rules.CompareManufacturers(3, u"C"_s, 1, u"A"_s), 0);
    // Manufacturer 2 has rank -1. As a plain number it would come before rank 2, but unranked
    // manufacturers go last.
    EXPECT_GT(rules.CompareManufacturers(2, u"B"_s, 1, u"A"_s), 0);
    // Both have rank 1, so the name decides. The next check keeps the tie and differs only in
    // case: "C" is U+0043 and "c" is U+0063, so the capital comes first.
    EXPECT_LT(rules.CompareManufacturers(3, u"C"_s, 4, u"D"_s), 0);
    EXPECT_LT(rules.CompareManufacturers(3, u"C"_s, 4, u"c"_s), 0) << "ordinal: capitals first";

    TProductsPage page(nullptr);
    page.ShowCategory(category, CatalogueFilter);
    page.ProductsGrid()->SortByColumn(TProductsBase::ManufacturerColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"P-3", "P-4", "P-1", "P-2"}));
    // Descending order reverses the whole list, so the unranked P-2 moves to the top instead of
    // staying last.
    page.ProductsGrid()->SortByColumn(TProductsBase::ManufacturerColumn, Qt::DescendingOrder);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"P-2", "P-1", "P-4", "P-3"}));
}

TEST_F(ProductPagesTest, SearchTurnsRedOrBlueAndCancelShowsTheCategoryAgain)
{
    SetUniversal(true);
    TProductsPage page(nullptr);
    page.show();
    TkxProductCategory *oneWay = LoadedCategory(11);
    page.ShowCategory(oneWay, CatalogueFilter);
    TSearchPanel *panel = page.SearchPanel();
    panel->SearchEdit()->setText(u"nothing like it"_s);
    // Goes through the Return key to cover the edit's key handling; other tests call RunSearch
    // directly.
    QTest::keyClick(panel->SearchEdit(), Qt::Key_Return);
    // A search without a match empties the grid; the category's rows do not stay behind.
    EXPECT_EQ(page.ProductsModel()->rowCount(), 0);
    EXPECT_TRUE(ReadsAs(panel->TextColor(), Qt::red, panel->SearchEdit()->palette().color(QPalette::Base)));

    panel->SearchEdit()->setText(u"remote"_s);
    QTest::keyClick(panel->SearchEdit(), Qt::Key_Return);
    ASSERT_GT(page.ProductsModel()->rowCount(), 0);
    EXPECT_EQ(panel->TextColor(), QColor(Qt::blue));
    // While results are shown, the type column reads "Search Results" in place of the category's
    // name, and the search action turns into Cancel. The action is therefore triggered below to
    // leave the results.
    EXPECT_EQ(page.ProductsModel()->item(0, TProductsBase::TypeColumn)->text(), u"Search Results"_s);
    EXPECT_EQ(panel->SearchAction()->text(), u"Cancel"_s);
    EXPECT_TRUE(page.IsShowingResults());
    EXPECT_EQ(page.findChild<TGridHighlightDelegate *>()->SearchText(), u"remote"_s);

    panel->SearchAction()->trigger();
    EXPECT_FALSE(page.IsShowingResults());
    // One subcategory and four products, the full content of category 11 with universal products
    // shown.
    EXPECT_EQ(Rows(*page.ProductsGrid()).size(), 5);
    EXPECT_EQ(panel->SearchEdit()->text(), QString::fromUtf16(TSearchPanel::PromptText));
}

TEST_F(ProductPagesTest, HiddenSearchResultsGetNoRow)
{
    TProductsPage page(nullptr);
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    page.SearchPanel()->SearchEdit()->setText(u"VL-"_s);
    page.SearchPanel()->RunSearch();
    // Every Voltline product is universal: none shows.
    EXPECT_EQ(page.ProductsModel()->rowCount(), 0);
    SetUniversal(true);
    // The search is run again after the setting changes, because SetUniversal alone does not touch
    // the page.
    page.SearchPanel()->RunSearch();
    const QStringList rows = Rows(*page.ProductsGrid());
    ASSERT_FALSE(rows.isEmpty());
    // Model rows and GetRowProduct must stay in step. If a hidden result were counted without
    // getting a row, the products after it would be paired with the wrong part number.
    for (int row = 0; row < rows.size(); ++row)
        EXPECT_EQ(page.GetRowProduct(row)->PartNumber, page.ProductsModel()->item(row, 0)->text());
}

TEST_F(ProductPagesTest, RefreshAndCancelKeepTheVehicleFilter)
{
    SetUniversal(true);
    TkxProductCategory *oneWay = LoadedCategory(11);
    for (int i = 0; i < oneWay->Products()->GetCount(); ++i) {
        // Product 5003 is CV-TH4, the only product given to the vehicle in this test.
        if (oneWay->Products()->GetItem(i)->ProductId == 5003)
            oneWay->Products()->GetItem(i)->SetVehicleId(SampleVehicle);
    }
    TProductsPage page(nullptr);
    page.ShowCategory(oneWay, SampleVehicle);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4"}));
    // RefreshPage takes no arguments, so the page has to remember both the category and the
    // vehicle from ShowCategory.
    page.RefreshPage();
    EXPECT_EQ(page.VehicleFilter(), SampleVehicle);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4"}));

    // A vehicle-mode search looks at the vehicle's products only.
    page.SearchPanel()->SearchEdit()->setText(u"corvane"_s);
    page.SearchPanel()->RunSearch();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4"}));
    // Category 11 does hold products that match this text, but none belongs to the vehicle, so the
    // result must be empty.
    page.SearchPanel()->SearchEdit()->setText(u"voltline"_s);
    page.SearchPanel()->RunSearch();
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList());
    // Cancelling has to return to the vehicle's list; falling back to the catalogue would show
    // five rows here instead of one.
    page.SearchPanel()->CancelSearch();
    EXPECT_EQ(page.VehicleFilter(), SampleVehicle);
    EXPECT_EQ(Rows(*page.ProductsGrid()), QStringList({"CV-TH4"}));
}

TEST_F(ProductPagesTest, FocusShowsTheProductInTheDetailsAndACategoryHidesThem)
{
    // The seam below appends to this list by reference, so it is declared before the page and
    // outlives it.
    QList<TkxProduct *> shown;
    // Both seams are set before the page is built, so that the page gets its details frame from
    // them. A plain QWidget is enough, as ShowProduct receives it back and only changes its
    // visibility.
    ProductPageSeams().CreateDetails = [](QWidget *parent) { return new QWidget(parent); };
    ProductPageSeams().ShowProduct = [&](QWidget *details, TkxProduct *product) {
        shown << product;
        details->setVisible(product != nullptr);
    };
    SetUniversal(true);
    TProductsPage page(nullptr);
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    ASSERT_NE(page.ProductDetailsFrame(), nullptr);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), nullptr) << "the first row is a category";
    QTableView *view = page.ProductsGrid()->View();
    // Selects by view row, whereas GetRowProduct expects a model row; SourceRow converts between
    // them. Row 2 lies below the category and CV-TH4, so it is a product.
    view->setCurrentIndex(view->model()->index(2, 0));
    EXPECT_EQ(shown.last(), page.GetRowProduct(page.ProductsGrid()->SourceRow(2)));
    EXPECT_NE(shown.last(), nullptr);
}

TEST_F(ProductPagesTest, DoubleClicksOpenTheCategoryOrTheInstructions)
{
    SetUniversal(true);
    TProductsPage page(nullptr);
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    // Without the category frame the page drills down itself.
    page.ActivateRow(0);
    // No OpenCategory seam is set at this point, so the page itself moves on to category 111.
    EXPECT_EQ(page.ShownCategory(), ProductCategory(111));
    QList<TkxProductCategory *> opened;
    ProductPageSeams().OpenCategory = [&](TkxProductCategory *category) { opened << category; };
    // The page has drilled down to 111, so category 11 is shown again first. With the seam set,
    // activating row 0 hands the category over to it.
    page.ShowCategory(ProductCategory(11), CatalogueFilter);
    page.ActivateRow(0);
    EXPECT_EQ(opened, QList<TkxProductCategory *>({ProductCategory(111)}));

    // VL-4200 has instructions, VL-BP1 none.
    ASSERT_EQ(page.GetRowProduct(2)->PartNumber, u"VL-4200"_s);
    // The copy must exist before the row is activated, so that the instructions are found locally.
    // The returned path is the one the previewer has to receive.
    const QString manual = PlaceFile("Documents/Product/", page.GetRowProduct(2)->Instructions);
    // The row without instructions goes first, while m_previewed is still empty; a preview opened
    // for it would show up at once.
    page.ActivateRow(3);
    EXPECT_TRUE(m_previewed.isEmpty());
    page.ActivateRow(2);
    EXPECT_EQ(m_previewed, QStringList{manual});
}

TEST_F(ProductPagesTest, PrintingPreviewsTheGridWithItsPreviewLines)
{
    TProductsPage page(nullptr);
    // The right to print follows the CanEdit flag of the login result, whatever value the sample
    // account has.
    EXPECT_EQ(page.CanPrint(), m_data->GetSessionManager()->LoginResult()->CanEdit);
    SetUniversal(true);
    page.ShowCategory(LoadedCategory(11), CatalogueFilter);
    TReportLink *previewed = nullptr;
    // Keeps the address of the link instead of opening a preview window. The link belongs to the
    // page, so the pointer remains usable after Print returns.
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) { previewed = &link; };
    page.Print();
    ASSERT_EQ(previewed, page.ProductBrowseLink());
    EXPECT_EQ(previewed->ReportTitle(), u"Product Browse"_s);
    EXPECT_EQ(page.ProductBrowseLink()->Grid(), page.ProductsGrid());
    EXPECT_EQ(page.ProductsGrid()->PreviewColumn(), TProductsBase::DescriptionColumn);
    EXPECT_GE(previewed->PageCount(), 0);
}

TEST_F(DocumentPagesTest, CatalogueModeListsEverySubcategoryVehicleModeOnlyTheVehiclesOnes)
{
    TkxDocumentCategory *guides = BrowserState()->GetDocumentCategories()->FindById(1);
    ASSERT_NE(guides, nullptr);
    TkxDocumentCategory *remote = BrowserState()->GetDocumentCategories()->FindById(11);
    // Load and SetLoaded go together, as in LoadedCategory; the fixture has no such helper for
    // documents.
    remote->Documents()->Load(false, false);
    remote->Documents()->SetLoaded(true);
    ASSERT_GT(remote->Documents()->GetCount(), 0);
    TDocumentsPage page(nullptr);
    page.ShowCategory(guides, -1);
    const QStringList all = Rows(*page.DocumentsGrid());
    // Audio is expected although this test loads no documents for it: catalogue mode does not
    // require a subcategory to have documents in memory.
    EXPECT_TRUE(all.contains(u"+Remote Start"_s));
    EXPECT_TRUE(all.contains(u"+Audio"_s));

    TkxDocument *first = remote->Documents()->GetItem(0);
    first->SetVehicleId(SampleVehicle);
    page.ShowCategory(guides, SampleVehicle);
    // Remote Start remains because one of its loaded documents now carries the vehicle's id; Audio
    // has none and drops out.
    EXPECT_EQ(Rows(*page.DocumentsGrid()), QStringList({"+Remote Start"}));
    page.ShowCategory(remote, SampleVehicle);
    EXPECT_EQ(Rows(*page.DocumentsGrid()), QStringList({first->DocumentName}));
    // The expected type text comes from the same function of the file name, so the check does not
    // depend on how the platform names a file type.
    EXPECT_EQ(page.DocumentsModel()->item(0, TDocumentsBase::TypeColumn)->text(),
              GetShellFileTypeName(first->FileName));

    // Sorting keeps the categories on their side; search results sort plainly.
    page.ShowCategory(remote, -1);
    DataGrid *grid = page.DocumentsGrid();
    grid->SortByColumn(TDocumentsBase::NameColumn, Qt::DescendingOrder);
    const QStringList descending = Rows(*grid);
    // From the first category row on, each later row must be a category too. If the list has no
    // category, the loop ends without comparing anything.
    for (int row = 0; row < descending.size(); ++row) {
        if (descending[row].startsWith(u'+')) {
            for (int after = row; after < descending.size(); ++after)
                EXPECT_TRUE(descending[after].startsWith(u'+'));
            break;
        }
    }

    // The vehicle-mode search matches the name only, in any case; cancelling
    // shows the vehicle's documents of the category again.
    page.ShowCategory(remote, SampleVehicle);
    // Six letters in lower case make the search a partial one that differs in case from the name.
    // left(6) returns the whole name if it is shorter.
    page.SearchPanel()->SearchEdit()->setText(first->DocumentName.toLower().left(6));
    page.SearchPanel()->RunSearch();
    EXPECT_EQ(Rows(*grid), QStringList({first->DocumentName}));
    EXPECT_EQ(page.SearchPanel()->TextColor(), QColor(Qt::blue));
    page.SearchPanel()->CancelSearch();
    EXPECT_EQ(page.VehicleFilter(), SampleVehicle);
    EXPECT_EQ(Rows(*grid), QStringList({first->DocumentName}));
}

TEST_F(DocumentPagesTest, ASearchOverTheLibraryAndADoubleClickPreviewsTheDocument)
{
    TDocumentsPage page(nullptr);
    TkxDocumentCategory *remote = BrowserState()->GetDocumentCategories()->FindById(11);
    page.ShowCategory(remote, -1);
    page.SearchPanel()->SearchEdit()->setText(u"remote start"_s);
    page.SearchPanel()->RunSearch();
    ASSERT_GT(page.DocumentsModel()->rowCount(), 0);
    TkxDocument *document = page.GetRowDocument(0);
    ASSERT_NE(document, nullptr);
    // The file is placed under the document's own name before the row is activated, so the preview
    // takes the local copy and no download is needed.
    const QString copy = PlaceFile("Documents/Vehicle/", document->FileName);
    page.ActivateRow(0);
    EXPECT_EQ(m_previewed, QStringList{copy});

    TReportLink *previewed = nullptr;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) { previewed = &link; };
    // Printing is requested while the grid still shows search results, so it has to work outside a
    // category listing too.
    page.Print();
    ASSERT_NE(previewed, nullptr);
    EXPECT_EQ(previewed->ReportTitle(), u"Document Browse"_s);
}

// Every document of the sample library opens from its page, fetched from
// the content file server where the page asks for it; a picture that cannot
// be shown says so with its name.
TEST_F(DocumentPagesTest, EveryDocumentOfTheLibraryOpens)
{
    // Declared before the host that refers to it, so the host is destroyed first when the test
    // ends.
    TROServer server;
    testsvc::ConfigureServerEnvelope(server);
    // The account service is registered first, as its accounts are an argument of the content
    // services' registration.
    testsvc::RegisterContentServices(server, testsvc::RegisterAccountService(server).Accounts());
    testsvc::THTTPServiceHost host(server);
    // The host is started before its base address is read and passed to the document paths.
    host.Start();
    m_data->GetDocumentPaths()->SetServerAddress(host.BaseURL());
    // Every file comes from the server, none from another test's copies.
    QDir(m_data->GetDocumentPaths()->BasePath() + u"Documents"_s).removeRecursively();

    TDocumentsPage page(nullptr);
    QStringList expected;
    // A std::function, because the lambda calls itself through the captured variable, which an
    // auto variable would not allow in its own initializer.
    std::function<void(TkxDocumentCategoryList &)> openAll = [&](TkxDocumentCategoryList &level) {
        for (int i = 0; i < level.GetCount(); ++i) {
            TkxDocumentCategory *category = level.Items(i);
            category->Documents()->Load(false, false);
            category->Documents()->SetLoaded(true);
            page.ShowCategory(category, -1);
            for (int row = 0; row < page.DocumentsModel()->rowCount(); ++row) {
                // Rows of subcategories yield no document and are skipped; their documents are
                // reached by the recursion below.
                if (const TkxDocument *document = page.GetRowDocument(row)) {
                    // Noted in the same order in which the rows are opened, so entry i of this
                    // list belongs to entry i of m_previewed.
                    expected << document->FileName;
                    page.ActivateRow(row);
                }
            }
            openAll(*category->Categories());
        }
    };
    openAll(*BrowserState()->GetDocumentCategories());
    // Without a lower bound, a library that loaded nothing would pass, since both lists would be
    // empty.
    ASSERT_GE(expected.size(), 8);
    // Has to stop the test on a mismatch: the loop reads m_previewed.at(i) for each expected
    // entry, and a shorter list would be read out of range.
    ASSERT_EQ(m_previewed.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString path = m_previewed.at(i);
        SCOPED_TRACE(expected.at(i).toStdString());
        EXPECT_EQ(QFileInfo(path).fileName(), expected.at(i));
        // An empty file would still have the right name, so the size shows that content was
        // stored.
        EXPECT_GT(QFileInfo(path).size(), 0);
        // A new preview page for each file, so a notice or PDF view left by one document cannot
        // satisfy the checks of the next.
        TPreviewPage preview(nullptr);
        switch (PreviewKindOf(path)) {
        case TPreviewKind::Pdf:
            preview.ShowUrl(path);
            // Stops the test before the view is dereferenced and prints the page's notice, which
            // may tell why no PDF view was made.
            ASSERT_NE(preview.PdfView(), nullptr) << preview.NoticeLabel()->text().toStdString();
            EXPECT_EQ(preview.PdfView()->document()->pageCount(), 1);
            break;
        case TPreviewKind::Browser:
            // The comparison is case-sensitive and expects the upper-case endings used by the
            // sample's file names. Files of this kind are only classified here, not shown.
            EXPECT_TRUE(path.endsWith(u".PNG"_s) || path.endsWith(u".TXT"_s)) << path.toStdString();
            break;
        case TPreviewKind::BadPicture:
            // The sample's picture that the server sends as a PDF.
            EXPECT_TRUE(path.endsWith(u"SUBWOOFER-BOX.PNG"_s)) << path.toStdString();
            // The name ends in PNG but the content is not a picture, so the page has to name the
            // file in its notice.
            preview.ShowUrl(path);
            EXPECT_EQ(preview.NoticeLabel()->text(),
                      u"The picture \"SUBWOOFER-BOX.PNG\" cannot be shown: its content is not a picture this program "
                      "can read."_s);
            break;
        default:
            // A kind without a branch of its own counts as a failure, so a new sort of sample file
            // cannot go unchecked.
            ADD_FAILURE() << path.toStdString();
        }
    }
}

} // namespace
} // namespace korv::test
