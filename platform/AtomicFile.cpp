#include "AtomicFile.h"

#include <QDateTime>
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

QString SetFileAside(const QString &fileName, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = fileName + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = fileName + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    QFile file(fileName);
    if (file.rename(aside))
        return aside;
    if (error)
        *error = file.errorString();
    return QString();
}

} // namespace korv
