// The attribute grid of the information page (the Vehicle sheet) against
// the test services: editors by kind, blank values, the fills of one or two
// nodes, common installs and searches, products by manufacturer rank,
// remembered collapsed headings, editing, help, pictures and printing.

#include "AttributeGridFixture.h"

#include "InkContrast.h"
#include "LookController.h"
#include "fProductDetails.h"
#include "fProductsBase.h"
#include "kxAttributeStructure.h"
#include "kxProductStructure.h"
#include "uApplicationServices.h"
#include "uAttributeRows.h"
#include "uBrowserState.h"
#include "uInfoSheets.h"
#include "uSearchPanel.h"
#include "widgets/FlowPanel.h"
#include "widgets/PrintingSystem.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace korv::test {
namespace {

// Every helper goes back to the frame and searches by caption again. Tests rely on this after a
// step that fills the grid anew, since a plain QModelIndex must not be kept across such a change.
class AttributeGridTest : public AttributeGridFixture {
protected:
    QStandardItemModel *Rows() const { return Attributes()->Rows(); }
    // The sibling of an invalid index is invalid too, so a missing caption yields empty data
    // instead of a crash.
    QModelIndex Value(const QString &caption) const { return Row(Rows(), caption).siblingAtColumn(1); }
    TkxAttribute *AttributeOf(const QString &caption) const
    {
        // The cast is unchecked: use it for captions of attribute rows, not for headings or
        // products.
        return static_cast<TkxAttribute *>(TAttributeInfoFrame::ObjectOf(Row(Rows(), caption)));
    }
    bool Saved() const
    {
        // Looks through all recorded calls, so tests clear m_calls just before the step they
        // measure; otherwise an earlier save would count.
        return std::any_of(m_calls.cbegin(), m_calls.cend(),
                           [](const QString &call) { return call.contains("AttributeValue"); });
    }
};

TEST_F(AttributeGridTest, EachKindGetsItsEditorAndBlankValuesHide)
{
    CreateForm();
    TInfoPage *page = Open({"Installation Data"});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::AttributesTab);
    // One node: its content at the top level, groups before its own values;
    // the "No" alarm and the empty subgroup are blank.
    EXPECT_TRUE(Outline(Rows()).startsWith(
        "Measurements(Door count=4, Battery voltage=12.6), Wiring Notes(Installer note=ROUTE ALONG THE FACTORY LOOM, "
        "Kick panel picture=Click to view image, Parking light wire=RED/WHITE, Tach wire location=LEFT KICK PANEL), "
        "Accessories(Accessory power=FUSE 12, Products("))
        << Outline(Rows()).toStdString();
    // The node's own values come after its groups, so they close the outline.
    EXPECT_TRUE(Outline(Rows()).endsWith("Factory remote=YES, Canadian model=YES")) << Outline(Rows()).toStdString();
    EXPECT_FALSE(Row(Rows(), "Aftermarket alarm").isValid());
    EXPECT_FALSE(Row(Rows(), "Spare Circuits").isValid());

