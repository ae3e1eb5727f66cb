#include "TestEnvironment.h"
#include "widgets/IconTheme.h"

#include "RegistryHive.h"

#include <QApplication>
#include <QFile>
#include <gmock/gmock.h>

namespace {

// CTest runs each test in a process of its own; a whole executable run by
// hand runs them one after another. Each then starts from an empty user
// hive, as it would alone, so no test passes or fails on another's settings.
class FreshUserHive : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        QFile::remove(korv::RegistryHive::HiveFileName(korv::HKEY_CURRENT_USER));
    }
};

} // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserHive);
    return RUN_ALL_TESTS();
}
