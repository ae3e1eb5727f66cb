// The manufacturers page against the test services: rows, name filter,
// contact cards and their links.
#include "ProductDetailsTestSupport.h"
#include "InkContrast.h"

#include "fManufacturerCard.h"
#include "fManufacturers.h"
#include "kxProductStructure.h"
#include "qelMiscFuncs.h"
#include "uSearchPanel.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace korv::test {
namespace {

// Drives a whole TManufacturersPage and reads the result back from its grid, search panel and
// card. The inherited m_control switches the manufacturers service between refusing and answering,
// m_data hands out the list that the page fills its rows from, and m_opened collects the links
// that were opened. Filling the grid focuses the first row, and the focused row decides what the
// card shows, so a test moves the focus before it looks at the card. Visibility is checked with
// isHidden(), which tells a child's own state even while its window is not on screen.
class ManufacturersPageTest : public ProductServicesTest {
protected:
    ManufacturersPageTest() : m_page(std::make_unique<TManufacturersPage>(nullptr)) { m_page->resize(1000, 500); }
    ~ManufacturersPageTest() override { m_page.reset(); }

    // Joins the names in row order without blanks after the commas, so one comparison covers
    // content, order and count.
    QString Names() const
    {
        QStringList names;
        QAbstractItemModel *model = m_page->ManufacturersGrid()->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, TManufacturersPage::ManufacturerColumn).data().toString();
        return names.join(u',');
    }
    void Focus(const QString &name)
    {
        QAbstractItemModel *model = m_page->ManufacturersGrid()->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, TManufacturersPage::ManufacturerColumn).data().toString() == name) {
                QTableView *view = m_page->ManufacturersGrid()->View();
                // The index must come from the view's own model, because that is the one its
                // selection model works on. Only the row number is carried over from the grid's
                // model, so both must number their rows alike.
                view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
                return;
            }
        }
        // A name that is not found fails the test without stopping it, and the old row stays
        // focused.
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QLabel *Label(const char *name) const { return m_page->ManuBorderPanel()->findChild<QLabel *>(name); }
    // Setting the text alone is not the search. RunSearch applies it at once, so the rows can be
    // checked right after this call.
    void Search(const QString &text)
    {
        m_page->SearchPanel()->SearchEdit()->setText(text);
        m_page->SearchPanel()->RunSearch();
    }

    std::unique_ptr<TManufacturersPage> m_page;
};

// A maker without a first address line is left out of the grid only, and its entry stays in the
// list for lookups by id.
TEST_F(ManufacturersPageTest, MakersWithAFirstAddressLineAreListedInListOrderAndLoadedOnce)
{
    TkxManufacturerList *list = m_data->GetManufacturers();
    m_page->LoadManufacturers(list);
    EXPECT_TRUE(list->Loaded());
    // Arclight Video has no first address line.
    EXPECT_EQ(Names(), QStringLiteral("Basslund,Corvane,Nordhaven Acoustics,Quintek Mobile,Voltline,Westmark Audio,"
                                      "Zephyr Mobile"));
    EXPECT_NE(list->IndexOfManufacturerId(6), -1) << "kept in the list, only not shown";
    // The first row is focused and its card shown.
    EXPECT_FALSE(m_page->HeaderPanel()->isHidden());
    EXPECT_EQ(m_page->ManuBorderPanel()->ManufacturerLabel()->text(), QStringLiteral("Basslund"));

    // Later loads refill from memory: a refusing service is not asked.
    m_control(QStringLiteral("manufacturers refuse"));
    m_page->RefreshPage();
    EXPECT_EQ(m_page->ManufacturersGrid()->Model()->rowCount(), 7);
    EXPECT_EQ(BusyCursorDepth(), 0);
}

// A refusal does not throw here: the grid is empty and the header hidden. Because the list is not
// marked as loaded, RefreshPage asks the service again instead of refilling from memory.
TEST_F(ManufacturersPageTest, ARefusedListStaysUnloadedAndTheNextRefreshAsksAgain)
{
    m_control(QStringLiteral("manufacturers refuse"));
    TkxManufacturerList *list = m_data->GetManufacturers();
    m_page->LoadManufacturers(list);
    EXPECT_FALSE(list->Loaded());
    EXPECT_EQ(m_page->ManufacturersGrid()->Model()->rowCount(), 0);
    EXPECT_TRUE(m_page->HeaderPanel()->isHidden());
    m_control(QStringLiteral("manufacturers answer"));
    m_page->RefreshPage();
    EXPECT_TRUE(list->Loaded());
    EXPECT_EQ(m_page->ManufacturersGrid()->Model()->rowCount(), 7);
}

