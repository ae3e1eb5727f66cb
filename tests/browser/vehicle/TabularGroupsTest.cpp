// The tabular wiring groups of the information page (the Tabular sheet)
// against the test services: columns, rows and cells, blank values, focus
// and help across groups, pictures, the throttled re-layout and printing.

#include "AttributeGridFixture.h"

#include "fProductsBase.h"
#include "fTabularGroup.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uInfoSheets.h"
#include "uVehiclePageHelpers.h"
#include "widgets/DataGrid.h"
#include "widgets/FlowPanel.h"
#include "widgets/PrintingSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace korv::test {
namespace {

int PdfImageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QStringLiteral("/Subtype /Image")));
}

class TabularGroupsTest : public AttributeGridFixture {
protected:
    TTabularGroupFrame *Group(int index) const { return Tabular()->GroupFrames().value(index); }
    // A group's rows as shown: "caption: cell | cell", visible columns only.
    static QStringList Shown(TTabularGroupFrame *group)
    {
        QStringList rows;
        QAbstractItemModel *model = group->Grid()->View()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 2; column < model->columnCount(); ++column)
                if (group->Grid()->IsColumnVisible(column))
                    cells << model->index(row, column).data().toString();
            rows << model->index(row, 1).data().toString() + ": " + cells.join(" | ");
        }
        return rows;
    }
    QModelIndex ViewCell(TTabularGroupFrame *group, int row, int column) const
    {
        return group->Grid()->View()->model()->index(row, column);
    }
};

TEST_F(TabularGroupsTest, ColumnsRowsAndCellsOfTheGroups)
{
    CreateForm();
    TInfoPage *page = Open({"Harness Tables"});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::TabularTab);
    ASSERT_EQ(Tabular()->GroupFrames().size(), 3);
    TTabularGroupFrame *a = Group(0);
    EXPECT_EQ(a->HeaderLabel()->text(), "Connector A");
    // Order -1 counts as 0 and ties keep the table's order; the row of fixed
    // texts never shows; the id-like fixed text stays a text; the blank
    // "Spare" column is left out.
    EXPECT_EQ(Shown(a), QStringList({"Ignition: RED | BEHIND THE KNEE PANEL | Click to view image",
                                     "Parking lights: RED/WHITE | 29009 | ", "Tach: Grey | LEFT KICK PANEL | "}));
    EXPECT_EQ(ViewCell(a, 0, 0).data().toDouble(), 0.0);
    const TTabularCellModel *cells = a->Cells();
    QStringList captions;
    QList<int> widths;
    for (int column = 2; column < cells->columnCount(); ++column) {
        captions << cells->headerData(column, Qt::Horizontal).toString();
        widths << cells->headerData(column, Qt::Horizontal, TTabularCellModel::HintWidthRole).toInt();
    }
    EXPECT_EQ(captions, QStringList({"Colour", "Location", "Picture"}));
    EXPECT_EQ(widths, QList<int>({75, 150, 150}));
    EXPECT_FALSE(a->Grid()->IsColumnVisible(0));
    for (int column = 2; column < 5; ++column)
        EXPECT_LE(a->Grid()->View()->columnWidth(column), TTabularGroupFrame::BestFitMaxWidth) << column;
    // Image cells in the accent colour, captions in the header's.
    EXPECT_EQ(ViewCell(a, 0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), ApplicationServices()->GetAccentColor());
    EXPECT_TRUE(ViewCell(a, 0, 1).data(Qt::BackgroundRole).isValid());

    // The all-blank group hides; the last one shows its two rows.
    EXPECT_TRUE(Group(1)->isHidden());
    EXPECT_EQ(Shown(Group(2)), QStringList({"Door count: 4", "Battery: 12.6"}));
    EXPECT_TRUE(Tabular()->CanPrint());

    // Nothing is editable.
    QTableView *view = a->Grid()->View();
    view->setCurrentIndex(ViewCell(a, 0, 2));
    view->edit(ViewCell(a, 0, 2));
    EXPECT_FALSE(view->indexWidget(ViewCell(a, 0, 2)));
    EXPECT_FALSE(view->model()->flags(ViewCell(a, 0, 2)) & Qt::ItemIsEditable);
    EXPECT_EQ(ViewCell(a, 0, 2).data().toString(), "RED");

    // With blank values shown the blank column and group come back; the
    // row of fixed texts does not.
    page->SuppressLabelClick();
    ASSERT_EQ(Tabular()->GroupFrames().size(), 3);
    ASSERT_EQ(Group(0)->Cells()->columnCount(), 6);
    EXPECT_EQ(Group(0)->Cells()->headerData(5, Qt::Horizontal, TTabularCellModel::HintWidthRole).toInt(), 150);
    EXPECT_TRUE(Group(0)->Grid()->IsColumnVisible(5));
    EXPECT_EQ(Shown(Group(0)).size(), 3);
    EXPECT_FALSE(Group(1)->isHidden());
    EXPECT_EQ(Group(1)->RecordCount(), 0);
    EXPECT_EQ(Group(1)->VisibleColumnCount(), 3);
    page->SuppressLabelClick();
}

