/*
 * Gives the page tests a logged-in data module, known settings and loaded category structures,
 * plus helpers that prepare categories, products and local files. A test typically picks a
 * category by its id, changes settings or products, shows the category on a page and compares the
 * grid through Rows. Settings, browser state and seams are shared by the whole process, so the
 * constructor sets what the tests depend on and the destructor clears the seams again. Paths
 * handed to the previewer collect in m_previewed instead of opening a window.
 */
#pragma once

// The product and document pages against the test services (the content
// host's server library), offscreen.
#include "QStringPrinter.h"

#include "BrowserUi.h"
#include "GridHighlightDelegate.h"
#include "MachineSettings.h"
#include "SampleAccounts.h"
#include "AccountService.h"
#include "ContentServices.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "ServerSettings.h"
#include "fDocuments.h"
#include "fPreview.h"
#include "fProducts.h"
#include "kxCommon_Intf.h"
#include "kxDocumentPaths.h"
#include "kxDocumentStructure.h"
#include "kxProductStructure.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "TestApplicationData.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uDocumentRows.h"
#include "uProductRows.h"
#include "uSearchPanel.h"
#include "widgets/DataGrid.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace korv::test {
namespace {

constexpr int SampleVehicle = 101;

// The rows the grid shows, in view order: the Name column, a category's
// name with a "+" in front.
inline QStringList Rows(const DataGrid &grid)
{
    // The view's model gives the count and order on screen, while the texts come from the grid's
    // own model. SourceRow links the two, so a sorted grid is read in its sorted order. The cast
    // requires that the grid's model is a QStandardItemModel.
    const QAbstractItemModel *shown = grid.View()->model();
    const auto *model = static_cast<const QStandardItemModel *>(grid.Model());
    QStringList rows;
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int source = grid.SourceRow(row);
        // View rows without a source row are left out of the result.
        if (source < 0)
            continue;
        const QString type = model->item(source, 1)->text();
        const bool category = type == u"Product Category" || type == u"Document Category";
        rows << (category ? u"+"_s : QString()) + model->item(source, 0)->text();
    }
    return rows;
}

class PagesTest : public ::testing::Test {
protected:
    PagesTest()
    {
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        RegisterBrowserStateUi();
        m_data = MakeApplicationData();
        TkxSessionManager *session = m_data->GetSessionManager();
        session->SetLocation(QStringLiteral(KXHARBOR_DLL));
        EXPECT_TRUE(session->Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                   QString::fromUtf16(testsvc::SamplePassword)));
        // The settings the rows follow start at their defaults in every test.
        SetUniversal(false);
        // Ids 1 to 6 are all checked and get rank -1, the value that counts as unranked. A test
        // that adds products for another id has to set that id's values itself.
        for (int manufacturerId = 1; manufacturerId <= 6; ++manufacturerId) {
            SetChecked(manufacturerId, true);
            SetRank(manufacturerId, -1);
        }
        // Needs the login above. ProductCategory and NewCategory look into the structures this
        // call loads.
        BrowserState()->LoadStructures();
        DocumentPreviewer() = [this](const QString &path) { m_previewed << path; };
    }
    ~PagesTest() override
    {
        // The previewer captures this fixture, and the page seams may hold references to a test's
        // locals that are already gone, so they are emptied before anything else is released.
        DocumentPreviewer() = {};
        ProductPageSeams() = {};
        PrintingSeams() = {};
        m_data.reset();
        FreeRemoteObjects();
        ApplicationDataSeams() = {};
    }

    TkxProductCategory *ProductCategory(int id) const { return BrowserState()->GetProductCategories()->FindById(id); }
    // A category of the test's own below the root, without products.
    TkxProductCategory *NewCategory()
    {
        // Takes the first top-level category as the root, so the structures have to be loaded and
        // not empty.
        TkxProductCategory *root = BrowserState()->GetProductCategories()->Items(0);
        TkxProductCategory *category = root->Categories()->Add();
        category->SetCategoryId(27000);
        category->SetCategory(u"Test Category"_s);
        return category;
    }
    // A local copy of a document, so that opening it needs no download.
    QString PlaceFile(const char *folder, const QString &name) const
    {
        // The parts are joined without adding separators, so folder must end in a slash:
        // "Documents/Product/" and "A.PDF" give "Documents/Product/A.PDF" below the base path.
        const QString dir = m_data->GetDocumentPaths()->BasePath() + QLatin1String(folder);
        EXPECT_TRUE(QDir().mkpath(dir));
        QFile file(dir + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A PDF header is enough for tests that only compare the previewed path; this is not a
        // readable PDF. The QFile closes the file when it goes out of scope.
        file.write("%PDF-1.4 sample");
        return file.fileName();
    }
    // Loads the category's products as the product category frame does.
    TkxProductCategory *LoadedCategory(int id) const
    {
        TkxProductCategory *category = ProductCategory(id);
        EXPECT_NE(category, nullptr);
        // Load does not go together with the flag here, so SetLoaded is called by hand; a second
        // call for the same category then keeps the products and any vehicle ids set on them. An
        // unknown id is reported above and returned as null.
        if (category && !category->Products()->Loaded()) {
            category->Products()->Load();
            category->Products()->SetLoaded(true);
        }
        return category;
    }
    // Changes the setting only. A page that is already showing rows needs RefreshPage, or a new
    // search, to follow it.
    void SetUniversal(bool on) { m_data->GetSettings()->SetBoolean(u"UniversalProducts"_s, on); }
    void SetChecked(int manufacturerId, bool on)
    {
        // The check mark and the rank of a manufacturer share one settings store under different
        // keys: for id 2 they are "2chk" and "2".
        m_data->GetRankSettings()->SetBoolean(QString::number(manufacturerId) + u"chk"_s, on);
    }
    void SetRank(int manufacturerId, int rank)
    {
        m_data->GetRankSettings()->SetInteger(QString::number(manufacturerId), rank);
    }

    std::unique_ptr<IApplicationServices> m_data;
    QStringList m_previewed;
};

using ProductPagesTest = PagesTest;
using DocumentPagesTest = PagesTest;

} // namespace
} // namespace korv::test
