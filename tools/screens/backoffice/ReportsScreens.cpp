// Pictures of the installer report.

#include "ReportsFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using ReportsScreens = ReportsTest;

// The chart and the table's first page as the preview prints them, and the
// settings form.
TEST_F(ReportsScreens, ChartTableAndSettings)
{
    const QString folder = ScreenFolder();
    const auto form = Settings(QDate(2011, 3, 15));
    QString name;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) {
        link.RenderPage(0, 100).save(folder + name);
    };
    name = u"/installer-chart-page.png"_s;
    form->ChartButton()->click();
    name = u"/installer-table-page.png"_s;
    form->ReportButton()->click();
    form->show();
    QCoreApplication::processEvents();
    SaveGrab(form, folder + u"/installer-settings.png"_s);
    ExpectShown<TInstallerReportSettingsForm>(form.get());
}

} // namespace
} // namespace korv::test