// With blank values hidden, a page left with nothing to show says so: the
// 2004 F-150's two wiring tables, the 2006 F-150 XL's "Security".
TEST_F(TabularGroupsTest, AnEmptyPageSaysItHasNothingForTheVehicle)
{
    CreateForm();
    ASSERT_TRUE(BrowserState()->HideBlankValues());
    const QString text = QString::fromUtf16(EmptyPageText);
    for (const char *node : {"Lighting Wiring", "Wiring"}) {
        TInfoPage *page = Open({node});
        ASSERT_TRUE(page) << node;
        EXPECT_EQ(page->ActiveTab(), TInfoPage::TabularTab) << node;
        EXPECT_TRUE(Tabular()->EmptyLabel()->isVisibleTo(Tabular())) << node;
        EXPECT_EQ(Tabular()->EmptyLabel()->text(), text);
    }
    Open({"Harness Tables"});
    EXPECT_FALSE(Tabular()->EmptyLabel()->isVisibleTo(Tabular()));

    TInfoPage *page = OpenCommonInstall("Security", 104);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::AttributesTab);
    EXPECT_EQ(Attributes()->Rows()->rowCount(), 0);
    EXPECT_TRUE(Attributes()->EmptyLabel()->isVisibleTo(Attributes()));
    EXPECT_EQ(Attributes()->EmptyLabel()->text(), text);
    // A node with values is no empty page.
    Open({"Installation Data"}, 104);
    EXPECT_GT(Attributes()->Rows()->rowCount(), 0);
    EXPECT_FALSE(Attributes()->EmptyLabel()->isVisibleTo(Attributes()));
}

TEST_F(TabularGroupsTest, OneGroupHasTheFocusedCellAndItsAttributeHelps)
{
    CreateForm();
    Open({"Harness Tables"});
    TTabularGroupFrame *a = Group(0);
    TTabularGroupFrame *c = Group(2);
    // The first group's first value cell is focused, and helps.
    EXPECT_EQ(a->Grid()->View()->currentIndex(), ViewCell(a, 0, 2));
    EXPECT_FALSE(c->Grid()->View()->currentIndex().isValid());
    EXPECT_EQ(Tabular()->HelpPanel()->Title(), "Ignition wire");

    // Into the last group: the first one lets go.
    m_form->show();
    c->Grid()->View()->setFocus();
    c->Grid()->View()->setCurrentIndex(ViewCell(c, 0, 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->Grid()->View()->currentIndex().isValid());
    EXPECT_EQ(Tabular()->HelpPanel()->Title(), "Door count");

    // "QRX" in a help text reads "Quellton"; a text cell hides the help.
    a->Grid()->View()->setFocus();
    a->Grid()->View()->setCurrentIndex(ViewCell(a, 2, 3));
    EXPECT_EQ(Tabular()->HelpPanel()->Title(), "Tach wire location");
    EXPECT_EQ(Tabular()->HelpPanel()->Text(), "Where Quellton found the tach signal");
    EXPECT_TRUE(Tabular()->HelpPanel()->isVisibleTo(Tabular()));
    a->Grid()->View()->setCurrentIndex(ViewCell(a, 1, 3));
    EXPECT_FALSE(Tabular()->HelpPanel()->isVisibleTo(Tabular()));
}

TEST_F(TabularGroupsTest, APictureCellOpensTheDownloadedFile)
{
    CreateForm();
    Open({"Harness Tables"});
    QString previewed;
    const auto saved = DocumentPreviewer();
    DocumentPreviewer() = [&previewed](const QString &path) { previewed = path; };
    TTabularGroupFrame *a = Group(0);
    // A text cell opens nothing, the picture its file.
    emit a->Grid()->View()->clicked(ViewCell(a, 1, 3));
    EXPECT_TRUE(previewed.isEmpty());
    emit a->Grid()->View()->clicked(ViewCell(a, 0, 4));
    DocumentPreviewer() = saved;
    EXPECT_TRUE(previewed.endsWith("F150-Dash.png", Qt::CaseInsensitive)) << previewed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(previewed));
}

