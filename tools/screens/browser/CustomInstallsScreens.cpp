// Pictures of the custom installs page: a project's pictures and a vehicle's
// projects.

#include "CustomInstallsFramesFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using CustomInstallsScreens = CustomInstallsFramesTest;

// A project of six steps on the View sheet, then the vehicle's two
// projects.
TEST_F(CustomInstallsScreens, ViewAndManage)
{
    CreateForm();
    const QString project = CreateProject(Vehicle(), u"Remote Start"_s, u"Two-way remote start with the bypass "
                                                                          u"module behind the kick panel."_s);
    const QColor colors[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::gray};
    int n = 0;
    for (const QColor &color : colors) {
        const QString name = QStringLiteral("Step %1").arg(++n);
        WritePicture(project + name + u".jpg"_s, color);
        SaveTextFile(project + name + u".jpg.txt"_s, QStringLiteral("What step %1 looks like.").arg(n));
    }
    m_form->resize(1100, 720);
    m_form->show();
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Project, project, -1});
    QTest::qWait(300);
    const QString folder = ScreenFolder();
    SaveGrab(m_form, folder + u"/custom-installs-view.png"_s);
    CreateProject(Vehicle(), u"Amplifier"_s, u"Four channels under the rear seat, fed from the battery with a "
                                                 u"fused 4-gauge wire."_s);
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::VehicleFolder, Vehicle(), -1});
    QTest::qWait(300);
    SaveGrab(m_form, folder + u"/custom-installs-manage.png"_s);
}

} // namespace
} // namespace korv::test
