#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace korv {

bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *error,
                         bool ownerOnly)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\".").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || (ownerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        || file.write(contents) != contents.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace korv
