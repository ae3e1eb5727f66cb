// The vehicle information page and the warnings dialog in the main window,
// against the test services as a server library; the vehicle category
// tree's selection is given by the test.

#include "VehiclePagesFixture.h"

#include "InkContrast.h"

#include "fInfo.h"
#include "fWarnings.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace korv::test {
namespace {

// A sheet frame that counts what it is asked to show.
class TCountingSheet : public TInfoSheetFrame {
public:
    using TInfoSheetFrame::TInfoSheetFrame;
    // Notes one number per request, the first serial, so a request for {4, 9} adds just 4. An
    // empty selection would add 0, the default of value().
    void ShowNode(const TInfoNode &node) override { Shown << node.Selection.Serials.value(0); }
    // Lets tests tell a tab that has a sheet from one without, which cannot search.
    bool CanSearch() override { return true; }
    QList<int> Shown;
};

// Replaces the category tree by m_node and two of the page's sheets by counting ones. A test sets
// the node with SelectNode() and sees the effect once the page asks for it.
class InfoPageTest : public VehiclePagesFixture {
protected:
    InfoPageTest()
    {
        // The other tabs get no sheet from this fixture, which the test of the installs sheet
        // relies on.
        for (int tab : {TInfoPage::DocumentsTab, TInfoPage::ProductsTab})
            RegisterInfoSheet(tab, [](QWidget *parent) { return new TCountingSheet(parent); });
        // The source is asked anew each time and reads m_node then, so a later SelectNode() needs
        // no registration.
        InfoNodeSource() = [this]() -> std::optional<TInfoNode> {
            if (!m_node)
                return std::nullopt;
            return m_node;
        };
    }
    // The registrations outlive the fixture object and the source holds its address, so both must
    // be emptied before it goes.
    ~InfoPageTest() override
    {
        for (int tab : {TInfoPage::DocumentsTab, TInfoPage::ProductsTab})
            RegisterInfoSheet(tab, {});
        InfoNodeSource() = {};
    }

    // The vehicle is made current before the page opens. The node is then shown explicitly, as no
    // real tree is there to announce a selection.
    TInfoPage *ShowVehicle(int vehicleId)
    {
        BrowserState()->ShowVehicle(vehicleId);
        auto *page = m_form->OpenPage<TInfoPage>();
        EXPECT_TRUE(page);
        page->ShowSelectedNode();
        return page;
    }
    // Only stores the node; the page learns of it with the next ShowSelectedNode().
    void SelectNode(TInfoNodeKind kind, QStringList path, QList<int> serials, int tree = 0)
    {
        m_node = TInfoNode{kind, nullptr, std::move(path), TNodeSelection{tree, std::move(serials)}};
    }
    // Valid just for the two tabs registered above, because the cast is not checked.
    static TCountingSheet *Sheet(TInfoPage *page, int tab) { return static_cast<TCountingSheet *>(page->Frame(tab)); }

