// The busy cursor taken in a program without windows (a tool, a test
// service, a check program), which runs on a plain QCoreApplication: the
// nesting count still holds and nothing asks for a screen cursor.

#include "qelMiscFuncs.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    korv::BeginBusyCursor();
    {
        const korv::BusyCursorScope inner;
        if (korv::BusyCursorDepth() != 2) {
            std::fprintf(stderr, "nested busy cursor depth %d, expected 2\n", korv::BusyCursorDepth());
            return 1;
        }
    }
    korv::EndBusyCursor();
    if (korv::BusyCursorDepth() != 0) {
        std::fprintf(stderr, "busy cursor depth %d after the last end, expected 0\n", korv::BusyCursorDepth());
        return 1;
    }
    return 0;
}
