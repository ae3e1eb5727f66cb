#include "TestEnvironment.h"
#include "widgets/IconTheme.h"

#include <QApplication>
#include <gmock/gmock.h>

// Every test executable runs on this main: a private environment first, then
// one QApplication (offscreen under CTest) for the widget tests.
int main(int argc, char **argv)
{
    korv::test::PrepareTestEnvironment();
    korv::test::WriteTestMachineSettings();
    // Test discovery runs the executable outside the CTest environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korv::SetUpIconTheme();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