    std::optional<TInfoNode> m_node;
};

TEST_F(InfoPageTest, TheHeaderNamesTheVehicleAndTheWarningsShowInTheirOrder)
{
    CreateForm();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents", "Installation Guides "}, {7});
    TInfoPage *page = ShowVehicle(101);
    EXPECT_EQ(page->VehicleLabel()->text(), BrowserState()->GetVehicleTitle());
    EXPECT_TRUE(page->VehicleLabel()->text().startsWith("2004 Ford F-150")) << page->VehicleLabel()->text().toStdString();
    // The path is joined with slashes and the blank at the end of "Installation Guides " is gone.
    EXPECT_EQ(page->SectionLabel()->text(), "Documents/Installation Guides");
    EXPECT_TRUE(page->SectionLabel()->isVisibleTo(page));
    // Stops here on a wrong count, since first() and last() must not be called on an empty list.
    ASSERT_EQ(page->WarningLines().size(), 3);
    EXPECT_EQ(page->WarningLines().first(), "DO NOT PROBE THE YELLOW AIRBAG CONNECTORS");
    EXPECT_TRUE(page->WarningLines().last().startsWith("THE DATA BUS WIRE"));
    EXPECT_TRUE(page->WarningsPanel()->isVisibleTo(page));
    EXPECT_EQ(page->ActiveTab(), TInfoPage::DocumentsTab);

    // The header lays its wrapped labels out once the resizes are done.
    page->resize(300, 400);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_GE(page->HeaderPanel()->height(), page->VehicleLabel()->height() + page->SectionLabel()->height());
    // The section follows the vehicle label with an overlap of 2: a label at y 4 that is 30 high
    // puts the section at 32, however many lines it wraps to.
    EXPECT_EQ(page->SectionLabel()->y(), page->VehicleLabel()->y() + page->VehicleLabel()->height() - 2);
}

TEST_F(InfoPageTest, NoWarningsOrOnlyBlankOnesHideTheBar)
{
    CreateForm();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents"}, {1});
    struct Case {
        int vehicle;
        int warnings;
    } cases[] = {{101, 3}, {102, 0}, {103, 0}, {101, 3}};
    // Vehicle 101 comes again at the end to show that a bar once hidden returns.
    for (const Case &each : cases) {
        TInfoPage *page = ShowVehicle(each.vehicle);
        EXPECT_EQ(page->WarningLines().size(), each.warnings) << each.vehicle;
        EXPECT_EQ(page->WarningsPanel()->isVisibleTo(page), each.warnings > 0) << each.vehicle;
        EXPECT_EQ(page->ShownVehicleId(), each.vehicle);
    }
}

TEST_F(InfoPageTest, TheSameNodesAgainLoadNothing)
{
    CreateForm();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents", "Pictures"}, {4, 9});
    TInfoPage *page = ShowVehicle(101);
    TCountingSheet *documents = Sheet(page, TInfoPage::DocumentsTab);
    // One request for two selected nodes, noted by its first serial.
    EXPECT_EQ(documents->Shown, QList<int>({4}));
    // The same nodes in another order, and Refresh: only the header again.
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents", "Pictures", "Dash"}, {9, 4});
    page->ShowSelectedNode();
    page->RefreshPage();
    // {9, 4} is the same set as {4, 9}, so the sheet is left alone. Had it been asked, a 9 would
    // stand here.
    EXPECT_EQ(documents->Shown, QList<int>({4}));
    EXPECT_EQ(page->SectionLabel()->text(), "Documents/Pictures/Dash");
    // One of them alone is a new selection.
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents", "Pictures"}, {4});
    page->ShowSelectedNode();
    // The second 4 comes from the selection {4}: dropping a node makes it a different set,
    // although the first serial is equal.
    EXPECT_EQ(documents->Shown, QList<int>({4, 4}));

    // A products node opens its sheet; an unknown kind changes nothing.
    SelectNode(TInfoNodeKind::ProductCategory, {"Products"}, {12});
    page->ShowSelectedNode();
    EXPECT_EQ(page->ActiveTab(), TInfoPage::ProductsTab);
    EXPECT_EQ(Sheet(page, TInfoPage::ProductsTab)->Shown, QList<int>({12}));
    SelectNode(TInfoNodeKind::Other, {"Something"}, {13});
    page->ShowSelectedNode();
    // A kind without a tab leaves the last one open.
    EXPECT_EQ(page->ActiveTab(), TInfoPage::ProductsTab);

    // Back to the products node: a new selection; the same once more is not.
    SelectNode(TInfoNodeKind::ProductCategory, {"Products"}, {12});
    // The node in between was enough to make {12} new again, so the first call shows it and the
    // second does not: two requests in all.
    page->ShowSelectedNode();
    page->ShowSelectedNode();
    EXPECT_EQ(Sheet(page, TInfoPage::ProductsTab)->Shown.size(), 2);
    // Another vehicle forgets the shown nodes.
    ShowVehicle(102);
    // The selection is still {12}; the third request is due to the change of vehicle alone.
    EXPECT_EQ(Sheet(page, TInfoPage::ProductsTab)->Shown.size(), 3);
}

TEST_F(InfoPageTest, TheBlankValuesLabelTogglesAndShowsTheNodeAgain)
{
    CreateForm();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents"}, {1});
    TInfoPage *page = ShowVehicle(101);
    TCountingSheet *documents = Sheet(page, TInfoPage::DocumentsTab);
    // Both clicks only flip the setting, so the expected texts hold just from this starting state.
    ASSERT_TRUE(BrowserState()->HideBlankValues());
    page->SuppressLabelClick();
    EXPECT_FALSE(BrowserState()->HideBlankValues());
    EXPECT_EQ(page->SuppressLabel()->text(), "This vehicle has blank values. To remove, click here.");
    // The node is unchanged, yet it is shown again, because its content depends on the setting. No
    // ShowSelectedNode() is needed after the click.
    EXPECT_EQ(documents->Shown.size(), 2);
    page->SuppressLabelClick();
    EXPECT_TRUE(BrowserState()->HideBlankValues());
    EXPECT_EQ(page->SuppressLabel()->text(), "Blank values in this vehicle were removed. To restore, click here.");
    EXPECT_EQ(documents->Shown.size(), 3);
}

TEST_F(InfoPageTest, TheInstallsSheetHidesHeaderAndWarnings)
{
    CreateForm();
    SelectNode(TInfoNodeKind::MyInstalls, {"My Installs"}, {30});
    TInfoPage *page = ShowVehicle(101);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::InstallsTab);
    // The installs tab takes the whole page although this vehicle has warnings; the return to the
    // documents below brings both parts back.
    EXPECT_FALSE(page->HeaderPanel()->isVisibleTo(page));
    EXPECT_FALSE(page->WarningsPanel()->isVisibleTo(page));
    // Without their frames, the installs and community sheets print and
    // search nothing.
    EXPECT_FALSE(page->CanPrint());
    EXPECT_FALSE(page->CanSearch());
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents"}, {1});
    page->ShowSelectedNode();
    EXPECT_TRUE(page->HeaderPanel()->isVisibleTo(page));
    EXPECT_TRUE(page->WarningsPanel()->isVisibleTo(page));
    EXPECT_TRUE(page->CanSearch());
    SelectNode(TInfoNodeKind::InstallerForums, {"Installer Forums"}, {31});
    page->ShowSelectedNode();
    EXPECT_EQ(page->ActiveTab(), TInfoPage::CommunityTab);
    EXPECT_FALSE(page->CanSearch());
}

