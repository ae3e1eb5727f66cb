#include "ChatLog.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SafePath.h"
#include "ShellFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace korv::chat {

namespace {

void Encode(QString &out, QChar c)
{
    const QByteArray bytes = QString(c).toUtf8();
    for (const char byte : bytes)
        out += u'%' + QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString TChatLog::ChatLogFolder()
{
    const QString base = ShellFolderPath(ShellFolderKind::LocalAppData);
    if (base.isEmpty())
        throw Exception(QStringLiteral("Could not find the local application data folder."));
    const QString folder = base + QStringLiteral("/Quellton, Inc/") + QString::fromUtf16(ProgramTitle)
                           + QStringLiteral("/ChatLogs");
    QDir dir(folder);
    if (!dir.exists()) {
        const QString old = QCoreApplication::applicationDirPath() + QStringLiteral("/ChatLogs");
        if (!dir.mkpath(QStringLiteral(".")))
            throw Exception(QStringLiteral("Cannot create the chat log folder \"%1\".").arg(folder));
        const QDir oldDir(old);
        if (oldDir.exists()) {
            for (const QString &name : oldDir.entryList(QDir::Files))
                QFile::copy(oldDir.filePath(name), dir.filePath(name));
        }
    }
    return folder + u'/';
}

QString TChatLog::LogFileName(const QString &userId)
{
    QString name;
    name.reserve(userId.size() + 4);
    for (qsizetype i = 0; i < userId.size(); ++i) {
        const QChar c = userId.at(i);
        const bool encode = c == u'/' || c == u'\\' || c == u':' || c == u'%' || c.unicode() < 0x20
                            || c.unicode() == 0x7F || (i == 0 && c == u'.');
        if (encode)
            Encode(name, c);
        else
            name += c;
    }
    return name + QStringLiteral(".log");
}

void TChatLog::WriteLogLine(const QString &text, const QString &userId)
{
    const QString path = JoinSafePath(ChatLogFolder(), LogFileName(userId));
    QFile file(path);
    const QByteArray line = (text + u'\n').toUtf8();
    // Unbuffered, so that a failing write shows its reason at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)
        || !WriteAll(file, line.constData(), line.size()))
        throw Exception(QStringLiteral("Cannot write the chat log \"%1\": %2").arg(path, file.errorString()));
}

} // namespace korv::chat
