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
    // The result is used as a path prefix below, so it has to end in a separator.
    const QString project = CreateProject(Vehicle(), u"Remote Start"_s, u"Two-way remote start with the bypass "
                                                                          u"module behind the kick panel."_s);
    const QColor colors[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::gray};
    int n = 0;
    for (const QColor &color : colors) {
        // The counter is raised before use, so the six colours give Step 1 to Step 6.
        const QString name = QStringLiteral("Step %1").arg(++n);
        WritePicture(project + name + u".jpg"_s, color);
        // A picture's description sits beside it under the picture's full name plus .txt, as in
        // Step 1.jpg.txt.
        SaveTextFile(project + name + u".jpg.txt"_s, QStringLiteral("What step %1 looks like.").arg(n));
    }
    m_form->resize(1100, 720);
    m_form->show();
    // ShowOnPage returns a callable, and the second pair of brackets sends it the request.
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::Project, project, -1});
    QTest::qWait(300);
    const QString folder = ScreenFolder();
    SaveGrab(m_form, folder + u"/custom-installs-view.png"_s);
    auto *installs = m_form->findChild<TInstallsBase *>();
    ASSERT_NE(installs, nullptr);
    // The description dialogs as they open: a picture's, then a new project's.
    const auto describe = [&](const QString &name, const std::function<void(TDescriptionBaseForm &)> &expect) {
        // Queues an answer for the next description dialog. The name and the check are copied,
        // because the answer runs after describe has returned. It shows the form itself, saves it,
        // cancels and reports a rejection.
        m_answers.push_back([&, name, expect](TDescriptionBaseForm &form) {
            form.show();
            QTest::qWait(300);
            SaveGrab(&form, folder + u"/custom-installs-"_s + name + u".png"_s);
            expect(form);
            form.CancelButtonClick();
            return int(QDialog::Rejected);
        });
    };
    describe(u"picture-description"_s, [](TDescriptionBaseForm &form) { ExpectShown<TImageDescriptionForm>(&form); });
    // The answer must be queued before this click, which is what asks for the description. An
    // empty queue afterwards shows that the dialog was really asked for.
    installs->ImageNamePanelClick();
    EXPECT_TRUE(m_answers.empty()) << "the picture's description was not asked";
    // The second project is made only now, so the first picture was taken with one project and the
    // next shows two.
    CreateProject(Vehicle(), u"Amplifier"_s, u"Four channels under the rear seat, fed from the battery with a "
                                                 u"fused 4-gauge wire."_s);
    TInstallCategoriesFrame::ShowOnPage()({TInstallsPageRequest::Kind::VehicleFolder, Vehicle(), -1});
    QTest::qWait(300);
    SaveGrab(m_form, folder + u"/custom-installs-manage.png"_s);
    describe(u"project-description"_s, [](TDescriptionBaseForm &form) { ExpectShown<TInstallDescriptionForm>(&form); });
    // The queued answer cancels, so the dialog is pictured without its description being accepted.
    installs->CreateProjectLinkClick();
    EXPECT_TRUE(m_answers.empty()) << "the new project's description was not asked";
}

} // namespace
} // namespace korv::test