// 0x809: a collapse 200 ms after the last re-layout waits for the second
// to pass, then the group shrinks to its header.
TEST_F(TabularGroupsTest, ACollapseInsideTheSecondIsLaidOutWhenItEnds)
{
    std::uint32_t now = 10000;
    MainFormSeams().TickCount = [&now] { return now; };
    CreateForm();
    m_form->resize(900, 700);
    m_form->show();
    Open({"Harness Tables"});
    QCoreApplication::processEvents();
    TTabularGroupFrame *a = Group(0);
    // Laid out by the first request: every row without scrolling.
    const int expanded = a->height();
    EXPECT_GT(expanded, TTabularGroupFrame::HeaderHeight + 3 * a->Grid()->View()->rowHeight(0));

    now += 200;
    a->SetExpanded(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(a->height(), expanded);
    now += 801;
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->height() == TTabularGroupFrame::HeaderHeight; }, 3000));
    // The header's double click opens it again.
    now += 2000;
    QTest::mouseDClick(a->HeaderPanel(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(a->IsExpanded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->height() == expanded; }, 3000));
}

TEST_F(TabularGroupsTest, PrintsAnOffScreenCopyWithWhiteHeadersAndNoExpandButtons)
{
    CreateForm();
    Open({"Harness Tables"});
    QTemporaryDir folder;
    const QString pdf = folder.filePath("tabular.pdf");
    int width = 0;
    bool buttons = true;
    QColor headerColour;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) {
        auto *stack = qobject_cast<QWidget *>(link.Component());
        ASSERT_TRUE(stack);
        width = stack->width();
        const auto groups = stack->findChildren<TTabularGroupFrame *>();
        ASSERT_FALSE(groups.isEmpty());
        buttons = std::any_of(groups.cbegin(), groups.cend(),
                              [](TTabularGroupFrame *group) { return group->ExpandButton()->isVisibleTo(group); });
        QHeaderView *header = groups.first()->Grid()->View()->horizontalHeader();
        const QImage image = header->grab().toImage();
        headerColour = image.pixelColor(header->sectionViewportPosition(3) + 3, image.height() / 2);
        link.ComponentPrinter()->ExportToPdf(link, pdf);
    };
    Tabular()->Print();
    PrintingSeams().Preview = {};
    EXPECT_EQ(width, TTabularInfoFrame::PrintWidth);
    EXPECT_FALSE(buttons);
    EXPECT_EQ(headerColour, QColor(Qt::white));
    // The copy is gone with the printing.
    EXPECT_EQ(Tabular()->findChildren<TTabularInfoFrame *>().size(), 0);
    const auto text = PdfText(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains(BrowserState()->GetVehicleTitle())) << text->toStdString();
    // The groups print as a picture of the copy.
    EXPECT_GE(PdfImageCount(pdf), 1);
}

} // namespace
} // namespace korv::test
