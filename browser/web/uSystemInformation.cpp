/*
 * Collects facts about the machine as caption and value pairs. The sources supply raw text,
 * ValueOf picks single values out of it, and the small helpers clean or format them. A failed read
 * travels on as an empty string and becomes "Unknown" only at the end, so one missing file does
 * not affect facts taken from the others.
 */
#include "uSystemInformation.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

namespace korv {
namespace {

const QString Unknown = QStringLiteral("Unknown");

// The value of "key<separator>value" on the first line that has the key.
QString ValueOf(const QString &text, const QString &key, QChar separator)
{
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // Only the first separator splits the line, so the value may contain more of them. The
        // name must match whole, which keeps "NAME" from matching a "PRETTY_NAME" line. The
        // trimming removes the tabs that /proc/cpuinfo puts before its colon.
        const qsizetype at = line.indexOf(separator);
        if (at > 0 && line.left(at).trimmed() == key)
            return line.mid(at + 1).trimmed();
    }
    return QString();
}

QString Unquoted(QString value)
{
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one. One pair is removed, and only when both ends are the same character.
    if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')) && value.endsWith(value.front()))
        value = value.mid(1, value.size() - 2);
    return value;
}

// "16314512 kB" as "16,314,512 KB".
QString MemoryText(const QString &value)
{
    bool ok = false;
    // Only the part before the first blank is read as a number. An empty value fails the
    // conversion and gives "Unknown".
    const qlonglong kilobytes = value.section(u' ', 0, 0).toLongLong(&ok);
    if (!ok)
        return Unknown;
    // A fixed locale keeps the comma grouping the same whatever the user's language.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(kilobytes) + QStringLiteral(" KB");
}

QString OrUnknown(const QString &value)
{
    return value.isEmpty() ? Unknown : value;
}

} // namespace

TSystemInformationSources DefaultSystemInformationSources()
{
    // ScreenText and DataFolder are not set here; unless the caller fills them in, their lines
    // read "Unknown".
    TSystemInformationSources sources;
    sources.ReadFile = [](const QString &fileName) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // /proc files report no size: read to the end.
        return QString::fromUtf8(file.readAll());
    };
    sources.KernelVersion = [] { return QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion(); };
    sources.QtVersion = QString::fromLatin1(qVersion());
    return sources;
}

QList<QPair<QString, QString>> CollectSystemInformation(const TSystemInformationSources &sources)
{
    const auto read = [&sources](const char *name) {
        // Calling an empty std::function throws, so an unset reader is treated as an unreadable
        // file.
        return sources.ReadFile ? sources.ReadFile(QString::fromLatin1(name)) : QString();
    };
    const QString osRelease = read("/etc/os-release");
    const QString cpuInfo = read("/proc/cpuinfo");
    const QString memInfo = read("/proc/meminfo");
    QString distribution = Unquoted(ValueOf(osRelease, QStringLiteral("PRETTY_NAME"), u'='));
    if (distribution.isEmpty())
        distribution = Unquoted(ValueOf(osRelease, QStringLiteral("NAME"), u'='));
    QString processor = ValueOf(cpuInfo, QStringLiteral("model name"), u':');
    // The count is added only to a known name; otherwise the suffix alone would hide that the
    // processor is unknown.
    if (!processor.isEmpty()) {
        // Each processor's block starts with a "processor" line. The first has no line break
        // before it and is counted separately: four blocks give 3 + 1 = 4, and the text ends in
        // "(4 processors)".
        const int count = int(cpuInfo.count(QLatin1String("\nprocessor")) + (cpuInfo.startsWith(QLatin1String("processor")) ? 1 : 0));
        if (count > 1)
            processor += QStringLiteral(" (%1 processors)").arg(count);
    }
    return {
        {QStringLiteral("Distribution"), OrUnknown(distribution)},
        {QStringLiteral("Kernel"), OrUnknown(sources.KernelVersion ? sources.KernelVersion() : QString())},
        {QStringLiteral("Processor"), OrUnknown(processor)},
        {QStringLiteral("Total Physical Memory"), MemoryText(ValueOf(memInfo, QStringLiteral("MemTotal"), u':'))},
        {QStringLiteral("Available Physical Memory"), MemoryText(ValueOf(memInfo, QStringLiteral("MemAvailable"), u':'))},
        {QStringLiteral("Screen"), OrUnknown(sources.ScreenText ? sources.ScreenText() : QString())},
        {QStringLiteral("Qt Version"), OrUnknown(sources.QtVersion)},
        {QStringLiteral("Data Folder"), OrUnknown(sources.DataFolder)},
    };
}

} // namespace korv
