#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::fputs("korv: built. The main window is not part of this build yet.\n", stderr);
    return 0;
}
