#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace korv {

// Where the system facts come from; tests set their own. Each reader takes
// a file name ("/etc/os-release", "/proc/cpuinfo", "/proc/meminfo") and
// answers its text, empty when it cannot be read.
struct TSystemInformationSources {
    std::function<QString(const QString &fileName)> ReadFile;
    std::function<QString()> KernelVersion;
    std::function<QString()> ScreenText;  // e.g. "1280 x 800, 96 dpi"
    QString QtVersion;
    QString DataFolder;
};

// The machine's sources: the files above, the running kernel and Qt.
TSystemInformationSources DefaultSystemInformationSources();

// The facts the "System Information" window lists, as caption and value:
// distribution, kernel, processor, memory total and available, screen, Qt
// version and the data folder. A fact that cannot be read is "Unknown".
QList<QPair<QString, QString>> CollectSystemInformation(const TSystemInformationSources &sources);

} // namespace korv
