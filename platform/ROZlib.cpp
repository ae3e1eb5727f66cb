#include "ROZlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace korv {

namespace {

// zlib counts in uInt; feed it at most this much per step.
constexpr qsizetype MaxStep = std::numeric_limits<uInt>::max() / 2;

} // namespace

QByteArray ZlibCompress(QByteArrayView data, qsizetype bufferSize)
{
    z_stream zs{};
    if (deflateInit(&zs, ROCompressionLevel) != Z_OK)
        throw EROCompressionError(QStringLiteral("Compression could not be started"));

    const qsizetype piece = std::max<qsizetype>(bufferSize, 4096);
    QByteArray out;
    // A bound known in advance saves the regrowing for the common case.
    out.resize(std::min<qsizetype>(qsizetype(deflateBound(&zs, uLong(std::min(data.size(), MaxStep)))),
                                   std::max<qsizetype>(piece, data.size() / 2)));
    qsizetype written = 0;
    const char *in = data.data();
    qsizetype left = data.size();
    int rc = Z_OK;
    do {
        const qsizetype step = std::min(left, MaxStep);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        zs.avail_in = uInt(step);
        in += step;
        left -= step;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (out.size() - written < piece / 4)
                out.resize(out.size() + piece);
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
            const qsizetype room = std::min(out.size() - written, MaxStep);
            zs.avail_out = uInt(room);
            rc = deflate(&zs, flush);
            written += room - qsizetype(zs.avail_out);
        } while (rc == Z_OK && (zs.avail_out == 0 || zs.avail_in > 0 || flush == Z_FINISH));
    } while (left > 0 && rc == Z_OK);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw EROCompressionError(QStringLiteral("Compression failed (zlib error %1)").arg(rc));
    out.resize(written);
    return out;
}

QByteArray ZlibDecompress(QByteArrayView data, qsizetype maxSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EROCompressionError(QStringLiteral("Decompression could not be started"));

    QByteArray out;
    // Guess from the usual ratio; grow in steps, never past the limit.
    out.resize(std::min<qsizetype>(std::max<qsizetype>(data.size() * 4, 4096), maxSize + 1));
    qsizetype written = 0;
    const char *in = data.data();
    qsizetype left = data.size();
    int rc = Z_OK;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            const qsizetype step = std::min(left, MaxStep);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
            zs.avail_in = uInt(step);
            in += step;
            left -= step;
        }
        if (written == out.size()) {
            if (written > maxSize)
                break;
            out.resize(std::min<qsizetype>(out.size() * 2, maxSize + 1));
        }
        const qsizetype room = std::min(out.size() - written, MaxStep);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        written += room - qsizetype(zs.avail_out);
        if (rc == Z_STREAM_END || written > maxSize)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && left == 0)
            break; // input ended before the stream did
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
    }
    const bool trailing = zs.avail_in > 0 || left > 0;
    inflateEnd(&zs);

    if (written > maxSize)
        throw EROCompressionError(
            QStringLiteral("Compressed message body inflates beyond the limit of %1 bytes").arg(maxSize));
    if (rc != Z_STREAM_END)
        throw EROCompressionError(QStringLiteral("Compressed message body is damaged or truncated"));
    if (trailing)
        throw EROCompressionError(QStringLiteral("Compressed message body is followed by stray bytes"));
    out.resize(written);
    return out;
}

} // namespace korv
