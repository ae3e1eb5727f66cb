// A second process for the registry tests: changes the current user's hive
// (in $KORV_REGISTRY_DIR) while the test process or another helper does too.
//
//   registry_test_helper set <key> <name> <text>
//   registry_test_helper fill <key> <prefix> <count> [<delete-at> <name>]
//       writes <prefix>0 .. <prefix><count-1> one by one; before write number
//       <delete-at> it deletes the value <name>
//   registry_test_helper wait <file>   waits until <file> exists (a start signal)

#include "Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        qsizetype at = 0;
        if (args.value(0) == QLatin1String("wait")) {
            while (!QFile::exists(args.value(1)))
                QThread::msleep(1);
            at = 2;
        }
        const QString op = args.value(at);
        korv::TRegistry reg;
        if (!reg.OpenKey(args.value(at + 1), true))
            throw korv::Exception(QStringLiteral("cannot open the key"));
        if (op == QLatin1String("set")) {
            reg.WriteString(args.value(at + 2), args.value(at + 3));
        } else if (op == QLatin1String("fill")) {
            const QString prefix = args.value(at + 2);
            const int count = args.value(at + 3).toInt();
            const int deleteAt = args.size() > at + 5 ? args.value(at + 4).toInt() : -1;
            for (int i = 0; i < count; ++i) {
                if (i == deleteAt && !reg.DeleteValue(args.value(at + 5)))
                    throw korv::Exception(QStringLiteral("the value to delete was not there"));
                reg.WriteInteger(prefix + QString::number(i), i);
            }
        } else {
            throw korv::Exception(QStringLiteral("unknown operation"));
        }
        return 0;
    } catch (const korv::Exception &e) {
        std::fprintf(stderr, "registry_test_helper: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
