#include "CalculatorsUi.h"
#include "CrashReporter.h"
#include "HeapSettings.h"
#include "MachineSettings.h"
#include "RegistryHive.h"
#include "QuickBooksUi.h"
#include "BackOfficeUi.h"
#include "BrowserUi.h"
#include "fMain.h"
#include "qelMiscFuncs.h"
#include "uStartup.h"
#include "widgets/CrashDialog.h"
#include "widgets/GuardedApplication.h"
#include "widgets/IconTheme.h"
#include "widgets/MessageBox.h"

#include <QDateTime>
#include <QTimer>
#include <cstdio>

namespace {

// Each later subsystem's widgets target adds its pages, navigation-bar
// groups and ribbon groups to the main window's tables through one
// registration function of its own, called here before the window exists
// (a registration by static initialiser would be dropped with its unused
// object file by the linker).
void RegisterSubsystems()
{
    korv::RegisterQuickBooksUi();
    korv::RegisterCalculatorsUi();
    korv::RegisterBackOfficeUi();
    korv::RegisterBrowserUi();
}

} // namespace

int main(int argc, char *argv[])
{
    korv::SetProgramHeapThresholds();
    korv::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quellton, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("KORV"));
    korv::SetUpIconTheme();

    // The secrets and ids live in machine-wide settings written by the
    // set-up; without them nothing can talk to the services.
    const QString damaged = korv::DamagedMachineSettings();
    if (!damaged.isEmpty()) {
        std::fprintf(stderr, "korv: %s\n", qPrintable(damaged));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("KORV 2.0"));
        korv::ShowDetailedMessage(korv::MessageKind::Error, damaged,
                                  korv::RegistryHive::ForRoot(korv::HKEY_LOCAL_MACHINE)->LoadError());
        return 1;
    }
    const QString missing = korv::CheckMachineSettings();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "korv: %s\n", qPrintable(missing));
        return 1;
    }
    korv::CrashReporter &reporter = korv::CrashReporter::Instance();
    reporter.SetProgramVersion(korv::GetFileVersionText(korv::GetAppFileName()));
    reporter.InstallTerminateHandler();
    korv::InstallCrashDialog();

    RegisterSubsystems();
    korv::TStartupHooks hooks;
    // For the start-up timing tool: note when the window is up, then leave.
    if (qEnvironmentVariableIsSet("KORV_EXIT_WHEN_SHOWN")) {
        hooks.MainFormShown = [](korv::TMainForm *form) {
            std::fprintf(stderr, "korv: main window shown %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
            form->close();
        };
    }
    return korv::RunKorv(hooks);
}
