#include "CrashReporter.h"
#include "HeapSettings.h"
#include "KorvSubsystems.h"
#include "MachineSettings.h"
#include "RegistryHive.h"
#include "StartupFigures.h"
#include "fMain.h"
#include "qelMiscFuncs.h"
#include "uStartup.h"
#include "widgets/WebEngineModule.h"
#include "widgets/CrashDialog.h"
#include "widgets/GuardedApplication.h"
#include "widgets/IconTheme.h"
#include "widgets/MessageBox.h"
#include "widgets/ScreenFacts.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    korv::SetProgramHeapThresholds();
    korv::PrepareWebEngine();
    korv::GuardedApplication app(argc, argv);
    korv::UseWebEngineModule(korv::WebEngineModuleFileName());
    QCoreApplication::setOrganizationName(QStringLiteral("Quellton, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("KORV"));
    korv::SetUpIconTheme();
    korv::InstallScreenFacts();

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

    // Every area adds its pages, groups and actions before the window exists.
    korv::RegisterKorvSubsystems();
    korv::TStartupHooks hooks;
    // For the start-up timing tool: note when the window is up, then leave.
    if (qEnvironmentVariableIsSet("KORV_EXIT_WHEN_SHOWN")) {
        hooks.MainFormShown = [](korv::TMainForm *form) {
            korv::PrintStartupFigures();
            form->close();
        };
    }
    return korv::RunKorv(hooks);
}
