// Lists each place of text or picture in the saved screens of the given
// folders that does not stand out enough from its ground (with --all every
// place, with its ratio); exits 1 when any does not. With --skins it names
// the program's skins instead.

#include "InkMeasure.h"

#include "LookController.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app.arguments().mid(1);
    const bool all = arguments.removeAll(QStringLiteral("--all")) > 0;
    if (arguments == QStringList{QStringLiteral("--skins")}) {
        for (const QString &skin : korv::TLookController::Instance().SkinNames())
            out << skin << '\n';
        return 0;
    }
    if (arguments.isEmpty() || arguments.first().startsWith(u'-')) {
        err << "usage: korv-readability [--all] <folder of screens>... | --skins\n";
        return 2;
    }
    int measured = 0, screens = 0, failing = 0, errors = 0;
    for (const QString &folder : arguments) {
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("*.regions")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QString error;
            const QList<korv::MeasuredPlace> places = korv::MeasureScreen(dir.filePath(name), &error);
            if (!error.isEmpty()) {
                err << error << '\n';
                ++errors;
                continue;
            }
            ++screens;
            QString picture = dir.filePath(name);
            picture.chop(QStringLiteral(".regions").size());
            picture += QStringLiteral(".png");
            for (const korv::MeasuredPlace &place : places) {
                ++measured;
                if (!place.Reads())
                    ++failing;
                if (all || !place.Reads())
                    out << korv::Describe(picture, place) << '\n';
            }
        }
    }
    out.flush();
    err << measured << " places measured on " << screens << " screens, " << failing << " below their contrast\n";
    if (errors)
        return 2;
    return failing ? 1 : 0;
}
