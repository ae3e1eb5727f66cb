/*
 * Decides whether opening a file could run it, and returns the reason as a phrase for a message,
 * or an empty string when no check matches. The checks go from permission bits, through marks in
 * the leading bytes, to the MIME database, and the first match supplies the reason. A file that
 * cannot be opened also gets a reason, so callers must not read an empty result as an error.
 */
#include "RunnableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace korv {
namespace {

// Types the desktop runs, installs or launches instead of showing; their
// subtypes (shell scripts under programs, Python 3 under Python) count too.
constexpr const char *RunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-bat",
    "text/vbscript",
    "text/x-python",
    "application/x-python-bytecode",
    "application/x-perl",
    "application/x-ruby",
    "application/x-php",
    "text/x-lua",
    "text/tcl",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
};

bool IsRunnableType(const QMimeType &type)
{
    for (const char *name : RunnableTypes) {
        // inherits() also accepts the type itself and follows parent types, so the table needs
        // only the base types.
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

// The marks that make a loader, a shell or the desktop run a file, whatever
// its name says.
QString RunnableContent(const QByteArray &head)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7F escape.
    if (head.startsWith("\x7F" "ELF"))
        return QStringLiteral("a program");
    if (head.startsWith("MZ"))
        return QStringLiteral("a Windows program");
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.startsWith("#!"))
        return QStringLiteral("a script");
    // A launcher's group may follow comments and blank lines.
    for (const QByteArray &line : text.split('\n')) {
        // Trimming drops the carriage return of a CRLF file, so "[Desktop Entry]\r" still matches.
        if (line.trimmed() == "[Desktop Entry]")
            return QStringLiteral("a desktop launcher");
    }
    return QString();
}

} // namespace

QString RunnableFileReason(const QString &path)
{
    const QFileInfo info(path);
    constexpr QFile::Permissions executable = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    // One execute bit of any class is enough: mode 0645 is reported although its owner cannot
    // execute it.
    if (info.permissions() & executable)
        return QStringLiteral("it is marked as executable");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    const QByteArray head = file.read(16384);
    file.close();
    if (const QString content = RunnableContent(head); !content.isEmpty())
        return QStringLiteral("its content is %1").arg(content);
    const QMimeDatabase types;
    // Name and content are looked up separately because they can disagree: plain text named
    // notes.py is caught by its extension alone.
    for (const QMimeType &type : {types.mimeTypeForFile(info, QMimeDatabase::MatchExtension),
                                  types.mimeTypeForFile(info, QMimeDatabase::MatchContent),
                                  types.mimeTypeForFile(info)}) {
        if (IsRunnableType(type))
            return QStringLiteral("it is of the type \"%1\" (%2)").arg(type.comment(), type.name());
    }
    return QString();
}

} // namespace korv
