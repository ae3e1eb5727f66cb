#include "uQBPendingChanges.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "uDataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace korv {
namespace {

// Our own ids are base64url; nothing else becomes a file name.
bool IsFileId(const QString &id)
{
    if (id.isEmpty() || id.size() > 23)
        return false;
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            return false;
    return true;
}

const QString Suffix = QStringLiteral(".pending");

} // namespace

QString TQBPendingChanges::DefaultFolder()
{
    return DataFolder() + QStringLiteral("/QuickBooks changes");
}

QString TQBPendingChanges::FileName(const QString &id) const
{
    if (!IsFileId(id))
        throw Exception(QStringLiteral("\"%1\" is not a message-set id korv makes.").arg(id));
    return m_folder + u'/' + id + Suffix;
}

void TQBPendingChanges::Put(const TQBPendingChange &change) const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), change.Id);
    object.insert(QStringLiteral("noun"), change.Noun);
    object.insert(QStringLiteral("what"), change.What);
    QString error;
    if (!WriteFileAtomically(FileName(change.Id), QJsonDocument(object).toJson(), &error))
        throw Exception(QStringLiteral("The %1 was not sent to QuickBooks: korv could not first note it in its data "
                                       "folder (%2).")
                            .arg(change.Noun, error));
}

void TQBPendingChanges::Remove(const QString &id) const
{
    QFile::remove(FileName(id));
}

QList<TQBPendingChange> TQBPendingChanges::All() const
{
    QList<TQBPendingChange> changes;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        const QString id = info.completeBaseName();
        if (!IsFileId(id))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        if (object.value(QStringLiteral("id")).toString() != id)
            continue;
        changes.append({id, object.value(QStringLiteral("noun")).toString(),
                        object.value(QStringLiteral("what")).toString()});
    }
    return changes;
}

} // namespace korv
