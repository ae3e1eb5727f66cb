#include "FileCRC32.h"

#include "Exception.h"
#include "OSError.h"
#include "UserFile.h"

#include <QFile>

#include <zlib.h>

namespace korv {

quint32 FileCRC32(const QString &fileName)
{
    // Read in pieces, so only a regular file is taken: a FIFO or a device
    // would block or never end.
    QFile file;
    QString reason;
    if (!OpenUserFile(file, fileName, &reason))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            throw EOSError(1, QStringLiteral("System Error.  Code: 1.\n%1: %2").arg(fileName, file.errorString()));
        if (read == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), static_cast<uInt>(read));
    }
    return static_cast<quint32>(crc);
}

quint32 BytesCRC32(const QByteArray &bytes)
{
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                                      static_cast<uInt>(bytes.size())));
}

} // namespace korv
