#include "MachineSettings.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // The secrets and ids live in machine-wide settings written by the
    // set-up; without them nothing can talk to the services.
    const QString missing = korv::CheckMachineSettings();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "korv: %s\n", qPrintable(missing));
        return 1;
    }

    QApplication app(argc, argv);
    std::fputs("korv: built. The main window is not part of this build yet.\n", stderr);
    return 0;
}
