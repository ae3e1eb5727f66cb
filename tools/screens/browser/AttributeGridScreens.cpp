// Pictures of the attribute grid and the tabular groups.

#include "AttributeGridFixture.h"
#include "ScreenFolder.h"

#include "fTabularGroup.h"
#include "fTabularInfo.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QTableView>
#include <QTest>

namespace korv::test {
namespace {

// Adds saving to the fixture, so each test step only has to name its picture.
class AttributeGridScreens : public AttributeGridFixture {
protected:
    // The wait lets the grid lay out and paint after the last change; the name gets .png added.
    void Save(QWidget *widget, const QString &name)
    {
        QTest::qWait(300);
        const QString folder = ScreenFolder();
        SaveGrab(widget, folder + u'/' + name + QStringLiteral(".png"));
    }
};

// Walks one form through filled, tabular and empty pages. The user is chosen before the form is
// created, and each Open replaces the page pictured before it.
TEST_F(AttributeGridScreens, Sheets)
{
    UseUser(testsvc::LocalUserName, testsvc::LocalPassword);
    CreateForm();
    m_form->resize(1100, 760);
    m_form->show();
    Open({"Installation Data"});
    TAttributeInfoFrame *frame = Attributes();
    // The text goes into the model's second column under its own role, so the picture has a value
    // no matter what the page loaded.
    frame->Rows()->setData(Row(frame->Rows(), "Accessory power").siblingAtColumn(1), "FUSE 20",
                           TAttributeInfoFrame::ValueTextRole);
    frame->Grid()->setFocus();
    frame->Grid()->setCurrentIndex(Row(frame->Rows(), "Factory remote").siblingAtColumn(1));
    Save(m_form.get(), "attribute-grid");
    // Here the row's first column is made current, where the picture before had the second.
    frame->Grid()->setCurrentIndex(Row(frame->Rows(), "DA-400"));
    Save(m_form.get(), "attribute-grid-product");

    Open({"Harness Tables"});
    Save(m_form.get(), "tabular-groups");
    ExpectShown<TTabularInfoFrame, TTabularGroupFrame>(m_form.get());

    // Pages with nothing to show for the vehicle, blank values hidden.
    Open({"Lighting Wiring"});
    Save(m_form.get(), "tabular-empty");
    OpenCommonInstall("Security", 104);
    Save(m_form.get(), "attribute-grid-empty");
}

} // namespace
} // namespace korv::test
