// Feeds arbitrary bytes as a custom-install project on disk: the bytes up
// to the first NUL are the project's description, up to the second the
// picture's description, the rest the picture file. The project is read as
// the installs page opens it. A crash, a sanitizer report, a leak or a slow
// unit is a finding, and so is a project that does not list its picture or
// a picture read beyond its bound.

#include "uCustomInstalls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace korv;

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString vehicle = VehicleInstallsFolder(dir.path(), QStringLiteral("2006 Honda Civic"));
    const QString project = vehicle + QStringLiteral("Intake/");
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(project);
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    Write(project + QString::fromUtf16(ProjectDescriptionFileName), parts.value(0));
    if (parts.size() > 1)
        Write(project + QStringLiteral("IMG_0001.JPG.txt"), parts.value(1));
    if (parts.size() > 2)
        Write(project + QStringLiteral("IMG_0001.JPG"), parts.mid(2).join('\0'));

    if (ProjectNames(vehicle) != QStringList{QStringLiteral("Intake")})
        std::abort();
    (void)ShownDescription(ReadProjectDescription(project));
    for (const QString &name : ProjectFiles(project)) {
        const QString file = project + name;
        (void)ShownDescription(ReadPictureDescription(file));
        (void)PictureTitle(file);
        (void)PictureExtension(file);
        const QImage picture = ReadScaledPicture(file, QSize(96, 72));
        if (picture.width() > 96 || picture.height() > 72)
            std::abort();
    }
    if (parts.size() > 2 && !ProjectFiles(project).contains(QStringLiteral("IMG_0001.JPG")))
        std::abort();
    return 0;
}
