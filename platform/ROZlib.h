#pragma once

#include "ROTransportErrors.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace korv {

// Compression level of message bodies: the fastest level, because a body is
// compressed on every call and its data (repeated field layouts) compresses
// nearly as well as at the default level.
inline constexpr int ROCompressionLevel = 1;

// A standard zlib stream (2-byte header, deflate data, Adler-32) of data.
// bufferSize is the size of the output pieces deflate writes into.
QByteArray ZlibCompress(QByteArrayView data, qsizetype bufferSize = 256 * 1024);

// Inflates a whole zlib stream. Raises EROCompressionError when the stream is
// damaged, truncated, followed by stray bytes, or inflates beyond maxSize
// bytes (checked while inflating, so a small bomb never takes the memory).
QByteArray ZlibDecompress(QByteArrayView data, qsizetype maxSize);

// The size a whole zlib stream inflates to, found without keeping what it
// inflates (a server counts a request before it lets it take the memory).
// Raises as ZlibDecompress does.
qsizetype ZlibInflatedSize(QByteArrayView data, qsizetype maxSize);
// The same within `bound`: nothing once the stream inflates past it (what
// follows is not read), so that a size is found at the cost of the bound.
std::optional<qsizetype> ZlibInflatedSizeWithin(QByteArrayView data, qsizetype bound);

} // namespace korv
