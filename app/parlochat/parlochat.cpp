// parlochat: the live chat client that korv starts from its menu.

#include "ChatLog.h"
#include "CrashReporter.h"
#include "HeapSettings.h"
#include "SingleInstance.h"
#include "StartupFigures.h"
#include "StopSignals.h"
#include "fClientForm.h"
#include "widgets/CrashDialog.h"
#include "widgets/GuardedApplication.h"
#include "widgets/IconTheme.h"
#include "widgets/ReadableControlsStyle.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[])
{
    korv::SetProgramHeapThresholds();
    korv::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quellton, Inc"));
    QCoreApplication::setApplicationName(QStringLiteral("parlochat"));
    // Message boxes and the window list carry the program's title.
    QGuiApplication::setApplicationDisplayName(QString::fromUtf16(korv::chat::ProgramTitle));
    // A second start leaves at once: the first one is the user's chat.
    korv::chat::TSingleInstance instance;
    if (!instance.Claim())
        return 0;
    korv::SetUpIconTheme();
    // Its fields and their arrows read on what is drawn round them, as korv's do.
    QApplication::setStyle(new korv::ReadableControlsStyle);
    korv::CrashReporter::Instance().InstallTerminateHandler();
    korv::InstallCrashDialog();

    korv::chat::TClientForm form;
    // Ended from outside (a terminal's Ctrl+C, kill, a logout of the
    // desktop), the chat logs out as when its window closes: the service
    // would otherwise hold the nickname until it missed the polls.
    korv::chat::TStopSignals stopSignals;
    QObject::connect(&stopSignals, &korv::chat::TStopSignals::Received, &form, [&form] {
        form.close();
        QCoreApplication::quit();
    });
    // For the start-up timing tool: note when the window is up, then leave
    // at once, before its first activation connects to the chat server.
    if (qEnvironmentVariableIsSet("KORV_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &form, [] {
            korv::PrintStartupFigures();
            std::_Exit(0);
        });
    }
    form.show();
    return app.exec();
}
