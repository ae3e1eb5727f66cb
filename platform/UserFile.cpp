/*
 * Opens and reads files only when they are regular ones, and only up to a size limit. ReadUserFile
 * first tells a missing name from other failures, then passes one QFile through the opening and
 * the reading step. Failures are returned as a result plus an optional reason in words, which
 * leaves out the file's name.
 */
#include "UserFile.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {
namespace {

QString NotRegularReason()
{
    return QStringLiteral("it is not a regular file");
}

// Callers may pass null when they need no reason.
void SetReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

QString SizeText(qint64 bytes)
{
    // Units are powers of 1024 without decimals, whatever the user's locale: 67108864 bytes reads
    // "64 MB".
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

} // namespace

bool OpenUserFile(QFile &file, const QString &fileName, QString *reason)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info;
    // Checked before opening, so that no device is opened at all; checked
    // again on what was opened, in case the name changed in between.
    if (::stat(path.constData(), &info) != 0) {
        // stat follows links, so a link to a regular file passes and a dangling one fails here.
        SetReason(reason, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        SetReason(reason, NotRegularReason());
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name since the
    // check. O_NOCTTY does the like for a terminal, which must not become the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetReason(reason, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetReason(reason, NotRegularReason());
        return false;
    }
    file.setFileName(fileName);
    // From here on the QFile owns the descriptor and closes it; until this succeeds, each failure
    // path has to close it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        SetReason(reason, file.errorString());
        return false;
    }
    return true;
}

bool ReadUserFileContents(QFile &file, QByteArray *contents, QString *reason, qint64 maxBytes)
{
    const QString tooLarge =
        QStringLiteral("it holds more than %1, the most such a file may hold").arg(SizeText(maxBytes));
    if (file.size() > maxBytes) {
        SetReason(reason, tooLarge);
        return false;
    }
    // In pieces, so that a file that grows while it is read stops at the
    // limit too.
    QByteArray bytes;
    bytes.reserve(file.size());
    char piece[64 * 1024];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0) {
            SetReason(reason, file.errorString());
            return false;
        }
        if (got == 0)
            break;
        // A file of exactly maxBytes passes. With a limit of 100000, a first piece of 65536 fits,
        // but a second full one would make 131072 and fails before it is stored.
        if (bytes.size() + got > maxBytes) {
            SetReason(reason, tooLarge);
            return false;
        }
        bytes.append(piece, got);
    }
    // Set only after a complete read, so a failure leaves the caller's bytes as they were.
    if (contents)
        *contents = std::move(bytes);
    return true;
}

UserFileRead ReadUserFile(const QString &fileName, QByteArray *contents, QString *reason, qint64 maxBytes)
{
    struct stat info;
    // lstat looks at the name itself, so a dangling link is not Missing: it goes on to
    // OpenUserFile and comes back as Failed.
    if (::lstat(QFile::encodeName(fileName).constData(), &info) != 0 && errno == ENOENT) {
        SetReason(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return UserFileRead::Missing;
    }
    QFile file;
    if (!OpenUserFile(file, fileName, reason) || !ReadUserFileContents(file, contents, reason, maxBytes))
        return UserFileRead::Failed;
    return UserFileRead::Read;
}

} // namespace korv
