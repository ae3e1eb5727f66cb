/*
 * Seeds a user's installs folder with one sample project, so there is something to open. The
 * folder's path comes from the registry or the documents folder, and nothing is written when no
 * path is found or something already exists there. Text and drawn pictures go into a sibling
 * folder that is renamed at the end. The write helpers report failure by throwing, which lets a
 * single handler remove the partial folder before the exception reaches the caller.
 */
#include "SampleInstalls.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "Registry.h"
#include "ShellFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace korv::setup {

namespace {

// The title korv gives the test vehicle service's vehicle 101 (the sample
// shop's vehicle 17), which names its folder.
constexpr char16_t SampleVehicleTitle[] = u"2004 Ford F-150 Pickup XLT";
constexpr char16_t SampleProgramKey[] = u"\\Software\\Quellton, Inc.\\KORV\\";

void WriteText(const QString &fileName, const QString &text)
{
    QString error;
    if (!WriteFileAtomically(fileName, text.toUtf8(), &error))
        throw Exception(error);
}

// A drawn stand-in for a photograph: a dashboard-coloured gradient with a
// module and its wiring.
void WritePicture(const QString &fileName, const QColor &base, const QColor &module)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, base.lighter(140));
    gradient.setColorAt(1, base.darker(160));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(module);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRoundedRect(QRect(340, 260, 340, 220), 24, 24);
    const QColor wires[] = {Qt::red, Qt::white, Qt::yellow, Qt::green, Qt::blue};
    // The wires start at y 480, the module's bottom edge (260 + 220), at x 380, 440, 500, 560 and
    // 620, all within its span of 340 to 680. Each ends 120 pixels further left, so the first runs
    // to x 260.
    int x = 380;
    for (const QColor &wire : wires) {
        painter.setPen(QPen(wire, 10, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(x, 480, x - 120, 760);
        x += 60;
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    if (!image.save(fileName, "JPG", 85))
        throw Exception(QStringLiteral("Cannot write %1").arg(fileName));
}

// Returns the folder with a trailing slash, or an empty string when neither source gives a path. A
// missing or blank setting falls back to the documents folder, which is used only if
// CreateShellFolder succeeds.
QString InstallsFolder()
{
    TRegistry reg(HKEY_CURRENT_USER);
    QString folder;
    if (reg.OpenKeyReadOnly(QString::fromUtf16(SampleProgramKey)) && reg.ValueExists(QStringLiteral("InstallsPath")))
        folder = reg.ReadString(QStringLiteral("InstallsPath"));
    reg.CloseKey();
    if (folder.trimmed().isEmpty() && CreateShellFolder(ShellFolderKind::Personal))
        folder = ShellFolderPath(ShellFolderKind::Personal) + QStringLiteral("/Custom Installs");
    return folder.trimmed().isEmpty() ? QString() : QDir::cleanPath(folder) + u'/';
}

} // namespace

QString SeedSampleInstalls()
{
    const QString installs = InstallsFolder();
    if (installs.isEmpty() || QFileInfo::exists(installs))
        return {};
    // Made in a hidden folder beside it and renamed into place: a run cut
    // short leaves no half-filled installs folder, which would be kept.
    const QFileInfo target(QDir::cleanPath(installs));
    // The cleaned path has no trailing slash, so fileName() is the last folder: "/docs/Custom
    // Installs/" gives "/docs/.Custom Installs.partial". Sharing the parent keeps the final step a
    // plain rename.
    const QString partial =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".partial");
    // Clears what an interrupted run left, so old files cannot be carried into the renamed folder.
    QDir(partial).removeRecursively();
    const QString project = partial + u'/' + QString::fromUtf16(SampleVehicleTitle) + QStringLiteral("/Remote Start/");
    try {
        if (!QDir().mkpath(project))
            throw Exception(QStringLiteral("Cannot create the folder %1").arg(project));
        WriteText(project + QStringLiteral("project_description.txt"),
                  QStringLiteral("Two-way remote start with the bypass module behind the driver's kick panel."));
        WritePicture(project + QStringLiteral("Bypass Module.jpg"), QColor(70, 70, 78), QColor(40, 90, 160));
        WriteText(project + QStringLiteral("Bypass Module.jpg.txt"),
                  QStringLiteral("The bypass module, zip-tied to the harness above the brake pedal."));
        WritePicture(project + QStringLiteral("Ignition Harness.jpg"), QColor(96, 80, 64), QColor(150, 60, 40));
        WriteText(project + QStringLiteral("Ignition Harness.jpg.txt"),
                  QStringLiteral("Ignition at the key switch: the red wire, soldered and taped."));
        // Must stay the last step, since the folder's existence makes later runs skip seeding.
        if (!QDir().rename(partial, target.absoluteFilePath()))
            throw Exception(
                QStringLiteral("Cannot give the folder %1 its name %2").arg(partial, target.absoluteFilePath()));
    } catch (...) {
        QDir(partial).removeRecursively();
        throw;
    }
    return QStringLiteral("korv-setup: wrote a sample custom install in %1.").arg(installs);
}

} // namespace korv::setup
