// Pictures of the vehicle pages.

#include "ScreenFolder.h"
#include "VehiclePagesFixture.h"

#include "uBrowserState.h"
#include "widgets/DataGrid.h"
#include "fBrowse.h"
#include "fInfo.h"
#include "fSelect.h"
#include "fWarnings.h"
#include "qelSettings.h"
#include "uVehicleSelectors.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace korv::test {
namespace {

// Adds two helpers to the fixture: one saves a named picture, the other makes a choice in a combo
// box as a user would.
class VehiclePagesScreens : public VehiclePagesFixture {
protected:
    void Save(QWidget *widget, const QString &name)
    {
        QTest::qWait(200);
        const QString folder = ScreenFolder();
        SaveGrab(widget, folder + u'/' + name + QStringLiteral(".png"));
    }
    // setCurrentIndex alone doesn't emit activated, which Qt keeps for choices made by the user,
    // so it is emitted here by hand. An unknown caption gives index -1, which clears the box.
    static void Choose(QComboBox *box, const QString &caption)
    {
        const int index = box->findText(caption);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

// Follows one vehicle through the select, browse and info pages and ends at the warnings dialog.
TEST_F(VehiclePagesScreens, Pages)
{
    CreateForm();
    m_form->resize(1100, 720);
    m_form->show();
    m_form->Action("ParloAction")->setVisible(true);
    auto *select = m_form->OpenPage<TSelectPage>();
    // Make, year, then trim: a caption can only be found once its box holds it.
    Choose(select->Box(TVehicleSelectors::MakeLevel), "FORD");
    Choose(select->Box(TVehicleSelectors::YearLevel), "2004");
    Choose(select->Box(TVehicleSelectors::TrimLevel), "XLT");
    Save(m_form.get(), "select-page");

    auto *browse = m_form->OpenPage<TBrowsePage>();
    Choose(browse->MakeComboBox(), "FORD");
    Save(m_form.get(), "browse-grid");

    BrowserState()->ShowVehicle(101);
    // Stands in for the selected tree node, so the info page has a category to show; it is emptied
    // at the end of the test.
    InfoNodeSource() = [] {
        return std::optional<TInfoNode>(
            TInfoNode{TInfoNodeKind::AttributeCategory, nullptr, {"Vehicle Information", "Remote Start & Security"}, {0, {1}}});
    };
    auto *info = m_form->OpenPage<TInfoPage>();
    info->ShowSelectedNode();
    Save(m_form.get(), "info-page");
    // Started before the label's click, which opens the dialog, so that the picture is taken and
    // the dialog accepted while it is up.
    QTimer::singleShot(300, [this] {
        TWarningsForm *form = TWarningsForm::Current();
        if (!form)
            return;
        Save(form, "warnings-dialog");
        form->accept();
    });
    info->WarningsLabelClick();
    InfoNodeSource() = {};
}

// The vehicle's page with its warnings and chat bars, made under another
// look: their pictures and the chat bar's close button.
TEST_F(VehiclePagesScreens, InfoPageAfterAChangeOfLook)
{
    // Declared outside the block, because the page is checked and pictured after the other look
    // has ended.
    TInfoPage *info = nullptr;
    {
        // The callback captures this, not the form, since CreateForm runs only on the next line;
        // m_form is read when the callback is called.
        MadeUnderAnotherLook other([this](const QString &skin) { m_form->ApplySkin(skin); });
        CreateForm();
        // Stored before the info page is opened, so the page is built with the link switched on.
        ApplicationServices()->GetSettings()->SetBoolean(QStringLiteral("ParloLinkVisible"), true);
        m_form->resize(1100, 720);
        m_form->show();
        m_form->Action("ParloAction")->setVisible(true);
        BrowserState()->ShowVehicle(101);
        info = m_form->OpenPage<TInfoPage>();
        info->ShowSelectedNode();
        QTest::qWait(100);
    }
    // isVisibleTo asks about the panel relative to the page, so it doesn't matter whether the
    // windows above are on screen.
    EXPECT_TRUE(info->ParloPanel()->isVisibleTo(info));
    Save(m_form.get(), "info-page-after-look-change");
}

} // namespace
} // namespace korv::test
