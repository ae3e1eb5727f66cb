// Pictures of the download dialog.

#include "DocumentPathsFixture.h"
#include "ScreenFolder.h"

#include <QTimer>

namespace korv::test {
namespace {

using DocumentPathsScreens = DocumentPathsTest;

// The dialog as it stands mid-download of a large file, with its estimate.
TEST_F(DocumentPathsScreens, DownloadDialog)
{
    auto paths = MakePaths();
    server.pauseMs = 60;
    int shownChecks = 0;
    bool saved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lastDialog && lastDialog->Dialog()->IsShowing() && ++shownChecks == 8)
            saved = SaveGrab(lastDialog->Dialog()->Window(), ScreenFolder() + QStringLiteral("/DownloadDialog.png"));
    });
    watch.start(50);
    EXPECT_FALSE(paths->GetVehicleDocumentPath(QStringLiteral("2048K.pdf")).isEmpty());
    EXPECT_TRUE(saved);
}

} // namespace
} // namespace korv::test