TEST_F(InfoPageTest, ThreeWarningsGiveTheDialogItsHeight)
{
    CreateForm();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents"}, {1});
    TInfoPage *page = ShowVehicle(101);
    // Gives the number of warning labels and the sum of their heights. The expected dialog height
    // is computed from real label heights, so it does not depend on the font of the machine.
    const auto heightOfLines = [](TWarningsForm *form) {
        int sum = 0;
        const QList<QLabel *> labels = form->HolderPanel()->findChildren<QLabel *>("WarningLine");
        for (QLabel *label : labels)
            sum += label->height();
        return std::pair{int(labels.size()), sum};
    };
    int height = 0;
    std::pair<int, int> lines;
    QString text;
    // Must be queued before the click below, which returns only once the dialog is closed. The
    // timer fires while it is open, takes all measurements there, since the dialog is gone
    // afterwards, and then closes it.
    QTimer::singleShot(0, [&] {
        TWarningsForm *form = TWarningsForm::Current();
        ASSERT_TRUE(form);
        height = form->height();
        lines = heightOfLines(form);
        text = form->Text();
        form->CloseButton()->click();
    });
    page->WarningsLabelClick();
    EXPECT_FALSE(TWarningsForm::Current());
    EXPECT_EQ(text, page->WarningLines().join('\n'));
    EXPECT_EQ(lines.first, 3);
    // The lines plus 162 for the space around them, but never under 254: lines of 80 in sum give
    // 254, lines of 120 give 282.
    EXPECT_EQ(height, qMax(254, 8 + lines.second + 154));

    // Under the Vista font each line takes 8 more; one short line still
    // gets the least height.
    TWarningsForm vista;
    // The font is set before the warnings are laid out, because the height is worked out from it.
    vista.setFont(QFont("Segoe UI", 9));
    vista.ShowWarnings(page->WarningLines().join('\n'));
    const auto vistaLines = heightOfLines(&vista);
    // Three lines add 24, so lines of 120 in sum now give 306.
    EXPECT_EQ(vista.height(), qMax(254, 8 + vistaLines.second + 3 * 8 + 154));
    // The long warning wraps.
    EXPECT_GT(vistaLines.second, 3 * QFontMetrics(vista.font()).height());
    TWarningsForm one;
    one.ShowWarnings("BATTERY");
    // A single short line would need far less than the least height.
    EXPECT_EQ(one.height(), 254);
}

