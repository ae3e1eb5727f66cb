#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

namespace korv::test {

// Builds expected wire bytes by hand, independent of the serializer under
// test: little-endian integers, count-prefixed 8-bit strings.
class WireBytes {
public:
    WireBytes &U8(int v)
    {
        m_bytes.append(char(v & 0xFF));
        return *this;
    }
    WireBytes &I32(qint64 v)
    {
        for (int i = 0; i < 4; ++i)
            U8(int((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    WireBytes &I64(qint64 v)
    {
        for (int i = 0; i < 8; ++i)
            U8(int((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    WireBytes &F64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        return I64(qint64(bits));
    }
    // Count and bytes, as given (tests pass Windows-1252 bytes).
    WireBytes &Str(const QByteArray &bytes)
    {
        I32(bytes.size());
        m_bytes.append(bytes);
        return *this;
    }
    WireBytes &Raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // A present structure: flag 1 and its class name; the fields follow.
    WireBytes &Struct(const QByteArray &className) { return U8(1).Str(className); }
    WireBytes &None() { return U8(0); }
    // The 28-byte header: "RO107", flags, type, 3 reserved, 2 user data,
    // then the client id already in its wire layout.
    WireBytes &Header(int type, const QByteArray &clientIdBytes = QByteArray(16, '\0'),
                      int flags = 0)
    {
        m_bytes.append("RO107", 5);
        U8(flags).U8(type).U8(0).U8(0).U8(0).U8(0).U8(0);
        m_bytes.append(clientIdBytes);
        return *this;
    }

    const QByteArray &Bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace korv::test
