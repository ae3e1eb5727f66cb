/*
 * Files what a technician sends into the user's documents folder. StoreIncomingFile takes the
 * folder from InboxFolder, joins the peer's name to it and writes the contents, throwing if any
 * step fails.
 */
#include "RemoteControl.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SafePath.h"

#include <QStandardPaths>

namespace korv::chat {

IRemoteControl::IRemoteControl(QObject *parent) : QObject(parent) {}

IRemoteControl::~IRemoteControl() = default;

QString IRemoteControl::InboxFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Could not find MyDocuments folder location."));
    return folder;
}

QString IRemoteControl::StoreIncomingFile(const QString &peerName, const QByteArray &contents)
{
    // The name comes from the other side, so it is checked here, before anything is written.
    const QString path = JoinSafePath(InboxFolder(), peerName);
    QString error;
    if (!WriteFileAtomically(path, contents, &error))
        throw Exception(QStringLiteral("Cannot store the received file \"%1\": %2").arg(path, error));
    return path;
}

} // namespace korv::chat