TEST_F(InfoPageTest, AClosedChatBarStaysClosed)
{
    CreateForm();
    // The bar depends on this action being visible, so it is switched on first.
    m_form->Action("ParloAction")->setVisible(true);
    auto *page = m_form->OpenPage<TInfoPage>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->ParloPanel()->isVisibleTo(page));
    page->ParloCloseButton()->click();
    EXPECT_FALSE(page->ParloPanel()->isVisibleTo(page));
    // The default passed is true, so a false result can only come from a stored value.
    EXPECT_FALSE(ApplicationServices()->GetSettings()->GetBoolean("ParloLinkVisible", true));

    // A new page, and a new run.
    m_form->CloseTab(page->TabSheet());
    // The closed page must not be used any more, so the pointer is taken anew.
    page = m_form->OpenPage<TInfoPage>();
    EXPECT_FALSE(page->ParloPanel()->isVisibleTo(page));
    m_form.reset();
    CreateForm();
    // Switched on again for the new window; otherwise the bar could be missing for want of the
    // action and the test would prove nothing about the setting.
    m_form->Action("ParloAction")->setVisible(true);
    page = m_form->OpenPage<TInfoPage>();
    EXPECT_FALSE(page->ParloPanel()->isVisibleTo(page));

    // Without the chat program the bar never shows.
    ApplicationServices()->GetSettings()->SetBoolean("ParloLinkVisible", true);
    // The setting is back to true, which leaves the hidden action as the only reason for the bar
    // to be missing.
    m_form->CloseTab(page->TabSheet());
    m_form->Action("ParloAction")->setVisible(false);
    page = m_form->OpenPage<TInfoPage>();
    EXPECT_FALSE(page->ParloPanel()->isVisibleTo(page));
}

// The warnings link stays a readable red through every change of look, the
// dark ones included, as drawn on the bar.
TEST_F(InfoPageTest, TheWarningsLinkStaysAReadableRedInEverySkin)
{
    CreateForm();
    m_form->show();
    SelectNode(TInfoNodeKind::DocumentCategory, {"Documents"}, {1});
    TInfoPage *page = ShowVehicle(101);
    QLabel *link = page->WarningsLabel();
    // The first look comes again at the end, to show that the colour survives a way through the
    // others and back.
    for (const QString &skin : {QStringLiteral("Office2007Black"), QStringLiteral("DarkSide"),
                                QStringLiteral("Office2010Black"), QStringLiteral("Office2010Blue"),
                                QStringLiteral("Office2007Black")}) {
        SCOPED_TRACE(skin.toStdString());
        m_form->ApplySkin(skin);
        QCoreApplication::processEvents();
        // Grabs the link's area from the panel, not from the label, so the ground is the bar as
        // really painted.
        const DrawnInk drawn = InkOnGround(page->WarningsPanel()->grab(link->geometry()).toImage());
        EXPECT_GE(drawn.ratio(), 4.5) << drawn.ink.name().toStdString() << " on " << drawn.ground.name().toStdString();
        // Red lies at hue 0, where the circle closes, so the range is taken from both ends.
        EXPECT_TRUE(drawn.ink.hsvHue() <= 10 || drawn.ink.hsvHue() >= 350) << drawn.ink.name().toStdString();
        const QColor ink = drawn.ink;
        // A grey has the hue -1 and would pass the test above, so the ink must also be strong in
        // colour: (200, 40, 40) spreads 160 and passes, (200, 150, 150) spreads 50 and fails.
        EXPECT_GE(std::max({ink.red(), ink.green(), ink.blue()}) - std::min({ink.red(), ink.green(), ink.blue()}), 128)
            << ink.name().toStdString();
    }
}

} // namespace
} // namespace korv::test