TEST_F(ManufacturersPageTest, TheNameFilterMatchesAnywhereWithoutCaseAndCancelShowsAllAgain)
{
    m_page->RefreshPage();
    // The text is trimmed but keeps its case, and matching ignores case: "mOBIL" finds both names
    // ending in "Mobile".
    Search(QStringLiteral("  mOBIL "));
    EXPECT_EQ(m_page->SearchText(), QStringLiteral("mOBIL"));
    EXPECT_EQ(Names(), QStringLiteral("Quintek Mobile,Zephyr Mobile"));
    EXPECT_EQ(m_page->SearchPanel()->TextColor(), QColor(Qt::blue));
    EXPECT_EQ(m_page->SearchPanel()->SearchAction()->text(), QStringLiteral("Cancel"));

    Search(QStringLiteral("video"));
    EXPECT_EQ(Names(), QString()) << "Arclight Video has no first address line";
    // The red is judged against the field's background, not as an exact colour like the blue
    // above.
    EXPECT_TRUE(ReadsAs(m_page->SearchPanel()->TextColor(), Qt::red,
                        m_page->SearchPanel()->SearchEdit()->palette().color(QPalette::Base)));
    EXPECT_TRUE(m_page->HeaderPanel()->isHidden());

    m_page->SearchPanel()->CancelSearch();
    EXPECT_TRUE(m_page->SearchText().isEmpty());
    EXPECT_EQ(m_page->ManufacturersGrid()->Model()->rowCount(), 7);
}

TEST_F(ManufacturersPageTest, ContactCardsFollowTheFocusedRowAndTheirLinksOpenSafely)
{
    m_page->RefreshPage();
    Focus(QStringLiteral("Voltline"));
    // Taken as the measure for the next cards, since the height can exceed 145 where the font is
    // tall.
    const int full = m_page->ManuBorderPanel()->height();
    EXPECT_GE(full, 145);
    EXPECT_FALSE(Label("Address2Label")->isHidden());
    EXPECT_EQ(Label("RegionLabel")->text(), QStringLiteral("Tempe, AZ 85281"));
    // The last line whole inside the frame, its type not cut.
    QLabel *email = Label("EmailLabel");
    EXPECT_GE(email->height(), email->fontMetrics().height());
    // The mapped point lies one pixel below the label, and bottom() is the last row inside the
    // frame. With bottom() at 143 the point may be at most 142, so the label ends at 141 and two
    // rows stay free.
    EXPECT_LE(email->mapTo(m_page->ManuBorderPanel(), QPoint(0, email->height())).y(),
              m_page->ManuBorderPanel()->contentsRect().bottom() - 1);

    // A fax and no phone: the fax on the phone line, the website below it.
    Focus(QStringLiteral("Zephyr Mobile"));
    EXPECT_TRUE(Label("PhoneLabel")->isHidden());
    EXPECT_FALSE(Label("FaxLabel")->isHidden());
    EXPECT_EQ(Label("FaxLabel")->y(), Label("RegionLabel")->y() + 16);
    EXPECT_EQ(Label("WebsiteLabel")->y(), Label("FaxLabel")->y() + 16);
    // One step shorter because the second address line is missing. The missing phone costs no
    // height, as the fax uses the same line.
    EXPECT_EQ(m_page->ManuBorderPanel()->height(), full - 16);

    // Only a first address line: no region line, 81 raised to the minimum.
    Focus(QStringLiteral("Westmark Audio"));
    EXPECT_TRUE(Label("RegionLabel")->isHidden());
    EXPECT_TRUE(Label("Address2Label")->isHidden());
    EXPECT_EQ(m_page->ManuBorderPanel()->height(), m_page->ManuBorderPanel()->MinimumCardHeight());
    // Shows that the height was really raised, since the lines alone need only 81.
    EXPECT_GT(m_page->ManuBorderPanel()->MinimumCardHeight(), 81);

    Focus(QStringLiteral("Corvane"));
    m_page->ManuBorderPanel()->WebsiteLabelClick();
    m_page->ManuBorderPanel()->EmailLabelClick();
    // The whole list is compared, so an extra link or another order would fail too.
    EXPECT_EQ(m_opened, QStringList({QStringLiteral("http://www.corvane.example"),
                                     QStringLiteral("mailto:support@corvane.example")}));

    m_page->HeaderPanel()->CloseButton()->click();
    EXPECT_TRUE(m_page->HeaderPanel()->isHidden());
    EXPECT_TRUE(m_page->DetailsPanel()->isHidden());
}

} // namespace
} // namespace korv::test