    const struct {
        const char *caption;
        TAttributeEditor editor;
    } kinds[] = {
        {"Factory remote", TAttributeEditor::CheckBox},   {"Canadian model", TAttributeEditor::CheckBox},
        {"Door count", TAttributeEditor::IntegerSpin},    {"Battery voltage", TAttributeEditor::FloatSpin},
        {"Installer note", TAttributeEditor::Memo},       {"Kick panel picture", TAttributeEditor::Hyperlink},
        {"Parking light wire", TAttributeEditor::PickList}, {"Tach wire location", TAttributeEditor::Text},
    };
    // The editor kind sits on the value cell as a plain int, hence the casts on both sides.
    for (const auto &kind : kinds)
        EXPECT_EQ(Value(kind.caption).data(TAttributeInfoFrame::EditorRole).toInt(), int(kind.editor)) << kind.caption;
    EXPECT_EQ(Value("Factory remote").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The picture's value is a link to click, so its item refuses editing, while an ordinary
    // number accepts it.
    EXPECT_FALSE(Rows()->itemFromIndex(Value("Kick panel picture"))->isEditable());
    EXPECT_TRUE(Rows()->itemFromIndex(Value("Door count"))->isEditable());

    // The local value in blue, the server's as the hint.
    const QModelIndex tach = Row(Rows(), "Tach wire location");
    // Colour and hint are read from the caption cell, which carries them as well as the value's
    // row does.
    EXPECT_EQ(tach.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_EQ(tach.data(Qt::ToolTipRole).toString(), "Quellton Value: 'BEHIND THE CLUSTER'");
    // Without a local value the role holds nothing at all, not an empty hint.
    EXPECT_FALSE(Row(Rows(), "Door count").data(Qt::ToolTipRole).isValid());

    // Help: "QRX" reads "Quellton", "qrx" stays.
    Attributes()->Grid()->setCurrentIndex(Value("Factory remote"));
    // isVisibleTo() asks whether the panel would show if its parent did, so it answers correctly
    // although this window is never shown.
    EXPECT_TRUE(Attributes()->HelpPanel()->isVisibleTo(Attributes()));
    EXPECT_EQ(Attributes()->HelpPanel()->Title(), "Factory remote");
    EXPECT_EQ(Attributes()->HelpPanel()->Text(), "Checked by Quellton on the bench; qrx keeps the notes");
    EXPECT_EQ(Attributes()->SelectionText(), "Factory remote: YES");
    Attributes()->Grid()->setCurrentIndex(Row(Rows(), "Measurements"));
    // A heading gives its caption alone, where a value row gives "caption: value". It has no help
    // text to show either, so the panel goes away.
    EXPECT_EQ(Attributes()->SelectionText(), "Measurements");
    EXPECT_FALSE(Attributes()->HelpPanel()->isVisibleTo(Attributes()));

    // Blanks shown: the "No" as a cleared box, the empty subgroup.
    page->SuppressLabelClick();
    // An assertion, because the next line reads the value of this row.
    ASSERT_TRUE(Row(Rows(), "Aftermarket alarm").isValid());
    EXPECT_EQ(Value("Aftermarket alarm").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(Row(Rows(), "Spare Circuits").isValid());
    // The second click hides the blanks again, which also leaves the setting as the test found it.
    page->SuppressLabelClick();
    EXPECT_FALSE(Row(Rows(), "Aftermarket alarm").isValid());
}

// The colours the page picks itself (a local value's blue, the warnings'
// red, the link's accent, a heading's text on its shaded band) read on
// what the look paints under them: the default look and those with a dark
// list or frame colour (every look restyles the whole window, so not all
// of them here).
TEST_F(AttributeGridTest, ThePagesOwnColoursReadInTheDarkSkins)
{
    CreateForm();
    TInfoPage *page = Open({"Installation Data"});
    ASSERT_TRUE(page);
    TAttributeGrid *grid = Attributes()->Grid();
    // A fixed size gives the cells below a real area inside the viewport to be grabbed.
    grid->resize(600, 400);
    const QModelIndex tach = Row(Rows(), "Tach wire location");
    ASSERT_TRUE(tach.isValid());
    TLookController &look = TLookController::Instance();
    for (const char *skin : {"Office2010Blue", "Office2010Black", "Office2007Black", "DarkSide"}) {
        SCOPED_TRACE(skin);
        // The look alone, and the page told of it as the main window tells its pages.
        ASSERT_TRUE(look.SetSkinName(QString::fromLatin1(skin)));
        page->UpdateAppearance();
        // Clears the current cell along with the selection, so neither a highlight nor an open
        // editor covers the colours being measured.
        grid->selectionModel()->clear();
        // Lets the events posted by the change of look run before anything is grabbed.
        QCoreApplication::processEvents();
        // The local value's row, caption and value, as painted.
        for (const QModelIndex &cell : {tach, tach.siblingAtColumn(1)}) {
            // One pixel is taken off each side so that lines at the cell's edge are not measured
            // as ink or ground.
            const QImage picture = grid->viewport()->grab(grid->visualRect(cell).adjusted(1, 1, -1, -1)).toImage();
            EXPECT_GE(InkContrast(picture), 4.5) << "column " << cell.column();
        }
        // A heading's caption on every shade of its band.
        const QModelIndex heading = Rows()->index(0, 0);
        // Makes sure the first row really is painted as a top heading; the measurement of the band
        // would say nothing about any other row.
        ASSERT_TRUE(heading.data(TAttributeInfoFrame::TopStyleRole).toBool());
        // Takes the poorest contrast found across the cell, since text that reads on one end of a
        // shaded band may fade on the other.
        const DrawnInk band = WeakestInk(grid->viewport()->grab(grid->visualRect(heading).adjusted(1, 1, -1, -1)).toImage());
        EXPECT_GE(band.ratio(), 4.5) << heading.data().toString().toStdString() << ": " << band.ink.name().toStdString()
                                     << " on " << band.ground.name().toStdString();
        QWidget *bar = page->WarningsPanel();
        // The two labels are compared through palette colours, not pixels. Each is held against
        // the role its ground is taken from: the bar's own background role here, the header's Base
        // below.
        EXPECT_GE(ContrastRatio(page->WarningsLabel()->palette().color(QPalette::WindowText),
                                bar->palette().color(bar->backgroundRole())),
                  4.5);
        EXPECT_GE(ContrastRatio(page->SuppressLabel()->palette().color(QPalette::WindowText),
                                page->HeaderPanel()->palette().color(QPalette::Base)),
                  4.5);
    }
}

TEST_F(AttributeGridTest, AUserWithoutLocalValuesTypesNotesAsTextAndEditsNothing)
{
    // Must precede CreateForm(), which brings up the window for the stored user.
    UseUser(testsvc::ReaderUserName, testsvc::ReaderPassword);
    CreateForm();
    Open({"Installation Data"});
    // The same attribute gets a Memo editor for the default user in the first test.
    EXPECT_EQ(Value("Installer note").data(TAttributeInfoFrame::EditorRole).toInt(), int(TAttributeEditor::Text));
    // Editing is closed off in three places. The triggers stop editors from opening and the item
    // flag refuses them per cell, but a check box is toggled by a click without any editor, so its
    // own flag has to be off as well.
    EXPECT_EQ(Attributes()->Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(Rows()->itemFromIndex(Value("Door count"))->isEditable());
    EXPECT_FALSE(Rows()->itemFromIndex(Value("Factory remote"))->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(AttributeGridTest, TwoSelectedCategoriesEachGetTheirHeading)
{
    CreateForm();
    Open({"Remote Start & Security", "Installation Data"});
    // Only top level rows are collected, so the comparison proves that nothing else stands beside
    // the two headings.
    QStringList top;
    for (int row = 0; row < Rows()->rowCount(); ++row)
        top << Rows()->index(row, 0).data().toString();
    EXPECT_EQ(top, QStringList({"Remote Start & Security", "Installation Data"}));
    EXPECT_TRUE(Rows()->index(0, 0).data(TAttributeInfoFrame::TopStyleRole).toBool());
    // With two nodes selected, the groups of each move one level down, below their node's heading.
    EXPECT_EQ(Row(Rows(), "Immobilizer").parent(), Rows()->index(0, 0));
    // The first value row has the focus.
    EXPECT_EQ(Attributes()->Grid()->currentIndex().siblingAtColumn(0), Row(Rows(), "Bypass module required"));

    // One of them alone: a new selection, shown at the top level.
    Open({"Remote Start & Security"});
    // The heading of a single node is dropped: "Immobilizer", a child of row 0 a moment ago, is
    // now row 0 itself.
    EXPECT_EQ(Rows()->index(0, 0).data().toString(), "Immobilizer");
    EXPECT_FALSE(Row(Rows(), "Installation Data").isValid());
}

TEST_F(AttributeGridTest, CommonInstallsKeepTheirAttributesAndTheHeadingsAboveThem)
{
    CreateForm();
    TInfoPage *page = OpenCommonInstall("Installation Check");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::AttributesTab);
    // Unlike a single category, a common install keeps the "Installation Data" heading. Of that
    // category's rows only two attributes remain, and of its groups only the one leading to an
    // attribute.
    EXPECT_EQ(Outline(Rows()), "Installation Data(Wiring Notes(Tach wire location=LEFT KICK PANEL), Factory remote=YES)");
}

TEST_F(AttributeGridTest, SearchesKeepTheMatchesWithTheirPaths)
{
    CreateForm();
    Open({"Installation Data"});
    TSearchPanel *search = Attributes()->SearchPanel();
    // Runs the search directly after setting the text, so the result is there when the call
    // returns.
    const auto find = [search](const QString &text) {
        search->SearchEdit()->setFocus();
        search->SearchEdit()->setText(text);
        search->RunSearch();
    };
    // Part of a caption is enough, across a space and in any case: "panel pic" lies inside "Kick
    // panel picture". The path above the match is kept, including the category's heading that the
    // plain selection leaves out.
    find("panel pic");
    EXPECT_EQ(Outline(Rows()), "Installation Data(Wiring Notes(Kick panel picture=Click to view image))");
    EXPECT_EQ(search->TextColor(), QColor(Qt::blue));
    EXPECT_EQ(Attributes()->SearchText(), "panel pic");
    // Values are searched too.
    find("kick");
    // The first row matches by its caption, the second only by its value "LEFT KICK PANEL".
    EXPECT_EQ(Outline(Rows()), "Installation Data(Wiring Notes(Kick panel picture=Click to view image, "
                               "Tach wire location=LEFT KICK PANEL))");
    // A heading that matches keeps what is below it.
    find("measurements");
    // Neither caption nor value of these two rows contains the text; they stay because their
    // heading does.
    EXPECT_EQ(Outline(Rows()), "Installation Data(Measurements(Door count=4, Battery voltage=12.6))");
    // The value of category 254 is never found; nothing found empties the grid.
    for (const char *text : {"checked in", "zzz"}) {
        find(text);
        EXPECT_EQ(Rows()->rowCount(), 0) << text;
        // The miss colour is judged against the edit's ground, since the exact red may differ with
        // the look, while a hit is compared with plain blue above.
        EXPECT_TRUE(ReadsAs(search->TextColor(), Qt::red, search->SearchEdit()->palette().color(QPalette::Base))) << text;
        // An empty grid offers nothing to print.
        EXPECT_FALSE(Attributes()->CanPrint());
    }
    // A cancel shows the tree's selection again.
    search->CancelSearch();
    // "Door count" matched neither of the last two searches, so its return shows that the filter
    // is gone.
    EXPECT_TRUE(Row(Rows(), "Door count").isValid());
    EXPECT_TRUE(Attributes()->SearchText().isEmpty());
}

TEST_F(AttributeGridTest, ProductsByManufacturerRankAndCheck)
{
    CreateForm();
    TqelSettings *ranks = ApplicationServices()->GetRankSettings();
    // The keys are makers' numbers and a lower rank comes first. 29003 is Cedar Mobile, as the
    // check further down shows. The two makers of rank 1 follow each other by name, then comes the
    // one of rank 2, and Birch Electronics, given no rank here, is last.
    ranks->SetInteger("29001", 2);
    ranks->SetInteger("29003", 1);
    ranks->SetInteger("29004", 1);
    Open({"Installation Data"});
    // Every maker is known until a page loads the visible list only.
    ApplicationServices()->GetManufacturers()->LoadVisible();
    // Fills the grid again with the loaded makers and the ranks set above; indexes must be fetched
    // after this call, not before.
    Attributes()->ShowCurrentSelection();
    const QModelIndex products = Row(Rows(), "Products");
    ASSERT_TRUE(products.isValid());
    EXPECT_EQ(products.parent(), Row(Rows(), "Accessories"));
    // The outline starts below "Products", so it shows just the makers and, in brackets, their
    // products.
    EXPECT_EQ(Outline(Rows(), products),
              "Cedar Mobile(CM-300=CEDAR HOOD PIN SWITCH), Dogwood Audio(DA-400=DOGWOOD LINE OUTPUT ADAPTER), "
              "Alder Security(AS-100=ALDER DOOR TRIGGER HARNESS), Birch Electronics(BE-200=BIRCH RELAY PACK)");
    EXPECT_TRUE(Attributes()->Grid()->isExpanded(products));
    // A product row looks like a value row but its text cannot be edited.
    EXPECT_FALSE(Rows()->itemFromIndex(Value("CM-300"))->isEditable());

    ranks->SetBoolean("Ranked", true);
    // With "Ranked" on, a false "chk" entry removes the maker with all its products. Dogwood
    // Audio, for which no such entry is set here, stays.
    ranks->SetBoolean("29003chk", false);
    Attributes()->ShowCurrentSelection();
    EXPECT_FALSE(Row(Rows(), "Cedar Mobile").isValid());
    EXPECT_TRUE(Row(Rows(), "Dogwood Audio").isValid());

    // The product panel shows the focused product.
    Attributes()->Grid()->setCurrentIndex(Row(Rows(), "DA-400"));
    // The two panels take turns: a product brings up its details and the help goes.
    EXPECT_FALSE(Attributes()->HelpPanel()->isVisibleTo(Attributes()));
    EXPECT_TRUE(Attributes()->ProductDetails()->isVisibleTo(Attributes()));
}

TEST_F(AttributeGridTest, ACollapsedHeadingStaysCollapsedAfterARestart)
{
    CreateForm();
    Open({"Installation Data"});
    Attributes()->Grid()->collapse(Row(Rows(), "Wiring Notes"));
    // Destroying the window stands for the end of the program; the stored headings are read only
    // after it.
    m_form.reset();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(TAttributeInfoFrame::CollapsedGroupsKey()));
        // The exact list shows that only the collapsed heading is stored. Headings left open write
        // nothing.
        EXPECT_EQ(registry.GetValueNames(), QStringList({"AG;29011"}));
    }
    // The second window belongs to the same fixture object, so the constructor's clearing of the
    // key does not come between.
    CreateForm();
    Open({"Installation Data"});
    EXPECT_FALSE(Attributes()->Grid()->isExpanded(Row(Rows(), "Wiring Notes")));
    EXPECT_TRUE(Attributes()->Grid()->isExpanded(Row(Rows(), "Accessories")));
    EXPECT_TRUE(Attributes()->Grid()->isExpanded(Row(Rows(), "Products")));
}

TEST_F(AttributeGridTest, EditsGoToTheSharedValueAndTheSameTextInOtherCaseSendsNothing)
{
    CreateForm();
    Open({"Installation Data"});
    // Drops the calls made while loading, so that only the edit below is judged.
    m_calls.clear();
    Rows()->setData(Value("Accessory power"), "fuse 12", TAttributeInfoFrame::ValueTextRole);
    // "fuse 12" differs from the stored "FUSE 12" in case alone, which counts as no change.
    EXPECT_FALSE(Saved()) << m_calls.join(", ").toStdString();

    // Typed into the editor and entered: stored, and on to the next row.
    m_form->show();
    // From here on the window is shown, because typing needs an editor that can take the focus.
    TAttributeGrid *grid = Attributes()->Grid();
    grid->setFocus();
    grid->setCurrentIndex(Value("Accessory power"));
    // Making the cell current is enough to open its editor; no double click or edit call is
    // needed.
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(Value("Accessory power")));
    ASSERT_TRUE(editor);
    // The typed text should replace the old value, not be added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "fuse 15");
    // The editor turns letters into capitals while typing, so the stored text is in capitals too.
    EXPECT_EQ(editor->text(), "FUSE 15");
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets whatever the Return key posted run before the result is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(grid->currentIndex().siblingAtColumn(0), Row(Rows(), "Products"));
    // This user's edit changes the value shared by all and leaves the local one empty; the local
    // user's test below shows the opposite.
    EXPECT_EQ(AttributeOf("Accessory power")->Value(), "FUSE 15");
    EXPECT_TRUE(AttributeOf("Accessory power")->LocalValue().isEmpty());
    EXPECT_EQ(Value("Accessory power").data(TAttributeInfoFrame::ValueTextRole).toString(), "FUSE 15");

    // A cleared box stores "NO", shown as a cleared box.
    Rows()->itemFromIndex(Value("Factory remote"))->setCheckState(Qt::Unchecked);
    // The box has no text of its own: its state is turned into "NO" on the way to the attribute
    // and back into a cleared box for display.
    EXPECT_EQ(AttributeOf("Factory remote")->Value(), "NO");
    EXPECT_EQ(Value("Factory remote").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The service keeps its values for the later tests as they were.
    Rows()->itemFromIndex(Value("Factory remote"))->setCheckState(Qt::Checked);
    Rows()->setData(Value("Accessory power"), "FUSE 12", TAttributeInfoFrame::ValueTextRole);
    EXPECT_EQ(AttributeOf("Accessory power")->Value(), "FUSE 12");

    // An editor open when another vehicle comes stores nothing.
    grid->setCurrentIndex(Value("Tach wire location"));
    // The editor is needed open and holding text that nobody has entered yet.
    auto *open = qobject_cast<QLineEdit *>(grid->indexWidget(Value("Tach wire location")));
    ASSERT_TRUE(open);
    QTest::keyClicks(open, "zz");
    // Cleared after the typing, so any save found below could only come from the change of
    // vehicle.
    m_calls.clear();
    BrowserState()->ShowVehicle(102);
    EXPECT_FALSE(Saved()) << m_calls.join(", ").toStdString();
}

TEST_F(AttributeGridTest, ALocalUsersEditIsTheLocalValueAndShowsAgainLater)
{
    UseUser(testsvc::LocalUserName, testsvc::LocalPassword);
    CreateForm();
    Open({"Installation Data"});
    Rows()->setData(Value("Accessory power"), "FUSE 20", TAttributeInfoFrame::ValueTextRole);
    // For this user the typed text lands beside the shared value: local "FUSE 20", shared still
    // "FUSE 12". The grid shows the local one and keeps the other for the hint.
    EXPECT_EQ(AttributeOf("Accessory power")->LocalValue(), "FUSE 20");
    EXPECT_EQ(AttributeOf("Accessory power")->Value(), "FUSE 12");
    const QModelIndex power = Row(Rows(), "Accessory power");
    EXPECT_EQ(power.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_EQ(power.data(Qt::ToolTipRole).toString(), "Quellton Value: 'FUSE 12'");

    // The detour over another vehicle matters: Open() does not show a vehicle that is already
    // current, so without it nothing would be loaded again.
    BrowserState()->ShowVehicle(102);
    Open({"Installation Data"}, 101);
    EXPECT_EQ(Value("Accessory power").data(TAttributeInfoFrame::ValueTextRole).toString(), "FUSE 20");
    // The shared value typed back clears the local one.
    Rows()->setData(Value("Accessory power"), "FUSE 12", TAttributeInfoFrame::ValueTextRole);
    // Equal to the shared "FUSE 12", the typed text needs no local copy, so blue and hint have no
    // reason left. This also removes the local value before later tests run.
    EXPECT_TRUE(AttributeOf("Accessory power")->LocalValue().isEmpty());
    EXPECT_FALSE(Row(Rows(), "Accessory power").data(Qt::ToolTipRole).isValid());
}

TEST_F(AttributeGridTest, AClickOnAPictureOpensTheDownloadedFile)
{
    CreateForm();
    Open({"Installation Data"});
    QString previewed;
    // The previewer is one function shared by the process. It is replaced by one that only notes
    // the path, and put back before the checks, because the replacement refers to a local variable
    // of this test.
    const auto saved = DocumentPreviewer();
    DocumentPreviewer() = [&previewed](const QString &path) { previewed = path; };
    m_form->resize(1000, 800);
    m_form->show();
    TAttributeGrid *grid = Attributes()->Grid();
    const QModelIndex picture = Value("Kick panel picture");
    // A click needs a position inside the viewport, so the row is scrolled into view before its
    // rectangle is asked for.
    grid->scrollTo(picture);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(picture).center());
    DocumentPreviewer() = saved;
    EXPECT_TRUE(previewed.endsWith("F150-Dash.png", Qt::CaseInsensitive)) << previewed.toStdString();
    // The path alone could be made up without a download; the file on disk shows the picture
    // really came over HTTP.
    EXPECT_TRUE(QFileInfo::exists(previewed));
}

TEST_F(AttributeGridTest, PrintsTheRowsAsShown)
{
    CreateForm();
    Open({"Installation Data"});
    // Printing follows what is expanded, so the rows below this heading must be missing from the
    // result.
    Attributes()->Grid()->collapse(Row(Rows(), "Measurements"));
    QTemporaryDir folder;
    const QString pdf = folder.filePath("vehicle.pdf");
    // Replaces the preview window by an export to a file, so no window waits for a user. It refers
    // to the local path and is therefore emptied right after printing.
    PrintingSeams().Preview = [&pdf](TReportLink &link, TPreviewWindowStyle) {
        link.ComponentPrinter()->ExportToPdf(link, pdf);
    };
    ASSERT_TRUE(Attributes()->CanPrint());
    Attributes()->Print();
    PrintingSeams().Preview = {};
    // The print has a grid of its own, whose caption column does not take its width from the
    // screen.
    EXPECT_EQ(Attributes()->PrintGrid()->columnWidth(0), TAttributeInfoFrame::CaptionPrintWidth);
    const auto text = PdfText(pdf);
    // No text means the reading tool is absent; the test is then skipped, with the checks above
    // already made.
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains(BrowserState()->GetVehicleTitle())) << text->toStdString();
    for (const char *caption : {"Measurements", "Wiring Notes", "Tach wire location", "LEFT KICK PANEL", "CM-300"})
        EXPECT_TRUE(text->contains(caption)) << caption;
    EXPECT_FALSE(text->contains("Door count"));
}

// The rules behind the grid, without a window.
TEST(AttributeRows, RulesOfTheGrid)
{
    // A quote inside the value is doubled, so the closing quote stays unmistakable.
    EXPECT_EQ(LocalValueHint("IT'S"), "Quellton Value: 'IT''S'");
    // Outer blanks are trimmed, and only the name in capitals is replaced, at each place it
    // occurs.
    EXPECT_EQ(AttributeHelpText("  QRX and qrx, QRX "), "Quellton and qrx, Quellton");
    EXPECT_TRUE(CheckBoxChecked("yes"));
    EXPECT_FALSE(CheckBoxChecked("NO"));
    EXPECT_FALSE(CheckBoxChecked(""));
    // A width grows by half: 50 gives 75 and 100 gives 150. Zero and negative widths count as
    // unset and get 150 as well.
    EXPECT_EQ(TabularColumnWidth(50), 75);
    EXPECT_EQ(TabularColumnWidth(0), 150);
    EXPECT_EQ(TabularColumnWidth(-5), 150);
    EXPECT_EQ(TabularColumnWidth(100), 150);
    // A negative order is raised to 0; others pass unchanged.
    EXPECT_EQ(TabularRowOrder(-1), 0);
    EXPECT_EQ(TabularRowOrder(2), 2);
}

} // namespace
} // namespace korv::test
