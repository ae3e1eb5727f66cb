#include "ROZlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace korv {

namespace {

// zlib counts in uInt; feed it at most this much per step.
constexpr qsizetype MaxStep = std::numeric_limits<uInt>::max() / 2;

// One deflate and one inflate state per thread, reset between bodies: a
// fresh state costs some 270 KB of allocation and clearing per message.
struct Deflater {
    z_stream stream{};
    bool ready = false;
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    z_stream &Get()
    {
        if (ready) {
            deflateReset(&stream);
        } else {
            stream = z_stream{};
            if (deflateInit(&stream, ROCompressionLevel) != Z_OK)
                throw EROCompressionError(QStringLiteral("Compression could not be started"));
            ready = true;
        }
        return stream;
    }
};

struct Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    z_stream &Get()
    {
        if (ready) {
            inflateReset(&stream);
        } else {
            stream = z_stream{};
            if (inflateInit(&stream) != Z_OK)
                throw EROCompressionError(QStringLiteral("Decompression could not be started"));
            ready = true;
        }
        return stream;
    }
};

thread_local Deflater t_deflater;
thread_local Inflater t_inflater;

// The last inflated body's storage, reused once its reader let go of it, so
// that a large reply does not cost fresh (page-faulting) memory every call.
// Bodies beyond a few megabytes are not kept.
constexpr qsizetype MaxKeptBuffer = 8 * 1024 * 1024;
thread_local QByteArray t_inflated;

// Gives inflate the next piece of the input once it used up the last.
void FeedInput(z_stream &zs, const char *&in, qsizetype &left)
{
    if (zs.avail_in > 0 || left == 0)
        return;
    const qsizetype step = std::min(left, MaxStep);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    zs.avail_in = uInt(step);
    in += step;
    left -= step;
}

void CheckInflated(int rc, qsizetype written, qsizetype maxSize, bool trailing)
{
    if (written > maxSize)
        throw EROCompressionError(
            QStringLiteral("Compressed message body inflates beyond the limit of %1 bytes").arg(maxSize));
    if (rc != Z_STREAM_END)
        throw EROCompressionError(QStringLiteral("Compressed message body is damaged or truncated"));
    if (trailing)
        throw EROCompressionError(QStringLiteral("Compressed message body is followed by stray bytes"));
}

} // namespace

QByteArray ZlibCompress(QByteArrayView data, qsizetype bufferSize)
{
    z_stream &zs = t_deflater.Get();
    const qsizetype piece = std::max<qsizetype>(bufferSize, 4096);
    QByteArray out;
    // Message bodies shrink to a fraction; start there and grow by pieces.
    out.resize(std::min<qsizetype>(qsizetype(deflateBound(&zs, uLong(std::min(data.size(), MaxStep)))),
                                   std::max<qsizetype>(4096, data.size() / 4)));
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
            if (out.size() - written < 1024)
                out.resize(out.size() + std::min(piece, std::max<qsizetype>(out.size(), 4096)));
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
            const qsizetype room = std::min(out.size() - written, MaxStep);
            zs.avail_out = uInt(room);
            rc = deflate(&zs, flush);
            written += room - qsizetype(zs.avail_out);
        } while (rc == Z_OK && (zs.avail_out == 0 || zs.avail_in > 0 || flush == Z_FINISH));
    } while (left > 0 && rc == Z_OK);
    if (rc != Z_STREAM_END) {
        // Leave no half-used state for the next body.
        deflateEnd(&zs);
        t_deflater.ready = false;
        throw EROCompressionError(QStringLiteral("Compression failed (zlib error %1)").arg(rc));
    }
    out.resize(written);
    return out;
}

QByteArray ZlibDecompress(QByteArrayView data, qsizetype maxSize)
{
    z_stream &zs = t_inflater.Get();
    QByteArray out;
    if (t_inflated.isDetached())
        out.swap(t_inflated);
    t_inflated = QByteArray();
    // Guess from the usual ratio; grow in steps, never past the limit.
    out.resize(std::max(out.capacity(), std::min<qsizetype>(std::max<qsizetype>(data.size() * 8, 4096), maxSize + 1)));
    qsizetype written = 0;
    const char *in = data.data();
    qsizetype left = data.size();
    int rc = Z_OK;
    for (;;) {
        FeedInput(zs, in, left);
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
    zs.next_in = nullptr;
    zs.avail_in = 0;
    CheckInflated(rc, written, maxSize, trailing);
    out.resize(written);
    if (out.capacity() <= MaxKeptBuffer)
        t_inflated = out;
    return out;
}

std::optional<qsizetype> ZlibInflatedSizeWithin(QByteArrayView data, qsizetype bound)
{
    z_stream &zs = t_inflater.Get();
    char scratch[64 * 1024];
    qsizetype written = 0;
    const char *in = data.data();
    qsizetype left = data.size();
    int rc = Z_OK;
    do {
        FeedInput(zs, in, left);
        zs.next_out = reinterpret_cast<Bytef *>(scratch);
        zs.avail_out = uInt(sizeof(scratch));
        rc = inflate(&zs, Z_NO_FLUSH);
        written += qsizetype(sizeof(scratch)) - qsizetype(zs.avail_out);
    } while ((rc == Z_OK || (rc == Z_BUF_ERROR && (zs.avail_in > 0 || left > 0))) && written <= bound);
    const bool trailing = zs.avail_in > 0 || left > 0;
    zs.next_in = nullptr;
    zs.avail_in = 0;
    if (written > bound)
        return std::nullopt;
    CheckInflated(rc, written, bound, trailing);
    return written;
}

qsizetype ZlibInflatedSize(QByteArrayView data, qsizetype maxSize)
{
    const std::optional<qsizetype> size = ZlibInflatedSizeWithin(data, maxSize);
    if (!size)
        CheckInflated(Z_OK, maxSize + 1, maxSize, false);
    return *size;
}

} // namespace korv
