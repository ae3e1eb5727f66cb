// The floor of tools/startup-time.sh: a plain main window on the same
// platform, printing the same figures once it is shown, then leaving.

#include "StartupFigures.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        korv::PrintStartupFigures();
        window.close();
    });
    return app.exec();
}
