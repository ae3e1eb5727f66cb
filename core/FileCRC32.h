#pragma once

#include <QByteArray>
#include <QString>

namespace korv {

// The standard CRC-32 (zlib, PNG, IEEE 802.3) of a whole file; 0 for an
// empty file. Raises korv::Exception when the file cannot be opened and
// EOSError (code 1) when it cannot be read.
quint32 FileCRC32(const QString &fileName);
// The same CRC-32 of bytes in memory.
quint32 BytesCRC32(const QByteArray &bytes);

} // namespace korv
