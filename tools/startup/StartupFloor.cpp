// The floor of tools/startup-time.sh: a plain main window on the same
// platform, printing the same marker once it is shown, then leaving.

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::fprintf(stderr, "korv: main window shown %lld\n",
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stderr);
        window.close();
    });
    return app.exec();
}
